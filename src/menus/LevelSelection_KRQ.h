#pragma once
// The mode screen: a button for each mission set and one for the horses. The lockable mode
// buttons (levelsContent) open by the stored "LevelOpen" count, which the screen clamps to
// 1..2 when it is created; the rest are always open. ChangeScene remembers the mode chosen.

#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/audio.h"

class LevelSelection_KRQ : public Behaviour {
public:
    const AudioClip* buttonSound = nullptr;
    Ref<GameObject> bg;      // hidden by OnLoading, with scroll and btns
    Ref<GameObject> scroll;  // the mode buttons
    Ref<GameObject> btns;    // the screen's other buttons
    std::vector<Ref<GameObject>> levelsContent;  // the lockable mode buttons, in unlocking order
    // The scene last chosen is the run's: RunState::level.levelLoaded.
    int levelOpen = 0;  // open lockable buttons, 1 or 2 once read

    void awake() override;   // reads and clamps "LevelOpen"
    void update() override;  // the back key, then the unlock display

    void ChangeScene(const std::string& sceneName);  // reports and loads the chosen mode's scene
    void OnBtnBack();  // back to the main menu (build index - 1)
    void OnLoading();  // clears the screen while the chosen scene loads
};
