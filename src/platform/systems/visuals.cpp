#include "platform/systems/visuals.h"

#include <cmath>

#include "platform/systems/model.h"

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

void MeshRenderer::local_box(Vector3& low, Vector3& high) const {
    if (model_mesh) {
        low = model_mesh->low;
        high = model_mesh->high;
        return;
    }
    low = offset - Vector3(0.5f);
    high = offset + Vector3(0.5f);
}

bool MeshRenderer::faded() const { return color.a < 0.999f || (model_mesh && model_mesh->see_through); }

Camera* Camera::main(const Engine& engine) { return first_active<Camera>(engine); }
Camera* Camera::main() { return Engine::exists() ? main(Engine::current()) : nullptr; }

SceneLighting* SceneLighting::main(const Engine& engine) { return first_active<SceneLighting>(engine); }
SceneLighting* SceneLighting::main() { return Engine::exists() ? main(Engine::current()) : nullptr; }

Vector2 SpriteRenderer::bounds_size() const {
    const Vector3 scale = transform()->lossy_scale();
    return {size.x * std::abs(scale.x), size.y * std::abs(scale.y)};
}
