// The Unicode Collation2 protocol: case-insensitive comparison and FAT names, in RFC 4646 languages.
#pragma once

#include "uefi/Types.h"

struct EfiUnicodeCollationProtocol {
    static constexpr Guid Id = "A4C751FC-23AE-4C3E-92E9-4964CF63F349"_guid;
    // The older protocol, with the same functions, in ISO 639-2 languages.
    static constexpr Guid OlderId = "1D85CD7F-F43D-11D2-9A0C-0090273FC14D"_guid;

    // Below zero, zero or above zero, as for strcmp.
    i64(EFIAPI* StriColl)(EfiUnicodeCollationProtocol* self, const char16_t* first, const char16_t* second);
    // '*', '?' and "[a-z]" as in file names.
    bool(EFIAPI* MetaiMatch)(EfiUnicodeCollationProtocol* self, const char16_t* string, const char16_t* pattern);
    void(EFIAPI* StrLwr)(EfiUnicodeCollationProtocol* self, char16_t* string);
    void(EFIAPI* StrUpr)(EfiUnicodeCollationProtocol* self, char16_t* string);
    void(EFIAPI* FatToStr)(EfiUnicodeCollationProtocol* self, usize fatSize, const char* fat, char16_t* string);
    // True when a character had to be replaced.
    bool(EFIAPI* StrToFat)(EfiUnicodeCollationProtocol* self, const char16_t* string, usize fatSize, char* fat);
    const char* supportedLanguages;
};
static_assert(sizeof(EfiUnicodeCollationProtocol) == 56);
