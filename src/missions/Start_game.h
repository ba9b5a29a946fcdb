#pragma once
// Opens a level with a camera tour: four shots of the follow camera on fixed anchors, with a
// metallic sound on the last two. stopstartanim ends the tour: the objective goes into the
// briefing label, the clock starts, the follow camera settles on maincam, the controls
// appear and this behaviour's object goes inactive.
//
// Its start begins the tour and ends it at once, so the level opens in play from its first
// frame; the tour's skip button (animationstopbt) is bound to stopstartanim. Shots 3 and 4
// run only if the scene starts them (StartShot("displaythirdcam")).

#include <string>

#include "platform/systems/audio.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/routine.h"
#include "platform/systems/ui.h"

class Start_game : public Behaviour {
public:
    static constexpr float kMainDistance = 41.12f;  // the follow camera on maincam
    static constexpr float kMainHeight = 7.0f;

    Ref<GameObject> dialogmission;    // the mission dialog
    Ref<GameObject> animationstopbt;  // the tour's skip button
    Ref<GameObject> cam;              // anchors of shots 1 to 4
    Ref<GameObject> cam1;
    Ref<GameObject> cam2;
    Ref<GameObject> cam3;
    Ref<GameObject> maincam;          // the anchor the follow camera keeps after the tour
    const AudioClip* metalsound = nullptr;  // played at shots 3 and 4
    Ref<AudioSource> audio;           // plays metalsound
    Ref<Text> statementtxt;           // the objective text

    // The objective of a build index in engine's level table, or nullptr (the label then
    // keeps the scene's text).
    static const char* objectiveFor(Engine& engine, int buildIndex);

    void start() override;

    // Ends the tour. Bound to the skip button.
    void stopstartanim();

    // Starts a shot routine by its name ("displayfirstcam", "displaysecondcam",
    // "displaythirdcam", "displayfourthcam"); false, with an error line, for another name.
    bool StartShot(const std::string& routineName);

private:
    Routine displayfirstcam();
    Routine displaysecondcam();
    Routine displaythirdcam();
    Routine displayfourthcam();
    void playMetal();
};
