#pragma once
// The follow camera, on the level's main camera: stays distance behind and height above its
// target, turning about world up and rising towards it with damping, then looks at it.
// It runs late in the frame, so it sees where the target ended up.

#include "platform/scene/behaviour.h"

class SmoothFollow : public Behaviour {
public:
    Ref<GameObject> target;        // what the camera follows; nothing happens without one
    float distance = 5.0f;         // horizontal distance behind the target
    float height = 2.0f;           // height above the target's position
    float heightDamping = 3.0f;    // per second
    float rotationDamping = 50.0f; // per second
    float X = 0.0f;                // degrees added to the target's heading
    Ref<GameObject> truck_camrotation;  // anchor of Truck_Cam_rotation
    Ref<GameObject> playercam;          // anchor of player_cams
    Ref<GameObject> playercam1;         // anchor of player_cams1

    // Follows setcam from setdistance and setheight: the place behind it applies at the next
    // step, heading and height glide there.
    void CameraSwitch(GameObject* setcam, float setdistance, float setheight);
    // Follows playercam from distance 0, height 0 (the mission start's close-up).
    void player_cams();
    // Follows playercam1 from distance 9, height 3.
    void player_cams1();
    // Follows truck_camrotation from distance 4.52, height 1.79.
    void Truck_Cam_rotation();

    void late_update() override;
};
