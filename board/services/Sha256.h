// SHA-256, with which the board's flash engine checks the seal of a firmware image and its hash service answers the
// Secure Boot key status.
#pragma once

#include <array>

#include "core/support/Bytes.h"

using Sha256Digest = std::array<u8, 32>;

// A digest of data that arrives in pieces.
class Sha256Hash {
public:
    void Add(Bytes data);
    Sha256Digest Finish();

private:
    std::array<u32, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<u8, 64> block_{};
    usize filled_ = 0;
    u64 total_ = 0;
};

Sha256Digest Sha256(Bytes data);
