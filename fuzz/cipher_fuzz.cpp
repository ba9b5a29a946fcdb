// libFuzzer target: the text cipher's decrypt (decrypt_text) and its Base64 reader. The
// input's first byte is the pass phrase's length (0 to 32), then the pass phrase, then the
// cipher text. Whatever comes: Base64 that decodes writes back to text that decodes to the
// same bytes and matches it but for the unused bits of its last letter (the reader takes
// those as any writer left them, as RFC 4648 allows), and a decrypt either gives UTF-8
// text or fails with one of the known reasons.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/io/text_cipher.h"

namespace {
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "cipher fuzz: %s\n", what);
    std::abort();
}

bool utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

bool known_reason(const std::string& error) {
    using namespace TextCipherError;
    for (const char* reason : {kBadBase64, kTooShort, kBadLength, kWrongPassPhrase, kNotUtf8, kTooLong, kKeyDerivation})
        if (error == reason) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t pass_size = std::min<size_t>(data[0] % 33, size - 1);
    const std::string_view pass(reinterpret_cast<const char*>(data + 1), pass_size);
    const std::string_view text(reinterpret_cast<const char*>(data + 1 + pass_size), size - 1 - pass_size);

    if (const auto bytes = base64_decode(text)) {
        std::string compact;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
        const std::string written = base64_encode(*bytes);
        const size_t last_group = written.size() < 4 ? 0 : written.size() - 4;
        if (written.size() != compact.size() || written.compare(0, last_group, compact, 0, last_group) != 0)
            fail("Base64 does not write back to what was read");
        if (base64_decode(written) != bytes) fail("Base64 written back reads as other bytes");
    }
    const CipherResult result = decrypt_text(text, pass);
    if (result.ok && !utf8(result.text)) fail("a decrypted text that is not UTF-8");
    if (!result.ok && !known_reason(result.error)) fail("a failure without a known reason");
    return 0;
}
