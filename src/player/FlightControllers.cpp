/*
 * Moves each flying form by fixed steps along its own axes on every update, while the static flags
 * of its class are set. Each update hands its own flags and step lengths to one helper, which does
 * the moving. Each start clears its class's two flags, so flags raised before a form's first start
 * are lost.
 */
#include "player/FlightControllers.h"

namespace {
// The per-frame step shared by every form: forward first, then up, in the own axes.
void fly_step(Transform* t, bool forward, float forward_step, bool climb, float climb_step) {
    if (forward) t->translate({0.0f, 0.0f, forward_step}, Space::Self);
    if (climb) t->translate({0.0f, climb_step, 0.0f}, Space::Self);
}
}  // namespace

void BikeflyContrloler::start() { bike_trans_check = bike_trans_up_check = false; }
void BikeflyContrloler::update() { fly_step(transform(), bike_trans_check, 0.7f, bike_trans_up_check, 0.3f); }

void Carflycontroler::start() { car_trans_check = car_trans_up_check = false; }
// At 60 frames a second the form covers 0.8 * 60 = 48 units forward in a second.
void Carflycontroler::update() { fly_step(transform(), car_trans_check, 0.8f, car_trans_up_check, 0.2f); }

void PlaneControler::start() { plane_trans_check = plane_trans_up_check = false; }
void PlaneControler::update() { fly_step(transform(), plane_trans_check, 1.0f, plane_trans_up_check, 0.2f); }

void Roboflycontroler::start() { car_trans_check = car_trans_up_check = false; }
void Roboflycontroler::update() { fly_step(transform(), car_trans_check, 0.001f, car_trans_up_check, 0.2f); }

void Helicoptercontroler::start() { heli_trans_check = heli_trans_up_check = false; }
void Helicoptercontroler::update() { fly_step(transform(), heli_trans_check, 0.7f, heli_trans_up_check, 0.2f); }
