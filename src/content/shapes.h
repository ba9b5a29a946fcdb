#pragma once
// Composed shapes: recognisable things made of models from files (and a few of primitive
// meshes), for scene templates to build on. Each makes a parent object (named as given, at a
// local position under parent) with its parts below it; the parts carry MeshRenderers, the
// parent carries none, so templates may add colliders and behaviours to it and turn it as a
// whole. Sizes are in metres, +Z is
// the front, and the parent's origin is on the ground at the thing's centre.

#include <string>

#include "platform/systems/visuals.h"

namespace shapes {

// The player robot's silver.
inline constexpr Color kPlayerArmour{0.75f, 0.78f, 0.85f, 1.0f};

// One part: a child of parent with a MeshRenderer of mesh, size (its scale) and colour.
MeshRenderer* part(GameObject* parent, const std::string& name, PrimitiveMesh mesh, const Vector3& local_position,
                   const Vector3& size, const Color& color);

// A road vehicle of boxes: body, cabin and four wheels, length along Z (boats, army trucks).
GameObject* vehicle(GameObject* parent, const std::string& name, const Vector3& local_position, float length,
                    float width, float height, const Color& body);

// ---- Models from files (content/models.h): each with its moving parts and its shadow --------

// Model (a file of assets/models) placed as object name under parent, its look stretched by
// scale. The object itself keeps a scale of one, so colliders added to it keep their size.
GameObject* prop(GameObject* parent, const std::string& model, const std::string& name, const Vector3& local_position,
                 const Vector3& scale = Vector3(1.0f));

// A city building filling width x depth x height (x, z, y): flats, shops, offices or a tower
// as its height suits, its walls painted walls.
GameObject* building(GameObject* parent, const std::string& name, const Vector3& local_position, float width,
                     float depth, float height, const Color& walls);
// A barn filling width x depth x height, its walls painted walls.
GameObject* barn(GameObject* parent, const std::string& name, const Vector3& local_position, float width, float depth,
                 float height, const Color& walls);

// A tree, height tall.
GameObject* tree(GameObject* parent, const std::string& name, const Vector3& local_position, float height);
// The robot, height tall; armour other than the player's silver tints the whole robot.
GameObject* robot(GameObject* parent, const std::string& name, const Vector3& local_position, float height,
                  const Color& armour = kPlayerArmour);
// The player's red car (4.2 m), truck (6.5 m), leopard (2.2 m), bike (wheel_front and
// wheel_back turn about their x), helicopter (parts "rotor" and "tailrotor") and plane.
GameObject* car(GameObject* parent, const std::string& name, const Vector3& local_position);
GameObject* truck(GameObject* parent, const std::string& name, const Vector3& local_position);
GameObject* leopard(GameObject* parent, const std::string& name, const Vector3& local_position);
GameObject* bike(GameObject* parent, const std::string& name, const Vector3& local_position);
GameObject* helicopter(GameObject* parent, const std::string& name, const Vector3& local_position);
GameObject* plane(GameObject* parent, const std::string& name, const Vector3& local_position);
// A car of the traffic, 4 m long, painted paint.
GameObject* traffic_car(GameObject* parent, const std::string& name, const Vector3& local_position, const Color& paint);
// A horse, length long nose to tail, in its coat and mane; saddle adds a saddle of that
// colour (alpha 0: none).
GameObject* horse(GameObject* parent, const std::string& name, const Vector3& local_position, float length,
                  const Color& coat, const Color& mane, const Color& saddle = {0.0f, 0.0f, 0.0f, 0.0f});

// A flat strip of asphalt from the origin along +Z, length long.
GameObject* road(GameObject* parent, const std::string& name, const Vector3& local_position, float length,
                 float width);
// The paint of a stretch of road from the origin along +Z, length long: a line along each
// kerb, dashes down the middle and, with crossings, a zebra crossing at each end.
GameObject* road_lines(GameObject* parent, const std::string& name, const Vector3& local_position, float length,
                       float width, bool crossings);
// Water: a see-through blue sheet of width x depth.
GameObject* water(GameObject* parent, const std::string& name, const Vector3& local_position, float width,
                  float depth);
// An explosion: a glowing fireball inside a see-through cloud of smoke, radius across.
GameObject* explosion(GameObject* parent, const std::string& name, const Vector3& local_position, float radius);

}  // namespace shapes
