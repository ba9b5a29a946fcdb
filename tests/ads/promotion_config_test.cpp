// The [promotion] settings: where the first document is, and the bounds of every download.

#include <gtest/gtest.h>

#include <string>

#include "ads/PromotionLinks.h"
#include "ads/WQN_ReaderXMLController.h"
#include "platform/core/log.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "platform/scene/engine.h"

namespace {

// GoogleTest builds a new fixture for each test, so the settings loaded and the device paths set
// in one test go with its engine and don't reach the next.
class PromotionConfigTest : public ::testing::Test {
protected:
    Engine engine{60};  // its configuration and device are the ones read
    DeveloperLog log;
};

TEST_F(PromotionConfigTest, TheSettingsBoundEveryDownloadAndFileUrlsAreNeverAllowed) {
    ASSERT_TRUE(Config::load_text("[promotion]\ndocument = \"demo/Data.xml\"\ntimeout_seconds = 2.5\n"
                                  "max_document_bytes = 1000\nmax_picture_bytes = 20000\n",
                                  "test.toml", &log));
    // A rejected value leaves a line in the log, as the out-of-range test below shows, so an empty
    // log means that all four settings were taken.
    EXPECT_TRUE(log.lines().empty());
    const WebRequestOptions document = promotion_document_options();
    const WebRequestOptions picture = promotion_picture_options();
    EXPECT_DOUBLE_EQ(document.timeout_seconds, 2.5);
    EXPECT_EQ(document.max_bytes, 1000u);
    EXPECT_EQ(picture.max_bytes, 20000u);
    EXPECT_FALSE(document.allow_files);
    EXPECT_FALSE(picture.allow_files);
    EXPECT_TRUE(document.public_addresses_only);
    EXPECT_TRUE(picture.public_addresses_only);

    device().assets_dir = "/shipped";
    EXPECT_EQ(WQN_ReaderXMLController::shipped_document_path(), "/shipped/demo/Data.xml");
}

TEST_F(PromotionConfigTest, WithoutSettingsTheShippedDataXmlAndTheDefaultsHold) {
    device().assets_dir = "/shipped";
    EXPECT_EQ(WQN_ReaderXMLController::shipped_document_path(), "/shipped/Data.xml");
    GameConfig config;
    // An absolute path is used as it stands, not put under /shipped, although assets_dir is still
    // set.
    config.promotion.document = "/elsewhere/first.xml";
    Config::set(config);
    EXPECT_EQ(WQN_ReaderXMLController::shipped_document_path(), "/elsewhere/first.xml");
    // The defaults are read from fresh PromotionConfig values, so the document set just above has
    // no effect on them.
    EXPECT_DOUBLE_EQ(PromotionConfig{}.timeout_seconds, 10.0);
    EXPECT_EQ(PromotionConfig{}.max_document_bytes, 256u * 1024u);
    EXPECT_EQ(PromotionConfig{}.max_picture_bytes, 4u * 1024u * 1024u);
    EXPECT_EQ(PromotionConfig{}.cache_bytes, 32u * 1024u * 1024u);
    EXPECT_FALSE(PromotionConfig{}.allow_local_addresses);
}

TEST_F(PromotionConfigTest, LocalAddressesAndTheCacheBoundAreTheConfigurationsChoice) {
    ASSERT_TRUE(Config::load_text("[promotion]\nallow_local_addresses = true\ncache_bytes = 5000\n", "test.toml", &log));
    EXPECT_TRUE(log.lines().empty());
    // The setting and the request option have opposite senses: allowing local addresses turns
    // public_addresses_only off, for documents and pictures alike.
    EXPECT_FALSE(promotion_document_options().public_addresses_only);
    EXPECT_FALSE(promotion_picture_options().public_addresses_only);
    EXPECT_EQ(Config::get().promotion.cache_bytes, 5000u);
}

TEST_F(PromotionConfigTest, AValueOutOfRangeOrOfTheWrongTypeKeepsItsDefaultWithOneLineEach) {
    // Each value is bad in its own way: 0 is below the minimum of 0.1, -5 is negative, a string
    // stands for a number and a number for a string.
    Config::load_text("[promotion]\ntimeout_seconds = 0\nmax_document_bytes = -5\nmax_picture_bytes = \"big\"\n"
                      "document = 3\n",
                      "test.toml", &log);
    // Four lines for four bad values: one rejected value doesn't stop the others from being
    // checked.
    ASSERT_EQ(log.lines().size(), 4u);
    for (const LogLine& line : log.lines()) {
        EXPECT_TRUE(line.error);
        EXPECT_NE(line.text.find("keeping its default"), std::string::npos) << line.text;
    }
    const PromotionConfig& promotion = Config::get().promotion;
    EXPECT_DOUBLE_EQ(promotion.timeout_seconds, 10.0);
    EXPECT_EQ(promotion.max_document_bytes, 256u * 1024u);
    EXPECT_EQ(promotion.max_picture_bytes, 4u * 1024u * 1024u);
    // The default is the empty string, with which shipped_document_path falls back to Data.xml in
    // the assets folder.
    EXPECT_EQ(promotion.document, "");
    EXPECT_TRUE(log.contains("config: test.toml: promotion.timeout_seconds must be a number from 0.1 to 300; "
                             "keeping its default"));
}

}  // namespace
