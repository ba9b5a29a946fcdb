// --dump-scene's text: the object tree with tags, active flags and component types.

#include <gtest/gtest.h>

#include "app/SceneDump.h"
#include "platform/scene/engine.h"
#include "platform/systems/ui.h"

namespace {

// The empty update() keeps frames without effect, so the type serves just to be listed. It sits in
// an unnamed namespace, yet the dump must print the bare name, [Spinner].
class Spinner : public Behaviour {
public:
    void update() override {}
};

TEST(SceneDump, ListsTheTreeWithTagsFlagsAndTypes) {
    Engine engine(60);
    engine.add_scene("Dump Scene", [] {
        GameObject* camera = GameObject::create("Main Camera");
        camera->set_tag("MainCamera");
        camera->add_component<Spinner>();
        GameObject* canvas = GameObject::create("Canvas");
        canvas->add_component<RectTransform>();
        GameObject* panel = GameObject::create("Pause Panel", canvas);
        // Disabling the component marks it as Image(off) and is separate from the panel's own
        // active flag below.
        panel->add_component<Image>()->set_enabled(false);
        GameObject::create("Resume", panel)->add_component<Button>();
        // Switching off the parent leaves the child's own flag alone, so Resume must read self=on
        // but scene=off.
        panel->set_active(false);
        GameObject::create("Empty");
    });
    engine.load_scene_now("Dump Scene");
    EXPECT_EQ(dump_scene(engine),
              "scene 0 \"Dump Scene\"\n"
              "\"Main Camera\" tag=MainCamera self=on scene=on [Spinner]\n"
              "\"Canvas\" tag=Untagged self=on scene=on [RectTransform]\n"
              "  \"Pause Panel\" tag=Untagged self=off scene=off [Image(off)]\n"
              "    \"Resume\" tag=Untagged self=on scene=off [Button]\n"
              "\"Empty\" tag=Untagged self=on scene=on []\n");
}

TEST(SceneDump, LeavesOutObjectsWaitingForRemoval) {
    Engine engine(60);
    GameObject* doomed = nullptr;
    engine.add_scene("S", [&] {
        GameObject::create("Kept");
        doomed = GameObject::create("Doomed");
    });
    engine.load_scene_now("S");
    // The scene's builder sets doomed, so the load has to come first. One frame then passes before
    // the dump, which must list Kept alone.
    engine.destroy(doomed);
    engine.step();
    EXPECT_EQ(dump_scene(engine), "scene 0 \"S\"\n\"Kept\" tag=Untagged self=on scene=on []\n");
}

}  // namespace
