#pragma once
// The user-interface model: layout rectangles, labels, images, buttons and sliders.
//
// A UI element is a behaviour on a scene object with a RectTransform. Rectangles are laid out
// from the screen down: each element's anchors are fractions of its parent's rectangle (the
// screen for a root), its pivot a fraction of its own size, its anchored position an offset
// in layout units. Screen pixels have their origin at the top-left, y pointing down.
//
// Layouts are written for a reference screen (UiSystem::set_reference_resolution): every
// rectangle, offset and font size is multiplied by the UI's scale factor, the largest that
// fits the reference screen into the real one in both directions. The screen in layout units
// is then never smaller than the reference in either direction, so elements hung from
// different corners and edges only move apart on other sizes and shapes of screen. Without
// a reference resolution one layout unit is one pixel.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/core/math.h"

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// Pixels of a picture, RGBA, 8 bits a channel, rows from the top.
struct Texture2D {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// A picture an Image shows: a name, a tint and, where the game loaded one, its pixels.
struct Sprite {
    std::string name;
    Color color;
    std::shared_ptr<Texture2D> texture;
    Vector2 pivot{0.5f, 0.5f};      // the picture's own origin, a fraction of its size
    float pixels_per_unit = 100.0f;  // picture pixels to one world unit (a sprite in the world)
};

struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // top-left corner, size
    bool contains(const Vector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// Where a UI element sits, relative to its parent's rectangle.
class RectTransform : public Component {
public:
    // The five values of a placement, for an element's other place on a narrow screen.
    struct Placement {
        Vector2 anchor_min, anchor_max, pivot, anchored_position, size_delta;
    };

    Vector2 anchor_min{0.5f, 0.5f};
    Vector2 anchor_max{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchored_position{0.0f, 0.0f};  // pivot's offset from the anchors, layout units
    Vector2 size_delta{100.0f, 30.0f};      // size beyond the anchors' span, layout units
    // Where the element sits instead while the screen is narrow (UiSystem::narrow(): a small
    // phone held upright); none: the same place.
    std::optional<Placement> narrow;

    // The rectangle in layout units, laid out in the nearest ancestor's RectTransform (if
    // none, the screen in layout units; for a root that is neither a backdrop nor a panel,
    // the part of it that shown banners leave, UiSystem::safe_area): the anchors span a part of that rectangle, the size is
    // the span plus size_delta, and the pivot sits anchored_position away from the span's
    // pivot point.
    Rect layout_rect() const;
    // The same rectangle in screen pixels: layout_rect() times the UI's scale factor.
    Rect screen_rect() const;
};

// Marks a root UI element to be drawn behind the 3D scene instead of over it: a menu's
// background picture with models standing in front of it. Pointer hits still follow the
// roots' creation order, so a scene makes its backdrop roots before the rest of its UI.
class UiBackdrop : public Component {};

// Marks a root UI element as a panel shown over the rest: a dialog, a screen-covering panel,
// an ad. Panels are drawn after every other root, in layer order and then creation order,
// and a shown panel holds the pointer inside its rectangle: nothing drawn under it is
// hovered or clicked there. A panel that holds the focus (a dialog) also takes the keyboard's
// and controller's chosen button (ui_focus.h) to its own buttons while it is shown.
class UiPanel : public Component {
public:
    using ListedAs = UiPanel;
    int layer = 0;             // higher layers over lower ones: dialogs 0, banners 1, full-screen ads 2
    bool holds_focus = true;   // false for a strip that only covers its own place (a banner)
};

// Marks the button Backspace and the controller's B press on its screen or panel: its Back,
// Close or No.
class UiCancel : public Component {};

// Marks a button the chosen button starts on: a screen's main action (Play, the first open
// level). Without one the chosen button starts on the first button bound to Confirm, else
// on the first in reading order.
class UiDefaultFocus : public Component {};

class Text : public Behaviour {
public:
    std::string text;
    int font_size = 24;
    Color color;
};

class Image : public Behaviour {
public:
    const Sprite* sprite = nullptr;
    Color color;
    float fill_amount = 1.0f;  // 0..1: the part of the picture shown
};

// An image that shows loaded pixels directly.
class RawImage : public Behaviour {
public:
    std::shared_ptr<Texture2D> texture;
    Color color;
};

class Button : public Behaviour {
public:
    bool interactable = true;
    // Runs listener on every click.
    void add_listener(std::function<void()> listener) { keep(on_click_, std::move(listener)); }
    // Runs listener when the button is pressed / released (held buttons such as fire).
    void add_press_listener(std::function<void()> listener) { keep(on_press_, std::move(listener)); }
    void add_release_listener(std::function<void()> listener) { keep(on_release_, std::move(listener)); }
    void remove_all_listeners();
    // Runs the listeners now; the UI system calls these in phase 4.
    void click();
    void press();
    void release();
    bool pressed() const { return pressed_; }

    // Makes sure the engine's UI system, which dispatches clicks in phase 4, exists.
    void awake() override;

private:
    void run(const std::vector<std::function<void()>>& listeners);
    // Adds a listener, and the room to run its list, so that the first press allocates nothing
    // (not while the list runs from that room: a listener may add listeners).
    void keep(std::vector<std::function<void()>>& listeners, std::function<void()> listener) {
        listeners.push_back(std::move(listener));
        if (!running_) running_copy_.reserve(listeners.size());
    }

    std::vector<std::function<void()>> on_click_, on_press_, on_release_;
    std::vector<std::function<void()>> running_copy_;  // the listeners being run
    bool running_ = false;
    bool pressed_ = false;
};

class Slider : public Behaviour {
public:
    float min_value = 0.0f;
    float max_value = 1.0f;
    float value() const { return value_; }
    // Sets the value clamped to min_value..max_value and tells the listeners if it changed.
    void set_value(float value);
    void add_listener(std::function<void(float)> listener) { on_value_changed_.push_back(std::move(listener)); }

private:
    float value_ = 0.0f;
    std::vector<std::function<void(float)>> on_value_changed_;
};

class UiSystem : public EngineService {
public:
    UiSystem() {
        queued_.reserve(8);  // a frame's clicks, queued without allocating
        dispatching_.reserve(8);
        pointer_buttons_.reserve(11);  // the mouse and every finger
    }
    // Queues a click, press or release of button for phase 4 of the next frame.
    void queue_click(Button* button);
    void queue_press(Button* button);
    void queue_release(Button* button);

    // Phase 4 of a frame: the pointers' presses on buttons and the queued clicks run their
    // listeners, skipping buttons that are no longer active or interactable. Each pointer
    // (the mouse, every finger) holds the button it went down on, on its own:
    //   pointer down: the button under it (button_at) is pressed, unless another pointer
    //                 holds it already;
    //   pointer up:   unless another pointer holds it still, its button is released if it
    //                 is still active and enabled (interactable or not), and clicked if it is
    //                 also interactable and still under the pointer;
    //   finger slides off its button: the button is released as above, without a click,
    //                 and the finger holds nothing more until it is let go (the mouse keeps
    //                 its button until let go);
    //   queued:       in the order queued, on buttons still enabled, active and interactable;
    //                 a queued release also reaches a pressed button that has been hidden.
    // Clicks queued by listeners during dispatch wait for the next frame.
    void dispatch_clicks() override;

    // The topmost active, enabled, interactable button whose rectangle holds the point, or
    // nullptr. Topmost is last in drawing order: roots in creation order, each depth first
    // with parents before children and earlier siblings before later ones. Other elements
    // (images, labels) never block a button.
    Button* button_at(const Vector2& screen_point) const;

    // The roots of the UI in drawing order: backdrops and other roots in creation order, then
    // the panels (UiPanel) by layer, each layer in creation order. Kept between calls and
    // made again only when the roots, the panels or their layers change; valid until then.
    const std::vector<GameObject*>& roots_in_order() const;
    // How many of roots_in_order() come before the panels.
    size_t roots_before_panels() const;
    // The topmost shown panel that holds the focus, or nullptr.
    GameObject* top_panel() const;

    int screen_width() const { return screen_width_; }
    int screen_height() const { return screen_height_; }
    // The window's or --screen size in pixels; at least 1 x 1.
    void set_screen_size(int width, int height);

    // The screen the layouts are written for; 0 x 0 (the default): none, no scaling.
    void set_reference_resolution(int width, int height);
    int reference_width() const { return reference_width_; }
    int reference_height() const { return reference_height_; }
    // Screen pixels per layout unit: min(screen width / reference width, screen height /
    // reference height), but at least the minimum scale; 1 without a reference resolution.
    float scale_factor() const;
    // The screen in layout units.
    float layout_width() const { return static_cast<float>(screen_width_) / scale_factor(); }
    float layout_height() const { return static_cast<float>(screen_height_) / scale_factor(); }
    // The smallest scale factor (0, the default: none): a screen too small for the
    // reference at it is laid out narrower than the reference instead of shrinking further.
    void set_minimum_scale(float scale) { minimum_scale_ = scale; }
    // Whether the screen is narrower than kNarrowWidth layout units: elements with a narrow
    // placement take it.
    static constexpr float kNarrowWidth = 1000.0f;
    bool narrow() const { return layout_width() < kNarrowWidth; }

    // Layout units along the top and the bottom edge that shown banners keep for themselves
    // (the ad service says so as it shows and hides them).
    void set_reserved_edges(float top, float bottom);
    // The screen in layout units less the banners' edges: where roots that are neither
    // backdrops nor panels lay out, so no control sits under a banner.
    Rect safe_area() const;

    // Where a mouse hovers, for the look of buttons only: nothing of the game reads it, and
    // it is no input (scripts and recordings never hold it). Unset: nothing is hovered.
    void set_hover_point(const Vector2& screen_point);
    void clear_hover_point() { hovering_ = false; }
    // The button a hovering mouse is over (button_at of the hover point), or nullptr.
    Button* hovered_button() const;

    // ---- Modal panels: full-screen overlays the player must close (an interstitial ad) --
    // Only a player in a window meets them: the program allows them while the player drives
    // a window, and nothing opens one otherwise, so scripts and headless runs never wait.
    void set_modal_panels_allowed(bool allowed) { modal_allowed_ = allowed; }
    bool modal_panels_allowed() const { return modal_allowed_; }
    // Opens a modal panel that close closes. While it is open (close is active and enabled)
    // the window hands the player's click on close and the back key (Escape, the controller's
    // B or Back) to it, and no other input of the device reaches the game. No input command
    // is made of that, so a recording holds quiet frames there, as its replay without the
    // panel has.
    void open_modal(Button* close);
    // The close button of the latest modal panel still open, or nullptr.
    Button* modal() const;

private:
    enum class Action { Click, Press, Release };
    struct Queued {
        Ref<Button> button;
        Action action;
    };
    struct PanelRoot {
        GameObject* root;
        const UiPanel* panel;
        int layer;
    };
    // Makes the kept order again if what it was made from changed.
    void refresh_order() const;

    std::vector<Queued> queued_, dispatching_;
    // The kept drawing order: roots_ (panels last, in panels_' order), and what it was made
    // from: the engine's roots revision, its panel list's revision, the panels' layers.
    mutable std::vector<GameObject*> roots_;
    mutable std::vector<PanelRoot> panels_;
    mutable uint64_t roots_revision_ = UINT64_MAX, panels_revision_ = UINT64_MAX;
    struct PointerHold {
        int pointer;  // ScreenPointer::id
        Ref<Button> button;
    };
    // Ends a pointer's press of button: a release, unless another pointer still holds it
    // (then false: the press goes on, and no click comes of this pointer).
    bool let_go(Button* button);
    std::vector<PointerHold> pointer_buttons_;  // the button each pointer went down on
    std::vector<Ref<Button>> modals_;  // open modal panels' close buttons, latest last
    bool modal_allowed_ = false;
    int screen_width_ = 1280;
    int screen_height_ = 720;
    int reference_width_ = 0;
    int reference_height_ = 0;
    float minimum_scale_ = 0.0f;
    float reserved_top_ = 0.0f, reserved_bottom_ = 0.0f;
    Vector2 hover_point_{0.0f};
    bool hovering_ = false;
};

namespace Screen {
int width();
int height();
}  // namespace Screen
