#pragma once
// Draws a UiDrawList over the scene: one pass of textured triangles in screen pixels.
//
// Each list the game keeps drawing (the backdrop, the overlay) has a vertex buffer of its own
// on the GPU side holding what it drew last; a frame sends only the runs of vertices that
// changed, so a HUD that stands still costs no upload, and a moving minimap dot costs its
// own few vertices.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/draw/ui_draw.h"

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Makes the shader and buffers; needs a current context.
    bool init(std::string& error);
    // Draws list over the bound framebuffer of width x height pixels; the list's coordinates
    // span ui_width x ui_height (the UI's screen size), stretched to the framebuffer.
    // Pictures that none of the frame's lists used are freed afterwards: pass
    // last_of_frame = false for a list that another one follows in the same frame.
    void draw(const UiDrawList& list, int width, int height, int ui_width, int ui_height, bool last_of_frame = true);
    // Draw calls of the frame's lists so far.
    size_t last_draw_calls() const { return last_draw_calls_; }
    // Bytes of vertices and pictures the frame's lists sent to the GPU so far.
    size_t last_upload_bytes() const { return last_upload_bytes_; }

private:
    struct GpuTexture {
        GLuint id = 0;
        std::weak_ptr<Texture2D> source;  // pictures: dropped once the game lets go of them
        int revision = -1;                // font atlases: uploaded again when rebaked
        int width = 0, height = 0;        // pictures: uploaded again when resized
        bool used = false;
    };
    // The GPU copy of one list's vertices, and what it holds.
    struct GpuList {
        const UiDrawList* list = nullptr;
        GLuint vertex_array = 0, vertex_buffer = 0;
        size_t capacity = 0;            // vertices the buffer has room for
        std::vector<UiVertex> held;     // what the buffer holds
        uint64_t last_used = 0;         // frame count
    };
    void draw_list(const UiDrawList& list, int width, int height, int ui_width, int ui_height);
    GpuList& gpu_list_for(const UiDrawList& list);
    void send_changes(GpuList& gpu, const std::vector<UiVertex>& vertices);
    GLuint texture_for(const UiTextureKey& key);
    GLuint make_marker();
    GLuint upload(int width, int height, const unsigned char* pixels, bool alpha_only, GLuint existing);

    GLuint program_ = 0, plain_program_ = 0, white_ = 0, marker_ = 0;  // textured, plain
    static constexpr size_t kGpuLists = 4;  // the lists drawn most recently keep theirs
    std::vector<GpuList> lists_;
    uint64_t frames_ = 0;
    std::map<const void*, GpuTexture> textures_;
    size_t last_draw_calls_ = 0;
    size_t last_upload_bytes_ = 0;
    bool frame_open_ = false;  // a list of this frame was drawn and more follow
};
