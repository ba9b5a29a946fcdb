/*
 * Forks, points the child's standard output at a pipe, applies the settings in the child alone and
 * executes this same binary there, while the parent collects the text and checks the exit status.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "targets.h"

std::string child_output(const char* flag, const std::vector<Setting>& settings) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // The game's own lines (no sound, and so on) are not the figure.
        if (FILE* quiet = std::fopen("/dev/null", "w")) dup2(fileno(quiet), STDERR_FILENO);
        for (const Setting& setting : settings) {
            if (setting.value)
                setenv(setting.variable, setting.value, 1);
            else
                unsetenv(setting.variable);
        }
        const char* smoke = smoke_mode() ? "--smoke" : nullptr;
        // Without smoke mode the null smoke pointer itself ends the argument list, right after
        // flag.
        execl("/proc/self/exe", "shiftbot_bench", flag, smoke, static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent held this write end open, the read loop would never see end of file.
    // Reading finishes before waitpid, so a child filling the pipe cannot block for good.
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}


double run_child(const char* flag, const char* variable, const char* value) {
    const std::string out = child_output(flag, {{variable, value}});
    return out.empty() ? 0.0 : std::atof(out.c_str());
}
