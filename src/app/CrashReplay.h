#pragma once
// What a crash leaves: when the program dies of SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT
// (a failed assertion aborts), the handler adds the frames the session's recording still
// counts to it and writes one line, to standard error and to the run's log, saying how to
// replay the session headless. The line is made when the recording starts; the handler only
// copies bytes and calls write(), which is all a signal handler may safely do.

#include <string>

class InputRecorder;

namespace crash_replay {

// Installs the handlers (on a stack of their own, so an overflowed stack still reports).
// The program's main calls this; the handlers say nothing until armed.
void install();

// From now on a crash appends recorder's pending frames to its file and writes
//   shiftbot: crashed (SIGSEGV); replay it with: <command>
// to standard error and to log_fd (-1: none). A recording that stopped short says that instead.
void arm(const InputRecorder& recorder, const std::string& command, int log_fd);
// The recording is closed: a crash now has nothing to replay.
void disarm();

// The line the handler writes for signal number sig as armed now ("" unarmed): for tests.
std::string line_for(int sig);

}  // namespace crash_replay
