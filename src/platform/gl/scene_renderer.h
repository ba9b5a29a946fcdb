#pragma once
// Draws the 3D scene: every visible MeshRenderer, batched by mesh so that a whole city costs
// one instanced draw per mesh kind and detail (solid, then see-through), with the sky between
// them where nothing solid stands. Flat-faced shapes are lit at their corners and those wholly
// nearer than the fog get no fog per pixel (a draw of their own); round ones are lit per pixel.

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/draw/mesh_data.h"
#include "platform/gl/gl_api.h"
#include "platform/systems/model.h"
#include "platform/systems/visuals.h"

// The view of one frame: where from, and how wide.
struct ViewSetup {
    glm::mat4 view{1.0f};        // world to eye (eye looks down -Z, as GL expects)
    glm::mat4 projection{1.0f};
    Vector3 eye{0.0f};
};

// The view through engine's main camera, else through its object tagged "MainCamera", else a
// fixed overview of the origin; aspect is width / height.
ViewSetup view_for_scene(const Engine& engine, float aspect);

// One shape to draw, as the shaders read it.
struct MeshInstance {
    glm::mat4 model;
    Color color;
    Vector3 inverse_scale_squared;  // turns normals correctly under a non-uniform scale
    float emission;
    bool clear_of_fog = false;  // wholly nearer than where the fog begins (not for the shaders)
};

// What a frame will draw, gathered on the CPU (tests read it without a context).
//
// Round shapes are drawn at a detail level suited to their size on the screen (kMeshDetails
// levels, mesh_data.h), and a shape smaller than a pixel is not drawn at all.
struct SceneBatches {
    // Per mesh kind, finest detail first: detail d of kind k is the instances from
    // solid_details[k][d] up to solid_details[k][d + 1] (the same for see_through).
    std::array<std::vector<MeshInstance>, kPrimitiveMeshCount> solid, see_through;
    std::array<std::array<size_t, kMeshDetails + 1>, kPrimitiveMeshCount> solid_details{}, see_through_details{};
    // Within detail d of kind k, flat solid shapes clear of the fog come first and those that
    // reach into it from solid_fogged[k][d] on (round shapes all count as in it).
    std::array<std::array<size_t, kMeshDetails>, kPrimitiveMeshCount> solid_fogged{};
    // Parts of models from files: one list per mesh, drawn instanced like the shapes.
    struct ModelBatch {
        const ModelMesh* mesh = nullptr;
        std::vector<MeshInstance> instances;
    };
    std::vector<ModelBatch> model_solid, model_see_through;
    size_t culled = 0;     // outside the view
    size_t too_small = 0;  // under a pixel
    // Fills the batches from every active MeshRenderer of engine seen by view_projection from eye;
    // solid shapes nearest first, so hidden pixels fail the depth test before shading.
    // viewport_height is the picture's height in pixels; 0 draws every shape in full detail.
    // fog_start is the distance from the eye where the fog begins.
    void gather(const Engine& engine, const glm::mat4& view_projection, const Vector3& eye = Vector3(0.0f),
                int viewport_height = 0, float fog_start = 0.0f);
    size_t draw_calls() const;
    // Triangles the batches ask the rasteriser for.
    size_t triangles() const;

private:
    std::array<std::array<std::vector<MeshInstance>, kMeshDetails>, kPrimitiveMeshCount> solid_by_detail_,
        see_through_by_detail_;
    // Per mesh: its index in model_solid and in model_see_through (SIZE_MAX: none yet).
    std::unordered_map<const ModelMesh*, std::pair<size_t, size_t>> model_slot_;
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Makes the meshes and shaders; needs a current context. False with a reason on failure.
    bool init(std::string& error);
    // Draws engine's scene into the bound framebuffer of width x height pixels. with_sky
    // false keeps what the framebuffer holds (a UI backdrop) where the sky would be.
    void draw(const Engine& engine, int width, int height, bool with_sky = true);
    // Clears the framebuffer to the horizon colour of engine's scene.
    void clear(const Engine& engine, int width, int height);
    // Draw calls of the last frame, sky included.
    size_t last_draw_calls() const { return last_draw_calls_; }
    size_t last_instances() const { return last_instances_; }
    size_t last_triangles() const { return last_triangles_; }

private:
    struct GpuMesh {
        GLuint vertex_array = 0, vertex_buffer = 0, index_buffer = 0;
        GLsizei index_count = 0;
    };
    void draw_sky(const ViewSetup& view, const LightingSettings& lighting);
    void draw_batch(PrimitiveMesh mesh, int detail, const MeshInstance* instances, size_t count);
    // The models' parts of batches (uploaded the first time a mesh is seen).
    void draw_models(const std::vector<SceneBatches::ModelBatch>& batches);
    void upload(const ModelMesh& data, GpuMesh& mesh);

    // Round shapes; flat shapes in the fog, and clear of it; the sky.
    GLuint round_program_ = 0, fogged_program_ = 0, clear_program_ = 0, sky_program_ = 0, model_program_ = 0;
    GLuint instance_buffer_ = 0, sky_vertex_array_ = 0;
    std::array<std::array<GpuMesh, kMeshDetails>, kPrimitiveMeshCount> meshes_{};
    std::unordered_map<uint64_t, GpuMesh> model_meshes_;  // by ModelMesh::serial
    SceneBatches batches_;
    size_t last_draw_calls_ = 0, last_instances_ = 0, last_triangles_ = 0;
};
