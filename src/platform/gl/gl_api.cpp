/*
 * Fills the function table `gl` and turns GLSL source into linked programs. load_gl_api has to
 * succeed first, with a context current, because compile and build_gl_program call through the
 * table's pointers. Failures come back as false or 0 plus a text, and GL objects made on the way
 * are deleted before returning.
 */
#include "platform/gl/gl_api.h"

#include <SDL2/SDL.h>

#include <cstring>

GlApi gl;

bool load_gl_api(const char*& missing) {
    missing = nullptr;
// A failed lookup doesn't stop the loading: missing keeps the first absent name, a literal that
// outlives the call, while the later pointers are still filled.
#define SHIFTBOT_GL_LOAD(type, name)                                          \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));      \
    if (!gl.name && !missing) missing = "gl" #name;
    SHIFTBOT_GL_FUNCTIONS(SHIFTBOT_GL_LOAD)
#undef SHIFTBOT_GL_LOAD
    return missing == nullptr;
}

namespace {

GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = gl.CreateShader(kind);
#ifdef __EMSCRIPTEN__
    // The shaders are written for 3.3 core; WebGL 2 takes the same text as GLSL ES 3.00,
    // which needs its precisions said.
    static const char kDesktopVersion[] = "#version 330 core";
    std::string es_source = source;
    // rfind at position 0 is a starts-with test, so a source with another first line passes
    // unchanged.
    if (es_source.rfind(kDesktopVersion, 0) == 0)
        es_source.replace(0, std::strlen(kDesktopVersion),
                          "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;");
    // Points into es_source, which must stay alive until ShaderSource has copied the text.
    source = es_source.c_str();
#endif
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[2048] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
    gl.DeleteShader(shader);
    return 0;
}

}  // namespace

GLuint build_gl_program(const char* vertex_source, const char* fragment_source, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, error);
    if (!fs) {
        gl.DeleteShader(vs);
        return 0;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    // While attached, the shaders are only marked for deletion; GL frees them with the program, so
    // the link failure below deletes just the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[2048] = {};
    gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    gl.DeleteProgram(program);
    return 0;
}
