// The HII Font protocol: glyphs, and strings drawn into a bitmap or onto the screen.
#pragma once

#include "Flags.h"
#include "uefi/GraphicsOutput.h"

enum class FontStyle : u32 {
    Normal = 0x00000000,
    Bold = 0x00000001,
    Italic = 0x00000002,
    Emboss = 0x00010000,
    Outline = 0x00020000,
    Shadow = 0x00040000,
    Underline = 0x00080000,
    DoubleUnderline = 0x00100000,
};
FLAG_ENUM(FontStyle);

// The font's name follows, NUL-terminated.
struct EfiFontInfo {
    FontStyle fontStyle;
    u16 fontSize;
    char16_t fontName[1];
};
static_assert(sizeof(EfiFontInfo) == 8 && offsetof(EfiFontInfo, fontName) == 6);

// Which fields of the display information to take from the system's default font instead.
enum class FontInfoMask : u32 {
    None = 0,
    SystemFont = 0x00000001,
    SystemSize = 0x00000002,
    SystemStyle = 0x00000004,
    SystemForeground = 0x00000010,
    SystemBackground = 0x00000020,
    Resize = 0x00001000,
    Restyle = 0x00002000,
    AnyFont = 0x00010000,
    AnySize = 0x00020000,
    AnyStyle = 0x00040000,
};
FLAG_ENUM(FontInfoMask);

struct EfiFontDisplayInfo {
    EfiGraphicsOutputBltPixel foregroundColor;
    EfiGraphicsOutputBltPixel backgroundColor;
    FontInfoMask fontInfoMask;
    EfiFontInfo fontInfo;
};
static_assert(sizeof(EfiFontDisplayInfo) == 20 && offsetof(EfiFontDisplayInfo, fontInfo) == 12);

// A bitmap of pixels, or the screen itself when drawing goes straight to it.
struct EfiImageOutput {
    u16 width;
    u16 height;
    union {
        EfiGraphicsOutputBltPixel* bitmap;
        EfiGraphicsOutputProtocol* screen;
    } image;
};
static_assert(sizeof(EfiImageOutput) == 16);

enum class HiiOutFlags : u32 {
    None = 0,
    Clip = 0x00000001,
    Wrap = 0x00000002,
    ClipCleanY = 0x00000004,
    ClipCleanX = 0x00000008,
    Transparent = 0x00000010,
    IgnoreIfNoGlyph = 0x00000020,
    IgnoreLineBreak = 0x00000040,
    DirectToScreen = 0x00000080,
};
FLAG_ENUM(HiiOutFlags);

// Where each line of a drawn string begins and ends.
struct EfiHiiRowInfo {
    usize startIndex;
    usize endIndex;
    usize lineHeight;
    usize lineWidth;
    usize baselineOffset;
};
static_assert(sizeof(EfiHiiRowInfo) == 40);

using EfiFontHandle = void*;

struct EfiHiiFontProtocol {
    static constexpr Guid Id = "E9CA4775-8657-47FC-97E7-7ED65A084324"_guid;

    // With a null `*blt` the firmware allocates the bitmap, which the caller frees along with `rowInfoArray`.
    EFI_STATUS(EFIAPI* StringToImage)(const EfiHiiFontProtocol* self, HiiOutFlags flags, const char16_t* string,
                                      const EfiFontDisplayInfo* stringInfo, EfiImageOutput** blt, usize x, usize y,
                                      EfiHiiRowInfo** rowInfoArray, usize* rowInfoArraySize, usize* columnInfoArray);
    EFI_STATUS(EFIAPI* StringIdToImage)(const EfiHiiFontProtocol* self, HiiOutFlags flags, HiiHandle packageList,
                                        StringId id, const char* language, const EfiFontDisplayInfo* stringInfo,
                                        EfiImageOutput** blt, usize x, usize y, EfiHiiRowInfo** rowInfoArray,
                                        usize* rowInfoArraySize, usize* columnInfoArray);
    // EFI_WARN_UNKNOWN_GLYPH when the font has no glyph for the character and a replacement was drawn.
    EFI_STATUS(EFIAPI* GetGlyph)(const EfiHiiFontProtocol* self, char16_t character,
                                 const EfiFontDisplayInfo* stringInfo, EfiImageOutput** blt, usize* baseline);
    EFI_STATUS(EFIAPI* GetFontInfo)(const EfiHiiFontProtocol* self, EfiFontHandle* fontHandle,
                                    const EfiFontDisplayInfo* stringInfoIn, EfiFontDisplayInfo** stringInfoOut,
                                    const char16_t* string);
};
static_assert(sizeof(EfiHiiFontProtocol) == 32);
