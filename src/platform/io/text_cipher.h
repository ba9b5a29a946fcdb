#pragma once
// The text cipher of the configuration documents and the privacy text.
//
// A cipher text is the standard Base64 (with padding) of salt (32 bytes), IV (32 bytes) and
// the cipher text. The key is PBKDF2-HMAC-SHA1 of the pass phrase's bytes with the salt,
// 1000 iterations, 32 bytes; the cipher is Rijndael with a 256-bit block and key in CBC mode
// with PKCS#7 padding. The plain text is UTF-8.
//
// There is no authentication tag in this format: a wrong pass phrase is noticed only as bad
// padding or as decrypted bytes that are not UTF-8, which together catch all but a vanishing
// share of cases. Every failure is a result with a one-line reason, never a crash.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kTextCipherSaltSize = 32;
inline constexpr size_t kTextCipherIvSize = 32;
inline constexpr size_t kTextCipherBlockSize = 32;
inline constexpr size_t kTextCipherKeySize = 32;
inline constexpr int kTextCipherIterations = 1000;
// Longest text either direction takes; far above any document, and within OpenSSL's int sizes.
inline constexpr size_t kTextCipherMaxSize = size_t{1} << 28;

// The reasons a call fails, exactly as reported.
namespace TextCipherError {
inline constexpr const char* kBadBase64 = "bad Base64";
inline constexpr const char* kTooShort = "text shorter than salt and IV";
inline constexpr const char* kBadLength = "cipher text empty or not a whole number of blocks";
inline constexpr const char* kWrongPassPhrase = "wrong pass phrase or bad padding";
inline constexpr const char* kNotUtf8 = "plain text is not UTF-8";
inline constexpr const char* kTooLong = "text too long";
inline constexpr const char* kNoRandom = "no random bytes available";
inline constexpr const char* kKeyDerivation = "key derivation failed";
}  // namespace TextCipherError

struct CipherResult {
    bool ok = false;
    std::string text;   // the cipher text or plain text when ok
    std::string error;  // one of TextCipherError's reasons when not ok

    explicit operator bool() const { return ok; }
};

using TextCipherSalt = std::array<uint8_t, kTextCipherSaltSize>;
using TextCipherIv = std::array<uint8_t, kTextCipherIvSize>;

// Encrypts UTF-8 plain text under pass with a fresh random salt and IV.
CipherResult encrypt_text(std::string_view plain, std::string_view pass);
// The same with a given salt and IV: for tests and reproducible files only, since a salt or
// IV used twice under one pass phrase shows which texts begin alike.
CipherResult encrypt_text_with(std::string_view plain, std::string_view pass,
                               const TextCipherSalt& salt, const TextCipherIv& iv);
// Decrypts a cipher text made by encrypt_text (or any tool writing the same format).
// Whitespace in the Base64 text (line breaks, a final newline) is ignored.
CipherResult decrypt_text(std::string_view base64, std::string_view pass);

// The format's pieces, for tools and tests.
// Fills out from the operating system's cryptographic random source; false if it can't.
bool text_cipher_random_bytes(std::span<uint8_t> out);
// Standard Base64 with padding, no line breaks.
std::string base64_encode(std::span<const uint8_t> bytes);
// Strict standard Base64: whitespace is skipped; any other character outside the alphabet,
// a length that is not a multiple of four, or "=" anywhere but the last two places fails.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);
