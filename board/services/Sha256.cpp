#include "board/services/Sha256.h"

#include <bit>

namespace {

constexpr std::array<u32, 64> RoundConstants{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

void Compress(std::array<u32, 8>& state, const u8* block)
{
    std::array<u32, 64> w{};
    for (usize i = 0; i < 16; ++i)
        w[i] =
            (u32{block[4 * i]} << 24) | (u32{block[4 * i + 1]} << 16) | (u32{block[4 * i + 2]} << 8) | block[4 * i + 3];
    for (usize i = 16; i < 64; ++i) {
        const u32 s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const u32 s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    auto [a, b, c, d, e, f, g, h] = state;
    for (usize i = 0; i < 64; ++i) {
        const u32 t1 = h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                       RoundConstants[i] + w[i];
        const u32 t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const std::array<u32, 8> added{a, b, c, d, e, f, g, h};
    for (usize i = 0; i < 8; ++i)
        state[i] += added[i];
}

}  // namespace

void Sha256Hash::Add(Bytes data)
{
    total_ += data.size();
    usize at = 0;
    // Whole blocks are compressed where they lie; only the pieces around them are gathered.
    while (at < data.size()) {
        if (filled_ == 0 && data.size() - at >= block_.size()) {
            Compress(state_, data.data() + at);
            at += block_.size();
            continue;
        }
        block_[filled_++] = data[at++];
        if (filled_ == block_.size()) {
            Compress(state_, block_.data());
            filled_ = 0;
        }
    }
}

Sha256Digest Sha256Hash::Finish()
{
    const u64 bits = total_ * 8;
    std::array<u8, 128> tail{};
    for (usize i = 0; i < filled_; ++i)
        tail[i] = block_[i];
    tail[filled_] = 0x80;
    const usize tailSize = filled_ < 56 ? 64 : 128;
    for (usize i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<u8>(bits >> (8 * i));
    for (usize at = 0; at < tailSize; at += 64)
        Compress(state_, tail.data() + at);
    Sha256Digest digest{};
    for (usize i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<u8>(state_[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

Sha256Digest Sha256(Bytes data)
{
    Sha256Hash hash;
    hash.Add(data);
    return hash.Finish();
}
