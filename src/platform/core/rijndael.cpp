#include "platform/core/rijndael.h"

#include <algorithm>
#include <cstring>

namespace {

// Arithmetic in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1, the field the cipher is built on.
constexpr uint8_t xtime(uint8_t a) {
    return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
}

constexpr uint8_t gf_mul(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b) {
        if (b & 1) product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

// The multiplicative inverse, a^254; zero maps to zero.
constexpr uint8_t gf_inverse(uint8_t a) {
    uint8_t result = 1;
    uint8_t power = a;
    for (int exponent = 254; exponent; exponent >>= 1) {
        if (exponent & 1) result = gf_mul(result, power);
        power = gf_mul(power, power);
    }
    return a ? result : 0;
}

constexpr uint8_t rotl8(uint8_t a, int n) {
    return static_cast<uint8_t>((a << n) | (a >> (8 - n)));
}

struct Tables {
    std::array<uint8_t, 256> sbox{};
    std::array<uint8_t, 256> inverse_sbox{};
    // Products used by MixColumns and its inverse.
    std::array<uint8_t, 256> mul2{}, mul3{}, mul9{}, mul11{}, mul13{}, mul14{};
};

// The S-box is the field inverse followed by the affine map b + (b<<<1) + (b<<<2) + (b<<<3)
// + (b<<<4) + 0x63; built at compile time from that definition.
constexpr Tables make_tables() {
    Tables t;
    for (int i = 0; i < 256; ++i) {
        const uint8_t a = static_cast<uint8_t>(i);
        const uint8_t b = gf_inverse(a);
        const uint8_t s = b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63;
        t.sbox[a] = s;
        t.inverse_sbox[s] = a;
        t.mul2[a] = gf_mul(a, 2);
        t.mul3[a] = gf_mul(a, 3);
        t.mul9[a] = gf_mul(a, 9);
        t.mul11[a] = gf_mul(a, 11);
        t.mul13[a] = gf_mul(a, 13);
        t.mul14[a] = gf_mul(a, 14);
    }
    return t;
}

constexpr Tables kTables = make_tables();
static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xed);

// How far row r of the state rotates left in ShiftRows, by block size in words (4, 6, 8).
constexpr int shift_of(size_t columns, int row) {
    if (row == 0) return 0;
    if (columns == 8) return row == 1 ? 1 : row == 2 ? 3 : 4;
    return row;
}

// The state is the block as bytes, column after column: byte 4c + r is row r of column c.
void add_round_key(uint8_t* state, const uint8_t* key, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) state[i] ^= key[i];
}

void sub_bytes(uint8_t* state, size_t bytes, const std::array<uint8_t, 256>& box) {
    for (size_t i = 0; i < bytes; ++i) state[i] = box[state[i]];
}

// Rotates each row left by its shift (inverse: right), using a copy of the row.
void shift_rows(uint8_t* state, size_t columns, bool inverse) {
    uint8_t row[8];
    for (int r = 1; r < 4; ++r) {
        const size_t shift = static_cast<size_t>(shift_of(columns, r));
        for (size_t c = 0; c < columns; ++c) row[c] = state[4 * c + r];
        for (size_t c = 0; c < columns; ++c) {
            const size_t from = inverse ? (c + columns - shift) % columns : (c + shift) % columns;
            state[4 * c + r] = row[from];
        }
    }
}

void mix_columns(uint8_t* state, size_t columns) {
    const Tables& t = kTables;
    for (size_t c = 0; c < columns; ++c) {
        uint8_t* col = state + 4 * c;
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = t.mul2[a0] ^ t.mul3[a1] ^ a2 ^ a3;
        col[1] = a0 ^ t.mul2[a1] ^ t.mul3[a2] ^ a3;
        col[2] = a0 ^ a1 ^ t.mul2[a2] ^ t.mul3[a3];
        col[3] = t.mul3[a0] ^ a1 ^ a2 ^ t.mul2[a3];
    }
}

void inverse_mix_columns(uint8_t* state, size_t columns) {
    const Tables& t = kTables;
    for (size_t c = 0; c < columns; ++c) {
        uint8_t* col = state + 4 * c;
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = t.mul14[a0] ^ t.mul11[a1] ^ t.mul13[a2] ^ t.mul9[a3];
        col[1] = t.mul9[a0] ^ t.mul14[a1] ^ t.mul11[a2] ^ t.mul13[a3];
        col[2] = t.mul13[a0] ^ t.mul9[a1] ^ t.mul14[a2] ^ t.mul11[a3];
        col[3] = t.mul11[a0] ^ t.mul13[a1] ^ t.mul9[a2] ^ t.mul14[a3];
    }
}

// Wipes memory that held key material; the volatile writes are not optimised away.
void wipe(void* data, size_t bytes) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) p[i] = 0;
}

}  // namespace

Rijndael::Rijndael(std::span<const uint8_t> key, size_t block_size) {
    if (!valid_size(key.size()) || !valid_size(block_size)) return;
    columns_ = block_size / 4;
    const size_t key_words = key.size() / 4;
    rounds_ = static_cast<int>(std::max(columns_, key_words)) + 6;

    // Key expansion: the key's own words, then each word is the word one key length back
    // XOR the previous word, which at every key length is rotated, substituted and given
    // the round constant (and for keys above 192 bits substituted halfway as well).
    const size_t total_words = columns_ * static_cast<size_t>(rounds_ + 1);
    uint8_t* w = round_keys_.data();
    std::memcpy(w, key.data(), key.size());
    uint8_t round_constant = 0x01;
    for (size_t i = key_words; i < total_words; ++i) {
        uint8_t temp[4];
        std::memcpy(temp, w + 4 * (i - 1), 4);
        if (i % key_words == 0) {
            const uint8_t first = temp[0];
            temp[0] = kTables.sbox[temp[1]] ^ round_constant;
            temp[1] = kTables.sbox[temp[2]];
            temp[2] = kTables.sbox[temp[3]];
            temp[3] = kTables.sbox[first];
            round_constant = xtime(round_constant);
        } else if (key_words > 6 && i % key_words == 4) {
            for (uint8_t& b : temp) b = kTables.sbox[b];
        }
        for (int b = 0; b < 4; ++b) w[4 * i + b] = w[4 * (i - key_words) + b] ^ temp[b];
    }
}

Rijndael::~Rijndael() { wipe(round_keys_.data(), round_keys_.size()); }

void Rijndael::encrypt_block(const uint8_t* in, uint8_t* out) const {
    if (!ok()) return;
    const size_t bytes = block_size();
    uint8_t state[kMaxBlockSize];
    std::memcpy(state, in, bytes);
    const uint8_t* key = round_keys_.data();
    add_round_key(state, key, bytes);
    for (int round = 1; round <= rounds_; ++round) {
        sub_bytes(state, bytes, kTables.sbox);
        shift_rows(state, columns_, false);
        if (round != rounds_) mix_columns(state, columns_);
        add_round_key(state, key + bytes * static_cast<size_t>(round), bytes);
    }
    std::memcpy(out, state, bytes);
    wipe(state, sizeof state);
}

void Rijndael::decrypt_block(const uint8_t* in, uint8_t* out) const {
    if (!ok()) return;
    const size_t bytes = block_size();
    uint8_t state[kMaxBlockSize];
    std::memcpy(state, in, bytes);
    const uint8_t* key = round_keys_.data();
    add_round_key(state, key + bytes * static_cast<size_t>(rounds_), bytes);
    for (int round = rounds_ - 1; round >= 0; --round) {
        shift_rows(state, columns_, true);
        sub_bytes(state, bytes, kTables.inverse_sbox);
        add_round_key(state, key + bytes * static_cast<size_t>(round), bytes);
        if (round != 0) inverse_mix_columns(state, columns_);
    }
    std::memcpy(out, state, bytes);
    wipe(state, sizeof state);
}
