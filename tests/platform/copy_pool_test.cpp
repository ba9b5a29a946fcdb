// Templates that keep the objects of removed copies (Prefab::keep_removed): the next copies
// are built in them, yet every copy starts as a fresh one would.

#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/lifecycle_probe.h"

namespace {

// A counter that a fresh copy starts at zero, and what the copy's code changed on it.
class Charge : public Behaviour {
public:
    // Each awake writes this down, so a value left over from an earlier copy would show in the
    // journal as something other than shots=0.
    int shots = 0;
    // Not owned, and used without a null check: the builder sets it right after add_component, so
    // awake has to run later than that.
    Journal* journal = nullptr;
    void awake() override { journal->push_back(name() + ".awake shots=" + std::to_string(shots)); }
    void start() override { journal->push_back(name() + ".start"); }
    void on_destroy() override { journal->push_back(name() + ".on_destroy"); }
};

// The journal is declared before the engine and so outlives it, since members are destroyed in
// reverse order. The builder captures this, so the struct must stay where it was made.
struct PooledCopies {
    Journal journal;
    Engine engine{60};
    Prefab prefab;
    explicit PooledCopies(size_t keep) {
        prefab = Prefab{"Shell",
                        [this]() -> GameObject* {
                            GameObject* root = GameObject::create("Shell");
                            root->add_component<Charge>()->journal = &journal;
                            GameObject::create("Fuse", root)->transform()->set_local_position({0, 1, 0});
                            return root;
                        },
                        keep};
    }
    GameObject* copy(const Vector3& at) {
        GameObject* root = nullptr;
        engine.build([&] { root = instantiate(prefab, at, math::identity()); });
        return root;
    }
};

TEST(CopyPool, AKeptCopyIsBuiltAfreshInTheOldObjects) {
    // The same expectations hold with and without a pool; only the last check, on reused
    // addresses, depends on the limit. Eight is ample for one copy's two objects.
    for (size_t keep : {size_t(0), size_t(8)}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        PooledCopies w(keep);
        GameObject* first = w.copy({1, 0, 0});
        Charge* charge = first->get_component<Charge>();
        // From here the first copy is changed in four ways (a field, the tag, the scale, an extra
        // component), each of which is looked for again on the second copy.
        charge->shots = 7;
        first->set_tag("Spent");
        first->transform()->set_local_scale(Vector3(3.0f));
        first->add_component<Probe>();  // added by code after the build
        const Ref<GameObject> old_root = first;
        const Ref<Charge> old_charge = charge;
        const Ref<GameObject> old_fuse = first->find_child("Fuse");
        // Plain addresses, kept only to be compared later; the objects behind them are not read
        // through these once removed.
        const GameObject* old_objects[] = {first, first->find_child("Fuse")};
        w.engine.step();
        destroy(first);
        w.engine.step();
        EXPECT_EQ(old_root.get(), nullptr);
        EXPECT_EQ(old_charge.get(), nullptr);
        EXPECT_EQ(old_fuse.get(), nullptr);

        // Drops the first copy's lines, its on_destroy among them, so that what follows is the
        // second copy's alone.
        w.journal.clear();
        GameObject* second = w.copy({0, 0, 5});
        w.engine.step();
        EXPECT_EQ(w.journal, (Journal{"Shell.awake shots=0", "Shell.start"}));
        EXPECT_EQ(second->tag(), "Untagged");
        EXPECT_EQ(second->transform()->local_scale(), Vector3(1.0f));
        EXPECT_EQ(second->transform()->position(), Vector3(0, 0, 5));
        EXPECT_EQ(second->components().size(), 1u) << "only what the builder adds";
        ASSERT_NE(second->find_child("Fuse"), nullptr);
        // The builder's local (0, 1, 0) under a root at (0, 0, 5) gives (0, 1, 5).
        EXPECT_EQ(second->find_child("Fuse")->transform()->position(), Vector3(0, 1, 5));
        EXPECT_EQ(second->children().size(), 1u);
        EXPECT_EQ(GameObject::find("Shell"), second);
        EXPECT_EQ(w.engine.objects().back().get(), second->find_child("Fuse")) << "listed as new objects";
        EXPECT_EQ(old_root.get(), nullptr) << "an old Ref never reaches the new copy";
        if (keep > 0) {
            EXPECT_TRUE(second == old_objects[0] || second == old_objects[1]) << "built in a kept object";
        }
    }
}

TEST(CopyPool, KeepsNoMoreThanItsLimitAndPiecesRemovedApartComeBack) {
    PooledCopies w(2);
    std::vector<GameObject*> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(w.copy({float(i), 0, 0}));
    w.engine.step();
    // One copy is taken apart first (its fuse detached, each removed on its own).
    GameObject* fuse = copies[0]->find_child("Fuse");
    // Once detached, the fuse no longer goes with its root, so it needs a destroy of its own
    // below.
    fuse->transform()->detach();
    for (GameObject* c : copies) destroy(c);
    destroy(fuse);
    w.engine.step();
    EXPECT_TRUE(w.engine.objects().empty());
    // Six objects are needed and at most two were kept, so these copies mix reused objects with
    // new ones.
    for (int i = 0; i < 3; ++i) w.copy({0, 0, float(i)});
    w.engine.step();
    EXPECT_EQ(w.engine.objects().size(), 6u);
    // Reused and new objects alike count once under the default tag: three roots and three fuses.
    EXPECT_EQ(GameObject::count_with_tag("Untagged"), 6u);
}

// A charge that counts the storage made for charges: one built in a kept copy's storage
// makes none.
class CountedCharge : public Charge {
public:
    // Shared by the whole process and not reset by a new engine, so the test zeroes it at the
    // start of each pass.
    static inline int storage_made = 0;
    static void* operator new(size_t size) {
        ++storage_made;
        return ::operator new(size);
    }
    // A class with its own operator new hides the global placement form, so it is declared again
    // here. It hands back the storage it was given and counts nothing.
    static void* operator new(size_t, void* storage) { return storage; }
    static void operator delete(void* p) { ::operator delete(p); }
};

TEST(CopyPool, AFilledPoolBuildsTheFirstCopiesInKeptObjectsWithoutWakingAnything) {
    for (bool inside_build : {false, true}) {
        SCOPED_TRACE(inside_build ? "filled inside a level's build" : "filled on its own");
        Journal journal;
        Engine engine(60);
        const Prefab prefab{"Shell",
                            [&]() -> GameObject* {
                                GameObject* root = GameObject::create("Shell");
                                root->add_component<CountedCharge>()->journal = &journal;
                                GameObject::create("Fuse", root);
                                // The builder also runs while the pool is filled, so this timed
                                // removal is asked for on set-aside copies too. Five seconds are
                                // 300 frames at 60 a second, far beyond the few steps taken here.
                                destroy(root, 5.0f);  // as a template's own lifetime
                                return root;
                            },
                            4};  // two copies
        CountedCharge::storage_made = 0;
        engine.build([&] {
            GameObject* level = GameObject::create("Level");
            level->add_component<CountedCharge>()->journal = &journal;
            // Filling in the middle of a build must not add the copies to the objects which that
            // build wakes.
            if (inside_build) engine.fill_copy_pool(prefab);
        });
        if (!inside_build) engine.fill_copy_pool(prefab);
        engine.step();
        EXPECT_EQ(journal, (Journal{"Level.awake shots=0", "Level.start"})) << "the level wakes, nothing of the copies";
        EXPECT_EQ(engine.objects().size(), 1u);
        EXPECT_EQ(engine.roots().size(), 1u);
        // One for the level's own charge and one for each of the two copies made in advance.
        EXPECT_EQ(CountedCharge::storage_made, 3);

        journal.clear();
        std::vector<GameObject*> copies;
        engine.build([&] {
            // Both copies come from one build, so the two awakes are written before either start.
            for (int i = 0; i < 2; ++i) copies.push_back(instantiate(prefab, {0, 0, float(i)}, math::identity()));
        });
        engine.step();
        EXPECT_EQ(CountedCharge::storage_made, 3) << "the copies were built in the kept storage";
        EXPECT_EQ(journal, (Journal{"Shell.awake shots=0", "Shell.awake shots=0", "Shell.start", "Shell.start"}));
        for (GameObject* copy : copies) {
            EXPECT_EQ(copy->children().size(), 1u);
            EXPECT_NE(copy->get_component<CountedCharge>(), nullptr) << "the root got a root's storage";
        }
        // The level plus two copies of two objects each.
        EXPECT_EQ(engine.objects().size(), 5u);
    }
}

TEST(EngineTags, CountsFollowTaggingShowingHidingAndRemoval) {
    Engine engine(60);
    GameObject *a = nullptr, *b = nullptr, *parent = nullptr;
    engine.build([&] {
        parent = GameObject::create("Parent");
        a = GameObject::create("A", parent);
        b = GameObject::create("B");
        a->set_tag("Enemy");
        b->set_tag("Enemy");
    });
    EXPECT_EQ(GameObject::count_with_tag("Enemy"), 2u);
    // A keeps its tag but is no longer counted, so the count goes from 2 to 1 with only B left.
    parent->set_active(false);
    EXPECT_EQ(GameObject::count_with_tag("Enemy"), 1u) << "hidden through its parent";
    b->set_tag("Friend");
    EXPECT_EQ(GameObject::count_with_tag("Enemy"), 0u);
    EXPECT_EQ(GameObject::count_with_tag("Friend"), 1u);
    // A still carries the tag here, but a hidden object is not found by it.
    EXPECT_EQ(GameObject::find_with_tag("Enemy"), nullptr);
    parent->set_active(true);
    EXPECT_EQ(GameObject::find_with_tag("Enemy"), a);
    // A goes with its parent, yet is still counted until the step below.
    destroy(parent);
    EXPECT_EQ(GameObject::count_with_tag("Enemy"), 1u) << "removal waits for the end of the frame";
    engine.step();
    EXPECT_EQ(GameObject::count_with_tag("Enemy"), 0u);
    // A tag that no object ever had counts as zero.
    EXPECT_EQ(GameObject::count_with_tag("Nobody"), 0u);
}

}  // namespace
