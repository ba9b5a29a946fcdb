/*
 * Writes the scene as text by starting at the objects without a parent and walking down through
 * their children, so an object appears once, below its parent. Objects waiting for removal are
 * passed over together with all beneath them. Names go through join_script_words, so they are
 * quoted and escaped just as a script would write them.
 */
#include "app/SceneDump.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "app/ScriptRunner.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"

std::string component_type_name(const Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it is released with free; on failure the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
    const std::string anonymous = "(anonymous namespace)::";
    // Only a leading prefix goes; other namespaces stay in the name.
    if (name.rfind(anonymous, 0) == 0) name.erase(0, anonymous.size());
    return name;
}

namespace {
void dump_object(const GameObject& object, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += join_script_words({{object.name(), true}});
    out += " tag=" + join_script_words({{object.tag(), false}});
    out += object.active_self() ? " self=on" : " self=off";
    out += object.active_in_hierarchy() ? " scene=on" : " scene=off";
    out += " [";
    bool first = true;
    for (const auto& component : object.components()) {
        if (!first) out += ' ';
        first = false;
        out += component_type_name(*component);
        // Only a Behaviour has a switch; for other components the cast gives null and nothing is
        // added.
        if (auto* behaviour = dynamic_cast<const Behaviour*>(component.get()); behaviour && !behaviour->enabled())
            out += "(off)";
    }
    out += "]\n";
    for (const GameObject* child : object.children())
        if (!child->removal_pending()) dump_object(*child, depth + 1, out);
}
}  // namespace

std::string dump_scene(const Engine& engine) {
    std::string out = "scene " + std::to_string(engine.active_scene_index()) + " " +
                      join_script_words({{engine.active_scene_name(), true}}) + "\n";
    for (const auto& object : engine.objects())
        if (!object->parent() && !object->removal_pending()) dump_object(*object, 0, out);
    return out;
}
