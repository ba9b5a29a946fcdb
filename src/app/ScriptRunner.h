#pragma once
// Input scripts: one command per line that drives the engine frame by frame and checks what
// it shows. Input commands are delivered in the next frame and run it (one frame each);
// `frames` and `seconds` run frames; `set`, `screen`, `late`, `expect` and `screenshot` run none.
//
// The README lists the commands for whoever writes a script.
//
// The words of a line follow the script grammar (platform/systems/script_grammar.h). The whole
// script is checked before its first command runs, so a mistyped line fails at once instead of
// after minutes of frames. A UTF-8 byte-order mark at its start is skipped; a failing line is
// quoted back cut to a readable length.
//
// The commands are tables: the input commands in platform/systems/input_command.cpp, the rest
// in ScriptRunner::rows() (ScriptRunner.cpp). A command is one row there: its words, its
// arguments and what it does.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/systems/input_command.h"
#include "platform/systems/script_grammar.h"

class Engine;
class GameObject;
class InputRecorder;

// How a run of a script ended.
struct ScriptResult {
    bool ok = true;        // false: a line failed to parse or a command failed
    bool quit = false;     // ended by `quit` or by the game asking to quit
    int line = 0;          // the failing line (1-based), when !ok
    std::string message;   // `script line 7: expect scene "X": found "Y"`, when !ok
};

class ScriptRunner {
public:
    // Saves the current frame as a PNG at path; false with error set if it can't.
    using ScreenshotFn = std::function<bool(const std::string& path, std::string& error)>;
    // Told after each command that succeeded, with its line number and text.
    using CommandFn = std::function<void(int line, const std::string& command)>;

    explicit ScriptRunner(Engine& engine) : engine_(engine) {}

    // Without a screenshot function, `screenshot` fails with "needs rendering".
    void set_screenshot(ScreenshotFn screenshot) { screenshot_ = std::move(screenshot); }
    // Writes every input and frame the script delivers to recorder (may be nullptr).
    void set_recorder(InputRecorder* recorder) { recorder_ = recorder; }
    void set_on_command(CommandFn on_command) { on_command_ = std::move(on_command); }

    // Checks every line of the script, then runs it.
    ScriptResult run(const std::string& script);
    // Checks every line of the script and runs nothing: ok, or the first bad line.
    static ScriptResult check(const std::string& script);
    // Reads the file at path and runs it; a file that can't be read fails with line 0.
    ScriptResult run_file(const std::string& path);

    // Frames run by scripts so far.
    uint64_t frames_run() const { return frames_run_; }

private:
    // A command of the program's own: its syntax, what it does ("" on success, else the
    // reason), and what it needs before the script's first command runs.
    struct Row {
        ScriptSyntax syntax;
        std::string (*run)(ScriptRunner& runner, const ScriptCommand& command) = nullptr;
        void (*before_run)(ScriptRunner& runner, const ScriptCommand& command) = nullptr;
    };
    static const std::vector<Row>& rows();
    static const std::vector<const ScriptSyntax*>& syntaxes();  // the input commands' and rows()
    static const Row* row_of(const ScriptCommand& command);
    static ScriptResult parse_script(const std::string& script, std::vector<ScriptCommand>& commands);

    // While an input command runs its frames, they are part of its recorded line.
    struct InputFrames {
        explicit InputFrames(ScriptRunner& runner) : flag(runner.in_input_) { flag = true; }
        ~InputFrames() { flag = false; }
        bool& flag;
    };

    std::string execute(const ScriptCommand& command);  // "" on success, else the reason
    std::string run_input(const InputCommand& command, const ScriptCommand& line);
    void advance(int frames);                           // runs frames, stopping at a quit request
    bool stopped() const;

    Engine& engine_;
    ScreenshotFn screenshot_;
    CommandFn on_command_;
    InputRecorder* recorder_ = nullptr;
    uint64_t frames_run_ = 0;
    bool quit_ = false;
    bool in_input_ = false;  // running an input command's frames
};
