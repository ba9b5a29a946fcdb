#include "platform/sdl/window_session.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/systems/audio.h"
#include "platform/io/device.h"
#include "platform/io/settings.h"
#include "platform/io/web_request.h"

WindowSession::~WindowSession() { close(); }

bool WindowSession::open(Engine& engine, const WindowOptions& options, int fps, std::string& error) {
    close();
    engine_ = &engine;
    fps_ = fps > 0 ? fps : 60;
    if (!window_.open(engine, options, error)) return false;
    // Vsync holds the frame rate only when the display refreshes at it; otherwise we wait.
    vsync_ = window_.vsync() && window_.refresh_rate() == fps_;
    if (window_.vsync() && !vsync_) SDL_GL_SetSwapInterval(0);
    paced_ = !window_.offscreen();
    saved_writes_ = engine.service<SettingsStore>().committed_writes();
    // A window on screen must not stall on the network; an off-screen one stays replayable.
    engine.service<WebRequests>().set_deterministic(!paced_);
    engine.service<SettingsStore>().set_deterministic(!paced_);
    // The device search can take a while: the game starts without waiting for it, and the
    // sound joins in once it is found (what plays before is still recorded, not heard).
    audio_pending_ = !window_.offscreen() || options.sound_off_screen;
    if (audio_pending_) audio_.open_in_background();
    engine.set_presenter(this);
    next_frame_due_ = next_frame_late_ = 0;
    return true;
}

void WindowSession::set_vsync(bool on) {
    if (!window_.is_open() || window_.offscreen()) return;
    vsync_ = on && window_.refresh_rate() == fps_ && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync_) SDL_GL_SetSwapInterval(0);
    next_frame_due_ = next_frame_late_ = 0;
}

void WindowSession::take_sound() {
    bool ok = false;
    std::string error;
    if (!audio_pending_ || !audio_.opened(ok, error)) return;
    audio_pending_ = false;
    if (ok)
        engine_->service<AudioSystem>().set_backend(&audio_);
    else  // stderr, not the log: the replay's log must match
        std::fprintf(stderr, "shiftbot: %s; playing on without sound\n", error.c_str());
}

void WindowSession::close() {
    audio_pending_ = false;
    if (engine_) {
        engine_->set_presenter(nullptr);
        engine_->service<WebRequests>().set_deterministic(true);
        engine_->service<SettingsStore>().set_deterministic(true);
        engine_->service<AudioSystem>().set_backend(nullptr);
    }
    audio_.close();
    window_.close();
    engine_ = nullptr;
}

bool WindowSession::begin_frame() {
    if (!engine_ || !window_.is_open()) return false;
    polled_ = true;
    // Closing the window ends the session before the frame: no frame is recorded that the
    // replay would run but the session did not.
    if (!window_.poll_events(commands_)) return false;
    const std::optional<InputCommand> command = commands_.begin_frame(*engine_);
    const uint64_t late_us = next_frame_late_ * 1000000 / SDL_GetPerformanceFrequency();
    next_frame_late_ = 0;
    engine_->set_next_frame_late(static_cast<uint32_t>(late_us));
    if (frame_input_) frame_input_(command ? &*command : nullptr);
    return true;
}

void WindowSession::present() {
    if (!polled_) {
        // A script drives this run: the window still answers, but the player's input is not
        // the script's, so it is dropped; closing the window asks the game to quit.
        CommandPacer ignored;
        if (!window_.poll_events(ignored)) engine_->service<Device>().request_quit();
    }
    polled_ = false;
    window_.present();
    take_sound();
#ifdef __EMSCRIPTEN__
    // What was stored goes to the browser's storage at once, so a tab closed right after
    // loses nothing the game showed as saved (the page's saveFiles copies them).
    const uint64_t writes = engine_->service<SettingsStore>().committed_writes();
    if (writes != saved_writes_) {
        saved_writes_ = writes;
        EM_ASM({ if (Module.saveFiles) Module.saveFiles(); });
    }
    return;  // the browser paces the frames (frame_due)
#endif
    if (!paced_) return;
    const bool vsync_holds_rate = vsync_;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t frame = frequency / static_cast<uint64_t>(fps_);
    const uint64_t now = SDL_GetPerformanceCounter();
    const FrameSchedule schedule = schedule_frame(now, next_frame_due_, frame, frequency);
    next_frame_late_ = schedule.late;
    if (vsync_holds_rate) {  // in step with the display
        next_frame_due_ = now + frame;
        return;
    }
    next_frame_due_ = schedule.next_due;
    // A sleep ends late by the scheduler's whim: sleep to within a couple of milliseconds of
    // the frame's due time, then yield until it comes.
    const uint64_t margin = 2 * frequency / 1000;
    if (now + margin < schedule.show_at) SDL_Delay(static_cast<Uint32>((schedule.show_at - margin - now) * 1000 / frequency));
    while (SDL_GetPerformanceCounter() < schedule.show_at) std::this_thread::yield();
}

FrameSchedule schedule_frame(uint64_t now, uint64_t due, uint64_t frame, uint64_t second) {
    if (due == 0) return {now, now + frame};
    if (now <= due + frame / 4) return {std::max(now, due), due + frame};
    const uint64_t most = second / 10 > frame ? second / 10 - frame : 0;
    return {now, now + frame, std::min(now - due, most)};
}

bool WindowSession::frame_due() {
    if (!paced_) return true;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t frame = frequency / static_cast<uint64_t>(fps_);
    const uint64_t now = SDL_GetPerformanceCounter();
    // A refresh a quarter of a frame early still runs it: the browser's calls jitter.
    if (next_frame_due_ != 0 && now + frame / 4 < next_frame_due_) return false;
    const FrameSchedule schedule = schedule_frame(now, next_frame_due_, frame, frequency);
    next_frame_due_ = schedule.next_due;
    next_frame_late_ = schedule.late;
    return true;
}
