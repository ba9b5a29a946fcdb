/*
 * Moves each flying form by handing a pair of flags from the run's state, with that form's two
 * step lengths, to one shared helper. Nothing here raises a flag: start clears the pair, so a form
 * stays put until other code sets one, and update reads them afresh every frame.
 */
#include "player/FlightControllers.h"

#include "state/RunState.h"

namespace {
// The per-frame step shared by every form: forward first, then up, in the own axes.
void fly_step(Transform* t, bool forward, float forward_step, bool climb, float climb_step) {
    // Space::Self makes the step follow the form's current heading and pitch, not the world's
    // axes.
    if (forward) t->translate({0.0f, 0.0f, forward_step}, Space::Self);
    if (climb) t->translate({0.0f, climb_step, 0.0f}, Space::Self);
}
}  // namespace

void BikeflyContrloler::start() {
    auto& flags = RunState::of(engine()).bikefly;
    flags.bike_trans_check = flags.bike_trans_up_check = false;
}
void BikeflyContrloler::update() {
    const auto& flags = RunState::of(engine()).bikefly;
    fly_step(transform(), flags.bike_trans_check, 0.7f, flags.bike_trans_up_check, 0.3f);
}

// The pair is shared by the class, so starting one object also clears it for any other object
// carrying this controller.
void Carflycontroler::start() {
    auto& flags = RunState::of(engine()).carfly;
    flags.car_trans_check = flags.car_trans_up_check = false;
}
void Carflycontroler::update() {
    const auto& flags = RunState::of(engine()).carfly;
    fly_step(transform(), flags.car_trans_check, 0.8f, flags.car_trans_up_check, 0.2f);
}

void PlaneControler::start() {
    auto& flags = RunState::of(engine()).planefly;
    flags.plane_trans_check = flags.plane_trans_up_check = false;
}
void PlaneControler::update() {
    const auto& flags = RunState::of(engine()).planefly;
    fly_step(transform(), flags.plane_trans_check, 1.0f, flags.plane_trans_up_check, 0.2f);
}

void Roboflycontroler::start() {
    auto& flags = RunState::of(engine()).robofly;
    flags.car_trans_check = flags.car_trans_up_check = false;
}
void Roboflycontroler::update() {
    const auto& flags = RunState::of(engine()).robofly;
    // With both flags set the robot rises 200 times as far as it advances; without climb, 60
    // frames carry it 0.06 forward.
    fly_step(transform(), flags.car_trans_check, 0.001f, flags.car_trans_up_check, 0.2f);
}

void Helicoptercontroler::start() {
    auto& flags = RunState::of(engine()).helifly;
    flags.heli_trans_check = flags.heli_trans_up_check = false;
}
void Helicoptercontroler::update() {
    const auto& flags = RunState::of(engine()).helifly;
    fly_step(transform(), flags.heli_trans_check, 0.7f, flags.heli_trans_up_check, 0.2f);
}
