// The UI model: layout from the screen down, which button is under a point, and the rules
// for running click, press and release listeners in phase 4 of a frame.

#include "platform/systems/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/systems/input.h"

namespace {

// Compares to within a few float rounding steps, much tighter than a fixed tolerance; the layouts
// here work out to whole pixels.
void expect_rect(const Rect& got, const Rect& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

// Plain aggregate, so the tables below can write a layout as nested braces. The values go by
// position: both anchors, the pivot, the position, then the size.
struct Layout {
    Vector2 anchor_min, anchor_max, pivot, position, size;
};

RectTransform* add_rect(GameObject* object, const Layout& layout) {
    auto* rt = object->add_component<RectTransform>();
    rt->anchor_min = layout.anchor_min;
    rt->anchor_max = layout.anchor_max;
    rt->pivot = layout.pivot;
    rt->anchored_position = layout.position;
    rt->size_delta = layout.size;
    return rt;
}

TEST(UiLayout, RectanglesOnTheScreen) {
    struct Case {
        const char* name;
        Layout layout;
        Rect want;  // on a 1280 x 720 screen
    };
    // The anchors pick a region of the parent, size is added to that region, and the pivot says
    // which point of the result sits at the anchor. Stretched: 1280 - 20 = 1260 wide, 10 in from
    // each side. Pivot off the centre: 640 - 0.25 * 40 = 630 and 360 - 1 * 20 = 340. Y grows
    // downward, so a position of -5 moves the right half above the top edge, and it is not
    // clipped.
    const Case cases[] = {
        {"centred by default", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 30}}, {590, 345, 100, 30}},
        {"top-left corner", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}}, {10, 20, 200, 50}},
        {"bottom-right corner, pulled in", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}}, {1170, 670, 100, 40}},
        {"stretched with a margin", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}}, {10, 10, 1260, 700}},
        {"right half, moved", {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {5, -5}, {0, 0}}, {645, -5, 640, 720}},
        {"top band", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 80}}, {0, 0, 1280, 80}},
        {"pivot off the centre", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1}, {0, 0}, {40, 20}}, {630, 340, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(60);
        RectTransform* rt = nullptr;
        engine.build([&] { rt = add_rect(GameObject::create("Panel"), c.layout); });
        expect_rect(rt->screen_rect(), c.want);
    }
}

TEST(UiLayout, ChildrenAreLaidOutInTheNearestParentRectangle) {
    Engine engine(60);
    RectTransform *child = nullptr, *grandchild = nullptr;
    engine.build([&] {
        GameObject* canvas = GameObject::create("Canvas");
        add_rect(canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        GameObject* panel = GameObject::create("Panel", canvas);
        // On a 1280 x 720 screen this covers x from 640 to 1280 and y from 0 to 360, so the button
        // inside at (5, 5) lands at (645, 5). Holder in between is skipped, as it has no
        // rectangle.
        add_rect(panel, {{0.5f, 0}, {1, 0.5f}, {0, 0}, {0, 0}, {0, 0}});  // top-right quarter
        GameObject* holder = GameObject::create("Holder", panel);          // no rectangle of its own
        GameObject* button = GameObject::create("Button", holder);
        child = add_rect(button, {{0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}});
        GameObject* label = GameObject::create("Label", button);
        // Stretched over the button and 2 smaller each way, which leaves a margin of 1 on all
        // sides.
        grandchild = add_rect(label, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2, -2}});
    });
    expect_rect(child->screen_rect(), {645, 5, 10, 10});
    expect_rect(grandchild->screen_rect(), {646, 6, 8, 8});

    engine.service<UiSystem>().set_screen_size(800, 600);  // a new screen size moves everything at once
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    // The panel now starts at 800 / 2 = 400. No frame has run since the size changed, so the
    // rectangles follow the current screen without a step.
    expect_rect(child->screen_rect(), {405, 5, 10, 10});
}

// ---- Buttons under a point ----------------------------------------------------------------

Button* add_button(const std::string& name, GameObject* parent, const Rect& rect) {
    // Anchors and pivot are at the top left, so rect is an offset from the parent's top-left
    // corner, or from the screen's for a root.
    GameObject* object = GameObject::create(name, parent);
    add_rect(object, {{0, 0}, {0, 0}, {0, 0}, {rect.x, rect.y}, {rect.width, rect.height}});
    return object->add_component<Button>();
}

// Buttons A and B overlap at 150,150; C is A's child inside it; nothing is at 1000,600.
class UiButtonsTest : public ::testing::Test {
protected:
    // Gives the three buttons listeners that log name and kind, so a test can compare the exact
    // order of what ran. B is created last, which puts it above A where they overlap.
    void SetUp() override {
        engine.build([&] {
            a = add_button("A", nullptr, {100, 100, 100, 100});
            c = add_button("C", a->game_object(), {10, 10, 20, 20});  // 110..130 on the screen
            b = add_button("B", nullptr, {140, 140, 100, 100});
        });
        for (Button* button : {a, b, c}) {
            // Captured by value, since the listeners outlive the loop.
            Button* self = button;
            button->add_listener([this, self] { journal.push_back(self->name() + ".click"); });
            button->add_press_listener([this, self] { journal.push_back(self->name() + ".press"); });
            button->add_release_listener([this, self] { journal.push_back(self->name() + ".release"); });
        }
        // One frame runs before the test body. Nothing has been queued, so the journal is still
        // empty after it.
        engine.step();
    }

    // Runs one frame with the pointer event queued before it; returns what ran.
    std::vector<std::string> pointer(PointerPhase phase, Vector2 point) {
        // Cleared first, so the result holds just this frame's calls. Which button is held does
        // carry over, which lets a test send Down and Up in separate calls.
        journal.clear();
        engine.service<InputSystem>().queue_pointer(phase, point);
        engine.step();
        return journal;
    }

    Engine engine{60};
    Button *a = nullptr, *b = nullptr, *c = nullptr;
    std::vector<std::string> journal;
};

TEST_F(UiButtonsTest, TheLastButtonInDrawingOrderIsOnTop) {
    UiSystem& ui = engine.service<UiSystem>();
    EXPECT_EQ(ui.button_at({150, 150}), b);    // B is a later root than A
    EXPECT_EQ(ui.button_at({120, 120}), c);    // a child over its parent
    EXPECT_EQ(ui.button_at({105, 105}), a);
    EXPECT_EQ(ui.button_at({100, 100}), a);    // edges belong to the rectangle
    EXPECT_EQ(ui.button_at({1000, 600}), nullptr);

    // Drawing order is the hierarchy's, not creation order: under B, C is above B.
    c->transform()->set_parent(b->transform());
    // C keeps its offset of (10, 10), now counted from B's corner at 140, and a child is drawn
    // over its parent.
    EXPECT_EQ(ui.button_at({150, 150}), c);    // now at 150..170 inside B
}

TEST_F(UiButtonsTest, ButtonsThatCantBeClickedAreNotUnderThePoint) {
    struct Case {
        const char* name;
        void (*make_unusable)(Button*);
        void (*restore)(Button*);
    };
    // Each way of making B unusable is undone before the next, so the rows are independent. While
    // B is out, the same point falls through to A underneath.
    const Case cases[] = {
        {"not interactable", [](Button* x) { x->interactable = false; }, [](Button* x) { x->interactable = true; }},
        {"object inactive", [](Button* x) { x->game_object()->set_active(false); },
         [](Button* x) { x->game_object()->set_active(true); }},
        {"behaviour disabled", [](Button* x) { x->set_enabled(false); }, [](Button* x) { x->set_enabled(true); }},
    };
    for (const Case& c_ : cases) {
        SCOPED_TRACE(c_.name);
        c_.make_unusable(b);
        EXPECT_EQ(engine.service<UiSystem>().button_at({150, 150}), a);
        c_.restore(b);
        EXPECT_EQ(engine.service<UiSystem>().button_at({150, 150}), b);
    }
    a->game_object()->set_active(false);  // hides its child too
    // The point lies inside both A and C, so a null answer shows that the child went with its
    // parent.
    EXPECT_EQ(engine.service<UiSystem>().button_at({120, 120}), nullptr);
}

TEST_F(UiButtonsTest, APointerPressOnAButtonClicksItWhenLetGoOverIt) {
    // Down runs the press listeners, a move runs none, and Up runs release before click. The click
    // needs Up over the button that got the Down, though not at the same point: (160, 160) is
    // still inside B.
    EXPECT_EQ(pointer(PointerPhase::Down, {150, 150}), (std::vector<std::string>{"B.press"}));
    EXPECT_TRUE(b->pressed());
    EXPECT_TRUE(pointer(PointerPhase::Move, {160, 160}).empty());
    EXPECT_EQ(pointer(PointerPhase::Up, {160, 160}), (std::vector<std::string>{"B.release", "B.click"}));
    EXPECT_FALSE(b->pressed());
}

TEST_F(UiButtonsTest, LettingGoElsewhereReleasesWithoutAClick) {
    struct Case {
        const char* name;
        Vector2 up;
    };
    // The second point is inside A. A hears nothing from the Up because the press began on B, and
    // B gets its release without a click.
    for (const Case& c_ : {Case{"over nothing", {1000, 600}}, Case{"over another button", {105, 105}}}) {
        SCOPED_TRACE(c_.name);
        EXPECT_EQ(pointer(PointerPhase::Down, {150, 150}), (std::vector<std::string>{"B.press"}));
        EXPECT_EQ(pointer(PointerPhase::Up, c_.up), (std::vector<std::string>{"B.release"}));
    }
    EXPECT_TRUE(pointer(PointerPhase::Down, {1000, 600}).empty());
    EXPECT_TRUE(pointer(PointerPhase::Up, {150, 150}).empty());  // pressed on nothing: no click
}

TEST_F(UiButtonsTest, AButtonThatStopsBeingUsableWhileHeldIsNotClicked) {
    struct Case {
        const char* name;
        void (*change)(Button*);
        void (*restore)(Button*);
        std::vector<std::string> on_up;
    };
    // on_up lists what the Up frame runs. A button that is merely not interactable still hears its
    // release, while a hidden or disabled one hears nothing in that frame. None of them is
    // clicked.
    const Case cases[] = {
        // A held button still hears its release, so it never stays down.
        {"made not interactable", [](Button* x) { x->interactable = false; }, [](Button* x) { x->interactable = true; },
         {"B.release"}},
        {"hidden", [](Button* x) { x->game_object()->set_active(false); },
         [](Button* x) { x->game_object()->set_active(true); }, {}},
        {"disabled", [](Button* x) { x->set_enabled(false); }, [](Button* x) { x->set_enabled(true); }, {}},
    };
    for (const Case& c_ : cases) {
        SCOPED_TRACE(c_.name);
        EXPECT_EQ(pointer(PointerPhase::Down, {150, 150}), (std::vector<std::string>{"B.press"}));
        c_.change(b);
        EXPECT_EQ(pointer(PointerPhase::Up, {150, 150}), c_.on_up);
        c_.restore(b);
        // The release may itself be logged, but pointer() clears the journal before its frame, so
        // the next check sees just what a stray Up would cause.
        b->release();  // whatever was left held
        EXPECT_TRUE(pointer(PointerPhase::Up, {150, 150}).empty());  // the press is over
    }
}

// Fingers: the mouse's way with a button, each finger on its own, and a finger that slides
// off its button lets go of it.
TEST_F(UiButtonsTest, EachFingerPressesAndLetsGoOfItsOwnButton) {
    struct Touch {
        int finger;  // ScreenPointer::kMouse for the mouse
        PointerPhase phase;
        Vector2 at;
        std::vector<std::string> heard;
    };
    using P = PointerPhase;
    const int mouse = ScreenPointer::kMouse;
    const Touch steps[] = {
        {0, P::Down, {105, 105}, {"A.press"}},
        {1, P::Down, {220, 220}, {"B.press"}},
        {mouse, P::Down, {120, 120}, {"C.press"}},
        {2, P::Down, {1000, 600}, {}},                 // on nothing: holds nothing
        {2, P::Move, {150, 150}, {}},                  // sliding onto a button presses nothing
        {1, P::Up, {220, 220}, {"B.release", "B.click"}},  // A and C stay held
        {0, P::Move, {500, 105}, {"A.release"}},       // slid off: let go, no click
        {0, P::Move, {105, 105}, {}},                  // and back on: nothing more
        {0, P::Up, {105, 105}, {}},
        {mouse, P::Move, {500, 500}, {}},              // the mouse keeps its button off it
        {mouse, P::Up, {125, 125}, {"C.release", "C.click"}},
        {2, P::Up, {150, 150}, {}},
        // Two pointers on one button: one press, and one release when the last lets go.
        {3, P::Down, {220, 220}, {"B.press"}},
        {4, P::Down, {230, 230}, {}},
        {3, P::Up, {220, 220}, {}},
        {4, P::Move, {235, 235}, {}},
        {4, P::Up, {235, 235}, {"B.release", "B.click"}},
    };
    for (const Touch& t : steps) {
        SCOPED_TRACE(std::to_string(t.finger) + " at " + std::to_string(t.at.x));
        journal.clear();
        if (t.finger == mouse) engine.service<InputSystem>().queue_pointer(t.phase, t.at);
        else engine.service<InputSystem>().queue_touch(t.finger, t.phase, t.at);
        engine.step();
        EXPECT_EQ(journal, t.heard);
    }
    EXPECT_FALSE(a->pressed() || b->pressed() || c->pressed());
}

TEST_F(UiButtonsTest, AFingerLetGoAfterItsButtonWentAwayIsHarmless) {
    InputSystem& input = engine.service<InputSystem>();
    input.queue_touch(0, PointerPhase::Down, {150, 150});
    input.queue_touch(1, PointerPhase::Down, {105, 105});
    engine.step();
    ASSERT_TRUE(b->pressed() && a->pressed());
    // The screen changes under the fingers: B is destroyed, A hidden, and a new button
    // stands where B was.
    engine.destroy(b->game_object());
    a->game_object()->set_active(false);
    Button* fresh = add_button("Fresh", nullptr, {140, 140, 100, 100});
    fresh->add_listener([this] { journal.push_back("Fresh.click"); });
    fresh->add_release_listener([this] { journal.push_back("Fresh.release"); });
    journal.clear();
    input.queue_touch(0, PointerPhase::Move, {160, 160});
    input.queue_touch(1, PointerPhase::Move, {400, 400});
    engine.step();
    input.queue_touch(0, PointerPhase::Up, {160, 160});
    input.queue_touch(1, PointerPhase::Up, {400, 400});
    engine.step();
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(fresh->pressed());
}

TEST_F(UiButtonsTest, QueuedActionsRunInTheNextFrameOnlyOnUsableButtons) {
    // Presses, clicks and releases share one order, also across buttons: they run in the order
    // they were queued, not grouped by kind or by button.
    engine.service<UiSystem>().queue_press(a);
    engine.service<UiSystem>().queue_click(b);
    engine.service<UiSystem>().queue_release(a);
    EXPECT_TRUE(journal.empty());  // nothing runs at queue time
    engine.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"A.press", "B.click", "A.release"}));

    struct Case {
        const char* name;
        void (*make_unusable)(Button*);
    };
    // There are no restore functions here: each case gets its own engine and button, so an
    // unusable one can't affect the next.
    const Case cases[] = {
        {"not interactable", [](Button* x) { x->interactable = false; }},
        {"object inactive", [](Button* x) { x->game_object()->set_active(false); }},
        {"parent inactive", [](Button* x) { x->game_object()->parent()->set_active(false); }},
        {"behaviour disabled", [](Button* x) { x->set_enabled(false); }},
    };
    for (const Case& c_ : cases) {
        SCOPED_TRACE(c_.name);
        Engine local(60);
        Button* button = nullptr;
        std::vector<std::string> ran;
        local.build([&] { button = add_button("Child", GameObject::create("Parent"), {0, 0, 10, 10}); });
        button->add_listener([&] { ran.push_back("click"); });
        button->add_press_listener([&] { ran.push_back("press"); });
        local.step();
        local.service<UiSystem>().queue_click(button);
        local.service<UiSystem>().queue_press(button);
        // The button was usable when the actions were queued, so an empty result shows that the
        // check is made when they run.
        c_.make_unusable(button);  // after queueing, before the frame
        local.step();
        EXPECT_TRUE(ran.empty());
        // A second frame tells dropped from postponed.
        local.step();
        EXPECT_TRUE(ran.empty());  // dropped, not kept for later
    }
}

TEST_F(UiButtonsTest, AHeldButtonHearsAQueuedReleaseEvenOnceHidden) {
    // A key holds it, a dialog hides it, the key is let go: it must not stay down.
    UiSystem& ui = engine.service<UiSystem>();
    journal.clear();
    ui.queue_press(a);
    // The press has to run in a frame of its own first, because it is being held that entitles A
    // to the release later.
    engine.step();
    a->game_object()->set_active(false);
    b->game_object()->set_active(false);
    // A queued release reaches a held button although it is hidden. That differs from a pointer's
    // Up, which a hidden button does not hear.
    ui.queue_release(a);
    ui.queue_release(b);  // hidden and not held: nothing, as before
    engine.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"A.press", "A.release"}));
    EXPECT_FALSE(a->pressed());
}

TEST_F(UiButtonsTest, ListenersMayChangeTheListenersOrDestroyTheButton) {
    std::vector<std::string> ran;
    b->remove_all_listeners();
    // The three listeners change the list while click() is going through it. A click runs the
    // listeners present when it began, so one added midway has to wait and one removed midway
    // still runs.
    b->add_listener([&] {
        ran.push_back("first");
        b->add_listener([&] { ran.push_back("added"); });  // runs from the next click on
    });
    b->add_listener([&] {
        ran.push_back("second");
        b->remove_all_listeners();  // the ones already under way still run this time
    });
    b->add_listener([&] { ran.push_back("third"); });
    b->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
    // Runs nothing: the second listener emptied the list during the first click, and the one added
    // just before it was removed with the rest.
    b->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));

    // A listener that queues another click and destroys its own button.
    ran.clear();
    a->remove_all_listeners();
    a->add_listener([&] {
        ran.push_back("a");
        // Queued while the queue is being worked through, so it waits for the next frame. By then
        // the button's object has been removed, and the click is dropped without touching it.
        engine.service<UiSystem>().queue_click(a);
        destroy(a->game_object());
    });
    engine.service<UiSystem>().queue_click(a);
    engine.step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
    engine.step();  // the click queued inside is dropped: the button is gone
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
    // B overlapped the removed button here and must still be found.
    EXPECT_EQ(engine.service<UiSystem>().button_at({150, 150}), b);
}

// ---- Drawing order ------------------------------------------------------------------------

// The roots in drawing order worked out from scratch: every object scanned, panels last by
// layer. The kept order must agree with it after every kind of change.
std::vector<std::string> order_from_scratch(Engine& engine) {
    std::vector<std::string> roots;
    std::vector<std::pair<int, std::string>> panels;
    for (const auto& object : engine.objects()) {
        if (object->parent()) continue;
        if (const UiPanel* panel = object->get_component<UiPanel>()) panels.emplace_back(panel->layer, object->name());
        else roots.push_back(object->name());
    }
    std::stable_sort(panels.begin(), panels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& panel : panels) roots.push_back(panel.second);
    return roots;
}

std::vector<std::string> kept_order(Engine& engine) {
    std::vector<std::string> names;
    for (GameObject* root : engine.service<UiSystem>().roots_in_order()) names.push_back(root->name());
    return names;
}

TEST(UiOrder, TheKeptDrawingOrderFollowsRootsPanelsAndLayers) {
    Engine engine(60);
    GameObject *a = nullptr, *b = nullptr, *child = nullptr, *top = nullptr, *dialog = nullptr;
    UiPanel* dialog_panel = nullptr;
    engine.build([&] {
        a = GameObject::create("A");
        top = GameObject::create("Top");
        top->add_component<UiPanel>()->layer = 1;
        b = GameObject::create("B");
        child = GameObject::create("Child", a);
        dialog = GameObject::create("Dialog");
        dialog_panel = dialog->add_component<UiPanel>();
    });
    UiSystem& ui = engine.service<UiSystem>();
    struct Step {
        const char* change;
        std::function<void()> make;
        std::vector<std::string> want;
    };
    const Step steps[] = {
        {"as built", [] {}, {"A", "B", "Dialog", "Top"}},
        {"a layer raised", [&] { dialog_panel->layer = 2; }, {"A", "B", "Top", "Dialog"}},
        {"a child detached", [&] { child->transform()->detach(); }, {"A", "B", "Child", "Top", "Dialog"}},
        {"a root put under another", [&] { b->transform()->set_parent(a->transform()); }, {"A", "Child", "Top", "Dialog"}},
        {"a root made a panel", [&] { a->add_component<UiPanel>(); }, {"Child", "A", "Top", "Dialog"}},
        {"a new root", [&] { engine.build([] { GameObject::create("Late"); }); }, {"Child", "Late", "A", "Top", "Dialog"}},
        {"a panel removed", [&] { engine.destroy(top); engine.step(); }, {"Child", "Late", "A", "Dialog"}},
        {"a panel taken off", [&] { engine.destroy(dialog_panel); engine.step(); }, {"Child", "Dialog", "Late", "A"}},
        {"a panel root removed with its subtree",
         [&] {
             child->transform()->set_parent(b->transform());
             engine.destroy(a);
             engine.step();
         },
         {"Dialog", "Late"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        EXPECT_EQ(kept_order(engine), step.want);
        EXPECT_EQ(kept_order(engine), order_from_scratch(engine));
        const auto plain = std::count_if(step.want.begin(), step.want.end(), [&](const std::string& name) {
            return !engine.find_object(name)->get_component<UiPanel>();
        });
        EXPECT_EQ(ui.roots_before_panels(), static_cast<size_t>(plain));
    }
}

// ---- Sliders ------------------------------------------------------------------------------

TEST(UiSlider, ValuesAreClampedAndOnlyChangesAreTold) {
    // Values are clamped first and then compared with the current one; listeners are called just
    // when the clamped value differs.
    Engine engine(60);
    Slider* slider = nullptr;
    engine.build([&] {
        slider = GameObject::create("Progress")->add_component<Slider>();
        slider->min_value = 0.0f;
        slider->max_value = 10.0f;
    });
    std::vector<float> told;
    slider->add_listener([&](float v) { told.push_back(v); });

    struct Step {
        float set;
        float value;
    };
    // From 4, setting 12 stores 10 and is told. Setting 99 also clamps to 10, so nothing is told,
    // and the same goes for 0 after -3. Seven calls therefore lead to four notices.
    const Step steps[] = {{4.0f, 4.0f}, {4.0f, 4.0f}, {12.0f, 10.0f}, {99.0f, 10.0f}, {-3.0f, 0.0f}, {0.0f, 0.0f}, {10.0f, 10.0f}};
    for (const Step& s : steps) {
        slider->set_value(s.set);
        // An exact comparison works because clamping gives back either the value passed in or one
        // of the limits, with no arithmetic on it.
        EXPECT_EQ(slider->value(), s.value) << "set " << s.set;
    }
    EXPECT_EQ(told, (std::vector<float>{4.0f, 10.0f, 0.0f, 10.0f}));
}

}  // namespace
