#pragma once
// The game's text cipher: configuration documents and the privacy text are stored with it.
// A thin face over platform/io/text_cipher, whose header describes the format.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

// What Encrypt and Decrypt throw; what() is the one-line reason ("bad Base64", "wrong pass
// phrase or bad padding", ...), so a caller logs it as it stands.
class StringCipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StringCipher {
public:
    static constexpr int Keysize = 256;  // bits, of the key and of the cipher's block
    static constexpr int DerivationIterations = 1000;

    // The Base64 cipher text of UTF-8 plainText under passPhrase, with a fresh salt and IV.
    static std::string Encrypt(const std::string& plainText, const std::string& passPhrase);
    // The plain text of cipherText; throws StringCipherError on any failure.
    static std::string Decrypt(const std::string& cipherText, const std::string& passPhrase);
    // 32 bytes from the cryptographic random source; throws StringCipherError if it fails.
    static std::array<uint8_t, Keysize / 8> Generate256BitsOfRandomEntropy();
};
