/*
 * Exercises the sealed text format end to end: a pass phrase and salt give a key, the padded UTF-8
 * text is encrypted in 32-byte CBC blocks, and salt, IV and cipher text travel together as Base64.
 * Round trips go through encrypt_text and decrypt_text, while encrypt_text_with takes a fixed salt
 * and IV where the output must be repeatable. seal_padded rebuilds the format by hand so that
 * tests can supply padding the encrypter would not write. The remaining tests cover the reasons
 * given for bad input and the UTF-8 and Base64 rules.
 */
#include "platform/io/text_cipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/core/rijndael.h"

namespace {

constexpr const char* kPass = "Kq7Zt2Lm9Xw4Rb1";  // 15 letters and digits, like the documents'

std::string base64_of(const std::vector<uint8_t>& bytes) { return base64_encode(bytes); }

// Text that does not decode gives an empty vector, so the caller's size check fails instead of an
// empty optional being read.
std::vector<uint8_t> bytes_of(const std::string& base64) {
    std::optional<std::vector<uint8_t>> bytes = base64_decode(base64);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

TextCipherSalt fixed_salt() {
    TextCipherSalt salt;
    for (size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<uint8_t>(i);
    return salt;
}

// Counts up from 0xa0 where the salt counts up from 0, so the two share no byte and the layout
// test would notice them swapped.
TextCipherIv fixed_iv() {
    TextCipherIv iv;
    for (size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<uint8_t>(0xa0 + i);
    return iv;
}

// Salt, IV and cipher text for an already padded body, CBC-encrypted with the key the format
// derives: lets a test hand the decrypter exactly the padding it wants to see.
std::string seal_padded(const std::vector<uint8_t>& padded, const std::string& pass) {
    // padded must be a whole number of 32-byte blocks, since the loop below reads 32 bytes at a
    // time without a check. The padding bytes themselves are taken as they are, valid or not.
    const TextCipherSalt salt = fixed_salt();
    const TextCipherIv iv = fixed_iv();
    // The iteration count and key length must equal those of the format; otherwise every text
    // sealed here would be refused for its key and not for its padding.
    uint8_t key[32];
    EXPECT_EQ(PKCS5_PBKDF2_HMAC_SHA1(pass.data(), static_cast<int>(pass.size()), salt.data(), 32,
                                     1000, 32, key), 1);
    const Rijndael cipher(std::span<const uint8_t>(key, 32), 32);
    std::vector<uint8_t> out(salt.begin(), salt.end());
    out.insert(out.end(), iv.begin(), iv.end());
    // The chaining value: the IV for the first block, then the cipher text of the block before.
    std::vector<uint8_t> previous(iv.begin(), iv.end());
    for (size_t at = 0; at < padded.size(); at += 32) {
        uint8_t block[32];
        // The XOR comes before the encryption, as CBC requires; decryption undoes the two in the
        // opposite order.
        for (size_t i = 0; i < 32; ++i) block[i] = padded[at + i] ^ previous[i];
        cipher.encrypt_block(block, block);
        previous.assign(block, block + 32);
        out.insert(out.end(), block, block + 32);
    }
    return base64_of(out);
}

TEST(TextCipher, RoundTripsEveryLengthAndScript) {
    const std::string long_xml =
        "<root>" + std::string(4000, ' ') + "<ADDIDs PakgeA=\"http://example.test/a.png\"/></root>";
    // The lengths sit around the block edge. The text with a NUL is built with an explicit length,
    // because a plain literal would end at the NUL.
    const std::string cases[] = {
        "",
        "a",
        std::string(31, 'x'),  // one byte of padding
        std::string(32, 'x'),  // a whole block of padding
        std::string(33, 'x'),
        "Gr\xc3\xbc\xc3\x9f" "e, \xe4\xb8\x96\xe7\x95\x8c, \xf0\x9f\x9a\x80 and \xce\xa9",  // 2, 3, 4 bytes
        std::string("with\0nul", 8),
        long_xml,
    };
    // Pass phrases are plain bytes here: non-ASCII ones and the empty one must work like any
    // other.
    const std::string passes[] = {kPass, "A16charPassPhr4z", "p\xc3\xa4ss w\xc3\xb6rd", ""};
    for (const std::string& pass : passes) {
        // The size check in this loop follows from padding always being added: 31 bytes fill one
        // block and give 64 + 32 = 96, while 32 bytes need a second block and give 128.
        for (const std::string& plain : cases) {
            const CipherResult sealed = encrypt_text(plain, pass);
            ASSERT_TRUE(sealed) << sealed.error;
            // Salt, IV and the padded text, whole blocks of it.
            EXPECT_EQ(bytes_of(sealed.text).size(), 64 + (plain.size() / 32 + 1) * 32);
            const CipherResult opened = decrypt_text(sealed.text, pass);
            ASSERT_TRUE(opened) << opened.error << " for " << plain.size() << " bytes";
            EXPECT_EQ(opened.text, plain);
        }
    }
}

TEST(TextCipher, EachEncryptionDrawsAFreshSaltAndIv) {
    const CipherResult a = encrypt_text("same text", kPass);
    const CipherResult b = encrypt_text("same text", kPass);
    ASSERT_TRUE(a && b);
    const std::vector<uint8_t> ab = bytes_of(a.text), bb = bytes_of(b.text);
    // Salt and IV are compared separately, so a fresh value in one cannot hide a repeated value in
    // the other.
    EXPECT_NE(std::vector<uint8_t>(ab.begin(), ab.begin() + 32), std::vector<uint8_t>(bb.begin(), bb.begin() + 32));
    EXPECT_NE(std::vector<uint8_t>(ab.begin() + 32, ab.begin() + 64), std::vector<uint8_t>(bb.begin() + 32, bb.begin() + 64));
}

TEST(TextCipher, LayoutIsSaltThenIvThenCipherText) {
    const CipherResult sealed = encrypt_text_with("hello", kPass, fixed_salt(), fixed_iv());
    ASSERT_TRUE(sealed);
    const std::vector<uint8_t> bytes = bytes_of(sealed.text);
    ASSERT_EQ(bytes.size(), 96u);
    const TextCipherSalt salt = fixed_salt();
    const TextCipherIv iv = fixed_iv();
    EXPECT_TRUE(std::equal(salt.begin(), salt.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(iv.begin(), iv.end(), bytes.begin() + 32));
    // The same salt, IV and text give the same file.
    EXPECT_EQ(encrypt_text_with("hello", kPass, fixed_salt(), fixed_iv()).text, sealed.text);
    // And what seal_padded builds by hand is the same cipher.
    std::vector<uint8_t> padded = {'h', 'e', 'l', 'l', 'o'};
    // "hello" is 5 bytes, so the padding is 27 bytes that each hold 27. The comparison below also
    // backs the failure cases that depend on seal_padded.
    padded.resize(32, 27);
    EXPECT_EQ(seal_padded(padded, kPass), sealed.text);
}

TEST(TextCipher, LineBreaksAndSpacesInTheBase64AreIgnored) {
    const CipherResult sealed = encrypt_text(std::string(100, 'q'), kPass);
    ASSERT_TRUE(sealed);
    std::string wrapped;
    // Breaks the text into 76-character lines ending in CR LF. Spaces and a tab are then put
    // around the whole, so white space is tried inside as well as at both ends.
    for (size_t i = 0; i < sealed.text.size(); i += 76) wrapped += sealed.text.substr(i, 76) + "\r\n";
    wrapped = "  " + wrapped + "\t\n";
    const CipherResult opened = decrypt_text(wrapped, kPass);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.text, std::string(100, 'q'));
}

TEST(TextCipher, EveryFailureIsAClearReason) {
    // The fixed salt and IV make each failure below repeatable. The text has 13 bytes, so the file
    // is 96 bytes, or 128 Base64 characters with no '=' at the end.
    const std::string good = encrypt_text_with("configuration", kPass, fixed_salt(), fixed_iv()).text;
    std::string tampered = good;
    // Character 122 of 128 carries bits of bytes 91 and 92, inside the only cipher block, so the
    // whole block decrypts to something else. The choice between 'A' and 'B' makes sure the
    // character really changes and stays in the alphabet.
    tampered[tampered.size() - 6] = tampered[tampered.size() - 6] == 'A' ? 'B' : 'A';  // last block

    // The last byte gives the padding length, and 0 is not allowed because at least one byte is
    // always added.
    std::vector<uint8_t> zero_pad(32, 'z');
    zero_pad[31] = 0;
    // All 32 bytes hold 33, so they agree with each other and only the upper limit of 32 can
    // refuse them.
    std::vector<uint8_t> too_big_pad(32, 33);
    std::vector<uint8_t> mixed_pad(32, 'z');
    mixed_pad[29] = 2;  // claims 3 bytes of padding but they read 2, 3, 3
    mixed_pad[30] = 3;
    mixed_pad[31] = 3;
    std::vector<uint8_t> not_utf8 = {0xff, 0xfe, 'x'};
    // Three text bytes and 29 of padding. The padding is correct, so only the UTF-8 check is left
    // to refuse this one.
    not_utf8.resize(32, 29);

    struct Case {
        std::string name;
        std::string text;
        std::string pass;
        const char* reason;
    };
    // The rows follow the stages of decrypt_text. Base64 comes first; then fewer than 64 bytes is
    // too short, and exactly 64 is a bad length because no cipher block follows. A wrong key, bad
    // padding and invalid UTF-8 share one reason. The foreign characters sit in strings whose
    // length is a multiple of four, so the length cannot be what refuses them.
    const Case cases[] = {
        {"not Base64 at all", "this is not base64!", kPass, TextCipherError::kBadBase64},
        {"length not a multiple of four", good.substr(1), kPass, TextCipherError::kBadBase64},
        {"padding in the middle", "QQ==" + good, kPass, TextCipherError::kBadBase64},
        {"URL-safe alphabet", std::string(128, '-'), kPass, TextCipherError::kBadBase64},
        {"a NUL byte", std::string("QUJDQU\0D", 8), kPass, TextCipherError::kBadBase64},
        {"empty", "", kPass, TextCipherError::kTooShort},
        {"63 bytes", base64_of(std::vector<uint8_t>(63, 1)), kPass, TextCipherError::kTooShort},
        {"salt and IV only", base64_of(std::vector<uint8_t>(64, 1)), kPass, TextCipherError::kBadLength},
        {"a partial block", base64_of(std::vector<uint8_t>(64 + 31, 1)), kPass, TextCipherError::kBadLength},
        {"a block and a byte", base64_of(std::vector<uint8_t>(64 + 33, 1)), kPass, TextCipherError::kBadLength},
        {"wrong pass phrase", good, "Kq7Zt2Lm9Xw4Rb2", TextCipherError::kWrongPassPhrase},
        {"empty pass phrase", good, "", TextCipherError::kWrongPassPhrase},
        {"changed last block", tampered, kPass, TextCipherError::kWrongPassPhrase},
        {"padding byte zero", seal_padded(zero_pad, kPass), kPass, TextCipherError::kWrongPassPhrase},
        {"padding longer than a block", seal_padded(too_big_pad, kPass), kPass, TextCipherError::kWrongPassPhrase},
        {"padding bytes that differ", seal_padded(mixed_pad, kPass), kPass, TextCipherError::kWrongPassPhrase},
        {"good padding, not UTF-8", seal_padded(not_utf8, kPass), kPass, TextCipherError::kWrongPassPhrase},
    };
    for (const Case& c : cases) {
        const CipherResult result = decrypt_text(c.text, c.pass);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.error, c.reason) << c.name;
        // A failure must not hand out partly decrypted text.
        EXPECT_TRUE(result.text.empty()) << c.name;
    }
    // The control for the table: since the unchanged file opens, the refusals come from what each
    // row altered.
    EXPECT_TRUE(decrypt_text(good, kPass)) << "the untouched text still opens";
}

// Random bytes of every length up to a few blocks, dressed as the format or not: each call
// fails with one of the reasons, and the sanitizer run sees no read outside a buffer.
TEST(TextCipher, GarbageOfAnyLengthFailsCleanly) {
    std::mt19937 random(99);
    // Runs from 0 to 193 bytes. Only 96, 128, 160 and 192 have whole cipher blocks and get as far
    // as decryption; the other sizes must be stopped by the length checks.
    for (size_t size = 0; size <= 64 + 4 * 32 + 1; ++size) {
        std::vector<uint8_t> bytes(size);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        const CipherResult as_format = decrypt_text(base64_of(bytes), kPass);
        EXPECT_FALSE(as_format.ok) << size;
        EXPECT_FALSE(as_format.error.empty());
        // The same bytes unencoded. The view carries its size, so NUL bytes inside do not shorten
        // the input.
        const CipherResult as_text =
            decrypt_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), size), kPass);
        EXPECT_FALSE(as_text.ok) << size;
    }
}

TEST(TextCipher, EncryptTakesOnlyUtf8) {
    const std::string refused[] = {
        "\x80",                // a continuation byte alone
        "\xc0\xaf",            // overlong "/"
        "\xe0\x80\xaf",        // overlong again
        "\xed\xa0\x80",        // a surrogate
        "\xf4\x90\x80\x80",    // above U+10FFFF
        "\xe2\x82",            // cut short
        "ok\xff",
    };
    for (const std::string& text : refused) {
        const CipherResult result = encrypt_text(text, kPass);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, TextCipherError::kNotUtf8);
    }
    // The valid neighbours of the refused forms: U+07FF, U+FFFF, the highest code point U+10FFFF,
    // the first four-byte one U+10000, and U+E000 just after the surrogates. They catch a check
    // that is too strict by one.
    const std::string taken[] = {"\xdf\xbf", "\xef\xbf\xbf", "\xf4\x8f\xbf\xbf", "\xf0\x90\x80\x80", "\xee\x80\x80"};
    for (const std::string& text : taken) {
        const CipherResult sealed = encrypt_text(text, kPass);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(decrypt_text(sealed.text, kPass).text, text);
    }
}

TEST(Base64, StrictStandardAlphabetWithPadding) {
    struct Case {
        const char* text;
        // nullopt means the text must be refused. That is different from an empty string, which
        // means it decodes to zero bytes, as "" does.
        std::optional<std::string> bytes;
    };
    // "+/+/" uses the two highest values, 62 and 63: the bits 111110 111111 111110 111111 regroup
    // into fb ff bf. The other accepted rows cover two, one and no '=' and white space within a
    // group.
    const Case cases[] = {
        {"", std::string()},
        {"QQ==", std::string("A")},
        {"QUI=", std::string("AB")},
        {"QUJD", std::string("ABC")},
        {" QU\r\nJD\n", std::string("ABC")},
        {"+/+/", std::string("\xfb\xff\xbf", 3)},
        {"QQ", std::nullopt},      // padding left out
        {"QQ=", std::nullopt},
        {"Q===", std::nullopt},
        {"====", std::nullopt},
        {"QQ==QUJD", std::nullopt},  // data after the padding
        {"-_-_", std::nullopt},      // URL-safe letters
        {"QU*D", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::vector<uint8_t>> decoded = base64_decode(c.text);
        // Stops the test on a mismatch, so the expected bytes below are read only when both sides
        // have a value.
        ASSERT_EQ(decoded.has_value(), c.bytes.has_value()) << c.text;
        if (decoded) {
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.bytes) << c.text;
        }
    }
    // Two bytes leave one place of the group of four unused, hence a single '='. No bytes give no
    // text, not a group of padding.
    EXPECT_EQ(base64_encode(std::vector<uint8_t>{'A', 'B'}), "QUI=");
    EXPECT_EQ(base64_encode(std::vector<uint8_t>{}), "");
}

}  // namespace
