// Input commands in the script grammar: what the window writes down reads back as the same
// command, whatever the button's name holds, and a line the script runner would refuse is
// refused here too, with the same reason.

#include "platform/systems/input_command.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/engine.h"
#include "platform/systems/ui.h"

namespace {

// Sets just the kind and the name and leaves the other fields at their defaults, which is enough
// for the commands that carry no numbers. The line test and the target test below both build their
// commands with it.
InputCommand named(InputCommand::Kind kind, const std::string& name) {
    InputCommand c;
    c.kind = kind;
    c.name = name;
    return c;
}

TEST(InputCommandLines, NamesThatNeedQuotingReadBackUnchanged) {
    using Kind = InputCommand::Kind;
    // A slash needs no quotes, but a space, a quote, a #, a backslash or an empty name does.
    // Inside the quotes a backslash is doubled, so the name back\slash is written "back\\slash".
    // In the last case the first "release" is the stick's name and the second the keyword:
    // position tells them apart.
    const struct {
        InputCommand command;
        const char* line;
    } cases[] = {
        {named(Kind::Click, "Canvas/Go"), "click Canvas/Go"},
        {named(Kind::Click, "Panel/Fire Button"), "click \"Panel/Fire Button\""},
        {named(Kind::Hold, "say \"hi\""), "hold \"say \\\"hi\\\"\""},  // a quote in a name
        {named(Kind::Release, "#2"), "release \"#2\""},                // would start a comment
        {named(Kind::Click, "Level#2"), "click \"Level#2\""},
        {named(Kind::Click, ""), "click \"\""},
        {named(Kind::Click, "back\\slash"), "click \"back\\\\slash\""},
        {named(Kind::StickRelease, "release"), "stick release release"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.command.script_line(), c.line);
        std::string error;
        const std::optional<InputCommand> parsed = InputCommand::parse(c.line, &error);
        // An ASSERT, because the lines after it dereference the optional. A failure here ends the
        // whole test, so the cases after it are not tried.
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(parsed->kind, c.command.kind);
        EXPECT_EQ(parsed->name, c.command.name);
    }
}

TEST(InputCommandLines, NumbersAndKeysReadBack) {
    // Each line is spelt exactly as script_line writes it, since the texts are compared: 1000000
    // has to appear as 1e+06. "key space" and "touch up 3" must come back without a direction or a
    // place added, so a command has to remember that none was given.
    const char* lines[] = {"pointer down 640 360", "pointer move -3.5 0", "pointer up 1e+06 2", "key space",
                           "key pad_a down",       "key left up",          "pad 0.5 -1",        "pad 0 0",
                           "stick playerjoystick 0.25 -0.75", "touch down 0 640 360", "touch move 9 -2.5 7",
                           "touch up 3 100 200",   "touch up 3"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const std::optional<InputCommand> parsed = InputCommand::parse(line);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->script_line(), line);
    }
}

// The reasons are compared whole, so rewording a message means changing its case here. "nan" has a
// case of its own because it compares false with both bounds, and a check for values below -1 or
// above 1 would let it through. "0x10" is refused although strtod would read it as 16.
TEST(InputCommandLines, OtherAndMalformedLinesAreNoInput) {
    const struct {
        const char* line;
        const char* error;  // "" for a good line that is no input command
    } cases[] = {
        {"frames 3", "unknown command \"frames\""},  // the engine's table holds input commands only
        {"", "no command"},
        {"# only a comment", "no command"},
        {"pad 2 0", "pad: H and V must be numbers from -1 to 1"},
        {"pad nan 0", "pad: H and V must be numbers from -1 to 1"},
        {"pointer press 1 2", "pointer: expected down, move or up, not \"press\""},
        {"pointer down 1", "expected pointer down|move|up X Y"},
        {"key hyperspace", "key: unknown key \"hyperspace\""},
        {"key space sideways", "key: expected down or up, not \"sideways\""},
        {"key space \"down\"", "key: expected down or up, not \"down\""},  // a quoted word is a text
        {"stick Joy", "expected stick NAME H V, or stick NAME release"},
        {"click Go Now", "expected click NAME"},
        {"click \"Go", "unterminated quote"},
        {"\"click\" Go", "a command is not written in quotes"},
        {"pointer down 0x10 5", "pointer: X and Y must be numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Declared inside the loop, so a reason left by an earlier case cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(InputCommand::parse(c.line, &error));
        EXPECT_EQ(error, c.error);
    }
}

// A canvas of buttons in every state, and an empty namesake of the canvas made first.
void build_buttons() {
    GameObject::create("Canvas");  // an empty namesake: the path still finds the button
    // This second Canvas gets the children, so a lookup that stops at the first object of that
    // name would miss them.
    GameObject* canvas = GameObject::create("Canvas");
    auto child = [&](const char* name) {
        GameObject* object = GameObject::create(name);
        object->transform()->set_parent(canvas->transform());
        return object;
    };
    child("Go")->add_component<Button>();
    child("Locked")->add_component<Button>()->interactable = false;
    child("Off")->add_component<Button>()->set_enabled(false);
    GameObject* hidden = child("Hidden");
    hidden->add_component<Button>();
    hidden->set_active(false);
    // Has no button, for the case where the object is found but cannot be pressed.
    child("Label");
}

TEST(InputCommandTargets, AButtonCommandSaysWhyItsTargetCannotBePressed) {
    Engine engine(60);
    engine.build(build_buttons);
    engine.step();
    // Targets are given both by path and by bare name, and the reason quotes them as written:
    // "Off", not "Canvas/Off". An inactive object must still be found, or "Hidden" would be
    // reported as missing.
    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"Canvas/Go", ""},
        {"Go", ""},
        {"Canvas/Locked", "the button on \"Canvas/Locked\" is not interactable"},
        {"Off", "the button on \"Off\" is disabled"},
        {"Hidden", "\"Hidden\" is not active"},
        {"Canvas/Label", "no button on \"Canvas/Label\""},
        {"Canvas/Nothing", "no object \"Canvas/Nothing\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        const bool applied = apply_input_command(engine, named(InputCommand::Kind::Click, c.path), error);
        // An empty expected reason means the click must succeed: "Canvas/Go" expects true, "Off"
        // expects false. On success the error text must also stay empty.
        EXPECT_EQ(applied, *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
