#pragma once
// The level screens: one for each mission set and one for the horse levels. Each reads its
// open count from the stored settings once before its first frame, clamps it and writes it
// back, and every frame makes its first levelOpen buttons clickable and hides their lock
// markers (a button's first child). A level button plays the click, shows the loading
// panel, stores the level index and then reports the choice or loads the level:
//   mission set 1: indices 0..5, through the loading slider to "The City KRQ"
//   mission set 2: indices 5..9 and 5 again, the same way
//   mission set 3: indices 10..15, straight to "The City 3"
//   horse levels:  the index is left alone; "Horse1", "Horse2", "Horse3", "level2"

#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/audio.h"

// Reads key (default 0), writes log_text followed by the value to the log, raises a value
// below 1 to 1 and lowers one at or above upper_bound to cap, writing each change back; returns
// the stored result.
int read_open_count(const char* key, const char* log_text, int upper_bound, int cap);

// How a screen makes a button clickable: its interactable flag, or enabling its Button.
enum class UnlockBy { Interactable, EnablingButton };
// Makes the first open buttons clickable and hides their lock markers. Buttons beyond stay
// as the scene set them up (not clickable, lock shown).
void unlock_buttons(const std::vector<Ref<GameObject>>& buttons, int open, UnlockBy how);

// What the four level screens share.
class LevelScreen : public Behaviour {
public:
    Ref<GameObject> loading;  // the loading panel a level button shows
    const AudioClip* buttonSound = nullptr;
    int levelOpen = 0;
    std::vector<Ref<GameObject>> levelsContent;  // the level buttons, in level order

    void start() override;   // reads the open count
    void update() override;  // the unlock display, then the back key

protected:
    struct Rules {
        const char* key;       // the open count's stored key
        const char* log_text;  // written with the stored value before the clamp
        int upper_bound;       // at or above it the count becomes cap
        int cap;
        UnlockBy unlock;
        int back_key_index;    // the build index the back key loads on Android
    };
    virtual const Rules& rules() const = 0;
    // The click and the loading panel, as every level button starts.
    void begin_level_button();
};

// A mission set's screen: six level buttons, each selecting one level index of the set.
class MissionSetScreen : public LevelScreen {
public:
    void OnBtnLevel1();
    void OnBtnLevel2();
    void OnBtnLevel3();
    void OnBtnLevel4();
    void OnBtnLevel5();
    void OnBtnLevel6();

protected:
    // Its mission set: the level table gives the level index of each button.
    virtual int missionSet() const = 0;
    virtual void select(int level) = 0;

private:
    // Selects the level of button slot (0..5); nothing for a set the table lacks.
    void press(size_t slot);
};

class MissionOneSelection_KRQ : public MissionSetScreen {
public:
    void OnBtnBack();  // reports, then the mode screen (build index - 1)

private:
    const Rules& rules() const override;
    int missionSet() const override;
    void select(int level) override;
};

// Its sixth button selects level index 5, the same as the first.
class MissionTwoSelection_KRQ : public MissionSetScreen {
public:
    void OnBtnBack();  // reports, then the main menu (build index 1)

private:
    const Rules& rules() const override;
    int missionSet() const override;
    void select(int level) override;
};

class MissionThreeSelection : public MissionSetScreen {
public:
    void OnBtnBack();  // the main menu (build index 1)
    void OnLoading();  // shows the loading panel

private:
    const Rules& rules() const override;
    int missionSet() const override;
    void select(int level) override;
};

class HorselevelSelection : public LevelScreen {
public:
    void OnBtnLevel1();  // "Horse1"
    void OnBtnLevel2();  // "Horse2"
    void OnBtnLevel3();  // "Horse3"
    void OnBtnLevel4();  // "level2"
    void OnBtnBack();    // the main menu (build index 1)
    void OnLoading();    // shows the loading panel

private:
    const Rules& rules() const override;
    void select(const char* scene);
};
