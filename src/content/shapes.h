#pragma once
// Composed shapes: recognisable things made of primitive meshes, for scene templates to build
// on. Each makes a parent object (named as given, at a local position under parent) with one
// child per part; the parts carry MeshRenderers, the parent carries none, so templates may add
// colliders and behaviours to it and scale or turn it as a whole. Sizes are in metres, +Z is
// the front, and the parent's origin is on the ground at the thing's centre.

#include <string>

#include "platform/systems/visuals.h"

namespace shapes {

// One part: a child of parent with a MeshRenderer of mesh, size (its scale) and colour.
MeshRenderer* part(GameObject* parent, const std::string& name, PrimitiveMesh mesh, const Vector3& local_position,
                   const Vector3& size, const Color& color);

// A road vehicle: body, cabin and four wheels. length along Z; a truck is a long, tall one.
GameObject* vehicle(GameObject* parent, const std::string& name, const Vector3& local_position, float length,
                    float width, float height, const Color& body);
// A block of flats or an office: walls, roof and rows of dark windows on the front and back.
GameObject* building(GameObject* parent, const std::string& name, const Vector3& local_position, float width,
                     float depth, float height, const Color& walls);
// A tree: trunk and round crown.
GameObject* tree(GameObject* parent, const std::string& name, const Vector3& local_position, float height);
// A standing robot: legs, body, arms and head; about height tall.
GameObject* robot(GameObject* parent, const std::string& name, const Vector3& local_position, float height,
                  const Color& armour);
// A four-legged runner (the leopard): body, head, legs and tail, length along Z.
GameObject* quadruped(GameObject* parent, const std::string& name, const Vector3& local_position, float length,
                      const Color& fur);
// A horse: long legs, a raised neck with its mane, a long head and a tail, length along Z;
// saddle adds a saddle of that colour (alpha 0: none).
GameObject* horse(GameObject* parent, const std::string& name, const Vector3& local_position, float length,
                  const Color& coat, const Color& mane, const Color& saddle = {0.0f, 0.0f, 0.0f, 0.0f});
// A motorbike: two wheels, frame and seat.
GameObject* bike(GameObject* parent, const std::string& name, const Vector3& local_position, const Color& frame);
// A helicopter: cabin, tail boom, main rotor and tail rotor (children "rotor" and "tailrotor").
GameObject* helicopter(GameObject* parent, const std::string& name, const Vector3& local_position,
                       const Color& body);
// A plane: fuselage, wings, tailplane and fin.
GameObject* plane(GameObject* parent, const std::string& name, const Vector3& local_position, const Color& body);
// A flat strip of road from the origin along +Z, length long, with centre dashes.
GameObject* road(GameObject* parent, const std::string& name, const Vector3& local_position, float length,
                 float width);
// Water: a see-through blue sheet of width x depth.
GameObject* water(GameObject* parent, const std::string& name, const Vector3& local_position, float width,
                  float depth);
// An explosion: a glowing fireball inside a see-through cloud of smoke, radius across.
GameObject* explosion(GameObject* parent, const std::string& name, const Vector3& local_position, float radius);

}  // namespace shapes
