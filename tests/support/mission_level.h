/*
 * Builds by hand the objects that GameDialogs_KRQ and TimeController work on, and returns pointers
 * to them in one MissionLevel. make_mission_level creates the objects first, then adds both
 * components to the camera and fills in their fields. The two share the pause button, the zoom
 * sprite and the control layer, so a change made by one is seen by the other. A test can drive the
 * components and read the outcome through the same pointers. TempDir stands apart from this and
 * provides a scratch directory on disk.
 */
#pragma once
// A level scene as the dialogs and the clock see it: the main camera with its music, the
// dialog manager and the clock, the panels, the control layer and the two labels.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "missions/GameDialogs_KRQ.h"
#include "missions/TimeController.h"
#include "platform/systems/audio.h"
#include "platform/scene/engine.h"
#include "platform/systems/ui.h"

// Plain borrowed pointers: copying the struct copies no objects and destroying it frees none, so
// it is of use only while the scene's objects live.
struct MissionLevel {
    GameObject* camera = nullptr;
    AudioSource* music = nullptr;
    GameDialogs_KRQ* dialogs = nullptr;
    TimeController* clock = nullptr;
    GameObject* success = nullptr;
    GameObject* failed = nullptr;
    GameObject* timesup = nullptr;
    GameObject* gameover = nullptr;
    GameObject* paused = nullptr;
    GameObject* health = nullptr;
    GameObject* nitro = nullptr;
    GameObject* timebg = nullptr;
    GameObject* controls = nullptr;
    GameObject* vehiclecanvas = nullptr;
    GameObject* pauseButton = nullptr;
    GameObject* zoom = nullptr;
    GameObject* direction = nullptr;
    GameObject* mission = nullptr;
    Text* finalTime = nullptr;
    Text* clockLabel = nullptr;
};

// Creates the level's objects in the scene being built (call inside engine.build or a scene
// builder). Dialog panels start hidden, the control layer shown.
inline MissionLevel make_mission_level(Engine& engine, bool withZoom = true) {
    MissionLevel l;
    auto panel = [](const char* name, bool shown) {
        GameObject* o = GameObject::create(name);
        o->set_active(shown);
        return o;
    };
    l.camera = GameObject::create("Main Camera");
    l.camera->set_tag("MainCamera");
    l.music = l.camera->add_component<AudioSource>();
    l.music->clip = engine.service<AudioSystem>().clip("music");
    l.success = panel("success", false);
    l.failed = panel("failed", false);
    l.timesup = panel("timesup", false);
    l.gameover = panel("gameover", false);
    l.paused = panel("paused", false);
    l.health = panel("DiagetHealth", true);
    l.nitro = panel("GetMoreNitros", true);
    l.timebg = panel("timebg", true);
    l.controls = panel("GameControls", true);
    l.vehiclecanvas = panel("vehiclecanvas", true);
    l.pauseButton = panel("btn_Paused", true);
    // Without it zoom stays null, and that null is passed on to both the dialogs and the clock,
    // giving a level with no zoom control.
    if (withZoom) l.zoom = panel("zoomSprite", true);
    l.direction = panel("DirectionPanal", true);
    l.mission = panel("DialogMission", false);
    l.finalTime = GameObject::create("finalTime")->add_component<Text>();
    // The label is a child of timebg, so hiding that panel takes the label out of the active
    // hierarchy too; finalTime above has no such parent.
    l.clockLabel = GameObject::create("timeTM", l.timebg)->add_component<Text>();

    // The component is added first and wired afterwards, all within this call, so the fields are
    // filled before the caller can step the engine.
    l.dialogs = l.camera->add_component<GameDialogs_KRQ>();
    GameDialogs_KRQ& d = *l.dialogs;
    d.DirectionPanal = l.direction;
    d.DialogMission = l.mission;
    d.success = l.success;
    d.DiagetHealth = l.health;
    d.GetMoreNitros = l.nitro;
    d.failed = l.failed;
    d.timesup = l.timesup;
    d.gameover = l.gameover;
    d.paused = l.paused;
    d.timebg = l.timebg;
    d.GameControls = l.controls;
    d.vehiclecanvas = l.vehiclecanvas;
    d.btn_Paused = l.pauseButton;
    d.lvlComplete = engine.service<AudioSystem>().clip("lvlComplete");
    d.lvlfail = engine.service<AudioSystem>().clip("lvlfail");
    d.buttonSound = engine.service<AudioSystem>().clip("buttonSound");
    d.finalTime = l.finalTime;
    d.zoomSprite = l.zoom;

    l.clock = l.camera->add_component<TimeController>();
    l.clock->timeTM = l.clockLabel;
    l.clock->buttonPaused = l.pauseButton;
    l.clock->zoomSprite = l.zoom;
    l.clock->GameControls = l.controls;
    return l;
}

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
public:
    // mkdtemp replaces the X's inside pattern with a unique ending and returns that buffer, or
    // null on failure, in which case path_ stays empty.
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "shiftbot-missions-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) path_ = made;
    }
    // An empty path means nothing was created, so nothing is removed. The error_code overload
    // reports trouble without throwing a filesystem error out of the destructor.
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same directory a second time, or while the other object still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Only joins the names; the caller creates the file.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
