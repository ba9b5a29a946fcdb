// The UI as drawn: buttons are hit where they are seen, and labels, fills and states show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/systems/input.h"
#include "platform/systems/input_command.h"
#include "render_fixture.h"

namespace {

// Distinct pure colours, so each button can be found in the picture.
struct ButtonCase {
    const char* name;
    Vector2 anchor;
    Vector2 position;
    Vector2 size;
    unsigned char r, g, b;
};
const ButtonCase kButtons[] = {
    {"top_left", {0.0f, 0.0f}, {90.0f, 60.0f}, {140.0f, 70.0f}, 255, 0, 0},
    {"centre", {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 90.0f}, 0, 255, 0},
    {"bottom_right", {1.0f, 1.0f}, {-100.0f, -60.0f}, {160.0f, 80.0f}, 0, 0, 255},
    // Drawn over part of "centre", so it must win there.
    {"overlap", {0.5f, 0.5f}, {80.0f, 30.0f}, {120.0f, 60.0f}, 255, 255, 0},
    // A child laid out inside its parent panel.
    {"panel/child", {0.0f, 0.5f}, {60.0f, 0.0f}, {80.0f, 40.0f}, 255, 0, 255},
};

TEST_F(OffscreenTest, APointerClickAtAButtonsDrawnPlaceRunsItsClickHandler) {
    std::map<std::string, int> clicks;
    std::map<std::string, Button*> buttons;
    engine.build([&] {
        GameObject* panel = ui_element("panel", {0.25f, 0.75f}, {0.0f, 0.0f}, {300.0f, 120.0f});
        panel->add_component<Image>()->color = {0.1f, 0.1f, 0.1f, 1.0f};
        for (const ButtonCase& c : kButtons) {
            const std::string name = c.name;
            const bool child = name.rfind("panel/", 0) == 0;
            GameObject* object = ui_element(child ? name.substr(6) : name, c.anchor, c.position, c.size, child ? panel : nullptr);
            object->add_component<Image>()->color = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
            Button* button = object->add_component<Button>();
            button->add_listener([&clicks, name] { ++clicks[name]; });
            buttons[name] = button;
        }
    });
    engine.step();
    const Picture seen = picture();
    for (const ButtonCase& c : kButtons) {
        SCOPED_TRACE(c.name);
        const Rect drawn = seen.find(c.r, c.g, c.b);
        ASSERT_GT(drawn.width, 10.0f);
        // A point well inside what is visible of this button's colour.
        const Vector2 point{drawn.x + 8.0f, drawn.y + 8.0f};
        EXPECT_EQ(engine.service<UiSystem>().button_at(point), buttons[c.name]);

        // The pointer pressed and let go there, as the mouse does in the window ...
        const int before = clicks[c.name];
        engine.service<InputSystem>().queue_pointer(PointerPhase::Down, point);
        engine.step();
        engine.service<InputSystem>().queue_pointer(PointerPhase::Up, point);
        engine.step();
        EXPECT_EQ(clicks[c.name], before + 1);
        // ... runs the same handler as "click NAME" does.
        InputCommand click;
        click.kind = InputCommand::Kind::Click;
        click.name = c.name;
        std::string error;
        ASSERT_TRUE(apply_input_command(engine, click, error)) << error;
        engine.step();
        EXPECT_EQ(clicks[c.name], before + 2);
    }
    // The draw list says the same: every button was drawn at its layout rectangle.
    for (const DrawnButton& drawn : window.renderer().ui_draw_list().buttons) {
        const Rect layout = drawn.button->get_component<RectTransform>()->screen_rect();
        EXPECT_EQ(drawn.rect.x, layout.x);
        EXPECT_EQ(drawn.rect.y, layout.y);
    }
}

TEST_F(OffscreenTest, ButtonsLookPressedAndDisabledAndImagesFillFromTheLeft) {
    Button* button = nullptr;
    Image* bar = nullptr;
    engine.build([&] {
        GameObject* b = ui_element("b", {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 100.0f});
        b->add_component<Image>()->color = {0.2f, 0.6f, 1.0f, 1.0f};
        button = b->add_component<Button>();
        GameObject* f = ui_element("bar", {0.5f, 0.0f}, {0.0f, 100.0f}, {400.0f, 40.0f});
        bar = f->add_component<Image>();
        bar->color = {1.0f, 0.0f, 0.0f, 1.0f};
    });
    engine.step();
    const Picture normal_picture = picture();
    const unsigned char* normal = normal_picture.at(640, 360);
    const int normal_sum = normal[0] + normal[1] + normal[2];

    engine.service<InputSystem>().queue_pointer(PointerPhase::Down, {640.0f, 360.0f});
    engine.step();
    ASSERT_TRUE(button->pressed());
    const Picture pressed_picture = picture();
    const unsigned char* pressed = pressed_picture.at(640, 360);
    EXPECT_LT(pressed[0] + pressed[1] + pressed[2], normal_sum - 60);
    engine.service<InputSystem>().queue_pointer(PointerPhase::Up, {640.0f, 360.0f});
    engine.step();

    button->interactable = false;
    const Picture disabled_picture = picture();
    const unsigned char* disabled = disabled_picture.at(640, 360);
    EXPECT_LT(std::abs(disabled[0] - disabled[2]), 40);  // greyed: the blue is gone

    bar->fill_amount = 0.25f;
    const Picture filled = picture();
    const Rect red = filled.find(255, 0, 0);
    EXPECT_NEAR(red.width, 100.0f, 2.0f);
    EXPECT_NEAR(red.x, 440.0f, 2.0f);
}

TEST_F(OffscreenTest, ABackdropIsDrawnBehindTheSceneAndPicturesShowTheirPixels) {
    // A picture: left half red, right half blue.
    auto texture = std::make_shared<Texture2D>();
    texture->width = 4;
    texture->height = 2;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool left = x < 2;
            texture->rgba.insert(texture->rgba.end(), {static_cast<unsigned char>(left ? 255 : 0), 0,
                                                       static_cast<unsigned char>(left ? 0 : 255), 255});
        }
    Sprite sprite{"halves", {}, texture};
    GameObject* backdrop = nullptr;
    engine.build([&] {
        camera_at({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
        backdrop = ui_element("backdrop", {0.5f, 0.5f}, {0.0f, 0.0f}, {1280.0f, 720.0f});
        backdrop->add_component<UiBackdrop>();
        backdrop->add_component<Image>()->sprite = &sprite;
        // A green box in front of it, and a white label over everything.
        shape("box", PrimitiveMesh::Box, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.1f, 0.9f, 0.1f, 1.0f})->emission = 1.0f;
        ui_element("over", {0.5f, 0.0f}, {0.0f, 60.0f}, {200.0f, 60.0f})->add_component<Image>()->color = {1.0f, 1.0f, 1.0f, 1.0f};
    });
    engine.step();
    const Picture seen = picture();
    const unsigned char* left = seen.at(100, 360);
    const unsigned char* right = seen.at(1180, 360);
    const unsigned char* middle = seen.at(640, 360);
    EXPECT_GT(left[0], 200);  // the picture's own pixels, not its tint
    EXPECT_LT(left[2], 60);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 60);
    EXPECT_GT(middle[1], 150);  // the box stands in front of the backdrop
    EXPECT_LT(middle[0], 100);
    EXPECT_GT(seen.at(640, 60)[0], 240);  // the overlay is over both
    EXPECT_GT(seen.at(640, 60)[2], 240);
    EXPECT_EQ(window.renderer().backdrop_draw_list().commands.size(), 1u);

    // Without the marker the same picture covers the scene.
    engine.destroy(backdrop->get_component<UiBackdrop>());
    engine.step();
    const Picture plain = picture();
    const unsigned char* covered = plain.at(640, 360);
    EXPECT_LT(covered[1], 60);  // no green box: the picture's halves meet there
    EXPECT_GT(covered[0] + covered[2], 200);
}

TEST_F(OffscreenTest, LabelsAreDrawnInTheirColourInsideTheirRectangle) {
    Text* label = nullptr;
    engine.build([&] {
        GameObject* t = ui_element("label", {0.5f, 0.5f}, {0.0f, 0.0f}, {500.0f, 80.0f});
        label = t->add_component<Text>();
        label->text = "Cars 3/5";
        label->font_size = 40;
        label->color = {1.0f, 0.0f, 1.0f, 1.0f};
    });
    engine.step();
    ASSERT_EQ(window.renderer().font_error(), "");
    const Rect ink = picture().find(255, 0, 255, 30);
    ASSERT_GT(ink.width, 60.0f);
    EXPECT_GE(ink.x, 390.0f);
    EXPECT_LE(ink.x + ink.width, 890.0f);
    EXPECT_GE(ink.y, 320.0f);
    EXPECT_LE(ink.y + ink.height, 400.0f);
    EXPECT_NEAR(ink.x + ink.width * 0.5f, 640.0f, 12.0f);  // centred

    const float short_width = ink.width;
    label->text = "Cars 3/5 and a much longer line";
    EXPECT_GT(picture().find(255, 0, 255, 30).width, short_width + 100.0f);
}

TEST_F(OffscreenTest, TheJoystickKnobFollowsTheScriptedStick) {
    engine.build([&] {
        GameObject* j = ui_element("playerjoystick", {0.0f, 1.0f}, {150.0f, -150.0f}, {200.0f, 200.0f});
        j->add_component<Joystick>();
    });
    engine.step();
    const Picture centred = picture();
    engine.service<InputSystem>().hold_stick("playerjoystick", 1.0f, 0.0f);
    engine.step();
    const Picture right = picture();
    EXPECT_GT(right.difference(centred), 0.005);
    // The knob, the brightest part of the stick, moved to the right of the centre.
    auto brightest_x = [](const Picture& p) {
        int best = 0, best_x = 0;
        for (int x = 50; x < 250; ++x) {
            const unsigned char* px = p.at(x, 720 - 150);
            if (px[0] + px[1] + px[2] > best) best = px[0] + px[1] + px[2], best_x = x;
        }
        return best_x;
    };
    EXPECT_GT(brightest_x(right), 150 + 40);
}

}  // namespace

// The UI's vertices stay on the GPU between frames and only what changed is sent again: the
// picture must still be the one asked for after an element changes colour, after one in
// front of others goes (every later vertex moves down) and after one comes back.
TEST_F(OffscreenTest, TheUiSendsOnlyWhatChangedAndStillDrawsWhatIsAskedFor) {
    struct Strip {
        Image* image;
        unsigned char r, g, b;
    };
    std::vector<Strip> strips;
    engine.build([&] {
        const unsigned char colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        for (int i = 0; i < 3; ++i) {
            GameObject* o = ui_element("strip" + std::to_string(i), {0.5f, 0.5f}, {-300.0f + 300.0f * i, 0.0f},
                                       {200.0f, 100.0f});
            Image* image = o->add_component<Image>();
            image->color = {colours[i][0] / 255.0f, colours[i][1] / 255.0f, colours[i][2] / 255.0f, 1.0f};
            strips.push_back({image, colours[i][0], colours[i][1], colours[i][2]});
        }
    });
    auto shows = [&](const Picture& p, const Strip& s) { return p.find(s.r, s.g, s.b).width > 150.0f; };
    engine.step();
    Picture p = picture();  // each picture is a frame drawn
    for (const Strip& s : strips) EXPECT_TRUE(shows(p, s));
    p = picture();
    EXPECT_EQ(window.renderer().last_ui_upload_bytes(), 0u) << "nothing changed";

    strips[1].image->color = {1.0f, 1.0f, 0.0f, 1.0f};
    strips[1].r = 255;
    p = picture();
    const size_t changed = window.renderer().last_ui_upload_bytes();
    EXPECT_GT(changed, 0u);
    EXPECT_LE(changed, 6 * sizeof(UiVertex)) << "one quad changed";
    for (const Strip& s : strips) EXPECT_TRUE(shows(p, s)) << int(s.r) << "," << int(s.g) << "," << int(s.b);

    strips[0].image->game_object()->set_active(false);
    p = picture();
    EXPECT_FALSE(shows(p, strips[0]));
    EXPECT_TRUE(shows(p, strips[1]));
    EXPECT_TRUE(shows(p, strips[2]));

    strips[0].image->game_object()->set_active(true);
    p = picture();
    for (const Strip& s : strips) EXPECT_TRUE(shows(p, s));
}
