#pragma once
// The Rijndael block cipher for every block and key size of its definition: 128, 192 or 256
// bits each. The text cipher uses a 256-bit block with a 256-bit key (14 rounds); AES is the
// 128-bit block, which is what maintained crypto libraries offer, hence this one.
//
// One block at a time, no mode and no padding: callers chain blocks themselves.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class Rijndael {
public:
    static constexpr size_t kMaxBlockSize = 32;  // bytes

    // 16, 24 and 32 bytes are the sizes the cipher is defined for, for blocks and keys alike.
    static bool valid_size(size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

    // key.size() and block_size must be valid sizes; anything else leaves a cipher whose
    // ok() is false and whose block operations do nothing.
    Rijndael(std::span<const uint8_t> key, size_t block_size);
    ~Rijndael();  // clears the round keys
    Rijndael(const Rijndael&) = delete;
    Rijndael& operator=(const Rijndael&) = delete;

    bool ok() const { return rounds_ != 0; }
    size_t block_size() const { return 4 * columns_; }
    int rounds() const { return rounds_; }

    // One block of block_size() bytes from in to out; in and out may be the same buffer.
    void encrypt_block(const uint8_t* in, uint8_t* out) const;
    void decrypt_block(const uint8_t* in, uint8_t* out) const;

private:
    size_t columns_ = 0;  // block size in 32-bit words
    int rounds_ = 0;
    // Every round key, one after the other, as bytes in state order. The largest schedule
    // is 15 round keys of 32 bytes.
    std::array<uint8_t, 15 * kMaxBlockSize> round_keys_{};
};
