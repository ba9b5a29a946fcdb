// The remote configuration reader: its three stages against a real HTTP server on the
// loopback address, what each document's values do, and every way a stage can fail.

#include "ads/WQN_ReaderXMLController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/StringCipher.h"
#include "state/RunState.h"
#include "ads/WQN_AdIcon_Loader.h"
#include "platform/core/log.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/io/text_cipher.h"
#include "platform/io/web_request.h"
#include "scenes/PromotionScenes.h"
#include "support/promotion_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Adds to the promotion fixture what the reader's tests share: starting a reader, telling whether
// it is still there, and picking its stage lines out of the log. A reader handles three documents
// in turn, the shipped one, the account one and the game one, and each names or leads to the next.
class ReaderTest : public PromotionTest {
protected:
    // The reader is created but runs nothing until the next frame. It may destroy its own object
    // in a later one, so tests ask reader_alive() and do not keep using the returned pointer after
    // that.
    WQN_ReaderXMLController* start_reader() {
        GameObject* object = nullptr;
        engine.build([&] { object = build_remote_config_reader(); });
        return object->get_component<WQN_ReaderXMLController>();
    }
    // Reads the registered instance through its reference, which gives null once the reader has
    // been destroyed.
    bool reader_alive() { return RunState::of(engine).reader.instance.get() != nullptr; }
    // The lines of the stage machine and of failed fetches, in order.
    Lines stage_lines() {
        Lines lines;
        for (const std::string& text : log_texts())
            if (text == "localcomplete" || text == "Accountcomplete" || text == "globalcomplete" ||
                text == "adiconloader" || text == "xml path is null" || text == "filenotfound")
                lines.push_back(text);
        return lines;
    }
    // The first log line holding part, or "".
    std::string line_with(const std::string& part) {
        for (const std::string& line : log_texts())
            if (line.find(part) != std::string::npos) return line;
        return "";
    }
    // A shipped document leading to an account document at account_path and a game
    // document at game_path (served or not).
    void ship_leading_to(const std::string& account_path, const std::string& game_path) {
        // Both switches are off and there are no links, so whatever ends up in the lists comes
        // from the account or the game document.
        ship(document("AO_UR=\"" + http.url(account_path) + "\" GO_UR=\"" + http.url(game_path) +
                      "\" CheckAdmb=\"false\" CheckAdIcon=\"false\""));
    }
};

TEST_F(ReaderTest, ThreeStagesOverTheNetworkLogInOrderAndMakeOneLoader) {
    const std::string alpha = serve_picture("com.example.alpha", 255, 0, 0);
    const std::string beta = serve_picture("com.example.beta", 0, 255, 0);
    const std::string full_a = serve_picture("com.example.fulla", 0, 0, 255);
    const std::string full_b = serve_picture("com.example.fullb", 255, 255, 0);
    serve_document("/account.xml", document("CheckAdIcon=\"true\""));
    // Each stage's switch is accepted in more than one spelling: "true" in the account document
    // and "True" here.
    serve_document("/game.xml", document("CheckAdIcon=\"True\" PakgeA=\"" + alpha + "\" PakgeB=\"" + beta +
                                         "\" FULAdA=\"" + full_a + "\" FULAdB=\"" + full_b + "\""));
    ship_leading_to("/account.xml", "/game.xml");

    start_reader();
    engine.step();  // the shipped document is read, the account document asked for
    EXPECT_EQ(stage_lines(), Lines{"localcomplete"});
    engine.step();  // the account document arrives, the game document is asked for
    EXPECT_EQ(stage_lines(), (Lines{"localcomplete", "Accountcomplete"}));
    // The flag marks the end of all three stages, so it has to be off while the game document is
    // outstanding.
    EXPECT_FALSE(RunState::of(engine).adIDs.is_ParsingDone);
    engine.step();  // the game document arrives: the loader is made, the reader goes
    EXPECT_EQ(stage_lines(), (Lines{"localcomplete", "Accountcomplete", "globalcomplete", "adiconloader"}));
    EXPECT_TRUE(RunState::of(engine).adIDs.is_ParsingDone);
    EXPECT_FALSE(reader_alive());
    EXPECT_EQ(count_objects_with<WQN_AdIcon_Loader>(), 1);

    EXPECT_TRUE(RunState::of(engine).adIDs.checkAdIcon);
    EXPECT_EQ(RunState::of(engine).adIDs.Iconlist, (Lines{alpha, beta, full_a}));  // the first full-screen link joins the icons
    // Of the two full-screen links the first went to the icons, so this list holds just the
    // second.
    EXPECT_EQ(RunState::of(engine).adIDs.FullInst_list, Lines{full_b});
    EXPECT_EQ(RunState::of(engine).adIDs.icon_linkKey, "#icon");
    EXPECT_EQ(RunState::of(engine).adIDs.fullinters_linkKey, "%fulladd");
    EXPECT_EQ(http.hits("/account.xml"), 1);
    EXPECT_EQ(http.hits("/game.xml"), 1);

    // The loader may finish and go within these frames, so the check allows none or one but never
    // a second.
    for (int frame = 0; frame < 10; ++frame) {
        engine.step();
        EXPECT_LE(count_objects_with<WQN_AdIcon_Loader>(), 1);
    }
    EXPECT_EQ(engine.log().count("adiconloader"), 1u);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(error_lines().empty()) << error_lines().front();
}

TEST_F(ReaderTest, AShippedDocumentWithoutAnAccountUrlStopsThereAndTheReaderStays) {
    // AO_UR is missing, so the account stage has an empty path and logs "xml path is null". The
    // game URL is present but is not used to skip that stage, as the hit count below shows.
    ship(document("GO_UR=\"" + http.url("/game.xml") + "\""));
    start_reader();
    engine.run_frames(10);
    EXPECT_EQ(stage_lines(), (Lines{"localcomplete", "xml path is null"}));
    EXPECT_TRUE(reader_alive());
    EXPECT_FALSE(RunState::of(engine).adIDs.is_ParsingDone);
    EXPECT_EQ(count_objects_with<WQN_AdIcon_Loader>(), 0);
    EXPECT_EQ(http.hits("/game.xml"), 0);
    EXPECT_EQ(RunState::of(engine).reader.instance->xmlpath, "");
}

TEST_F(ReaderTest, CheckAdIconInTheShippedDocumentNeverSwitchesCrossPromotionOn) {
    for (const char* value : {"true", "True", "t", "false", ""}) {
        SCOPED_TRACE(value);
        // Starting from true makes the check meaningful: the shipped stage has to switch it off
        // actively, not just leave it alone.
        RunState::of(engine).adIDs.checkAdIcon = true;  // as if something had switched it on
        ship(document(std::string("CheckAdIcon=\"") + value + "\" PakgeA=\"" + link_of("com.example.alpha") + "\""));
        start_reader();
        engine.run_frames(3);
        EXPECT_FALSE(RunState::of(engine).adIDs.checkAdIcon);
        EXPECT_TRUE(RunState::of(engine).adIDs.Iconlist.empty());
    }
}

TEST_F(ReaderTest, AccountOnAndGameNoLeaveNoIconsButKeepTheFullScreenLinks) {
    const std::string alpha = link_of("com.example.alpha"), full_a = link_of("com.example.fulla");
    const std::string full_b = link_of("com.example.fullb"), full_c = link_of("com.example.fullc");
    // The account stage leaves alpha and the first full-screen link as icons and the other two
    // links as full-screen ones. The "no" in the game document then empties the icon list and
    // turns the switch off. It does not touch the full-screen list, so the second and third links
    // remain.
    serve_document("/account.xml", document("CheckAdIcon=\"true\" PakgeA=\"" + alpha + "\" FULAdA=\"" + full_a +
                                            "\" FULAdB=\"" + full_b + "\" FULAdC=\"" + full_c + "\""));
    serve_document("/game.xml", document("CheckAdIcon=\"no\" PakgeA=\"" + link_of("com.example.gamma") + "\""));
    ship_leading_to("/account.xml", "/game.xml");
    start_reader();
    engine.run_frames(3);
    EXPECT_EQ(stage_lines(), (Lines{"localcomplete", "Accountcomplete", "globalcomplete", "adiconloader"}));
    EXPECT_FALSE(RunState::of(engine).adIDs.checkAdIcon);
    EXPECT_TRUE(RunState::of(engine).adIDs.Iconlist.empty());
    EXPECT_EQ(RunState::of(engine).adIDs.FullInst_list, (Lines{full_b, full_c}));
    // The loader is made all the same; switched off, it has nothing to do.
    EXPECT_EQ(count_objects_with<WQN_AdIcon_Loader>(), 1);
    engine.run_frames(5);
    EXPECT_EQ(count_objects_with<WQN_AdIcon_Loader>(), 1);
    // With the switch off the loader must not even ask for a picture, although the full-screen
    // list still has links in it.
    EXPECT_EQ(http.hits(picture_path("com.example.fullb")), 0);
}

TEST_F(ReaderTest, AGameSwitchWithNoneOfTheLettersLeavesWhatTheAccountDocumentSet) {
    const std::string alpha = link_of("com.example.alpha"), full_a = link_of("com.example.fulla");
    const std::string full_b = link_of("com.example.fullb");
    serve_document("/account.xml", document("CheckAdIcon=\"TRUE\" PakgeA=\"" + alpha + "\" FULAdA=\"" + full_a +
                                            "\" FULAdB=\"" + full_b + "\""));
    ship_leading_to("/account.xml", "/game.xml");
    // None of these values counts as on or off. The game document's gamma link must therefore not
    // reach the lists, which stay as the account document made them.
    for (const char* value : {"", "yes", "1", "maybe"}) {
        SCOPED_TRACE(value);
        // Without the reset, links and the switch from the previous value would still be there and
        // could hide a stage that did nothing.
        RunState::of(engine).adIDs = {};  // what the next launch finds
        serve_document("/game.xml", document(std::string("CheckAdIcon=\"") + value + "\" PakgeA=\"" +
                                             link_of("com.example.gamma") + "\""));
        start_reader();
        engine.run_frames(3);
        EXPECT_TRUE(RunState::of(engine).adIDs.is_ParsingDone);
        EXPECT_TRUE(RunState::of(engine).adIDs.checkAdIcon);
        EXPECT_EQ(RunState::of(engine).adIDs.Iconlist, (Lines{alpha, full_a}));
        EXPECT_EQ(RunState::of(engine).adIDs.FullInst_list, Lines{full_b});
    }
}

TEST_F(ReaderTest, AnInstalledAppsLinkIsDroppedOnlyOnAndroid) {
    const std::string alpha = link_of("com.example.alpha"), beta = link_of("com.example.beta");
    serve_document("/account.xml", document("CheckAdIcon=\"true\" PakgeA=\"" + alpha + "\" PakgeB=\"" + beta + "\""));
    serve_document("/game.xml", document("CheckAdIcon=\"t\" PakgeA=\"" + alpha + "\" PakgeB=\"" + beta + "\""));
    ship_leading_to("/account.xml", "/game.xml");
    struct Case {
        RuntimePlatform platform;
        Lines icons;
    };
    // The same package is installed in both cases, so the platform is the one difference: on
    // Desktop alpha stays in the list, on Android it is dropped.
    for (const Case& c : {Case{RuntimePlatform::Desktop, {alpha, beta}}, Case{RuntimePlatform::Android, {beta}}}) {
        SCOPED_TRACE(platform_name(c.platform));
        RunState::of(engine).adIDs = {};  // what the next launch finds
        engine.log().clear();
        device().platform = c.platform;
        device().installed_packages = {"com.example.alpha"};
        start_reader();
        // On Android the shipped document is fetched like a URL, so that stage takes a frame.
        engine.run_frames(4);
        EXPECT_EQ(stage_lines(), (Lines{"localcomplete", "Accountcomplete", "globalcomplete", "adiconloader"}));
        EXPECT_EQ(RunState::of(engine).adIDs.Iconlist, c.icons);
    }
}

TEST_F(ReaderTest, AFailedFetchIsLoggedAndTheReaderRemovesItself) {
    const std::string shipped_file = assets_dir_ + "/Data.xml";
    struct Case {
        const char* name;
        const char* stage_path;  // the account document, or the game document
        const char* reason;      // part of the error line
    };
    const Case cases[] = {
        {"404", "/account-404.xml", "HTTP status 404"},
        {"500", "/account-500.xml", "HTTP status 500"},
        {"stalled past the time-out", "/account-stalled.xml", "timed out"},
        {"truncated", "/account-truncated.xml", "cut short"},
        {"oversized", "/account-oversized.xml", "larger than the limit"},
        {"redirect to a file URL", "/account-redirect.xml", "refused"},
        {"game document 404", "/game-404.xml", "HTTP status 404"},
    };
    http.serve("/account-500.xml", "server trouble", "text/plain", 500);
    http.stall("/account-stalled.xml");
    const std::string whole = encrypt(document("CheckAdIcon=\"true\""));
    // Half the text is sent under the length of the whole, so the connection ends before the
    // announced size is reached.
    http.truncated("/account-truncated.xml", whole.substr(0, whole.size() / 2), whole.size());
    // The link value alone has 400 characters and Base64 lengthens the enciphered text by a third,
    // so this is well over the 400-byte limit set below.
    http.serve("/account-oversized.xml", encrypt(document("PakgeA=\"" + std::string(400, 'x') + "\"")));
    // The target is a real file that each case writes before the reader starts, so the failure can
    // come only from refusing the redirect and not from a missing file.
    http.redirect("/account-redirect.xml", file_url(shipped_file));
    serve_document("/account.xml", document("CheckAdIcon=\"true\""));
    // Changes a copy of the current configuration, so the fixture's other settings stay in force.
    GameConfig config = Config::get();
    // Low enough to stop the oversized document, yet the ordinary account document must still fit,
    // since the game case has to get past it.
    config.promotion.max_document_bytes = 400;
    Config::set(config);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunState::of(engine).adIDs = {};  // what the next launch finds
        engine.log().clear();
        // A prefix test: rfind with position 0 can match only at the start. "/game-404.xml" puts
        // the failure in the third stage, and the other paths put it in the second.
        const bool game_stage = std::string(c.stage_path).rfind("/game", 0) == 0;
        if (game_stage) ship_leading_to("/account.xml", c.stage_path);
        else ship_leading_to(c.stage_path, "/game.xml");
        start_reader();
        engine.run_frames(4);
        // A failing game document comes after a completed account stage, so that case has one more
        // line before "filenotfound".
        const Lines expected = game_stage ? Lines{"localcomplete", "Accountcomplete", "filenotfound"}
                                          : Lines{"localcomplete", "filenotfound"};
        EXPECT_EQ(stage_lines(), expected);
        EXPECT_NE(line_with(c.reason), "") << "no line saying " << c.reason;
        EXPECT_NE(line_with(c.stage_path), "") << "the line names the document";
        // A failed fetch is reported as an ordinary log line and not as an error, unlike a
        // document that arrives but can't be read.
        EXPECT_TRUE(error_lines().empty()) << error_lines().front();
        EXPECT_FALSE(reader_alive());
        EXPECT_FALSE(RunState::of(engine).adIDs.is_ParsingDone);
        EXPECT_EQ(count_objects_with<WQN_AdIcon_Loader>(), 0);
    }
}

TEST_F(ReaderTest, ADocumentThatNamesAFileUrlIsNotRead) {
    // The document points at itself, a file that exists and was just read as the shipped one, so
    // what stops the second stage is the kind of URL.
    ship(document("AO_UR=\"" + file_url(assets_dir_ + "/Data.xml") + "\""));
    start_reader();
    engine.run_frames(3);
    EXPECT_EQ(stage_lines(), (Lines{"localcomplete", "filenotfound"}));
    EXPECT_NE(line_with("refused"), "");
}

// A valid enciphered text whose last padding byte deciphers to 0.
std::string with_bad_padding(const std::string& xml) {
    // Enciphered with the fixture's own pass phrase, so the reader gets past that check and fails
    // at the padding.
    std::vector<uint8_t> bytes = *base64_decode(StringCipher::Encrypt(xml, PromotionTest::kPass));
    // The padding fills the last block and each padding byte holds its length. With a 16-byte
    // block, 30 bytes of text get 2 bytes of padding; a text that is an exact multiple gets a
    // whole block.
    const size_t pad = kTextCipherBlockSize - xml.size() % kTextCipherBlockSize;
    // Deciphering combines the last block with the bytes of the one before it, so a change there
    // reaches the same position in the plain text. The last plain byte equals pad, and pad XOR pad
    // is 0, which is not a valid padding length.
    bytes[bytes.size() - kTextCipherBlockSize - 1] ^= static_cast<uint8_t>(pad);  // CBC: flips the last plain byte
    return base64_encode(bytes);
}

// One unreadable document, used both as the shipped file and as a served account document, so its
// reason must not depend on where the text came from.
struct BadDocument {
    const char* name;
    std::string text;    // as the file or the server holds it
    const char* reason;  // part of the error line
};

// Each entry breaks a different step of reading: the pass phrase, the Base64 text, the padding,
// then the XML itself. The two XML entries are enciphered correctly, one with an element left open
// and one with no element, so they fail only when parsed.
std::vector<BadDocument> bad_documents() {
    const std::string xml = PromotionTest::document("CheckAdIcon=\"true\"");
    return {
        {"wrong pass phrase", StringCipher::Encrypt(xml, "An0therPassPhr5"), "wrong pass phrase"},
        {"bad Base64", "this is not Base64!", "bad Base64"},
        {"bad padding", with_bad_padding(xml), "bad padding"},
        {"malformed XML", PromotionTest::encrypt("<Promotion><ADDIDs CheckAdIcon=\"true\"></Promotion>"),
         "malformed XML"},
        {"no element at all", PromotionTest::encrypt("just some words"), "malformed XML"},
    };
}

TEST_F(ReaderTest, AShippedDocumentThatCantBeReadIsLoggedAndTheReaderStays) {
    std::vector<BadDocument> cases = bad_documents();
    // Makes sense for the shipped document alone. The loop recognises it by name and writes no
    // file, so its empty text is never used.
    cases.push_back({"missing file", "", "cannot read"});
    for (const BadDocument& c : cases) {
        SCOPED_TRACE(c.name);
        engine.log().clear();
        const std::string path = assets_dir_ + "/Data.xml";
        // Removes the file the previous case wrote; the missing-file case would otherwise read
        // that one.
        std::filesystem::remove(path);
        if (std::string(c.name) != "missing file") std::ofstream(path, std::ios::binary) << c.text;
        start_reader();
        engine.run_frames(3);
        EXPECT_TRUE(stage_lines().empty());
        // A hard stop, because the checks below index the first error line.
        ASSERT_EQ(error_lines().size(), 1u);
        EXPECT_EQ(error_lines()[0].rfind("ex-", 0), 0u) << error_lines()[0];
        EXPECT_NE(error_lines()[0].find(c.reason), std::string::npos) << error_lines()[0];
        // A document that can't be read leaves the reader in the scene, whereas a failed fetch
        // makes it remove itself.
        EXPECT_TRUE(reader_alive());
    }
}

TEST_F(ReaderTest, AFetchedDocumentThatCantBeReadIsLoggedAndTheReaderStays) {
    for (const BadDocument& c : bad_documents()) {
        SCOPED_TRACE(c.name);
        engine.log().clear();
        http.serve("/account.xml", c.text);
        ship_leading_to("/account.xml", "/game.xml");
        start_reader();
        engine.run_frames(4);
        // The shipped stage completed and the account text arrived, so neither "Accountcomplete"
        // nor "filenotfound" may appear.
        EXPECT_EQ(stage_lines(), Lines{"localcomplete"});
        ASSERT_EQ(error_lines().size(), 1u);
        EXPECT_NE(error_lines()[0].find(c.reason), std::string::npos) << error_lines()[0];
        EXPECT_NE(error_lines()[0].find("/account.xml"), std::string::npos) << error_lines()[0];
        EXPECT_TRUE(reader_alive());
        // The game URL was known from the shipped document, but the chain stops at the account
        // document and never asks for it.
        EXPECT_EQ(http.hits("/game.xml"), 0);
    }
}

TEST_F(ReaderTest, OfflineTheReaderGoesAfterTheShippedDocument) {
    serve_document("/account.xml", document("CheckAdIcon=\"true\""));
    ship_leading_to("/account.xml", "/game.xml");
    // Set before the reader starts. The shipped document needs no connection, but the reader goes
    // without logging "localcomplete" and without sending a request.
    device().offline = true;
    start_reader();
    engine.run_frames(3);
    EXPECT_TRUE(stage_lines().empty());
    EXPECT_FALSE(reader_alive());
    EXPECT_FALSE(RunState::of(engine).adIDs.is_ParsingDone);
    EXPECT_EQ(http.hits("/account.xml"), 0);
}

TEST_F(ReaderTest, AConnectionLostBeforeTheAccountStageCompletesEndsTheRun) {
    serve_document("/account.xml", document("CheckAdIcon=\"true\" PakgeA=\"" + link_of("com.example.alpha") + "\""));
    serve_document("/game.xml", document("CheckAdIcon=\"true\""));
    ship_leading_to("/account.xml", "/game.xml");
    start_reader();
    engine.step();  // the account document is fetched while connected ...
    device().offline = true;
    engine.run_frames(3);  // ... and read after the connection went
    // The account document had already been fetched, yet its stage is not reported as complete and
    // the game document is not asked for, because the connection is checked again after reading.
    EXPECT_EQ(stage_lines(), Lines{"localcomplete"});
    EXPECT_FALSE(reader_alive());
    EXPECT_FALSE(RunState::of(engine).adIDs.is_ParsingDone);
    EXPECT_EQ(http.hits("/game.xml"), 0);
}

// ---- Each document's values, by stage (read without the network) -------------------------

class ReaderValuesTest : public ReaderTest {
protected:
    // A reader in the scene that has not started; offline, so parsing_done only ends the run.
    WQN_ReaderXMLController* idle_reader(XMLType stage) {
        // Set before the tests call Parsing_Xml themselves, so that the end of parsing does not
        // set off the next stage's fetch.
        device().offline = true;
        WQN_ReaderXMLController* reader = start_reader();
        // Picks which document the next Parsing_Xml call stands for, without running the stages
        // before it.
        reader->type_xml = stage;
        return reader;
    }
};

TEST_F(ReaderValuesTest, TheDocumentsUrlsAreTakenInTheShippedAndGameStagesOnly) {
    for (XMLType stage : {XMLType::local, XMLType::Acount, XMLType::Global}) {
        SCOPED_TRACE(static_cast<int>(stage));
        WQN_ReaderXMLController* reader = idle_reader(stage);
        reader->Game_UR = "earlier game";
        reader->Account_UR = "earlier account";
        // GO_UR is given and AO_UR is not, so a stage that takes the URLs overwrites one and
        // blanks the other. The root is called "Any" because its name is recorded but not required
        // to be a particular one.
        reader->Parsing_Xml("<Any><ADDIDs GO_UR=\"https://h/game.xml\" CheckAdmb=\"true\"/></Any>");
        // The account stage keeps both earlier values, so an account document can't redirect the
        // run to another game document.
        const bool taken = stage != XMLType::Acount;
        EXPECT_EQ(reader->Game_UR, taken ? "https://h/game.xml" : "earlier game");
        EXPECT_EQ(reader->Account_UR, taken ? "" : "earlier account");  // absent: empty
        EXPECT_EQ(reader->xmlObj.root_name, "Any");
    }
}

TEST_F(ReaderValuesTest, LaterElementsOverwriteEarlierOnesAndEachSwitchActsOnTheValuesAtIt) {
    WQN_ReaderXMLController* reader = idle_reader(XMLType::Global);
    // The first element sets link A and its switch builds the lists at once. The element with
    // another name is passed over. The last one blanks A and sets B and F, but has no switch, so
    // the lists are not rebuilt.
    reader->Parsing_Xml(
        "<Promotion>"
        "<ADDIDs PakgeA=\"https://h/p/com.example.first.png\" CheckAdIcon=\"true\"/>"
        "<Other PakgeA=\"https://h/p/com.example.ignored.png\"/>"
        "<ADDIDs PakgeB=\"https://h/p/com.example.second.png\" FULAdF=\"https://h/p/com.example.full.png\"/>"
        "</Promotion>");
    EXPECT_EQ(reader->ICON_AdA, "");  // absent from the last element
    EXPECT_EQ(reader->ICON_AdB, "https://h/p/com.example.second.png");
    EXPECT_EQ(reader->Fullscreen_AdF, "https://h/p/com.example.full.png");
    // The lists are those of the first element, where the switch stood.
    EXPECT_EQ(RunState::of(engine).adIDs.Iconlist, Lines{"https://h/p/com.example.first.png"});
    EXPECT_TRUE(RunState::of(engine).adIDs.FullInst_list.empty());
    EXPECT_TRUE(RunState::of(engine).adIDs.checkAdIcon);
}

TEST_F(ReaderValuesTest, AGameSwitchWithNoneOfTheLettersStillOverwritesTheLinks) {
    RunState::of(engine).adIDs.checkAdIcon = true;
    // This and the field set below imitate what an account stage with alpha as its icon leaves
    // behind.
    RunState::of(engine).adIDs.Iconlist = {"https://h/p/com.example.alpha.png"};
    WQN_ReaderXMLController* reader = idle_reader(XMLType::Global);
    reader->ICON_AdA = "https://h/p/com.example.alpha.png";
    // "yes" is neither on nor off, so the links are copied into the fields while the list and the
    // switch stay as they were.
    reader->Parsing_Xml("<P><ADDIDs CheckAdIcon=\"yes\" PakgeA=\"https://h/p/com.example.gamma.png\"/></P>");
    EXPECT_EQ(reader->ICON_AdA, "https://h/p/com.example.gamma.png");
    EXPECT_EQ(RunState::of(engine).adIDs.Iconlist, Lines{"https://h/p/com.example.alpha.png"});
    EXPECT_TRUE(RunState::of(engine).adIDs.checkAdIcon);
}

TEST_F(ReaderValuesTest, ADocumentWithoutElementsChangesNothingAndStillMovesOn) {
    device().offline = false;
    // No frame is run in this test, so the stage change and the path below come from the direct
    // call to Parsing_Xml alone.
    WQN_ReaderXMLController* reader = start_reader();
    reader->Account_UR = "kept";
    reader->ICON_AdC = "kept too";
    // With no matching element the fields are not blanked, in contrast to an element that merely
    // lacks an attribute.
    reader->Parsing_Xml("<Promotion><Something/></Promotion>");
    EXPECT_EQ(reader->type_xml, XMLType::Acount);
    EXPECT_EQ(reader->ICON_AdC, "kept too");
    EXPECT_EQ(stage_lines(), Lines{"localcomplete"});
    EXPECT_EQ(reader->xmlpath, "kept");  // the next stage asks for the URL as it stood
}

TEST_F(ReaderValuesTest, LinksWhosePackageCantNameAFileAreRefusedAndLogged) {
    WQN_ReaderXMLController* reader = idle_reader(XMLType::Acount);
    const std::string good = "https://h/p/com.example.good.png";
    // The package is the last part of the link without ".png", so "...png" yields "..". The entry
    // with a NUL passes its length, 26, because a plain literal would end at the NUL. Each entry
    // must lead to exactly one refusal line.
    const std::vector<std::string> refused = {
        "https://h/p/...png",                      // ".."
        "https://h/p/..%2F..%2Fsettings.db.png",   // an escaped path
        std::string("https://h/p/com.evil\0x.png", 26),  // a NUL
        "https://h/p/com.evil\n.png",              // a line break
        "https://h/p/com.evil\x7f.png",            // DEL
        "https://h/p/.hidden.png",                 // a hidden file
        "https://h/p/com example.png",             // a space
        "https://h/p/.png",                        // empty
    };
    reader->ICON_AdA = good;
    // Eight fields for the eight refused links. The loop below runs over the links, so another
    // link needs another field here or it would write past this array. A and J are left out
    // because they hold the good link and the one without a package.
    std::string* fields[] = {&reader->ICON_AdB, &reader->ICON_AdC, &reader->ICON_AdD, &reader->ICON_AdE,
                             &reader->ICON_AdF, &reader->ICON_AdG, &reader->ICON_AdH, &reader->ICON_AdI};
    for (size_t i = 0; i < refused.size(); ++i) *fields[i] = refused[i];
    reader->ICON_AdJ = "https://h/p/";  // names no package: skipped without a word
    // Called directly on filled fields, which skips parsing; some of these characters could not
    // come through an XML attribute unchanged.
    reader->add_icon_inList();
    EXPECT_EQ(RunState::of(engine).adIDs.Iconlist, Lines{good});
    const Lines errors = error_lines();
    // Eight lines for eight links: the good link and the one without a package add none. It is a
    // hard stop, so a missing refusal is reported before the lines are examined.
    ASSERT_EQ(errors.size(), refused.size());
    for (const std::string& line : errors) {
        EXPECT_EQ(line.rfind("promotion link refused: ", 0), 0u) << line;
        // The refused link's line break, NUL and DEL must not reach the log raw, where a break
        // could pass for a new line. The cast keeps bytes from 0x80 up from counting as negative
        // and so as below 0x20.
        for (const char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << line;
    }
}

}  // namespace
