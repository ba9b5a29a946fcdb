// The in-level control layer of GameDialogs_KRQ: ClearUI and ShowUI.

#include <gtest/gtest.h>

#include <array>

#include "missions/GameDialogs_KRQ.h"
#include "platform/scene/engine.h"

namespace {

// Counts how often its object is shown and hidden.
class ShowCounter : public Behaviour {
public:
    void on_enable() override { ++shown; }
    void on_disable() override { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

// Fixture with one object per dialog part. The index order is shared by parts, counters, shown()
// and the literal arrays in the tests, so reordering the names in SetUp means changing those too.
class ControlLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.build([&] {
            GameObject* camera = GameObject::create("Main Camera");
            camera->set_tag("MainCamera");
            dialogs = camera->add_component<GameDialogs_KRQ>();
            const char* names[] = {"GameControls", "btn_Paused", "timebg", "vehiclecanvas"};
            for (size_t i = 0; i < parts.size(); ++i) {
                parts[i] = GameObject::create(names[i]);
                counters[i] = parts[i]->add_component<ShowCounter>();
            }
            dialogs->GameControls = parts[0];
            dialogs->btn_Paused = parts[1];
            dialogs->timebg = parts[2];
            dialogs->vehiclecanvas = parts[3];
        });
        engine.step();
    }
    std::array<bool, 4> shown() const {
        return {parts[0]->active_self(), parts[1]->active_self(), parts[2]->active_self(), parts[3]->active_self()};
    }
    // Adds shows and hides, so a part switched off and on again inside one call counts 2 although
    // shown() would report no difference. The totals may include the enable at scene start, so
    // compare two readings rather than absolute values.
    std::array<int, 4> changes() const {
        std::array<int, 4> n{};
        for (size_t i = 0; i < n.size(); ++i) n[i] = counters[i]->shown + counters[i]->hidden;
        return n;
    }

    Engine engine{60};
    GameDialogs_KRQ* dialogs = nullptr;
    std::array<GameObject*, 4> parts{};  // controls, pause button, time panel, vehicle panel
    std::array<ShowCounter*, 4> counters{};
};

TEST_F(ControlLayerTest, ClearThenShowLeavesTheVehiclePanelHidden) {
    dialogs->ClearUI();
    EXPECT_EQ(shown(), (std::array<bool, 4>{false, false, false, false}));
    dialogs->ShowUI();
    EXPECT_EQ(shown(), (std::array<bool, 4>{true, true, true, false}));
}

// Checks the panel from both starting states: left on it must stay on, and switched off by hand it
// must stay off.
TEST_F(ControlLayerTest, ShowUIDoesNotTouchTheVehiclePanel) {
    dialogs->ShowUI();
    EXPECT_EQ(shown(), (std::array<bool, 4>{true, true, true, true})) << "shown stays shown";
    parts[3]->set_active(false);
    dialogs->ShowUI();
    EXPECT_FALSE(parts[3]->active_self());
}

TEST_F(ControlLayerTest, BothAreIdempotent) {
    struct Step {
        bool show;  // ShowUI, otherwise ClearUI
        std::array<bool, 4> after;
    } steps[] = {
        {true, {true, true, true, true}},     {true, {true, true, true, true}},
        {false, {false, false, false, false}}, {false, {false, false, false, false}},
        {true, {true, true, true, false}},    {true, {true, true, true, false}},
    };
    std::array<int, 4> before = changes();
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].show) {
            dialogs->ShowUI();
        } else {
            dialogs->ClearUI();
        }
        EXPECT_EQ(shown(), steps[i].after) << "step " << i;
        // True for steps 1, 3 and 5, where the same call comes twice in a row. Step 0 has no
        // predecessor, so its switching goes unchecked.
        const bool repeat = i > 0 && steps[i].show == steps[i - 1].show;
        if (repeat) {
            EXPECT_EQ(changes(), before) << "step " << i << " changed something";
        }
        // Taken again after each step, so the hides of step 2 are already in the baseline when
        // step 3 must add nothing.
        before = changes();
    }
}

TEST_F(ControlLayerTest, AbsentPartsAreSkipped) {
    dialogs->btn_Paused = nullptr;
    // The second kind of absence: the field was assigned but its object is gone. The frame that
    // follows lets the destruction finish before the calls. From here on parts[2] must not be
    // read, which is why the checks avoid shown().
    destroy(parts[2]);
    engine.step();
    dialogs->ClearUI();
    EXPECT_FALSE(parts[0]->active_self());
    EXPECT_FALSE(parts[3]->active_self());
    dialogs->ShowUI();
    EXPECT_TRUE(parts[0]->active_self());
    EXPECT_TRUE(parts[1]->active_self()) << "no longer the dialogs' part";
}

}  // namespace
