#pragma once
// A build list of empty scenes under the game's scene names, in the game's build order, so the
// menus' loads by name, by fixed index and by offset land where they would in the game. A
// test opens one of them with the objects it needs, and steps the engine.

#include <functional>
#include <string>

#include "ads/AdPlacements.h"
#include "content/sounds.h"
#include "menus/LevelSelection_KRQ.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/systems/audio.h"
#include "state/SceneList.h"

inline const char* const kMenuWorldScenes[] = {
    SceneList::Consent,    SceneList::MainMenu,   SceneList::ModeScreen,         SceneList::MissionOneScreen,
    SceneList::HorseLevel1, SceneList::HorseLevel2, SceneList::HorseLevel3,       SceneList::HorseLevel4,
    SceneList::CityLevel,  SceneList::CityLevel3, SceneList::MissionTwoScreen,   SceneList::MissionThreeScreen,
    SceneList::HorsePicker, SceneList::HorseLevelScreen};

struct MenuWorld {
    Engine engine{60};
    std::function<void()> builder;  // what the next scene load builds

    MenuWorld() {
        for (const char* name : kMenuWorldScenes)
            engine.add_scene(name, [this] {
                if (builder) builder();
            });
    }

    // Loads the scene at index with what build makes.
    void open(int index, std::function<void()> build) {
        builder = std::move(build);
        engine.load_scene_now(index);
        builder = nullptr;
    }
    void open(const std::string& name, std::function<void()> build) { open(engine.scene_index(name), std::move(build)); }

    // Runs frames for this many seconds of game time.
    void run_seconds(double seconds) {
        const int frames = static_cast<int>(seconds * engine.fps() + 0.5);
        engine.run_frames(frames);
    }
    const std::string& scene() const { return engine.active_scene_name(); }
    const AudioClip* click() { return engine.service<AudioSystem>().clip(clip_names::kClick); }
    size_t clicks() { return engine.service<AudioSystem>().count(AudioEventKind::OneShot, clip_names::kClick); }
};
