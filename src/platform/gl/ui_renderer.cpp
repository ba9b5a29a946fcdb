#include "platform/gl/ui_renderer.h"

#include <cstddef>

namespace {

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
    gl.DeleteBuffers(1, &vertex_buffer_);
    gl.DeleteVertexArrays(1, &vertex_array_);
    gl.DeleteProgram(program_);
    gl.DeleteProgram(plain_program_);
}

bool UiRenderer::init(std::string& error) {
    program_ = build_gl_program(kUiVertexShader, kUiFragmentShader, error);
    if (!program_) return false;
    plain_program_ = build_gl_program(kUiVertexShader, kUiPlainFragmentShader, error);
    if (!plain_program_) return false;
    gl.GenVertexArrays(1, &vertex_array_);
    gl.BindVertexArray(vertex_array_);
    gl.GenBuffers(1, &vertex_buffer_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    gl.BindVertexArray(0);
    const unsigned char white[4] = {255, 255, 255, 255};
    white_ = upload(1, 1, white, false, 0);
    return true;
}

GLuint UiRenderer::upload(int width, int height, const unsigned char* pixels, bool alpha_only, GLuint existing) {
    GLuint id = existing;
    if (!id) gl.GenTextures(1, &id);
    last_upload_bytes_ += size_t(width) * size_t(height) * (alpha_only ? 1 : 4);
    gl.BindTexture(GL_TEXTURE_2D, id);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (alpha_only) {
        // Coverage in the red channel, read as white with that alpha.
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        gl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

GLuint UiRenderer::texture_for(const UiTextureKey& key) {
    switch (key.kind) {
        case UiTextureKey::Kind::White: return white_;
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

void UiRenderer::draw(const UiDrawList& list, int width, int height, int ui_width, int ui_height, bool last_of_frame) {
    if (!frame_open_) {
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
        gl.BindVertexArray(vertex_array_);
        gl.BindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                      list.vertices.data(), GL_STREAM_DRAW);
        last_upload_bytes_ += list.vertices.size() * sizeof(UiVertex);
        GLuint in_use = program_;
        for (const UiDrawCommand& command : list.commands) {
            if (command.vertex_count == 0) continue;
            const bool plain = command.texture.kind == UiTextureKey::Kind::White;
            if (GLuint wanted = plain ? plain_program_ : program_; wanted != in_use) {
                gl.UseProgram(wanted);
                in_use = wanted;
            }
            if (!plain) gl.BindTexture(GL_TEXTURE_2D, texture_for(command.texture));
            gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(command.first_vertex), static_cast<GLsizei>(command.vertex_count));
            ++last_draw_calls_;
        }
        gl.BindVertexArray(0);
        gl.Disable(GL_BLEND);
    }
}
