#pragma once
// The whole picture of a frame: the 3D scene, then the UI over it, from the current engine.
// Needs a current OpenGL 3.3 core context (the Window makes one, on screen or off-screen).

#include <string>
#include <vector>

#include "platform/draw/font.h"
#include "platform/gl/scene_renderer.h"
#include "platform/draw/ui_draw.h"
#include "platform/gl/ui_renderer.h"

class Renderer {
public:
    // Loads the GL calls, builds shaders and meshes and finds a font. False with a reason
    // when the context cannot draw; a missing font only leaves labels out (font_error()).
    bool init(std::string& error);
    // Draws the current engine's scene and UI into the bound framebuffer.
    void render(int width, int height);
    // The framebuffer's pixels, RGBA, rows from the top.
    std::vector<unsigned char> read_pixels(int width, int height) const;

    // What the last frame drew over the scene (where the buttons went), behind it, and the
    // draw calls it took.
    const UiDrawList& ui_draw_list() const { return ui_list_; }
    const UiDrawList& backdrop_draw_list() const { return backdrop_list_; }
    size_t last_draw_calls() const { return scene_.last_draw_calls() + ui_.last_draw_calls(); }
    size_t last_instances() const { return scene_.last_instances(); }
    size_t last_triangles() const { return scene_.last_triangles(); }
    // Bytes the UI of the last frame sent to the GPU (vertices and pictures).
    size_t last_ui_upload_bytes() const { return ui_.last_upload_bytes(); }
    const std::string& font_error() const { return font_error_; }
    const std::string& gl_description() const { return gl_description_; }

private:
    SceneRenderer scene_;
    UiRenderer ui_;
    Font font_;
    UiDrawList ui_list_, backdrop_list_;
    std::string font_error_, gl_description_;
};

// Writes RGBA pixels (rows from the top) as a PNG file, whole or not at all (nothing is left
// under path when a write fails); false with a reason on failure.
bool write_png(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
               std::string& error);
