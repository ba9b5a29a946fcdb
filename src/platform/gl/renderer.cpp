#include "platform/gl/renderer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    const char* missing = nullptr;
    if (!load_gl_api(missing)) {
        error = std::string("OpenGL lacks ") + missing;
        return false;
    }
    const auto* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    gl_description_ = std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
    if (!scene_.init(error) || !ui_.init(error)) return false;
    const std::string path = Font::find_system_font();
    if (path.empty())
        font_error_ = "no font found (install fonts-dejavu-core or set SHIFTBOT_FONT): labels are not drawn";
    else if (!font_.load(path, font_error_))
        font_error_ += ": labels are not drawn";
    return true;
}

void Renderer::render(int width, int height) {
    int ui_width = width, ui_height = height;
    if (Engine::exists()) {
        ui_width = Engine::current().service<UiSystem>().screen_width();
        ui_height = Engine::current().service<UiSystem>().screen_height();
    }
    UiPainter painter(&font_);
    painter.paint(backdrop_list_, UiLayer::Backdrop);
    if (backdrop_list_.vertices.empty()) {
        scene_.draw(width, height);
    } else {
        // A backdrop takes the sky's place: the scene's shapes stand in front of it.
        scene_.clear(width, height);
        ui_.draw(backdrop_list_, width, height, ui_width, ui_height, false);
        scene_.draw(width, height, false);
    }
    painter.paint(ui_list_, UiLayer::Overlay);
    ui_.draw(ui_list_, width, height, ui_width, ui_height);
}

std::vector<unsigned char> Renderer::read_pixels(int width, int height) const {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    gl.Finish();
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom; pictures start at the top.
    const size_t row = static_cast<size_t>(width) * 4;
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
