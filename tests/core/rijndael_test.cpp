/*
 * Checks a block cipher from three sides: fixed known answers, OpenSSL's AES where the block is 16
 * bytes, and its own inverse at the supported sizes. Each test builds a Rijndael from a key and a
 * block size in bytes, then runs encrypt_block and decrypt_block on raw buffers of exactly one
 * block. The hex helpers turn the vectors into bytes and turn results back into text, so a failed
 * comparison prints readable digits. The last test covers sizes that the constructor must turn
 * down, where ok() is false and the block calls have to leave the buffer alone.
 */
#include "platform/core/rijndael.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Reads two digits at a time, so "2b7e" gives 0x2b, 0x7e. An odd last digit is dropped, and a pair
// that does not start with a hex digit makes std::stoi throw. Writing the bound as i + 1 < size
// keeps an empty string from wrapping the unsigned size below zero.
std::vector<uint8_t> from_hex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Writes the high half of each byte first, in lower case, to match the spelling of the table: 0x69
// becomes '6' then '9'.
std::string to_hex(const uint8_t* bytes, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// One vector as hex text. No lengths are stored: the test takes block and key size from the
// decoded strings, so a row must spell out whole blocks and keys.
struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published known answers.
//
// FIPS-197 Appendix C.1 to C.3: the AES examples (128-bit block, keys of 128, 192, 256 bits).
//
// The rest: plain text 3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8 and
// key 2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe (hex digits of pi and
// of e), each cut to the block and key length, with the cipher texts tabulated for every
// block and key length of Rijndael in B. Gladman's published description of Rijndael and the
// AES algorithm (its test vectors appendix). Their 128/128 pair is the example of FIPS-197
// Appendix B. The last row, 256-bit block and key, is the one the text cipher uses.
const KnownAnswer kPublished[] = {
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},

    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5", "3243f6a8885a308d313198a2e0370734",
     "f9fb29aefc384a250340d833b87ebc00"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e0370734", "1a6e6c2c662e7da6501ffb62bc9e93f3"},

    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e03707344a4093822299f31d",
     "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d",
     "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d",
     "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c"},

    {"2b7e151628aed2a6abf7158809cf4f3c",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
};

TEST(Rijndael, PublishedKnownAnswersForEveryBlockAndKeyLength) {
    for (const KnownAnswer& v : kPublished) {
        const std::vector<uint8_t> key = from_hex(v.key), plain = from_hex(v.plain);
        const Rijndael cipher(key, plain.size());
        // Names the row in failures reported until the end of this loop pass, since the assertions
        // below look alike for every row.
        SCOPED_TRACE("block " + std::to_string(plain.size() * 8) + ", key " +
                     std::to_string(key.size() * 8));
        ASSERT_TRUE(cipher.ok());
        // The round count follows the longer of block and key, counted in 4-byte words, plus 6. A
        // 24-byte block with a 16-byte key gives 24 / 4 + 6 = 12, and 16 with 16 gives 10.
        EXPECT_EQ(cipher.rounds(), static_cast<int>(std::max(plain.size(), key.size()) / 4) + 6);

        // Work on a copy, because plain is needed again to check the decryption.
        std::vector<uint8_t> block = plain;
        cipher.encrypt_block(block.data(), block.data());  // in place
        EXPECT_EQ(to_hex(block.data(), block.size()), v.cipher);
        // The input here is the cipher text just produced, so this step also shows that decryption
        // works with source and destination being the same buffer.
        cipher.decrypt_block(block.data(), block.data());
        EXPECT_EQ(block, plain);
    }
}

TEST(Rijndael, TheTextCiphersSizesTakeFourteenRounds) {
    // The key's content does not matter here; the round count depends on the sizes alone, 32 / 4 +
    // 6 = 14.
    const std::vector<uint8_t> key(32, 0x5a);
    const Rijndael cipher(key, 32);
    EXPECT_TRUE(cipher.ok());
    EXPECT_EQ(cipher.block_size(), 32u);
    EXPECT_EQ(cipher.rounds(), 14);
}

// At the 128-bit block Rijndael is AES: many random keys and blocks against OpenSSL's AES
// reach key schedules and states that a handful of fixed vectors never do.
TEST(Rijndael, MatchesOpenSslAesOnRandomKeysAndBlocks) {
    // A fixed seed gives the same keys and blocks on every run, so a failing trial can be
    // repeated.
    std::mt19937 random(20240611);
    // The order must follow key_size below: index 0 is 16 bytes, 1 is 24 and 2 is 32. OpenSSL
    // reads as many key bytes as the chosen cipher needs, whatever the vector holds.
    const EVP_CIPHER* aes[] = {EVP_aes_128_ecb(), EVP_aes_192_ecb(), EVP_aes_256_ecb()};
    for (int size = 0; size < 3; ++size) {
        const size_t key_size = 16 + 8 * static_cast<size_t>(size);
        for (int trial = 0; trial < 64; ++trial) {
            std::vector<uint8_t> key(key_size), plain(16);
            for (uint8_t& b : key) b = static_cast<uint8_t>(random());
            for (uint8_t& b : plain) b = static_cast<uint8_t>(random());

            uint8_t expected[32];
            int written = 0;
            EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
            ASSERT_EQ(EVP_EncryptInit_ex(ctx, aes[size], nullptr, key.data(), nullptr), 1);
            // With padding off this is a bare one-block encryption. No final call follows, so the
            // update has to deliver all 16 bytes, which the check on written confirms.
            EVP_CIPHER_CTX_set_padding(ctx, 0);
            ASSERT_EQ(EVP_EncryptUpdate(ctx, expected, &written, plain.data(), 16), 1);
            EVP_CIPHER_CTX_free(ctx);
            ASSERT_EQ(written, 16);

            const Rijndael cipher(key, 16);
            uint8_t out[16], back[16];
            cipher.encrypt_block(plain.data(), out);
            ASSERT_EQ(to_hex(out, 16), to_hex(expected, 16)) << "key " << to_hex(key.data(), key_size);
            cipher.decrypt_block(out, back);
            ASSERT_EQ(to_hex(back, 16), to_hex(plain.data(), 16));
        }
    }
}

TEST(Rijndael, DecryptUndoesEncryptAtEverySize) {
    std::mt19937 random(7);
    for (size_t block_size : {16, 24, 32}) {
        for (size_t key_size : {16, 24, 32}) {
            std::vector<uint8_t> key(key_size), plain(block_size);
            for (uint8_t& b : key) b = static_cast<uint8_t>(random());
            for (uint8_t& b : plain) b = static_cast<uint8_t>(random());
            const Rijndael cipher(key, block_size);
            std::vector<uint8_t> out(block_size), back(block_size);
            cipher.encrypt_block(plain.data(), out.data());
            // A cipher that merely copied its input would pass the round trip below; this line
            // rules that out.
            EXPECT_NE(out, plain);
            cipher.decrypt_block(out.data(), back.data());
            EXPECT_EQ(back, plain) << block_size << "/" << key_size;
        }
    }
}

TEST(Rijndael, SizesOutsideTheDefinitionMakeACipherThatTouchesNothing) {
    const std::vector<uint8_t> key32(32, 1), key20(20, 1);
    struct Case {
        const std::vector<uint8_t>* key;
        size_t block;
    };
    // Each case pairs one bad size with a good 32 on the other side, so the refusal can only come
    // from the bad one. 20 is a multiple of 4 and still refused.
    for (const Case& c : {Case{&key20, 32}, Case{&key32, 20}, Case{&key32, 64}, Case{&key32, 0}}) {
        const Rijndael cipher(*c.key, c.block);
        EXPECT_FALSE(cipher.ok());
        // 64 bytes so that even the largest block size asked for above fits. The first byte is 7
        // and the rest are zero.
        uint8_t block[64] = {7};
        cipher.encrypt_block(block, block);
        cipher.decrypt_block(block, block);
        EXPECT_EQ(block[0], 7);
    }
    EXPECT_FALSE(Rijndael::valid_size(0));
    EXPECT_FALSE(Rijndael::valid_size(64));
}

}  // namespace
