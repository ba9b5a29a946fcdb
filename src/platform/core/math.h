#pragma once
// Vectors, rotations and the engine's Euler-angle convention.
//
// Axes: +X right, +Y up, +Z forward. Euler angles are in degrees and apply Z (roll) first,
// then X (pitch), then Y (heading), each about the fixed world axes. Angles read back from a
// rotation lie in 0..360.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

namespace math {

inline constexpr float kDegToRad = 0.017453292519943295f;
inline constexpr float kRadToDeg = 57.29577951308232f;

inline const Vector3 kForward{0.0f, 0.0f, 1.0f};
inline const Vector3 kUp{0.0f, 1.0f, 0.0f};
inline const Vector3 kRight{1.0f, 0.0f, 0.0f};

// The rotation for Euler angles in degrees (x pitch, y heading, z roll).
Quaternion euler(const Vector3& degrees);
// The Euler angles in degrees (each in 0..360) of a rotation.
Vector3 euler_angles(const Quaternion& rotation);
// The rotation that turns +Z towards forward, keeping up as close to +Y as it can.
Quaternion look_rotation(const Vector3& forward, const Vector3& up = kUp);
// The identity rotation.
inline Quaternion identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

// Angle b - a reduced to -180..180 degrees: the short way round.
float delta_angle(float a, float b);
// From a towards b by fraction t (clamped to 0..1).
float lerp(float a, float b, float t);
// From angle a towards angle b the short way round, by fraction t (clamped to 0..1).
float lerp_angle(float a, float b, float t);
float clamp01(float t);
// Angle in degrees folded into 0..360.
float wrap360(float degrees);

}  // namespace math
