#include "platform/systems/visuals.h"

#include <cmath>

namespace {

// "The first one" must mean the same object every frame: the engine lists them in the order
// they were attached.
template <class T>
T* first_active(const Engine& engine) {
    for (T* item : engine.components<T>())
        if (item->is_active_and_enabled()) return item;
    return nullptr;
}

}  // namespace

const std::vector<MeshRenderer*>& MeshRenderer::all() {
    static const std::vector<MeshRenderer*> none;
    return Engine::exists() ? Engine::current().components<MeshRenderer>() : none;
}

Camera* Camera::main(const Engine& engine) { return first_active<Camera>(engine); }
Camera* Camera::main() { return Engine::exists() ? main(Engine::current()) : nullptr; }

SceneLighting* SceneLighting::main(const Engine& engine) { return first_active<SceneLighting>(engine); }
SceneLighting* SceneLighting::main() { return Engine::exists() ? main(Engine::current()) : nullptr; }

Vector2 SpriteRenderer::bounds_size() const {
    const Vector3 scale = transform()->lossy_scale();
    return {size.x * std::abs(scale.x), size.y * std::abs(scale.y)};
}
