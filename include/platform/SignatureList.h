// The platform's hash service, with which the Secure Boot key status recognises known certificates.
#pragma once

#include "uefi/Status.h"

inline constexpr Guid HashAlgorithmSha256Guid = "51AA59DE-FDF2-4EA3-BC63-875FB7842EE9"_guid;

struct SignatureListProtocol {
    static constexpr Guid Id = "5F87BA17-957D-433D-9E15-C0E7C8798899"_guid;

    EFI_STATUS(EFIAPI* Reserved0)(SignatureListProtocol* self);
    EFI_STATUS(EFIAPI* Reserved1)(SignatureListProtocol* self);
    // Hashes `count` pieces of data, given as arrays of addresses and lengths, into `digest` (32 bytes for SHA-256).
    EFI_STATUS(EFIAPI* Hash)(SignatureListProtocol* self, const Guid* algorithm, usize count, const u8* const* data,
                             const usize* length, u8* digest);
};
static_assert(sizeof(SignatureListProtocol) == 24);
