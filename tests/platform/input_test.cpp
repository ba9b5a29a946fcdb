// Input for the frame: queued key, pointer and joystick events become the next frame's state,
// and every change of state lasts exactly one frame.

#include "platform/systems/input.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"

namespace {

// One frame's key state written as three letters: D (went down), H (held), U (went up),
// '-' where false.
std::string key_state(const InputSystem& input, KeyCode key) {
    // Each letter has its own place, so "DH-" is the first frame of a press, "-H-" a later frame
    // of it, "--U" the release and "---" rest. Comparing one string checks all three queries
    // together and rules out mixtures such as "D--".
    std::string s;
    s += input.key_down(key) ? 'D' : '-';
    s += input.key(key) ? 'H' : '-';
    s += input.key_up(key) ? 'U' : '-';
    return s;
}

// A frame takes at most one change of a key, and later changes wait in the queue. "dud" therefore
// spreads over three frames as DH-, --U, DH-. A down for a key already held uses up no frame:
// after "dd" in a held frame, the "u" of the next frame shows at once.
TEST(InputKeys, EachChangeLastsOneFrameEvenWhenQueuedTogether) {
    struct Case {
        const char* name;
        std::vector<std::string> queued;    // per frame: 'd' queues a down, 'u' an up, in order
        std::vector<std::string> expected;  // per frame: key_state after that frame's begin_frame
    };
    const Case cases[] = {
        {"down, held, up", {"d", "", "", "u", ""}, {"DH-", "-H-", "-H-", "--U", "---"}},
        {"down and up before one frame (a scripted key)", {"du", "", ""}, {"DH-", "--U", "---"}},
        {"down, up, down before one frame", {"dud", "", ""}, {"DH-", "--U", "DH-"}},
        {"up at once after the frame of down", {"d", "u", ""}, {"DH-", "--U", "---"}},
        {"a repeated down while held is no new press", {"d", "d", "dd", "u"}, {"DH-", "-H-", "-H-", "--U"}},
        {"an up without a down is nothing", {"u", "", "d"}, {"---", "---", "DH-"}},
        {"queued in the frame of the up", {"d", "ud", "", ""}, {"DH-", "--U", "DH-", "-H-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new system for each case, because a key still held or a change still queued at the end
        // of one case would shift the frames of the next.
        InputSystem input;
        for (size_t frame = 0; frame < c.expected.size(); ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            // The expected list decides how many frames run. A shorter queued list leaves the
            // remaining frames without new events, which is how waiting changes can be watched
            // coming out.
            if (frame < c.queued.size())
                for (char op : c.queued[frame])
                    op == 'd' ? input.queue_key_down(KeyCode::Space) : input.queue_key_up(KeyCode::Space);
            // Queueing alone changes no state: this call takes the queued events in, so it has to
            // come after them and before the state is read.
            input.begin_frame();
            EXPECT_EQ(key_state(input, KeyCode::Space), c.expected[frame]);
        }
    }
}

// The limit of one change a frame holds for each key separately. Left has two changes queued ahead
// of the one for Up, yet Up goes down in the same frame and only the release of Left waits.
TEST(InputKeys, KeysChangeIndependently) {
    InputSystem input;
    input.queue_key_down(KeyCode::Left);
    input.queue_key_up(KeyCode::Left);
    input.queue_key_down(KeyCode::Up);
    input.begin_frame();
    EXPECT_EQ(key_state(input, KeyCode::Left), "DH-");
    EXPECT_EQ(key_state(input, KeyCode::Up), "DH-");
    EXPECT_EQ(key_state(input, KeyCode::Right), "---");

    input.begin_frame();
    EXPECT_EQ(key_state(input, KeyCode::Left), "--U");
    EXPECT_EQ(key_state(input, KeyCode::Up), "-H-");
}

// What a behaviour sees in its per-frame step through the Input facade.
class KeyWatcher : public Behaviour {
public:
    // Grows by four characters with each update, so its length also tells how many updates ran.
    std::string seen;
    void update() override {
        seen += Input::get_key_down(KeyCode::Escape) ? 'D' : '-';
        seen += Input::get_key(KeyCode::Escape) ? 'H' : '-';
        seen += Input::get_key_up(KeyCode::Escape) ? 'U' : '-';
        seen += ' ';
    }
};

// The test makes no begin_frame call of its own: a frame of the engine takes the queued input in
// before the behaviours update. One step and three more frames give four groups, with the press in
// the second and the release in the third.
TEST(InputKeys, ABehaviourSeesAScriptedKeyInTwoFrames) {
    Engine engine(60);
    KeyWatcher* watcher = nullptr;
    engine.build([&] { watcher = GameObject::create("Watcher")->add_component<KeyWatcher>(); });
    engine.step();
    engine.service<InputSystem>().queue_key_down(KeyCode::Escape);
    engine.service<InputSystem>().queue_key_up(KeyCode::Escape);
    engine.run_frames(3);
    EXPECT_EQ(watcher->seen, "--- DH- --U --- ");
}

// ---- The pointer ------------------------------------------------------------------------

struct PointerState {
    bool down, held, up;
    Vector2 position;
};

// Exact comparison is right for the positions: the queued points come back unscaled and
// unsmoothed, and whole numbers such as 140 are exact in a float.
void expect_pointer(const InputSystem& input, const PointerState& want) {
    EXPECT_EQ(input.pointer_down(), want.down);
    EXPECT_EQ(input.pointer_held(), want.held);
    EXPECT_EQ(input.pointer_up(), want.up);
    EXPECT_EQ(input.pointer_position().x, want.position.x);
    EXPECT_EQ(input.pointer_position().y, want.position.y);
}

// A point stays with its event. While the release waits for the second frame, its point (30, 40)
// waits too, so the first frame still reports the press at (10, 20).
TEST(InputPointer, ADownAndUpQueuedTogetherTakeTwoFramesAtTheirOwnPoints) {
    InputSystem input;
    input.queue_pointer(PointerPhase::Down, {10.0f, 20.0f});
    input.queue_pointer(PointerPhase::Up, {30.0f, 40.0f});
    input.begin_frame();
    expect_pointer(input, {true, true, false, {10.0f, 20.0f}});
    input.begin_frame();
    expect_pointer(input, {false, false, true, {30.0f, 40.0f}});
    input.begin_frame();
    // The position outlives the press: with nothing queued, the last point stays.
    expect_pointer(input, {false, false, false, {30.0f, 40.0f}});
}

TEST(InputPointer, ADragIsPressedMovedAndReleased) {
    InputSystem input;
    input.queue_pointer(PointerPhase::Move, {1.0f, 1.0f});  // hovering moves the point only
    input.begin_frame();
    expect_pointer(input, {false, false, false, {1.0f, 1.0f}});

    input.queue_pointer(PointerPhase::Down, {100.0f, 100.0f});
    input.begin_frame();
    expect_pointer(input, {true, true, false, {100.0f, 100.0f}});

    // Moves need no frame of their own, unlike downs and ups: both are taken in one frame and the
    // last one, (200, 140), is the position seen.
    input.queue_pointer(PointerPhase::Move, {150.0f, 120.0f});
    input.queue_pointer(PointerPhase::Move, {200.0f, 140.0f});
    input.begin_frame();
    expect_pointer(input, {false, true, false, {200.0f, 140.0f}});

    input.queue_pointer(PointerPhase::Up, {200.0f, 140.0f});
    input.begin_frame();
    expect_pointer(input, {false, false, true, {200.0f, 140.0f}});
}

// One queued event can give two frames of change. The second down first shows as a release at the
// old point (5, 5), and the new press starts a frame later at (50, 50), so each press seen has its
// own release.
TEST(InputPointer, ASecondDownWithoutAnUpEndsThePressFirst) {
    InputSystem input;
    input.queue_pointer(PointerPhase::Down, {5.0f, 5.0f});
    input.begin_frame();
    input.queue_pointer(PointerPhase::Down, {50.0f, 50.0f});
    input.begin_frame();
    expect_pointer(input, {false, false, true, {5.0f, 5.0f}});
    input.begin_frame();
    expect_pointer(input, {true, true, false, {50.0f, 50.0f}});
}

TEST(InputPointer, TheFacadeReportsThePrimaryPointerOnly) {
    Engine engine(60);
    engine.service<InputSystem>().queue_pointer(PointerPhase::Down, {7.0f, 8.0f});
    engine.step();
    EXPECT_TRUE(Input::get_mouse_button_down(0));
    EXPECT_TRUE(Input::get_mouse_button(0));
    EXPECT_FALSE(Input::get_mouse_button_up(0));
    // Button 1 stays false during the press, so the pointer must not be reported for every button
    // number.
    EXPECT_FALSE(Input::get_mouse_button_down(1));
    EXPECT_FALSE(Input::get_mouse_button(1));
    EXPECT_EQ(Input::mouse_position().x, 7.0f);
    EXPECT_EQ(Input::mouse_position().y, 8.0f);
    engine.service<InputSystem>().queue_pointer(PointerPhase::Up, {7.0f, 8.0f});
    engine.step();
    EXPECT_TRUE(Input::get_mouse_button_up(0));
    EXPECT_FALSE(Input::get_mouse_button(0));
}

// ---- Fingers ------------------------------------------------------------------------------

// One pointer as a frame sees it: "-" absent, else down/held/up flags and the place.
std::string seen(const InputSystem& input, int id) {
    const ScreenPointer* p = input.pointer(id);
    if (!p) return "-";
    return std::string(p->down ? "D" : "") + (p->held ? "H" : "") + (p->up ? "U" : "") + " " +
           std::to_string(static_cast<int>(p->position.x)) + "," + std::to_string(static_cast<int>(p->position.y));
}

TEST(InputFingers, EachFingerIsPressedMovedAndLetGoOnItsOwn) {
    InputSystem input;
    struct Frame {
        std::vector<std::tuple<int, PointerPhase, Vector2>> queued;  // finger, phase, place
        const char* finger0;
        const char* finger1;
        const char* mouse;
    };
    const Vector2 none{0.0f};
    const Frame frames[] = {
        // Two fingers and the mouse go down in one frame: each is a press of its own.
        {{{0, PointerPhase::Down, {10, 10}}, {1, PointerPhase::Down, {500, 500}}, {-1, PointerPhase::Down, {90, 90}}},
         "DH 10,10", "DH 500,500", "DH 90,90"},
        // One finger moves twice (the last place counts) while the other is let go.
        {{{0, PointerPhase::Move, {20, 20}}, {0, PointerPhase::Move, {30, 30}}, {1, PointerPhase::Up, {510, 510}}},
         "H 30,30", "U 510,510", "H 90,90"},
        // A finger let go is gone the frame after; a move or release of it does nothing.
        {{{1, PointerPhase::Move, {600, 600}}, {1, PointerPhase::Up, {600, 600}}}, "H 30,30", "-", "H 90,90"},
        // A press and a release queued together take two frames, at their own places.
        {{{1, PointerPhase::Down, {700, 100}}, {1, PointerPhase::Up, {710, 110}}}, "H 30,30", "DH 700,100", "H 90,90"},
        {{}, "H 30,30", "U 710,110", "H 90,90"},
        // A finger down again without an up (a lost release) ends its press first.
        {{{0, PointerPhase::Down, {40, 40}}}, "U 30,30", "-", "H 90,90"},
        {{}, "DH 40,40", "-", "H 90,90"},
        // Let go without a place: where it last was.
        {{{0, PointerPhase::Up, none}}, "U 40,40", "-", "H 90,90"},
    };
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        for (const auto& [id, phase, at] : frames[i].queued) {
            if (id < 0) input.queue_pointer(phase, at);
            else if (phase == PointerPhase::Up && at == none) input.queue_touch_up(id);
            else input.queue_touch(id, phase, at);
        }
        input.begin_frame();
        EXPECT_EQ(seen(input, 0), frames[i].finger0);
        EXPECT_EQ(seen(input, 1), frames[i].finger1);
        EXPECT_EQ(seen(input, ScreenPointer::kMouse), frames[i].mouse);
    }
    // Fingers beyond the last id play no part.
    input.queue_touch(-1, PointerPhase::Down, {1, 1});
    input.queue_touch(InputSystem::kMaxFingers, PointerPhase::Down, {1, 1});
    input.begin_frame();
    EXPECT_EQ(input.pointers().size(), 1u);  // the mouse
}

TEST(InputFingers, ThePrimaryPointerIsTheFirstToGoDownUntilItIsLetGo) {
    InputSystem input;
    // A finger on a screen without a held mouse is the primary pointer, as a phone's first touch.
    input.queue_touch(3, PointerPhase::Down, {100, 100});
    input.begin_frame();
    expect_pointer(input, {true, true, false, {100, 100}});
    // The mouse and a second finger going down meanwhile do not take it over.
    input.queue_pointer(PointerPhase::Down, {5, 5});
    input.queue_touch(4, PointerPhase::Down, {300, 300});
    input.queue_touch(3, PointerPhase::Move, {120, 100});
    input.begin_frame();
    expect_pointer(input, {false, true, false, {120, 100}});
    input.queue_touch(3, PointerPhase::Up, {130, 100});
    input.begin_frame();
    expect_pointer(input, {false, false, true, {130, 100}});
    // Nothing held went down since: no primary pointer, at the mouse's place, until a press.
    input.begin_frame();
    expect_pointer(input, {false, false, false, {5, 5}});
    input.queue_pointer(PointerPhase::Up, {6, 6});
    input.begin_frame();
    expect_pointer(input, {false, false, false, {6, 6}});
    input.queue_pointer(PointerPhase::Down, {7, 7});
    input.begin_frame();
    expect_pointer(input, {true, true, false, {7, 7}});
}

// ---- Scripted joysticks -------------------------------------------------------------------

TEST(InputSticks, AHeldStickReportsItsAxesUntilReleasedAndTheReleaseLastsOneFrame) {
    InputSystem input;
    // Neither start value is an axis value used here, so the checks below pass only if
    // stick_override has written both outputs.
    float h = 9.0f, v = 9.0f;
    input.hold_stick("Move", 0.5f, -1.0f);
    EXPECT_FALSE(input.stick_override("Move", h, v));  // not before the next frame

    input.begin_frame();
    // An assertion that ends the test on failure, because the axes mean something only when the
    // call returns true.
    ASSERT_TRUE(input.stick_override("Move", h, v));
    EXPECT_EQ(h, 0.5f);
    EXPECT_EQ(v, -1.0f);
    EXPECT_FALSE(input.stick_override("Look", h, v));

    input.begin_frame();  // held on every frame without being queued again
    ASSERT_TRUE(input.stick_override("Move", h, v));

    // A new hold replaces the axes of a stick that is already held; no release is needed in
    // between.
    input.hold_stick("Move", -0.25f, 0.75f);
    input.begin_frame();
    ASSERT_TRUE(input.stick_override("Move", h, v));
    EXPECT_EQ(h, -0.25f);
    EXPECT_EQ(v, 0.75f);

    input.release_stick("Move");
    input.begin_frame();
    EXPECT_FALSE(input.stick_override("Move", h, v));
    EXPECT_TRUE(input.stick_released("Move"));

    input.begin_frame();
    EXPECT_FALSE(input.stick_released("Move"));
    EXPECT_FALSE(input.stick_override("Move", h, v));
}

// Sticks follow the same rule as keys: the hold takes the first frame and the release waits for
// the second. Without that wait, a scripted hold and release in one go would not be seen at all.
TEST(InputSticks, AHoldAndReleaseQueuedTogetherGiveOneHeldFrame) {
    InputSystem input;
    float h = 0.0f, v = 0.0f;
    input.hold_stick("Move", 1.0f, 0.0f);
    input.release_stick("Move");
    input.release_stick("Other");  // never held: nothing to release
    input.begin_frame();
    EXPECT_TRUE(input.stick_override("Move", h, v));
    EXPECT_FALSE(input.stick_released("Move"));
    EXPECT_FALSE(input.stick_released("Other"));
    input.begin_frame();
    EXPECT_FALSE(input.stick_override("Move", h, v));
    EXPECT_TRUE(input.stick_released("Move"));
}

// ---- Key names ----------------------------------------------------------------------------

TEST(InputKeyNames, EveryKeyHasANameThatReadsBack) {
    // The loop walks the enum by number, so each value from Escape to F11 needs a name of its own.
    // A key placed outside that range is not covered, and two keys sharing a name would fail,
    // since the name can read back as only one of them.
    for (int k = static_cast<int>(KeyCode::Escape); k <= static_cast<int>(KeyCode::F11); ++k) {
        const KeyCode key = static_cast<KeyCode>(k);
        SCOPED_TRACE(key_name(key));
        EXPECT_EQ(key_from_name(key_name(key)), key);
    }
}

// Reading is looser than writing: capitals are accepted and several names may mean one key, while
// any name that is not known, the empty one included, gives None.
TEST(InputKeyNames, ScriptNames) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    const Case cases[] = {
        {"escape", KeyCode::Escape}, {"left", KeyCode::Left},     {"right", KeyCode::Right},
        {"up", KeyCode::Up},         {"down", KeyCode::Down},     {"space", KeyCode::Space},
        {"return", KeyCode::Return}, {"enter", KeyCode::Return},  {"tab", KeyCode::Tab},
        {"backspace", KeyCode::Backspace}, {"a", KeyCode::A},     {"z", KeyCode::Z},
        {"0", KeyCode::Alpha0},      {"9", KeyCode::Alpha9},      {"shift", KeyCode::LeftShift},
        {"ctrl", KeyCode::LeftControl}, {"f11", KeyCode::F11},    {"Escape", KeyCode::Escape},
        {"W", KeyCode::W},           {"", KeyCode::None},         {"f12", KeyCode::None},
        {"aa", KeyCode::None},       {"-", KeyCode::None},        {"none", KeyCode::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(key_from_name(c.name), c.key);
    }
    // Return reads back from both "return" and "enter", but is written in one way only, so the
    // name given here is the one to expect in output.
    EXPECT_STREQ(key_name(KeyCode::Return), "return");
    EXPECT_STREQ(key_name(KeyCode::Alpha1), "1");
    EXPECT_STREQ(key_name(KeyCode::None), "none");
}

}  // namespace
