// The Simple Text Output protocol: a grid of character cells with a colour attribute.
#pragma once

#include "uefi/Status.h"

// An attribute is a foreground colour, and a background colour (the first eight only) shifted by four.
enum class TextColor : u8 {
    Black = 0x00,
    Blue = 0x01,
    Green = 0x02,
    Cyan = 0x03,
    Red = 0x04,
    Magenta = 0x05,
    Brown = 0x06,
    LightGray = 0x07,
    DarkGray = 0x08,
    LightBlue = 0x09,
    LightGreen = 0x0A,
    LightCyan = 0x0B,
    LightRed = 0x0C,
    LightMagenta = 0x0D,
    Yellow = 0x0E,
    White = 0x0F,
};

constexpr usize TextAttribute(TextColor foreground, TextColor background)
{
    return static_cast<usize>(foreground) | (static_cast<usize>(background) << 4);
}
// Light grey on black, what a console starts with.
inline constexpr usize PlainTextAttribute = TextAttribute(TextColor::LightGray, TextColor::Black);

struct EfiSimpleTextOutputMode {
    i32 maxMode;
    i32 mode;
    i32 attribute;
    i32 cursorColumn;
    i32 cursorRow;
    bool cursorVisible;
};
static_assert(sizeof(EfiSimpleTextOutputMode) == 24);

struct EfiSimpleTextOutputProtocol {
    static constexpr Guid Id = "387477C2-69C7-11D2-8E39-00A0C969723B"_guid;

    EFI_STATUS(EFIAPI* Reset)(EfiSimpleTextOutputProtocol* self, bool extendedVerification);
    EFI_STATUS(EFIAPI* OutputString)(EfiSimpleTextOutputProtocol* self, const char16_t* string);
    EFI_STATUS(EFIAPI* TestString)(EfiSimpleTextOutputProtocol* self, const char16_t* string);
    EFI_STATUS(EFIAPI* QueryMode)(EfiSimpleTextOutputProtocol* self, usize mode, usize* columns, usize* rows);
    EFI_STATUS(EFIAPI* SetMode)(EfiSimpleTextOutputProtocol* self, usize mode);
    EFI_STATUS(EFIAPI* SetAttribute)(EfiSimpleTextOutputProtocol* self, usize attribute);
    EFI_STATUS(EFIAPI* ClearScreen)(EfiSimpleTextOutputProtocol* self);
    EFI_STATUS(EFIAPI* SetCursorPosition)(EfiSimpleTextOutputProtocol* self, usize column, usize row);
    EFI_STATUS(EFIAPI* EnableCursor)(EfiSimpleTextOutputProtocol* self, bool visible);
    EfiSimpleTextOutputMode* mode;
};
static_assert(sizeof(EfiSimpleTextOutputProtocol) == 80);
