// The script check "expect visible NAME": the object is inside the main camera's view and
// nothing solid stands between; out of the view, behind a wall, hidden or missing it fails
// with a line that says which.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ScriptRunner.h"
#include "platform/bullet/physics_bullet.h"
#include "platform/scene/engine.h"
#include "platform/systems/physics.h"
#include "platform/systems/ui.h"
#include "platform/systems/visuals.h"

namespace {

class ExpectVisibleTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        engine.service<UiSystem>().set_screen_size(1280, 720);
        engine.build([&] {
            GameObject* eye = GameObject::create("Main Camera");
            eye->transform()->look_at({0.0f, 0.0f, 1.0f});
            eye->add_component<Camera>()->field_of_view = 60.0f;
            // Ahead; its own collider does not hide it.
            GameObject* ahead = GameObject::create("Ahead");
            ahead->transform()->set_position({0.0f, 0.0f, 20.0f});
            ahead->add_component<BoxCollider>()->size = Vector3(2.0f);
            // Off to the side by more than the half view (60 degrees tall, 16:9 wide).
            GameObject::create("Aside")->transform()->set_position({40.0f, 0.0f, 20.0f});
            GameObject::create("Behind")->transform()->set_position({0.0f, 0.0f, -10.0f});
            // Behind a wall, and a target seen past a trigger only.
            GameObject* wall = GameObject::create("Wall");
            wall->transform()->set_position({8.0f, 0.0f, 15.0f});
            wall->add_component<BoxCollider>()->size = Vector3(4.0f, 4.0f, 1.0f);
            GameObject::create("Walled")->transform()->set_position({10.0f, 0.0f, 20.0f});
            GameObject* zone = GameObject::create("Zone");
            zone->transform()->set_position({-5.0f, 0.0f, 10.0f});
            zone->add_component<BoxCollider>()->is_trigger = true;
            GameObject::create("PastTrigger")->transform()->set_position({-10.0f, 0.0f, 20.0f});
            GameObject* hidden = GameObject::create("Hidden");
            hidden->transform()->set_position({0.0f, 2.0f, 20.0f});
            hidden->set_active(false);
        });
        engine.run_frames(3);  // the queries see the world of a physics step
    }
    std::string check(const std::string& line) {
        const ScriptResult result = runner.run(line);
        return result.ok ? std::string() : result.message;
    }

    Engine engine{60};
    ScriptRunner runner{engine};
};

TEST_F(ExpectVisibleTest, SeenOnlyInTheViewWithNothingSolidInBetween) {
    const struct {
        const char* name;
        const char* failure;  // "" : it passes
    } cases[] = {
        {"Ahead", ""},
        {"PastTrigger", ""},
        {"Aside", "script line 1: expect visible Aside: outside the view"},
        {"Behind", "script line 1: expect visible Behind: outside the view"},
        {"Walled", "script line 1: expect visible Walled: hidden behind a solid"},
        {"Hidden", "script line 1: expect visible Hidden: \"Hidden\" is not active"},
        {"Ghost", "script line 1: expect visible Ghost: no object \"Ghost\""},
    };
    for (const auto& c : cases) EXPECT_EQ(check(std::string("expect visible ") + c.name), c.failure) << c.name;
}

TEST_F(ExpectVisibleTest, WithoutAMainCameraNothingIsVisible) {
    destroy(GameObject::find("Main Camera"));
    engine.step();
    EXPECT_EQ(check("expect visible Ahead"), "script line 1: expect visible Ahead: no main camera");
}

}  // namespace
