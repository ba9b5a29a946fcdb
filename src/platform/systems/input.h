#pragma once
// Input for the frame: the pointers on the screen (the mouse and each finger), the keys and
// the game controller's buttons, the controller's left stick, and on-screen joystick
// overrides from scripts. The device or the script queues events; phase 1 of the next frame
// (begin_frame) turns them into this frame's state, which stays the same for the whole frame,
// and then lets the control table (control_binding.h) press the on-screen controls the keys
// are bound to. A key, a pointer or a stick changes at most once a frame: a press and release
// queued before one frame give one frame of "went down" and the next one of "went up".
//
// Each finger is a pointer of its own, as the mouse is: one finger holds the on-screen stick
// while others press buttons. The UI and the joysticks follow every pointer; the primary
// pointer that game code reads (Input::get_mouse_button) is the first pointer to go down
// while none is primary (the mouse before a finger in the same frame), until it is let go.

#include <map>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/engine.h"

enum class KeyCode {
    None, Escape, Left, Right, Up, Down, Space, Return, Tab, Backspace,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    LeftShift, RightShift, LeftControl, RightControl, F11,
    // The game controller's buttons, as keys of their own.
    PadA, PadB, PadX, PadY, PadBack, PadStart, PadUp, PadDown, PadLeft, PadRight,
    PadLeftShoulder, PadRightShoulder, PadLeftStick, PadRightStick,
};

// Key names as scripts write them: "escape", "left", "space", "a", "1", "pad_a", ...; None if
// unknown.
KeyCode key_from_name(const std::string& name);
const char* key_name(KeyCode key);

enum class PointerPhase { Down, Move, Up };

// One pointer on the screen this frame: the mouse, or a finger.
struct ScreenPointer {
    static constexpr int kMouse = -1;  // the id of the mouse; fingers are 0 .. kMaxFingers - 1
    int id = kMouse;
    Vector2 position{0.0f};  // screen pixels
    bool down = false;       // pressed this frame
    bool held = false;
    bool up = false;         // released this frame
    bool finger() const { return id != kMouse; }
};

class InputSystem : public EngineService {
public:
    // ---- Queued by the device or the script; seen from the next frame on -------------
    void queue_key_down(KeyCode key);
    void queue_key_up(KeyCode key);
    // The mouse (a script's pointer lines).
    void queue_pointer(PointerPhase phase, const Vector2& screen_position);
    // Finger number finger (0 .. kMaxFingers - 1) goes down, moves or is let go; a move or
    // release of a finger that is not down does nothing. Without a position it is let go
    // where it last was.
    static constexpr int kMaxFingers = 10;
    void queue_touch(int finger, PointerPhase phase, const Vector2& screen_position);
    void queue_touch_up(int finger);
    // The controller's left stick at h, v (each -1..1; 0, 0 is let go), from the next frame.
    void queue_pad_stick(float h, float v);
    // A script holds the on-screen joystick name at axes h, v until release_stick(name).
    void hold_stick(const std::string& name, float h, float v);
    void release_stick(const std::string& name);

    // Phase 1 of a frame: what was queued becomes this frame's input.
    void begin_frame() override;

    // ---- This frame's state ---------------------------------------------------------
    bool key_down(KeyCode key) const;  // went down this frame
    bool key(KeyCode key) const;       // is held
    bool key_up(KeyCode key) const;    // went up this frame
    // The primary pointer.
    bool pointer_down() const;  // pressed this frame
    bool pointer_held() const;
    bool pointer_up() const;    // released this frame
    Vector2 pointer_position() const;
    // Every pointer: the mouse first (always, held or not: its place is where it hovers),
    // then the fingers held or let go this frame, in the order they went down.
    const std::vector<ScreenPointer>& pointers() const { return pointers_; }
    // The pointer id this frame, or nullptr.
    const ScreenPointer* pointer(int id) const;
    // The controller's left stick: x right, y up, each -1..1.
    Vector2 pad_stick() const { return pad_stick_; }
    // The scripted axes of joystick name, if a script holds it; false otherwise.
    bool stick_override(const std::string& name, float& h, float& v) const;
    // True once the stick was released by a script this frame.
    bool stick_released(const std::string& name) const;

private:
    struct KeyEvent {
        KeyCode key;
        bool down;
    };
    struct PointerEvent {
        int id;
        PointerPhase phase;
        Vector2 position;
        bool keep_position = false;  // let go where it last was
    };
    struct Stick {
        float h = 0.0f;
        float v = 0.0f;
        bool held = false;
        bool released_now = false;
    };
    struct StickEvent {
        std::string name;
        float h = 0.0f;
        float v = 0.0f;
        bool hold = false;  // false: release
    };
    void take_keys();
    void take_pointers();
    ScreenPointer* find_pointer(int id);
    void take_sticks();

    // Each key, each pointer and each stick change state at most once a frame; a later event
    // for it waits for the next frame, so a press and release queued together still give one
    // frame of "went down" and then one of "went up".
    std::vector<KeyEvent> queued_keys_ = with_room<KeyEvent>();
    std::vector<KeyEvent> later_keys_ = with_room<KeyEvent>();  // take_keys' scratch
    std::vector<KeyCode> changed_keys_ = with_room<KeyCode>();  // take_keys' scratch
    template <class T>
    static std::vector<T> with_room() {
        std::vector<T> room;
        room.reserve(16);  // keys pressed in play allocate nothing
        return room;
    }
    std::vector<PointerEvent> queued_pointer_;
    std::vector<KeyCode> held_, down_, up_;
    // The mouse, then the fingers: room for all, so a finger going down allocates nothing.
    std::vector<ScreenPointer> pointers_ = [] {
        std::vector<ScreenPointer> v{ScreenPointer{}};
        v.reserve(kMaxFingers + 1);
        return v;
    }();
    static constexpr int kNoPointer = -2;
    int primary_ = kNoPointer;  // the pointer that is the primary one, while it is held
    std::map<std::string, Stick> sticks_;
    std::vector<StickEvent> queued_sticks_;
    Vector2 pad_stick_{0.0f};
    std::vector<Vector2> queued_pad_;
};

// The game's way to this frame's input.
namespace Input {
bool get_key_down(KeyCode key);
bool get_key(KeyCode key);
bool get_key_up(KeyCode key);
bool get_mouse_button_down(int button);  // 0: the primary pointer
bool get_mouse_button(int button);
bool get_mouse_button_up(int button);
Vector2 mouse_position();
}  // namespace Input
