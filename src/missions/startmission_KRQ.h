#pragma once
// The level's briefing dialog: shows the mission text and starts the mission.
//
// The dialog's start button calls StartMission: the dialog goes, the clock starts, the
// follow camera settles on maincam and the controls appear. Two routines belong to the
// scene's timing rather than to any button: missionstart writes the briefing and shows the
// dialog 2.5 s later, mission starts the clock and frees the back key a frame later. The
// level starts them through BeginBriefing and BeginMission, as an animation event would.
//
// Put it on an object that stays active (not on the dialog itself): hiding the dialog must
// not stop the routines, and the start sound plays on this object's AudioSource.

#include <vector>

#include "platform/systems/audio.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/routine.h"
#include "platform/systems/ui.h"

class startmission_KRQ : public Behaviour {
public:
    std::vector<Ref<GameObject>> counter;  // scene references no operation uses
    Ref<GameObject> maincam;               // anchor the follow camera keeps once the mission runs
    Ref<GameObject> missionDialoge;        // the briefing dialog panel
    Ref<Text> statementtxt;                // the briefing text
    const AudioClip* btnsound = nullptr;   // played once by the start button

    // Its flags (again, isMissionStarted) are the run's: RunState::mission. The briefing
    // comes from the level table; a level without one leaves the label as it is.

    void start() override;

    // The start button: hides the dialog, starts the clock, settles the camera on maincam
    // at distance 35 and height 14, and shows the control layer. A briefing that has not
    // shown its dialog yet is dropped (its routine stopped), so it cannot reappear over the
    // running mission; bind BeginMission after this, not before.
    void StartMission();

    // Scene hooks: start the missionstart and mission routines.
    void BeginBriefing();
    void BeginMission();

private:
    Routine missionstart();  // briefing text now, the dialog 2.5 scaled seconds later
    Routine mission();       // next frame: the clock starts and the back key may pause
};
