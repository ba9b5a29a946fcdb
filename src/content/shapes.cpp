/*
 * Builds the game's visible objects under a parent, either from primitive boxes, cylinders,
 * spheres and planes or from the model files. The primitive ones are put together by group and
 * part; the others go through models::place, which also gives them their motion and ground shadow,
 * and are then scaled and coloured here. Sizes asked for in metres become scales by dividing by
 * the size each model is drawn at, so those divisors have to change along with the models.
 */
#include "content/shapes.h"

#include "content/models.h"

#include <algorithm>
#include <cmath>

namespace shapes {

namespace {

GameObject* group(GameObject* parent, const std::string& name, const Vector3& local_position) {
    GameObject* object = GameObject::create(name, parent);
    object->transform()->set_local_position(local_position);
    return object;
}


const Color kTyre{0.08f, 0.08f, 0.09f, 1.0f};
const Color kGlass{0.15f, 0.22f, 0.30f, 1.0f};

// A wheel lies on its side: a cylinder turned about Z.
MeshRenderer* wheel(GameObject* parent, const std::string& name, const Vector3& at, float diameter, float width) {
    // The scale applies before the turn, so the width goes in Y, the cylinder's own axis, and ends
    // up along the axle.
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
    // The parts are stacked so that the cabin's roof comes out at exactly height. For a length of
    // 4 and a height of 1.5 the wheels are 0.675 across, the body runs from their centres at
    // 0.3375 up to 1.0125, and the cabin takes the remaining 0.4875. The length limit keeps the
    // wheels of a short, tall vehicle from growing into each other.
    const float wheel_d = std::min(height * 0.45f, length * 0.25f);
    const float body_h = height * 0.45f;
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

namespace {

// Model name placed and sized to scale times its own size.
GameObject* sized(GameObject* parent, const std::string& model, const std::string& name, const Vector3& at, float scale) {
    GameObject* root = models::place(parent, model, name, at);
    // The scale sits on the returned root itself, so whatever is attached to it later is scaled
    // too; prop keeps its root unscaled instead.
    root->transform()->set_local_scale(Vector3(scale));
    return root;
}

// Every part's colour multiplied by tint (the shadow keeps its own).
void tint(GameObject* object, const Color& color) {
    // Only the parts below object are coloured, not object itself. Each renderer's colour is
    // replaced, so a second tint does not add to the first, and single parts must be coloured
    // after it. The shadow is passed over because GroundShadow keeps its fade in that colour's
    // alpha.
    for (GameObject* child : object->children()) {
        if (child->name() == "shadow") continue;
        if (MeshRenderer* renderer = child->get_component<MeshRenderer>()) renderer->color = color;
        tint(child, color);
    }
}

MeshRenderer* renderer_of(GameObject* root, const std::string& part) {
    // Depth first: a match deep inside an earlier child wins over a later direct child. The search
    // ends at the first part of that name, with nullptr if it has no renderer.
    for (GameObject* child : root->children()) {
        if (child->name() == part) return child->get_component<MeshRenderer>();
        if (MeshRenderer* found = renderer_of(child, part)) return found;
    }
    return nullptr;
}

}  // namespace

GameObject* prop(GameObject* parent, const std::string& model, const std::string& name, const Vector3& at,
                 const Vector3& scale) {
    GameObject* root = group(parent, name, at);
    // The uneven scale stays on this inner object, so things attached to the root keep their size
    // in metres. Building and barn look it up by the name "model" to paint it.
    GameObject* look = models::place(root, model, "model", Vector3(0.0f));
    look->transform()->set_local_scale(scale);
    return root;
}

GameObject* building(GameObject* parent, const std::string& name, const Vector3& at, float width, float depth,
                     float height, const Color& walls) {
    // Each kind is drawn for a few storeys' range of heights, so its windows keep their
    // proportions: {model, its own height}.
    static const struct {
        const char* model;
        float height;
    } kinds[] = {{"building_flats", 14.0f}, {"building_shops", 23.0f}, {"building_office", 32.0f}, {"building_tower", 43.5f}};
    // Picks the model whose own height is nearest, changing over halfway between neighbours: at
    // 18.5, 27.5 and 37.75. A height of 20 takes the shops, scaled by 20 / 23. The list must stay
    // in rising order, as the search stops at the first step not passed.
    size_t kind = 0;
    while (kind + 1 < std::size(kinds) && height > (kinds[kind].height + kinds[kind + 1].height) / 2.0f) ++kind;
    GameObject* root = prop(parent, kinds[kind].model, name, at, {width / 30.0f, height / kinds[kind].height, depth / 14.0f});
    models::paint(root->find_child("model"), walls);
    return root;
}

GameObject* barn(GameObject* parent, const std::string& name, const Vector3& at, float width, float depth, float height,
                 const Color& walls) {
    GameObject* root = prop(parent, "barn", name, at, {width / 12.0f, height / 7.0f, depth / 14.0f});
    models::paint(root->find_child("model"), walls);
    return root;
}

GameObject* tree(GameObject* parent, const std::string& name, const Vector3& at, float height) {
    return sized(parent, "tree", name, at, height / 8.0f);
}

GameObject* robot(GameObject* parent, const std::string& name, const Vector3& at, float height, const Color& armour) {
    GameObject* root = sized(parent, "robot", name, at, height / 3.2f);
    // The model already wears kPlayerArmour, so the tint is the ratio between the two colours: a
    // channel wanted at half the player's value gets 0.5. This needs every channel of
    // kPlayerArmour to be above zero. The armour's alpha is ignored.
    if (armour.r != kPlayerArmour.r || armour.g != kPlayerArmour.g || armour.b != kPlayerArmour.b)
        tint(root, {armour.r / kPlayerArmour.r, armour.g / kPlayerArmour.g, armour.b / kPlayerArmour.b, 1.0f});
    return root;
}

// These vehicles and animals keep the model's own size, and the root returned is the model's own,
// with its clip player on it.
GameObject* car(GameObject* parent, const std::string& name, const Vector3& at) { return models::place(parent, "car", name, at); }
GameObject* truck(GameObject* parent, const std::string& name, const Vector3& at) { return models::place(parent, "truck", name, at); }
GameObject* leopard(GameObject* parent, const std::string& name, const Vector3& at) {
    return models::place(parent, "leopard", name, at);
}
GameObject* bike(GameObject* parent, const std::string& name, const Vector3& at) { return models::place(parent, "bike", name, at); }
GameObject* helicopter(GameObject* parent, const std::string& name, const Vector3& at) {
    return models::place(parent, "helicopter", name, at);
}
GameObject* plane(GameObject* parent, const std::string& name, const Vector3& at) { return models::place(parent, "plane", name, at); }

GameObject* traffic_car(GameObject* parent, const std::string& name, const Vector3& at, const Color& paint) {
    GameObject* root = models::place(parent, "sedan", name, at);
    models::paint(root, paint);
    return root;
}

GameObject* horse(GameObject* parent, const std::string& name, const Vector3& at, float length, const Color& coat,
                  const Color& mane, const Color& saddle) {
    GameObject* root = sized(parent, "horse", name, at, length / 2.4f);
    // The coat goes over every part first; the mane, tail and saddle then take their own colours
    // back.
    tint(root, coat);
    for (const char* hair : {"mane", "tail"})
        if (MeshRenderer* r = renderer_of(root, hair)) r->color = mane;
    if (MeshRenderer* r = renderer_of(root, "saddle")) {
        r->color = saddle;
        // A saddle colour with no alpha means a horse without one.
        if (saddle.a <= 0.0f) r->set_enabled(false);
    }
    return root;
}

GameObject* road(GameObject* parent, const std::string& name, const Vector3& at, float length, float width) {
    GameObject* root = group(parent, name, at);
    GameObject* asphalt = models::place(root, "road", "asphalt", {0.0f, 0.02f, 0.0f});
    asphalt->transform()->set_local_scale({width / 12.0f, 1.0f, length});
    return root;
}

GameObject* road_lines(GameObject* parent, const std::string& name, const Vector3& at, float length, float width,
                       bool crossings) {
    GameObject* root = group(parent, name, at);
    // A crossing takes the first and last 3 m of the stretch, and a gap after it.
    const float end = crossings ? 3.6f : 0.0f;
    // The stretch runs from the root along +Z to length. The paint lies a little above the
    // asphalt's 0.02, so that the two surfaces don't flicker through each other.
    const float across = width / 12.0f;
    // The paint is drawn for 48 m: a longer stretch takes it in turns, so its dashes keep
    // their length.
    const float painted = length - 2.0f * end;
    // For 200 m with crossings, 192.8 m are left to paint: 4 pieces of 48.2 m, each stretched by
    // about 1.004. Short stretches still get one piece, squeezed to fit, but with 1 m or less left
    // the loop draws none.
    const int pieces = std::max(1, static_cast<int>(std::lround(painted / 48.0f)));
    for (int i = 0; painted > 1.0f && i < pieces; ++i) {
        const float each = painted / static_cast<float>(pieces);
        GameObject* lines = models::place(root, "road_lines", "lines", {0.0f, 0.03f, end + each * static_cast<float>(i)});
        lines->transform()->set_local_scale({across, 1.0f, each / 48.0f});
    }
    if (crossings) {
        models::place(root, "crossing", "crossing", {0.0f, 0.032f, 0.0f})->transform()->set_local_scale({across, 1.0f, 1.0f});
        GameObject* far = models::place(root, "crossing", "crossing", {0.0f, 0.032f, length});
        // Turned round at the far end, so that it reaches back into the stretch and not beyond it.
        far->transform()->set_local_scale({across, 1.0f, 1.0f});
        far->transform()->set_local_euler_angles({0.0f, 180.0f, 0.0f});
    }
    return root;
}

GameObject* water(GameObject* parent, const std::string& name, const Vector3& at, float width, float depth) {
    GameObject* root = group(parent, name, at);
    part(root, "surface", PrimitiveMesh::Plane, {0.0f, 0.0f, 0.0f}, {width, 1.0f, depth}, {0.12f, 0.35f, 0.60f, 0.85f});
    return root;
}

GameObject* explosion(GameObject* parent, const std::string& name, const Vector3& at, float radius) {
    GameObject* root = group(parent, name, at);
    auto* fire = part(root, "fire", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(radius * 1.2f), {1.0f, 0.55f, 0.1f, 1.0f});
    fire->emission = 1.0f;
    auto* core = part(root, "core", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, Vector3(radius * 0.7f), {1.0f, 0.95f, 0.6f, 1.0f});
    core->emission = 1.0f;
    // Wider than the fire and lifted by 0.4 of the radius, the smoke surrounds it, and its alpha
    // of 0.45 lets the glow show through. It gets no emission, unlike the two parts before it.
    part(root, "smoke", PrimitiveMesh::Sphere, {0.0f, radius * 0.4f, 0.0f}, Vector3(radius * 2.0f), {0.25f, 0.25f, 0.25f, 0.45f});
    return root;
}

}  // namespace shapes
