#pragma once
// Everything the program needs to play in a window, in one place:
//
//   WindowSession session;
//   if (!session.open(engine, options, fps, error)) { ...run headless... }
//   session.set_frame_input(record);               // optional: --record
//   while (session.begin_frame()) engine.step();   // the engine presents in phase 9
//
// A page never waits: the browser calls once per display refresh, the frame runs when
// frame_due() says so, and present() returns at once.
//
// begin_frame reads the device, delivers this frame's input command (one per frame, as a
// script does), tells the engine how late the frame runs (Engine::set_next_frame_late) and
// then the frame-input listener; present() shows the frame and holds the fixed frame rate.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/scene/engine.h"
#include "platform/systems/input_command.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/window.h"

class WindowSession : public Presenter {
public:
    WindowSession() = default;
    ~WindowSession() override;
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Opens the window, makes the game's clips and becomes the engine's presenter; fps is the
    // fixed frame rate to hold. False with a reason. The sound, if there is a device, is
    // opened in the background and joins in after a few frames.
    bool open(Engine& engine, const WindowOptions& options, int fps, std::string& error);
    void close();
    // Told once per frame, before it runs, with the input command delivered in it (nullptr
    // for none): a recorder writes the command's script_line(), or counts a quiet frame.
    using FrameInput = std::function<void(const InputCommand* command)>;
    void set_frame_input(FrameInput listener) { frame_input_ = std::move(listener); }

    // Before each frame the player drives: false once the player closed the window.
    bool begin_frame();
    // Presenter: draws the frame, shows it, and waits out the rest of the frame's time. In a
    // frame that begin_frame did not start (a script runs), device input is dropped and
    // closing the window requests quit.
    void present() override;

    Window& window() { return window_; }
    CommandPacer& commands() { return commands_; }
    SdlAudio& audio() { return audio_; }
    // Turns waiting for the display's refresh on or off from the next frame (where the driver
    // offers it and the display refreshes at the frame rate; otherwise the session waits).
    void set_vsync(bool on);
    // Off-screen sessions draw every frame at once, without waiting.
    void set_paced(bool paced) { paced_ = paced; }
    // Whether the next frame is due, without waiting: a page asks at each of the browser's
    // calls and lets a display faster than the frame rate refresh without a frame.
    bool frame_due();

private:
    // Attaches the sound once its background search is done.
    void take_sound();

    Engine* engine_ = nullptr;
    Window window_;
    SdlAudio audio_;
    CommandPacer commands_;
    FrameInput frame_input_;
    int fps_ = 60;
    bool paced_ = true;
    bool vsync_ = false;  // swapping waits for the display, which refreshes at the frame rate
    bool polled_ = false;  // begin_frame read the device for this frame
    bool audio_pending_ = false;  // the sound is being opened in the background
    uint64_t next_frame_due_ = 0;  // performance-counter ticks
    uint64_t next_frame_late_ = 0;  // ticks the next frame runs late (schedule_frame)
    uint64_t saved_writes_ = 0;  // the stored settings' writes the page's storage has
};

// When a paced window's frames are shown, in performance-counter ticks: the frame presented
// at now was due at due (0: the first); frame is a frame's length, second the ticks of a
// second. A frame that came late does not wait. A little late (a quarter frame at most) is
// made up: the next is due a frame after the one it was late for. Later than that, the next
// frame counts the lateness as real time of its own (late, at most what a frame of a tenth
// of a second leaves) and the schedule starts afresh from now, so the game keeps the wall
// clock's pace even when every frame overruns, and a stall does not make time jump.
struct FrameSchedule {
    uint64_t show_at;   // not before this (now: at once)
    uint64_t next_due;  // when the next frame is due
    uint64_t late = 0;  // how much longer than a frame the next one lasts
};
FrameSchedule schedule_frame(uint64_t now, uint64_t due, uint64_t frame, uint64_t second);
