// Panels shown over the rest hold the pointer and the chosen button; the chosen button moves
// by the menu keys, presses by Return, Space or A, and hands keys bound to a shown control to
// that control until the player moves it; hovered faces never wash out.

#include "platform/systems/ui_focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/ui_draw.h"
#include "platform/scene/engine.h"
#include "platform/systems/control_binding.h"

namespace {

// Logs button names in the order their click listeners run. The listeners hold this object's
// address, so it has to stay in place while its buttons can still be clicked.
struct Clicks {
    std::vector<std::string> lines;
    Button* button(const std::string& name, GameObject* parent, Vector2 at, Vector2 size = {100.0f, 40.0f}) {
        GameObject* object = GameObject::create(name, parent);
        auto* rt = object->add_component<RectTransform>();
        // With both anchors and the pivot at 0,0, `at` is the top-left corner measured from the
        // parent's. A button at 100,100 with the default size covers 100..200 across and 100..140
        // down.
        rt->anchor_min = rt->anchor_max = rt->pivot = {0.0f, 0.0f};
        rt->anchored_position = at;
        rt->size_delta = size;
        Button* b = object->add_component<Button>();
        // The name is captured by value, since `name` may refer to a temporary made from a literal
        // at the call.
        b->add_listener([this, name] { lines.push_back(name); });
        return b;
    }
    // Empties the log as it returns it, so each check sees just the clicks since the one before.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// A root stretched over the whole screen: the anchors span it and a zero size_delta adds no
// margin.
GameObject* full_screen(const std::string& name) {
    GameObject* object = GameObject::create(name);
    auto* rt = object->add_component<RectTransform>();
    rt->anchor_min = {0.0f, 0.0f};
    rt->anchor_max = {1.0f, 1.0f};
    rt->size_delta = {0.0f, 0.0f};
    return object;
}

class FocusTest : public ::testing::Test {
protected:
    // Key down and key up go into separate frames, so a click that waits for the release has also
    // run by the time this returns.
    void tap(KeyCode key) {
        engine.service<InputSystem>().queue_key_down(key);
        engine.step();
        engine.service<InputSystem>().queue_key_up(key);
        engine.step();
    }
    // Gives an empty string when there is no choice, so a test can compare with "" instead of
    // handling null.
    std::string chosen() {
        Button* b = engine.service<UiFocus>().focused();
        return b ? b->game_object()->name() : "";
    }
    Engine engine{60};
    Clicks clicks;
};

TEST_F(FocusTest, TheDirectionsMoveToTheNearestButtonThatWayAndTabInReadingOrder) {
    // A 3 x 2 grid, and Back alone at the top left.
    //   back
    //   a  b  c
    //   d  e  f
    engine.build([&] {
        GameObject* screen = full_screen("Screen");
        // UiCancel lets Backspace and PadB press this button wherever the choice is.
        clicks.button("back", screen, {10.0f, 10.0f})->game_object()->add_component<UiCancel>();
        const char* names[] = {"a", "b", "c", "d", "e", "f"};
        for (int i = 0; i < 6; ++i) {
            // Column from i % 3, row from i / 3: "e" is i = 4, so it lands at 400,300.
            Button* b = clicks.button(names[i], screen, {200.0f + 200.0f * static_cast<float>(i % 3), 200.0f + 100.0f * static_cast<float>(i / 3)});
            // Without this mark "back", which is made first and stands at the top left, would be a
            // candidate for the first choice.
            if (i == 0) b->game_object()->add_component<UiDefaultFocus>();
        }
    });
    engine.step();
    EXPECT_EQ(chosen(), "a") << "the main action first";
    struct Move {
        KeyCode key;
        const char* to;
    };
    // Each move starts where the last one ended. Up from b reaches back although it is far to the
    // left, because it is the one button higher up; Tab then reads on from back to a and b.
    const Move moves[] = {{KeyCode::Right, "b"}, {KeyCode::Right, "c"}, {KeyCode::Right, "c"},  // nothing further
                          {KeyCode::Down, "f"},  {KeyCode::Left, "e"},  {KeyCode::PadUp, "b"},
                          {KeyCode::Up, "back"}, {KeyCode::Tab, "a"},   {KeyCode::Tab, "b"},
                          {KeyCode::PadLeft, "a"}, {KeyCode::PadDown, "d"}};
    for (const Move& m : moves) {
        tap(m.key);
        EXPECT_EQ(chosen(), m.to) << key_name(m.key);
    }
    // Shift+Tab goes back.
    engine.service<InputSystem>().queue_key_down(KeyCode::LeftShift);
    // Shift is already down for a frame when Tab arrives, and it stays down through the tap.
    engine.step();
    tap(KeyCode::Tab);
    // The table ended on d, so one step back in reading order is the end of the row above.
    EXPECT_EQ(chosen(), "c");
    engine.service<InputSystem>().queue_key_up(KeyCode::LeftShift);
    engine.step();
    EXPECT_TRUE(clicks.take().empty()) << "moving presses nothing";

    tap(KeyCode::Return);
    tap(KeyCode::Space);
    tap(KeyCode::PadA);
    tap(KeyCode::Backspace);
    tap(KeyCode::PadB);
    // The first three keys press the chosen c; the last two press back while c is still chosen.
    EXPECT_EQ(clicks.take(), (std::vector<std::string>{"c", "c", "c", "back", "back"}));
}

TEST_F(FocusTest, APanelHoldsThePointerAndTheChoiceAndGivesItBackWhenItCloses) {
    GameObject* dialog = nullptr;
    engine.build([&] {
        GameObject* screen = full_screen("Screen");
        clicks.button("play", screen, {100.0f, 100.0f})->game_object()->add_component<UiDefaultFocus>();
        clicks.button("exit", screen, {400.0f, 100.0f});
        // The dialog is made first, and a root made after it would be drawn over it if panels
        // did not come last.
        dialog = full_screen("Dialog");
        dialog->add_component<UiPanel>();
        clicks.button("yes", dialog, {600.0f, 400.0f});
        clicks.button("no", dialog, {800.0f, 400.0f})->game_object()->add_component<UiCancel>();
        // Hidden before the first frame, so the screen makes its own choice first.
        dialog->set_active(false);
        // Covers the same rectangle as "yes", so the lookup at 650,420 has to decide between the
        // two roots.
        clicks.button("late", nullptr, {600.0f, 400.0f});
    });
    engine.step();
    // Moves off the default button, so that getting "exit" back at the end differs from merely
    // choosing the default again.
    tap(KeyCode::Right);
    EXPECT_EQ(chosen(), "exit");

    // No frame is run before the checks below: the pointer lookup and the choice must follow the
    // panel at once.
    dialog->set_active(true);
    UiSystem& ui = engine.service<UiSystem>();
    EXPECT_EQ(ui.button_at({150.0f, 120.0f}), nullptr) << "play is under the panel";
    EXPECT_EQ(ui.button_at({650.0f, 420.0f})->game_object()->name(), "yes") << "over the root made after it";
    EXPECT_EQ(chosen(), "yes");
    UiDrawList list;
    UiPainter(engine, nullptr).paint(list);
    // Stops the test here if the list is short, since back() on an empty list is undefined.
    ASSERT_GE(list.buttons.size(), 2u);
    EXPECT_EQ(list.buttons.back().button->game_object()->name(), "no") << "panels drawn last";
    // A press under the panel reaches nothing.
    engine.service<InputSystem>().queue_pointer(PointerPhase::Down, {150.0f, 120.0f});
    engine.step();
    engine.service<InputSystem>().queue_pointer(PointerPhase::Up, {150.0f, 120.0f});
    engine.step();
    EXPECT_TRUE(clicks.take().empty());

    // "yes" is the chosen button, yet PadB goes to the panel's UiCancel. The listener just logs
    // the name, so the test closes the dialog itself.
    tap(KeyCode::PadB);
    EXPECT_EQ(clicks.take(), std::vector<std::string>{"no"});
    dialog->set_active(false);
    EXPECT_EQ(chosen(), "exit") << "the screen's choice is back";
}

TEST_F(FocusTest, AKeyBoundToAShownControlIsItsUntilThePlayerMovesTheChoice) {
    Button* confirm = nullptr;
    engine.build([&] {
        GameObject* screen = full_screen("Screen");
        bind_control(clicks.button("tick", screen, {100.0f, 100.0f})->game_object(), DeviceAction::Fire);
        confirm = clicks.button("confirm", screen, {100.0f, 300.0f});
        bind_control(confirm->game_object(), DeviceAction::Confirm);
        // A greyed control still owns its key: Return must not fall through to the chosen "tick".
        confirm->interactable = false;  // greyed until ticked
        clicks.button("decline", screen, {100.0f, 400.0f});
    });
    engine.step();
    EXPECT_EQ(chosen(), "tick");
    tap(KeyCode::Return);
    EXPECT_TRUE(clicks.take().empty()) << "Return is the greyed confirm's: nothing";
    tap(KeyCode::Space);
    // "tick" is both the chosen button and the one bound to Space, and must still be clicked once,
    // not twice.
    EXPECT_EQ(clicks.take(), std::vector<std::string>{"tick"}) << "by its binding";
    tap(KeyCode::Down);
    EXPECT_EQ(chosen(), "decline") << "past the greyed one";
    tap(KeyCode::Return);
    tap(KeyCode::Space);
    // "tick" is still shown and bound to Space, but after the player's move Space goes to the
    // choice.
    EXPECT_EQ(clicks.take(), (std::vector<std::string>{"decline", "decline"})) << "the moved choice takes them";
}

TEST_F(FocusTest, AScreenBeingPlayedHasNoChoiceAndTheArrowsSteer) {
    engine.build([&] {
        GameObject* screen = full_screen("Screen");
        clicks.button("pause", screen, {100.0f, 100.0f});
        // This shown driving control is what leaves the screen without a choice; "pause" alone
        // would be an ordinary button to choose.
        bind_control(clicks.button("go", screen, {300.0f, 100.0f})->game_object(), DeviceAction::DriveForward);
    });
    engine.step();
    EXPECT_EQ(chosen(), "");
    tap(KeyCode::Return);
    EXPECT_TRUE(clicks.take().empty());
}

TEST_F(FocusTest, APanelOverAPlayedScreenTakesTheArrowsTheControlsUnderItHad) {
    // The pause dialog over a level whose steering stays shown under it.
    engine.build([&] {
        GameObject* screen = full_screen("Screen");
        bind_control(clicks.button("go", screen, {300.0f, 100.0f})->game_object(), DeviceAction::DriveForward);
        GameObject* dialog = full_screen("Pause");
        // Same kind of driving control as in the test above, but the panel over it brings the
        // choice back.
        dialog->add_component<UiPanel>();
        clicks.button("settings", dialog, {600.0f, 100.0f});
        clicks.button("resume", dialog, {600.0f, 400.0f})->game_object()->add_component<UiDefaultFocus>();
        bind_control(dialog->find_child("resume"), DeviceAction::Pause);
    });
    engine.step();
    EXPECT_EQ(chosen(), "resume");
    tap(KeyCode::Up);
    EXPECT_EQ(chosen(), "settings");
    tap(KeyCode::P);
    // "settings" is chosen by now, yet P still reaches "resume". The log was not emptied before,
    // so this also shows that Up did not click "go" underneath.
    EXPECT_EQ(clicks.take(), std::vector<std::string>{"resume"}) << "the panel's own control keeps its key";
}

TEST(ButtonLooks, AHoveredFaceStaysReadableAndASeeThroughHotSpotStaysSeeThrough) {
    struct Case {
        const char* what;
        Color face;
        // Whether hovering must raise the sum of red, green and blue. False also allows an
        // unchanged sum.
        bool lighter;
    };
    const Case cases[] = {{"blue", {0.2f, 0.45f, 0.8f, 0.9f}, true},
                          {"dark grey", {0.22f, 0.25f, 0.32f, 0.92f}, true},
                          {"white picture", {1.0f, 1.0f, 1.0f, 1.0f}, false},
                          {"pale grey", {0.85f, 0.85f, 0.88f, 1.0f}, false}};
    // Brightness from 0 to 3, leaving alpha out. Blue sums to 1.45 and white to 3.0, so white has
    // to darken to get under the 2.7 limit below.
    const auto sum = [](const Color& c) { return c.r + c.g + c.b; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Color hovered = UiPainter::button_tint(c.face, UiPainter::ButtonState::Hovered);
        EXPECT_EQ(sum(hovered) > sum(c.face), c.lighter);
        EXPECT_LT(sum(hovered), 2.7f) << "never near white";
        EXPECT_FLOAT_EQ(hovered.a, c.face.a);
        EXPECT_LT(sum(UiPainter::button_tint(c.face, UiPainter::ButtonState::Pressed)), sum(c.face));
    }
    // A white face with zero alpha is an invisible button; any alpha gained on hover would make it
    // appear.
    const Color hotspot = UiPainter::button_tint({1.0f, 1.0f, 1.0f, 0.0f}, UiPainter::ButtonState::Hovered);
    EXPECT_EQ(hotspot.a, 0.0f);
}

}  // namespace
