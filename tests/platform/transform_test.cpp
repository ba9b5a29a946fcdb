// Transforms: the Euler convention, directions, moving and turning, parenting and look_at.

#include <functional>

#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/core/log.h"

namespace {

// Allowed difference per component, in absolute terms. It suits the small coordinates used here:
// neighbouring floats near 10 lie about 0.000001 apart.
constexpr float kTolerance = 1e-4f;

// Compares component by component, not by distance. A NaN fails, because comparisons with NaN are
// false. Returning an AssertionResult puts both vectors in the failure message.
testing::AssertionResult vec_near(const Vector3& actual, const Vector3& expected) {
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), Vector3(kTolerance)))) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}
// Variadic so that commas inside a braced argument don't split it. It expands to a single
// EXPECT_TRUE, so a test can stream a note onto it.
#define EXPECT_VEC_NEAR(...) EXPECT_TRUE(vec_near(__VA_ARGS__))

// The same rotation, whichever sign the quaternion has.
bool same_rotation(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the dot product may be near 1 or near -1. It is the
    // cosine of half the angle between the two, so this limit lets through a difference of about
    // half a degree.
    return std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) > 1.0f - 1e-5f;
}

struct TransformTest : testing::Test {
    Engine engine{60};
    GameObject* make(const char* name, GameObject* parent = nullptr) {
        GameObject* object = nullptr;
        // The object is assigned inside the callback and returned on the next line, so this relies
        // on build() running the callback before it returns.
        engine.build([&] { object = GameObject::create(name, parent); });
        return object;
    }
};

TEST_F(TransformTest, EulerAnglesTurnAboutZThenXThenY) {
    // The cosine of 30 degrees, about 0.866, which pairs with the sine, 0.5, in the row pitched by
    // 30.
    const float h = std::sqrt(0.75f);
    struct Case {
        Vector3 euler, forward, up, right;
    };
    // The first row fixes the axes: forward is +Z, up is +Y and right is +X. In {90, 90, 0} the
    // pitch turns forward to -Y, where the heading can't move it. With heading first, forward
    // would become +X, and a pitch about the world's X would leave it there.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},     // heading turns right
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},     // positive pitch looks down
        {{-90, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},     // roll to the left
        {{30, 0, 0}, {0, -0.5f, h}, {0, h, 0.5f}, {1, 0, 0}},
        // Combinations tell the order apart: roll, then pitch, then heading.
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{90, 0, 90}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    GameObject* object = make("Turned");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << " " << c.euler.y << " " << c.euler.z);
        // Replaces the whole rotation, so one object can serve all rows without one turn adding to
        // the last.
        object->transform()->set_euler_angles(c.euler);
        EXPECT_VEC_NEAR(object->transform()->forward(), c.forward);
        EXPECT_VEC_NEAR(object->transform()->up(), c.up);
        EXPECT_VEC_NEAR(object->transform()->right(), c.right);
    }
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 set, read;
    };
    // Adding 360 to -0.00001 gives exactly 360 in float, since neighbouring floats there lie about
    // 0.00003 apart. A plain add would therefore leave the range, and the result has to be folded
    // once more.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, -45, -60}, {330, 315, 300}},
        {{350, 180, 90}, {350, 180, 90}},
        {{0, 400, 0}, {0, 40, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, -0.00001f, 0}, {0, 0, 0}},  // just under 360 folds to 0, never to 360
        {{90, 30, 0}, {90, 30, 0}},      // straight down: heading kept, roll 0
        {{270, 30, 0}, {270, 30, 0}},    // straight up
    };
    GameObject* object = make("Turned");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.set.x << " " << c.set.y << " " << c.set.z);
        object->transform()->set_euler_angles(c.set);
        const Vector3 read = object->transform()->euler_angles();
        for (int i = 0; i < 3; ++i) {
            // Checks the range on the raw number. The comparison below works modulo a turn and
            // would accept 360 in place of 0.
            EXPECT_GE(read[i], 0.0f);
            EXPECT_LT(read[i], 360.0f);
        }
        // 0 and 360 are one angle; compare modulo a turn.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(math::delta_angle(read[i], c.read[i]), 0.0f, 2e-3f) << "axis " << i;
    }
}

TEST_F(TransformTest, AnyRotationSurvivesTheRoundTripThroughEulerAngles) {
    // These can't be compared angle by angle, because the reading may give other numbers for the
    // same rotation: {135, 45, 10} is also {45, 225, 190}. At a pitch of 90 or 270, heading and
    // roll turn about the same axis, so their separate values can't be recovered.
    const Vector3 angles[] = {{180, 0, 0}, {135, 45, 10}, {90, 30, 20}, {270, 10, 80}, {-120, 250, 190}, {45, 45, 45}};
    for (const Vector3& e : angles) {
        SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
        const Quaternion q = math::euler(e);
        const Vector3 read = math::euler_angles(q);
        EXPECT_TRUE(same_rotation(math::euler(read), q));
        // Pitch reads as 0 to 90 looking down or 270 to 360 looking up. A steeper turn is
        // expressed through heading and roll.
        EXPECT_TRUE(read.x <= 90.0f + 1e-3f || read.x >= 270.0f - 1e-3f) << "pitch within a quarter turn";
    }
}

TEST_F(TransformTest, TranslateMovesInOwnAxesOrTheWorlds) {
    struct Case {
        const char* name;
        Space space;
        bool under_scaled_parent;
        // At heading 90 the object's +Z is the world's +X, so two units along its own axis lead
        // from x = 1 to x = 3.
        Vector3 expected;  // world position after translate((0,0,2)) from (1,0,0) heading 90
    };
    const Case cases[] = {
        {"self", Space::Self, false, {3, 0, 0}},
        {"world", Space::World, false, {1, 0, 2}},
        // World units, whatever the parent's scale; own axes include the parent's turn.
        {"self under parent", Space::Self, true, {3, 0, 0}},
        {"world under parent", Space::World, true, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = make("Parent");
        // Scaled on purpose: if the parent's scale entered into the move, 2 units would become 6
        // and x would end at 7.
        parent->transform()->set_local_scale({3, 3, 3});
        parent->transform()->set_euler_angles({0, 90, 0});
        GameObject* object = make("Mover", c.under_scaled_parent ? parent : nullptr);
        object->transform()->set_position({1, 0, 0});
        object->transform()->set_euler_angles({0, 90, 0});
        // With no local turn left, the heading of 90 comes from the parent alone, so the self row
        // shows that a parent's turn counts towards the object's own axes.
        if (c.under_scaled_parent) object->transform()->set_local_rotation(math::identity());
        object->transform()->translate({0, 0, 2}, c.space);
        EXPECT_VEC_NEAR(object->transform()->position(), c.expected);
    }
}

TEST_F(TransformTest, RotateTurnsAboutOwnAxesOrTheWorlds) {
    const float h = std::sqrt(0.75f);
    GameObject* object = make("Turner");
    object->transform()->set_euler_angles({30, 0, 0});
    // Forward is at a right angle to the object's own up axis, so a quarter turn about that axis
    // takes it exactly to the object's right, (1, 0, 0), with no tilt left.
    object->transform()->rotate({0, 90, 0}, Space::Self);
    EXPECT_VEC_NEAR(object->transform()->forward(), Vector3(1, 0, 0)) << "about its own tilted up axis";
    // Back to the starting pose, as rotate() adds to the present rotation.
    object->transform()->set_euler_angles({30, 0, 0});
    object->transform()->rotate({0, 90, 0}, Space::World);
    // Forward starts at (0, -0.5, h). A turn about the world's Y keeps the height of -0.5 and
    // swings the h from +Z to +X.
    EXPECT_VEC_NEAR(object->transform()->forward(), Vector3(h, -0.5f, 0));
    EXPECT_VEC_NEAR(object->transform()->euler_angles(), Vector3(30, 90, 0));
}

TEST_F(TransformTest, AChildFollowsItsRotatedAndScaledParent) {
    GameObject* parent = make("Parent");
    parent->transform()->set_position({1, 2, 3});
    parent->transform()->set_euler_angles({0, 90, 0});
    parent->transform()->set_local_scale({2, 2, 2});
    GameObject* child = make("Child", parent);
    child->transform()->set_local_position({1, 0, 0});
    // Scale, then turn, then move: (1, 0, 0) doubles to (2, 0, 0), heading 90 turns that to (0, 0,
    // -2), and adding (1, 2, 3) gives (1, 2, 1).
    EXPECT_VEC_NEAR(child->transform()->position(), Vector3(1, 2, 1));
    EXPECT_VEC_NEAR(child->transform()->forward(), Vector3(1, 0, 0));
    EXPECT_VEC_NEAR(child->transform()->lossy_scale(), Vector3(2, 2, 2));

    child->transform()->set_local_euler_angles({0, 30, 0});
    // The parent's heading of 90 plus the child's own 30.
    EXPECT_VEC_NEAR(child->transform()->euler_angles(), Vector3(0, 120, 0));
    EXPECT_VEC_NEAR(child->transform()->local_euler_angles(), Vector3(0, 30, 0));

    GameObject* grandchild = make("Grandchild", child);
    grandchild->transform()->set_local_position({0, 0, 1});
    // Child turned 120 in all: its +Z is (sin 120, 0, cos 120); two units at scale 2.
    EXPECT_VEC_NEAR(grandchild->transform()->position(),
                    Vector3(1, 2, 1) + 2.0f * Vector3(std::sin(120 * math::kDegToRad), 0, std::cos(120 * math::kDegToRad)));

    // A world position has to be converted back through both ancestors to a local one, which is
    // what lets the grandchild follow when the parent moves next.
    grandchild->transform()->set_position({5, 5, 5});
    EXPECT_VEC_NEAR(grandchild->transform()->position(), Vector3(5, 5, 5));
    parent->transform()->translate({0, 1, 0}, Space::World);
    EXPECT_VEC_NEAR(grandchild->transform()->position(), Vector3(5, 6, 5)) << "moves with the parent";

    // An uneven scale, to show that each axis uses its own factor: 1 up at a scale of 3 is 3.
    GameObject* tall = make("Tall");
    tall->transform()->set_local_scale({1, 3, 1});
    GameObject* top = make("Top", tall);
    top->transform()->set_local_position({0, 1, 0});
    EXPECT_VEC_NEAR(top->transform()->position(), Vector3(0, 3, 0));
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    struct Case {
        const char* name;
        bool keep_world_pose;
        Vector3 world_position, local_position, local_scale;
        float world_heading;
    };
    // Keeping the world pose: the offset from the parent is (-10, 0, 5), undoing heading 90 gives
    // (-5, 0, -10), and dividing by the scale 2 gives (-2.5, 0, -5). Keeping the local pose: (0,
    // 0, 5) doubles to 10, turns to +X and is added to the parent's x = 10, giving 20.
    const Case cases[] = {
        {"keep world pose", true, {0, 0, 5}, {-2.5f, 0, -5}, {0.5f, 0.5f, 0.5f}, 0},
        {"keep local pose", false, {20, 0, 0}, {0, 0, 5}, {1, 1, 1}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = make("Parent");
        parent->transform()->set_position({10, 0, 0});
        parent->transform()->set_euler_angles({0, 90, 0});
        parent->transform()->set_local_scale({2, 2, 2});
        GameObject* object = make("Object");
        object->transform()->set_position({0, 0, 5});

        object->transform()->set_parent(parent->transform(), c.keep_world_pose);
        EXPECT_EQ(object->transform()->parent(), parent->transform());
        // A new child goes to the end of the parent's list.
        EXPECT_EQ(parent->children().back(), object);
        EXPECT_VEC_NEAR(object->transform()->position(), c.world_position);
        EXPECT_VEC_NEAR(object->transform()->local_position(), c.local_position);
        EXPECT_VEC_NEAR(object->transform()->local_scale(), c.local_scale);
        EXPECT_NEAR(math::delta_angle(object->transform()->euler_angles().y, c.world_heading), 0.0f, 1e-3f);

        // Taken before the detach, which has to keep the world pose in both cases, however the
        // object was attached.
        const Vector3 world = object->transform()->position();
        const Quaternion turn = object->transform()->rotation();
        const Vector3 scale = object->transform()->lossy_scale();
        object->transform()->detach();
        EXPECT_EQ(object->parent(), nullptr);
        EXPECT_TRUE(parent->children().empty());
        EXPECT_VEC_NEAR(object->transform()->position(), world);
        EXPECT_TRUE(same_rotation(object->transform()->rotation(), turn));
        // Without a parent the local scale is the world scale, so it takes over the earlier lossy
        // scale: 1 in the first case, 2 in the second.
        EXPECT_VEC_NEAR(object->transform()->local_scale(), scale);
    }
}

// World values are kept between reads: each read must still see every change on the way up.
TEST_F(TransformTest, WorldReadsFollowEveryChangeOnTheWayUp) {
    GameObject* root = make("root");
    GameObject* middle = make("middle", root);
    GameObject* leaf = make("leaf", middle);
    GameObject* other = make("other");
    leaf->transform()->set_local_position({0, 0, 1});
    // The world pose worked out along the chain, from the local poses alone.
    auto matrix = [](const GameObject* object) {
        glm::mat4 m(1.0f);
        for (const GameObject* o = object; o; o = o->parent()) {
            const Transform* t = o->transform();
            // The loop climbs from the object to the top, so each ancestor's matrix goes on the
            // left of what is gathered so far. It reads local values alone, so it can't repeat an
            // outdated world value.
            m = glm::translate(glm::mat4(1.0f), t->local_position()) * glm::mat4_cast(t->local_rotation()) *
                glm::scale(glm::mat4(1.0f), t->local_scale()) * m;
        }
        return m;
    };
    // The fourth column of the matrix holds the translation, which is the world position.
    auto chain = [&](const GameObject* object) { return Vector3(matrix(object)[3]); };
    // The steps build on each other and their order matters. After the fourth, root is no longer
    // above leaf, so moving root in the sixth must leave leaf where it is; the seventh puts middle
    // back under root at its present world pose.
    const std::function<void()> changes[] = {
        [&] { root->transform()->set_local_position({10, 0, 0}); },
        [&] { middle->transform()->set_local_rotation(math::euler({0, 90, 0})); },
        [&] { root->transform()->set_local_scale({2, 2, 2}); },
        [&] { middle->transform()->set_parent(other->transform(), false); },
        [&] { other->transform()->set_position({0, 5, 0}); },
        [&] { root->transform()->set_local_position({-3, 0, 0}); },  // no longer above it
        [&] { middle->transform()->set_parent(root->transform(), true); },
        [&] { leaf->transform()->translate({1, 0, 0}); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        (void)leaf->transform()->position();  // kept from here
        changes[i]();
        EXPECT_VEC_NEAR(leaf->transform()->position(), chain(leaf));
        // Comparing whole matrices also covers turn and scale, which a position alone could miss.
        const glm::mat4 world = leaf->transform()->local_to_world(), expected = matrix(leaf);
        for (int c = 0; c < 4; ++c) {
            EXPECT_VEC_NEAR(Vector3(world[c]), Vector3(expected[c]));
            EXPECT_NEAR(world[c][3], expected[c][3], kTolerance);
        }
        // The expected rotation is multiplied from the top down: the parent of middle, which is
        // root or other depending on the step, then middle, then leaf.
        EXPECT_TRUE(same_rotation(leaf->transform()->rotation(),
                                  (leaf->parent()->parent() ? leaf->parent()->parent()->transform()->local_rotation()
                                                            : Quaternion(1, 0, 0, 0)) *
                                      middle->transform()->local_rotation() * leaf->transform()->local_rotation()));
    }
}

// Counts what it hears.
struct CountingWatcher : TransformWatcher {
    int heard = 0;
    void transform_changed(Transform&) override { ++heard; }
};

TEST_F(TransformTest, PositionAndRotationSetTogetherAreBothSettersAndTellTheWatchersOnce) {
    GameObject* parent = make("Parent");
    parent->transform()->set_position({1, 2, 3});
    parent->transform()->set_euler_angles({10, 60, 0});
    parent->transform()->set_local_scale({2, 2, 2});
    GameObject* together = make("Together", parent);
    // A twin under the same parent that gets the same pose through the two separate setters, as
    // the reference for the combined call.
    GameObject* apart = make("Apart", parent);
    CountingWatcher watcher;
    together->transform()->add_watcher(&watcher);
    const Vector3 at(4, -1, 7);
    const Quaternion turn = math::euler({0, -30, 20});
    together->transform()->set_position_and_rotation(at, turn);
    apart->transform()->set_position(at);
    apart->transform()->set_rotation(turn);
    // Position and rotation both change, yet the watcher hears of it once, after a single call.
    EXPECT_EQ(watcher.heard, 1);
    // Compared exactly, without a tolerance: the combined call has to give the very same local
    // values as the separate ones.
    EXPECT_EQ(together->transform()->local_position(), apart->transform()->local_position());
    EXPECT_EQ(together->transform()->local_rotation(), apart->transform()->local_rotation());
    EXPECT_VEC_NEAR(together->transform()->position(), at);
    EXPECT_TRUE(same_rotation(together->transform()->rotation(), turn));
    // The watcher is a local and ends with this body, while the object lives in the fixture's
    // engine. Left registered, its pointer would outlast it.
    together->transform()->remove_watcher(&watcher);
}

TEST_F(TransformTest, SetParentRefusesToMakeALoop) {
    GameObject* root = make("Root");
    GameObject* child = make("Child", root);
    GameObject* grandchild = make("Grandchild", child);
    // Grandchild is already below Root, so this would close a ring, and a walk up the parents
    // would not end. The call is refused with a log line and leaves both links as they were.
    root->transform()->set_parent(grandchild->transform());
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(grandchild->parent(), child);
    root->transform()->set_parent(root->transform());
    EXPECT_EQ(root->parent(), nullptr);
    // This line comes from the first attempt, as it names Grandchild and not Root.
    EXPECT_TRUE(engine.log().contains("Cannot parent 'Root' under itself or its own descendant 'Grandchild'"));
}

TEST_F(TransformTest, SetParentUnderAnInactiveParentDisablesAndBack) {
    GameObject* hidden = make("Hidden");
    hidden->set_active(false);
    GameObject* object = make("Object");
    object->transform()->set_parent(hidden->transform());
    EXPECT_FALSE(object->active_in_hierarchy());
    // find() passes over the object while an ancestor is inactive, though the object itself was
    // not switched off.
    EXPECT_EQ(GameObject::find("Object"), nullptr);
    object->transform()->detach();
    // Only the parent was inactive, so leaving it is enough to make the object active again.
    EXPECT_TRUE(object->active_in_hierarchy());
}

TEST_F(TransformTest, LookAtPointsTheForwardAxisAtTheTarget) {
    // The sine and cosine of 45 degrees, which are the components of a unit vector along a
    // diagonal.
    const float r = std::sqrt(0.5f);
    struct Case {
        Vector3 from, at, forward;
        Vector3 euler;  // read back
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 1}, {r, 0, r}, {0, 45, 0}},
        {{0, 0, 0}, {0, 0, -3}, {0, 0, -1}, {0, 180, 0}},
        {{0, 0, 0}, {0, 1, 1}, {0, r, r}, {315, 0, 0}},   // looks up: negative pitch
        {{2, 2, 2}, {2, 0, 4}, {0, -r, r}, {45, 0, 0}},
        {{0, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {0, 270, 0}},
    };
    GameObject* eye = make("Eye");
    GameObject* target = make("Target");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z);
        eye->transform()->set_position(c.from);
        // Starts each round from a tilted, rolled pose, so the result shows that look_at()
        // replaces the rotation and leaves no roll behind.
        eye->transform()->set_rotation(math::euler({10, 20, 30}));
        target->transform()->set_position(c.at);
        eye->transform()->look_at(*target->transform());
        EXPECT_VEC_NEAR(eye->transform()->forward(), c.forward);
        EXPECT_GT(eye->transform()->up().y, 0.0f) << "stays upright";
        const Vector3 read = eye->transform()->euler_angles();
        // Compared modulo a turn, since an expected 0 may be read back as a value just under 360.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(math::delta_angle(read[i], c.euler[i]), 0.0f, 1e-2f) << "axis " << i;
    }
}

TEST_F(TransformTest, LookAtStraightUpOrAtItselfStaysAValidRotation) {
    GameObject* eye = make("Eye");
    // Looking along the world's up axis leaves no sideways direction to derive from the two, as
    // their cross product has no length. The rotation still has to come out valid.
    eye->transform()->look_at(Vector3(0, 5, 0));
    EXPECT_VEC_NEAR(eye->transform()->forward(), Vector3(0, 1, 0));
    const Quaternion before = eye->transform()->rotation();
    // The direction to its own position has zero length and can't be normalised, so the rotation
    // stays as it was.
    eye->transform()->look_at(eye->transform()->position());
    EXPECT_TRUE(same_rotation(eye->transform()->rotation(), before));
    const Vector3 e = eye->transform()->euler_angles();
    // A division by zero in either call would spread as NaN, and this catches it in the angles.
    EXPECT_FALSE(std::isnan(e.x) || std::isnan(e.y) || std::isnan(e.z));
}

TEST_F(TransformTest, LookAtUnderATurnedParentSetsTheWorldRotation) {
    GameObject* parent = make("Parent");
    parent->transform()->set_euler_angles({0, 90, 0});
    GameObject* turret = make("Turret", parent);
    turret->transform()->look_at(Vector3(0, 0, 10));
    EXPECT_VEC_NEAR(turret->transform()->forward(), Vector3(0, 0, 1));
    // The world heading has to be 0 under a parent at 90, so the local heading is -90, which reads
    // back as 270.
    EXPECT_VEC_NEAR(turret->transform()->local_euler_angles(), Vector3(0, 270, 0));
}

}  // namespace
