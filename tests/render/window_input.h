#pragma once
// Device input as SDL delivers it, made up by tests, and a window session whose input is
// recorded into a script the way the program records it (--record).

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/InputRecorder.h"
#include "platform/scene/engine.h"
#include "platform/sdl/window_session.h"
#include "platform/systems/ui.h"

inline SDL_Event key_event(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;  // no place (scancode): the window reads the symbol
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event mouse_button(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event mouse_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A touch SDL makes of the mouse, were its mouse-to-touch hint on.
inline SDL_Event mouse_finger(Uint32 type, float x, float y) {
    SDL_Event e = finger(type, 0, x, y);
    e.tfinger.touchId = SDL_MOUSE_TOUCHID;
    return e;
}

inline SDL_Event pad_axis(int axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

inline SDL_Event pad_button(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

// The texts of the engine's log lines, in order.
inline std::vector<std::string> log_texts(Engine& engine) {
    std::vector<std::string> texts;
    for (const LogLine& line : engine.log().lines()) texts.push_back(line.text);
    return texts;
}

// An off-screen window session on an engine, its input written to a script as it comes.
struct RecordedSession {
    WindowSession session;
    InputRecorder recorder;

    // Opens the session and starts the script at path with the launch options args. With
    // with_screen, a screen size that changed before a frame is written before it.
    ::testing::AssertionResult open(Engine& engine, const std::string& path, const std::string& args = "",
                                    bool with_screen = false) {
        WindowOptions options;
        options.offscreen = true;
        std::string error;
        if (!session.open(engine, options, 60, error)) return ::testing::AssertionFailure() << error;
        if (!recorder.open(path, args)) return ::testing::AssertionFailure() << "cannot write " << path;
        if (with_screen) recorder.screen(Screen::width(), Screen::height());
        session.set_frame_input([this, with_screen](const InputCommand* command) {
            if (with_screen) recorder.screen(Screen::width(), Screen::height());
            if (command) recorder.input(command->script_line());
            else recorder.frames(1);
        });
        return ::testing::AssertionSuccess();
    }

    // Runs frames frames of engine, pushing the events input gives for a frame before it;
    // after_frame runs after each.
    ::testing::AssertionResult run(Engine& engine, int frames, const std::map<int, std::vector<SDL_Event>>& input = {},
                                   const std::function<void()>& after_frame = {}) {
        for (int frame = 0; frame < frames; ++frame) {
            if (auto it = input.find(frame); it != input.end())
                for (SDL_Event e : it->second) SDL_PushEvent(&e);
            if (!session.begin_frame()) return ::testing::AssertionFailure() << "the session ended at frame " << frame;
            engine.step();
            if (after_frame) after_frame();
        }
        return ::testing::AssertionSuccess();
    }
};
