#pragma once
// The level's dialog manager, on the main camera ("Main Camera", tagged "MainCamera").
// It owns the panels that end or interrupt a level (success, failure, time up, game over,
// pause, and the nitro and health side panels), the in-level control layer, the elapsed
// play time, the back-key pause and the dialog buttons. Success advances stored progress.

#include <string>

#include "platform/systems/audio.h"
#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"

class GameDialogs_KRQ : public Behaviour {
public:
    Ref<GameObject> DirectionPanal;  // hidden by PlayGame
    Ref<GameObject> DialogMission;   // shown by PlayGame
    Ref<GameObject> success;
    Ref<GameObject> DiagetHealth;    // side panel offering more health
    Ref<GameObject> GetMoreNitros;   // side panel offering more nitro
    Ref<GameObject> failed;
    Ref<GameObject> timesup;
    Ref<GameObject> gameover;
    Ref<GameObject> paused;
    // The in-level control layer.
    Ref<GameObject> timebg;          // the time panel behind the clock label
    Ref<GameObject> GameControls;    // steering, fire, form and fly buttons
    Ref<GameObject> vehiclecanvas;   // the vehicle controller's on-screen panel
    Ref<GameObject> btn_Paused;
    const AudioClip* lvlComplete = nullptr;
    const AudioClip* lvlfail = nullptr;
    const AudioClip* buttonSound = nullptr;
    Ref<Text> finalTime;             // "Time recorded: N Sec"
    Ref<GameObject> zoomSprite;      // shown again by GameResume
    Ref<Text> failReason;            // on the failure panel: why the level failed

    void start() override;
    void update() override;

    // The in-level control layer: hidden while a transformation, a take-off, a briefing or
    // a dialog has the screen. ShowUI leaves the vehicle panel to the form logic.
    void ClearUI();
    void ShowUI();

    // Level ends. Success and failure are handled once per scene load; each end freezes the
    // level (time scale 0, except game over) and sets the run's clock.isGamePaused.
    void Dia_Success();   // the car target is reached: report, success panel, stored progress
    void Dia_Failed();    // a fail zone or a declined health offer
    // Dia_Failed, with the failure panel saying why ("You fell into the water."); a level
    // that has already ended keeps what its panel says.
    void Dia_FailedBecause(const std::string& reason);
    void Dia_TimesUp();   // the mission clock ran out
    void Dia_GameOver();  // the game-over panel; the time scale is left alone
    // Shows (a) or hides the pause panel, reports the pause either way, and freezes time.
    void Dia_Paused(bool a);

    // Dialog buttons.
    void Btn_Main();     // back to the main menu at full speed
    void Btn_Restart();  // the same scene again at full speed
    void Btn_Next();     // the next level index (9 and up wrap to 0) in the same scene
    void Btn_Resume();   // closes the pause panel and lets the level run again
    void GameResume();   // closes a side panel and shows the controls again
    void cross();        // declines more health: the level fails
    void Nitrocross();   // declines more nitro: back to the level
    void PlayGame();     // from the direction panel to the mission dialog
    void ShowAdd();      // hides the pause button while an ad has the screen
    // Full speed at once, then after delay scaled seconds the controls come back.
    Routine TimeNormilization(float delay);

    // Elapsed scaled play time, for tests.
    float elapsed() const { return mtime; }

private:
    void playsound(const AudioClip* clip);

    bool diaCalled = false;
    float mtime = 0.0f;
    int timeGame = 0;
};
