#pragma once
// Ground driving for the car-type forms and the bike: a vehicle controller worked from its
// on-screen panel (accelerate, brake, steer buttons, held; the keys hold them through the
// control table), and the bike package's chase camera.
//
// The controller drives its own object over the ground plane: speed builds up while the
// accelerator is held, the brake slows and then reverses, steering turns about world up in
// proportion to speed. It drives along the heading only, so a form still tilted from flying
// does not climb or dive. The controls count only while the controller is enabled, may be
// driven (can_control) and its panel is shown; otherwise the vehicle rolls to a stop.

#include "platform/scene/behaviour.h"
#include "platform/core/math.h"

class VehicleController : public Behaviour {
public:
    bool can_control = true;       // false: the controls are ignored
    Ref<GameObject> panel;         // its on-screen panel; none: always counts as shown
    float max_speed = 25.0f;       // units per second, forward
    float max_reverse_speed = 8.0f;
    float acceleration = 12.0f;    // units per second per second
    float braking = 30.0f;
    float rolling_drag = 5.0f;     // slowing with no pedal held
    float steer_rate = 70.0f;      // degrees per second at full lock, once rolling

    // ---- Bound to the panel's buttons (press: true, release: false) -----------------------
    void set_accelerate(bool held) { accelerate_ = held; }
    void set_brake(bool held) { brake_ = held; }
    // -1 full left .. 1 full right; 0 straight.
    void set_steer(float amount);

    // Signed speed in units per second along the heading; negative when reversing.
    float speed() const { return speed_; }
    // The controls reach the vehicle this frame.
    bool controls_live() const;

    void update() override;
    void on_disable() override;

private:
    bool accelerate_ = false;
    bool brake_ = false;
    float steer_ = 0.0f;
    float speed_ = 0.0f;
};

// The bike's controller: a quicker vehicle whose speed the wheel spinner reads.
class BikeController : public VehicleController {
public:
    BikeController();
};

// The bike package's own chase camera, on the main camera. The level keeps it disabled
// while the follow camera works; the form-to-form sequence switches it off.
class BikeCamera : public Behaviour {
public:
    Ref<GameObject> target;  // the bike
    float distance = 6.0f;
    float height = 2.5f;
    float damping = 5.0f;    // per second

    void late_update() override;
};
