#pragma once
// What the renderer draws: visual components that scenes put on their objects.
//
// A MeshRenderer draws one primitive mesh (a unit shape centred on its object) with a colour,
// through the object's world matrix, so the object's scale sizes it. A Camera says where the
// scene is seen from; a SceneLighting sets the sun, the fog and the sky. None of these need a
// window: headless runs build the same scenes and simply never draw them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"

// The unit shapes every visual is made of. Each fits the cube -0.5..0.5 on all axes, so an
// object's scale is the shape's size in metres. Cylinder and Capsule stand along Y (a capsule
// scaled (d, 2d, d) has round ends of diameter d); Plane is a 1 x 1 square in XZ facing +Y.
enum class PrimitiveMesh { Box, Sphere, Cylinder, Capsule, Plane };
inline constexpr int kPrimitiveMeshCount = 5;

struct ModelMesh;  // platform/systems/model.h

class MeshRenderer : public Behaviour {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    // A part of a model from a file: drawn instead of mesh, in the object's axes and scale,
    // its corners' colours multiplied by color.
    std::shared_ptr<const ModelMesh> model_mesh;
    Color color;           // alpha below 1 draws see-through, after everything solid
    float emission = 0.0f; // 0: lit by the sun; 1: shows its colour unlit (fire, lamps)
    Vector3 offset{0.0f};  // centre of the shape in the object's own axes, before its scale

    // The box the drawn shape fills, in the object's own axes (before its scale and turn).
    void local_box(Vector3& low, Vector3& high) const;
    // A soft shape (a model's fading part, a shadow): no solid outline to measure.
    bool faded() const;

    // Soft model parts (shadows) and solid ones narrower than these many pixels of the picture
    // are not drawn (a primitive shape goes below one pixel).
    static constexpr float kSoftMinPixels = 24.0f, kPartMinPixels = 3.0f;
    // A moving part (a wheel turning, a rotor, a walker's legs) narrower than this shows no
    // motion: an octagon of a tyre eight pixels across turns into the same few pixels.
    static constexpr float kMotionMinPixels = 8.0f;

    // Listed by the engine (Engine::components<MeshRenderer>()), drawn or not: the renderer
    // filters the visible ones.
    using ListedAs = MeshRenderer;

    // The current engine's mesh renderers.
    static const std::vector<MeshRenderer*>& all();
};

// The view the scene is drawn from: the object's position and its +Z axis.
class Camera : public Behaviour {
public:
    float field_of_view = 60.0f;  // vertical, degrees
    bool orthographic = false;    // a parallel view instead of a perspective one
    float orthographic_size = 5.0f;  // orthographic: half the view's height, metres
    float near_clip = 0.3f;
    float far_clip = 1500.0f;

    using ListedAs = Camera;

    // The camera the scene is seen through: the first active, enabled Camera, or nullptr.
    static Camera* main(const Engine& engine);
    // The same in the current engine.
    static Camera* main();

    // World to eye, the eye looking down -Z (as GL expects); and the projection of a picture
    // aspect (width / height) wide.
    glm::mat4 view_matrix() const;
    glm::mat4 projection(float aspect) const;
};

// What a view shows: its six planes (Gribb and Hartmann, pointing inwards), the depth of a
// point along it, and how many pixels a unit of size spans at a depth of one unit.
struct ViewVolume {
    std::array<glm::vec4, 6> planes{};
    glm::vec4 depth_row{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 eye{0.0f};
    float pixels_at_unit_depth = 0.0f;  // 0: sizes are not judged

    // The view of a view-projection matrix from eye, onto a picture picture_height pixels high.
    static ViewVolume of(const glm::mat4& view_projection, const Vector3& eye, int picture_height);
    // A sphere wholly outside one of the planes.
    bool outside(const Vector3& centre, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(Vector3(p), centre) + p.w < -radius) return true;
        return false;
    }
    float depth(const Vector3& point) const { return glm::dot(Vector3(depth_row), point) + depth_row.w; }
    bool same_as(const ViewVolume& other) const {
        return planes == other.planes && depth_row == other.depth_row && eye == other.eye &&
               pixels_at_unit_depth == other.pixels_at_unit_depth;
    }
    // Whether a sphere reaches into the view and is at least min_pixels across there (judged
    // at its nearest depth, so a part of whatever it bounds is never drawn larger).
    bool shows(const Vector3& centre, float radius, float min_pixels) const {
        return shows(centre, radius, radius, min_pixels);
    }
    // The same for a thing of size_radius somewhere inside the sphere: the sphere must reach
    // into the view, and the thing be at least min_pixels across at the sphere's nearest depth.
    bool shows(const Vector3& centre, float radius, float size_radius, float min_pixels) const {
        if (outside(centre, radius)) return false;
        const float nearest = depth(centre) - radius;
        return nearest <= 0.0f || 2.0f * size_radius * pixels_at_unit_depth >= min_pixels * nearest;
    }
};

class ViewDependent;

// The main camera's view as the frame is drawn, for work that only shows in the picture
// (posing models, placing shadows): such work is skipped on what the view does not show.
// Judged on the whole screen's height, so nothing the renderer's picture (never taller) would
// draw counts as unseen.
class MainView : public EngineService {
public:
    MainView() { waiting_.reserve(kListed); }
    static MainView& of(Engine& engine) { return engine.service<MainView>(); }

    // The view to judge by, worked out at most once a frame; nullptr without a main camera
    // (then everything counts as seen).
    const ViewVolume* view() {
        if (!computed_ || frame_now() > valid_to_frame_) compute();
        return has_view_ ? &volume_ : nullptr;
    }
    // Works out the view from the camera's final place of the frame, which also serves the
    // next frame, and has the ViewDependent behaviours that skipped their work this frame do
    // it if that view shows them.
    void end_frame() override;

private:
    friend class ViewDependent;
    static constexpr size_t kListed = 512;  // more waiting at once: all of them are looked through
    void compute();
    uint64_t frame_now() const { return engine() ? engine()->frame_count() : 0; }

    ViewVolume volume_;
    bool has_view_ = false, computed_ = false;
    uint64_t valid_to_frame_ = 0;
    std::vector<Ref<ViewDependent>> waiting_;  // this frame's, kept to its first capacity
    bool overflowed_ = false;
};

// A behaviour whose per-frame work only shows in the picture: it asks main_view() whether
// what it moves is seen, skips the work if not and calls wait_for_view() with the sphere it
// judged; at the frame's end, before anything is drawn, catch_up is called if the camera's
// final view shows that sphere (the camera may move later in the frame than the behaviour ran;
// the sphere's margin covers the moves of the thing itself).
class ViewDependent : public Behaviour {
public:
    using ListedAs = ViewDependent;

protected:
    // This frame's view; nullptr: everything is seen.
    const ViewVolume* main_view() { return main_view_service().view(); }
    void wait_for_view(const Vector3& centre, float radius, float min_pixels) {
        wait_for_view(centre, radius, radius, min_pixels);
    }
    // The same judged as ViewVolume::shows judges a thing of size_radius inside the sphere.
    void wait_for_view(const Vector3& centre, float radius, float size_radius, float min_pixels);
    // Does the skipped work now: the frame's final view shows it.
    virtual void catch_up() = 0;
    // Where t's origin may lie, from the local poses up to its root and no world matrix (the
    // matrices are what most of the skipped work would cost): around the root's place, within
    // offset of it; scale is the largest world scale t can have. Exact for a root object.
    static void rough_place(const Transform& t, Vector3& root_place, float& offset, float& scale);

private:
    friend class MainView;
    MainView& main_view_service();

    MainView* main_view_ = nullptr;  // the engine's, found once (an object never changes engine)
    uint64_t waiting_frame_ = UINT64_MAX;  // the frame it waits in
    Vector3 waiting_centre_{0.0f};
    float waiting_radius_ = 0.0f, waiting_size_ = 0.0f, waiting_pixels_ = 0.0f;
};

// A flat picture standing in the world, size metres wide and high at scale 1, facing -Z.
// The 3D renderer does not draw pictures yet; the resolution fitter sizes these to a view.
class SpriteRenderer : public Behaviour {
public:
    const Sprite* sprite = nullptr;
    Vector2 size{1.0f, 1.0f};

    // Width and height in the world: size times the object's world scale.
    Vector2 bounds_size() const;
};

// Sun, fog and sky: what a SceneLighting sets, and the look of a scene without one.
struct LightingSettings {
    Vector3 sun_direction{-0.35f, -0.8f, 0.45f};  // where the sunlight travels (normalised on use)
    Color sun_color{1.0f, 0.96f, 0.88f, 1.0f};
    Color ambient_sky{0.50f, 0.56f, 0.66f, 1.0f};    // light from above on shaded sides
    Color ambient_ground{0.30f, 0.28f, 0.26f, 1.0f}; // light from below
    Color sky_zenith{0.25f, 0.47f, 0.80f, 1.0f};
    Color sky_horizon{0.70f, 0.80f, 0.90f, 1.0f};    // also the fog's colour
    float fog_start = 120.0f;  // metres from the camera where fog begins
    float fog_end = 700.0f;    // metres where it hides everything
};

// The sun, fog and sky of a scene; the first active one counts.
class SceneLighting : public Behaviour, public LightingSettings {
public:
    using ListedAs = SceneLighting;

    // The active lighting of the scene, or nullptr (the renderer then uses the defaults).
    static SceneLighting* main(const Engine& engine);
    // The same in the current engine.
    static SceneLighting* main();
};
