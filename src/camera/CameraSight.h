#pragma once
// What the main camera can see: whether a thing stands inside its view with nothing solid in
// between, and whether the camera itself stands inside a solid. Scripts check the first, the
// camera's tests both.

#include "platform/core/math.h"

class Camera;
class Engine;
class GameObject;

namespace CameraSight {
// Whether object's origin lies inside camera's view (a screen aspect-wide frustum between
// its near and far clip) and no solid collider other than object's own, and its
// descendants', crosses the straight line from the camera to it.
bool sees(const Engine& engine, const Camera& camera, const GameObject& object, float aspect);
// The same through the engine's main camera on the engine's screen; false without one.
bool sees(Engine& engine, const GameObject& object);
// Where a world point shows on the engine's screen, in pixels from its top-left corner;
// false when the main camera is missing or the point lies behind it.
bool to_screen(Engine& engine, const Vector3& point, Vector2& pixels);
// Whether object's origin lies inside the main camera's view, whatever stands in between.
bool in_view(Engine& engine, const GameObject& object);
// Whether point lies inside a solid collider (a trigger is no solid), in reach of radius.
bool inside_solid(const Engine& engine, const Vector3& point, float radius = 0.05f);
}  // namespace CameraSight
