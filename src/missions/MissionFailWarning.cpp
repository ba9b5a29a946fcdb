#include "missions/MissionFailWarning.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "missions/MissionFail.h"
#include "platform/scene/engine.h"
#include "platform/systems/physics.h"

namespace {

void show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get(); o && o->active_self() != shown) o->set_active(shown);
}

}  // namespace

// ---- Edge warning ----------------------------------------------------------------------------

void EdgeWarning::start() {
    zones_.clear();
    for (const auto& object : engine().objects())
        if (MissionFail* zone = object->get_component<MissionFail>(); zone && zone->warnsAhead) zones_.push_back(zone);
    show(warning, false);
}

float EdgeWarning::distance_to(const MissionFail& zone, const Vector3& at) {
    const BoxCollider* box = zone.get_component<BoxCollider>();
    if (!box) return 1e9f;
    // The zones stand square to the world: their boxes by position and size.
    const Vector3 centre = zone.transform()->position() + box->center;
    const Vector3 half = box->size * zone.transform()->local_scale() * 0.5f;
    return glm::length(glm::max(glm::abs(at - centre) - half, Vector3(0.0f)));
}

void EdgeWarning::update() {
    GameObject* form = this->form ? this->form() : nullptr;
    const float dt = Time::delta_time();
    if (!form || dt <= 0.0f) return;
    const Vector3 at = form->transform()->position();
    // A form put somewhere (a new form takes the old one's place) did not fly there.
    if (placed_ && glm::length(at - last_) > kFastest * dt) placed_ = false;
    // Each zone by itself: the nearest edge is seldom the one the form heads for.
    distance_ = 1e9f;
    seconds_ = 1e9f;
    for (const Ref<MissionFail>& ref : zones_) {
        const MissionFail* zone = ref.get();
        if (!zone) continue;
        const float now = distance_to(*zone, at);
        const float closing = placed_ ? (distance_to(*zone, last_) - now) / dt : 0.0f;  // metres per second
        distance_ = std::min(distance_, now);
        if (closing > 0.5f) seconds_ = std::min(seconds_, now / closing);
    }
    last_ = at;
    placed_ = true;
    const bool near = distance_ < warnDistance || seconds_ < warnSeconds;
    if (near && !shown_) {
        shown_for_ = 0.0f;
        if (AudioSource* source = audio.get(); source && beep) source->play_one_shot(beep);
    }
    shown_ = near;
    shown_for_ += dt;
    // Blinks while shown: on for a beat, dimmed for the next, so it draws the eye.
    if (Text* text = warning.get() ? warning->get_component_in_children<Text>() : nullptr) {
        const bool bright = std::fmod(shown_for_, 2.0f * blinkSeconds) < blinkSeconds;
        text->color.a = bright ? 1.0f : 0.55f;
    }
    show(warning, near);
}

// ---- Flight readout --------------------------------------------------------------------------

std::string FlightReadout::readout(float height, float heading) {
    static const char* const kPoints[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    heading = std::fmod(heading, 360.0f);
    if (heading < 0.0f) heading += 360.0f;
    const int degrees = static_cast<int>(std::lround(heading)) % 360;
    const int point = static_cast<int>(std::lround(heading / 45.0f)) % 8;
    const int metres = static_cast<int>(std::lround(std::max(0.0f, height)));
    return "Height " + std::to_string(metres) + " m   Heading " + std::to_string(degrees) + "\u00b0 " + kPoints[point];
}

void FlightReadout::update() {
    GameObject* form = this->form ? this->form() : nullptr;
    const bool flying = form && this->flying && this->flying();
    show(panel, flying);
    if (!flying) return;
    const Vector3 at = form->transform()->position();
    // Height over what lies below (a roof, the street, the sea bed's water line at 0).
    float height = at.y;
    RaycastHit hit;
    if (Physics::raycast(engine(), at, {0.0f, -1.0f, 0.0f}, hit, 2000.0f, form)) height = std::min(height, hit.distance);
    const Vector3 ahead = form->transform()->forward();
    const float heading = glm::degrees(std::atan2(ahead.x, ahead.z));
    if (Text* text = label.get()) text->text = readout(height, heading);
}
