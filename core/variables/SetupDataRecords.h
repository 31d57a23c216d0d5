// The records of the compiled setup data, as the imaging program stores them and as every other part of the engine
// reads them. The forms of other drivers are parsed into records of the same shapes, so these layouts are shared by
// the stored format and the run-time lists.
#pragma once

#include "Flags.h"
#include "uefi/RuntimeServices.h"

struct [[gnu::packed]] SetupDataHeader {
    std::array<u8, 20> build;  // Ours to fill; the engine does not read it.
    Guid staticFormSet;        // The form set under which the static pages are published.
    u32 reserved;
    // Offsets from the first byte of the blob.
    u32 configurationBlock;
    u32 pageList;
    u32 controlArea;
    u32 variableList;
    u32 packageChecks;
    u32 specialControls;  // Also where the package checks end.
    u32 formSetList;
};
static_assert(sizeof(SetupDataHeader) == 68);
static_assert(offsetof(SetupDataHeader, pageList) == 44 && offsetof(SetupDataHeader, formSetList) == 64);

struct [[gnu::packed]] FormSetGuidEntry {
    Guid guid;
    u16 formSetClass;
    u16 subclass;
};
static_assert(sizeof(FormSetGuidEntry) == 20);

// What the forms package of a form set must look like for its compiled records to be taken over.
struct [[gnu::packed]] PackageCheckEntry {
    u32 formsPackageLength;
    u32 reserved;
};
static_assert(sizeof(PackageCheckEntry) == 8);

enum class PageFlags : u32 {
    None = 0,
    Hidden = 0x01,      // Only reached through a reference, never shown by itself.
    EscapeOnly = 0x04,  // Only Esc reaches the function keys.
    Modal = 0x10,
    SpecialClass = 0x20,
    FromFormMap = 0x40,
};
FLAG_ENUM(PageFlags);

// The head of a page; the offsets of its controls, from the start of the control area, follow it in display order.
struct [[gnu::packed]] SetupPageRecord {
    HiiHandle package;  // Null for a page that the walks over all pages skip.
    u16 formSetIndex;
    u16 formId;
    u16 reserved1;
    StringId title;
    u16 pageId;  // The page's own index in the page list.
    u16 parentPageId;
    PageFlags flags;
    u32 reserved2;
    u32 controlCount;
};
static_assert(sizeof(SetupPageRecord) == 32);
static_assert(offsetof(SetupPageRecord, pageId) == 16 && offsetof(SetupPageRecord, controlCount) == 28);

enum class ControlFlags : u32 {
    None = 0,
    Valid = 0x01,
    ResetRequired = 0x08,
    Locked = 0x10,
    CallsDriver = 0x20,
    DefaultFromExpression = 0x40,
    Refreshed = 0x10000,
    ValueFromFormMap = 0x20000,  // The question's scope maps its value on a page of a FORM_MAP.
};
FLAG_ENUM(ControlFlags);
// Bits 8 to 15 of a control's flags hold its refresh count.
inline constexpr u32 RefreshCountShift = 8;

inline constexpr u16 NoPage = 0xFFFF;

// The head of a control. Its values follow: the manufacturing default, the standard default, then the extra
// defaults, each a default-store id and a value.
struct [[gnu::packed]] SetupControlRecord {
    HiiHandle package;  // Null in the stored data; at run time null marks a free slot.
    u32 variableIndex;
    u16 questionId;
    StringId devicePath;  // Of a VARSTORE_DEVICE opcode in the question's scope.
    u8 extraDefaultCount;
    u8 reserved1;
    u16 refQuestionId;
    u16 controlType;  // The low 12 bits are the kind of control.
    u16 pageId;
    u16 refPageIndex;  // NoPage unless the control refers to a page.
    u16 reserved2;
    ControlFlags flags;
    u32 help;  // A string id in the low 16 bits.
    u32 opcodeCount;
    // Stored as offsets into the form set's IFR, at run time the addresses of the opcodes.
    u64 question;
    u64 condition;
    u16 width;
    u16 valueWidth;  // The copy of the width that is read.
    u32 prompt;      // A string id in the low 16 bits.
};
static_assert(sizeof(SetupControlRecord) == 64);
static_assert(offsetof(SetupControlRecord, flags) == 28 && offsetof(SetupControlRecord, question) == 40);
static_assert(offsetof(SetupControlRecord, valueWidth) == 58);

// An extra default's store id, before its value.
inline constexpr usize DefaultStoreIdSize = sizeof(u16);

constexpr usize ControlRecordSize(u16 width, u8 extraDefaults)
{
    return sizeof(SetupControlRecord) + 2 * usize{width} + usize{extraDefaults} * (DefaultStoreIdSize + usize{width});
}

enum class VariableFlags : u32 {
    None = 0,
    ReadOnly = 0x2,
    CacheOnly = 0x4,  // Lives only in the cache.
    EfiVarstore = 0x1000,
    NameValueVarstore = 0x2000,
};
FLAG_ENUM(VariableFlags);

inline constexpr usize VariableNameLength = 40;

struct [[gnu::packed]] SetupVariableRecord {
    Guid guid;
    std::array<char16_t, VariableNameLength> name;  // NUL-terminated.
    VariableAttributes attributes;                  // None until the variable is first read.
    u32 varstoreId;
    VariableFlags flags;
    u32 reserved1;
    HiiHandle package;
    u16 size;
    std::array<u8, 6> reserved2;
};
static_assert(sizeof(SetupVariableRecord) == 128);
static_assert(offsetof(SetupVariableRecord, attributes) == 96 && offsetof(SetupVariableRecord, size) == 120);

enum class SpecialFlags : u32 {
    None = 0,
    ByKind = 0x1,
    LaunchFirmwareFile = 0x2,
    LaunchFilePaths = 0x4,
    NotifyBeforeExpanding = 0x8,
};
FLAG_ENUM(SpecialFlags);

enum class SpecialKind : u32 {
    BootOption = 1,
    ExitAction = 2,
    NotifyDriver = 3,
    LanguageList = 5,
    LegacyDeviceGroup = 7,
    MarkPasswordChanged = 8,
    NoAction = 9,
    SpecialClassPage = 14,
    NoAction15 = 15,
    HealthDriver = 16,
    HealthController = 17,
    DriverOrder = 18,
};

// A control whose condition tests a variable of this GUID gets a built-in action.
struct [[gnu::packed]] SpecialControlRecord {
    Guid guid;
    std::array<char16_t, VariableNameLength> paths;  // File paths separated by '|', for the launch action.
    SpecialFlags flags;
    SpecialKind kind;
};
static_assert(sizeof(SpecialControlRecord) == 104);
