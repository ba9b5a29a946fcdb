#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, on a display or off-screen
// (SDL's "offscreen" video driver renders through EGL without any display, for tests and CI).

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "platform/gl/renderer.h"
#include "platform/sdl/device_input.h"

class Engine;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool offscreen = false;   // no display: draw into an off-screen surface
    bool vsync = true;        // where the driver offers it
    bool fullscreen = false;
    float render_scale = kAutoRenderScale;  // the 3D scene's share of the resolution
    bool sound_off_screen = false;  // an off-screen window opens the sound too (measurements)
    std::string title = "Shiftbot";
    // The window's class (X11 WM_CLASS, Wayland app id): the desktop entry's StartupWMClass
    // names the same, so docks match the window to its launcher.
    std::string app_id = "dev.shiftbot.shiftbot";
    std::string icon_file;  // a PNG the window shows as its icon; "" : none
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // True when an X11 or Wayland display is there to open a window on.
    static bool display_available();

    // Opens the window and its renderer and feeds the screen size to the engine's UI; false
    // with a reason (no display, no OpenGL 3.3) and nothing left open.
    bool open(Engine& engine, const WindowOptions& options, std::string& error);
    void close();
    bool is_open() const { return window_ != nullptr; }
    // Shows the PNG at path as the window's icon; a picture that can't be read is one line.
    void set_icon(const std::string& path);
    bool offscreen() const { return offscreen_; }
    // Whether swapping waits for the display's refresh.
    bool vsync() const { return vsync_; }
    // The display's refresh rate in Hz, 0 if unknown.
    int refresh_rate() const;

    // Reads every pending SDL event: window events here (resize, close, F11 full screen),
    // input into commands for the pacer. Returns false once the player closed the window.
    bool poll_events(CommandPacer& commands);

    // Draws the engine's current frame into the back buffer.
    void render();
    // Draws and shows the frame.
    void present();
    // Draws the current frame and writes it as a PNG; false with a reason.
    bool screenshot(const std::string& path, std::string& error);
    // The current frame's pixels (RGBA, rows from the top) and size.
    std::vector<unsigned char> capture(int& width, int& height);

    // Full screen and back (F11): the desktop's full screen, or where no window manager
    // offers one (a bare X server), the window made to cover the display.
    void toggle_fullscreen();
    bool fullscreen() const { return fullscreen_; }
    SDL_Window* sdl_window() const { return window_; }
    // The framebuffer's size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    Renderer& renderer() { return *renderer_; }

private:
    void update_size();
    void cover_display(bool cover);
    // The mouse's place for the buttons' hover look (no input: nothing records it).
    void track_hover(const SDL_Event& event);

    Engine* engine_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    DeviceInput device_;
    bool offscreen_ = false, vsync_ = false, fullscreen_ = false;
    bool cover_ = false;     // full screen by covering the display ourselves
    SDL_Rect windowed_{};    // where the window was before it covered the display
    int width_ = 0, height_ = 0;
};
