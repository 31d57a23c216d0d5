// The reference board's flash engine: a simulated flash part of 16 MiB, kept as a file on the system disk so that it
// outlives resets and can be read back. Like a product's engine it programs only images that it accepts; where a
// product checks a signature, this one checks a SHA-256 seal that the imaging program puts into each image.
#pragma once

#include <array>
#include <cstddef>

#include "core/support/Bytes.h"
#include "uefi/Status.h"

// The last bytes of a sealed ROM image: the digest of everything before them.
struct [[gnu::packed]] ImageSeal {
    char signature[8];  // "TVXSEAL1".
    u8 reserved[24];
    std::array<u8, 32> digest;
};
static_assert(sizeof(ImageSeal) == 64 && offsetof(ImageSeal, digest) == 32);

// Whether a ROM image of the flash's size carries the seal of its own contents.
bool HasSoundSeal(Bytes rom);

// Where the simulated part keeps its contents, in the root of the first fixed disk.
inline constexpr char16_t FlashFileName[] = u"FLASH.ROM";

EFI_STATUS InstallFlashEngine();
