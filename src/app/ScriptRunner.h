#pragma once
// Input scripts: one command per line that drives the engine frame by frame and checks what
// it shows. Input commands are delivered in the next frame and run it (one frame each);
// `frames` and `seconds` run frames; `set`, `screen`, `expect` and `screenshot` run none.
//
//   frames N                  run N frames
//   seconds S                 run ceil(S x fps) frames
//   click NAME                click the button on the active object NAME ("Parent/Child" paths)
//   hold NAME | release NAME  press / release the button on the active object NAME
//   key KEY                   KEY goes down in this frame and up in the next
//   key KEY down | key KEY up KEY goes down and stays down / goes up (held keys)
//   pad H V                   the controller's left stick at H V until the next pad line
//   stick NAME H V            the on-screen joystick NAME reports H V every frame until
//   stick NAME release        ... this; NAME must be a joystick of the scene
//   drag X0 Y0 X1 Y1 N        pointer down at X0 Y0, N moves to X1 Y1, up (N + 2 frames)
//   pointer down|move|up X Y  the primary pointer goes down, moves or goes up at X Y
//   set KEY VALUE             a stored setting: an integer, or a text when VALUE is quoted
//   expect scene NAME
//   screen W H                the screen is W x H pixels from now on (a window resize)
//   expect active NAME on|off on: some object NAME is active; off: none is (or none exists)
//   expect text NAME "TEXT"   the Text on NAME (an active one if there is one)
//   expect setting KEY VALUE  integer, or text when VALUE is quoted
//   expect log "TEXT"         a developer log line equal to TEXT was written in this run
//   expect event "NAME"       an analytics event NAME was sent in this run
//   expect upright NAME       the active object NAME has no pitch or roll (within 1 degree)
//   screenshot FILE           PNG of the current frame (needs a renderer)
//   quit                      end the run here
//
// Words are separated by spaces; a word in double quotes may hold spaces, `\"` and `\\`.
// A `#` that begins a word outside quotes starts a comment (so `Level#2` is a name).
// The whole script is checked before its first command runs, so a mistyped line fails at
// once instead of after minutes of frames. A UTF-8 byte-order mark at its start is skipped;
// a failing line is quoted back cut to a readable length.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Engine;
class GameObject;
class InputRecorder;

// One word of a script line.
struct ScriptWord {
    std::string text;
    bool quoted = false;  // written in double quotes: a text, never a number
};

// Splits a line into words, dropping the comment. False, with error set, for an unterminated
// quote or a quote glued to other characters.
bool split_script_line(const std::string& line, std::vector<ScriptWord>& words, std::string& error);

// The words written back as a script line, quoting where needed.
std::string join_script_words(const std::vector<ScriptWord>& words);

// A scene object by name or "Parent/Child" path. Prefers an object active in the scene;
// with active_only false it falls back to an inactive one.
GameObject* find_scene_object(const Engine& engine, const std::string& path, bool active_only);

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

    struct Command;

private:
    std::string execute(const Command& command);  // "" on success, else the reason
    void advance(int frames);                     // runs frames, stopping at a quit request
    bool stopped() const;

    Engine& engine_;
    ScreenshotFn screenshot_;
    CommandFn on_command_;
    InputRecorder* recorder_ = nullptr;
    uint64_t frames_run_ = 0;
    bool quit_ = false;
    bool in_input_ = false;  // running an input command's frames
};
