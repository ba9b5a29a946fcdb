/*
 * Places the camera behind its target from the target's position and heading, easing heading and
 * height alone. The camera's own transform carries the eased values between steps, so moving it
 * elsewhere changes where the next glide starts. The switch methods just swap target and offsets.
 */
#include "camera/SmoothFollow.h"

#include "platform/scene/engine.h"

// A null setcam leaves the camera where it stands, because late_update then returns early.
void SmoothFollow::CameraSwitch(GameObject* setcam, float setdistance, float setheight) {
    target = setcam;
    distance = setdistance;
    height = setheight;
}

void SmoothFollow::player_cams() { CameraSwitch(playercam.get(), 0.0f, 0.0f); }
void SmoothFollow::player_cams1() { CameraSwitch(playercam1.get(), 9.0f, 3.0f); }
void SmoothFollow::Truck_Cam_rotation() { CameraSwitch(truck_camrotation.get(), 4.52f, 1.79f); }

void SmoothFollow::late_update() {
    const GameObject* followed = target.get();
    if (!followed) return;
    const Transform* t = followed->transform();
    Transform* camera = transform();
    const float dt = Time::delta_time();

    const Vector3 target_position = t->position();
    const float wantedRotationAngle = t->euler_angles().y + X;
    const float wantedHeight = target_position.y + height;
    float currentRotationAngle = camera->euler_angles().y;
    float currentHeight = camera->position().y;

    currentRotationAngle = math::lerp_angle(currentRotationAngle, wantedRotationAngle, rotationDamping * dt);
    currentHeight = math::lerp(currentHeight, wantedHeight, heightDamping * dt);

    const Quaternion currentRotation = math::euler({0.0f, currentRotationAngle, 0.0f});
    Vector3 position = target_position - (currentRotation * math::kForward) * distance;
    // The offset is horizontal, so y was still the target's own height; the eased height replaces
    // it.
    position.y = currentHeight;
    camera->set_position(position);
    camera->look_at(target_position);
}
