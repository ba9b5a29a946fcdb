/*
 * Checks that StringCipher gives back a text it sealed under the same pass phrase, that unusable
 * input throws StringCipherError with a fixed reason, and that its random bytes have the right
 * length and differ between calls.
 */
#include "ads/StringCipher.h"

#include <gtest/gtest.h>

namespace {

TEST(StringCipher, DecryptReadsWhatEncryptWrote) {
    const std::string xml = "<r><ADDIDs CheckAdIcon=\"true\" GO_UR=\"https://example.test/g\"/></r>";
    const std::string sealed = StringCipher::Encrypt(xml, "Pw3xQ8nL2vR7kT5");
    EXPECT_EQ(sealed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(StringCipher::Decrypt(sealed, "Pw3xQ8nL2vR7kT5"), xml);
    EXPECT_EQ(StringCipher::Decrypt(StringCipher::Encrypt("", "p"), "p"), "");
}

TEST(StringCipher, FailuresThrowTheirReason) {
    const std::string sealed = StringCipher::Encrypt("privacy", "A16charPassPhr4z");
    // "QUJD" is valid Base64 but holds just three bytes, and the last pass phrase differs from the
    // sealing one in its final character.
    const struct {
        std::string text, pass;
        const char* reason;
    } cases[] = {
        {"%%%%", "A16charPassPhr4z", "bad Base64"},
        {"QUJD", "A16charPassPhr4z", "text shorter than salt and IV"},
        {sealed, "A16charPassPhr4y", "wrong pass phrase or bad padding"},
    };
    for (const auto& c : cases) {
        try {
            StringCipher::Decrypt(c.text, c.pass);
            // Reached when Decrypt returns without throwing, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no failure for " << c.reason;
        } catch (const StringCipherError& e) {
            EXPECT_STREQ(e.what(), c.reason);
        }
    }
    EXPECT_THROW(StringCipher::Encrypt("\xff", "p"), StringCipherError);
}

TEST(StringCipher, EntropyIs32FreshBytes) {
    // 256 bits are the 32 bytes expected below.
    EXPECT_EQ(StringCipher::Keysize, 256);
    EXPECT_EQ(StringCipher::DerivationIterations, 1000);
    const auto a = StringCipher::Generate256BitsOfRandomEntropy();
    const auto b = StringCipher::Generate256BitsOfRandomEntropy();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
}

}  // namespace
