// The HII Config Access protocol, which a driver installs for the storage of its forms, and the values that the
// form browser passes to its callback.
#pragma once

#include "uefi/Status.h"

enum class BrowserAction : usize {
    Changing = 0,
    Changed = 1,
    Retrieve = 2,
    FormOpen = 3,
    FormClose = 4,
    Submitted = 5,
    DefaultStandard = 0x1000,
    DefaultManufacturing = 0x1001,
    DefaultSafe = 0x1002,
    DefaultPlatform = 0x2000,
    DefaultHardware = 0x3000,
    DefaultFirmware = 0x4000,
};

// What the callback asks of the form browser when it returns.
enum class BrowserActionRequest : usize {
    None = 0,
    Reset = 1,
    Submit = 2,
    Exit = 3,
    FormSubmitExit = 4,
    FormDiscardExit = 5,
    FormApply = 6,
    FormDiscard = 7,
    Reconnect = 8,
    QuestionApply = 9,
};

// The type of a question's value, as it stands in a one-of option or is passed to the callback.
enum class IfrValueType : u8 {
    Number8 = 0x00,
    Number16 = 0x01,
    Number32 = 0x02,
    Number64 = 0x03,
    Boolean = 0x04,
    Time = 0x05,
    Date = 0x06,
    String = 0x07,
    Other = 0x08,
    Undefined = 0x09,
    Action = 0x0A,
    Buffer = 0x0B,
    Reference = 0x0C,
};

struct EfiHiiTime {
    u8 hour;
    u8 minute;
    u8 second;
};
static_assert(sizeof(EfiHiiTime) == 3);

struct [[gnu::packed]] EfiHiiDate {
    u16 year;
    u8 month;
    u8 day;
};
static_assert(sizeof(EfiHiiDate) == 4);

struct [[gnu::packed]] EfiHiiReference {
    QuestionId questionId;
    FormId formId;
    Guid formSetGuid;
    StringId devicePath;
};
static_assert(sizeof(EfiHiiReference) == 22);

union [[gnu::packed]] EfiIfrTypeValue {
    u8 number8;
    u16 number16;
    u32 number32;
    u64 number64;
    bool boolean;
    EfiHiiTime time;
    EfiHiiDate date;
    StringId string;
    EfiHiiReference reference;
    u8 buffer[1];
};
static_assert(sizeof(EfiIfrTypeValue) == 22);

struct EfiHiiConfigAccessProtocol {
    static constexpr Guid Id = "330D4706-F2A0-4E4F-A369-B66FA8D54385"_guid;

    EFI_STATUS(EFIAPI* ExtractConfig)(const EfiHiiConfigAccessProtocol* self, const char16_t* request,
                                      const char16_t** progress, char16_t** results);
    EFI_STATUS(EFIAPI* RouteConfig)(const EfiHiiConfigAccessProtocol* self, const char16_t* configuration,
                                    const char16_t** progress);
    EFI_STATUS(EFIAPI* Callback)(const EfiHiiConfigAccessProtocol* self, BrowserAction action, QuestionId question,
                                 IfrValueType type, EfiIfrTypeValue* value, BrowserActionRequest* actionRequest);
};
static_assert(sizeof(EfiHiiConfigAccessProtocol) == 24);
