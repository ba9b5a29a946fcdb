#include "platform/systems/visuals.h"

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
