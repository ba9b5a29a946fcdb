// The page's own promotion set (assets/web, which the web build serves from the page's folder):
// its documents must read as a publisher's would, with every link relative to the page and
// naming a picture of the set.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ads/AdDocument.h"
#include "ads/PromotionLinks.h"
#include "platform/core/log.h"
#include "platform/io/config.h"
#include "platform/scene/engine.h"
#include "platform/systems/pictures.h"

namespace {

const std::string kSet = std::string(SHIFTBOT_SOURCE_DIR) + "/assets/web/";

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PagePromotionSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Config::load(Config::default_path(std::string(SHIFTBOT_SOURCE_DIR) + "/assets"), &log));
    }
    AdIdsElement read(const std::string& name) {
        const AdDocumentResult result = read_ad_document(file_text(kSet + name), Config::get().config_passphrase);
        EXPECT_TRUE(result) << name << ": " << result.error;
        EXPECT_EQ(result.document.elements.size(), 1u) << name;
        return result.document.elements.empty() ? AdIdsElement{} : result.document.elements.front();
    }

    Engine engine{60};
    DeveloperLog log;
};

TEST_F(PagePromotionSetTest, TheFirstDocumentNamesThePagesOwnDocuments) {
    const AdIdsElement first = read("Data.xml");
    EXPECT_EQ(first.AO_UR, "promotion/account.xml");
    EXPECT_EQ(first.GO_UR, "promotion/game.xml");
    EXPECT_EQ(first.CheckAdIcon, "false");  // the fetched documents switch it on
}

TEST_F(PagePromotionSetTest, EveryLinkOfTheFetchedDocumentsIsAPictureOfTheSet) {
    for (const char* name : {"promotion/account.xml", "promotion/game.xml"}) {
        const AdIdsElement element = read(name);
        EXPECT_NE(element.CheckAdIcon.value_or("").find('t'), std::string::npos) << name;
        std::vector<std::string> links;
        for (const auto& link : element.Pakge)
            if (link) links.push_back(*link);
        for (const auto& link : element.FULAd)
            if (link) links.push_back(*link);
        EXPECT_GE(links.size(), 4u) << name;
        for (const std::string& link : links) {
            EXPECT_EQ(link.find("://"), std::string::npos) << link << ": not relative to the page";
            const std::string package = promotion_package(link, ".").value_or("");
            EXPECT_TRUE(is_safe_package_name(package)) << link;
            // A server of plain files serves the whole link, its query aside.
            const std::string download = promotion_download_link(link).value_or("");
            ASSERT_EQ(download, link) << "a link of the page's set ends in dl=1";
            const std::string file = kSet + link.substr(0, link.find('?'));
            const std::string bytes = file_text(file);
            std::string error;
            EXPECT_NE(decode_picture({bytes.begin(), bytes.end()}, error), nullptr) << file << ": " << error;
        }
    }
}

}  // namespace
