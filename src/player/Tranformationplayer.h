#pragma once
// On the transformation animation robot: starts and ends its transformation animation
// through the animator bool "start", and shows it: the robot's parts fold away into a core,
// and the new form's parts slide, turn and grow out of it into their places.

#include <map>
#include <string>
#include <vector>

#include "platform/systems/animator.h"
#include "platform/scene/behaviour.h"

class Tranformationplayer : public Behaviour {
public:
    void start() override;
    void update() override;
    void on_disable() override;
    void play_transformation();                          // "start" = true
    void play_transformation(const std::string& into);   // the same, showing the robot become form into
    void off_transformation();                           // "start" = false

    // The models it shows: the folding robot, and per form name the form that comes out.
    Ref<GameObject> robotModel;
    std::map<std::string, Ref<GameObject>> formModels;
    // A burst of light at the core, shown as the robot's folded parts give way to the form's
    // (hidden until then): it swells and fades out over kFlashSeconds.
    Ref<GameObject> flash;

    // Seconds of the sequence: the robot folds over kFoldSeconds; the form builds up from
    // kFormFrom on, for kFormSeconds (the sequence's effects flash at one second and it ends
    // at two and a half).
    static constexpr float kFoldSeconds = 1.0f;
    static constexpr float kFormFrom = 1.0f;
    static constexpr float kFormSeconds = 1.5f;
    static constexpr float kFlashSeconds = 0.6f;

private:
    Animator* animator();
    void reset_models();
    void show_flash(float shown_for);

    Ref<Animator> anim;
    std::string into_;
    float elapsed_ = -1.0f;  // below 0: not playing
    bool formShown_ = false;
    std::vector<float> flashAlpha_;  // the flash's parts' own opacities, by child
};

// On a transformation effect: while shown, its light swells out and fades in pulses, a
// flash after flash instead of a ball that hangs in the air.
class TransformPulse : public Behaviour {
public:
    float period = 0.5f;  // seconds of one pulse
    float from_scale = 0.4f, to_scale = 1.8f;

    void on_enable() override { elapsed_ = 0.0f; }
    void update() override;

private:
    float elapsed_ = 0.0f;
    std::vector<float> alpha_;  // the parts' own opacities, by child
};

// The form-to-form sequence's looks: the old form's model folds away over seconds (and stays
// folded until the form is hidden), and the new form's model builds up over seconds. Forms
// without a model of parts are left as they are.
void fold_form_model(GameObject* form, float seconds);
void unfold_form_model(GameObject* form, float seconds);
