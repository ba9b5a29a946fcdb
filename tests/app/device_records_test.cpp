// The device facilities (platform, network, installed packages, links, quit) and the line
// records of events and ad requests.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/io/records.h"
#include "app/temp_path.h"

namespace {

// Copies the whole stream buffer in one go, line ends included. A file that cannot be opened gives
// an empty string, the same as an empty file, so callers compare against the exact expected text.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The framework builds a new fixture for each test, so each starts with its own engine and default
// device settings, and changes made through device() do not carry over to the next test.
struct DeviceTest : ::testing::Test {
    Engine engine{60};
};

TEST_F(DeviceTest, AnswersFromWhatTheProgramWasTold) {
    EXPECT_EQ(Application::platform(), RuntimePlatform::Desktop);
    EXPECT_TRUE(Application::internet_reachable());
    EXPECT_FALSE(Application::is_package_installed("com.example.racer"));

    // The fields are set with no further call before the checks below, which shows that the
    // Application and Paths facades read the device when asked.
    device().platform = RuntimePlatform::Android;
    device().offline = true;
    device().installed_packages = {"com.example.racer", "com.example.pilot"};
    device().assets_dir = "/opt/shiftbot/assets";
    device().data_dir = "/home/p/.local/share/shiftbot";
    EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
    EXPECT_STREQ(platform_name(Application::platform()), "android");
    EXPECT_FALSE(Application::internet_reachable());
    EXPECT_TRUE(Application::is_package_installed("com.example.pilot"));
    // A shared prefix is no match: both installed names begin with "com.example", yet the query
    // needs the full package name.
    EXPECT_FALSE(Application::is_package_installed("com.example"));
    EXPECT_EQ(Paths::assets_dir(), "/opt/shiftbot/assets");
    EXPECT_EQ(Paths::data_dir(), "/home/p/.local/share/shiftbot");

    EXPECT_FALSE(device().quit_requested());
    Application::quit();
    EXPECT_TRUE(device().quit_requested());
    // One reset clears the quit request and also puts the platform back from Android to Desktop.
    device().reset();
    EXPECT_FALSE(device().quit_requested());
    EXPECT_EQ(Application::platform(), RuntimePlatform::Desktop);
}

TEST_F(DeviceTest, ThePlatformsOpenerGetsWebLinksOnlyAndItsFailureIsOneLine) {
    std::vector<std::string> handed;
    bool fails = false;
    device().open_links = true;
    device().opener = {"/nonexistent/opener"};  // would log an error if it were started
    // The callback takes precedence over the opener command set above it. It captures by
    // reference, so setting fails to true later changes what the next call returns without
    // installing it again.
    device().system_opener = [&](const std::string& url, std::string& error) {
        handed.push_back(url);
        if (fails) error = "no opener on this desktop";
        return !fails;
    };
    Application::open_url("https://example.com/a");
    Application::open_url("file:///etc/passwd");
    EXPECT_EQ(handed, std::vector<std::string>{"https://example.com/a"});
    fails = true;
    // Counted only now because the refused file link has already logged a line. The check is on
    // the growth, so just the failure of the next link counts.
    const size_t before = engine.log().lines().size();
    Application::open_url("http://example.com/b");
    ASSERT_EQ(engine.log().lines().size(), before + 1);
    EXPECT_NE(engine.log().lines().back().text.find("no opener on this desktop"), std::string::npos);
    // The callback refers to locals of this test, while the engine belongs to the fixture and
    // outlives them, so it is dropped before the body ends.
    device().reset();
    EXPECT_FALSE(device().system_opener);
}

TEST_F(DeviceTest, LinksFileGetsEveryLinkOneALineAndNothingIsOpened) {
    const std::string path = temp_path("device_links.txt");
    device().open_links = true;
    ASSERT_TRUE(device().set_links_file(path));
    // Naming a links file switches opening off, even though it was switched on just before.
    EXPECT_FALSE(device().open_links);
    device().opener = {"/nonexistent/opener"};  // would log an error if it were started
    Application::open_url("https://example.com/store?id=a&b=c");
    Application::open_url("market://details?id=com.example");
    Application::open_url("https://example.com/with\nbreak");
    // The line break inside the third link is written as %0A, so three links make exactly three
    // lines. The list in memory keeps the raw character, as the check of links()[2] shows.
    EXPECT_EQ(read_file(path),
              "https://example.com/store?id=a&b=c\nmarket://details?id=com.example\nhttps://example.com/with%0Abreak\n");
    EXPECT_EQ(device().links().size(), 3u);
    EXPECT_EQ(device().links()[2], "https://example.com/with\nbreak");
    EXPECT_TRUE(engine.log().lines().empty());
    // An unset link is not a link: nothing recorded, nothing opened, one line in the log.
    Application::open_url("");
    EXPECT_EQ(device().links().size(), 3u);
    ASSERT_EQ(engine.log().lines().size(), 1u);
    EXPECT_FALSE(engine.log().lines()[0].error);
    EXPECT_EQ(engine.log().lines()[0].text, "no link to open: it is not configured");
    std::remove(path.c_str());
}

TEST_F(DeviceTest, OpenerGetsTheLinkAsOneArgumentAndOnlyWebAndSoftwareCentreLinks) {
    // The command "true" succeeds whatever its argument, so an error in those rows comes from the
    // check of the scheme, which ignores case. Control characters are replaced in the message:
    // \x01 becomes a space and a line break becomes "; ", so "/\nerror: forged" is logged as "/;
    // error: forged" and stays on one line.
    const struct {
        const char* url;
        const char* opener;
        const char* error;  // "" : opened without complaint
    } cases[] = {
        {"https://example.com/a;b $(c) `d`", "true", ""},
        {"http://example.com/", "true", ""},
        {"appstream://dev.shiftbot.shiftbot", "true", ""},  // the game's page in the software centre
        {"market://details?id=dev.shiftbot", "true",
         "not opening link \"market://details?id=dev.shiftbot\": only http, https and appstream links are opened"},
        {"file:///etc/passwd", "true", "not opening link \"file:///etc/passwd\": only http, https and appstream links are opened"},
        {"--help", "true", "not opening link \"--help\": only http, https and appstream links are opened"},
        {"HTTPS://Example.com/", "true", ""},
        {"Http://example.com/", "true", ""},
        {"https://example.com/\x01", "true", "not opening link \"https://example.com/ \": only http, https and appstream links are opened"},
        {"https://example.com/\nerror: forged", "true",
         "not opening link \"https://example.com/; error: forged\": only http, https and appstream links are opened"},
        {"https://example.com/", "/nonexistent/opener",
         "could not open link \"https://example.com/\": /nonexistent/opener: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each case so that the count of one below covers this link alone. The list of
        // links keeps growing, which is why the check looks at its last entry.
        engine.log().clear();
        device().open_links = true;
        device().opener = {c.opener};
        Application::open_url(c.url);
        // A link is recorded unchanged even when it is refused or its opener cannot be started.
        EXPECT_EQ(device().links().back(), c.url);
        if (*c.error) {
            ASSERT_EQ(engine.log().lines().size(), 1u);
            EXPECT_TRUE(engine.log().lines()[0].error);
            EXPECT_EQ(engine.log().lines()[0].text, c.error);
        } else {
            EXPECT_TRUE(engine.log().lines().empty());
        }
    }
}

TEST(Records, EventsAndAdRequestsAreKeptAndWrittenAsTheyCome) {
    Engine engine(60);
    const std::string events = temp_path("records_events.txt");
    const std::string ads = temp_path("records_ads.txt");
    ASSERT_TRUE(Records::open_events_file(events));
    ASSERT_TRUE(Records::open_ads_file(ads));
    Records::event("Menu_Play");
    Records::event("Success_Level_3");
    Records::event("Menu_Play");
    Records::ad_request("banner 0");
    // The trailing \r\n is escaped as %0D%0A in the file and followed by the file's own line end,
    // while the list in memory keeps it raw.
    Records::ad_request("interstitial 2\r\n");
    // Written and flushed line by line: readable before anything is closed.
    EXPECT_EQ(read_file(events), "Menu_Play\nSuccess_Level_3\nMenu_Play\n");
    EXPECT_EQ(read_file(ads), "banner 0\ninterstitial 2%0D%0A\n");
    EXPECT_TRUE(Records::has_event("Success_Level_3"));
    // Names are compared whole: the recorded "Success_Level_3" does not answer for its prefix.
    EXPECT_FALSE(Records::has_event("Success_Level_"));
    EXPECT_EQ(Records::events().count("Menu_Play"), 2u);
    EXPECT_EQ(Records::ad_requests().lines().back(), "interstitial 2\r\n");

    // Reset forgets the kept events and detaches the file, so After_Reset below leaves the file's
    // three lines as they were.
    Records::reset();
    EXPECT_FALSE(Records::has_event("Menu_Play"));
    Records::event("After_Reset");
    EXPECT_EQ(read_file(events), "Menu_Play\nSuccess_Level_3\nMenu_Play\n");  // closed by reset
    std::remove(events.c_str());
    std::remove(ads.c_str());
}

TEST(Records, AnUnwritableFileIsRefused) {
    Engine engine(60);
    EXPECT_FALSE(Records::open_events_file("/nonexistent/dir/events.txt"));
    EXPECT_FALSE(Records::open_ads_file("/nonexistent/dir/ads.txt"));
    // With no file open the event is still kept in memory, so a refused path costs only the
    // written copy.
    Records::event("Still_Kept");
    EXPECT_TRUE(Records::has_event("Still_Kept"));
}

TEST(Records, EachEngineKeepsItsOwnRecordsAndDevice) {
    Engine first(60);
    Records::event("First_Event");
    device().request_quit();
    {
        Engine second(60);
        // Declared after the second engine, so it is destroyed first: the facades return to the
        // first engine before the second goes away.
        Engine::Running running(&second);  // what the facades reach while it runs
        EXPECT_FALSE(Records::has_event("First_Event"));
        EXPECT_FALSE(device().quit_requested());
        Records::event("Second_Event");
    }
    EXPECT_TRUE(Records::has_event("First_Event"));
    EXPECT_FALSE(Records::has_event("Second_Event"));
    // Asks the first engine directly, which shows that the earlier device() call reached this same
    // device.
    EXPECT_TRUE(first.service<Device>().quit_requested());
}

}  // namespace
