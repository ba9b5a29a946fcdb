#include "platform/systems/visuals.h"

#include <algorithm>
#include <cmath>

namespace {

// Every live instance of a visual class, so the renderer need not search the scene.
template <class T>
std::vector<T*>& registry() {
    static std::vector<T*> list;
    return list;
}

// "The first one" must mean the same object every frame: creation order.
template <class T>
T* first_active() {
    for (T* item : registry<T>())
        if (item->is_active_and_enabled()) return item;
    return nullptr;
}

}  // namespace

// Mesh renderers come and go by the thousand (wrecks, rockets): swap-and-pop keeps removal
// constant-time; their order does not matter because the renderer batches them by mesh.
MeshRenderer::MeshRenderer() {
    registry_index_ = registry<MeshRenderer>().size();
    registry<MeshRenderer>().push_back(this);
}

MeshRenderer::~MeshRenderer() {
    auto& list = registry<MeshRenderer>();
    if (registry_index_ >= list.size() || list[registry_index_] != this) return;
    list[registry_index_] = list.back();
    list[registry_index_]->registry_index_ = registry_index_;
    list.pop_back();
}

const std::vector<MeshRenderer*>& MeshRenderer::all() { return registry<MeshRenderer>(); }

Camera::Camera() { registry<Camera>().push_back(this); }
Camera::~Camera() { std::erase(registry<Camera>(), this); }
Camera* Camera::main() { return first_active<Camera>(); }

SceneLighting::SceneLighting() { registry<SceneLighting>().push_back(this); }
SceneLighting::~SceneLighting() { std::erase(registry<SceneLighting>(), this); }
SceneLighting* SceneLighting::main() { return first_active<SceneLighting>(); }

Vector2 SpriteRenderer::bounds_size() const {
    const Vector3 scale = transform()->lossy_scale();
    return {size.x * std::abs(scale.x), size.y * std::abs(scale.y)};
}
