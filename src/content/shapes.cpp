/*
 * Builds simple models out of scaled boxes, spheres, capsules, cylinders and planes. A maker calls
 * group() for an empty parent at the wanted place, then part() for the pieces, with wheel() for
 * tyres, and returns the parent; the tree below it is the whole result and nothing is kept here.
 * Positions are relative to that parent and count a size as the full extent, so a piece standing
 * on the ground has its centre at half its height. Makers that take a size derive their
 * proportions from it, while the bike, helicopter and plane use fixed measures.
 */
#include "content/shapes.h"

#include <algorithm>
#include <cmath>

namespace shapes {

namespace {

GameObject* group(GameObject* parent, const std::string& name, const Vector3& local_position) {
    GameObject* object = GameObject::create(name, parent);
    object->transform()->set_local_position(local_position);
    return object;
}

// Alpha is kept, so a see-through colour stays as see-through. The factors used here are below 1;
// a larger one could push a channel past 1, as nothing clamps it.
Color shade(const Color& c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

const Color kTyre{0.08f, 0.08f, 0.09f, 1.0f};
const Color kGlass{0.15f, 0.22f, 0.30f, 1.0f};

// A wheel lies on its side: a cylinder turned about Z.
MeshRenderer* wheel(GameObject* parent, const std::string& name, const Vector3& at, float diameter, float width) {
    // The width goes into Y because that is the cylinder's axis; the quarter turn then lays that
    // axis along X, where the axle belongs.
    MeshRenderer* w = part(parent, name, PrimitiveMesh::Cylinder, at, {diameter, width, diameter}, kTyre);
    w->transform()->set_local_euler_angles({0.0f, 0.0f, 90.0f});
    return w;
}

}  // namespace

MeshRenderer* part(GameObject* parent, const std::string& name, PrimitiveMesh mesh, const Vector3& local_position,
                   const Vector3& size, const Color& color) {
    GameObject* object = GameObject::create(name, parent);
    object->transform()->set_local_position(local_position);
    object->transform()->set_local_scale(size);
    auto* renderer = object->add_component<MeshRenderer>();
    renderer->mesh = mesh;
    renderer->color = color;
    return renderer;
}

GameObject* vehicle(GameObject* parent, const std::string& name, const Vector3& at, float length, float width,
                    float height, const Color& body) {
    GameObject* root = group(parent, name, at);
    // The smaller of two limits wins: on a short, tall vehicle the length limit stops front and
    // rear wheels from meeting. For length 4, width 1.8 and height 1.5 it is min(0.675, 1.0) =
    // 0.675.
    const float wheel_d = std::min(height * 0.45f, length * 0.25f);
    const float body_h = height * 0.45f;
    // The body starts at axle height and the cabin fills what is left up to height. With length 4
    // and height 1.5 the body spans 0.3375 to 1.0125 and the cabin is 0.4875 tall, ending at 1.5.
    part(root, "body", PrimitiveMesh::Box, {0.0f, wheel_d * 0.5f + body_h * 0.5f, 0.0f}, {width, body_h, length}, body);
    part(root, "cabin", PrimitiveMesh::Box, {0.0f, wheel_d * 0.5f + body_h + (height - wheel_d * 0.5f - body_h) * 0.5f, -length * 0.08f},
         {width * 0.9f, height - wheel_d * 0.5f - body_h, length * 0.5f}, kGlass);
    const float x = width * 0.5f, z = length * 0.32f;
    wheel(root, "wheel_fl", {-x, wheel_d * 0.5f, z}, wheel_d, width * 0.18f);
    wheel(root, "wheel_fr", {x, wheel_d * 0.5f, z}, wheel_d, width * 0.18f);
    wheel(root, "wheel_rl", {-x, wheel_d * 0.5f, -z}, wheel_d, width * 0.18f);
    wheel(root, "wheel_rr", {x, wheel_d * 0.5f, -z}, wheel_d, width * 0.18f);
    return root;
}

GameObject* building(GameObject* parent, const std::string& name, const Vector3& at, float width, float depth,
                     float height, const Color& walls) {
    GameObject* root = group(parent, name, at);
    part(root, "walls", PrimitiveMesh::Box, {0.0f, height * 0.5f, 0.0f}, {width, height, depth}, walls);
    part(root, "roof", PrimitiveMesh::Box, {0.0f, height + 0.15f, 0.0f}, {width * 1.02f, 0.3f, depth * 1.02f}, shade(walls, 0.6f));
    // One long dark band per storey on the front and back reads as rows of windows from afar
    // and costs two shapes a floor.
    const int floors = std::max(1, static_cast<int>(height / 3.5f));
    for (int f = 0; f < floors; ++f) {
        const float y = (static_cast<float>(f) + 0.55f) * height / static_cast<float>(floors);
        // The band's centre lies on the wall face, so half its 0.1 thickness stands out; flush
        // with the wall, the two surfaces would flicker.
        for (float side : {-1.0f, 1.0f})
            part(root, "windows", PrimitiveMesh::Box, {0.0f, y, side * depth * 0.5f}, {width * 0.85f, 1.2f, 0.1f}, kGlass);
    }
    return root;
}

// The trunk reaches 0.6 of the height and the crown spans 0.425 to 0.975 of it, so the crown hides
// the trunk's top and no gap shows.
GameObject* tree(GameObject* parent, const std::string& name, const Vector3& at, float height) {
    GameObject* root = group(parent, name, at);
    part(root, "trunk", PrimitiveMesh::Cylinder, {0.0f, height * 0.3f, 0.0f}, {height * 0.08f, height * 0.6f, height * 0.08f},
         {0.40f, 0.27f, 0.15f, 1.0f});
    part(root, "crown", PrimitiveMesh::Sphere, {0.0f, height * 0.7f, 0.0f}, {height * 0.5f, height * 0.55f, height * 0.5f},
         {0.20f, 0.50f, 0.20f, 1.0f});
    return root;
}

// The figure is stacked in units of u: legs 0 to 4.4, body 4.4 to 8.0, head up to 9.7. At height
// 5, u is 0.5 and the legs are 2.2 m long. Left and right pieces share a name, so a search by name
// cannot tell them apart.
GameObject* robot(GameObject* parent, const std::string& name, const Vector3& at, float height, const Color& armour) {
    GameObject* root = group(parent, name, at);
    const float u = height / 10.0f;  // proportions in tenths of the height
    const Color joints = shade(armour, 0.45f);
    for (float side : {-1.0f, 1.0f}) {
        part(root, "leg", PrimitiveMesh::Box, {side * 1.0f * u, 2.2f * u, 0.0f}, {1.3f * u, 4.4f * u, 1.5f * u}, joints);
        part(root, "foot", PrimitiveMesh::Box, {side * 1.0f * u, 0.3f * u, 0.4f * u}, {1.5f * u, 0.6f * u, 2.2f * u}, armour);
        part(root, "arm", PrimitiveMesh::Capsule, {side * 2.6f * u, 6.0f * u, 0.0f}, {1.0f * u, 3.8f * u, 1.0f * u}, joints);
        part(root, "shoulder", PrimitiveMesh::Box, {side * 2.4f * u, 7.8f * u, 0.0f}, {1.6f * u, 1.0f * u, 1.8f * u}, armour);
    }
    part(root, "body", PrimitiveMesh::Box, {0.0f, 6.2f * u, 0.0f}, {3.6f * u, 3.6f * u, 2.2f * u}, armour);
    part(root, "chest", PrimitiveMesh::Box, {0.0f, 6.6f * u, 1.1f * u}, {2.4f * u, 1.6f * u, 0.2f * u}, kGlass);
    part(root, "head", PrimitiveMesh::Box, {0.0f, 8.9f * u, 0.0f}, {1.4f * u, 1.6f * u, 1.4f * u}, armour);
    auto* eyes = part(root, "eyes", PrimitiveMesh::Box, {0.0f, 9.0f * u, 0.72f * u}, {1.0f * u, 0.3f * u, 0.1f * u},
                      {0.3f, 0.8f, 1.0f, 1.0f});
    eyes->emission = 1.0f;
    return root;
}

GameObject* quadruped(GameObject* parent, const std::string& name, const Vector3& at, float length, const Color& fur) {
    GameObject* root = group(parent, name, at);
    const float u = length / 10.0f;
    // The long size is given in Y and the quarter turn about X lays it along Z, so 6.5 u becomes
    // the body's length and the Z size its thickness from top to bottom.
    part(root, "body", PrimitiveMesh::Capsule, {0.0f, 4.0f * u, 0.0f}, {2.4f * u, 6.5f * u, 2.4f * u}, fur)
        ->transform()->set_local_euler_angles({90.0f, 0.0f, 0.0f});
    part(root, "head", PrimitiveMesh::Sphere, {0.0f, 5.2f * u, 4.4f * u}, {2.0f * u, 1.8f * u, 2.4f * u}, fur);
    for (float side : {-1.0f, 1.0f})
        for (float end : {-1.0f, 1.0f})
            part(root, "leg", PrimitiveMesh::Capsule, {side * 0.8f * u, 1.6f * u, end * 2.3f * u}, {0.7f * u, 3.4f * u, 0.7f * u},
                 shade(fur, 0.8f));
    part(root, "tail", PrimitiveMesh::Capsule, {0.0f, 4.6f * u, -4.6f * u}, {0.4f * u, 3.0f * u, 0.4f * u}, fur)
        ->transform()->set_local_euler_angles({-60.0f, 0.0f, 0.0f});
    return root;
}

GameObject* horse(GameObject* parent, const std::string& name, const Vector3& at, float length, const Color& coat,
                  const Color& mane, const Color& saddle) {
    GameObject* root = group(parent, name, at);
    const float u = length / 10.0f;
    part(root, "body", PrimitiveMesh::Capsule, {0.0f, 6.2f * u, 0.0f}, {2.6f * u, 7.0f * u, 2.8f * u}, coat)
        ->transform()->set_local_euler_angles({90.0f, 0.0f, 0.0f});
    part(root, "neck", PrimitiveMesh::Capsule, {0.0f, 8.0f * u, 3.6f * u}, {1.4f * u, 4.4f * u, 1.8f * u}, coat)
        ->transform()->set_local_euler_angles({35.0f, 0.0f, 0.0f});
    // Mane and neck take the same turn; change one angle alone and the mane no longer lies along
    // the neck.
    part(root, "mane", PrimitiveMesh::Box, {0.0f, 8.6f * u, 3.0f * u}, {0.4f * u, 3.8f * u, 0.8f * u}, mane)
        ->transform()->set_local_euler_angles({35.0f, 0.0f, 0.0f});
    part(root, "head", PrimitiveMesh::Capsule, {0.0f, 9.6f * u, 5.4f * u}, {1.2f * u, 3.4f * u, 1.4f * u}, coat)
        ->transform()->set_local_euler_angles({110.0f, 0.0f, 0.0f});
    for (float side : {-1.0f, 1.0f}) {
        for (float end : {-1.0f, 1.0f}) {
            part(root, "leg", PrimitiveMesh::Capsule, {side * 0.8f * u, 2.6f * u, end * 2.6f * u}, {0.7f * u, 5.2f * u, 0.7f * u},
                 shade(coat, 0.85f));
            part(root, "hoof", PrimitiveMesh::Cylinder, {side * 0.8f * u, 0.2f * u, end * 2.6f * u}, {0.8f * u, 0.4f * u, 0.8f * u},
                 kTyre);
        }
    }
    part(root, "tail", PrimitiveMesh::Capsule, {0.0f, 5.6f * u, -4.6f * u}, {0.6f * u, 4.0f * u, 0.6f * u}, mane)
        ->transform()->set_local_euler_angles({-30.0f, 0.0f, 0.0f});
    // The default saddle colour has alpha 0, and then no child is made at all. The saddle is 2.8 u
    // wide on a 2.6 u body, so it shows on both flanks.
    if (saddle.a > 0.0f)
        part(root, "saddle", PrimitiveMesh::Box, {0.0f, 7.5f * u, 0.2f * u}, {2.8f * u, 0.5f * u, 2.4f * u}, saddle);
    return root;
}

GameObject* bike(GameObject* parent, const std::string& name, const Vector3& at, const Color& frame) {
    GameObject* root = group(parent, name, at);
    wheel(root, "wheel_front", {0.0f, 0.33f, 0.7f}, 0.66f, 0.12f);
    wheel(root, "wheel_back", {0.0f, 0.33f, -0.7f}, 0.66f, 0.14f);
    part(root, "frame", PrimitiveMesh::Box, {0.0f, 0.65f, 0.0f}, {0.3f, 0.35f, 1.3f}, frame);
    part(root, "tank", PrimitiveMesh::Capsule, {0.0f, 0.85f, 0.25f}, {0.35f, 0.5f, 0.35f}, frame)
        ->transform()->set_local_euler_angles({90.0f, 0.0f, 0.0f});
    part(root, "seat", PrimitiveMesh::Box, {0.0f, 0.88f, -0.35f}, {0.3f, 0.1f, 0.6f}, kTyre);
    part(root, "bars", PrimitiveMesh::Cylinder, {0.0f, 1.05f, 0.55f}, {0.05f, 0.7f, 0.05f}, kTyre)
        ->transform()->set_local_euler_angles({0.0f, 0.0f, 90.0f});
    return root;
}

GameObject* helicopter(GameObject* parent, const std::string& name, const Vector3& at, const Color& body) {
    GameObject* root = group(parent, name, at);
    part(root, "cabin", PrimitiveMesh::Sphere, {0.0f, 1.6f, 0.5f}, {2.4f, 2.2f, 4.0f}, body);
    part(root, "window", PrimitiveMesh::Sphere, {0.0f, 1.9f, 1.6f}, {1.8f, 1.2f, 1.8f}, kGlass);
    part(root, "boom", PrimitiveMesh::Cylinder, {0.0f, 1.9f, -3.2f}, {0.5f, 4.5f, 0.5f}, body)
        ->transform()->set_local_euler_angles({90.0f, 0.0f, 0.0f});
    part(root, "fin", PrimitiveMesh::Box, {0.0f, 2.5f, -5.3f}, {0.15f, 1.4f, 0.8f}, body);
    part(root, "mast", PrimitiveMesh::Cylinder, {0.0f, 2.9f, 0.5f}, {0.2f, 0.5f, 0.2f}, kTyre);
    // The blades hang under a parent of their own at the top of the mast (2.9 + 0.25 = 3.15), so
    // turning that one object about Y spins both about their middle. The header promises its name
    // to callers, so keep it.
    GameObject* rotor = group(root, "rotor", {0.0f, 3.15f, 0.5f});
    part(rotor, "blade", PrimitiveMesh::Box, {0.0f, 0.0f, 0.0f}, {8.0f, 0.06f, 0.35f}, kTyre);
    part(rotor, "blade", PrimitiveMesh::Box, {0.0f, 0.0f, 0.0f}, {0.35f, 0.06f, 8.0f}, kTyre);
    // Set 0.15 to the side so that the blade clears the fin, whose face is at 0.075. The blade is
    // thin in X, the axis it spins about.
    GameObject* tail = group(root, "tailrotor", {0.15f, 2.5f, -5.4f});
    part(tail, "blade", PrimitiveMesh::Box, {0.0f, 0.0f, 0.0f}, {0.05f, 1.4f, 0.2f}, kTyre);
    for (float side : {-1.0f, 1.0f})
        part(root, "skid", PrimitiveMesh::Box, {side * 0.9f, 0.1f, 0.4f}, {0.12f, 0.12f, 3.6f}, kTyre);
    return root;
}

GameObject* plane(GameObject* parent, const std::string& name, const Vector3& at, const Color& body) {
    GameObject* root = group(parent, name, at);
    part(root, "fuselage", PrimitiveMesh::Capsule, {0.0f, 1.5f, 0.0f}, {1.4f, 9.0f, 1.4f}, body)
        ->transform()->set_local_euler_angles({90.0f, 0.0f, 0.0f});
    part(root, "cockpit", PrimitiveMesh::Sphere, {0.0f, 2.1f, 2.2f}, {0.9f, 0.7f, 1.8f}, kGlass);
    part(root, "wings", PrimitiveMesh::Box, {0.0f, 1.4f, 0.3f}, {10.0f, 0.15f, 1.8f}, shade(body, 0.9f));
    part(root, "tailplane", PrimitiveMesh::Box, {0.0f, 1.6f, -3.8f}, {3.6f, 0.12f, 1.0f}, shade(body, 0.9f));
    part(root, "fin", PrimitiveMesh::Box, {0.0f, 2.5f, -3.9f}, {0.12f, 1.8f, 1.1f}, body);
    return root;
}

GameObject* road(GameObject* parent, const std::string& name, const Vector3& at, float length, float width) {
    GameObject* root = group(parent, name, at);
    // The plane is centred on its own position, so moving it half the length forward makes the
    // road run from 0 to length. Heights of 0.02 and 0.03 keep asphalt above the ground and dashes
    // above the asphalt; at equal heights the surfaces would flicker.
    part(root, "asphalt", PrimitiveMesh::Plane, {0.0f, 0.02f, length * 0.5f}, {width, 1.0f, length}, {0.22f, 0.22f, 0.24f, 1.0f});
    // A 50 m road gets int(6.25) = 6 dashes with centres 8.33 m apart, the first at 4.17 m; a road
    // shorter than 8 m still gets one.
    const int dashes = std::max(1, static_cast<int>(length / 8.0f));
    for (int i = 0; i < dashes; ++i)
        part(root, "dash", PrimitiveMesh::Plane, {0.0f, 0.03f, (static_cast<float>(i) + 0.5f) * length / static_cast<float>(dashes)},
             {0.25f, 1.0f, 3.0f}, {0.9f, 0.9f, 0.85f, 1.0f});
    return root;
}

GameObject* water(GameObject* parent, const std::string& name, const Vector3& at, float width, float depth) {
    GameObject* root = group(parent, name, at);
    // The sheet lies at the parent's own height, so at.y sets the water level.
    part(root, "surface", PrimitiveMesh::Plane, {0.0f, 0.0f, 0.0f}, {width, 1.0f, depth}, {0.12f, 0.35f, 0.60f, 0.85f});
    return root;
}

GameObject* explosion(GameObject* parent, const std::string& name, const Vector3& at, float radius) {
    GameObject* root = group(parent, name, at);
    auto* fire = part(root, "fire", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(radius * 1.2f), {1.0f, 0.55f, 0.1f, 1.0f});
    fire->emission = 1.0f;
    auto* core = part(root, "core", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(radius * 0.7f), {1.0f, 0.95f, 0.6f, 1.0f});
    core->emission = 1.0f;
    // The size is a diameter, so the smoke ball has the full radius. Its lift makes the cloud
    // stand above the fire: with radius 5 it spans -3 to 7 in height while the fire spans -3 to 3.
    part(root, "smoke", PrimitiveMesh::Sphere, {0.0f, radius * 0.4f, 0.0f}, Vector3(radius * 2.0f), {0.25f, 0.25f, 0.25f, 0.45f});
    return root;
}

}  // namespace shapes
