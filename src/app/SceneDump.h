#pragma once
// --dump-scene: the loaded scene's object tree as text, one object a line, children indented
// two spaces under their parent, in creation order:
//
//   scene 1 "MainKRQ"
//   "Canvas" tag=Untagged self=on scene=on [RectTransform PlaceholderScene]
//     "Panel" tag=Untagged self=on scene=on [RectTransform Image]
//
// self is the object's own active flag, scene whether it is active in the scene. A behaviour
// that is switched off is listed with "(off)" after its type.

#include <string>

class Component;
class Engine;

// The tree of every live object (those kept through loads included).
std::string dump_scene(const Engine& engine);

// The component's class name, demangled ("Text", "Button").
std::string component_type_name(const Component& component);
