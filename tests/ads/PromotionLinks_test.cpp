// Promotion links: the package a link names, where its picture is downloaded from, and the
// cache file names made of them, with links from outside that try to break out.

#include "ads/PromotionLinks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ads/WQN_AdIcon_Loader.h"
#include "ads/WQN_AdIcon_Shower.h"
#include "ads/WQN_ReaderXMLController.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"
#include "app/temp_path.h"

namespace {

// Lets the tables below put a missing result beside plain strings. Missing and empty are different
// answers: ".png" gives an empty package, a segment without the end key gives none.
const std::nullopt_t none = std::nullopt;

struct PackageCase {
    std::string link;
    std::string endkey;
    std::optional<std::string> package;
};

TEST(PromotionLinks, GetPackageNamesTheLastSegmentUpToItsLastEndKey) {
    // The cut is at the last end key of the last segment. In "com.example.game.png?dl=1" the last
    // dot stands before "png", so the query goes together with the extension; "a-b-c" with "-"
    // gives "a-b". Dots in the host don't count.
    const PackageCase cases[] = {
        {"https://h/pictures/com.example.game.png", ".", "com.example.game"},
        {"https://h/pictures/com.example.game.png?dl=1", ".", "com.example.game"},
        {"https://h/s/abc/com.example.game.jpeg", ".", "com.example.game"},
        {"https://h/pictures/game.png", ".", "game"},
        {"https://h/pictures/.png", ".", ""},
        {"https://h/pictures/", ".", none},           // ends in a slash
        {"https://h.example/pictures/noext", ".", none},  // a dot in the host, none in the segment
        {"com.example.game.png", ".", none},           // no slash
        {"https://h/pictures/com-example-game", ".", none},  // no dot after the host's slashes
        {"https://host/p/com.example.game.png", "-", none},  // no end key anywhere
        {"https://host/p/a-b-c", "-", "a-b"},
        {"", ".", none},
    };
    for (const PackageCase& c : cases) {
        SCOPED_TRACE(c.link + " / " + c.endkey);
        // Compared as optionals, so an empty package can't pass for a missing one.
        EXPECT_EQ(promotion_package(c.link, c.endkey), c.package);
        // The three copies behave alike.
        EXPECT_EQ(WQN_ReaderXMLController::Get_package(c.link, c.endkey), c.package);
        EXPECT_EQ(WQN_AdIcon_Loader::Get_package(c.link, c.endkey), c.package);
        EXPECT_EQ(WQN_AdIcon_Shower::Get_package(c.link, c.endkey), c.package);
    }
}

TEST(PromotionLinks, GetLinkDropsTheLastSegmentUnlessTheLinkEndsInDl1) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"https://h/pictures/com.example.game.png", "https://h/pictures"},
        {"https://h/s/abc/com.example.game.png?dl=1", "https://h/s/abc/com.example.game.png?dl=1"},
        {"https://h/pictures/", "https://h/pictures"},
        {"https://h", "https:/"},
        {"com.example.game.png", none},
        {"", none},
    };
    for (const auto& [link, address] : cases) {
        SCOPED_TRACE(link);
        EXPECT_EQ(promotion_download_link(link), address);
        EXPECT_EQ(WQN_AdIcon_Loader::Get_link(link), address);
        EXPECT_EQ(WQN_AdIcon_Shower::Get_link(link), address);
    }
}

TEST(PromotionLinks, OnlyPlainPackageNamesCanNameACacheFile) {
    // Letters of both cases, digits, dots, underscores and hyphens pass. A digit may come first,
    // and one character is enough.
    for (const char* good : {"com.example.game", "a", "Game_2-b", "0abc"}) {
        EXPECT_TRUE(is_safe_package_name(good)) << good;
    }
    // Covers a dot at the start, two dots in a row, a leading hyphen, both kinds of slash, a
    // percent sign, blanks, control characters and bytes beyond ASCII. The string with a NUL needs
    // its length given, or it would end at "a".
    const std::string bad[] = {
        "", ".", "..", "...", "com..example", ".hidden", "-option", "com/example", "../settings.db",
        "com\\example", "a b", "com.example%2F", std::string("a\0b", 3), "a\nb", "a\tb", "a\x7f", "caf\xc3\xa9",
        std::string(129, 'a'),
    };
    for (const std::string& package : bad) {
        // The name goes through printable() because some of these hold control characters that
        // would garble the failure message.
        EXPECT_FALSE(is_safe_package_name(package)) << printable(package);
    }
    // The longest name accepted; the table above refuses the same text with 129 characters.
    EXPECT_TRUE(is_safe_package_name(std::string(128, 'a')));
}

TEST(PromotionLinks, CacheFilesAreNamedInTheDataFolderOnly) {
    Engine engine(60);  // its device has no data folder yet
    std::string error;
    EXPECT_EQ(promotion_cache_file("com.example.game", "#icon", error), none);  // no data folder: not "/..."
    // The refusal is told apart by its reason, since a bad name also yields no path.
    EXPECT_NE(error.find("no data folder"), std::string::npos);

    device().data_dir = "/data/folder";
    EXPECT_EQ(promotion_cache_file("com.example.game", "#icon", error), "/data/folder/com.example.game#icon.png");
    EXPECT_EQ(promotion_cache_file("com.example.game", "%fulladd", error), "/data/folder/com.example.game%fulladd.png");
    EXPECT_EQ(promotion_cache_file("../etc", "#icon", error), none);
    EXPECT_NE(error.find("can't name a cache file"), std::string::npos);
    // The marker is checked as well as the package: here the package is fine and the marker alone
    // would lead out of the folder.
    EXPECT_EQ(promotion_cache_file("game", "/../../x", error), none);
    // The explicit length keeps the NUL in the marker; without it the text would be just "#",
    // which is a different case.
    EXPECT_EQ(promotion_cache_file("game", std::string("#\0", 2), error), none);
}

// A new player's cache folder does not exist until its first picture, which makes it; a link
// in its place is refused all the same.
TEST(PromotionLinks, TheFirstPictureMakesTheCacheFolderButNoLinkIsFollowed) {
    namespace fs = std::filesystem;
    const fs::path root = temp_path("new-cache");
    // Clears what a run that stopped half-way may have left, since the test needs the cache folder
    // to be absent.
    fs::remove_all(root);
    const std::vector<unsigned char> bytes = {1, 2, 3};
    std::string error;
    const fs::path cache = root / "home" / ".cache" / "shiftbot";
    // Not even root exists at this point, so the write has to make the whole chain of folders
    // before it can place the file.
    EXPECT_TRUE(write_promotion_cache((cache / "com.example.game#icon.png").string(), bytes, 1000, error)) << error;
    EXPECT_EQ(fs::file_size(cache / "com.example.game#icon.png"), 3u);

    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", root / "linked");
    // The link leads to a real, empty folder, so a write that followed it would succeed. The
    // emptiness check below shows that nothing went through.
    EXPECT_FALSE(write_promotion_cache((root / "linked" / "com.example.game#icon.png").string(), bytes, 1000, error));
    EXPECT_NE(error.find("cannot open the cache folder"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    fs::remove_all(root);
}

TEST(PromotionLinks, PrintableTextHoldsNoControlCharactersAndIsBounded) {
    EXPECT_EQ(printable("plain"), "plain");
    // Five characters go in, the NUL among them, hence the length. Each control character becomes
    // a backslash, x and two upper-case hex digits.
    EXPECT_EQ(printable(std::string("a\0b\n\x7f", 5)), "a\\x00b\\x0A\\x7F");
    // The bound counts the characters kept, and the dots come on top: 200 characters bounded to 10
    // give 13.
    EXPECT_EQ(printable(std::string(200, 'x'), 10), std::string(10, 'x') + "...");
}

}  // namespace
