#pragma once
// The follow camera, on the level's main camera: stays distance behind and height above its
// target, turning about world up and rising towards it with damping, then looks at it.
// It runs late in the frame, so it sees where the target ended up.
//
// That place is where the camera wants to be. What it shows is kept clear of the world: a
// sphere swept from the followed form out to that place stops at the first wall, roof or
// ground in the way, and the camera stands there instead, looking more at the form the
// nearer it is pulled in. It pulls in at once (a wall never crosses the view) and eases back
// out once the way is clear, so a corner that passes does not make it jump. Only bodiless
// colliders stop it: the traffic drives past without shaking the view. Without physics the
// camera stands where it wants to be.
//
// While the followed form is high above the ground the camera never drops below a slant
// down to it, so the ground stays in the view. With a glide time, a camera switch moves the
// view to its new place over that time instead of cutting.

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

    // ---- Keeping the view clear -----------------------------------------------------------
    float clearance = 0.6f;       // metres kept between the camera and any solid
    float pivot_rise = 1.0f;      // metres above the form's origin the clearance sweep starts
    float return_rate = 2.5f;     // per second: the share of the way back out closed
    float airborne_height = 8.0f; // metres of free air under the form that make it airborne
    float airborne_slant = 14.0f; // degrees: the least the camera looks down at an airborne form
    float glide_seconds = 0.0f;   // a camera switch glides over this long; 0 cuts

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

    // The form a target belongs to: its topmost ancestor (camera anchors are children of
    // their forms). The clearance sweep passes through it.
    static GameObject* form_of(GameObject* target);
    // Metres the camera stands nearer the form than it wants, to keep clear of the world.
    float pulled_in() const { return pulled_in_; }

private:
    bool placed_ = false;          // a step placed the camera
    Vector3 placed_at_{0.0f};      // where it placed it
    Vector3 looked_at_{0.0f};      // and the point it looked at
    float heading_ = 0.0f;         // the wanted place's heading and height, kept here so a
    float wanted_height_ = 0.0f;   // pulled-in or glided view does not feed back into them
    float pulled_in_ = 0.0f;
    bool switched_ = false;        // a CameraSwitch since the last step
    float glide_left_ = 0.0f;      // seconds of the glide still to go
    Vector3 glide_from_{0.0f};
    Vector3 glide_look_from_{0.0f};
};
