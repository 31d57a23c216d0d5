// The HII Database protocol, and the package lists and packages that it holds.
#pragma once

#include "Flags.h"
#include "uefi/Status.h"

enum class HiiPackageType : u8 {
    All = 0x00,
    Guid = 0x01,
    Forms = 0x02,
    Strings = 0x04,
    Fonts = 0x05,
    Images = 0x06,
    SimpleFonts = 0x07,
    DevicePath = 0x08,
    KeyboardLayout = 0x09,
    Animations = 0x0A,
    End = 0xDF,
    SystemBegin = 0xE0,
    SystemEnd = 0xFF,
};

// A package list is this header, its packages, and a package of type End.
struct [[gnu::packed]] EfiHiiPackageListHeader {
    Guid packageListGuid;
    u32 packageLength;  // The whole list, this header included.
};
static_assert(sizeof(EfiHiiPackageListHeader) == 20);

struct EfiHiiPackageHeader {
    u32 length : 24;  // The whole package, this header included.
    u32 type : 8;

    constexpr HiiPackageType Type() const { return static_cast<HiiPackageType>(type); }
};
static_assert(sizeof(EfiHiiPackageHeader) == 4);
// What the length's 24 bits hold at most.
inline constexpr u32 LargestPackageLength = 0xFFFFFF;

struct [[gnu::packed]] EfiHiiGuidPackageHeader {
    EfiHiiPackageHeader header;
    Guid guid;
};
static_assert(sizeof(EfiHiiGuidPackageHeader) == 20);

// The opcodes of a form set follow the header.
struct EfiHiiFormPackageHeader {
    EfiHiiPackageHeader header;
};

// The header of the strings of one language. The language's RFC 4646 code follows, NUL-terminated in ASCII, and
// then the string blocks, from `stringInfoOffset`.
struct [[gnu::packed]] EfiHiiStringPackageHeader {
    EfiHiiPackageHeader header;
    u32 headerSize;
    u32 stringInfoOffset;
    char16_t languageWindow[16];
    StringId languageName;
};
static_assert(sizeof(EfiHiiStringPackageHeader) == 46);

// The blocks of a string package. The first string has id 1; every block that names strings advances the id.
enum class StringBlockType : u8 {
    End = 0x00,
    StringScsu = 0x10,
    StringScsuFont = 0x11,
    StringsScsu = 0x12,
    StringsScsuFont = 0x13,
    StringUcs2 = 0x14,
    StringUcs2Font = 0x15,
    StringsUcs2 = 0x16,
    StringsUcs2Font = 0x17,
    Duplicate = 0x20,
    Skip2 = 0x21,
    Skip1 = 0x22,
    Ext1 = 0x30,
    Ext2 = 0x31,
    Ext4 = 0x32,
    Font = 0x40,
};

// The glyphs of the simple font package: an 8 x 19 or 16 x 19 bitmap, a byte for each row of eight pixels.
inline constexpr usize GlyphHeight = 19;
inline constexpr usize GlyphWidth = 8;

enum class GlyphAttributes : u8 { None = 0, NonSpacing = 0x01, Wide = 0x02 };
FLAG_ENUM(GlyphAttributes);

struct EfiNarrowGlyph {
    char16_t unicodeWeight;
    GlyphAttributes attributes;
    u8 glyphColumn1[GlyphHeight];
};
static_assert(sizeof(EfiNarrowGlyph) == 22);

struct EfiWideGlyph {
    char16_t unicodeWeight;
    GlyphAttributes attributes;
    u8 glyphColumn1[GlyphHeight];
    u8 glyphColumn2[GlyphHeight];
    u8 pad[3];
};
static_assert(sizeof(EfiWideGlyph) == 44);

// The narrow glyphs follow the header, then the wide ones.
struct [[gnu::packed]] EfiHiiSimpleFontPackageHeader {
    EfiHiiPackageHeader header;
    u16 numberOfNarrowGlyphs;
    u16 numberOfWideGlyphs;
};
static_assert(sizeof(EfiHiiSimpleFontPackageHeader) == 8);

struct [[gnu::packed]] EfiHiiGlyphInfo {
    u16 width;
    u16 height;
    i16 offsetX;
    i16 offsetY;
    i16 advanceX;
};
static_assert(sizeof(EfiHiiGlyphInfo) == 10);

// The family name follows, NUL-terminated, then the glyph blocks from `glyphBlockOffset`.
struct [[gnu::packed]] EfiHiiFontPackageHeader {
    EfiHiiPackageHeader header;
    u32 headerSize;
    u32 glyphBlockOffset;
    EfiHiiGlyphInfo cell;
    u32 fontStyle;
};
static_assert(sizeof(EfiHiiFontPackageHeader) == 26);

struct [[gnu::packed]] EfiHiiImagePackageHeader {
    EfiHiiPackageHeader header;
    u32 imageInfoOffset;
    u32 paletteInfoOffset;
};
static_assert(sizeof(EfiHiiImagePackageHeader) == 12);

// A package of type DevicePath holds the device path of the driver's controller after this header.
struct EfiHiiDevicePathPackageHeader {
    EfiHiiPackageHeader header;
};

enum class HiiDatabaseNotifyType : usize { NewPack = 0x01, RemovePack = 0x02, ExportPack = 0x04, AddPack = 0x08 };
FLAG_ENUM(HiiDatabaseNotifyType);

using EfiHiiDatabaseNotify = EFI_STATUS(EFIAPI*)(HiiPackageType packageType, const Guid* packageGuid,
                                                 const EfiHiiPackageHeader* package, HiiHandle handle,
                                                 HiiDatabaseNotifyType notifyType);

struct EfiHiiKeyboardLayout;

struct EfiHiiDatabaseProtocol {
    static constexpr Guid Id = "EF9FC172-A1B2-4693-B327-6D32FC416042"_guid;

    EFI_STATUS(EFIAPI* NewPackageList)(const EfiHiiDatabaseProtocol* self, const EfiHiiPackageListHeader* packageList,
                                       EfiHandle driverHandle, HiiHandle* handle);
    EFI_STATUS(EFIAPI* RemovePackageList)(const EfiHiiDatabaseProtocol* self, HiiHandle handle);
    EFI_STATUS(EFIAPI* UpdatePackageList)(const EfiHiiDatabaseProtocol* self, HiiHandle handle,
                                          const EfiHiiPackageListHeader* packageList);
    // `bufferLength` is in bytes. A `packageGuid` is given only for packages of type Guid.
    EFI_STATUS(EFIAPI* ListPackageLists)(const EfiHiiDatabaseProtocol* self, HiiPackageType packageType,
                                         const Guid* packageGuid, usize* bufferLength, HiiHandle* handles);
    // A null handle exports every package list, one after the other.
    EFI_STATUS(EFIAPI* ExportPackageLists)(const EfiHiiDatabaseProtocol* self, HiiHandle handle, usize* bufferSize,
                                           EfiHiiPackageListHeader* buffer);
    EFI_STATUS(EFIAPI* RegisterPackageNotify)(const EfiHiiDatabaseProtocol* self, HiiPackageType packageType,
                                              const Guid* packageGuid, EfiHiiDatabaseNotify notify,
                                              HiiDatabaseNotifyType notifyType, EfiHandle* notifyHandle);
    EFI_STATUS(EFIAPI* UnregisterPackageNotify)(const EfiHiiDatabaseProtocol* self, EfiHandle notificationHandle);
    EFI_STATUS(EFIAPI* FindKeyboardLayouts)(const EfiHiiDatabaseProtocol* self, u16* keyGuidBufferLength,
                                            Guid* keyGuidBuffer);
    EFI_STATUS(EFIAPI* GetKeyboardLayout)(const EfiHiiDatabaseProtocol* self, const Guid* keyGuid,
                                          u16* keyboardLayoutLength, EfiHiiKeyboardLayout* keyboardLayout);
    EFI_STATUS(EFIAPI* SetKeyboardLayout)(const EfiHiiDatabaseProtocol* self, const Guid* keyGuid);
    EFI_STATUS(EFIAPI* GetPackageListHandle)(const EfiHiiDatabaseProtocol* self, HiiHandle packageListHandle,
                                             EfiHandle* driverHandle);
};
static_assert(sizeof(EfiHiiDatabaseProtocol) == 88);

// Installed by the firmware on an image's handle when the image carries an HII resource; the interface is the
// package list itself.
struct EfiHiiPackageListProtocol {
    static constexpr Guid Id = "6A1EE763-D47A-43B4-AABE-EF1DE2AB56FC"_guid;
};
