// F11 in a real X window on a bare X server (no window manager to ask): the window covers the
// display and comes back, and the UI is laid out for the size the server gives it.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/sdl/desktop_x11.h"
#include "platform/sdl/window.h"
#include "platform/systems/input_command.h"
#include "platform/systems/ui.h"

extern char** environ;

namespace {

// A program of ours, ended by its id.
struct Child {
    pid_t pid = -1;
    ~Child() { stop(); }
    // Its output goes nowhere: the servers' chatter is not the test's.
    bool start(std::vector<std::string> args, posix_spawn_file_actions_t* actions = nullptr) {
        posix_spawn_file_actions_t quiet;
        if (!actions) {
            posix_spawn_file_actions_init(&quiet);
            actions = &quiet;
        }
        posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const bool started = posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0;
        if (actions == &quiet) posix_spawn_file_actions_destroy(&quiet);
        return started;
    }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// Xvfb picks a free display and writes its number to the pipe.
std::string start_x_server(Child& server, int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const bool started = server.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (started && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

struct Sizes {
    int ui_width, ui_height, sdl_width, sdl_height, server_width, server_height;
};

Sizes sizes(Window& window, Engine& engine) {
    Sizes s{};
    s.ui_width = engine.service<UiSystem>().screen_width();
    s.ui_height = engine.service<UiSystem>().screen_height();
    SDL_GetWindowSizeInPixels(window.sdl_window(), &s.sdl_width, &s.sdl_height);
    server_window_size(window.sdl_window(), s.server_width, s.server_height);
    return s;
}

// Reads the window's events until the server's size is the one wanted and the UI has it,
// within a bound: the server and the manager answer in their own time.
Sizes settle(Window& window, Engine& engine, int width, int height) {
    CommandPacer commands;
    Sizes s{};
    for (int i = 0; i < 100; ++i) {
        SDL_WaitEventTimeout(nullptr, 20);
        window.poll_events(commands);
        s = sizes(window, engine);
        if (s.server_width == width && s.server_height == height && s.ui_width == width && s.ui_height == height) break;
    }
    return s;
}

void expect_size(const Sizes& s, int width, int height) {
    EXPECT_EQ(s.server_width, width);
    EXPECT_EQ(s.server_height, height);
    EXPECT_EQ(s.sdl_width, width);
    EXPECT_EQ(s.sdl_height, height);
    EXPECT_EQ(s.ui_width, width);
    EXPECT_EQ(s.ui_height, height);
}

TEST(FullScreen, F11WithoutAWindowManagerCoversTheDisplayAndComesBack) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "the video is already started in this process";
    Child server;
    const std::string display = start_x_server(server, 1600, 900);
    if (display.empty()) GTEST_SKIP() << "no Xvfb to start: scripts/setup installs it";
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // No session bus comes with this display: the bus library's try at starting one for it
    // keeps an allocation the leak checker reports.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

    Engine engine(60);
    Window window;
    WindowOptions options;
    options.vsync = false;
    std::string error;
    ASSERT_TRUE(window.open(engine, options, error)) << error;
    expect_size(settle(window, engine, 1280, 720), 1280, 720);
    EXPECT_FALSE(manager_does_fullscreen(window.sdl_window()));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        window.toggle_fullscreen();
        EXPECT_TRUE(window.fullscreen());
        expect_size(settle(window, engine, 1600, 900), 1600, 900);
        window.toggle_fullscreen();
        EXPECT_FALSE(window.fullscreen());
        expect_size(settle(window, engine, 1280, 720), 1280, 720);
    }
    window.close();
    server.stop();
}

}  // namespace
