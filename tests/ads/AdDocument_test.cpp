// Promotion documents read as a pure function of their text: the attributes of the root's
// "ADDIDs" children, and one error line for anything that is not such a document.

#include "ads/AdDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ads/StringCipher.h"

namespace {

// Reads the example from the source tree, so an edit to that file which changes one of these
// values fails here.
TEST(AdDocument, TheExampleOfTheDocumentShapeReadsAsItSays) {
    std::ifstream in(std::string(SHIFTBOT_SOURCE_DIR) + "/assets-src/Data.xml.example", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const AdDocumentResult result = parse_ad_document(text.str());
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.document.root_name, "Promotion");
    // An ASSERT, because the next line takes element 0 and would read past the end of an empty
    // list.
    ASSERT_EQ(result.document.elements.size(), 1u);
    const AdIdsElement& e = result.document.elements[0];
    EXPECT_EQ(e.AO_UR, "https://config.shiftbot.invalid/account.xml");
    EXPECT_EQ(e.CheckAdIcon, "true");
    EXPECT_EQ(e.Pakge[2], "https://files.example.com/s/3f9a/com.example.puzzlebox.png?dl=1");
    EXPECT_EQ(e.Pakge[3], std::nullopt);
    EXPECT_TRUE(e.FULAd[1].has_value());
    EXPECT_EQ(e.FULAd[2], std::nullopt);
}

TEST(AdDocument, AbsentAndEmptyAttributesAreToldApartAndOtherElementsIgnored) {
    const AdDocumentResult result = parse_ad_document(
        "<Any><Other PakgeA=\"x\"/><ADDIDs GO_UR=\"\" PakgeJ=\"j\"><ADDIDs PakgeA=\"nested\"/></ADDIDs>"
        "<ADDIDs FULAdF=\"f\"/></Any>");
    ASSERT_TRUE(result) << result.error;
    ASSERT_EQ(result.document.elements.size(), 2u);  // direct children only
    // The fields are optionals: an attribute written as "" holds an empty text, a missing one
    // holds nothing.
    EXPECT_EQ(result.document.elements[0].GO_UR, "");
    EXPECT_EQ(result.document.elements[0].AO_UR, std::nullopt);
    // The attribute's last letter gives the index, A being 0: PakgeJ lands at 9 and FULAdF, below,
    // at 5.
    EXPECT_EQ(result.document.elements[0].Pakge[9], "j");
    EXPECT_EQ(result.document.elements[0].Pakge[0], std::nullopt);
    EXPECT_EQ(result.document.elements[1].FULAd[5], "f");
}

TEST(AdDocument, EntitiesOfADocumentTypeAreNeverExpanded) {
    const AdDocumentResult result = parse_ad_document(
        "<!DOCTYPE a [<!ENTITY big \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">]>"
        "<a><ADDIDs PakgeA=\"&big;&big;\" PakgeB=\"&lt;&#65;\"/></a>");
    ASSERT_TRUE(result) << result.error;
    // The entity declared in the document stays as literal text, so a short document cannot grow
    // through its own declarations.
    EXPECT_EQ(result.document.elements[0].Pakge[0], "&big;&big;");
    EXPECT_EQ(result.document.elements[0].Pakge[1], "<A");  // only the predefined and numeric ones
}

// The inputs cover empty and blank text, unclosed or mismatched tags, a declaration without a root
// and a long run of "<". Strings with embedded null bytes are given an explicit length, since a
// plain literal would end at the first one.
TEST(AdDocument, AnythingButADocumentIsOneErrorLine) {
    const std::string inputs[] = {
        "", "   ", "just words", "<a>", "<a></b>", "<a x=\"1></a>", "<a><ADDIDs PakgeA=\"x\"></a>",
        std::string("<a>\0</a>", 8) + "<", std::string("\xff\xfe\x00<\x00a", 6), "<?xml version=\"1.0\"?>",
        std::string(100000, '<'),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(testing::PrintToString(input.substr(0, 40)));
        const AdDocumentResult result = parse_ad_document(input);
        EXPECT_FALSE(result);
        // rfind with position 0 can match only at the start, so this checks the prefix.
        EXPECT_EQ(result.error.rfind("malformed XML: ", 0), 0u) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
}

// A depth of 50000 would strain a reader that recurses once per level. The list is empty because
// no element is named ADDIDs.
TEST(AdDocument, DeeplyNestedElementsAreRead) {
    std::string deep;
    for (int i = 0; i < 50000; ++i) deep += "<n>";
    for (int i = 0; i < 50000; ++i) deep += "</n>";
    const AdDocumentResult result = parse_ad_document(deep);
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.document.elements.empty());
}

TEST(AdDocument, ReadingDeciphersFirst) {
    const std::string pass = "Fuzz3dPassPhras";
    const std::string sealed = StringCipher::Encrypt("<a><ADDIDs CheckAdIcon=\"no\"/></a>", pass);
    const AdDocumentResult result = read_ad_document(sealed, pass);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.document.elements.at(0).CheckAdIcon, "no");

    // The two failures keep separate messages: text that is not Base64 is reported as such, and a
    // wrong pass phrase shows only once deciphering is tried.
    EXPECT_EQ(read_ad_document(sealed, "An0therPassPhr5").error, "wrong pass phrase or bad padding");
    EXPECT_EQ(read_ad_document("%%%", pass).error, "bad Base64");
}

}  // namespace
