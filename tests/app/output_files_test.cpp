// The files a run writes as it goes, on a disk that refuses every write (/dev/full): the
// failure is kept, not ignored, the writing stops, and closing says so. The program's end
// (one line, exit code 3) is in e2e_test.cpp.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/InputRecorder.h"
#include "platform/core/log.h"
#include "platform/core/output_file.h"
#include "platform/io/analytics.h"
#include "platform/io/device.h"
#include "platform/io/records.h"
#include "platform/scene/engine.h"

namespace {

constexpr const char* kFull = "/dev/full";
const std::string kNoSpace = "No space left on device";

TEST(OutputFile, AFailedWriteIsKeptAndEndsTheWriting) {
    OutputFile file;
    ASSERT_TRUE(file.open(kFull));
    EXPECT_FALSE(file.failed());
    EXPECT_FALSE(file.write_line("error: ", "first"));
    EXPECT_EQ(file.error(), kNoSpace);
    EXPECT_FALSE(file.is_open());
    EXPECT_FALSE(file.write("second"));
    EXPECT_FALSE(file.close());
    EXPECT_EQ(file.error(), kNoSpace);  // kept after closing, for the program to report

    EXPECT_FALSE(file.open("/nonexistent-dir/out.txt"));
    EXPECT_EQ(file.error(), "No such file or directory");
    EXPECT_FALSE(file.failed());  // never opened: said at once by the caller, no write failed
    EXPECT_EQ(file.path(), "/nonexistent-dir/out.txt");
}

// Each of the program's output files, written once to /dev/full and closed.
struct Sink {
    const char* name;
    std::function<bool()> open;
    std::function<void()> write;
    std::function<bool()> close;
    std::function<const OutputFile&()> file;
};

TEST(OutputFiles, EveryOutputFileReportsAFullDisk) {
    Engine engine(60);
    InputRecorder recorder;
    const Sink sinks[] = {
        {"--log", [&] { return engine.log().open_file(kFull); }, [&] { engine.log().info("a line"); },
         [&] { return engine.log().close_file(); }, [&]() -> const OutputFile& { return engine.log().file(); }},
        {"--events", [] { return Records::open_events_file(kFull); }, [] { Records::event("Menu_Play"); },
         [] { return Records::close_files(); }, []() -> const OutputFile& { return Records::events().file(); }},
        {"--ads", [] { return Records::open_ads_file(kFull); }, [] { Records::ad_request("banner 0"); },
         [] { return Records::close_files(); }, []() -> const OutputFile& { return Records::ad_requests().file(); }},
        {"--record", [&] { return recorder.open(kFull, "--fps 60"); }, [&] { recorder.frames(3); },
         [&] { return recorder.close(); }, [&]() -> const OutputFile& { return recorder.file(); }},
        {"--links", [] { return device().set_links_file(kFull); }, [] { device().open_link("https://example.com/"); },
         [] { return device().close_links_file(); }, []() -> const OutputFile& { return device().links_file(); }},
    };
    for (const Sink& sink : sinks) {
        SCOPED_TRACE(sink.name);
        Records::reset();
        device().reset();
        ASSERT_TRUE(sink.open());
        sink.write();
        sink.write();
        EXPECT_FALSE(sink.close());
        EXPECT_EQ(sink.file().error(), kNoSpace);
    }
    // What the run keeps in memory is not lost with the file (the links came last).
    EXPECT_TRUE(engine.log().contains("a line"));
    EXPECT_EQ(device().links().back(), "https://example.com/");
    Records::reset();
    device().reset();
}

TEST(OutputFiles, TheDataFolderEventsFileSaysOnceThatItFailed) {
    Engine engine(60);
    AnalyticsService& service = AnalyticsService::instance();
    service.reset();
    Records::reset();
    ASSERT_TRUE(service.open_events_file(kFull));
    service.log_event("first");
    service.log_event("second");
    EXPECT_EQ(engine.log().written(), 1u);
    EXPECT_EQ(engine.log().lines()[0].text, std::string("Analytics: cannot write the events file /dev/full (") +
                                                kNoSpace + "); later events are not kept in it");
    EXPECT_TRUE(engine.log().lines()[0].error);
    EXPECT_EQ(service.count("second"), 1u);  // still handed over and recorded
    service.reset();
    Records::reset();
}

}  // namespace
