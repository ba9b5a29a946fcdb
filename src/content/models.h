#pragma once
// The game's models: files in assets/models (NAME.gltf), made by scripts/make-models from
// assets-src/models. Each is read once per run and shared by every object built from it.
//
// Models stand on the ground at their origin, +Z their front, sizes in metres. Their parts
// keep the names of the source (wheel_fl, rotor, arm_r, ...), so behaviours find them by name.

#include <memory>
#include <string>

#include "platform/systems/model.h"
#include "platform/systems/visuals.h"

namespace models {

// Where the files are read from: the program sets its assets folder's "models"; tests and
// tools built in the tree read the tree's.
void set_folder(const std::string& folder);
const std::string& folder();

// Model name, or nullptr (with one error line per name) when its file is missing or broken:
// the scene then goes on without that look.
std::shared_ptr<const Model> get(const std::string& name);

// Builds model name as object `object` under parent at local position at, with the motion
// its kind of thing needs (wheels by the distance driven, rotors spinning, legs by speed) and
// its shadow kept on the ground.
GameObject* place(GameObject* parent, const std::string& name, const std::string& object, const Vector3& at);

// Tints the painted parts (the part named "paint") of a placed model.
void paint(GameObject* placed, const Color& color);

}  // namespace models

// Plays a model's clips by how its object moves: moving_clip while it moves faster than
// threshold (metres per second), its speed such that one loop covers stride metres, and
// resting_clip (or nothing) otherwise.
class ModelMotion : public Behaviour {
public:
    std::string moving_clip = "walk";
    std::string resting_clip;  // "": parts rest in their pose
    float stride = 2.0f;
    float threshold = 0.4f;

    void late_update() override;

private:
    bool has_last_ = false;
    Vector3 last_{0.0f};
    float speed_ = 0.0f;  // smoothed, metres per second
};

// Keeps a shadow part flat on the ground under its model, whatever the model's height and
// tilt, fading it as the model climbs. Where the shadow would lie out of the main view (or too
// small to draw) it is not placed; it is placed in the frame that spot comes into view.
class GroundShadow : public ViewDependent {
public:
    float ground_height = 0.0f;
    float fade_height = 40.0f;  // metres above the ground where it is gone

    void late_update() override { place(main_view()); }

protected:
    void catch_up() override { place(nullptr); }

private:
    // Places the shadow if view shows where it lies (nullptr: it does), else waits for the
    // frame's final view.
    void place(const ViewVolume* view);

    Ref<MeshRenderer> renderer_;  // the shadow's own, found once
    const ModelMesh* reach_of_ = nullptr;  // the mesh reach_ is of: how far it reaches from the shadow's origin
    float reach_ = 0.0f;
    // What the last pose was worked out from and what it set: a model that has not turned,
    // climbed or sunk (parked, waiting, driving straight on) keeps its shadow as it is.
    bool posed_ = false;
    const MeshRenderer* posed_renderer_ = nullptr;
    const Transform* posed_root_ = nullptr;
    uint64_t posed_revisions_ = 0;  // of the parts between the root and the shadow
    Quaternion root_turn_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 root_scale_{1.0f};
    float root_height_ = 0.0f;
    float last_ground_ = 0.0f, last_fade_ = 0.0f, set_alpha_ = 0.0f;
    Vector3 set_position_{0.0f};
    Quaternion set_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};
