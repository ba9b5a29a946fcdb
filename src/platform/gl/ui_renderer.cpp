#include "platform/gl/ui_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>

namespace {

// Maps UI pixels, with y growing downwards, to clip space, where y grows upwards. On an 800 x 600
// screen, the point (200, 150) becomes x = 200 / 800 * 2 - 1 = -0.5 and y = 1 - 150 / 600 * 2 =
// 0.5.
const char* kUiVertexShader = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

const char* kUiFragmentShader = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 frag_color;
void main() { frag_color = texture(u_texture, v_uv) * v_color; }
)";

// For plain quads (the white texture): the same colour without a texture read per pixel.
const char* kUiPlainFragmentShader = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
void main() { frag_color = v_color; }
)";

}  // namespace

UiRenderer::~UiRenderer() {
    if (!gl.DeleteProgram) return;
    for (auto& [key, texture] : textures_) gl.DeleteTextures(1, &texture.id);
    gl.DeleteTextures(1, &white_);
    gl.DeleteTextures(1, &marker_);
    for (GpuList& list : lists_) {
        gl.DeleteBuffers(1, &list.vertex_buffer);
        gl.DeleteVertexArrays(1, &list.vertex_array);
    }
    gl.DeleteProgram(program_);
    gl.DeleteProgram(plain_program_);
}

bool UiRenderer::init(std::string& error) {
    program_ = build_gl_program(kUiVertexShader, kUiFragmentShader, error);
    if (!program_) return false;
    plain_program_ = build_gl_program(kUiVertexShader, kUiPlainFragmentShader, error);
    if (!plain_program_) return false;
    const unsigned char white[4] = {255, 255, 255, 255};
    white_ = upload(1, 1, white, false, 0);
    marker_ = make_marker();
    return true;
}

GLuint UiRenderer::make_marker() {
    // A disc filling the square, its outer third the UI's dark rim colour; edges smoothed
    // over a texel. Tinted by the vertex colour, the inside takes the colour and the rim stays
    // dark.
    constexpr int kSize = 32;
    constexpr float kOuter = kSize * 0.5f, kInner = kOuter * 0.68f;
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float d = std::hypot(float(x) + 0.5f - kOuter, float(y) + 0.5f - kOuter);
            const float inside = std::clamp(kInner - d + 0.5f, 0.0f, 1.0f);
            const float cover = std::clamp(kOuter - d, 0.0f, 1.0f);
            unsigned char* p = &pixels[size_t(y * kSize + x) * 4];
            const float rim[3] = {0.02f, 0.03f, 0.05f};
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(255.0f * (inside + (1.0f - inside) * rim[c]));
            p[3] = static_cast<unsigned char>(255.0f * cover * (inside + (1.0f - inside) * 0.8f));
        }
    const GLuint id = upload(kSize, kSize, pixels.data(), false, 0);
    last_upload_bytes_ = 0;  // made once, not a frame's upload
    return id;
}

GLuint UiRenderer::upload(int width, int height, const unsigned char* pixels, bool alpha_only, GLuint existing) {
    GLuint id = existing;
    if (!id) gl.GenTextures(1, &id);
    last_upload_bytes_ += size_t(width) * size_t(height) * (alpha_only ? 1 : 4);
    gl.BindTexture(GL_TEXTURE_2D, id);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    // WebGL has no texture swizzle: coverage goes up as white with that alpha.
    std::vector<unsigned char> expanded;
    if (alpha_only) {
        expanded.assign(size_t(width) * size_t(height) * 4, 255);
        const auto* coverage = static_cast<const unsigned char*>(pixels);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) expanded[i * 4 + 3] = coverage[i];
        pixels = expanded.data();
    }
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
#else
    if (alpha_only) {
        // Coverage in the red channel, read as white with that alpha.
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        gl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
#endif
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

GLuint UiRenderer::texture_for(const UiTextureKey& key) {
    switch (key.kind) {
        case UiTextureKey::Kind::White: return white_;
        case UiTextureKey::Kind::Marker: return marker_;
        case UiTextureKey::Kind::Font: {
            GpuTexture& slot = textures_[key.font];
            slot.used = true;
            if (slot.revision != key.font->revision) {
                slot.id = upload(key.font->width, key.font->height, key.font->alpha.data(), true, slot.id);
                slot.revision = key.font->revision;
            }
            return slot.id;
        }
        case UiTextureKey::Kind::Picture: {
            // Keyed by the picture's address; the weak pointer tells a reused address apart.
            GpuTexture& slot = textures_[key.picture.get()];
            slot.used = true;
            const Texture2D& picture = *key.picture;
            if (slot.source.lock() != key.picture || slot.width != picture.width || slot.height != picture.height) {
                slot.id = upload(picture.width, picture.height, picture.rgba.data(), false, slot.id);
                slot.source = key.picture;
                slot.width = picture.width;
                slot.height = picture.height;
            }
            return slot.id;
        }
    }
    return white_;
}

UiRenderer::GpuList& UiRenderer::gpu_list_for(const UiDrawList& list) {
    for (GpuList& gpu : lists_)
        if (gpu.list == &list) return gpu;
    if (lists_.size() < kGpuLists) {
        GpuList& gpu = lists_.emplace_back();
        gl.GenVertexArrays(1, &gpu.vertex_array);
        gl.BindVertexArray(gpu.vertex_array);
        gl.GenBuffers(1, &gpu.vertex_buffer);
        gl.BindBuffer(GL_ARRAY_BUFFER, gpu.vertex_buffer);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, position)));
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, color)));
        gl.BindVertexArray(0);
        gpu.list = &list;
        return gpu;
    }
    // A list not seen lately takes the buffer of the one drawn longest ago, contents and all:
    // whatever still matches is not sent again.
    GpuList* oldest = &lists_[0];
    for (GpuList& gpu : lists_)
        if (gpu.last_used < oldest->last_used) oldest = &gpu;
    oldest->list = &list;
    return *oldest;
}

namespace {
// Bit for bit: what the buffer holds is exactly what would be sent.
static_assert(sizeof(UiVertex) == 8 * sizeof(float), "UiVertex has no padding");
bool same_vertex(const UiVertex& a, const UiVertex& b) { return std::memcmp(&a, &b, sizeof(UiVertex)) == 0; }
}  // namespace

void UiRenderer::send_changes(GpuList& gpu, const std::vector<UiVertex>& vertices) {
    gl.BindBuffer(GL_ARRAY_BUFFER, gpu.vertex_buffer);
    const size_t count = vertices.size();
    if (count > gpu.capacity) {
        gpu.capacity = std::max(count + count / 2, size_t(1024));
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.capacity * sizeof(UiVertex)), nullptr, GL_DYNAMIC_DRAW);
        gpu.held.clear();  // the new buffer holds nothing yet
    }
    // Runs of changed vertices; runs closer than a few vertices go as one.
    constexpr size_t kJoin = 12;
    const size_t held = gpu.held.size();
    size_t i = 0;
    while (i < count) {
        if (i < held && same_vertex(gpu.held[i], vertices[i])) {
            ++i;
            continue;
        }
        const size_t first = i;
        size_t last = i;
        for (++i; i < count && i - last <= kJoin; ++i)
            if (i >= held || !same_vertex(gpu.held[i], vertices[i])) last = i;
        const size_t run = last + 1 - first;
        gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(UiVertex)),
                         static_cast<GLsizeiptr>(run * sizeof(UiVertex)), vertices.data() + first);
        last_upload_bytes_ += run * sizeof(UiVertex);
        i = last + 1;
    }
    gpu.held.assign(vertices.begin(), vertices.end());
}

void UiRenderer::draw(const UiDrawList& list, int width, int height, int ui_width, int ui_height, bool last_of_frame) {
    if (!frame_open_) {
        ++frames_;
        last_draw_calls_ = 0;
        last_upload_bytes_ = 0;
        for (auto& [key, texture] : textures_) texture.used = false;
    }
    frame_open_ = !last_of_frame;
    draw_list(list, width, height, ui_width, ui_height);
    if (frame_open_) return;  // only the frame's last list frees pictures
    // Pictures the game no longer shows are freed, so rotating promotion icons do not pile up.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!it->second.used && it->second.revision < 0) {
            gl.DeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void UiRenderer::draw_list(const UiDrawList& list, int width, int height, int ui_width, int ui_height) {
    if (!list.vertices.empty()) {
        gl.Viewport(0, 0, width, height);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (GLuint program : {plain_program_, program_}) {
            gl.UseProgram(program);
            gl.Uniform2f(gl.GetUniformLocation(program, "u_screen"), static_cast<float>(ui_width),
                         static_cast<float>(ui_height));
        }
        gl.Uniform1i(gl.GetUniformLocation(program_, "u_texture"), 0);
        gl.ActiveTexture(GL_TEXTURE0);
        GpuList& gpu = gpu_list_for(list);
        gpu.last_used = frames_;
        gl.BindVertexArray(gpu.vertex_array);
        send_changes(gpu, list.vertices);
        GLuint in_use = program_;
        bool unblended = false;
        for (const UiDrawCommand& command : list.commands) {
            if (command.vertex_count == 0) continue;
            const bool plain = command.texture.kind == UiTextureKey::Kind::White;
            if (GLuint wanted = plain ? plain_program_ : program_; wanted != in_use) {
                gl.UseProgram(wanted);
                in_use = wanted;
            }
            if (!plain) gl.BindTexture(GL_TEXTURE_2D, texture_for(command.texture));
            // Opaque plain quads need no blending, which a software rasteriser does per pixel;
            // the picture is the same.
            bool opaque = plain;
            for (uint32_t v = command.first_vertex; opaque && v < command.first_vertex + command.vertex_count; ++v)
                opaque = list.vertices[v].color.a >= 1.0f;
            if (opaque != unblended) {
                if (opaque) gl.Disable(GL_BLEND);
                else gl.Enable(GL_BLEND);
                unblended = opaque;
            }
            gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(command.first_vertex), static_cast<GLsizei>(command.vertex_count));
            ++last_draw_calls_;
        }
        gl.BindVertexArray(0);
        gl.Disable(GL_BLEND);
    }
}
