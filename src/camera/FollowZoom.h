#pragma once
// The follow camera's zoom, on the main camera next to SmoothFollow. The follow distances
// are the sequences' own (a helicopter is watched from almost 40 m, a car from under 10), so
// at a fixed field of view a form would shrink to a speck or fill the screen. This narrows or
// widens the camera's vertical field of view so the view is framing metres tall where the
// followed form is: every form fills about the same share of the screen. It glides to a new
// framing rather than jumping, and without a framed form to follow it goes back to the
// widest view.

#include "platform/scene/behaviour.h"

// On a form: how much of the world, in metres, the view shows top to bottom at the form.
class CameraFraming : public Component {
public:
    float framing = 10.0f;
};

class FollowZoom : public Behaviour {
public:
    float min_field_of_view = 18.0f;  // degrees, the tightest zoom
    float max_field_of_view = 60.0f;  // degrees, also the view without a framed form
    float damping = 4.0f;             // per second: the share of the gap closed

    // The field of view that frames a view framing metres tall at distance metres.
    static float field_of_view_for(float framing, float distance, float min_fov, float max_fov);

    // After SmoothFollow's step (the behaviours' late steps run in creation order).
    void late_update() override;

private:
    bool placed_ = false;  // the first step takes the wanted view at once
};
