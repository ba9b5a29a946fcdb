// A facade called with no engine to answer it says so in one line and stops the program
// (which engine answers otherwise: frame_pipeline_test).

#include <gtest/gtest.h>

#include "platform/scene/engine.h"

namespace {

TEST(CurrentEngineDeathTest, AFacadeWithSeveralEnginesAndNoneRunningSaysSoAndStops) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a page starts no process to watch stop";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto with_two = [] {
        Engine a(60);
        Engine b(60);
        (void)Time::frame_count();
    };
    EXPECT_DEATH(with_two(),
        "Engine::current\\(\\): a facade was called outside a frame while 2 engines exist and none is running "
        "\\(hold an Engine::Running for the one meant\\)");
    EXPECT_DEATH((void)Time::frame_count(), "Engine::current\\(\\): a facade was called and no engine exists");
#endif
}

}  // namespace
