/*
 * Turns the platform cipher's result-or-error values into plain strings and exceptions, so callers
 * need no check after each call.
 */
#include "ads/StringCipher.h"

#include "platform/io/text_cipher.h"

// Keysize counts bits and the platform constants count bytes: 256 / 8 = 32.
static_assert(StringCipher::Keysize / 8 == kTextCipherKeySize &&
              StringCipher::Keysize / 8 == kTextCipherBlockSize);
static_assert(StringCipher::DerivationIterations == kTextCipherIterations);

std::string StringCipher::Encrypt(const std::string& plainText, const std::string& passPhrase) {
    CipherResult result = encrypt_text(plainText, passPhrase);
    if (!result) throw StringCipherError(result.error);
    // text is a member of a local, which return alone would copy; the move hands its buffer over.
    return std::move(result.text);
}

std::string StringCipher::Decrypt(const std::string& cipherText, const std::string& passPhrase) {
    CipherResult result = decrypt_text(cipherText, passPhrase);
    if (!result) throw StringCipherError(result.error);
    return std::move(result.text);
}

std::array<uint8_t, StringCipher::Keysize / 8> StringCipher::Generate256BitsOfRandomEntropy() {
    std::array<uint8_t, Keysize / 8> bytes{};
    if (!text_cipher_random_bytes(bytes)) throw StringCipherError(TextCipherError::kNoRandom);
    return bytes;
}
