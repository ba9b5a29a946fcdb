#pragma once
// The level's dialog manager, on the main camera ("Main Camera", tagged "MainCamera").
// It owns the panels that end or interrupt a level (success, failure, time up, game over,
// pause, and the nitro and health side panels), the in-level control layer, the elapsed
// play time, the back-key pause and the dialog buttons. Success advances stored progress.

#include <string>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/ui.h"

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

    void start() override;
    void update() override;

    // The in-level control layer: hidden while a transformation, a take-off, a briefing or
    // a dialog has the screen. ShowUI leaves the vehicle panel to the form logic.
    void ClearUI();
    void ShowUI();

    void Dia_Success();
    void Dia_Failed();
    void Dia_TimesUp();
    void Dia_GameOver();
    void Dia_Paused(bool a);

    void Btn_Main();
    void Btn_Restart();
    void Btn_Next();
    void Btn_Resume();
    void GameResume();
    void cross();
    void Nitrocross();
    void PlayGame();
    void ShowAdd();
    Routine TimeNormilization(float delay);

    // Elapsed scaled play time, for tests.
    float elapsed() const { return mtime; }

private:
    void playsound(const AudioClip* clip);

    bool diaCalled = false;
    float mtime = 0.0f;
    int timeGame = 0;
};
