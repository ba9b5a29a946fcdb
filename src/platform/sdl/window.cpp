#include "platform/sdl/window.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/scene/engine.h"
#include "platform/sdl/desktop_x11.h"
#include "platform/systems/control_binding.h"
#include "platform/systems/pictures.h"
#include "platform/systems/ui.h"

namespace {

// Pins the OpenGL driver libraries that the context loaded, so they stay mapped until the
// process ends: windows are opened again and again (tests, screenshots) and the driver keeps
// a few start-up allocations that the leak checker can only attribute while it is mapped.
void keep_gl_driver_loaded() {
#ifndef __EMSCRIPTEN__  // a page loads no driver libraries
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* path = info->dlpi_name;
            if (path && *path &&
                (std::strstr(path, "/dri/") || std::strstr(path, "libEGL_mesa") || std::strstr(path, "libGLX_mesa") ||
                 std::strstr(path, "libgallium") || std::strstr(path, "libglapi") || std::strstr(path, "libLLVM")))
                dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);  // the extra handle is never closed
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

Window::~Window() { close(); }

void Window::set_icon(const std::string& path) {
    // A missing icon is not worth a failed launch: the desktop entry's icon still shows.
    std::string error;
    const std::shared_ptr<Texture2D> icon = load_picture_file(path, error);
    if (!icon) {
        std::fprintf(stderr, "shiftbot: window icon: %s\n", error.c_str());
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height, 32,
                                                              icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
}

bool Window::display_available() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool Window::open(Engine& engine, const WindowOptions& options, std::string& error) {
    close();
    engine_ = &engine;
    offscreen_ = options.offscreen;
    // The first window of the process picks the video driver; later ones share it.
    if (offscreen_ && !SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Touch screens also send mouse events; we read the fingers ourselves.
    // SDL reads the class from the environment when the video starts; one the user set wins.
    if (!options.app_id.empty()) {
        setenv("SDL_VIDEO_X11_WMCLASS", options.app_id.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.app_id.c_str(), 0);
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the video: ") + SDL_GetError();
        return false;
    }
    // Without a display SDL may fall back to its off-screen driver on its own: that is not a
    // window the player can see.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!offscreen_ && driver && std::strcmp(driver, "offscreen") == 0) {
        error = "no display to open a window on";
        close();
        return false;
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2, which is OpenGL ES 3.0; the canvas fills the page, whose style sizes it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws the scene into a framebuffer of its own, with the depth buffer; the
    // window's takes only the finished picture and the UI, which need none.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (offscreen_) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        close();
        return false;
    }
    if (!offscreen_ && !options.icon_file.empty()) set_icon(options.icon_file);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
#ifdef __EMSCRIPTEN__
        error = std::string("no WebGL 2 context: ") + SDL_GetError();
#else
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
#endif
        close();
        return false;
    }
#ifdef __EMSCRIPTEN__
    vsync_ = true;  // the browser calls each frame at the display's refresh
#else
    vsync_ = !offscreen_ && options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync_) SDL_GL_SetSwapInterval(0);
#endif
    keep_gl_driver_loaded();
    renderer_ = std::make_unique<Renderer>();
    if (!renderer_->init(error)) {
        close();
        return false;
    }
    renderer_->set_render_scale(options.render_scale);
    // Not the developer log: a replay without a window must write the same log.
    if (!renderer_->font_error().empty()) std::fprintf(stderr, "shiftbot: %s\n", renderer_->font_error().c_str());
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
    if (options.fullscreen) toggle_fullscreen();
    update_size();
    return true;
}

void Window::close() {
    renderer_.reset();  // its GL objects go while the context still exists
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // The video stays initialised for the rest of the process: shutting it down unloads the
    // OpenGL driver, whose few start-up allocations then read as leaks of an unknown module,
    // and a later window (the next test, a screenshot) would load it all again.
}

int Window::refresh_rate() const {
    if (!window_) return 0;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void Window::update_size() {
#ifdef __EMSCRIPTEN__
    // The browser's own full screen (the page's control, Escape) is what counts.
    fullscreen_ = EM_ASM_INT({ return (document.fullscreenElement || document.webkitFullscreenElement) ? 1 : 0; }) != 0;
#endif
    SDL_GetWindowSizeInPixels(window_, &width_, &height_);
    if (engine_) engine_->service<UiSystem>().set_screen_size(width_, height_);
}

bool Window::poll_events(CommandPacer& commands) {
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        track_hover(event);
        switch (event.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) update_size();
                break;
            case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(event.cdevice.which); break;
            case SDL_KEYDOWN:
                if (key_does(DeviceInput::key_of(event.key.keysym), DeviceAction::FullScreen)) {
                    if (!event.key.repeat) toggle_fullscreen();
                    break;
                }
                [[fallthrough]];
            default: {
                int w = width_, h = height_;
                if (window_) SDL_GetWindowSize(window_, &w, &h);
                device_.handle(event, {static_cast<float>(w), static_cast<float>(h)},
                               {static_cast<float>(engine_->service<UiSystem>().screen_width()),
                                static_cast<float>(engine_->service<UiSystem>().screen_height())},
                               commands, &engine_->service<UiSystem>());
                break;
            }
        }
    }
    return open;
}

void Window::track_hover(const SDL_Event& event) {
    if (!engine_) return;
    UiSystem& ui = engine_->service<UiSystem>();
    if (event.type == SDL_MOUSEMOTION && event.motion.which != SDL_TOUCH_MOUSEID) {
        int w = width_, h = height_;
        if (window_) SDL_GetWindowSize(window_, &w, &h);
        ui.set_hover_point({static_cast<float>(event.motion.x) * static_cast<float>(ui.screen_width()) / static_cast<float>(std::max(w, 1)),
                            static_cast<float>(event.motion.y) * static_cast<float>(ui.screen_height()) / static_cast<float>(std::max(h, 1))});
    } else if ((event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) ||
               event.type == SDL_FINGERDOWN) {
        ui.clear_hover_point();  // gone, or a touch screen: nothing hovers
    }
}

void Window::render() {
    if (!window_) return;
    renderer_->render(*engine_, width_, height_);
}

void Window::present() {
    if (!window_) return;
    render();
    SDL_GL_SwapWindow(window_);
}

std::vector<unsigned char> Window::capture(int& width, int& height) {
    width = width_;
    height = height_;
    if (!window_) return {};
    render();
    return renderer_->read_pixels(width_, height_);
}

bool Window::screenshot(const std::string& path, std::string& error) {
    if (!window_) {
        error = "no window to take a screenshot of";
        return false;
    }
    int w = 0, h = 0;
    const std::vector<unsigned char> pixels = capture(w, h);
    return write_png(path, w, h, pixels, error);
}

void Window::toggle_fullscreen() {
    if (!window_ || offscreen_) return;
    fullscreen_ = !fullscreen_;
#ifdef __EMSCRIPTEN__
    // The whole page goes full screen, so its canvas keeps filling it and SDL follows the
    // resize. The browser allows it shortly after a click or key only; a refusal changes nothing.
    EM_ASM({
        var page = document.documentElement;
        var request = page.requestFullscreen || page.webkitRequestFullscreen;
        var leave = document.exitFullscreen || document.webkitExitFullscreen;
        try {
            var done = $0 ? (request && request.call(page)) : (leave && leave.call(document));
            if (done && done.catch) done.catch(function() {});
        } catch (e) {
        }
    }, fullscreen_);
    return;
#endif
    if (cover_ || (fullscreen_ && !manager_does_fullscreen(window_))) {
        cover_display(fullscreen_);
    } else {
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    update_size();
}

void Window::cover_display(bool cover) {
    // No manager to ask: the window itself goes borderless over the whole display, and back
    // where it was. SDL follows the real size from the server's answer, so the layout does.
    if (cover) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_Rect bounds;
        const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
        if (SDL_GetDisplayBounds(display, &bounds) != 0) {
            fullscreen_ = false;
            return;
        }
        cover_ = true;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_RaiseWindow(window_);
    } else {
        cover_ = false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
}
