// The picture loader: two download chains into the cache in the data folder, one picture at
// a time each; a failed download ends its chain; a later run finds everything cached and
// downloads nothing; links from outside never write outside the data folder.

#include "ads/WQN_AdIcon_Loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numeric>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ads/PromotionLinks.h"
#include "state/RunState.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/io/web_request.h"
#include "scenes/PromotionScenes.h"
#include "support/promotion_fixture.h"
#include "support/test_pictures.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Returns the bytes unaltered. A file that can't be opened gives an empty string, so comparing it
// with a picture fails instead of throwing.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LoaderTest : public PromotionTest {
protected:
    // Tests start as if the configuration had been read and the icons switched on; they add only
    // the lists of links.
    LoaderTest() {
        RunState::of(engine).adIDs.checkAdIcon = true;
        RunState::of(engine).adIDs.is_ParsingDone = true;
    }
    // The loader, copied from its template as the reader does.
    WQN_AdIcon_Loader* copy_loader() {
        GameObject* object = nullptr;
        engine.build([&] { object = instantiate(adicon_loader_template(), Vector3(0.0f), Quaternion(1, 0, 0, 0)); });
        // The pointer is good only while the loader lives. It is gone once its icon chain is
        // finished, so tests then ask loaders() instead.
        return object->get_component<WQN_AdIcon_Loader>();
    }
    int loaders() { return count_objects_with<WQN_AdIcon_Loader>(); }
    int picture_hits(const std::string& package) { return http.hits(picture_path(package)); }
    // A launch of the loader on the same data folder with these links.
    void launch(const Lines& icons) {
        // Replaces the whole record first, so flags and lists of an earlier launch don't carry
        // over. The full-screen list stays empty, and only the icon chain has work.
        RunState::of(engine).adIDs = {};
        RunState::of(engine).adIDs.checkAdIcon = true;
        RunState::of(engine).adIDs.is_ParsingDone = true;
        RunState::of(engine).adIDs.Iconlist = icons;
        engine.log().clear();
        copy_loader();
        // Enough for the longest list used with launch(): three downloads are finished in the
        // fourth frame.
        engine.run_frames(5);
    }
    // Counts all files in the data folder, so a temporary file left behind would count against the
    // bound too.
    size_t cache_size() const {
        size_t total = 0;
        for (const std::string& name : data_files()) total += fs::file_size(data_dir_ + "/" + name);
        return total;
    }
    void set_cache_bound(size_t bytes) {
        // Changes a copy and sets it back whole, which leaves the other settings as they were.
        // Call it before the launch that is to obey the bound.
        GameConfig config = Config::get();
        config.promotion.cache_bytes = bytes;
        Config::set(config);
    }
};

TEST_F(LoaderTest, TwoChainsRunSideBySideOneDownloadAtATimeEach) {
    // The lists differ in length so that the chains end in different frames. A frame both keeps
    // the picture asked for in the frame before and asks for the next, so a chain of n uncached
    // pictures is done in step n + 1: two full-screen pictures in step 3, three icons in step 4.
    RunState::of(engine).adIDs.Iconlist = {serve_picture("com.example.i1", 255, 0, 0), serve_picture("com.example.i2", 0, 255, 0),
                           serve_picture("com.example.i3", 0, 0, 255)};
    RunState::of(engine).adIDs.FullInst_list = {serve_picture("com.example.f1", 9, 9, 9), serve_picture("com.example.f2", 8, 8, 8)};
    WQN_AdIcon_Loader* loader = copy_loader();

    engine.step();  // starts: the first of each list is asked for
    EXPECT_EQ(loader->icon_linkKey, "#icon");
    EXPECT_EQ(loader->fullinters_linkKey, "%fulladd");
    EXPECT_EQ(picture_hits("com.example.i1"), 1);
    EXPECT_EQ(picture_hits("com.example.f1"), 1);
    // The second links must not be asked for yet: a chain has one download under way at a time.
    EXPECT_EQ(picture_hits("com.example.i2"), 0);
    EXPECT_EQ(picture_hits("com.example.f2"), 0);
    EXPECT_FALSE(RunState::of(engine).adIDs.icon_firstload);

    engine.step();  // both first pictures kept; the second of each asked for
    EXPECT_TRUE(RunState::of(engine).adIDs.icon_firstload);
    EXPECT_TRUE(RunState::of(engine).adIDs.fullinters_firstload);
    // One icon is kept and the second is being fetched, which the counter shows as 1.
    EXPECT_EQ(loader->iterateicon, 1);
    EXPECT_EQ(picture_hits("com.example.i2"), 1);
    EXPECT_EQ(picture_hits("com.example.f2"), 1);
    EXPECT_EQ(picture_hits("com.example.i3"), 0);

    engine.step();  // the full-screen chain is done
    EXPECT_TRUE(RunState::of(engine).adIDs.fullinters_iterate);
    // The loader has to outlive the shorter chain, because an icon is still on its way.
    EXPECT_FALSE(RunState::of(engine).adIDs.icon_iterate);
    engine.step();  // the last icon is kept: the loader ends
    EXPECT_TRUE(RunState::of(engine).adIDs.icon_iterate);
    EXPECT_EQ(loaders(), 0);

    // Each file holds the bytes as served, under the package and the kind's marker.
    EXPECT_EQ(read_file(cache_file("com.example.i2")), png_of(8, 8, 0, 255, 0));
    // Listed by name, not in order of arrival. The marker before ".png" keeps an icon and a
    // full-screen picture of the same package apart.
    EXPECT_EQ(data_files(), (Lines{"com.example.f1%fulladd.png", "com.example.f2%fulladd.png",
                                   "com.example.i1#icon.png", "com.example.i2#icon.png", "com.example.i3#icon.png"}));
    EXPECT_TRUE(error_lines().empty());
}

TEST_F(LoaderTest, TheEndOfTheIconChainDropsAFullScreenDownloadStillUnderWay) {
    // One icon against three full-screen pictures. The icon chain ends in step 2, when the other
    // chain has kept its first picture at most, and the loader goes without waiting for it.
    RunState::of(engine).adIDs.Iconlist = {serve_picture("com.example.i1", 255, 0, 0)};
    RunState::of(engine).adIDs.FullInst_list = {serve_picture("com.example.f1", 1, 1, 1), serve_picture("com.example.f2", 2, 2, 2),
                                serve_picture("com.example.f3", 3, 3, 3)};
    copy_loader();
    engine.run_frames(6);
    EXPECT_EQ(loaders(), 0);
    EXPECT_TRUE(RunState::of(engine).adIDs.icon_iterate);
    EXPECT_FALSE(RunState::of(engine).adIDs.fullinters_iterate);
    // Six frames would have been enough for all three full-screen pictures, so zero hits shows
    // that the chain was dropped, not that it was slow.
    EXPECT_EQ(picture_hits("com.example.f3"), 0);
    EXPECT_FALSE(fs::exists(cache_file("com.example.f3", "%fulladd")));
}

TEST_F(LoaderTest, AFailedFirstIconEndsTheChainAndTheLoaderStaysIdle) {
    // Nothing is served for the first link, while the second would work. Its zero hits show that
    // the chain stops at a failure and doesn't skip over it.
    RunState::of(engine).adIDs.Iconlist = {link_of("com.example.missing"), serve_picture("com.example.i2", 0, 255, 0)};
    copy_loader();
    engine.run_frames(10);
    EXPECT_EQ(engine.log().count("Icon not find."), 1u);
    EXPECT_EQ(picture_hits("com.example.missing"), 1);
    EXPECT_EQ(picture_hits("com.example.i2"), 0);
    EXPECT_FALSE(RunState::of(engine).adIDs.icon_firstload);
    EXPECT_FALSE(RunState::of(engine).adIDs.icon_iterate);
    // The loader goes away only when the icon chain is completed. A failed chain leaves it in the
    // scene, but with no routine waiting, so it doesn't try again.
    EXPECT_EQ(loaders(), 1);
    EXPECT_EQ(engine.waiting_routines(), 0u);
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(error_lines().size(), 1u);
    EXPECT_NE(error_lines()[0].find("HTTP status 404"), std::string::npos) << error_lines()[0];
    EXPECT_TRUE(data_files().empty());
}

TEST_F(LoaderTest, ASecondRunFindsEverythingCachedAndDownloadsNothing) {
    RunState::of(engine).adIDs.Iconlist = {serve_picture("com.example.i1", 255, 0, 0), serve_picture("com.example.i2", 0, 255, 0)};
    RunState::of(engine).adIDs.FullInst_list = {serve_picture("com.example.f1", 1, 1, 1)};
    copy_loader();
    engine.run_frames(5);
    ASSERT_TRUE(RunState::of(engine).adIDs.icon_iterate);
    // The counts after the first run, one for each picture. The second run must leave them as they
    // are.
    const int hits[] = {picture_hits("com.example.i1"), picture_hits("com.example.i2"), picture_hits("com.example.f1")};
    EXPECT_EQ(hits[0] + hits[1] + hits[2], 3);

    // The next launch: fresh flags, the same data folder.
    const Lines icons = RunState::of(engine).adIDs.Iconlist, full = RunState::of(engine).adIDs.FullInst_list;
    // The lists had to be copied before this, since it empties them with the flags. Unlike
    // launch(), the lines below don't set is_ParsingDone again.
    RunState::of(engine).adIDs = {};  // what the next launch finds
    RunState::of(engine).adIDs.checkAdIcon = true;
    RunState::of(engine).adIDs.Iconlist = icons;
    RunState::of(engine).adIDs.FullInst_list = full;
    engine.log().clear();
    copy_loader();
    // A single frame is enough here: with both icons cached there is no download to wait for,
    // whereas the first run needed three frames.
    engine.step();
    EXPECT_TRUE(RunState::of(engine).adIDs.icon_firstload);
    EXPECT_TRUE(RunState::of(engine).adIDs.icon_iterate);
    EXPECT_EQ(loaders(), 0);  // gone in its first frame
    engine.run_frames(5);
    EXPECT_EQ(picture_hits("com.example.i1"), hits[0]);
    EXPECT_EQ(picture_hits("com.example.i2"), hits[1]);
    EXPECT_EQ(picture_hits("com.example.f1"), hits[2]);
    // The message after the check is evaluated only when the check fails, so front() isn't called
    // on an empty list.
    EXPECT_TRUE(error_lines().empty()) << error_lines().front();
}

TEST_F(LoaderTest, SwitchedOffOrWithoutLinksItDoesNothing) {
    // The picture can be had, so zero hits below means that it wasn't asked for.
    serve_picture("com.example.i1", 255, 0, 0);
    // Two reasons to do nothing, one at a time: first switched off with a link in the list, then
    // switched on with an empty list.
    for (const bool switched_on : {false, true}) {
        SCOPED_TRACE(switched_on);
        RunState::of(engine).adIDs.checkAdIcon = switched_on;
        RunState::of(engine).adIDs.Iconlist = switched_on ? Lines{} : Lines{link_of("com.example.i1")};
        copy_loader();
        engine.run_frames(3);
        EXPECT_EQ(picture_hits("com.example.i1"), 0);
        EXPECT_FALSE(RunState::of(engine).adIDs.icon_iterate);
    }
    // One loader from each pass. Neither finished an icon chain, so neither removed itself.
    EXPECT_EQ(loaders(), 2);
}

TEST_F(LoaderTest, ABadDownloadEndsTheChainAndIsNeverCached) {
    struct Case {
        const char* name;
        std::string link;
        const char* reason;
    };
    // Served at the link without its last segment, because that is the address the loader fetches:
    // "/big/com.example.big/com.example.big.png" is fetched from "/big/com.example.big". The last
    // segment only names the package.
    http.serve("/big/com.example.big", std::string(5000, 'x'), "image/png");
    http.redirect("/moved/com.example.moved", file_url(data_dir_ + "/settings.db"));
    const Case cases[] = {
        {"larger than the limit", http.url("/big/com.example.big/com.example.big.png"), "larger than the limit"},
        {"redirect to a file", http.url("/moved/com.example.moved/com.example.moved.png"), "refused"},
        {"a file URL", file_url(assets_dir_) + "/com.example.local.png", "refused"},
        {"no download address", "com.example.nothing.png", "names no package"},
    };
    GameConfig config = Config::get();
    // Puts the 5000-byte body above the limit. It must be set before the first loader runs.
    config.promotion.max_picture_bytes = 1000;
    Config::set(config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.log().clear();
        RunState::of(engine).adIDs.Iconlist = {c.link};
        copy_loader();
        engine.run_frames(3);
        EXPECT_EQ(engine.log().count("Icon not find."), 1u);
        ASSERT_FALSE(error_lines().empty());
        EXPECT_NE(error_lines()[0].find(c.reason), std::string::npos) << error_lines()[0];
        // The flag isn't reset between the cases, so a picture wrongly accepted in one would show
        // in the later ones as well.
        EXPECT_FALSE(RunState::of(engine).adIDs.icon_firstload);
    }
    EXPECT_TRUE(data_files().empty());
}

TEST_F(LoaderTest, LinksThatTryToLeaveTheDataFolderAreRefused) {
    // Lists as a tampered configuration could leave them: every package here would name a
    // file elsewhere, or a hidden one.
    const std::string outside = root_ + "/outside";
    // The packages these links name, cut at the last dot of the last segment, are "..", ".", "a",
    // NUL, "b" as one name, ".hidden", and "a", newline, "b". The third link needs its length of
    // 19, or it would end at the NUL.
    for (const std::string& link :
         {http.url("/p/..%2Foutside/...png"), http.url("/p/x/..png"), std::string("https://h/p/a\0b.png", 19),
          http.url("/p/x/.hidden.png"), http.url("/p/x/a\nb.png")}) {
        SCOPED_TRACE(printable(link));
        engine.log().clear();
        RunState::of(engine).adIDs.Iconlist = {link};
        copy_loader();
        engine.run_frames(3);
        EXPECT_EQ(engine.log().count("Icon not find."), 1u);
        ASSERT_EQ(error_lines().size(), 1u);
        EXPECT_NE(error_lines()[0].find("can't name a cache file"), std::string::npos) << error_lines()[0];
    }
    EXPECT_TRUE(data_files().empty());
    std::vector<std::string> everything;
    // Walks the whole test root, not just the data folder, so a file written beside the folder
    // would be found too.
    for (const auto& entry : fs::recursive_directory_iterator(root_)) everything.push_back(entry.path().string());
    EXPECT_EQ(everything.size(), 2u);  // the two folders, nothing else
}

TEST_F(LoaderTest, WithoutADataFolderNothingIsWritten) {
    device().data_dir.clear();
    RunState::of(engine).adIDs.Iconlist = {serve_picture("com.example.i1", 255, 0, 0)};
    copy_loader();
    engine.run_frames(3);
    EXPECT_EQ(engine.log().count("Icon not find."), 1u);
    ASSERT_EQ(error_lines().size(), 1u);
    EXPECT_NE(error_lines()[0].find("no data folder"), std::string::npos);
    // The missing folder is noticed before the download, so the server isn't asked for a picture
    // that couldn't be kept.
    EXPECT_EQ(picture_hits("com.example.i1"), 0);
    // The path that an empty folder name in front of the slash would have given: a file at the
    // root of the file system.
    EXPECT_FALSE(fs::exists("/com.example.i1#icon.png"));
}

TEST_F(LoaderTest, NewNamesEveryLaunchNeverGrowTheCachePastItsBoundAndThePicturesInUseStay) {
    const size_t picture = png_of(8, 8, 1, 2, 3).size();
    // The extra half picture leaves some slack without making room for a fourth.
    set_cache_bound(3 * picture + picture / 2);  // room for three
    const std::string kept = serve_picture("com.example.kept", 9, 9, 9);
    std::vector<std::string> seen;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        const std::string a = "com.example.a" + std::to_string(run), b = "com.example.b" + std::to_string(run);
        // Each launch lists one lasting name and two new ones. From the second launch on, the
        // cache holds kept and the last pair when two more arrive, so the old pair has to go:
        // after run 1 it holds kept, a1 and b1.
        launch({kept, serve_picture(a, 200, 0, static_cast<unsigned char>(run)), serve_picture(b, 0, 200, 7)});
        EXPECT_TRUE(RunState::of(engine).adIDs.icon_iterate);
        EXPECT_LE(cache_size(), 3 * picture + picture / 2);
        // The one shown at every launch is used last; the newest arrivals are there.
        EXPECT_TRUE(fs::is_regular_file(cache_file("com.example.kept")));
        EXPECT_TRUE(fs::is_regular_file(cache_file(b)));
        EXPECT_EQ(data_files().size(), 3u);
    }
    // One download in six launches: the lasting picture was never removed to make room, or it
    // would have been fetched again.
    EXPECT_EQ(picture_hits("com.example.kept"), 1);
    EXPECT_TRUE(error_lines().empty()) << error_lines().front();
}

TEST_F(LoaderTest, AnAnswerThatIsNoPictureIsNotCachedAndALaterLaunchFetchesItAgain) {
    struct Case {
        const char* name;
        // Sets up the bad answer for a given path, which lets each case have a package of its own.
        std::function<void(const std::string& path)> serve;
        const char* reason;
    };
    const Case cases[] = {
        {"garbage", [&](const std::string& path) { http.serve(path, std::string(600, '\0'), "image/png"); }, "not a picture"},
        {"cut short", [&](const std::string& path) { http.truncated(path, png_of(8, 8, 1, 1, 1).substr(0, 20), 400); },
         "body cut short"},
        {"refused", [&](const std::string& path) { http.serve(path, "busy", "text/plain", 503); }, "HTTP status 503"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case keeps its hit count and its cache file separate from those of
        // the cases before.
        const std::string package = "com.example.bad" + std::to_string(n++);
        c.serve(picture_path(package));
        launch({link_of(package)});
        EXPECT_EQ(engine.log().count("Icon not find."), 1u);
        ASSERT_FALSE(error_lines().empty());
        EXPECT_NE(error_lines()[0].find(c.reason), std::string::npos) << error_lines()[0];
        EXPECT_FALSE(fs::exists(cache_file(package)));

        serve_picture(package, 1, 2, 3);  // the server mends
        launch({link_of(package)});
        // One hit for the bad answer and one for the good: the failure was not remembered, and
        // nothing from it was taken for a cached picture.
        EXPECT_EQ(picture_hits(package), 2);
        EXPECT_TRUE(RunState::of(engine).adIDs.icon_iterate);
        EXPECT_TRUE(fs::is_regular_file(cache_file(package)));
    }
    // A download is written under a temporary name ending in ".part" first; none may be left, not
    // even by the answer that was cut short.
    for (const std::string& name : data_files()) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(LoaderTest, LinksPlantedInTheCacheReachNothingOutsideIt) {
    const std::string outside = root_ + "/outside";
    // Beside the data folder and under the same test root, so the fixture's folder stays apart
    // from the files that must not change.
    fs::create_directories(outside);
    std::ofstream(outside + "/victim") << "untouched";
    std::ofstream(outside + "/picture.png", std::ios::binary) << png_of(8, 8, 5, 5, 5);
    // At the temporary name of one download, at the cached name of another (a picture, so
    // reading through it would show a picture the game never fetched).
    fs::create_symlink(outside + "/victim", cache_file("com.example.one") + ".part");
    fs::create_symlink(outside + "/picture.png", cache_file("com.example.two"));

    launch({serve_picture("com.example.one", 10, 20, 30), serve_picture("com.example.two", 30, 20, 10)});
    EXPECT_TRUE(RunState::of(engine).adIDs.icon_iterate);
    // Writing through the link at the temporary name would have replaced this text with the
    // picture of com.example.one.
    EXPECT_EQ(read_file(outside + "/victim"), "untouched");
    EXPECT_EQ(read_file(outside + "/picture.png"), png_of(8, 8, 5, 5, 5));
    EXPECT_EQ(picture_hits("com.example.two"), 1);  // fetched, not taken from the link
    const std::pair<std::string, std::string> cached[] = {{"com.example.one", png_of(8, 8, 10, 20, 30)},
                                                          {"com.example.two", png_of(8, 8, 30, 20, 10)}};
    for (const auto& [package, bytes] : cached) {
        // symlink_status looks at the entry itself. A plain status would follow a link and call
        // its target a regular file, hiding the very thing tested here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache_file(package)))) << package;
        EXPECT_EQ(read_file(cache_file(package)), bytes) << package;
    }
    EXPECT_EQ(data_files(), (Lines{"com.example.one#icon.png", "com.example.two#icon.png"}));

    // A reader never goes through a link either.
    fs::create_symlink(outside + "/picture.png", cache_file("com.example.three"));
    std::string error;
    // The link leads to a valid picture, so the refusal is due to the link and not to what could
    // be read through it.
    EXPECT_FALSE(read_promotion_cache(cache_file("com.example.three"), 1 << 20, error));
    EXPECT_NE(error.find("it is a link (removed)"), std::string::npos) << error;
    // Asks for the entry itself again, so a link left in place would be seen. The check after it
    // shows that the link was removed and its target was not.
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache_file("com.example.three"))));
    EXPECT_TRUE(fs::is_regular_file(outside + "/picture.png"));
}

}  // namespace
