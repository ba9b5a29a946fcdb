/*
 * Gathers the lookups and small adjustments that take-off, landing and transformation share. A
 * missing object or component makes a helper do nothing or return null, so callers can chain them
 * without checks of their own. The camera is looked up by its tag on every call; nothing is cached
 * here.
 */
#include "player/PlayerForms.h"

#include "missions/GameDialogs_KRQ.h"
#include "platform/standins/joystick.h"
#include "platform/standins/minimap.h"
#include "camera/SmoothFollow.h"
#include "state/Tags.h"

namespace player_forms {

bool is_car_type(std::string_view name) { return name == "car" || name == "truck" || name == "leopard"; }

bool is_form_name(std::string_view name) {
    return name == "robot" || is_car_type(name) || name == "bike" || name == "plane" || name == "helicopter";
}

void set_shown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->set_active(shown);
}

// Index 1 of a one-entry list gives an empty reference, which set_shown then ignores.
Ref<GameObject> at(const std::vector<Ref<GameObject>>& objects, size_t index) {
    return index < objects.size() ? objects[index] : Ref<GameObject>();
}

namespace {
GameObject* main_camera() { return GameObject::find_with_tag(Tags::MainCamera); }
}  // namespace

GameDialogs_KRQ* main_camera_dialogs() {
    GameObject* camera = main_camera();
    return camera ? camera->get_component<GameDialogs_KRQ>() : nullptr;
}

SmoothFollow* main_camera_follow() {
    GameObject* camera = main_camera();
    return camera ? camera->get_component<SmoothFollow>() : nullptr;
}

Joystick* joystick_of(GameObject* object) { return object ? object->get_component<Joystick>() : nullptr; }

void steer_along_own_forward(GameObject* joystickObject, float vertical_speed) {
    Joystick* stick = joystick_of(joystickObject);
    if (!stick) return;
    // The default of 0 leaves the stick's present speed untouched.
    if (vertical_speed > 0.0f) stick->vertical_speed = vertical_speed;
    // These two settings undo the world Y movement that the climb end gives the same stick.
    stick->vertical_influence = AxisInfluence::LocalTranslation;
    stick->vertical_axis = AxisTarget::Z;
}

void turn_upright(GameObject* form, const Vector3& euler_angles) {
    // Pitch and roll go to zero: (20, 90, 10) becomes (0, 90, 0).
    if (form) form->transform()->set_euler_angles({0.0f, euler_angles.y, 0.0f});
}

void stand_upright(GameObject* form) {
    if (form) turn_upright(form, form->transform()->euler_angles());
}

void point_minimap(GameObject* mapObject, GameObject* form) {
    if (!mapObject) return;
    if (Minimap* map = mapObject->get_component<Minimap>()) map->target = form;
    if (MinimapCompass* compass = mapObject->get_component<MinimapCompass>()) compass->player = form;
}

}  // namespace player_forms
