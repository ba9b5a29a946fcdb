// The engine's short-lived effects: a burst swells fast then slowly and fades between its
// shares of the way; a flicker wavers round its own size; neither needs a renderer.

#include "platform/systems/effects.h"

#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/systems/visuals.h"

namespace {

TEST(Burst, SwellsFastThenSlowlyAndFadesBetweenItsShares) {
    Engine engine(60);
    Burst* burst = nullptr;
    MeshRenderer *own = nullptr, *child = nullptr;
    engine.build([&] {
        GameObject* root = GameObject::create("fire");
        root->transform()->set_local_scale(Vector3(2.0f));
        own = root->add_component<MeshRenderer>();
        own->color.a = 1.0f;
        child = GameObject::create("smoke", root)->add_component<MeshRenderer>();
        child->color.a = 0.5f;
        burst = root->add_component<Burst>();
        burst->seconds = 1.0f;
        burst->from_scale = 0.5f;
        burst->to_scale = 1.5f;
        burst->fade_from = 0.5f;
        burst->fade_to = 1.0f;
        burst->rise = {0.0f, 3.0f, 0.0f};
        burst->begin();
    });
    Transform* t = burst->transform();
    // Its first look at once: half its size, opaque.
    EXPECT_FLOAT_EQ(t->local_scale().x, 1.0f);
    EXPECT_FLOAT_EQ(own->color.a, 1.0f);
    const struct {
        int frames;          // from the start
        float scale, alpha;  // of the root's scale (times 2) and the own mesh's alpha
    } steps[] = {
        {15, 2.0f * (0.5f + Burst::swell(0.25f)), 1.0f},
        {30, 2.0f * (0.5f + Burst::swell(0.5f)), 1.0f},
        {45, 2.0f * (0.5f + Burst::swell(0.75f)), 0.5f},
        {60, 3.0f, 0.0f},
        {90, 3.0f, 0.0f},  // and stays there
    };
    int frame = 0;
    for (const auto& s : steps) {
        while (frame < s.frames) engine.step(), ++frame;
        SCOPED_TRACE(s.frames);
        EXPECT_NEAR(t->local_scale().x, s.scale, 0.05f);
        EXPECT_NEAR(own->color.a, s.alpha, 0.03f);
        EXPECT_NEAR(child->color.a, 0.5f * s.alpha, 0.02f);  // its own see-through kept
    }
    EXPECT_FALSE(own->enabled());  // gone: not drawn at all
    // Rose 3 m a second for its second; faded out, nothing it shows changes, and it is off.
    EXPECT_NEAR(t->position().y, 3.0f, 0.1f);
    EXPECT_FALSE(burst->enabled());
    // Faster at first: the first quarter covers more than a quarter of the swell.
    EXPECT_GT(Burst::swell(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(Burst::swell(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Burst::swell(1.0f), 1.0f);
}

TEST(Flicker, WaversWithinItsAmountRoundItsOwnSize) {
    Engine engine(60);
    Flicker* flicker = nullptr;
    engine.build([&] {
        GameObject* flame = GameObject::create("flame");
        flame->transform()->set_local_scale({1.0f, 2.0f, 1.0f});
        flicker = flame->add_component<Flicker>();
        flicker->amount = 0.2f;
    });
    float lowest = 10.0f, highest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        engine.step();
        const float y = flicker->transform()->local_scale().y;
        lowest = std::min(lowest, y), highest = std::max(highest, y);
    }
    EXPECT_GE(lowest, 2.0f * 0.8f - 1e-4f);
    EXPECT_LE(highest, 2.0f * 1.2f + 1e-4f);
    EXPECT_GT(highest - lowest, 0.2f);  // it does waver
}

}  // namespace
