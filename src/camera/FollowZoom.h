#pragma once
// The follow camera's zoom, on the main camera next to SmoothFollow. The follow distances
// are the sequences' own (a helicopter is watched from almost 40 m, a car from under 10), so
// at a fixed field of view a form would shrink to a speck or fill the screen. This narrows or
// widens the camera's vertical field of view so the view is framing metres tall where the
// followed form is: every form fills about the same share of the screen. The view always
// holds the whole form, also when the camera looks past it at an anchor ahead. It glides to
// a new framing rather than jumping, and without a framed form to follow it goes back to
// the widest view.

#include "platform/scene/behaviour.h"

// On a form: how it is framed.
class CameraFraming : public Component {
public:
    float framing = 10.0f;  // metres the view shows top to bottom at the form
    float size = 3.0f;      // metres: about the form's height and length, kept in the view
};

class FollowZoom : public Behaviour {
public:
    float min_field_of_view = 26.0f;  // degrees, the tightest zoom
    float max_field_of_view = 60.0f;  // degrees, also the view without a framed form
    float margin = 4.0f;              // degrees of view kept round the form
    float damping = 4.0f;             // per second: the share of the gap closed

    // The field of view that frames a view framing metres tall at distance metres.
    static float field_of_view_for(float framing, float distance, float min_fov, float max_fov);
    // The field of view that holds a thing size metres across, distance metres away and
    // off_axis degrees from the view's centre, with margin degrees to spare.
    static float field_of_view_holding(float size, float distance, float off_axis, float margin);

    // After SmoothFollow's step (the behaviours' late steps run in creation order).
    void late_update() override;

private:
    bool placed_ = false;  // the first step takes the wanted view at once
};
