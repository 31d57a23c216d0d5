// The HII String protocol: the strings of a package list, by id and language.
#pragma once

#include "uefi/Status.h"

struct EfiFontInfo;

struct EfiHiiStringProtocol {
    static constexpr Guid Id = "0FD96974-23AA-4CDC-B9CB-98D17750322A"_guid;

    // Adds the string to the language's package, which it creates, with `languageName`, if there is none.
    EFI_STATUS(EFIAPI* NewString)(const EfiHiiStringProtocol* self, HiiHandle packageList, StringId* id,
                                  const char* language, const char16_t* languageName, const char16_t* string,
                                  const EfiFontInfo* stringFontInfo);
    // `size` is in bytes, the NUL included. EFI_INVALID_LANGUAGE when the list has no strings in `language`.
    EFI_STATUS(EFIAPI* GetString)(const EfiHiiStringProtocol* self, const char* language, HiiHandle packageList,
                                  StringId id, char16_t* string, usize* size, EfiFontInfo** stringFontInfo);
    EFI_STATUS(EFIAPI* SetString)(const EfiHiiStringProtocol* self, HiiHandle packageList, StringId id,
                                  const char* language, const char16_t* string, const EfiFontInfo* stringFontInfo);
    // The languages as one ASCII list separated by ';'. `size` is in bytes, the NUL included.
    EFI_STATUS(EFIAPI* GetLanguages)(const EfiHiiStringProtocol* self, HiiHandle packageList, char* languages,
                                     usize* size);
    EFI_STATUS(EFIAPI* GetSecondaryLanguages)(const EfiHiiStringProtocol* self, HiiHandle packageList,
                                              const char* primaryLanguage, char* secondaryLanguages, usize* size);
};
static_assert(sizeof(EfiHiiStringProtocol) == 40);
