/*
 * Declares one list of GL calls and expands it into a table of function pointers. load_gl_api
 * expands the same list again to look up each name, so the table's members and the names loaded
 * can't drift apart. The order matters: a context is made current, load_gl_api fills the shared
 * object `gl`, and only then can build_gl_program and the drawing code call through it. Before
 * that the pointers are null, which Renderer::release_scene_target uses to tell that it has
 * nothing to delete.
 */
#pragma once
// The OpenGL 3.3 core calls the renderer uses, loaded through SDL once a context is current.
// Calls go through the table `gl` (gl.DrawArrays(...)), so nothing links against libGL and the
// same code runs on a desktop driver, on EGL off-screen, and on Mesa's software renderer.

#include <string>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // a page has WebGL 2: the OpenGL ES 3.0 calls, under the same names
#else
#include <GL/glcorearb.h>
#endif

// Each row gives a pointer type and a call's name without its gl prefix; X is a macro supplied
// where the list is expanded. From X(PFNGLCLEARPROC, Clear), GlApi gets the member `PFNGLCLEARPROC
// Clear = nullptr;` and load_gl_api stores the address found for "glClear" in gl.Clear. A new call
// needs just one more row. Its type must fit its name, since the loader casts the address to that
// type unchecked. Every row is required: one failed lookup makes load_gl_api return false, and
// Renderer::init stops there.
#define SHIFTBOT_GL_FUNCTIONS(X)                                   \
    X(PFNGLGETSTRINGPROC, GetString)                               \
    X(PFNGLGETERRORPROC, GetError)                                 \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                           \
    X(PFNGLCLEARPROC, Clear)                                       \
    X(PFNGLCLEARCOLORPROC, ClearColor)                             \
    X(PFNGLVIEWPORTPROC, Viewport)                                 \
    X(PFNGLENABLEPROC, Enable)                                     \
    X(PFNGLDISABLEPROC, Disable)                                   \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                               \
    X(PFNGLDEPTHMASKPROC, DepthMask)                               \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                               \
    X(PFNGLCULLFACEPROC, CullFace)                                 \
    X(PFNGLFRONTFACEPROC, FrontFace)                               \
    X(PFNGLREADPIXELSPROC, ReadPixels)                             \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                             \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                           \
    X(PFNGLFINISHPROC, Finish)                                     \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                   \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)             \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                             \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                             \
    X(PFNGLBUFFERDATAPROC, BufferData)                             \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                       \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                       \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)   \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)           \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)           \
    X(PFNGLCREATESHADERPROC, CreateShader)                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                           \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                 \
    X(PFNGLDELETESHADERPROC, DeleteShader)                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                       \
    X(PFNGLATTACHSHADERPROC, AttachShader)                         \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                           \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)               \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                       \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)             \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                               \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                               \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                               \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv)                             \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                 \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                             \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)       \
    X(PFNGLGENTEXTURESPROC, GenTextures)                           \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                           \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                             \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                       \
    X(PFNGLTEXPARAMETERIVPROC, TexParameteriv)                     \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                     \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                       \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                   \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                   \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)     \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                 \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)           \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)           \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

// Holds one pointer per row of the list, named so that gl.Clear(...) reads like the GL function it
// reaches.
struct GlApi {
// The semicolon belongs to the macro because the list puts nothing between its rows. The null
// default marks a call as not loaded yet.
#define SHIFTBOT_GL_DECLARE(type, name) type name = nullptr;
    SHIFTBOT_GL_FUNCTIONS(SHIFTBOT_GL_DECLARE)
#undef SHIFTBOT_GL_DECLARE
};

// Defined once in gl_api.cpp and shared by all code that includes this header, so one load serves
// every caller. After a failed load it can be partly filled.
extern GlApi gl;

// Loads every call of the table from the current context; false, naming the first missing
// call in missing, if the driver lacks one.
bool load_gl_api(const char*& missing);

// Compiles and links a vertex and fragment shader pair; 0 with the compiler's log in error.
GLuint build_gl_program(const char* vertex_source, const char* fragment_source, std::string& error);
