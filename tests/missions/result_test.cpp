// The result buttons of the failure, success and pause panels: one report per click, with the
// level index read at the click, after the dialog operation bound to the same button.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "missions/ResultButtons.h"
#include "platform/io/analytics.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/io/records.h"
#include "platform/systems/ui.h"
#include "state/RunState.h"

namespace {

const RecentRing<std::string>& events() { return AnalyticsService::instance().events(); }

struct ResultCase {
    const char* name;
    std::function<void(GameObject*)> attach;
    const char* prefix;
};

template <class T>
std::function<void(GameObject*)> attach() {
    return [](GameObject* o) { o->add_component<T>(); };
}

const ResultCase kCases[] = {
    {"Fail_Home", attach<Fail_Home>(), "GP_Fail_Home"},
    {"Fail_Restart", attach<Fail_Restart>(), "GP_Fail_Restart"},
    {"Success_Home", attach<Success_Home>(), "GP_Success_Home"},
    {"Success_Next", attach<Success_Next>(), "GP_Success_Next"},
    {"Success_Restart", attach<Success_Restart>(), "GP_Success_Restart"},
    {"pause_Home", attach<pause_Home>(), "Home_Level_"},
    {"pause_restart", attach<pause_restart>(), "Restart_Level_"},
    {"pause_resume", attach<pause_resume>(), "GP_Pause_Resume"},
};

// A panel, hidden at first as the level's dialogs are, with one button carrying the result
// behaviour under test; the scene binds bound_operation to the button when it builds it.
class ResultButtonTest : public ::testing::Test {
protected:
    void build(const ResultCase& c, std::function<void()> bound_operation = {}) {
        engine.build([&] {
            panel = GameObject::create("Panel");
            GameObject* object = GameObject::create(c.name, panel);
            button = object->add_component<Button>();
            if (bound_operation) button->add_listener(bound_operation);
            c.attach(object);
            panel->set_active(false);
        });
        engine.step();
    }
    void show() {
        panel->set_active(true);
        engine.step();  // the behaviour starts and adds its listener
    }
    void click() {
        engine.service<UiSystem>().queue_click(button);
        engine.step();
    }

    Engine engine{60};
    GameObject* panel = nullptr;
    Button* button = nullptr;
};

TEST_F(ResultButtonTest, EachButtonSendsItsPrefixWithTheLevelIndexAtTheClick) {
    for (const ResultCase& c : kCases) {
        SCOPED_TRACE(c.name);
        AnalyticsService::instance().reset();
        Records::reset();
        RunState::of(engine).level.CurrLevelIndex = 2;
        build(c);
        click();  // hidden: the behaviour has not started, nothing listens
        EXPECT_TRUE(events().empty());
        show();
        RunState::of(engine).level.CurrLevelIndex = 7;  // read when the click is handled, not at start
        click();
        EXPECT_EQ(events(), (std::vector<std::string>{std::string(c.prefix) + "_7"}));
        RunState::of(engine).level.CurrLevelIndex = 12;
        click();
        ASSERT_EQ(events().size(), 2u);
        EXPECT_EQ(events()[1], std::string(c.prefix) + "_12");
    }
}

TEST_F(ResultButtonTest, TheReportFollowsTheOperationBoundInTheScene) {
    // Btn_Next's way with the level index: one up, 9 and more wrap to 0.
    auto next = [this] {
        RunState::of(engine).level.CurrLevelIndex += 1;
        if (RunState::of(engine).level.CurrLevelIndex >= 9) RunState::of(engine).level.CurrLevelIndex = 0;
    };
    build(kCases[3], next);
    show();
    const struct {
        int from;
        const char* sent;
    } cases[] = {{0, "GP_Success_Next_1"}, {4, "GP_Success_Next_5"}, {8, "GP_Success_Next_0"}};
    for (const auto& c : cases) {
        RunState::of(engine).level.CurrLevelIndex = c.from;
        click();
        EXPECT_EQ(events().back(), c.sent);
    }
}

TEST_F(ResultButtonTest, AHiddenPanelKeepsItsListenerAndShowingAgainAddsNone) {
    build(kCases[0]);
    show();
    panel->set_active(false);
    engine.step();
    panel->set_active(true);
    engine.step();
    click();
    EXPECT_EQ(events(), (std::vector<std::string>{"GP_Fail_Home_0"}));
    EXPECT_EQ(panel->find_child("Fail_Home")->get_component<Fail_Home>()->RateUSButton.get(), button);
}

TEST_F(ResultButtonTest, WithoutAButtonItSaysSoAndReportsNothing) {
    engine.build([&] { GameObject::create("lonely")->add_component<Success_Home>(); });
    engine.step();
    EXPECT_TRUE(engine.log().contains("result button on \"lonely\": no Button on its object, no report"));
    EXPECT_TRUE(events().empty());
}

}  // namespace
