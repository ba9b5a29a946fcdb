#pragma once
// Small helpers the player hub shares between its take-off, landing and transformation code:
// form names, the main camera's behaviours, the joystick settings and the minimap.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/game_object.h"

class GameDialogs_KRQ;
class Joystick;
class SmoothFollow;

namespace player_forms {

// "car", "truck" or "leopard": the forms of the index-1 slot.
bool is_car_type(std::string_view name);
// One of the seven form names.
bool is_form_name(std::string_view name);

// Shows or hides an object that may be absent.
void set_shown(const Ref<GameObject>& object, bool shown);
// objects[index], or an empty reference past the end.
Ref<GameObject> at(const std::vector<Ref<GameObject>>& objects, size_t index);

// The dialog manager and the follow camera of the object tagged "MainCamera", or nullptr.
GameDialogs_KRQ* main_camera_dialogs();
SmoothFollow* main_camera_follow();

// The joystick on an object, or nullptr.
Joystick* joystick_of(GameObject* object);
// Makes the joystick's vertical axis move its target along the target's own forward axis;
// a positive vertical_speed also sets the stick's vertical speed.
void steer_along_own_forward(GameObject* joystickObject, float vertical_speed = 0.0f);

// Keeps only the heading of form's world rotation: a form on the ground stands upright.
void stand_upright(GameObject* form);
// Turns form to world Euler angles (degrees), keeping only their heading.
void turn_upright(GameObject* form, const Vector3& euler_angles);

// Points the minimap and its compass on mapObject at form.
void point_minimap(GameObject* mapObject, GameObject* form);

}  // namespace player_forms
