#pragma once
// What a flier reads on the HUD, on the object tagged "controls" next to the player hub:
// height and heading while flying, and a warning before the map's edge fails the mission.
//
// EdgeWarning watches the zones that warn ahead (MissionFail::warnsAhead): while the form's
// way leads into one within warnSeconds at its present speed, or it is nearer one than
// warnDistance, "Turn back" shows, blinking, with a beep as it appears. FlightReadout writes
// "Height 42 m   Heading 270° W" while the player flies. The level tells both which form the
// player is in and whether it flies.

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/audio.h"
#include "platform/systems/ui.h"

class MissionFail;

class EdgeWarning : public Behaviour {
public:
    std::function<GameObject*()> form;  // the form the player is in
    Ref<GameObject> warning;   // shown while the edge is near
    Ref<AudioSource> audio;
    const AudioClip* beep = nullptr;
    float warnSeconds = 4.0f;    // at the present speed
    float warnDistance = 15.0f;  // metres, however slow
    float blinkSeconds = 0.5f;   // shown, then dimmed, for so long each

    static constexpr const char* kWarning = "Turn back";
    static constexpr float kFastest = 200.0f;  // metres per second: more is a jump, not a flight

    void start() override;
    void update() override;

    // Metres from the form to the nearest watched zone, and the seconds to it at the speed
    // it closes in (a large number when it does not).
    float distance() const { return distance_; }
    float seconds_to_edge() const { return seconds_; }
    bool warning_shown() const { return shown_; }

private:
    static float distance_to(const MissionFail& zone, const Vector3& at);

    std::vector<Ref<MissionFail>> zones_;
    Vector3 last_{0.0f};
    bool placed_ = false;
    bool shown_ = false;
    float shown_for_ = 0.0f;
    float distance_ = 1e9f;
    float seconds_ = 1e9f;
};

class FlightReadout : public Behaviour {
public:
    std::function<GameObject*()> form;  // the form the player is in
    std::function<bool()> flying;       // whether it flies
    Ref<GameObject> panel;  // shown while flying
    Ref<Text> label;

    void update() override;

    // The text for a height in metres and a heading in degrees from north, clockwise.
    static std::string readout(float height, float heading);
};
