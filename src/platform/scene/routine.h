#pragma once
// Timed routines: C++20 coroutines owned by a behaviour.
//
//   Routine blink() {
//       co_await wait_seconds(1.0f);      // scaled time: frozen at time scale 0
//       co_await wait_real_seconds(2.0f);  // real time: runs through a pause
//   }
//   start_routine(blink());
//
// Starting a routine runs it at once up to its first wait. Every wait, a wait of 0 included,
// resumes in a later frame, in the engine's routine phase. An exception that escapes a
// routine ends it with an error line in the developer log; the game goes on.

#include "platform/scene/coroutine.h"
#include <exception>
#include <utility>

// Something a routine can wait for besides time, such as a web request.
class Awaitable {
public:
    virtual ~Awaitable() = default;
    // True once the routine may go on; polled once per frame on the main thread.
    virtual bool is_ready() const = 0;
};

enum class WaitKind { None, Scaled, Real, Until };

// What the routine waits for at its current suspension.
struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    const Awaitable* until = nullptr;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr failure;  // what ended the routine early, if anything
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over to the engine's scheduler.
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// The awaiter behind every wait: records what the routine waits for and suspends it.
struct RoutineWaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) noexcept { handle.promise().wait = wait; }
    void await_resume() const noexcept {}
};

// Waits seconds of scaled game time (frozen while the time scale is 0).
inline RoutineWaiter wait_seconds(double seconds) { return {{WaitKind::Scaled, seconds, nullptr}}; }
// Waits seconds of real time.
inline RoutineWaiter wait_real_seconds(double seconds) { return {{WaitKind::Real, seconds, nullptr}}; }
// Waits for one frame.
inline RoutineWaiter wait_next_frame() { return {{WaitKind::Scaled, 0.0, nullptr}}; }
// Waits until awaitable is ready; awaitable must outlive the wait.
inline RoutineWaiter wait_until(const Awaitable& awaitable) { return {{WaitKind::Until, 0.0, &awaitable}}; }
