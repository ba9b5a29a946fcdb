#pragma once
// The whole picture of a frame: the 3D scene, then the UI over it, of the engine it is given.
// Needs a current OpenGL 3.3 core context (the Window makes one, on screen or off-screen).

#include <string>
#include <vector>

#include "platform/draw/font.h"
#include "platform/gl/scene_renderer.h"
#include "platform/draw/ui_draw.h"
#include "platform/gl/ui_renderer.h"

// The 3D scene's share of the window's resolution. kAutoRenderScale leaves it to the renderer:
// on a software rasteriser a whole fraction, a half or less (software_render_scale()), and on
// a graphics card the full resolution. The UI is always at full resolution.
inline constexpr float kAutoRenderScale = 0.0f;
inline constexpr float kMinRenderScale = 0.5f, kMaxRenderScale = 1.0f;
// A software rasteriser's time goes on the pixels it shades: automatic, it draws the scene at
// most this many rows high (640 x 360 at 720p and at 1080p), so a taller window costs only
// the stretch and the UI.
inline constexpr int kSoftwareSceneRows = 360;

// The automatic scale on a software rasteriser for a framebuffer height rows high: a half, a
// third, a quarter... whichever first keeps the scene within kSoftwareSceneRows rows, and a
// half for a window of fewer rows. Whole fractions stretch by repeating pixels, as sharp as
// the scene's own.
float software_render_scale(int height);

// A render scale as given (a setting, the command line), kept within the range;
// kAutoRenderScale (or less) stays automatic and what is not a number is automatic too.
float clamp_render_scale(float scale);
// Whether GL_RENDERER names a rasteriser that runs on the CPU (Mesa's llvmpipe, softpipe and
// swrast, SwiftShader).
bool is_software_renderer(const std::string& gl_renderer);

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Loads the GL calls, builds shaders and meshes and finds a font. False with a reason
    // when the context cannot draw; a missing font only leaves labels out (font_error()).
    bool init(std::string& error);
    // Draws engine's scene and UI into the bound framebuffer.
    void render(Engine& engine, int width, int height);
    // The 3D scene is drawn at scale times the framebuffer's size (kept within
    // kMinRenderScale..kMaxRenderScale, or kAutoRenderScale) and stretched over it; the UI is
    // drawn at full size. Scenes behind a UI backdrop (menus) are drawn at full size.
    void set_render_scale(float scale);
    // The scale in force for a framebuffer height rows high: an automatic one resolved for
    // this renderer once init() knows it.
    float render_scale(int height) const;
    // The size in pixels the last frame's 3D scene was drawn at.
    int last_scene_width() const { return scene_width_; }
    int last_scene_height() const { return scene_height_; }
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
    // The scene's own framebuffer at width x height: false if the driver refuses one.
    bool scene_target(int width, int height);
    void release_scene_target();

    SceneRenderer scene_;
    UiRenderer ui_;
    Font font_;
    UiDrawList ui_list_, backdrop_list_;
    std::string font_error_, gl_description_;
    float wanted_scale_ = kAutoRenderScale;
    bool software_ = true;  // until init() has asked the driver
    GLuint scene_framebuffer_ = 0, scene_color_ = 0, scene_depth_ = 0;
    int target_width_ = 0, target_height_ = 0;  // of the scene's framebuffer
    int scene_width_ = 0, scene_height_ = 0;
    bool target_failed_ = false;  // the driver refused one: the scene goes into the window's
};

// Writes RGBA pixels (rows from the top) as a PNG file, whole or not at all (nothing is left
// under path when a write fails); false with a reason on failure.
bool write_png(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
               std::string& error);
