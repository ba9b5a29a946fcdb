// The behaviour lifecycle and the frame pipeline: creation, enabling, start, per-frame steps,
// activation inside set_active, deferred removal, Refs and finding objects.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/lifecycle_probe.h"
#include "platform/systems/visuals.h"

namespace {

// Awake and on_enable run as a pair for one behaviour before the next gets its own awake, so an
// on_enable cannot count on later behaviours having woken. The starts wait for the first step,
// which runs them all before its first update.
TEST(EngineLifecycle, NewSceneAwakesAndEnablesEveryBehaviourBeforeAnyStarts) {
    // The journal is declared before the engine here and in the tests below. Locals go in reverse
    // order, and the engine's teardown still writes on_disable and on_destroy lines, so the
    // journal has to outlive it.
    Journal journal;
    Engine engine(60);
    engine.add_scene("Scene", [&] {
        Probe* a = add_probe(journal, "A");
        add_probe(journal, "B", a->game_object());
        add_probe(journal, "C");
    });
    engine.load_scene_now("Scene");
    EXPECT_EQ(journal, (Journal{"A.awake", "A.on_enable", "B.awake", "B.on_enable", "C.awake", "C.on_enable"}));

    // Clearing between stages lets each exact comparison cover one stage alone: a stray or
    // repeated line fails it as surely as a missing one.
    journal.clear();
    engine.step();
    EXPECT_EQ(journal, (Journal{"A.start", "B.start", "C.start", "A.update", "B.update", "C.update",
                                "A.late_update", "B.late_update", "C.late_update"}));

    journal.clear();
    engine.step();
    EXPECT_EQ(journal, (Journal{"A.update", "B.update", "C.update", "A.late_update", "B.late_update", "C.late_update"}));
}

// An object switched on in the start phase joins that phase and gets its update in the same frame.
// Switched on during update or late_update, it has missed the starts, so it sits out the rest of
// the frame and starts in the next one.
TEST(EngineLifecycle, StartComesOnceBeforeTheFirstUpdateWhateverThePhaseOfActivation) {
    enum class Phase { Start, Update, LateUpdate };
    struct Case {
        const char* name;
        Phase phase;
        bool starts_same_frame;  // activated in the start phase: starts in that same phase
    };
    const Case cases[] = {
        {"from start", Phase::Start, true},
        {"from update", Phase::Update, false},
        {"from late_update", Phase::LateUpdate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        Engine engine(60);
        // Declared outside the build lambda because the hook refers to it by reference and runs
        // later, during a step, when the lambda's own locals are gone.
        Probe* late = nullptr;
        engine.build([&] {
            Probe* trigger = add_probe(journal, "T");
            late = add_probe(journal, "L");
            // Switched off while still being built, L is not created by the build. Its awake and
            // on_enable come with the set_active(true) in the hook.
            late->game_object()->set_active(false);
            auto show = [&](Probe&) {
                // The first step counts as frame 1. The guard ties the activation to that frame,
                // while the hook itself is called again on later updates.
                if (engine.frame_count() == 1) late->game_object()->set_active(true);
            };
            if (c.phase == Phase::Start) trigger->on_start_hook = show;
            if (c.phase == Phase::Update) trigger->on_update_hook = show;
            if (c.phase == Phase::LateUpdate) trigger->on_late_hook = show;
        });
        engine.step();
        // A copy, because the journal is cleared below before the later frames are counted.
        const Journal first = journal;
        if (c.starts_same_frame) {
            EXPECT_EQ(lines_ending(first, ".start"), (Journal{"T.start", "L.start"}));
            // index_of gives a position in the journal, and -1 for an absent line, as the other
            // branch relies on. L.start was found just above, so a smaller index really means that
            // it came earlier.
            EXPECT_LT(index_of(first, "L.start"), index_of(first, "L.update"));
        } else {
            EXPECT_EQ(index_of(first, "L.start"), -1);
            EXPECT_EQ(index_of(first, "L.update"), -1) << "no update before start";
            EXPECT_EQ(index_of(first, "L.late_update"), -1) << "no late_update before start";
        }
        journal.clear();
        engine.run_frames(3);
        // Three more frames hold no second start when L started in frame 1, and exactly one when
        // the start was still owed.
        EXPECT_EQ(count_of(journal, "L.start"), c.starts_same_frame ? 0u : 1u);
        if (!c.starts_same_frame) {
            // The owed start opens frame 2, ahead even of T.update, although T was created first:
            // the start phase runs as a whole before the updates.
            EXPECT_EQ(journal.front(), "L.start");
        }
    }
}

// The callbacks of set_active have run by the time it returns, with no step in between. A caller
// may rely on whatever awake sets up right after the call, but not on start.
TEST(EngineLifecycle, SetActiveCreatesAndEnablesInsideTheCall) {
    Journal journal;
    Engine engine(60);
    Probe* panel = nullptr;
    engine.build([&] {
        panel = add_probe(journal, "Panel");
        panel->game_object()->set_active(false);
    });
    engine.step();
    EXPECT_TRUE(journal.empty()) << "an object built inactive is not created";

    panel->game_object()->set_active(true);
    EXPECT_EQ(journal, (Journal{"Panel.awake", "Panel.on_enable"}));
    panel->game_object()->set_active(false);
    EXPECT_EQ(journal.back(), "Panel.on_disable");
    // The second activation adds on_enable alone. Awake belongs to the object's first activation,
    // so work that must be repeated at each showing has to be in on_enable.
    panel->game_object()->set_active(true);
    EXPECT_EQ(journal, (Journal{"Panel.awake", "Panel.on_enable", "Panel.on_disable", "Panel.on_enable"}))
        << "awake only once";
}

// Activation is not put off and netted out at the end of the frame: even when the panel ends as
// hidden as it began, awake, on_enable and on_disable have all run.
TEST(EngineLifecycle, ShowThenHideInOneOperationStillCountsAsActivation) {
    Journal journal;
    Engine engine(60);
    Probe* panel = nullptr;
    engine.build([&] {
        Probe* menu = add_probe(journal, "Menu");
        panel = add_probe(journal, "Panel");
        panel->game_object()->set_active(false);
        menu->on_update_hook = [&](Probe&) {
            // Frame 2 lies after the menu's own start, so the panel's lines stand out from the
            // menu's first frame.
            if (engine.frame_count() != 2) return;
            panel->game_object()->set_active(true);
            panel->game_object()->set_active(false);
        };
    });
    engine.run_frames(3);
    // The three Panel lines fall between Menu.update and Menu.late_update of frame 2, because the
    // hook runs inside the menu's update. When the start phase of frame 3 comes the panel is
    // inactive again, so the start it was due is not given.
    EXPECT_EQ(journal, (Journal{"Menu.awake", "Menu.on_enable", "Menu.start", "Menu.update", "Menu.late_update", "Menu.update",
                                                  "Panel.awake", "Panel.on_enable", "Panel.on_disable",
                                                  "Menu.late_update", "Menu.update", "Menu.late_update"}))
        << "the hidden panel never starts nor steps";
}

// An object has its own flag, active_self, and an effective state, active_in_hierarchy, which also
// needs its parents to be active. Callbacks follow the effective state.
TEST(EngineLifecycle, ActivatingAChildOfAnInactiveParentWaitsForTheParent) {
    Journal journal;
    Engine engine(60);
    Probe* child = nullptr;
    GameObject* parent = nullptr;
    engine.build([&] {
        parent = GameObject::create("Parent");
        child = add_probe(journal, "Child", parent);
        // This clears the parent's flag and leaves the child's set, which is why the child can
        // report active_self as true while it is inactive in the hierarchy.
        parent->set_active(false);
    });
    child->game_object()->set_active(true);  // already set: nothing happens
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(child->game_object()->active_self());
    EXPECT_FALSE(child->game_object()->active_in_hierarchy());
    // Activation passes down: the child's flag was already set, so making the parent active is
    // enough to create and enable it inside this call.
    parent->set_active(true);
    EXPECT_EQ(journal, (Journal{"Child.awake", "Child.on_enable"}));
}

// A behaviour can be stopped through its own switch, its object or a parent of that object. The
// three must look alike from inside it: one on_disable, silence, then one on_enable.
TEST(EngineLifecycle, DisabledBehavioursAndInactiveObjectsGetNoPerFrameSteps) {
    enum class Off { DisableBehaviour, DeactivateObject, DeactivateParent };
    const std::pair<const char*, Off> cases[] = {
        {"disabled behaviour", Off::DisableBehaviour},
        {"inactive object", Off::DeactivateObject},
        {"inactive parent", Off::DeactivateParent},
    };
    for (const auto& [name, off] : cases) {
        SCOPED_TRACE(name);
        Journal journal;
        Engine engine(60);
        GameObject* parent = nullptr;
        Probe* probe = nullptr;
        engine.build([&] {
            parent = GameObject::create("Parent");
            probe = add_probe(journal, "P", parent);
        });
        // One frame first, so that P has had its start. Otherwise the start would still be owed,
        // and would show up after the switch back on.
        engine.step();
        journal.clear();
        if (off == Off::DisableBehaviour) probe->set_enabled(false);
        if (off == Off::DeactivateObject) probe->game_object()->set_active(false);
        if (off == Off::DeactivateParent) parent->set_active(false);
        // Compared before the next step, so on_disable has to come from inside the call that
        // switched P off.
        EXPECT_EQ(journal, (Journal{"P.on_disable"}));
        engine.run_frames(3);
        EXPECT_EQ(journal, (Journal{"P.on_disable"})) << "no update or late_update while off";
        EXPECT_FALSE(probe->is_active_and_enabled());

        if (off == Off::DisableBehaviour) probe->set_enabled(true);
        if (off == Off::DeactivateObject) probe->game_object()->set_active(true);
        if (off == Off::DeactivateParent) parent->set_active(true);
        // P.start is missing from the lines of this frame because it was given in the first one.
        // Start comes once in a behaviour's life, not once per enabling.
        engine.step();
        EXPECT_EQ(journal, (Journal{"P.on_disable", "P.on_enable", "P.update", "P.late_update"}))
            << "no second awake nor start";
    }
}

// Disabled differs from inactive. A disabled behaviour on an active object still gets its awake,
// while one on an inactive object gets nothing until the object is activated.
TEST(EngineLifecycle, ADisabledBehaviourIsCreatedButNotEnabledNorStarted) {
    Journal journal;
    Engine engine(60);
    Probe* probe = nullptr;
    engine.build([&] {
        probe = add_probe(journal, "P");
        probe->set_enabled(false);
    });
    engine.run_frames(2);
    EXPECT_EQ(journal, (Journal{"P.awake"}));
    // on_enable comes inside this call and start in the step after it, even though two frames have
    // passed since awake.
    probe->set_enabled(true);
    engine.step();
    EXPECT_EQ(journal, (Journal{"P.awake", "P.on_enable", "P.start", "P.update", "P.late_update"}));
}

// The two phases are separate passes over the behaviours, not an update and late_update pair for
// each. A late_update can therefore rely on D's update having run, even when it is A's.
TEST(EngineLifecycle, EveryUpdateComesBeforeEveryLateUpdateInCreationOrder) {
    Journal journal;
    Engine engine(60);
    engine.build([&] {
        for (const char* name : {"A", "B", "C", "D"}) add_probe(journal, name);
    });
    engine.step();
    journal.clear();
    engine.step();
    EXPECT_EQ(journal, (Journal{"A.update", "B.update", "C.update", "D.update", "A.late_update", "B.late_update",
                                "C.late_update", "D.late_update"}));
}

// A removed object lives on to the end of its frame: it keeps stepping and can still be found.
// Code running later in that frame may therefore use its pointer, and code in the next frame may
// not.
TEST(EngineLifecycle, RemovalIsDeferredToTheEndOfTheFrame) {
    Journal journal;
    Engine engine(60);
    Probe* victim = nullptr;
    engine.build([&] {
        Probe* killer = add_probe(journal, "Killer");
        victim = add_probe(journal, "Victim");
        add_probe(journal, "Child", victim->game_object());
        victim->game_object()->set_tag("Target");
        killer->on_update_hook = [&](Probe&) {
            // The guard also keeps the hook off a dead pointer: after frame 2 the raw victim no
            // longer points to a live object, and the hook still runs in frame 3.
            if (engine.frame_count() != 2) return;
            destroy(victim->game_object());
            // The results go into the journal rather than into an expectation, so that their place
            // is checked as well: after the request and before Victim.update.
            journal.push_back(GameObject::find("Victim") ? "found" : "lost");
            journal.push_back(GameObject::find_with_tag("Target") ? "found by tag" : "lost by tag");
        };
    });
    // Refs are taken while both objects live. After the removal the raw pointers cannot be asked
    // anything, whereas a Ref can still be read and gives null.
    Ref<Probe> ref = victim;
    Ref<GameObject> child = victim->game_object()->find_child("Child");
    engine.step();
    journal.clear();
    engine.step();
    // The whole removed subtree is disabled before anything in it is destroyed, parent ahead of
    // child in both passes. Victim.on_destroy thus runs when its child has had on_disable but not
    // yet on_destroy.
    EXPECT_EQ(journal, (Journal{"Killer.update", "found", "found by tag", "Victim.update", "Child.update",
                                "Killer.late_update", "Victim.late_update", "Child.late_update",
                                "Victim.on_disable", "Child.on_disable", "Victim.on_destroy", "Child.on_destroy"}));
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(child.get(), nullptr);
    EXPECT_EQ(GameObject::find("Victim"), nullptr);
    journal.clear();
    engine.step();
    EXPECT_EQ(journal, (Journal{"Killer.update", "Killer.late_update"}));
}

// Removals anywhere in the lists, several a frame and in any order, the oldest included,
// leave the rest stepping and listed in creation order, and newer objects go after them.
TEST(EngineLifecycle, WhatRemainsAfterRemovalsKeepsItsOrder) {
    Journal journal;
    Engine engine(60);
    // These raw pointers are not cleared when a probe goes. The rounds below stay valid because
    // they do not look up a name again once its probe has been destroyed.
    std::map<std::string, Probe*> probes;
    // Each object gets a tag and a mesh as well as its probe, so that one removal has to be
    // carried through the lists of roots, objects, tagged objects and components alike.
    auto make = [&](const char* name, GameObject* parent = nullptr) {
        probes[name] = add_probe(journal, name, parent);
        probes[name]->game_object()->set_tag("Kept");
        probes[name]->game_object()->add_component<MeshRenderer>();
    };
    engine.build([&] {
        for (const char* name : {"A", "B", "C", "D", "E", "F"}) make(name);
        make("D1", probes["D"]->game_object());
    });
    // Runs one frame and gives back the names that updated, in order. The seven characters cut off
    // are those of ".update"; a ".late_update" line does not match, since an underscore and not a
    // dot stands before its "update".
    auto updates = [&] {
        journal.clear();
        engine.step();
        Journal out;
        for (const std::string& line : journal)
            if (line.ends_with(".update")) out.push_back(line.substr(0, line.size() - 7));
        return out;
    };
    // Puts the four lists into one journal and marks the source of each line: "A/0" is a root with
    // its number of children, "A" an object, "#A" a tagged object, "%A" a mesh.
    auto listed = [&] {
        Journal out;
        for (const GameObject* root : engine.roots()) out.push_back(root->name() + "/" + std::to_string(root->children().size()));
        for (const auto& object : engine.objects()) out.push_back(object->name());
        for (const GameObject* tagged : GameObject::find_objects_with_tag("Kept")) out.push_back("#" + tagged->name());
        for (const MeshRenderer* mesh : engine.components<MeshRenderer>()) out.push_back("%" + mesh->name());
        return out;
    };
    updates();
    struct Round {
        std::function<void()> act;
        Journal stepping;  // the frame after the removals
        Journal lists;     // roots with their children's count, every object, the tagged ones, the meshes
    };
    const Round rounds[] = {
        {[&] {
             // Asked for as E, B, D, C, which is neither creation order nor its reverse. D takes
             // its child D1 along, so from seven objects A, C and F remain. C keeps its mesh and
             // its tag but steps no more.
             engine.destroy(probes["E"]->game_object());
             engine.destroy(probes["B"]->game_object());
             engine.destroy(probes["D"]->game_object());
             engine.destroy(probes["C"]);  // the behaviour only: its object stays
         },
         {"A", "F"},
         {"A/0", "C/0", "F/0", "A", "C", "F", "#A", "#C", "#F", "%A", "%C", "%F"}},
        {[&] {
             // G and H are made while A, the oldest, is still there. They must come after F in
             // each list and stay there when A's removal moves the front of it.
             engine.build([&] {
                 make("G");
                 make("H");
             });
             engine.destroy(probes["A"]->game_object());
         },
         {"F", "G", "H"},
         {"C/0", "F/0", "G/0", "H/0", "C", "F", "G", "H", "#C", "#F", "#G", "#H", "%C", "%F", "%G", "%H"}},
    };
    for (const Round& round : rounds) {
        round.act();
        // The names returned here are dropped, because the removed objects still update in this
        // frame. The next call gives the first frame without them.
        updates();  // the removals happen at this frame's end
        EXPECT_EQ(updates(), round.stepping);
        EXPECT_EQ(listed(), round.lists);
    }
}

// The delay runs on the scaled clock. At 60 frames a second and scale 0.5 a frame adds 1/120 s, so
// a delay of 1 s takes 120 frames; at scale 0 the clock stands still and the delay does not run
// out.
TEST(EngineLifecycle, RemovalAfterADelayCountsScaledTime) {
    struct Case {
        float time_scale;
        float delay;
        int frames;  // frames after which the object is gone; 0: never within 600
    };
    const Case cases[] = {{1.0f, 1.0f, 60}, {0.5f, 1.0f, 120}, {2.0f, 1.0f, 30}, {1.0f, 2.5f, 150}, {0.0f, 1.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.time_scale << " delay " << c.delay);
        Journal journal;
        Engine engine(60);
        Ref<GameObject> doomed;
        engine.build([&] { doomed = GameObject::create("Doomed"); });
        engine.set_time_scale(c.time_scale);
        engine.destroy(doomed.get(), c.delay);
        int gone_after = 0;
        for (int frame = 1; frame <= 600 && !gone_after; ++frame) {
            engine.step();
            // Looked at after the step, since the removal falls at its end. At scale 1 the 60th
            // frame brings the clock to 1.0 and the object goes in that same frame: a delay is
            // over once it is reached, not one frame later.
            if (!doomed.get()) gone_after = frame;
        }
        // When the loop runs through all 600 frames gone_after is still 0, the value the frozen
        // case expects.
        EXPECT_EQ(gone_after, c.frames);
    }
}

TEST(EngineLifecycle, DestroyingAParentAndItsChildInOneFrameDestroysEachOnce) {
    Journal journal;
    Engine engine(60);
    Probe* parent = nullptr;
    Probe* child = nullptr;
    engine.build([&] {
        parent = add_probe(journal, "Parent");
        child = add_probe(journal, "Child", parent->game_object());
    });
    engine.step();
    journal.clear();
    // The child is asked for three times over: by itself, through its parent and by itself again.
    // Requests for one object have to fall together, or its callbacks would run on it more than
    // once.
    destroy(child->game_object());
    destroy(parent->game_object());
    destroy(child->game_object());
    engine.step();
    EXPECT_EQ(count_of(journal, "Parent.on_destroy"), 1u);
    EXPECT_EQ(count_of(journal, "Child.on_destroy"), 1u);
    EXPECT_EQ(count_of(journal, "Child.on_disable"), 1u);
    EXPECT_TRUE(engine.objects().empty());
}

TEST(EngineLifecycle, RemovingAChildDetachesItFromItsParent) {
    Engine engine(60);
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    engine.build([&] {
        parent = GameObject::create("Parent");
        child = GameObject::create("Child", parent);
        GameObject::create("Sibling", parent);
    });
    destroy(child);
    engine.step();
    // An ASSERT, so that the test stops here instead of indexing an empty list in the next line.
    ASSERT_EQ(parent->children().size(), 1u);
    EXPECT_EQ(parent->children()[0]->name(), "Sibling");
    EXPECT_EQ(parent->find_child("Child"), nullptr);
}

// The second request arrives while the removals of the frame are being carried out. It is met in
// the same frame, so the engine has to take up requests that are added during that work and go on
// until none is left.
TEST(EngineLifecycle, OnDestroyMayRemoveFurtherObjects) {
    Journal journal;
    Engine engine(60);
    engine.build([&] {
        Probe* first = add_probe(journal, "First");
        Probe* second = add_probe(journal, "Second");
        // Captures second by value: it is a local of the build lambda and is gone by the time the
        // hook runs.
        first->on_destroy_hook = [second](Probe&) { destroy(second->game_object()); };
    });
    engine.step();
    journal.clear();
    destroy(GameObject::find("First"));
    engine.step();
    EXPECT_EQ(lines_ending(journal, ".on_destroy"), (Journal{"First.on_destroy", "Second.on_destroy"}));
    EXPECT_TRUE(engine.objects().empty());
}

TEST(EngineLifecycle, RemovingAComponentKeepsItsObject) {
    Journal journal;
    Engine engine(60);
    Probe* probe = nullptr;
    engine.build([&] { probe = add_probe(journal, "P"); });
    engine.step();
    journal.clear();
    Ref<Probe> ref = probe;
    // Fetched while the probe lives. The object outlasts its component, so this pointer may still
    // be used after the step, and probe itself may not.
    GameObject* object = probe->game_object();
    engine.destroy(probe);
    EXPECT_EQ(ref.get(), probe) << "still there for the rest of the frame";
    engine.step();
    // The component's removal follows the rules of an object's: the rest of the frame is stepped,
    // then come on_disable and on_destroy, and only then does its Ref read empty.
    EXPECT_EQ(journal, (Journal{"P.update", "P.late_update", "P.on_disable", "P.on_destroy"}));
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(object->get_component<Probe>(), nullptr);
    EXPECT_EQ(GameObject::find("P"), object);
    journal.clear();
    engine.step();
    EXPECT_TRUE(journal.empty());
}

TEST(EngineLifecycle, RefsReadEmptyOnceTheirTargetIsRemoved) {
    Journal journal;
    Engine engine(60);
    GameObject* object = nullptr;
    engine.build([&] { object = add_probe(journal, "P")->game_object(); });
    Ref<GameObject> object_ref = object;
    Ref<Probe> probe_ref = object->get_component<Probe>();
    // A Ref to a base type made from a Ref to the derived one follows the same target, so it has
    // to empty along with the original.
    Ref<Behaviour> as_base = probe_ref;
    Ref<GameObject> never_set;
    EXPECT_EQ(never_set.get(), nullptr);
    EXPECT_EQ(object_ref.get(), object);
    EXPECT_NE(as_base.get(), nullptr);

    destroy(object);
    engine.step();
    EXPECT_FALSE(object_ref);
    EXPECT_FALSE(probe_ref);
    EXPECT_FALSE(as_base);
    // The freed slot is taken by the next object; the old Ref must not see it.
    GameObject* fresh = nullptr;
    engine.build([&] { fresh = GameObject::create("Fresh"); });
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(object_ref.get(), nullptr);
}

// Searches go by the effective state, so an object under an inactive parent is passed over
// although its own flag is set. Looking down from a known parent has no such filter.
TEST(EngineLifecycle, FindingByNameTagOrTypeSearchesActiveObjectsOnly) {
    Journal journal;
    Engine engine(60);
    GameObject* root = nullptr;
    GameObject* hidden = nullptr;
    GameObject* shown = nullptr;
    engine.build([&] {
        root = GameObject::create("Root");
        hidden = GameObject::create("Hidden", root);
        hidden->set_tag("Enemy");
        GameObject* deep = GameObject::create("Deep", hidden);
        deep->set_tag("Enemy");
        // Added directly, without a journal or a label: this probe is there to be looked for by
        // type, and its callbacks are not recorded.
        deep->add_component<Probe>();
        shown = GameObject::create("Shown", root);
        shown->set_tag("Enemy");
        hidden->set_active(false);
    });
    EXPECT_EQ(GameObject::find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::find("Deep"), nullptr) << "inactive through its parent";
    EXPECT_EQ(GameObject::find("Shown"), shown);
    // Hidden and Deep bear the same tag and were created earlier, so returning Shown means that
    // both were passed over, not that it happened to come first.
    EXPECT_EQ(GameObject::find_with_tag("Enemy"), shown);
    EXPECT_EQ(GameObject::find_objects_with_tag("Enemy"), (std::vector<GameObject*>{shown}));
    EXPECT_EQ(engine.find_object_of_type<Probe>(), nullptr);
    EXPECT_EQ(GameObject::find("Nobody"), nullptr);

    // Looking up children by name finds inactive ones too.
    EXPECT_EQ(root->find_child("Hidden"), hidden);
    EXPECT_EQ(root->transform()->find("Hidden"), hidden->transform());
    // A slash goes down one level for each name, while a plain name looks no further than the
    // direct children. The ASSERT guards the dereference in the next line.
    ASSERT_NE(root->transform()->find("Hidden/Deep"), nullptr);
    EXPECT_EQ(root->transform()->find("Hidden/Deep")->game_object()->name(), "Deep");
    EXPECT_EQ(root->transform()->find("Hidden/Nobody"), nullptr);
    EXPECT_EQ(root->transform()->find("Deep"), nullptr) << "only direct children by a plain name";

    // One call brings back both Hidden and Deep, which makes three with the tag: Hidden, Deep and
    // Shown.
    hidden->set_active(true);
    EXPECT_NE(GameObject::find("Deep"), nullptr);
    EXPECT_EQ(GameObject::find_objects_with_tag("Enemy").size(), 3u);
    EXPECT_NE(engine.find_object_of_type<Probe>(), nullptr);
}

TEST(EngineLifecycle, ObjectsCopiedFromATemplateAreCreatedTogetherAtTheirPose) {
    Journal journal;
    Engine engine(60);
    Vector3 seen_in_awake{0.0f};
    // The function builds the whole tree and returns its root, which is the object that gets
    // placed. The awake hook is set after add_probe and still runs, because creation is held back
    // until the function has returned and the pose is set.
    Prefab rocket{"Rocket", [&]() -> GameObject* {
                      Probe* body = add_probe(journal, "Body");
                      add_probe(journal, "Nozzle", body->game_object());
                      body->on_awake_hook = [&](Probe& p) { seen_in_awake = p.transform()->position(); };
                      return body->game_object();
                  }};
    engine.build([&] {
        Probe* launcher = add_probe(journal, "Launcher");
        launcher->on_update_hook = [&](Probe&) {
            if (engine.frame_count() == 2) instantiate(rocket, {1, 2, 3}, math::identity());
        };
    });
    engine.run_frames(3);
    EXPECT_EQ(seen_in_awake, Vector3(1, 2, 3)) << "placed before it is created";
    // The copies wake inside the launcher's update in frame 2 and get no update of their own in
    // that frame. In frame 3 their starts come ahead of Launcher.update, and they then step after
    // the launcher, being newer.
    EXPECT_EQ(journal, (Journal{"Launcher.awake", "Launcher.on_enable",  //
                                "Launcher.start", "Launcher.update", "Launcher.late_update",  //
                                "Launcher.update", "Body.awake", "Body.on_enable", "Nozzle.awake",
                                "Nozzle.on_enable", "Launcher.late_update",  //
                                "Body.start", "Nozzle.start", "Launcher.update", "Body.update", "Nozzle.update",
                                "Launcher.late_update", "Body.late_update", "Nozzle.late_update"}));
}

// Inside a build the callbacks wait until the build is done; outside one, on an active object,
// awake and on_enable run before add_component returns. Fields set on the result come too late for
// those two.
TEST(EngineLifecycle, ABehaviourAddedToAnActiveObjectOutsideABuildIsCreatedAtOnce) {
    Journal journal;
    Engine engine(60);
    GameObject* object = nullptr;
    engine.build([&] { object = GameObject::create("Late"); });
    engine.step();
    Probe* probe = object->add_component<Probe>();
    EXPECT_TRUE(probe->is_active_and_enabled()) << "awake and on_enable ran inside add_component";
    // Set after the creation, so awake and on_enable left no lines, and the expected journal
    // begins with the start.
    probe->journal = &journal;
    probe->label = "Late";
    engine.step();
    EXPECT_EQ(journal, (Journal{"Late.start", "Late.update", "Late.late_update"}));
}

TEST(EngineLifecycle, TheEngineTearsDownItsObjectsWhenItGoes) {
    Journal journal;
    {
        // The inner scope ends the engine's life while the journal is still there to be read. The
        // engine disables and destroys what it holds as it goes, with no step or request needed.
        Engine engine(60);
        engine.build([&] { add_probe(journal, "P"); });
        engine.step();
        journal.clear();
    }
    EXPECT_EQ(journal, (Journal{"P.on_disable", "P.on_destroy"}));
}

}  // namespace
