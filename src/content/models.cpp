#include "content/models.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/scene/facades.h"
#include "platform/systems/visuals.h"

#ifndef SHIFTBOT_SOURCE_ASSETS
#define SHIFTBOT_SOURCE_ASSETS "assets"
#endif

namespace models {

namespace {
std::string& folder_setting() {
    static std::string folder = std::string(SHIFTBOT_SOURCE_ASSETS) + "/models";
    return folder;
}

// How each kind of model moves: its clip names and the ground it covers per loop.
struct Motion {
    const char* moving;
    const char* resting;
    float stride;
    bool drive;  // wheels turn by the distance driven
    bool spin;   // spins whatever it does (rotors, propellers)
};

Motion motion_of(const Model& model) {
    if (model.clip("drive")) return {"drive", "", 2.14f, true, false};
    if (model.clip("spin")) return {"spin", "", 0.0f, false, true};
    if (model.clip("run")) return {"run", "idle", 3.2f, false, false};
    if (model.clip("walk")) return {"walk", "idle", 3.0f, false, false};
    return {"", "", 0.0f, false, false};
}
}  // namespace

void set_folder(const std::string& folder) { folder_setting() = folder; }
const std::string& folder() { return folder_setting(); }

std::shared_ptr<const Model> get(const std::string& name) {
    std::string error;
    std::shared_ptr<const Model> model = load_model_cached(folder() + "/" + name + ".gltf", error);
    if (!model) {
        static std::set<std::string> reported;
        if (reported.insert(name).second) Debug::log_error("models: " + error);
    }
    return model;
}

GameObject* place(GameObject* parent, const std::string& name, const std::string& object, const Vector3& at) {
    std::shared_ptr<const Model> model = get(name);
    GameObject* root = build_model(model, parent, object, at);
    if (!model) return root;
    if (GameObject* shadow = root->find_child("shadow")) shadow->add_component<GroundShadow>();
    const Motion motion = motion_of(*model);
    ModelClipPlayer* player = root->get_component<ModelClipPlayer>();
    if (!player || !motion.moving[0]) return root;
    if (motion.drive) {
        player->metres_per_loop = motion.stride;
        player->play(motion.moving, true);
    } else if (motion.spin) {
        player->play(motion.moving, true);
    } else {
        auto* moves = root->add_component<ModelMotion>();
        moves->moving_clip = motion.moving;
        moves->resting_clip = model->clip(motion.resting) ? motion.resting : "";
        moves->stride = motion.stride;
        if (!moves->resting_clip.empty()) player->play(moves->resting_clip, true);
    }
    return root;
}

void paint(GameObject* placed, const Color& color) {
    if (GameObject* part = placed ? placed->find_child("paint") : nullptr)
        if (MeshRenderer* renderer = part->get_component<MeshRenderer>()) renderer->color = color;
}

}  // namespace models

void ModelMotion::late_update() {
    ModelClipPlayer* player = get_component<ModelClipPlayer>();
    if (!player) return;
    if (player->playing_once()) {
        has_last_ = false;
        return;
    }
    const Vector3 here = transform()->position();
    const float dt = Time::delta_time();
    if (has_last_ && dt > 0.0f) {
        Vector3 step = here - last_;
        step.y = 0.0f;
        const float now = glm::length(step) / dt;
        // A jump (the form put somewhere else) is no walk.
        if (now < 60.0f) speed_ += (now - speed_) * std::min(1.0f, dt * 8.0f);
    }
    last_ = here;
    has_last_ = true;
    const ModelClip* moving = player->model ? player->model->clip(moving_clip) : nullptr;
    if (moving && speed_ > threshold) {
        player->keep_playing(moving_clip, true, speed_ * moving->length / std::max(stride, 0.1f));
    } else if (!resting_clip.empty()) {
        player->keep_playing(resting_clip, true, 1.0f);
    } else if (player->playing()) {
        player->stop();
    }
}

void GroundShadow::place(const ViewVolume* view) {
    GameObject* parent = game_object()->parent();
    if (!parent) return;
    // The model's world matrix and rotation, each worked out once: the transform's position,
    // forward and world setters would each walk the model's ancestors again (to the same
    // numbers: set_position and set_rotation are these local poses).
    const Transform* model = parent->transform();
    MeshRenderer* renderer = renderer_.get();
    if (!renderer) renderer_ = renderer = get_component<MeshRenderer>();
    Transform* own = transform();
    // Where the model stands on the ground does not change the shadow's pose under it: only
    // its turn, scale and height do (a car driving straight on keeps its shadow as it is). Told
    // from the local poses: every part above the shadow but the root unchanged (their
    // revisions), and the root's turn, scale and height.
    uint64_t revisions = 0;
    const Transform* root = model;
    for (const Transform* up = root->parent(); up; up = up->parent()) {
        revisions += root->local_revision();
        root = up;
    }
    if (posed_ && root == posed_root_ && revisions == posed_revisions_ && root->local_rotation() == root_turn_ &&
        root->local_scale() == root_scale_ && root->local_position().y == root_height_ && ground_height == last_ground_ &&
        fade_height == last_fade_ && own->local_position() == set_position_ && own->local_rotation() == set_rotation_ &&
        renderer == posed_renderer_ && (!renderer || renderer->color.a == set_alpha_))
        return;
    if (view && renderer && renderer->model_mesh) {
        // Judged where it will lie, however high above it the model flies, with a margin for
        // the moves still to come in the frame; from the local poses, so that a shadow not
        // shown costs no world matrix.
        const ModelMesh* blob = renderer->model_mesh.get();
        if (blob != reach_of_) {
            reach_of_ = blob;
            reach_ = glm::length(blob->centre) + blob->radius;
        }
        Vector3 place;
        float offset = 0.0f, scale = 1.0f;
        rough_place(*model, place, offset, scale);
        const Vector3 own_scale = glm::abs(own->local_scale());
        scale *= std::max(own_scale.x, std::max(own_scale.y, own_scale.z));
        const Vector3 spot(place.x, ground_height + 0.13f, place.z);
        const float radius = reach_ * scale * 1.1f + 0.5f + offset;
        const float pixels = blob->see_through ? MeshRenderer::kSoftMinPixels : MeshRenderer::kPartMinPixels;
        if (!view->shows(spot, radius, pixels)) {
            wait_for_view(spot, radius, pixels);
            return;
        }
    }
    const glm::mat4 to_world = model->local_to_world();
    const Quaternion turned = model->rotation();
    const Vector3 above(to_world[3]);
    // Above the pavements' slabs and the lawns on them (a few centimetres over the ground).
    const Vector3 spot(above.x, ground_height + 0.13f, above.z);
    const Vector3 ahead = turned * math::kForward;
    // The model's heading alone, a turn about the world's up: the quaternion halfway between
    // no turn and the heading's direction on the ground, (|a| + a.z, 0, a.x, 0) normalised.
    const float across = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    const float half_w = across + ahead.z;
    Quaternion heading(1.0f, 0.0f, 0.0f, 0.0f);  // facing straight up or down: no heading
    if (across > 1e-12f) {
        const float length = std::sqrt(half_w * half_w + ahead.x * ahead.x);
        heading = length > 1e-6f * across ? Quaternion(half_w / length, 0.0f, ahead.x / length, 0.0f)
                                          : Quaternion(0.0f, 0.0f, 1.0f, 0.0f);  // turned right round
    }
    // The model's matrix is a placement: its inverse is the inverse of its turn and scale,
    // after taking its position off. The way from the model down to the spot is straight
    // down, so only the inverse's middle column counts: the columns' cross products' y over
    // the determinant.
    const Vector3 c0(to_world[0]), c1(to_world[1]), c2(to_world[2]);
    const Vector3 c12 = glm::cross(c1, c2);
    const float determinant = glm::dot(c0, c12);
    const float down = spot.y - above.y;
    own->set_local_position(std::abs(determinant) > 1e-20f
                                ? Vector3(c12.y, c2.z * c0.x - c2.x * c0.z, c0.z * c1.x - c0.x * c1.z) * (down / determinant)
                                : Vector3(0.0f, down, 0.0f));
    own->set_local_unit_rotation(glm::conjugate(turned) * heading);  // unit times unit
    const float height = std::max(0.0f, above.y - ground_height);
    if (renderer) renderer->color.a = set_alpha_ = std::clamp(1.0f - height / fade_height, 0.0f, 1.0f);
    posed_ = true;
    posed_renderer_ = renderer;
    posed_root_ = root;
    posed_revisions_ = revisions;
    root_turn_ = root->local_rotation();
    root_scale_ = root->local_scale();
    root_height_ = root->local_position().y;
    last_ground_ = ground_height;
    last_fade_ = fade_height;
    set_position_ = own->local_position();
    set_rotation_ = own->local_rotation();
}
