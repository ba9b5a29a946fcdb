#include "platform/gl/renderer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/scene/engine.h"

// Private to this file, like the font rasteriser: nothing else needs to link it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop


bool Renderer::init(std::string& error) {
    // Mesa's software rasteriser allocates and frees a few megabytes of working memory every
    // frame; glibc would hand each free back to the system at once (above 128 KiB at the top
    // of the heap), and the next frame would fault it all in again: a tenth of a frame's time.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    const char* missing = nullptr;
    if (!load_gl_api(missing)) {
        error = std::string("OpenGL lacks ") + missing;
        return false;
    }
    const auto* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    gl_description_ = std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
    software_ = is_software_renderer(renderer ? renderer : "");
    if (!scene_.init(error) || !ui_.init(error)) return false;

    const std::string path = Font::find_system_font();
    if (path.empty())
        font_error_ = "no font found (install fonts-dejavu-core or set SHIFTBOT_FONT): labels are not drawn";
    else if (!font_.load(path, font_error_))
        font_error_ += ": labels are not drawn";
    return true;
}


float clamp_render_scale(float scale) {
    if (!std::isfinite(scale) || scale <= kAutoRenderScale) return kAutoRenderScale;
    return std::clamp(scale, kMinRenderScale, kMaxRenderScale);
}

bool is_software_renderer(const std::string& gl_renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (gl_renderer.find(name) != std::string::npos) return true;
    return false;
}

float software_render_scale(int height) {
    const int parts = std::max(2, (height + kSoftwareSceneRows - 1) / kSoftwareSceneRows);
    return 1.0f / static_cast<float>(parts);
}

void Renderer::set_render_scale(float scale) { wanted_scale_ = clamp_render_scale(scale); }

float Renderer::render_scale(int height) const {
    if (wanted_scale_ != kAutoRenderScale) return wanted_scale_;
    return software_ ? software_render_scale(height) : 1.0f;
}

Renderer::~Renderer() { release_scene_target(); }

void Renderer::release_scene_target() {
    if (!gl.DeleteFramebuffers) return;  // no context was ever made
    if (scene_framebuffer_) gl.DeleteFramebuffers(1, &scene_framebuffer_);
    if (scene_color_) gl.DeleteTextures(1, &scene_color_);
    if (scene_depth_) gl.DeleteRenderbuffers(1, &scene_depth_);
    scene_framebuffer_ = scene_color_ = scene_depth_ = 0;
    target_width_ = target_height_ = 0;
}

bool Renderer::scene_target(int width, int height) {
    if (target_failed_) return false;
    if (scene_framebuffer_ && width == target_width_ && height == target_height_) return true;
    release_scene_target();
    gl.GenTextures(1, &scene_color_);
    gl.BindTexture(GL_TEXTURE_2D, scene_color_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.GenRenderbuffers(1, &scene_depth_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, scene_depth_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl.GenFramebuffers(1, &scene_framebuffer_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, scene_framebuffer_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene_color_, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene_depth_);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!complete) {
        release_scene_target();
        target_failed_ = true;
        std::fprintf(stderr, "shiftbot: the driver gives the scene no framebuffer of its own; it is drawn into the "
                             "window's, which has no depth buffer: shapes may show through each other\n");
        return false;
    }
    target_width_ = width;
    target_height_ = height;
    return true;
}

void Renderer::render(Engine& engine, int width, int height) {
    const int ui_width = engine.service<UiSystem>().screen_width();
    const int ui_height = engine.service<UiSystem>().screen_height();
    UiPainter painter(engine, &font_);
    painter.paint(backdrop_list_, UiLayer::Backdrop);
    const bool backdrop = !backdrop_list_.vertices.empty();
    // Behind a backdrop (the menus) the scene is drawn at full size, so the picture stays as
    // sharp as the menu over it. Rounded up, so a scale never loses the last row or column of
    // the picture (the small margin keeps 0.5 x 1280 at 640, and a third of 1080 at 360,
    // whatever the float rounding).
    const float scale = backdrop ? 1.0f : render_scale(height);
    int w = std::max(1, static_cast<int>(std::ceil(static_cast<float>(width) * scale - 0.01f)));
    int h = std::max(1, static_cast<int>(std::ceil(static_cast<float>(height) * scale - 0.01f)));
    // The scene always goes through a framebuffer of its own, which holds the depth buffer:
    // the window's has none, and a software rasteriser fills a framebuffer without one (the
    // stretched picture, the UI) faster.
    GLint window_framebuffer = 0;
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window_framebuffer);
    const bool own_target = scene_target(w, h);
    if (own_target) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, scene_framebuffer_);
    } else {
        w = width;
        h = height;
    }
    if (backdrop) {
        // A backdrop takes the sky's place: the scene's shapes stand in front of it.
        scene_.clear(engine, w, h);
        ui_.draw(backdrop_list_, w, h, ui_width, ui_height, false);
        scene_.draw(engine, w, h, false);
    } else {
        scene_.draw(engine, w, h);
    }
    if (own_target) {
        // Stretched over the whole window, which it covers: nothing to clear. A whole multiple
        // (the automatic scales of a software rasteriser) is stretched by repeating pixels: as sharp as the
        // scene's own pixels, and on a software rasteriser a fifth cheaper than blending
        // neighbours, which other sizes need.
        const bool whole = width % w == 0 && height % h == 0;
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, scene_framebuffer_);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window_framebuffer));
        gl.BlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, whole ? GL_NEAREST : GL_LINEAR);
        gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_framebuffer));
        gl.Viewport(0, 0, width, height);
    }
    scene_width_ = w;
    scene_height_ = h;
    painter.paint(ui_list_, UiLayer::Overlay);
    ui_.draw(ui_list_, width, height, ui_width, ui_height);
}

std::vector<unsigned char> Renderer::read_pixels(int width, int height) const {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    gl.Finish();
    // Rows without padding, as the vector's size and the row stride below assume.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom; pictures start at the top.
    const size_t row = static_cast<size_t>(width) * 4;
    // Swaps each row with its mirror image. With a height of 5, rows 0 and 4 and rows 1 and 3
    // change places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + 1) * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height - 1 - y) * row));
    // The framebuffer may keep alpha below 1 where see-through UI was blended; a picture of
    // the screen is opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

bool write_png(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
               std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no picture to write to " + path;
        return false;
    }
    std::string png;
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) || png.empty()) {
        error = "cannot encode the picture for " + path;
        return false;
    }
    // Into a file of its own beside the picture, renamed into place once it is whole: a full
    // disk leaves nothing under the picture's name.
    std::string part = path + ".part-XXXXXX";
    const int fd = mkstemp(part.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    int failure = 0;
    while (done < png.size()) {
        const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (failure == 0 && fchmod(fd, 0644) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && std::rename(part.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        std::remove(part.c_str());
        error = "cannot write " + path + ": " + std::strerror(failure);
        return false;
    }
    return true;
}
