#include "app/CrashReplay.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "app/InputRecorder.h"

namespace crash_replay {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

const char* signal_name(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "a signal";
    }
}

// Written before any crash, read by the handler. The texts are fixed buffers so the handler
// never meets a std::string that is being changed.
constexpr size_t kTextSize = 8192;
char g_command[kTextSize];
size_t g_command_size = 0;
std::atomic<const InputRecorder*> g_recorder{nullptr};
std::atomic<int> g_log_fd{-1};
std::atomic<bool> g_crashing{false};
std::atomic<bool> g_said{false};
// What each signal did before (the default, or a sanitizer's report): it does so again after
// the line.
struct sigaction g_before[sizeof kSignals / sizeof kSignals[0]];

// A line being built without allocating.
struct Line {
    char text[kTextSize + 256];
    size_t size = 0;
    void add(const char* s, size_t n) {
        for (size_t i = 0; i < n && size < sizeof text; ++i) text[size++] = s[i];
    }
    void add(const char* s) {
        size_t n = 0;
        while (s[n]) ++n;
        add(s, n);
    }
    void add_number(long long n) {
        char digits[24];
        size_t k = 0;
        do {
            digits[k++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 && k < sizeof digits);
        while (k > 0) add(&digits[--k], 1);
    }
};

void write_all(int fd, const char* text, size_t size) {
    while (fd >= 0 && size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

// The report for sig; the recording gets its last frames first when it takes them.
void compose(int sig, const InputRecorder& recorder, Line& line) {
    line.add("shiftbot: crashed (");
    line.add(signal_name(sig));
    if (recorder.stopped_short()) {
        line.add("); the session's recording stopped short of the crash and does not replay it\n");
        return;
    }
    line.add("); replay it with: ");
    line.add(g_command, g_command_size);
    line.add("\n");
}

// Gives every signal back what it did before.
void restore_all() {
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &g_before[i], nullptr);
}

void on_crash(int sig) {
    // A second thread crashing meanwhile waits for the line, then goes the way it would have.
    if (g_crashing.exchange(true)) {
        const timespec moment{0, 1000 * 1000};
        for (int i = 0; i < 5000 && !g_said.load(); ++i) nanosleep(&moment, nullptr);
        restore_all();
        raise(sig);
        return;
    }
    if (const InputRecorder* recorder = g_recorder.load()) {
        const long long frames = recorder->pending_frames();
        const int fd = recorder->descriptor();
        if (frames > 0 && fd >= 0 && !recorder->stopped_short()) {
            Line tail;
            tail.add("frames ");
            tail.add_number(frames);
            tail.add("\n");
            write_all(fd, tail.text, tail.size);
        }
        Line line;
        compose(sig, *recorder, line);
        write_all(STDERR_FILENO, line.text, line.size);
        write_all(g_log_fd.load(), line.text, line.size);
    }
    // The signal, raised again, meets what it met before once the handler returns: the
    // program ends as it would have (a core, the signal's exit status, a sanitizer's report,
    // which may abort in turn).
    restore_all();
    g_said = true;
    raise(sig);
}

}  // namespace

void install() {
#ifndef __EMSCRIPTEN__  // a page gets no signals: a fault stops the module, and the browser says so
    static char alternate_stack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_handler = on_crash;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &action, &g_before[i]);
#else
    (void)on_crash;
#endif
}

void arm(const InputRecorder& recorder, const std::string& command, int log_fd) {
    g_recorder = nullptr;  // the handler reads nothing while the text changes
    g_command_size = command.size() < kTextSize ? command.size() : kTextSize;
    for (size_t i = 0; i < g_command_size; ++i) g_command[i] = command[i];
    g_log_fd = log_fd;
    g_recorder = &recorder;
}

void disarm() {
    g_recorder = nullptr;
    g_log_fd = -1;
}

std::string line_for(int sig) {
    const InputRecorder* recorder = g_recorder.load();
    if (!recorder) return "";
    static Line line;
    line.size = 0;
    compose(sig, *recorder, line);
    return std::string(line.text, line.size);
}

}  // namespace crash_replay
