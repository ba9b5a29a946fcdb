// The control table: keys and controller buttons press the on-screen controls they are bound
// to, in the frame they go down, with the same rules for every source of keys.

#include "platform/systems/control_binding.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/standins/joystick.h"
#include "platform/systems/input.h"
#include "platform/systems/ui.h"

namespace {

// A button that writes what happens to it into a journal.
struct BindingJournal {
    std::vector<std::string> lines;
    Button* button(const std::string& name, GameObject* parent = nullptr) {
        GameObject* object = GameObject::create(name, parent);
        object->add_component<RectTransform>();
        Button* b = object->add_component<Button>();
        b->add_listener([this, name] { lines.push_back(name + ".click"); });
        b->add_press_listener([this, name] { lines.push_back(name + ".press"); });
        b->add_release_listener([this, name] { lines.push_back(name + ".release"); });
        return b;
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

class ControlsTest : public ::testing::Test {
protected:
    InputSystem& input() { return engine.service<InputSystem>(); }
    // The key goes down this frame and up the next, as a script's `key`.
    void tap(KeyCode key) {
        input().queue_key_down(key);
        engine.step();
        input().queue_key_up(key);
        engine.step();
    }
    void press(KeyCode key) {
        input().queue_key_down(key);
        engine.step();
    }
    void let_go(KeyCode key) {
        input().queue_key_up(key);
        engine.step();
    }

    Engine engine{60};
    BindingJournal journal;
};

// The rows of the menus' chosen button (ui_focus.h): no bound controls of their own.
bool menu_row(DeviceAction action) {
    return action == DeviceAction::MenuMove || action == DeviceAction::MenuPress || action == DeviceAction::MenuBack;
}

TEST_F(ControlsTest, EveryKeyOfAClickingRowClicksItsButton) {
    // One bound button per clicking action (one per form number).
    std::map<std::string, Button*> buttons;
    engine.build([&] {
        for (const ControlRow& row : control_table()) {
            if (row.action == DeviceAction::Form) {
                for (size_t n = 1; n <= row.keys.size(); ++n) {
                    Button* b = journal.button("form" + std::to_string(n));
                    bind_control(b->game_object(), DeviceAction::Form, static_cast<int>(n));
                }
            } else if (row.action != DeviceAction::Steer && row.action != DeviceAction::Weapon &&
                       row.action != DeviceAction::Back && row.action != DeviceAction::FullScreen && !menu_row(row.action)) {
                bind_control(journal.button(row.what)->game_object(), row.action);
            }
        }
    });
    for (const ControlRow& row : control_table()) {
        if (row.action == DeviceAction::Steer || row.action == DeviceAction::Weapon || row.action == DeviceAction::Back ||
            row.action == DeviceAction::FullScreen || menu_row(row.action))
            continue;
        for (const auto* list : {&row.keys, &row.buttons}) {
            for (size_t i = 0; i < list->size(); ++i) {
                const KeyCode key = (*list)[i];
                SCOPED_TRACE(std::string(row.what) + ": " + key_name(key));
                journal.take();
                tap(key);
                // The controller's A is the first row's (fire) while its button is shown.
                const std::string expected = row.action == DeviceAction::Form ? "form" + std::to_string(i + 1)
                                             : key == KeyCode::PadA             ? "Fire a rocket"
                                                                                : row.what;
                EXPECT_EQ(journal.take(), std::vector<std::string>{expected + ".click"});
            }
        }
    }
}

TEST_F(ControlsTest, OnlyAShownInteractableLiveButtonIsPressedAndAKeyPressesOne) {
    Button *hidden = nullptr, *locked = nullptr, *dead = nullptr, *fire = nullptr, *confirm = nullptr;
    bool alive = false;
    engine.build([&] {
        hidden = journal.button("hidden");
        locked = journal.button("locked");
        dead = journal.button("dead");
        fire = journal.button("fire");
        confirm = journal.button("confirm");
        for (Button* b : {hidden, locked, dead, fire}) bind_control(b->game_object(), DeviceAction::Fire);
        bind_control(confirm->game_object(), DeviceAction::Confirm);
        dead->game_object()->get_component<ControlBinding>()->live = [&alive] { return alive; };
        hidden->game_object()->set_active(false);
        locked->interactable = false;
    });
    tap(KeyCode::Space);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"fire.click"}) << "the first usable one, once";
    alive = true;
    tap(KeyCode::Space);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"dead.click"}) << "live again, and bound before fire";
    // The controller's A fires while a fire button is shown, and leads on once none is.
    tap(KeyCode::PadA);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"dead.click"});
    for (Button* b : {dead, fire}) b->game_object()->set_active(false);
    tap(KeyCode::PadA);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"confirm.click"});
    // A held key clicks once: only going down counts.
    press(KeyCode::Return);
    engine.run_frames(5);
    let_go(KeyCode::Return);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"confirm.click"});
}

TEST_F(ControlsTest, TheWeaponIsHeldWhileAnyOfItsKeysIsAndAlwaysHearsItsRelease) {
    Button* weapon = nullptr;
    engine.build([&] {
        weapon = journal.button("weapon");
        bind_control(weapon->game_object(), DeviceAction::Weapon);
    });
    press(KeyCode::F);
    press(KeyCode::LeftControl);
    let_go(KeyCode::F);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"weapon.press"}) << "still held by Ctrl";
    let_go(KeyCode::LeftControl);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"weapon.release"});

    // Hidden while held (a dialog opens): it is let go, and pressed again once it is back.
    press(KeyCode::PadX);
    weapon->game_object()->set_active(false);
    engine.step();
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"weapon.press", "weapon.release"}));
    EXPECT_FALSE(weapon->pressed());
    weapon->game_object()->set_active(true);
    engine.step();
    let_go(KeyCode::PadX);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"weapon.press", "weapon.release"}));
}

TEST_F(ControlsTest, TheDirectionsWorkTheFirstShownSteeringControl) {
    // Bound in this order: a stick that counts only while live, driving buttons, a stick.
    Joystick *first = nullptr, *last = nullptr;
    GameObject* pedals = nullptr;
    bool first_live = false;
    engine.build([&] {
        GameObject* a = GameObject::create("first");
        first = a->add_component<Joystick>();
        bind_control(a, DeviceAction::Steer, 0, [&first_live] { return first_live; });
        pedals = GameObject::create("pedals");
        bind_control(journal.button("go", pedals)->game_object(), DeviceAction::DriveForward);
        bind_control(journal.button("brake", pedals)->game_object(), DeviceAction::DriveBack);
        bind_control(journal.button("left", pedals)->game_object(), DeviceAction::DriveLeft);
        bind_control(journal.button("right", pedals)->game_object(), DeviceAction::DriveRight);
        GameObject* b = GameObject::create("last");
        last = b->add_component<Joystick>();
        bind_control(b, DeviceAction::Steer);
    });
    // The pedals, held while their direction is: up, then up and left (a diagonal).
    press(KeyCode::W);
    press(KeyCode::Left);
    let_go(KeyCode::W);
    let_go(KeyCode::Left);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"go.press", "left.press", "go.release", "left.release"}));
    EXPECT_FALSE(first->touched());
    EXPECT_FALSE(last->touched());

    // The controller's stick past half way holds them too; nearer the middle it does not.
    input().queue_pad_stick(0.3f, -0.8f);
    engine.step();
    EXPECT_EQ(journal.take(), std::vector<std::string>{"brake.press"});
    input().queue_pad_stick(0.0f, 0.0f);
    engine.step();
    EXPECT_EQ(journal.take(), std::vector<std::string>{"brake.release"});

    // Pedals hidden: the last stick takes the directions as its axes.
    pedals->set_active(false);
    press(KeyCode::Right);
    engine.step();
    EXPECT_TRUE(last->touched());
    EXPECT_FLOAT_EQ(last->axis_x(), 1.0f);
    EXPECT_FLOAT_EQ(last->axis_y(), 0.0f);
    // The live stick comes first once it counts; the other one is let go.
    first_live = true;
    engine.run_frames(2);
    EXPECT_TRUE(first->touched());
    EXPECT_FALSE(last->touched());
    let_go(KeyCode::Right);
    engine.step();
    EXPECT_FALSE(first->touched());
    // The keys win over the controller's stick while one is held.
    input().queue_pad_stick(0.0f, 1.0f);
    press(KeyCode::Down);
    engine.step();
    EXPECT_FLOAT_EQ(first->axis_y(), -1.0f);
    let_go(KeyCode::Down);
    engine.step();
    EXPECT_FLOAT_EQ(first->axis_y(), 1.0f);
    EXPECT_TRUE(journal.take().empty());
}

TEST_F(ControlsTest, TheControllersBackIsTheBackKey) {
    struct Case {
        KeyCode key;
        bool back;
    };
    for (const Case c : {Case{KeyCode::Escape, true}, Case{KeyCode::PadBack, true}, Case{KeyCode::PadB, false}}) {
        SCOPED_TRACE(key_name(c.key));
        input().queue_key_down(c.key);
        engine.step();
        EXPECT_EQ(input().key_down(KeyCode::Escape), c.back);
        EXPECT_EQ(input().key(KeyCode::Escape), c.back);
        input().queue_key_up(c.key);
        engine.step();
        EXPECT_EQ(input().key_up(KeyCode::Escape), c.back);
        EXPECT_FALSE(input().key(KeyCode::Escape));
    }
}

TEST(ControlTable, NoKeyDoesTwoThingsExceptTheControllersAInADialog) {
    // A key in two rows does the second only where the first has nothing shown; the only
    // such key of the game's rows is the controller's A (fire in play, start or retry in a
    // dialog). The menu rows are a layer under them (a shown control keeps its keys), and no
    // key does two things among them either.
    std::map<KeyCode, std::vector<DeviceAction>> rows_of, menu_rows_of;
    for (const ControlRow& row : control_table())
        for (const auto* list : {&row.keys, &row.buttons})
            for (KeyCode key : *list) (menu_row(row.action) ? menu_rows_of : rows_of)[key].push_back(row.action);
    for (const auto& [key, actions] : rows_of) {
        SCOPED_TRACE(key_name(key));
        if (key == KeyCode::PadA) EXPECT_EQ(actions, (std::vector<DeviceAction>{DeviceAction::Fire, DeviceAction::Confirm}));
        else EXPECT_EQ(actions.size(), 1u);
    }
    for (const auto& [key, actions] : menu_rows_of) EXPECT_EQ(actions.size(), 1u) << key_name(key);
    EXPECT_TRUE(key_does(KeyCode::F11, DeviceAction::FullScreen));
    EXPECT_FALSE(key_does(KeyCode::F11, DeviceAction::Pause));
    EXPECT_EQ(key_standing_for(control_table(), KeyCode::PadBack), KeyCode::Escape);
    EXPECT_EQ(key_standing_for(control_table(), KeyCode::Escape), KeyCode::None);
    EXPECT_EQ(key_standing_for(control_table(), KeyCode::Space), KeyCode::None);
}

TEST_F(ControlsTest, ARowReboundByThePlayerTakesItsNewKeyAndIsStoredAndReadBack) {
    Button* fire = nullptr;
    engine.build([&] {
        fire = journal.button("fire");
        bind_control(fire->game_object(), DeviceAction::Fire);
        // Being played (a pedal is shown): a key no control takes presses no menu button.
        bind_control(journal.button("go")->game_object(), DeviceAction::DriveForward);
    });
    ControlKeys& keys = engine.service<ControlKeys>();
    EXPECT_TRUE(keys.rebind(DeviceAction::Fire, false, 0, KeyCode::G));
    tap(KeyCode::G);
    tap(KeyCode::Space);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"fire.click"}) << "G fires, Space no longer";
    // A controller button is no keyboard key, and a row has only the slots it has.
    EXPECT_FALSE(keys.rebind(DeviceAction::Fire, false, 0, KeyCode::PadX));
    EXPECT_FALSE(keys.rebind(DeviceAction::Fire, true, 0, KeyCode::H));
    EXPECT_FALSE(keys.rebind(DeviceAction::Fire, false, 3, KeyCode::H));
    // Within a row two slots never hold one key: they swap.
    EXPECT_TRUE(keys.rebind(DeviceAction::Weapon, false, 1, KeyCode::F));
    const std::string saved = keys.saved();
    EXPECT_EQ(saved, "fire.key.0=g weapon.key.0=ctrl weapon.key.1=f");

    ControlKeys other;
    std::string error;
    EXPECT_TRUE(other.load(saved, error)) << error;
    EXPECT_EQ(other.saved(), saved);
    // Words it can't use are named and skipped; the rest still count.
    EXPECT_FALSE(other.load("1.key.0=g 99.key.0=h 1.pad.0=q nonsense fire.key.x=h jump.key.0=h hover.key.0=", error));
    EXPECT_EQ(error, "99.key.0=h, 1.pad.0=q, nonsense, fire.key.x=h, jump.key.0=h, hover.key.0=");
    EXPECT_EQ(other.saved(), "fire.key.0=g") << "a row is also named by its place in the table";
    EXPECT_TRUE(other.load("", error));
    EXPECT_EQ(other.saved(), "");
}

TEST_F(ControlsTest, EverySlotOfEveryRowCanBeReboundAndTheGameTakesTheNewKey) {
    // Each slot in turn to a key no row has (a controller slot to the right stick's click):
    // the new key does what the old one did, the old one nothing.
    ControlKeys& keys = engine.service<ControlKeys>();
    for (const ControlRow& row : control_table())
        for (int kind = 0; kind < 2; ++kind)
            for (size_t slot = 0; slot < (kind ? row.buttons : row.keys).size(); ++slot) {
                SCOPED_TRACE(std::string(action_id(row.action)) + (kind ? ".pad." : ".key.") + std::to_string(slot));
                keys.reset();
                const KeyCode fresh = kind ? KeyCode::PadRightStick : KeyCode::Z;
                ASSERT_TRUE(keys.rebind(row.action, kind == 1, slot, fresh));
                const ControlRow& now = keys.table()[static_cast<size_t>(&row - control_table().data())];
                EXPECT_EQ((kind ? now.buttons : now.keys)[slot], fresh);
                std::string error;
                ControlKeys later;
                EXPECT_TRUE(later.load(keys.saved(), error)) << error;
                EXPECT_EQ(later.saved(), keys.saved());
            }
    keys.reset();
    // The back row's own key stands for the back key, which the game reads; Escape stays one.
    ASSERT_TRUE(keys.rebind(DeviceAction::Back, false, 0, KeyCode::B));
    ASSERT_TRUE(keys.rebind(DeviceAction::Back, true, 0, KeyCode::PadY));
    for (const KeyCode key : {KeyCode::B, KeyCode::PadY, KeyCode::Escape}) {
        SCOPED_TRACE(key_name(key));
        press(key);
        EXPECT_TRUE(input().key_down(KeyCode::Escape));
        let_go(key);
    }
    press(KeyCode::PadBack);
    EXPECT_FALSE(input().key(KeyCode::Escape)) << "the controller's Back no longer";
    let_go(KeyCode::PadBack);
    // The window's full-screen key follows the table in force.
    ASSERT_TRUE(keys.rebind(DeviceAction::FullScreen, false, 0, KeyCode::Alpha0));
    EXPECT_TRUE(key_does(KeyCode::Alpha0, DeviceAction::FullScreen));
    EXPECT_FALSE(key_does(KeyCode::F11, DeviceAction::FullScreen));
}

TEST_F(ControlsTest, AKeyBeingCapturedForBindingDoesNothingElse) {
    Button *fire = nullptr, *menu = nullptr;
    engine.build([&] {
        fire = journal.button("fire");
        bind_control(fire->game_object(), DeviceAction::Fire);
        bind_control(journal.button("weapon")->game_object(), DeviceAction::Weapon);
        menu = journal.button("menu");
    });
    ControlSystem& controls = engine.service<ControlSystem>();
    press(KeyCode::F);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"weapon.press"});
    // Listening lets go of what was held; a controller button is no key for a keyboard slot.
    controls.capture(false);
    tap(KeyCode::PadA);
    EXPECT_TRUE(controls.capturing());
    let_go(KeyCode::F);
    tap(KeyCode::Space);
    EXPECT_FALSE(controls.capturing());
    EXPECT_EQ(controls.captured(), KeyCode::Space);
    EXPECT_EQ(controls.captured(), KeyCode::None) << "given once";
    EXPECT_EQ(journal.take(), std::vector<std::string>{"weapon.release"}) << "Space fired nothing, A nothing";
    // Escape ends a wait for a controller button too; a cancelled wait gives nothing.
    controls.capture(true);
    tap(KeyCode::Return);
    tap(KeyCode::Escape);
    EXPECT_EQ(controls.captured(), KeyCode::Escape);
    controls.capture(true);
    controls.cancel_capture();
    tap(KeyCode::PadA);
    EXPECT_EQ(controls.captured(), KeyCode::None);
    EXPECT_EQ(journal.take(), std::vector<std::string>{"fire.click"}) << "and the keys work again";
}

}  // namespace
