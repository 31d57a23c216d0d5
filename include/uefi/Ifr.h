// The internal forms representation of the HII forms package: its opcodes, their fixed layouts and their flags.
// Opcodes follow one another; bit 7 of an opcode's length byte opens a scope, which END closes.
#pragma once

#include "Flags.h"
#include "uefi/HiiConfigAccess.h"

enum class IfrOpcode : u8 {
    Form = 0x01,
    Subtitle = 0x02,
    Text = 0x03,
    Image = 0x04,
    OneOf = 0x05,
    Checkbox = 0x06,
    Numeric = 0x07,
    Password = 0x08,
    OneOfOption = 0x09,
    SuppressIf = 0x0A,
    Locked = 0x0B,
    Action = 0x0C,
    ResetButton = 0x0D,
    FormSet = 0x0E,
    Ref = 0x0F,
    NoSubmitIf = 0x10,
    InconsistentIf = 0x11,
    EqIdVal = 0x12,
    EqIdId = 0x13,
    EqIdValList = 0x14,
    And = 0x15,
    Or = 0x16,
    Not = 0x17,
    Rule = 0x18,
    GrayoutIf = 0x19,
    Date = 0x1A,
    Time = 0x1B,
    String = 0x1C,
    Refresh = 0x1D,
    DisableIf = 0x1E,
    Animation = 0x1F,
    ToLower = 0x20,
    ToUpper = 0x21,
    Map = 0x22,
    OrderedList = 0x23,
    VarStore = 0x24,
    VarStoreNameValue = 0x25,
    VarStoreEfi = 0x26,
    VarStoreDevice = 0x27,
    Version = 0x28,
    End = 0x29,
    Match = 0x2A,
    Get = 0x2B,
    Set = 0x2C,
    Read = 0x2D,
    Write = 0x2E,
    Equal = 0x2F,
    NotEqual = 0x30,
    GreaterThan = 0x31,
    GreaterEqual = 0x32,
    LessThan = 0x33,
    LessEqual = 0x34,
    BitwiseAnd = 0x35,
    BitwiseOr = 0x36,
    BitwiseNot = 0x37,
    ShiftLeft = 0x38,
    ShiftRight = 0x39,
    Add = 0x3A,
    Subtract = 0x3B,
    Multiply = 0x3C,
    Divide = 0x3D,
    Modulo = 0x3E,
    RuleRef = 0x3F,
    QuestionRef1 = 0x40,
    QuestionRef2 = 0x41,
    Uint8 = 0x42,
    Uint16 = 0x43,
    Uint32 = 0x44,
    Uint64 = 0x45,
    True = 0x46,
    False = 0x47,
    ToUint = 0x48,
    ToString = 0x49,
    ToBoolean = 0x4A,
    Mid = 0x4B,
    Find = 0x4C,
    Token = 0x4D,
    StringRef1 = 0x4E,
    StringRef2 = 0x4F,
    Conditional = 0x50,
    QuestionRef3 = 0x51,
    Zero = 0x52,
    One = 0x53,
    Ones = 0x54,
    Undefined = 0x55,
    Length = 0x56,
    Dup = 0x57,
    This = 0x58,
    Span = 0x59,
    Value = 0x5A,
    Default = 0x5B,
    DefaultStore = 0x5C,
    FormMap = 0x5D,
    Catenate = 0x5E,
    GuidOp = 0x5F,
    Security = 0x60,
    ModalTag = 0x61,
    RefreshId = 0x62,
    WarningIf = 0x63,
    Match2 = 0x64,
};

struct EfiIfrOpHeader {
    IfrOpcode opcode;
    u8 length : 7;
    u8 scope : 1;
};
static_assert(sizeof(EfiIfrOpHeader) == 2);
// The header's second byte as bytes read it: the length in its low seven bits, and the bit that opens a scope.
inline constexpr u8 IfrLengthBits = 0x7F;
inline constexpr u8 IfrScopeBit = 0x80;

struct [[gnu::packed]] EfiIfrStatementHeader {
    StringId prompt;
    StringId help;
};
static_assert(sizeof(EfiIfrStatementHeader) == 4);

enum class IfrQuestionFlags : u8 {
    None = 0,
    ReadOnly = 0x01,
    Callback = 0x04,
    ResetRequired = 0x10,
    ReconnectRequired = 0x40,
    OptionsOnly = 0x80,
};
FLAG_ENUM(IfrQuestionFlags);

struct [[gnu::packed]] EfiIfrQuestionHeader {
    EfiIfrStatementHeader statement;
    QuestionId questionId;
    u16 varStoreId;    // 0: the question has no storage.
    u16 varStoreInfo;  // A byte offset into a buffer store, or the string id of a name/value store's name.
    IfrQuestionFlags flags;
};
static_assert(sizeof(EfiIfrQuestionHeader) == 11);

// The standard's class GUIDs of a form set, and the form sets that the browser builds itself.
inline constexpr Guid PlatformSetupFormSetGuid = "93039971-8545-4B04-B45E-32EB8326040E"_guid;
inline constexpr Guid DriverHealthFormSetGuid = "F22FC20C-8CF4-45EB-8E06-AD4E50B95DD3"_guid;
inline constexpr Guid UserCredentialFormSetGuid = "337F4407-5AEE-4B83-B2A7-4EADCA3088CD"_guid;
inline constexpr Guid StandardFormGuid = "3BD2F4EC-E524-46E4-A9D8-510117425562"_guid;

struct [[gnu::packed]] EfiIfrFormSet {
    EfiIfrOpHeader header;
    Guid guid;
    StringId formSetTitle;
    StringId help;
    u8 flags;  // The low two bits count the class GUIDs that follow.
};
static_assert(sizeof(EfiIfrFormSet) == 23);

struct [[gnu::packed]] EfiIfrForm {
    EfiIfrOpHeader header;
    FormId formId;
    StringId formTitle;
};
static_assert(sizeof(EfiIfrForm) == 6);

struct [[gnu::packed]] EfiIfrFormMapMethod {
    StringId methodTitle;
    Guid methodIdentifier;
};
static_assert(sizeof(EfiIfrFormMapMethod) == 18);

// At least one method follows.
struct [[gnu::packed]] EfiIfrFormMap {
    EfiIfrOpHeader header;
    FormId formId;
};
static_assert(sizeof(EfiIfrFormMap) == 4);

struct [[gnu::packed]] EfiIfrSubtitle {
    EfiIfrOpHeader header;
    EfiIfrStatementHeader statement;
    u8 flags;
};
static_assert(sizeof(EfiIfrSubtitle) == 7);

struct [[gnu::packed]] EfiIfrText {
    EfiIfrOpHeader header;
    EfiIfrStatementHeader statement;
    StringId textTwo;
};
static_assert(sizeof(EfiIfrText) == 8);

// The low two bits of a one-of's or numeric's flags: the size of its value.
enum class IfrNumericSize : u8 {
    Size1 = 0x00,
    Size2 = 0x01,
    Size4 = 0x02,
    Size8 = 0x03,
};
inline constexpr u8 IfrNumericSizeMask = 0x03;
inline constexpr u8 IfrNumericDisplayMask = 0x30;
inline constexpr u8 IfrDisplayIntDecimal = 0x00;
inline constexpr u8 IfrDisplayUintDecimal = 0x10;
inline constexpr u8 IfrDisplayUintHex = 0x20;

constexpr u8 IfrNumericWidth(u8 flags)
{
    return static_cast<u8>(1u << (flags & IfrNumericSizeMask));
}

// ONE_OF and NUMERIC: the question header, the flags, then minimum, maximum and step in the size of the flags.
struct [[gnu::packed]] EfiIfrNumericHead {
    EfiIfrOpHeader header;
    EfiIfrQuestionHeader question;
    u8 flags;
};
static_assert(sizeof(EfiIfrNumericHead) == 14);

enum class IfrCheckboxFlags : u8 {
    None = 0,
    Default = 0x01,
    DefaultManufacturing = 0x02,
};
FLAG_ENUM(IfrCheckboxFlags);

struct [[gnu::packed]] EfiIfrCheckbox {
    EfiIfrOpHeader header;
    EfiIfrQuestionHeader question;
    IfrCheckboxFlags flags;
};
static_assert(sizeof(EfiIfrCheckbox) == 14);

struct [[gnu::packed]] EfiIfrPassword {
    EfiIfrOpHeader header;
    EfiIfrQuestionHeader question;
    u16 minSize;
    u16 maxSize;
};
static_assert(sizeof(EfiIfrPassword) == 17);

enum class IfrOptionFlags : u8 {
    None = 0,
    Default = 0x10,
    DefaultManufacturing = 0x20,
};
FLAG_ENUM(IfrOptionFlags);

// The value follows, as long as its type needs.
struct [[gnu::packed]] EfiIfrOneOfOptionHead {
    EfiIfrOpHeader header;
    StringId option;
    IfrOptionFlags flags;
    IfrValueType type;
};
static_assert(sizeof(EfiIfrOneOfOptionHead) == 6);

// The form with QuestionConfig is 15 bytes long, the one without 13.
struct [[gnu::packed]] EfiIfrAction {
    EfiIfrOpHeader header;
    EfiIfrQuestionHeader question;
    StringId questionConfig;
};
static_assert(sizeof(EfiIfrAction) == 15);

struct [[gnu::packed]] EfiIfrResetButton {
    EfiIfrOpHeader header;
    EfiIfrStatementHeader statement;
    u16 defaultId;
};
static_assert(sizeof(EfiIfrResetButton) == 8);

// REF comes in five lengths: 13 (REF5, no target of its own), 15 (a form), 17 (a question of a form), 33 (of another
// form set) and 35 (on another device).
struct [[gnu::packed]] EfiIfrRef {
    EfiIfrOpHeader header;
    EfiIfrQuestionHeader question;
    FormId formId;
};
static_assert(sizeof(EfiIfrRef) == 15);

struct [[gnu::packed]] EfiIfrRef4 {
    EfiIfrOpHeader header;
    EfiIfrQuestionHeader question;
    FormId formId;
    QuestionId questionId;
    Guid formSetId;
    StringId devicePath;
};
static_assert(sizeof(EfiIfrRef4) == 35);

// NO_SUBMIT_IF, INCONSISTENT_IF.
struct [[gnu::packed]] EfiIfrCheck {
    EfiIfrOpHeader header;
    StringId error;
};
static_assert(sizeof(EfiIfrCheck) == 4);

struct [[gnu::packed]] EfiIfrWarningIf {
    EfiIfrOpHeader header;
    StringId warning;
    u8 timeOut;
};
static_assert(sizeof(EfiIfrWarningIf) == 5);

struct [[gnu::packed]] EfiIfrEqIdVal {
    EfiIfrOpHeader header;
    QuestionId questionId;
    u16 value;
};
static_assert(sizeof(EfiIfrEqIdVal) == 6);

struct [[gnu::packed]] EfiIfrEqIdId {
    EfiIfrOpHeader header;
    QuestionId questionId1;
    QuestionId questionId2;
};
static_assert(sizeof(EfiIfrEqIdId) == 6);

// The values follow.
struct [[gnu::packed]] EfiIfrEqIdValList {
    EfiIfrOpHeader header;
    QuestionId questionId;
    u16 listLength;
};
static_assert(sizeof(EfiIfrEqIdValList) == 6);

struct [[gnu::packed]] EfiIfrRule {
    EfiIfrOpHeader header;
    u8 ruleId;
};
static_assert(sizeof(EfiIfrRule) == 3);

enum class IfrDateTimeStorage : u8 {
    Normal = 0x00,
    Time = 0x10,  // Kept by the real-time clock.
    Wakeup = 0x20,
};
inline constexpr u8 IfrDateTimeStorageMask = 0x30;

// DATE, TIME.
struct [[gnu::packed]] EfiIfrDateTime {
    EfiIfrOpHeader header;
    EfiIfrQuestionHeader question;
    u8 flags;
};
static_assert(sizeof(EfiIfrDateTime) == 14);

struct [[gnu::packed]] EfiIfrString {
    EfiIfrOpHeader header;
    EfiIfrQuestionHeader question;
    u8 minSize;
    u8 maxSize;
    u8 flags;
};
static_assert(sizeof(EfiIfrString) == 16);

struct [[gnu::packed]] EfiIfrRefresh {
    EfiIfrOpHeader header;
    u8 refreshInterval;
};
static_assert(sizeof(EfiIfrRefresh) == 3);

struct [[gnu::packed]] EfiIfrRefreshId {
    EfiIfrOpHeader header;
    Guid refreshEventGroupId;
};
static_assert(sizeof(EfiIfrRefreshId) == 18);

struct [[gnu::packed]] EfiIfrOrderedList {
    EfiIfrOpHeader header;
    EfiIfrQuestionHeader question;
    u8 maxContainers;
    u8 flags;
};
static_assert(sizeof(EfiIfrOrderedList) == 15);

// The ASCII name follows, NUL-terminated.
struct [[gnu::packed]] EfiIfrVarStore {
    EfiIfrOpHeader header;
    Guid guid;
    u16 varStoreId;
    u16 size;
};
static_assert(sizeof(EfiIfrVarStore) == 22);

struct [[gnu::packed]] EfiIfrVarStoreNameValue {
    EfiIfrOpHeader header;
    u16 varStoreId;
    Guid guid;
};
static_assert(sizeof(EfiIfrVarStoreNameValue) == 20);

// The ASCII name follows, NUL-terminated.
struct [[gnu::packed]] EfiIfrVarStoreEfi {
    EfiIfrOpHeader header;
    u16 varStoreId;
    Guid guid;
    u32 attributes;
    u16 size;
};
static_assert(sizeof(EfiIfrVarStoreEfi) == 26);

struct [[gnu::packed]] EfiIfrVarStoreDevice {
    EfiIfrOpHeader header;
    StringId devicePath;
};
static_assert(sizeof(EfiIfrVarStoreDevice) == 4);

// GET, SET.
struct [[gnu::packed]] EfiIfrVariableAccess {
    EfiIfrOpHeader header;
    u16 varStoreId;
    u16 varStoreInfo;
    IfrValueType varStoreType;
};
static_assert(sizeof(EfiIfrVariableAccess) == 7);

struct [[gnu::packed]] EfiIfrQuestionRef1 {
    EfiIfrOpHeader header;
    QuestionId questionId;
};
static_assert(sizeof(EfiIfrQuestionRef1) == 4);

// Of the three lengths of QUESTION_REF3: the header alone, with the device path, and with the form set too.
struct [[gnu::packed]] EfiIfrQuestionRef3 {
    EfiIfrOpHeader header;
    StringId devicePath;
    Guid formSet;
};
static_assert(sizeof(EfiIfrQuestionRef3) == 20 && offsetof(EfiIfrQuestionRef3, formSet) == 4);

// The value follows, as long as its type needs.
struct [[gnu::packed]] EfiIfrDefaultHead {
    EfiIfrOpHeader header;
    u16 defaultId;
    IfrValueType type;
};
static_assert(sizeof(EfiIfrDefaultHead) == 5);

inline constexpr u16 IfrDefaultStandard = 0x0000;
inline constexpr u16 IfrDefaultManufacturing = 0x0001;

struct [[gnu::packed]] EfiIfrDefaultStore {
    EfiIfrOpHeader header;
    StringId defaultName;
    u16 defaultId;
};
static_assert(sizeof(EfiIfrDefaultStore) == 6);

// Data of the GUID's owner follows.
struct [[gnu::packed]] EfiIfrGuid {
    EfiIfrOpHeader header;
    Guid guid;
};
static_assert(sizeof(EfiIfrGuid) == 18);

// The GUID opcode through which a form set names its class and subclass: the extended opcode, then the u16 value.
inline constexpr Guid FormSetClassGuid = "0F0B1735-87A0-4193-B266-538C38AF48CE"_guid;
enum class IfrClassExtension : u8 {
    Class = 0x03,
    Subclass = 0x04,
};
struct [[gnu::packed]] IfrClassExtensionData {
    IfrClassExtension kind;
    u16 value;
};
static_assert(sizeof(IfrClassExtensionData) == 3 && offsetof(IfrClassExtensionData, value) == 1);
// A GUID opcode in a CHECKBOX's scope that makes it the checkbox variant.
inline constexpr Guid CheckboxVariantGuid = "7FDE4F70-D936-4E50-AEF6-56A16D461CB6"_guid;

// Number of bytes of an option's or default's value by its type; 0 for the types whose length the opcode gives.
constexpr u8 IfrValueWidth(IfrValueType type)
{
    switch (type) {
    case IfrValueType::Number8:
    case IfrValueType::Boolean:
        return 1;
    case IfrValueType::Number16:
    case IfrValueType::String:
        return 2;
    case IfrValueType::Number32:
    case IfrValueType::Date:
        return 4;
    case IfrValueType::Number64:
        return 8;
    case IfrValueType::Time:
        return 3;
    case IfrValueType::Reference:
        return 22;
    default:
        return 0;
    }
}
