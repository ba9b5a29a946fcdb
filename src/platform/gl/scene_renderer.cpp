/*
 * Turns the engine's mesh renderers into instance lists and draws them, with a sky behind, through
 * instanced OpenGL calls. SceneRenderer::init() must succeed before draw(), since it builds the
 * programs, the primitive meshes and the one instance buffer that each batch refills. For a frame,
 * draw() picks a view and lighting, has SceneBatches::gather() cull, grade and sort the shapes,
 * then draws solid shapes, the sky and see-through shapes in that order. gather() records where
 * each run starts and ends in its lists, and draw(), draw_calls() and triangles() read those same
 * bounds, so they must change together. Model parts reach the GPU the first time they are drawn
 * and are found again by serial.
 */
#include "platform/gl/scene_renderer.h"

#include <algorithm>
#include <iterator>
#include <cstddef>
#include <cstdint>

#include "platform/scene/engine.h"
#include "platform/draw/mesh_data.h"

namespace {

// Round shapes are lit per pixel, along their smooth normals.
const char* kRoundVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in mat4 i_model;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_extra;  // xyz: 1 / scale^2 per axis, w: emission
uniform mat4 u_view_projection;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out float v_emission;
void main() {
    vec4 world = i_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = mat3(i_model) * (a_normal * i_extra.xyz);
    v_color = i_color;
    v_emission = i_extra.w;
    gl_Position = u_view_projection * world;
}
)";

// The normal is normalised again because interpolating between corners shortens it. The ambient
// weight is 1 (all sky) for a normal straight up, 0.5 for one sideways and 0 (all ground) for one
// straight down. Emission fades out the lighting but not the fog, so glowing shapes still vanish
// in the distance.
const char* kRoundFragmentShader = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in float v_emission;
uniform vec3 u_eye;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
out vec4 frag_color;
void main() {
    vec3 n = normalize(v_normal);
    float sun = max(dot(n, u_to_sun), 0.0);
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, 0.5 + 0.5 * n.y);
    vec3 lit = v_color.rgb * (ambient + u_sun_color * sun);
    vec3 color = mix(lit, v_color.rgb, v_emission);
    float distance = length(v_world - u_eye);
    float fog = clamp((distance - u_fog_range.x) / (u_fog_range.y - u_fog_range.x), 0.0, 1.0);
    frag_color = vec4(mix(color, u_fog_color, fog), v_color.a);
}
)";

// Flat-faced shapes (boxes, planes) are lit at their corners: the light is the sun's (Lambert)
// and a sky-to-ground ambient, both of the normal alone, so every pixel of a face gets exactly
// the colour it would get by itself. The pixels then only add fog, and only shapes that reach
// into it need that.
const char* kFlatVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in mat4 i_model;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_extra;  // xyz: 1 / scale^2 per axis, w: emission
uniform mat4 u_view_projection;
uniform vec3 u_eye;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
out vec3 v_from_eye;
out vec4 v_color;
void main() {
    vec4 world = i_model * vec4(a_position, 1.0);
    vec3 n = normalize(mat3(i_model) * (a_normal * i_extra.xyz));
    float sun = max(dot(n, u_to_sun), 0.0);
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, 0.5 + 0.5 * n.y);
    vec3 lit = i_color.rgb * (ambient + u_sun_color * sun);
    v_color = vec4(mix(lit, i_color.rgb, i_extra.w), i_color.a);
    v_from_eye = world.xyz - u_eye;
    gl_Position = u_view_projection * world;
}
)";

// Follows both the flat and the model vertex shader, so both must write v_from_eye and v_color.
// The length is taken per pixel because distance does not change linearly across a face. With a
// fog range of 100 to 300, a pixel 150 away is a quarter fog.
const char* kFoggedFragmentShader = R"(#version 330 core
in vec3 v_from_eye;
in vec4 v_color;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
out vec4 frag_color;
void main() {
    float fog = clamp((length(v_from_eye) - u_fog_range.x) / (u_fog_range.y - u_fog_range.x), 0.0, 1.0);
    frag_color = vec4(mix(v_color.rgb, u_fog_color, fog), v_color.a);
}
)";

// Parts of models: faceted low-poly meshes with a colour per corner, lit at their corners like
// the flat shapes (each face has one normal, so a face reads as one tone), fog per pixel.
const char* kModelVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in mat4 i_model;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_extra;  // xyz: 1 / scale^2 per axis, w: emission
layout(location = 8) in vec4 a_color;
uniform mat4 u_view_projection;
uniform vec3 u_eye;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
out vec3 v_from_eye;
out vec4 v_color;
void main() {
    vec4 world = i_model * vec4(a_position, 1.0);
    vec3 n = normalize(mat3(i_model) * (a_normal * i_extra.xyz));
    float sun = max(dot(n, u_to_sun), 0.0);
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, 0.5 + 0.5 * n.y);
    vec4 base = i_color * a_color;
    vec3 lit = base.rgb * (ambient + u_sun_color * sun);
    v_color = vec4(mix(lit, base.rgb, i_extra.w), base.a);
    v_from_eye = world.xyz - u_eye;
    gl_Position = u_view_projection * world;
}
)";

// For shapes wholly nearer than where the fog begins.
const char* kClearFragmentShader = R"(#version 330 core
in vec4 v_color;
out vec4 frag_color;
void main() { frag_color = v_color; }
)";

// One triangle that covers the screen, shaded by the direction of each pixel's view ray.
const char* kSkyVertexShader = R"(#version 330 core
uniform mat4 u_inverse_view_projection;
out vec3 v_ray;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    // The view ray through this corner; rays through a perspective view interpolate linearly
    // across the screen, so the pixels only normalise it.
    vec4 near = u_inverse_view_projection * vec4(p, -1.0, 1.0);
    vec4 far = u_inverse_view_projection * vec4(p, 1.0, 1.0);
    v_ray = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing solid was drawn
}
)";

// The square root makes the sky leave the horizon colour quickly: at ray.y = 0.25 it is already
// halfway to the zenith. Below the horizon the ground colour is reached in full at ray.y = -0.25.
// The ray is normalised here because the vertex shader passes on the raw difference of two points.
const char* kSkyFragmentShader = R"(#version 330 core
in vec3 v_ray;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
out vec4 frag_color;
void main() {
    vec3 ray = normalize(v_ray);
    vec3 color = ray.y >= 0.0 ? mix(u_horizon, u_zenith, sqrt(max(ray.y, 0.0)))
                              : mix(u_horizon, u_ground, min(-ray.y * 4.0, 1.0));
    // The sun's glow, glow^400 and glow^12, by squaring: pow costs an exp and a log a pixel,
    // which a software rasteriser feels over the whole sky.
    float glow = max(dot(ray, u_to_sun), 0.0);
    float g2 = glow * glow, g4 = g2 * g2, g8 = g4 * g4, g16 = g8 * g8;
    float g32 = g16 * g16, g64 = g32 * g32, g128 = g64 * g64, g256 = g128 * g128;
    color += u_sun_color * (g256 * g128 * g16 + 0.25 * g8 * g4);
    frag_color = vec4(color, 1.0);
}
)";

// Drops alpha, as the lighting uniforms are three floats.
Vector3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Shapes whose faces are flat, lit at their corners.
bool is_flat(PrimitiveMesh kind) { return kind == PrimitiveMesh::Box || kind == PrimitiveMesh::Plane; }

}  // namespace

// Picks the eye and matrices for a frame: the main Camera if there is one, otherwise a fixed lens
// placed at the object tagged MainCamera, otherwise at a default spot.
ViewSetup view_for_scene(const Engine& engine, float aspect) {
    ViewSetup setup;
    // A Camera supplies its own view and projection, so nothing below applies to it.
    if (const Camera* camera = Camera::main(engine)) {
        setup.eye = camera->transform()->position();
        setup.view = camera->view_matrix();
        setup.projection = camera->projection(aspect);
        return setup;
    }
    // The last resort: 12 up and 30 back, turned towards the origin.
    Vector3 position{0.0f, 12.0f, -30.0f};
    Quaternion rotation = math::look_rotation(Vector3(0.0f) - position);
    // A tagged object replaces position and rotation together, so the default aim at the origin is
    // lost with it.
    if (GameObject* tagged = engine.find_with_tag("MainCamera")) {
        position = tagged->transform()->position();
        rotation = tagged->transform()->rotation();
    }
    setup.eye = position;
    // The engine's axes are left-handed (+Z forward); GL's eye looks down -Z, so mirror Z.
    const glm::mat4 camera_to_world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    // The inverse takes world to camera space, and the mirror is applied after it. A point 10
    // ahead of the camera is at z = +10 after the inverse and at -10 after the mirror, where
    // glm::perspective expects what is in view.
    setup.view = glm::scale(glm::mat4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * glm::inverse(camera_to_world);
    // A 60 degree vertical field of view, drawing from 0.3 to 1500 units away. The floor on aspect
    // keeps a window of zero width from dividing by zero.
    setup.projection = glm::perspective(glm::radians(60.0f), std::max(aspect, 0.01f), 0.3f, 1500.0f);
    return setup;
}

// Rebuilds the frame's lists from scratch. Each active renderer is culled by its bounding sphere,
// dropped if it is too small on screen, given a level of detail, and filed as solid or
// see-through, as a primitive or a model part. Afterwards the primitives of each kind are sorted
// and joined into one list with its bounds noted. A viewport_height of 0 or less turns off the
// size test and keeps full detail.
void SceneBatches::gather(const Engine& engine, const glm::mat4& view_projection, const Vector3& eye, int viewport_height,
                          float fog_start) {
    // Clearing keeps the vectors' storage, so a steady scene soon stops allocating.
    for (auto& lists : solid_by_detail_)
        for (auto& list : lists) list.clear();
    for (auto& lists : see_through_by_detail_)
        for (auto& list : lists) list.clear();
    // Only the instances go. The batches themselves must stay in place, because model_slot_ holds
    // their indexes from one frame to the next.
    for (auto& batch : model_solid) batch.instances.clear();
    for (auto& batch : model_see_through) batch.instances.clear();
    culled = 0;
    too_small = 0;
    const ViewVolume view = ViewVolume::of(view_projection, eye, viewport_height);
    for (MeshRenderer* renderer : engine.components<MeshRenderer>()) {
        if (!renderer->is_active_and_enabled()) continue;
        // The offset is applied first, in the object's own space, so it turns and scales with the
        // object.
        const glm::mat4 model =
            renderer->transform()->local_to_world() * glm::translate(glm::mat4(1.0f), renderer->offset);
        // The matrix's first three columns are the object's axes in world space, and their squared
        // lengths are its squared scales: scales of 2, 1 and 3 give 4, 1 and 9.
        const Vector3 axes[3] = {Vector3(model[0]), Vector3(model[1]), Vector3(model[2])};
        const Vector3 squared{glm::dot(axes[0], axes[0]), glm::dot(axes[1], axes[1]), glm::dot(axes[2], axes[2])};
        // Null for a primitive shape. A part with no indices has nothing to draw and is counted
        // neither as culled nor as too small.
        const ModelMesh* part = renderer->model_mesh.get();
        if (part && part->indices.empty()) continue;
        // Bounding sphere of the unit cube (or the model part's own) under the model's scale.
        const Vector3 centre = part ? Vector3(model * glm::vec4(part->centre, 1.0f)) : Vector3(model[3]);
        // For a primitive this is its longest edge, for a part the diameter of its sphere.
        const float largest = std::sqrt(std::max({squared.x, squared.y, squared.z})) * (part ? 2.0f * part->radius : 1.0f);
        // Half the diameter for a part. For a primitive it is half the diagonal of a cube, sqrt(3)
        // / 2 times the edge: a box scaled to 2 gets a radius of about 1.73.
        const float radius = part ? 0.5f * largest : 0.8660254f * largest;
        if (view.outside(centre, radius)) {
            ++culled;
            continue;
        }
        // Level 0 is the finest, and it stays when the size on screen is unknown, as for a shape
        // that surrounds the eye.
        int detail = 0;
        if (viewport_height > 0) {
            const float depth = view.depth(centre);
            if (depth > radius) {  // wholly in front of the eye: its size on the screen is known
                // The test above also makes depth positive here. A box 2 units across at depth
                // 100, with 600 pixels to a unit at depth 1, covers about 12 pixels and so gets
                // level 2.
                const float pixels = largest * view.pixels_at_unit_depth / depth;  // across, about
                // A shadow shows as a faint smudge long before it vanishes, and a model's
                // part (a wheel, a trunk) as a speck: neither is worth its triangles then.
                const bool soft = part && part->see_through;
                // The limit depends on the shape: one for see-through parts, one for other parts,
                // and a single pixel for primitives.
                if (pixels < (soft ? MeshRenderer::kSoftMinPixels : part ? MeshRenderer::kPartMinPixels : 1.0f)) {
                    ++too_small;
                    continue;
                }
                // Levels 0 to 3 are chosen here, so each primitive needs a mesh for all four.
                detail = pixels >= 48.0f ? 0 : pixels >= 16.0f ? 1 : pixels >= 6.0f ? 2 : 3;
                // A model's part this small shows no more than its coarse version.
                if (part && detail > 0 && part->far) part = part->far.get();
            }
        }
        // The normal is multiplied by 1 / scale^2 and then by the matrix, which leaves the 1 /
        // scale a normal needs: for a scale of 2, a quarter times 2 is a half. An axis squashed to
        // nothing gives 0 instead of an infinity that would spoil the normal.
        auto safe_inverse = [](float s) { return s > 1e-12f ? 1.0f / s : 0.0f; };
        // Wholly nearer than the fog: every corner of the unit cube is within half the sum of
        // the axes' lengths of the centre, whatever the model does to it.
        const float reach = 0.5f * (std::sqrt(squared.x) + std::sqrt(squared.y) + std::sqrt(squared.z));
        // A shape centred 40 away with a reach of 3 is clear of fog that starts at 50, since 43 <
        // 50. Only solid boxes and planes are sorted by this flag. The other shapes are drawn with
        // fog per pixel whatever it says.
        const bool clear = glm::length(centre - eye) + reach < fog_start;
        // This is copied to the GPU byte for byte. Emission has to follow the three inverse scales
        // directly, because attribute 7 reads all four floats as one vector.
        MeshInstance instance{model, renderer->color,
                              {safe_inverse(squared.x), safe_inverse(squared.y), safe_inverse(squared.z)},
                              renderer->emission, clear};
        if (part) {
            // An alpha a hair under 1 still counts as solid, so rounding does not push a shape
            // into the costlier blended pass. Primitives below use the same limit.
            const bool faded = part->see_through || renderer->color.a < 0.999f;
            // Each part has two indexes, its solid batch first and its see-through batch second,
            // with SIZE_MAX meaning none yet. The same part can be in both lists in one frame when
            // only some of its renderers are faded.
            auto [slot, fresh] = model_slot_.try_emplace(part, std::pair<size_t, size_t>{SIZE_MAX, SIZE_MAX});
            (void)fresh;
            // A reference, so that setting it below also records the new batch in the map.
            size_t& index = faded ? slot->second.second : slot->second.first;
            auto& batches = faded ? model_see_through : model_solid;
            if (index == SIZE_MAX) {
                index = batches.size();
                // The batch borrows the part through a plain pointer and does not own it. The part
                // here may be the coarse version, which therefore gets a batch of its own.
                batches.push_back({part, {}});
            }
            batches[index].instances.push_back(instance);
            continue;
        }
        // The mesh kind and level are used as array indexes, so the enum's values have to match
        // the order of the lists.
        auto& lists = renderer->color.a < 0.999f ? see_through_by_detail_ : solid_by_detail_;
        lists[static_cast<size_t>(renderer->mesh)][static_cast<size_t>(detail)].push_back(instance);
    }
    // Compares squared distances, which sort the same way without a square root. The distance is
    // to the instance's origin, the matrix's last column.
    auto nearer = [&eye](const MeshInstance& a, const MeshInstance& b) {
        const Vector3 da = Vector3(a.model[3]) - eye, db = Vector3(b.model[3]) - eye;
        return glm::dot(da, da) < glm::dot(db, db);
    };
    // Joins the levels of each kind end to end. If level 0 has 3 boxes clear of the fog and 2 in
    // it, and level 1 has 4 clear ones, solid_details begins 0, 5, 9 and solid_fogged begins 3, 9.
    for (size_t kind = 0; kind < solid.size(); ++kind) {
        solid[kind].clear();
        see_through[kind].clear();
        for (size_t d = 0; d < size_t(kMeshDetails); ++d) {
            auto& near_first = solid_by_detail_[kind][d];
            // Nearest first lets the depth test reject pixels of shapes hidden behind those
            // already drawn.
            std::sort(near_first.begin(), near_first.end(), nearer);
            // Flat shapes clear of the fog first, each part still nearest first. Round ones
            // are lit per pixel, fog and all. Copied part by part into the kept list: a stable
            // partition in place would take a fresh buffer every frame.
            auto& into = solid[kind];
            solid_details[kind][d] = into.size();
            const bool flat = is_flat(PrimitiveMesh(kind));
            // Round kinds skip this pass, which leaves their clear run empty, with solid_fogged
            // equal to the start of the level.
            if (flat)
                std::copy_if(near_first.begin(), near_first.end(), std::back_inserter(into),
                             [](const MeshInstance& i) { return i.clear_of_fog; });
            solid_fogged[kind][d] = into.size();
            // The test is the exact opposite of the pass above, so each instance is copied once
            // and none is lost.
            std::copy_if(near_first.begin(), near_first.end(), std::back_inserter(into),
                         [flat](const MeshInstance& i) { return !flat || !i.clear_of_fog; });
            // See-through shapes blend over what is behind them: farthest first.
            auto& far_first = see_through_by_detail_[kind][d];
            // Swapping the arguments reverses the order while keeping the strict comparison
            // std::sort requires.
            std::sort(far_first.begin(), far_first.end(), [&](const MeshInstance& a, const MeshInstance& b) { return nearer(b, a); });
            see_through_details[kind][d] = see_through[kind].size();
            see_through[kind].insert(see_through[kind].end(), far_first.begin(), far_first.end());
        }
        // One bound past the last level, so that d + 1 can be read as an end for all of them.
        solid_details[kind][kMeshDetails] = solid[kind].size();
        see_through_details[kind][kMeshDetails] = see_through[kind].size();
    }
    // Solid parts go nearest first and see-through ones farthest first, as with primitives, but
    // within each batch.
    for (auto& batch : model_solid) std::sort(batch.instances.begin(), batch.instances.end(), nearer);
    for (auto& batch : model_see_through)
        std::sort(batch.instances.begin(), batch.instances.end(),
                  [&](const MeshInstance& a, const MeshInstance& b) { return nearer(b, a); });
}

// Counts the non-empty runs, which matches the draws issued because empty runs are skipped there
// too. A level of boxes can take three calls: clear, fogged and see-through. The sky's call is
// added by draw().
size_t SceneBatches::draw_calls() const {
    size_t calls = 0;
    for (size_t kind = 0; kind < solid.size(); ++kind)
        for (size_t d = 0; d < size_t(kMeshDetails); ++d)
            calls += (solid_fogged[kind][d] > solid_details[kind][d] ? 1 : 0) +
                     (solid_details[kind][d + 1] > solid_fogged[kind][d] ? 1 : 0) +
                     (see_through_details[kind][d + 1] > see_through_details[kind][d] ? 1 : 0);
    for (const auto* batches : {&model_solid, &model_see_through})
        for (const ModelBatch& batch : *batches) calls += batch.instances.empty() ? 0 : 1;
    return calls;
}

// Multiplies each mesh's triangles by its instances at that level, solid and see-through together.
// The sky's triangle is not included.
size_t SceneBatches::triangles() const {
    size_t count = 0;
    for (size_t kind = 0; kind < solid.size(); ++kind)
        for (size_t d = 0; d < size_t(kMeshDetails); ++d)
            count += primitive_triangles(PrimitiveMesh(kind), int(d)) *
                     (solid_details[kind][d + 1] - solid_details[kind][d] + see_through_details[kind][d + 1] -
                      see_through_details[kind][d]);
    // Batches persist between frames, so an emptied one is passed over before its mesh pointer is
    // followed.
    for (const auto* batches : {&model_solid, &model_see_through})
        for (const ModelBatch& batch : *batches)
            if (!batch.instances.empty()) count += batch.mesh->triangles() * batch.instances.size();
    return count;
}

// Makes GL calls, so the context that owns these objects must still be current. GL ignores names
// of 0.
SceneRenderer::~SceneRenderer() {
    if (!gl.DeleteProgram) return;  // no context was ever made
    for (auto& details : meshes_)
        for (GpuMesh& mesh : details) {
            gl.DeleteVertexArrays(1, &mesh.vertex_array);
            gl.DeleteBuffers(1, &mesh.vertex_buffer);
            gl.DeleteBuffers(1, &mesh.index_buffer);
        }
    for (auto& [serial, mesh] : model_meshes_) {
        gl.DeleteVertexArrays(1, &mesh.vertex_array);
        gl.DeleteBuffers(1, &mesh.vertex_buffer);
        gl.DeleteBuffers(1, &mesh.index_buffer);
    }
    gl.DeleteProgram(model_program_);
    gl.DeleteBuffers(1, &instance_buffer_);
    gl.DeleteVertexArrays(1, &sky_vertex_array_);
    gl.DeleteProgram(round_program_);
    gl.DeleteProgram(fogged_program_);
    gl.DeleteProgram(clear_program_);
    gl.DeleteProgram(sky_program_);
}

// Expects a current context with its GL calls loaded. It stops at the first program that fails to
// build, and those already built stay in their members for the destructor to delete.
bool SceneRenderer::init(std::string& error) {
    round_program_ = build_gl_program(kRoundVertexShader, kRoundFragmentShader, error);
    if (!round_program_) return false;
    fogged_program_ = build_gl_program(kFlatVertexShader, kFoggedFragmentShader, error);
    if (!fogged_program_) return false;
    // Shares its vertex shader with the fogged program, so a box gets the same corner colours
    // whichever side of the fog's start it is on. v_from_eye simply goes unread here.
    clear_program_ = build_gl_program(kFlatVertexShader, kClearFragmentShader, error);
    if (!clear_program_) return false;
    sky_program_ = build_gl_program(kSkyVertexShader, kSkyFragmentShader, error);
    if (!sky_program_) return false;
    model_program_ = build_gl_program(kModelVertexShader, kFoggedFragmentShader, error);
    if (!model_program_) return false;
    // Stays empty: the sky makes its corners from gl_VertexID, but a core context still needs a
    // vertex array bound to draw.
    gl.GenVertexArrays(1, &sky_vertex_array_);
    // Has to exist before the loop, as each vertex array below records it as the source of its
    // instance data.
    gl.GenBuffers(1, &instance_buffer_);
    // Walks kinds and levels with one counter: with four levels, slot 6 is kind 1, level 2.
    for (int slot = 0; slot < kPrimitiveMeshCount * kMeshDetails; ++slot) {
        const int kind = slot / kMeshDetails, detail = slot % kMeshDetails;
        const MeshData data = build_primitive_mesh(static_cast<PrimitiveMesh>(kind), detail);
        GpuMesh& mesh = meshes_[static_cast<size_t>(kind)][static_cast<size_t>(detail)];
        mesh.index_count = static_cast<GLsizei>(data.indices.size());
        gl.GenVertexArrays(1, &mesh.vertex_array);
        // Bound before the rest, because the attribute setup and the index buffer binding are
        // recorded in the current vertex array.
        gl.BindVertexArray(mesh.vertex_array);
        gl.GenBuffers(1, &mesh.vertex_buffer);
        gl.BindBuffer(GL_ARRAY_BUFFER, mesh.vertex_buffer);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                      data.vertices.data(), GL_STATIC_DRAW);
        gl.EnableVertexAttribArray(0);
        // Captures whichever buffer is bound to GL_ARRAY_BUFFER at this moment, so the mesh's own
        // must still be bound here and the instance buffer only afterwards.
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                               reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                               reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        gl.GenBuffers(1, &mesh.index_buffer);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.index_buffer);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                      data.indices.data(), GL_STATIC_DRAW);
        // Per-instance attributes come from the shared instance buffer.
        gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
        // A mat4 attribute takes four locations in a row, 2 to 5, one for each column of four
        // floats.
        for (GLuint column = 0; column < 4; ++column) {
            gl.EnableVertexAttribArray(2 + column);
            gl.VertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                   reinterpret_cast<const void*>(offsetof(MeshInstance, model) + column * sizeof(glm::vec4)));
            // A divisor of 1 moves this attribute on once per instance instead of once per vertex.
            gl.VertexAttribDivisor(2 + column, 1);
        }
        gl.EnableVertexAttribArray(6);
        gl.VertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                               reinterpret_cast<const void*>(offsetof(MeshInstance, color)));
        gl.VertexAttribDivisor(6, 1);
        gl.EnableVertexAttribArray(7);
        gl.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                               reinterpret_cast<const void*>(offsetof(MeshInstance, inverse_scale_squared)));
        gl.VertexAttribDivisor(7, 1);
    }
    // Unbound so that a later index buffer binding cannot change the last mesh's vertex array.
    gl.BindVertexArray(0);
    return true;
}

namespace {
// The defaults are static, so the returned reference stays good even when the scene has no
// lighting of its own.
const LightingSettings& scene_lighting(const Engine& engine) {
    static const LightingSettings defaults;
    const SceneLighting* found = SceneLighting::main(engine);
    return found ? *found : defaults;
}
}  // namespace

// The background takes the horizon colour, which draw() also uses for fog, so distant shapes melt
// into it.
void SceneRenderer::clear(const Engine& engine, int width, int height) {
    const LightingSettings& lighting = scene_lighting(engine);
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(lighting.sky_horizon.r, lighting.sky_horizon.g, lighting.sky_horizon.b, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws one whole frame of the scene into the bound framebuffer. Without the sky it keeps the
// colours already there and clears only depth, so the scene goes on top of an existing picture.
void SceneRenderer::draw(const Engine& engine, int width, int height, bool with_sky) {
    const LightingSettings& lighting = scene_lighting(engine);
    // A height of 0 is treated as 1 to avoid dividing by zero.
    const ViewSetup view = view_for_scene(engine, static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
    const glm::mat4 view_projection = view.projection * view.view;

    if (with_sky) {
        clear(engine, width, height);
    } else {
        gl.Viewport(0, 0, width, height);
        gl.Clear(GL_DEPTH_BUFFER_BIT);
    }

    // Must come before anything that reads batches_. It takes the same matrix the shaders get, so
    // culling agrees with what is drawn.
    batches_.gather(engine, view_projection, view.eye, height, lighting.fog_start);
    // The setting is the way the light travels, while the shaders want the way back to the sun. It
    // must not be a zero vector, which has no direction to normalise.
    const Vector3 to_sun = -glm::normalize(lighting.sun_direction);
    const Vector3 sun = rgb(lighting.sun_color), sky = rgb(lighting.ambient_sky),
                  ground = rgb(lighting.ambient_ground), fog = rgb(lighting.sky_horizon);
    // One loop serves four programs although not all use every uniform: a missing name gives
    // location -1, which GL quietly ignores.
    for (GLuint program : {round_program_, fogged_program_, clear_program_, model_program_}) {
        gl.UseProgram(program);
        gl.UniformMatrix4fv(gl.GetUniformLocation(program, "u_view_projection"), 1, GL_FALSE, &view_projection[0][0]);
        gl.Uniform3fv(gl.GetUniformLocation(program, "u_eye"), 1, &view.eye[0]);
        gl.Uniform3fv(gl.GetUniformLocation(program, "u_to_sun"), 1, &to_sun[0]);
        gl.Uniform3fv(gl.GetUniformLocation(program, "u_sun_color"), 1, &sun[0]);
        gl.Uniform3fv(gl.GetUniformLocation(program, "u_ambient_sky"), 1, &sky[0]);
        gl.Uniform3fv(gl.GetUniformLocation(program, "u_ambient_ground"), 1, &ground[0]);
        gl.Uniform3fv(gl.GetUniformLocation(program, "u_fog_color"), 1, &fog[0]);
        // The end is kept at least one unit past the start, so the shaders never divide by zero: a
        // start and end of 80 become 80 to 81.
        gl.Uniform2f(gl.GetUniformLocation(program, "u_fog_range"), lighting.fog_start,
                     std::max(lighting.fog_end, lighting.fog_start + 1.0f));
    }

    // The view mirrors Z, so shapes wound outwards appear clockwise on the screen.
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.FrontFace(GL_CW);
    // draw_batch() and draw_models() add to this as they go, while the triangles are worked out
    // from the lists.
    last_instances_ = 0;
    last_triangles_ = batches_.triangles();
    // Solid shapes: flat ones clear of the fog, flat ones in it, round ones.
    for (const GLuint program : {clear_program_, fogged_program_, round_program_}) {
        gl.UseProgram(program);
        for (size_t kind = 0; kind < batches_.solid.size(); ++kind) {
            // The round program takes only round kinds and the other two only flat ones: a sphere
            // is skipped under the clear program and a box under the round one.
            if ((program == round_program_) == is_flat(PrimitiveMesh(kind))) continue;
            const auto& from = batches_.solid_details[kind];
            const auto& fogged = batches_.solid_fogged[kind];
            for (size_t d = 0; d < size_t(kMeshDetails); ++d) {
                // For each level the clear program draws from the start to solid_fogged, the
                // fogged one from there to the next level, and the round one the whole level.
                const size_t first = program == fogged_program_ ? fogged[d] : from[d];
                const size_t end = program == clear_program_ ? fogged[d] : from[d + 1];
                draw_batch(PrimitiveMesh(kind), int(d), batches_.solid[kind].data() + first, end - first);
            }
        }
    }
    draw_models(batches_.model_solid);
    // The sky after the solid shapes: the depth test leaves it only the pixels they left
    // free, which saves shading the whole screen twice on a software renderer.
    gl.Disable(GL_CULL_FACE);
    // The sky lies at depth 1, exactly what the depth buffer was cleared to, so GL_LESS would
    // reject it everywhere.
    gl.DepthFunc(GL_LEQUAL);
    // Stays off through the see-through pass as well: those shapes are hidden by solid ones but
    // must not hide each other.
    gl.DepthMask(GL_FALSE);
    if (with_sky) draw_sky(view, lighting);
    gl.DepthFunc(GL_LESS);
    // See-through shapes farthest first (their order is what blends them), all with fog. The
    // models' faded parts first: they are the shadows on the ground, under water and smoke.
    gl.Enable(GL_BLEND);
    // An alpha of 0.25 gives a quarter of the shape's colour over three quarters of what is
    // already there.
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_CULL_FACE);
    draw_models(batches_.model_see_through);
    // See-through primitives show their back faces too, unlike the model parts just drawn.
    gl.Disable(GL_CULL_FACE);
    for (size_t kind = 0; kind < batches_.see_through.size(); ++kind) {
        gl.UseProgram(is_flat(PrimitiveMesh(kind)) ? fogged_program_ : round_program_);
        const auto& from = batches_.see_through_details[kind];
        for (size_t d = 0; d < size_t(kMeshDetails); ++d)
            draw_batch(PrimitiveMesh(kind), int(d), batches_.see_through[kind].data() + from[d], from[d + 1] - from[d]);
    }
    // Needed before the next frame, as glClear leaves the depth buffer alone while depth writes
    // are off.
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_DEPTH_TEST);
    gl.BindVertexArray(0);
    // The sky is the one draw the batches do not know about.
    last_draw_calls_ = batches_.draw_calls() + (with_sky ? 1 : 0);
}

// Relies on draw() having turned culling off and set the depth test to GL_LEQUAL.
void SceneRenderer::draw_sky(const ViewSetup& view, const LightingSettings& lighting) {
    // The sky ignores the camera's position: it is infinitely far away.
    glm::mat4 rotation_only = view.view;
    // Clears the view's translation column and leaves its rotation, so moving the camera never
    // shifts the sky.
    rotation_only[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const glm::mat4 inverse = glm::inverse(view.projection * rotation_only);
    // The ground below the horizon is the ambient ground colour with a fifth of the horizon mixed
    // in, which softens the edge between them.
    const Vector3 zenith = rgb(lighting.sky_zenith), horizon = rgb(lighting.sky_horizon),
                  ground = rgb(lighting.ambient_ground) * 0.8f + horizon * 0.2f, sun = rgb(lighting.sun_color);
    const Vector3 to_sun = -glm::normalize(lighting.sun_direction);
    gl.UseProgram(sky_program_);
    gl.UniformMatrix4fv(gl.GetUniformLocation(sky_program_, "u_inverse_view_projection"), 1, GL_FALSE, &inverse[0][0]);
    gl.Uniform3fv(gl.GetUniformLocation(sky_program_, "u_zenith"), 1, &zenith[0]);
    gl.Uniform3fv(gl.GetUniformLocation(sky_program_, "u_horizon"), 1, &horizon[0]);
    gl.Uniform3fv(gl.GetUniformLocation(sky_program_, "u_ground"), 1, &ground[0]);
    gl.Uniform3fv(gl.GetUniformLocation(sky_program_, "u_to_sun"), 1, &to_sun[0]);
    gl.Uniform3fv(gl.GetUniformLocation(sky_program_, "u_sun_color"), 1, &sun[0]);
    gl.BindVertexArray(sky_vertex_array_);
    // Three vertices without any buffer, as the vertex shader places them by number.
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
}

// Draws one run of primitives of a single kind and level. The caller has already chosen the
// program and the blend, depth and culling state.
void SceneRenderer::draw_batch(PrimitiveMesh kind, int detail, const MeshInstance* instances, size_t count) {
    if (count == 0) return;
    const GpuMesh& mesh = meshes_[static_cast<size_t>(kind)][static_cast<size_t>(detail)];
    gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    // A fresh store each draw: the driver need not wait for the previous batch to finish.
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(MeshInstance)), instances, GL_STREAM_DRAW);
    // The vertex array refers to the instance buffer by name, so it sees the new contents without
    // its attributes being set again.
    gl.BindVertexArray(mesh.vertex_array);
    gl.DrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    last_instances_ += count;
}

// Puts a model part on the GPU once. The layout is that of the primitives in init(), plus a colour
// for each corner, and the instance attributes must match those there because both use
// MeshInstance. init() must have made the instance buffer first.
void SceneRenderer::upload(const ModelMesh& data, GpuMesh& mesh) {
    mesh.index_count = static_cast<GLsizei>(data.indices.size());
    gl.GenVertexArrays(1, &mesh.vertex_array);
    gl.BindVertexArray(mesh.vertex_array);
    gl.GenBuffers(1, &mesh.vertex_buffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, mesh.vertex_buffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(ModelVertex)),
                  data.vertices.data(), GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex),
                           reinterpret_cast<const void*>(offsetof(ModelVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex),
                           reinterpret_cast<const void*>(offsetof(ModelVertex, normal)));
    // Corner colours use location 8 because the instance attributes occupy 2 to 7.
    gl.EnableVertexAttribArray(8);
    gl.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(ModelVertex),
                           reinterpret_cast<const void*>(offsetof(ModelVertex, color)));
    gl.GenBuffers(1, &mesh.index_buffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.index_buffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                  data.indices.data(), GL_STATIC_DRAW);
    // The mesh's own attributes are set by now, and the ones that follow must record the shared
    // buffer instead.
    gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    for (GLuint column = 0; column < 4; ++column) {
        gl.EnableVertexAttribArray(2 + column);
        gl.VertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                               reinterpret_cast<const void*>(offsetof(MeshInstance, model) + column * sizeof(glm::vec4)));
        gl.VertexAttribDivisor(2 + column, 1);
    }
    gl.EnableVertexAttribArray(6);
    gl.VertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                           reinterpret_cast<const void*>(offsetof(MeshInstance, color)));
    gl.VertexAttribDivisor(6, 1);
    gl.EnableVertexAttribArray(7);
    gl.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                           reinterpret_cast<const void*>(offsetof(MeshInstance, inverse_scale_squared)));
    gl.VertexAttribDivisor(7, 1);
    gl.BindVertexArray(0);
}

// One instanced draw for each part in use. Culling, blending and depth state come from draw(), so
// the same code serves the solid and the faded pass.
void SceneRenderer::draw_models(const std::vector<SceneBatches::ModelBatch>& batches) {
    gl.UseProgram(model_program_);
    for (const SceneBatches::ModelBatch& batch : batches) {
        if (batch.instances.empty()) continue;
        // Keyed by serial, so solid and faded batches of a part share one upload. Geometry changed
        // under the same serial would not be sent again.
        auto [found, fresh] = model_meshes_.try_emplace(batch.mesh->serial);
        if (fresh) upload(*batch.mesh, found->second);
        const GpuMesh& mesh = found->second;
        gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.instances.size() * sizeof(MeshInstance)),
                      batch.instances.data(), GL_STREAM_DRAW);
        gl.BindVertexArray(mesh.vertex_array);
        gl.DrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr,
                                 static_cast<GLsizei>(batch.instances.size()));
        last_instances_ += batch.instances.size();
    }
}
