// The tag index: counts and lists by tag follow objects as they are tagged, retagged,
// activated, deactivated, moved under other parents and removed, in creation order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/engine.h"

namespace {

// Keeps the order of the list, so comparing the result checks order as well as membership. Each
// pointer is dereferenced, so a null in the list is not tolerated.
std::vector<std::string> names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> out;
    for (const GameObject* object : objects) out.push_back(object->name());
    return out;
}

// What the engine and the game's queries answer for tag, against the names expected.
void expect_tag(Engine& engine, const std::string& tag, const std::vector<std::string>& want) {
    SCOPED_TRACE("tag " + tag);
    // Starts with three nulls on purpose: if the call appended instead of replacing, names() would
    // dereference one of them.
    std::vector<GameObject*> kept{nullptr, nullptr, nullptr};  // cleared before it is filled
    engine.objects_with_tag(tag, kept);
    EXPECT_EQ(names(kept), want);
    EXPECT_EQ(names(GameObject::find_objects_with_tag(tag)), want);
    EXPECT_EQ(engine.count_with_tag(tag), want.size());
    EXPECT_EQ(GameObject::count_with_tag(tag), want.size());
    // The first match must be the front of the full list, or null when the list is empty. Mapping
    // both empty cases to "" lets one line check either.
    GameObject* first = GameObject::find_with_tag(tag);
    EXPECT_EQ(first ? first->name() : "", want.empty() ? "" : want.front());
}

TEST(TagIndex, FollowsTaggingActivityAndRemovalInCreationOrder) {
    Engine engine(60);
    GameObject *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
    engine.build([&] {
        a = GameObject::create("A");
        b = GameObject::create("B");
        c = GameObject::create("C");
        d = GameObject::create("D", a);
        e = GameObject::create("E");
        for (GameObject* o : {b, a, e}) o->set_tag("Enemy");  // tagged out of creation order
    });
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> enemies;
        std::vector<std::string> friends;
    };
    // The steps share one scene and build on each other, so a row's lists describe the state after
    // all rows above it, and reordering rows changes what is expected. For example, D is tagged in
    // the second row, vanishes with its parent A in the third and returns when A is shown, without
    // being tagged again.
    const Step steps[] = {
        {"tagged", [] {}, {"A", "B", "E"}, {}},
        {"a child tagged", [&] { d->set_tag("Enemy"); }, {"A", "B", "D", "E"}, {}},
        {"a parent hidden hides its child", [&] { a->set_active(false); }, {"B", "E"}, {}},
        {"tagged while others are hidden", [&] { c->set_tag("Enemy"); }, {"B", "C", "E"}, {}},
        {"the parent shown again", [&] { a->set_active(true); }, {"A", "B", "C", "D", "E"}, {}},
        {"retagged", [&] { b->set_tag("Friend"); }, {"A", "C", "D", "E"}, {"B"}},
        {"the same tag again", [&] { c->set_tag("Enemy"); }, {"A", "C", "D", "E"}, {"B"}},
        {"moved under a hidden parent", [&] {
             // B is the one Friend, so hiding it empties that list. E then leaves the Enemy list
             // merely by moving under B, though its own tag and active flag are untouched.
             b->set_active(false);
             e->transform()->set_parent(b->transform());
         }, {"A", "C", "D"}, {}},
        {"untagged", [&] { d->set_tag(GameObject::kUntagged); }, {"A", "C"}, {}},
        {"removal waits for the frame's end", [&] { destroy(c); }, {"A", "C"}, {}},
        {"removed", [&] { engine.step(); }, {"A"}, {}},
        {"removed with a tagged child", [&] {
             // D still hangs under A here, so destroying A takes both out. E is left as the last
             // Enemy, hidden under B, which is why the next step brings back E alone.
             d->set_tag("Enemy");
             destroy(a);
             engine.step();
         }, {}, {}},
        {"shown again after others went", [&] { b->set_active(true); }, {"E"}, {"B"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        expect_tag(engine, "Enemy", step.enemies);
        expect_tag(engine, "Friend", step.friends);
    }
    // A tag that no object ever had gives an empty list, a count of zero and a null first object,
    // not an error.
    expect_tag(engine, "Nobody", {});
}

TEST(TagIndex, UntaggedObjectsAreFoundByASearch) {
    Engine engine(60);
    engine.build([&] {
        GameObject::create("Plain");
        GameObject::create("Tagged")->set_tag("Enemy");
        GameObject::create("Hidden")->set_active(false);
    });
    // Plain is never given a tag, so kUntagged is what an object starts with. Hidden has it too
    // but is inactive, and Tagged has lost it.
    expect_tag(engine, GameObject::kUntagged, {"Plain"});
}

TEST(TagIndex, ObjectsBeingRemovedNoLongerCountWhileTheirSceneGoes) {
    std::vector<size_t> seen;  // before the engine: its teardown still writes here
    Engine engine(60);
    class Watcher : public Behaviour {
    public:
        std::vector<size_t>* seen = nullptr;
        // Counts from inside the teardown, at the moment the enemy is disabled. A count of 1 here
        // would mean that Other was still listed.
        void on_disable() override { seen->push_back(GameObject::count_with_tag("Enemy")); }
    };
    engine.add_scene("Level", [&] {
        GameObject* enemy = GameObject::create("Enemy");
        enemy->set_tag("Enemy");
        enemy->add_component<Watcher>()->seen = &seen;
        GameObject::create("Other")->set_tag("Enemy");
    });
    engine.load_scene_now("Level");
    EXPECT_EQ(engine.count_with_tag("Enemy"), 2u);
    engine.load_scene_now("Level");  // the old scene goes, then a fresh one is built
    // One entry, because by now just the first scene's watcher has been disabled; the fresh
    // scene's watcher is still active.
    EXPECT_EQ(seen, (std::vector<size_t>{0u})) << "the whole old scene is being removed";
    expect_tag(engine, "Enemy", {"Enemy", "Other"});
}

}  // namespace
