#include "board/services/SignatureList.h"

#include <array>
#include <bit>

#include "core/support/Protocols.h"
#include "platform/SignatureList.h"

namespace {

constexpr std::array<u32, 64> RoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

class Sha256 {
public:
    void Add(const u8* data, usize length)
    {
        for (usize i = 0; i < length; ++i) {
            block_[filled_++] = data[i];
            if (filled_ == block_.size())
                Compress();
        }
        total_ += length;
    }

    std::array<u8, 32> Finish()
    {
        const u64 bits = total_ * 8;
        const u8 one = 0x80;
        Add(&one, 1);
        const u8 zero = 0;
        while (filled_ != 56)
            Add(&zero, 1);
        for (int shift = 56; shift >= 0; shift -= 8) {
            const u8 byte = static_cast<u8>(bits >> shift);
            Add(&byte, 1);
        }
        std::array<u8, 32> digest{};
        for (usize i = 0; i < 8; ++i)
            for (usize b = 0; b < 4; ++b)
                digest[i * 4 + b] = static_cast<u8>(state_[i] >> (24 - 8 * b));
        return digest;
    }

private:
    void Compress()
    {
        std::array<u32, 64> w{};
        for (usize i = 0; i < 16; ++i)
            w[i] = u32{block_[4 * i]} << 24 | u32{block_[4 * i + 1]} << 16 | u32{block_[4 * i + 2]} << 8 |
                   block_[4 * i + 3];
        for (usize i = 16; i < 64; ++i) {
            const u32 s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const u32 s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        auto v = state_;
        for (usize i = 0; i < 64; ++i) {
            const u32 s1 = std::rotr(v[4], 6) ^ std::rotr(v[4], 11) ^ std::rotr(v[4], 25);
            const u32 choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const u32 t1 = v[7] + s1 + choice + RoundConstants[i] + w[i];
            const u32 s0 = std::rotr(v[0], 2) ^ std::rotr(v[0], 13) ^ std::rotr(v[0], 22);
            const u32 majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const u32 t2 = s0 + majority;
            v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        for (usize i = 0; i < 8; ++i)
            state_[i] += v[i];
        filled_ = 0;
    }

    std::array<u32, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<u8, 64> block_{};
    usize filled_ = 0;
    u64 total_ = 0;
};

EFI_STATUS EFIAPI Reserved(SignatureListProtocol*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI Hash(SignatureListProtocol*, const Guid* algorithm, usize count, const u8* const* data,
                       const usize* length, u8* digest)
{
    if (!algorithm || !data || !length || !digest)
        return EFI_INVALID_PARAMETER;
    if (*algorithm != HashAlgorithmSha256Guid)
        return EFI_UNSUPPORTED;
    Sha256 hash;
    for (usize i = 0; i < count; ++i)
        hash.Add(data[i], length[i]);
    const auto result = hash.Finish();
    for (usize i = 0; i < result.size(); ++i)
        digest[i] = result[i];
    return EFI_SUCCESS;
}

constinit SignatureListProtocol service{Reserved, Reserved, Hash};

}  // namespace

EFI_STATUS InstallSignatureList()
{
    return InstallProtocolOnce(service);
}
