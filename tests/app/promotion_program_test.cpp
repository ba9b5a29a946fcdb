// Cross-promotion in the real program: the consent scene's reader reads the three documents
// from a server on the loopback address, the loader caches the pictures, and the main menu's
// icon shows them, rotates and opens the store page of the app shown; the next launch on the
// same data folder downloads no picture again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/network_namespace.h"
#include "support/promotion_program.h"

namespace {

using Lines = std::vector<std::string>;

constexpr const char* kFirstLaunch = R"(expect scene Consent
frames 3
expect log "localcomplete"
expect log "Accountcomplete"
expect log "globalcomplete"
expect log "adiconloader"
click btn_tick
click btn_consent_ok
seconds 5.1
expect scene MainKRQ
expect active PromotionIcon on
click PromotionIcon
seconds 2.6
click PromotionIcon
click PromotionIcon/CrossBtn
expect active PromotionIcon off
seconds 10.1
expect active PromotionIcon on
)";

constexpr const char* kLaterLaunch = R"(frames 3
expect log "adiconloader"
seconds 5.1
expect scene MainKRQ
expect active PromotionIcon on
click PromotionIcon
)";

TEST(PromotionProgram, ThePlayerSeesTheIconsOfTheServedDocumentsAndTapsThroughToTheStore) {
    PromotionProgram program;
    ASSERT_EQ(program.run(kFirstLaunch), 0) << program.err();

    // The stages in order, and one loader.
    const int local = program.log_position("localcomplete");
    const int account = program.log_position("Accountcomplete");
    const int global = program.log_position("globalcomplete");
    const int loader = program.log_position("adiconloader");
    ASSERT_GE(local, 0);
    EXPECT_LT(local, account);
    EXPECT_LT(account, global);
    EXPECT_LT(global, loader);
    const Lines log = program.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "adiconloader"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Icon not find."), 0);
    EXPECT_EQ(program.http.hits("/promo/account.xml"), 1);
    EXPECT_EQ(program.http.hits("/promo/game.xml"), 1);

    // Every picture cached once, in the data folder.
    const int downloads = program.picture_hits();
    EXPECT_EQ(downloads, 3);
    for (const PromotionProgram::App& app : program.apps())
        EXPECT_TRUE(std::filesystem::is_regular_file(program.dir() / "data" / (app.package + "#icon.png"))) << app.package;

    // Each tap opened the store page of an app that is promoted; the rotation changed the
    // app between the two taps.
    const Lines links = program.links();
    ASSERT_EQ(links.size(), 2u);
    for (const std::string& link : links) {
        const bool promoted = std::any_of(program.apps().begin(), program.apps().end(),
                                          [&](const auto& app) { return link == "market://details?id=" + app.package; });
        EXPECT_TRUE(promoted) << link;
    }
    EXPECT_NE(links[0], links[1]);

    // The next launch reads the documents again and finds every picture in the cache.
    ASSERT_EQ(program.run(kLaterLaunch), 0) << program.err();
    EXPECT_EQ(program.http.hits("/promo/game.xml"), 2);
    EXPECT_EQ(program.picture_hits(), downloads);
    EXPECT_EQ(program.links().size(), 1u);
}

TEST(PromotionProgram, OfflineTheMainMenuHasNoIconAndNothingIsAnError) {
    PromotionProgram program;
    ASSERT_EQ(program.run(R"(frames 3
click btn_tick
click btn_consent_ok
seconds 5.1
expect scene MainKRQ
expect active PromotionIcon off
)",
                          {"--offline"}),
              0)
        << program.err();
    EXPECT_EQ(program.err(), "");
    EXPECT_EQ(program.log_position("localcomplete"), -1);  // offline, the run ends at the shipped stage
    EXPECT_EQ(program.http.hits("/promo/account.xml"), 0);
    EXPECT_EQ(program.picture_hits(), 0);
}

TEST(PromotionProgram, ALinkFromADocumentRedirectedToThisMachineIsRefusedWithOneLine) {
    if (!in_public_network()) return run_in_public_network();
    // The publisher's server at a public address, one of its pictures redirected to a
    // service on this machine.
    PromotionProgram program(kPublicAddress, /*allow_local=*/false);
    LoopbackHttp machine;
    machine.serve("/private.png", png_of(64, 64, 1, 2, 3), "image/png");
    const PromotionProgram::App& first = program.apps().front();
    program.http.redirect(PromotionProgram::picture_path(first.package), machine.url("/private.png"));

    ASSERT_EQ(program.run("frames 3\nexpect log \"adiconloader\"\nframes 5\n"), 0) << program.err();
    EXPECT_EQ(program.http.hits("/promo/game.xml"), 1);  // the documents came from the public address
    EXPECT_EQ(machine.hits("/private.png"), 0);
    const Lines log = program.log();
    const std::string refused = "address 127.0.0.1 of 127.0.0.1 refused: links may reach only public addresses";
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const std::string& line) { return line.find(refused) != std::string::npos; }),
              1)
        << ::testing::PrintToString(log);
    EXPECT_FALSE(std::filesystem::exists(program.dir() / "data" / (first.package + "#icon.png")));
}

}  // namespace
