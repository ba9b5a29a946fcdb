/*
 * Turns UTF-8 text and a pass phrase into one base64 string and back, using Rijndael in CBC mode
 * with a key derived from the pass phrase and a salt. Encryption packs salt, IV and padded cipher
 * blocks in that order, then encodes them; decryption decodes, cuts the bytes at the same offsets
 * and derives the same key from the salt it finds. Layout, sizes and iteration count are therefore
 * a format: changing one makes earlier output unreadable. Failures come back as a CipherResult
 * with a reason, and nothing is kept here between calls.
 */
#include "platform/io/text_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <utility>

#include "platform/core/rijndael.h"

namespace {

using Key = std::array<uint8_t, kTextCipherKeySize>;

CipherResult failure(const char* reason) { return CipherResult{false, {}, reason}; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) continue;
        int follow = 0;
        unsigned char low = 0x80, high = 0xbf;  // range of the first continuation byte
        // c0 and c1 are left out because they could only begin overlong forms of ASCII. They end
        // in the last else, as do stray continuation bytes and f5 upwards.
        if (lead >= 0xc2 && lead <= 0xdf) {
            follow = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            follow = 2;
            if (lead == 0xe0) low = 0xa0;   // overlong below U+0800
            if (lead == 0xed) high = 0x9f;  // surrogates
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            follow = 3;
            if (lead == 0xf0) low = 0x90;   // overlong below U+10000
            if (lead == 0xf4) high = 0x8f;  // above U+10FFFF
        } else {
            return false;
        }
        // Must come before p[0] is read: a text ending in e2 82 has one byte left where two are
        // needed, and is refused here.
        if (end - p < follow) return false;
        if (p[0] < low || p[0] > high) return false;
        // Only the first continuation byte has a narrowed range, so the rest are held to the plain
        // 80 to bf.
        for (int i = 1; i < follow; ++i)
            if (p[i] < 0x80 || p[i] > 0xbf) return false;
        p += follow;
    }
    return true;
}

bool is_base64_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_base64_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '+' || c == '/';
}

// The same pass phrase and salt give the same key, which is why the salt travels with the message.
bool derive_key(std::string_view pass, const TextCipherSalt& salt, Key& key) {
    return PKCS5_PBKDF2_HMAC_SHA1(pass.data(), static_cast<int>(pass.size()), salt.data(),
                                  static_cast<int>(salt.size()), kTextCipherIterations,
                                  static_cast<int>(key.size()), key.data()) == 1;
}

// Holds a derived key and wipes it however the call ends.
struct KeyHolder {
    Key key{};
    // A plain memset on an object about to die may be optimised away; OPENSSL_cleanse is not.
    ~KeyHolder() { OPENSSL_cleanse(key.data(), key.size()); }
};

}  // namespace

bool text_cipher_random_bytes(std::span<uint8_t> out) {
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

std::string base64_encode(std::span<const uint8_t> bytes) {
    // EVP_EncodeBlock also writes a closing NUL, hence the extra byte. For 4 input bytes this
    // reserves 4 * 2 + 1 = 9, and the resize below keeps 8.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                        bytes.data(), static_cast<int>(bytes.size()));
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return text;
}

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
    // OpenSSL's block decoder checks the alphabet but accepts "=" in the middle and gives
    // no count of padding, so the layout is checked here first, without the whitespace.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!is_base64_space(c)) clean += c;
    if (clean.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // Stops at two, so in "A===" the third "=" counts as a letter and is refused by the next loop.
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=')
        ++padding;
    for (size_t i = 0; i + padding < clean.size(); ++i)
        if (!is_base64_letter(clean[i])) return std::nullopt;
    // Empty or all-whitespace input is a valid encoding of no bytes, not an error.
    if (clean.empty()) return std::vector<uint8_t>{};

    std::vector<uint8_t> bytes(clean.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                        static_cast<int>(clean.size()));
    if (decoded < 0 || static_cast<size_t>(decoded) != bytes.size()) return std::nullopt;
    // The decoder counts padding as zero bytes: "QQ==" gives 3 bytes, and dropping 2 leaves the
    // single byte "A".
    bytes.resize(bytes.size() - padding);
    return bytes;
}

// The output depends only on the arguments, so repeating a salt and IV with the same text and pass
// phrase repeats the result.
CipherResult encrypt_text_with(std::string_view plain, std::string_view pass,
                               const TextCipherSalt& salt, const TextCipherIv& iv) {
    if (plain.size() > kTextCipherMaxSize || pass.size() > kTextCipherMaxSize)
        return failure(TextCipherError::kTooLong);
    // Decryption takes text that isn't UTF-8 for a wrong pass phrase, so such text must not be
    // encrypted at all.
    if (!is_utf8(plain)) return failure(TextCipherError::kNotUtf8);
    KeyHolder holder;
    if (!derive_key(pass, salt, holder.key)) return failure(TextCipherError::kKeyDerivation);
    const Rijndael cipher(holder.key, kTextCipherBlockSize);

    // PKCS#7: always 1 to 32 bytes of padding, each holding the count.
    const size_t pad = kTextCipherBlockSize - plain.size() % kTextCipherBlockSize;
    // With 70 bytes of text, pad is 32 - 6 = 26 and the body is 96 bytes; with 64 bytes a whole
    // block of 32 is added.
    std::vector<uint8_t> bytes(salt.size() + iv.size() + plain.size() + pad);
    std::memcpy(bytes.data(), salt.data(), salt.size());
    std::memcpy(bytes.data() + salt.size(), iv.data(), iv.size());
    uint8_t* body = bytes.data() + salt.size() + iv.size();
    if (!plain.empty()) std::memcpy(body, plain.data(), plain.size());
    std::memset(body + plain.size(), static_cast<int>(pad), pad);

    // CBC: each block is XORed with the previous cipher block (the IV first), then encrypted.
    const uint8_t* previous = iv.data();
    for (uint8_t* block = body; block < bytes.data() + bytes.size(); block += kTextCipherBlockSize) {
        for (size_t i = 0; i < kTextCipherBlockSize; ++i) block[i] ^= previous[i];
        cipher.encrypt_block(block, block);
        // The block was encrypted in place, so this now points at cipher text, as the chain needs.
        previous = block;
    }
    return CipherResult{true, base64_encode(bytes), {}};
}

CipherResult encrypt_text(std::string_view plain, std::string_view pass) {
    TextCipherSalt salt;
    TextCipherIv iv;
    if (!text_cipher_random_bytes(salt) || !text_cipher_random_bytes(iv))
        return failure(TextCipherError::kNoRandom);
    return encrypt_text_with(plain, pass, salt, iv);
}

CipherResult decrypt_text(std::string_view base64, std::string_view pass) {
    if (base64.size() > kTextCipherMaxSize || pass.size() > kTextCipherMaxSize)
        return failure(TextCipherError::kTooLong);
    const std::optional<std::vector<uint8_t>> bytes = base64_decode(base64);
    if (!bytes) return failure(TextCipherError::kBadBase64);
    const size_t header = kTextCipherSaltSize + kTextCipherIvSize;
    if (bytes->size() < header) return failure(TextCipherError::kTooShort);
    const size_t body_size = bytes->size() - header;
    // Padding adds at least one byte, so even an empty text has one full block.
    if (body_size == 0 || body_size % kTextCipherBlockSize != 0)
        return failure(TextCipherError::kBadLength);

    TextCipherSalt salt;
    std::memcpy(salt.data(), bytes->data(), salt.size());
    const uint8_t* iv = bytes->data() + salt.size();
    const uint8_t* body = bytes->data() + header;
    KeyHolder holder;
    if (!derive_key(pass, salt, holder.key)) return failure(TextCipherError::kKeyDerivation);
    const Rijndael cipher(holder.key, kTextCipherBlockSize);

    std::string plain(body_size, '\0');
    auto* out = reinterpret_cast<uint8_t*>(plain.data());
    // Decryption writes to a separate buffer because each step still needs the previous cipher
    // block unchanged.
    const uint8_t* previous = iv;
    for (size_t at = 0; at < body_size; at += kTextCipherBlockSize) {
        cipher.decrypt_block(body + at, out + at);
        for (size_t i = 0; i < kTextCipherBlockSize; ++i) out[at + i] ^= previous[i];
        previous = body + at;
    }

    // Bad padding and bad UTF-8 give the same reason, since a wrong key shows itself only as
    // garbage.
    const auto wrong = [&plain] {
        OPENSSL_cleanse(plain.data(), plain.size());
        return failure(TextCipherError::kWrongPassPhrase);
    };
    const uint8_t pad = out[body_size - 1];
    // Checked before the loop, as a larger count could make body_size - pad wrap below zero.
    if (pad == 0 || pad > kTextCipherBlockSize) return wrong();
    for (size_t i = body_size - pad; i < body_size; ++i)
        if (out[i] != pad) return wrong();
    plain.resize(body_size - pad);
    // Garbage can end in valid padding by chance, such as a single 01 byte; this catches much of
    // what slips through.
    if (!is_utf8(plain)) return wrong();
    return CipherResult{true, std::move(plain), {}};
}
