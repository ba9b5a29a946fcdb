#pragma once
// The on-screen joystick: a named stick with two axes in -1..1 that moves a target object
// and tells the rest of the game about it through two events of its engine.
//
// Every frame (its own update) the joystick reads its axes, in this order of preference:
//   1. a script holding the stick ("stick NAME H V": InputSystem::stick_override),
//   2. a pointer dragging from a press inside the joystick's rectangle (the mouse or a
//      finger: the first to go down there has the stick until it is let go),
//   3. the directions (arrows, WASD, the controller's left stick), when the stick is bound to
//      DeviceAction::Steer and is the control they work this frame (control_binding.h).
// While the stick is touched it raises the move event every frame and moves its target; on
// the frame it is let go it raises the move-end event once, with centred axes.
//
// The vertical axis moves the target along world Y or along the target's own Z (see
// vertical_influence and vertical_axis); the horizontal axis turns it about world up.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/core/math.h"

// How the vertical axis moves the target.
enum class AxisInfluence {
    WorldTranslation,  // along a world axis
    LocalTranslation,  // along one of the target's own axes
};

enum class AxisTarget { X, Y, Z };

// What the move and move-end events carry.
struct JoystickMove {
    std::string_view joystick_name;
    float h = 0.0f;  // horizontal axis, -1 (left) .. 1 (right)
    float v = 0.0f;  // vertical axis, -1 (down) .. 1 (up)
};

// An event: behaviours subscribe one of their own operations while enabled.
// Raising it never allocates; handlers may subscribe or unsubscribe while it is raised
// (a handler added during a raise first hears the next one).
class JoystickEvent {
public:
    using Handler = void (Behaviour::*)(const JoystickMove&);

    // Adds owner's operation; adding the same pair twice makes it hear each event twice.
    template <class T>
    void add(T* owner, void (T::*operation)(const JoystickMove&)) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        add_handler(owner, static_cast<Handler>(operation));
    }
    // Removes one subscription of owner's operation; nothing if it has none.
    template <class T>
    void remove(T* owner, void (T::*operation)(const JoystickMove&)) {
        remove_handler(owner, static_cast<Handler>(operation));
    }
    // Calls every subscribed operation, in subscription order.
    void raise(const JoystickMove& move);
    size_t subscriber_count() const;

private:
    struct Entry {
        Behaviour* owner;
        Handler handler;
    };
    void add_handler(Behaviour* owner, Handler handler);
    void remove_handler(Behaviour* owner, Handler handler);

    std::vector<Entry> entries_;
    int raising_ = 0;          // nested raises in progress
    bool removed_during_ = false;
};

// The joysticks' events of one engine: a behaviour subscribes through its own engine,
// JoystickEvents::of(engine()).on_move, so the next engine starts with no subscribers.
class JoystickEvents : public EngineService {
public:
    static JoystickEvents& of(Engine& engine) { return engine.service<JoystickEvents>(); }
    // Raised every frame while a joystick is touched.
    JoystickEvent on_move;
    // Raised once when a joystick is let go.
    JoystickEvent on_move_end;
};

class Joystick : public Behaviour {
public:
    std::string joystick_name = "playerjoystick";  // carried by its events
    // The objects it moves: the first of them active in the scene (the current form).
    std::vector<Ref<GameObject>> targets;
    AxisInfluence vertical_influence = AxisInfluence::LocalTranslation;
    AxisTarget vertical_axis = AxisTarget::Z;
    float vertical_speed = 10.0f;     // world units per second at full deflection
    float horizontal_speed = 90.0f;   // degrees per second about world up at full deflection
    float pointer_radius = 0.0f;      // pixels of drag for full deflection; 0: half the rect

    // This frame's axes, -1..1; both 0 while the stick is not touched.
    float axis_x() const { return h_; }
    float axis_y() const { return v_; }
    bool touched() const { return touched_; }
    // The object the stick moves this frame, or nullptr.
    GameObject* current_target() const;

    void update() override;
    void on_disable() override;

private:
    bool read_pointer(float& h, float& v);
    bool read_controls(float& h, float& v) const;
    void move_target(float dt) const;

    float h_ = 0.0f;
    float v_ = 0.0f;
    bool touched_ = false;
    static constexpr int kNoPointer = -2;
    int pointer_ = kNoPointer;  // the pointer that went down inside the rectangle and is held
    Vector2 drag_origin_{0.0f};
};
