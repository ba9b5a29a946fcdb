// Two engines in one process keep apart: each sees only its own objects, tags, meshes,
// bindings and bodies, its Refs resolve in its own table, and the game's facades reach the
// engine whose frame is running.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/bullet/physics_bullet.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/systems/control_binding.h"
#include "platform/systems/physics.h"
#include "platform/systems/visuals.h"

namespace {

// Notes which engine the facades reach while its frame runs.
class Witness : public Behaviour {
public:
    Engine* seen = nullptr;
    GameObject* found = nullptr;
    size_t crates = 0;
    void update() override {
        seen = &Engine::current();
        found = GameObject::find("Crate");
        crates = GameObject::count_with_tag("Crate");
    }
};

// One engine's world: a falling crate with a mesh, a tag and a body, a camera, a bound button
// and a witness.
struct World {
    Engine engine{50};
    GameObject* crate = nullptr;
    Witness* witness = nullptr;

    explicit World(int crates) {
        engine.set_physics(std::make_unique<BulletPhysics>(engine));
        engine.build([&] {
            for (int i = 0; i < crates; ++i) {
                GameObject* c = engine.create_object("Crate");
                c->set_tag("Crate");
                c->transform()->set_position({0.0f, 10.0f, 3.0f * static_cast<float>(i)});
                c->add_component<MeshRenderer>();
                c->add_component<BoxCollider>();
                c->add_component<Rigidbody>();
                if (!crate) crate = c;
            }
            engine.create_object("Camera")->add_component<Camera>();
            GameObject* button = engine.create_object("Fire");
            button->add_component<RectTransform>();
            button->add_component<Button>();
            bind_control(button, DeviceAction::Fire);
            witness = engine.create_object("Witness")->add_component<Witness>();
        });
    }
    BulletPhysics& physics() { return static_cast<BulletPhysics&>(*engine.physics()); }
};

TEST(EngineIsolation, TwoEnginesSeeOnlyTheirOwnObjectsMeshesAndBodies) {
    World first(2);
    World second(3);  // the newer one: the current engine outside of frames

    for (World* w : {&first, &second}) {
        SCOPED_TRACE(w == &first ? "first" : "second");
        const size_t crates = w == &first ? 2u : 3u;
        EXPECT_EQ(w->engine.objects().size(), crates + 3);
        EXPECT_EQ(w->engine.count_with_tag("Crate"), crates);
        EXPECT_EQ(w->engine.components<MeshRenderer>().size(), crates);
        EXPECT_EQ(w->engine.components<Camera>().size(), 1u);
        EXPECT_EQ(w->engine.components<PhysicsComponent>().size(), 2 * crates);
        for (MeshRenderer* mesh : w->engine.components<MeshRenderer>()) EXPECT_EQ(&mesh->engine(), &w->engine);
        ASSERT_NE(Camera::main(w->engine), nullptr);
        EXPECT_EQ(&Camera::main(w->engine)->engine(), &w->engine);
        Button* fire = ControlBinding::find(w->engine, DeviceAction::Fire);
        ASSERT_NE(fire, nullptr);
        EXPECT_EQ(&fire->engine(), &w->engine);
    }

    // Only the first engine runs: only its crates fall, and its frames reach it alone.
    first.engine.run_frames(10);
    EXPECT_EQ(first.witness->seen, &first.engine);
    EXPECT_EQ(first.witness->found, first.crate);
    EXPECT_EQ(first.witness->crates, 2u);
    EXPECT_LT(first.crate->transform()->position().y, 10.0f);
    EXPECT_EQ(second.crate->transform()->position().y, 10.0f);
    EXPECT_EQ(first.physics().objects_in_world(), 2);
    EXPECT_EQ(second.physics().objects_in_world(), 0) << "not stepped yet: no body taken in";
    second.engine.step();
    EXPECT_EQ(second.physics().objects_in_world(), 3);
    EXPECT_EQ(second.witness->seen, &second.engine);

    // A ray through both worlds' crates hits only its own engine's.
    RaycastHit hit;
    const Vector3 from{0.0f, 10.0f, -5.0f};
    ASSERT_TRUE(Physics::raycast(second.engine, from, math::kForward, hit, 100.0f));
    EXPECT_EQ(hit.game_object, second.crate);

    // Refs resolve in their own engine's table, and removal in one engine leaves the other's.
    EXPECT_NE(first.crate->handle_table(), second.crate->handle_table());
    Ref<GameObject> first_crate = first.crate, second_crate = second.crate;
    second.engine.destroy(second.crate);
    second.engine.step();
    EXPECT_EQ(second_crate.get(), nullptr);
    EXPECT_EQ(first_crate.get(), first.crate);
    EXPECT_EQ(second.engine.components<MeshRenderer>().size(), 2u);
    EXPECT_EQ(first.engine.components<MeshRenderer>().size(), 2u);
    EXPECT_EQ(&Engine::current(), &second.engine);
}

TEST(EngineIsolation, AnObjectCannotBeParentedUnderAnotherEnginesObject) {
    Engine first(60), second(60);
    GameObject* a = first.create_object("A");
    GameObject* b = second.create_object("B");
    b->transform()->set_parent(a->transform());
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(second.log().count("Cannot parent 'B' under 'A' of another engine"), 1u);
    EXPECT_EQ(GameObject::create("Child", a)->parent(), a) << "a parent's child is made in the parent's engine";
    EXPECT_EQ(first.objects().size(), 2u);
}

}  // namespace
