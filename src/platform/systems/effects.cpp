#include "platform/systems/effects.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"
#include "platform/systems/visuals.h"

namespace {
template <class Visit>
void each_mesh(GameObject* object, const Visit& visit) {
    for (const auto& component : object->components())
        if (auto* mesh = GameObject::component_cast<MeshRenderer>(component.get())) visit(mesh);
    for (GameObject* child : object->children()) each_mesh(child, visit);
}
}  // namespace

float Burst::swell(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
}

float Burst::opacity(float t) const {
    if (t <= fade_from) return 1.0f;
    if (t >= fade_to || fade_to <= fade_from) return 0.0f;
    return 1.0f - (t - fade_from) / (fade_to - fade_from);
}

void Burst::start() {
    if (!begun_) begin();
}

void Burst::begin() {
    begun_ = true;
    base_scale_ = transform()->local_scale();
    mesh_count_ = 0;
    each_mesh(game_object(), [this](MeshRenderer* mesh) {
        if (mesh_count_ < kMaxMeshes) meshes_[mesh_count_++] = {Ref<Component>(mesh), mesh->color.a};
    });
    elapsed_ = 0.0f;
    apply();
}

void Burst::update() {
    elapsed_ += engine().delta_time();
    if (rise != Vector3(0.0f)) {
        // The rise is in the world's axes; the move is made in the parent's, without turning
        // the whole pose into the world and back.
        const Vector3 step = rise * engine().delta_time();
        Transform* t = transform();
        if (const Transform* parent = t->parent()) {
            const glm::mat3 axes(parent->local_to_world());
            if (axes != rise_axes_) {
                rise_axes_ = axes;
                rise_inverse_ = glm::inverse(axes);
            }
            t->set_local_position(t->local_position() + rise_inverse_ * step);
        }
        else
            t->set_local_position(t->local_position() + step);
    }
    apply();
    // At its end, faded out or still, it shows the same from now on: nothing to do each frame.
    if (progress() >= 1.0f && (opacity(1.0f) <= 0.0f || rise == Vector3(0.0f))) set_enabled(false);
}

void Burst::apply() {
    const float t = progress();
    transform()->set_local_scale(base_scale_ * (from_scale + (to_scale - from_scale) * swell(t)));
    const float shown = opacity(t);
    for (size_t i = 0; i < mesh_count_; ++i)
        if (auto* mesh = static_cast<MeshRenderer*>(meshes_[i].mesh.get())) {
            const Tinted& tinted = meshes_[i];
            mesh->color.a = tinted.alpha * shown;
            // Nothing left to see: not drawn at all rather than drawn invisible.
            mesh->set_enabled(shown > 0.0f);
        }
}

void Flicker::start() {
    base_scale_ = transform()->local_scale();
    // Copies made in the same frame waver out of step: the phase follows where they are.
    const Vector3 p = transform()->position();
    phase_ = std::fmod(std::abs(p.x * 1.7f + p.y * 2.3f + p.z * 3.1f), 6.2831853f);
}

void Flicker::update() {
    phase_ += 6.2831853f * rate * engine().delta_time();
    const float wave = 0.6f * std::sin(phase_) + 0.4f * std::sin(phase_ * 2.7f + 1.3f);
    transform()->set_local_scale(base_scale_ * (1.0f + amount * wave));
}
