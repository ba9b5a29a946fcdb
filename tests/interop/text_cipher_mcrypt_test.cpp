// The cipher against libmcrypt's "rijndael-256", an independent implementation of the same
// block cipher, in both directions: what we write, it reads, and what it writes, we read.
// The key is derived here with plain HMAC-SHA1 rounds rather than the PBKDF2 call the
// cipher makes, so the derivation's parameters are checked as well.

#include <gtest/gtest.h>
#include <mcrypt.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/core/rijndael.h"
#include "platform/io/text_cipher.h"

namespace {

using Bytes = std::vector<uint8_t>;

// PBKDF2 (RFC 2898) with HMAC-SHA1, written out: block i is U1 ^ ... ^ Uc with
// U1 = HMAC(pass, salt || i) and Uj = HMAC(pass, Uj-1).
Bytes pbkdf2_sha1(const std::string& pass, const Bytes& salt, int iterations, size_t size) {
    Bytes key;
    // Blocks are numbered from 1. A 32-byte key takes two of them: 20 bytes from the first and 12
    // from the second.
    for (uint32_t index = 1; key.size() < size; ++index) {
        Bytes message = salt;
        // Appends the block number as four bytes, highest first, so block 1 adds 00 00 00 01 after
        // the salt.
        for (int shift = 24; shift >= 0; shift -= 8) message.push_back(static_cast<uint8_t>(index >> shift));
        unsigned char u[20], t[20];
        unsigned int length = 0;
        HMAC(EVP_sha1(), pass.data(), static_cast<int>(pass.size()), message.data(), message.size(), u, &length);
        // t starts as U1, which is why the loop below begins at 1 and adds only iterations - 1
        // further rounds.
        std::memcpy(t, u, 20);
        for (int j = 1; j < iterations; ++j) {
            // u is both the message and the output, so each round hashes the result of the one
            // before it.
            HMAC(EVP_sha1(), pass.data(), static_cast<int>(pass.size()), u, 20, u, &length);
            for (int b = 0; b < 20; ++b) t[b] ^= u[b];
        }
        // Cuts the last block to what is still missing, so the key ends at exactly size bytes and
        // the outer loop stops.
        key.insert(key.end(), t, t + std::min<size_t>(20, size - key.size()));
    }
    return key;
}

// libmcrypt in place over whole blocks; iv is empty for ECB.
Bytes with_mcrypt(const char* algorithm, const char* mode, const Bytes& key, const Bytes& iv,
                  Bytes data, bool encrypt) {
    MCRYPT td = mcrypt_module_open(const_cast<char*>(algorithm), nullptr, const_cast<char*>(mode), nullptr);
    EXPECT_NE(td, nullptr) << algorithm << " " << mode;
    // An ASSERT cannot be used in a function that returns a value. The empty result lets the
    // caller's own comparison fail instead of using a null handle.
    if (!td) return {};
    // The library takes the IV through a non-const pointer, so it gets a copy of its own.
    Bytes iv_copy = iv;
    EXPECT_EQ(mcrypt_generic_init(td, const_cast<uint8_t*>(key.data()), static_cast<int>(key.size()),
                                  iv_copy.empty() ? nullptr : iv_copy.data()), 0);
    // Both calls overwrite data in place. It was passed by value, so the caller's buffer keeps its
    // content.
    const int rc = encrypt ? mcrypt_generic(td, data.data(), static_cast<int>(data.size()))
                           : mdecrypt_generic(td, data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(rc, 0);
    // Ends the initialised state first; closing the module then gives up the handle, which must
    // not be used again.
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return data;
}

Bytes random_bytes(std::mt19937& random, size_t size) {
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

TEST(CipherInterop, BlocksMatchLibmcryptAtEveryBlockSize) {
    std::mt19937 random(1234);
    const struct {
        const char* algorithm;
        size_t block;
    } ciphers[] = {{"rijndael-128", 16}, {"rijndael-192", 24}, {"rijndael-256", 32}};
    for (const auto& c : ciphers) {
        for (size_t key_size : {16, 24, 32}) {
            for (int trial = 0; trial < 16; ++trial) {
                const Bytes key = random_bytes(random, key_size);
                // Three blocks, so an error in stepping from one block to the next shows as well
                // as one inside a block.
                const Bytes plain = random_bytes(random, c.block * 3);
                const Bytes theirs = with_mcrypt(c.algorithm, "ecb", key, {}, plain, true);

                const Rijndael ours(key, c.block);
                Bytes mine = plain;
                // ECB has no chaining, so separate encrypt_block calls must equal one library call
                // over the whole buffer.
                for (size_t at = 0; at < mine.size(); at += c.block) ours.encrypt_block(&mine[at], &mine[at]);
                ASSERT_EQ(mine, theirs) << c.algorithm << " key " << key_size * 8;

                // Starts from the library's output rather than ours, so decryption is tested on
                // foreign cipher text.
                Bytes back = theirs;
                for (size_t at = 0; at < back.size(); at += c.block) ours.decrypt_block(&back[at], &back[at]);
                ASSERT_EQ(back, plain);
            }
        }
    }
}

const std::string kPass = "Kq7Zt2Lm9Xw4Rb1";
// The empty text becomes a block of nothing but padding, and the last one is 83 bytes with 2, 3
// and 4 byte characters. Its literal is split after \x9f because the following 'e' would otherwise
// be read as another hex digit of the escape.
const std::string kTexts[] = {
    "",
    "<root><ADDIDs GO_UR=\"https://example.test/game.xml\" CheckAdIcon=\"True\"/></root>",
    "Stra\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xae" + std::string(64, '.'),
};

TEST(CipherInterop, LibmcryptReadsWhatWeWrite) {
    for (const std::string& text : kTexts) {
        const CipherResult sealed = encrypt_text(text, kPass);
        ASSERT_TRUE(sealed);
        const Bytes bytes = *base64_decode(sealed.text);
        // 32 bytes of salt, 32 of IV and at least one cipher block, which is there even for the
        // empty text. The iterators below rely on this minimum.
        ASSERT_GE(bytes.size(), 96u);
        const Bytes salt(bytes.begin(), bytes.begin() + 32), iv(bytes.begin() + 32, bytes.begin() + 64);
        const Bytes body(bytes.begin() + 64, bytes.end());

        // Iteration count, key length and mode are spelled out here, so a change to any of them in
        // encrypt_text makes this test fail.
        const Bytes padded = with_mcrypt("rijndael-256", "cbc", pbkdf2_sha1(kPass, salt, 1000, 32), iv, body, false);
        ASSERT_EQ(padded.size(), body.size());
        const uint8_t pad = padded.back();
        // This has to come before the loop: a pad above the buffer size would wrap the start
        // index, and zero would skip the loop altogether.
        ASSERT_TRUE(pad >= 1 && pad <= 32);
        for (size_t i = padded.size() - pad; i < padded.size(); ++i) ASSERT_EQ(padded[i], pad);
        EXPECT_EQ(std::string(padded.begin(), padded.end() - pad), text);
    }
}

TEST(CipherInterop, WeReadWhatLibmcryptWrites) {
    std::mt19937 random(5678);
    for (const std::string& text : kTexts) {
        const Bytes salt = random_bytes(random, 32), iv = random_bytes(random, 32);
        Bytes padded(text.begin(), text.end());
        // Always 1 to 32, never 0. For 83 bytes it is 32 - 19 = 13, and for the empty text 32.
        const size_t pad = 32 - text.size() % 32;
        padded.insert(padded.end(), pad, static_cast<uint8_t>(pad));
        const Bytes body = with_mcrypt("rijndael-256", "cbc", pbkdf2_sha1(kPass, salt, 1000, 32), iv, padded, true);

        // Puts the parts together in the order decrypt_text expects: salt, IV, then cipher text.
        Bytes file = salt;
        file.insert(file.end(), iv.begin(), iv.end());
        file.insert(file.end(), body.begin(), body.end());
        const CipherResult opened = decrypt_text(base64_encode(file), kPass);
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_EQ(opened.text, text);
        // The pass phrase differs in its last character only. The seed fixes salt and IV, so the
        // outcome is the same on every run.
        EXPECT_FALSE(decrypt_text(base64_encode(file), "Kq7Zt2Lm9Xw4Rb0"));
    }
}

}  // namespace
