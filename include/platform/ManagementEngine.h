// The management engine's services as the platform's drivers offer them: its state and requests, its data block, the
// HECI message interface, and the integrated clock controller's policy. Only the operations this driver calls are
// given meaning here.
#pragma once

#include <cstddef>

#include "uefi/Status.h"

struct MePlatformProtocol {
    static constexpr Guid Id = "919383DE-EBAC-4924-0194-5259E00D657A"_guid;

    using Query = bool(EFIAPI*)();
    Query reserved0[4];
    Query preBootActionWanted;  // Also asks for "BootManager" to be marked.
    Query setupWanted;
    Query reserved6;
    Query firmwareUpdating;
    Query reserved8[2];
    Query engineDisabled;
    void(EFIAPI* RunPreBootAction)();
};
static_assert(offsetof(MePlatformProtocol, preBootActionWanted) == 32 &&
              offsetof(MePlatformProtocol, setupWanted) == 40);
static_assert(offsetof(MePlatformProtocol, firmwareUpdating) == 56);
static_assert(offsetof(MePlatformProtocol, engineDisabled) == 80 && sizeof(MePlatformProtocol) == 96);

struct [[gnu::packed]] MePolicyInfo {
    u8 kind;  // 22 for a policy whose pre-boot action the engine may still need.
    u8 reserved1[6];
    u16 state;  // 32 once the action has been done.
};
static_assert(offsetof(MePolicyInfo, state) == 7);

struct MePolicyProtocol {
    static constexpr Guid Id = "45DE9920-CD54-446A-A03C-22E6FBB451E4"_guid;

    void* reserved[3];
    EFI_STATUS(EFIAPI* GetInfo)(MePolicyProtocol* self, MePolicyInfo** info);
};
static_assert(sizeof(MePolicyProtocol) == 32);

// The management engine's data block: a header and records of their own lengths, one of which carries the requests
// that the engine acts on after POST.
struct [[gnu::packed]] MeDataHeader {
    u8 reserved0[2];
    u16 totalSize;
    u8 reserved4[26];
    u16 recordCount;
    u8 reserved32[4];
};
static_assert(sizeof(MeDataHeader) == 36 && offsetof(MeDataHeader, recordCount) == 30);

struct [[gnu::packed]] MeDataRecord {
    u8 reserved0[2];
    u16 length;
    u8 reserved4[4];
    Guid guid;
    u8 reserved24[4];
    u32 requests;
};
static_assert(offsetof(MeDataRecord, guid) == 8 && offsetof(MeDataRecord, requests) == 28);
static_assert(sizeof(MeDataRecord) == 32);

inline constexpr Guid MeRequestRecordGuid = "3F12AB6B-B04D-4824-BFB6-3EE75D020B84"_guid;

namespace me_request {

inline constexpr u32 RemoteAssistance = 0x8;
inline constexpr u32 BiosExtension = 0x800;

}  // namespace me_request

// The located interface is the data block itself.
inline constexpr Guid MeDataProtocolGuid = "6725E645-4A7F-9969-82EC-D18721DE5A57"_guid;

// The management engine's data left by the earlier boot phases; byte 28 bit 0 says remote assistance is available.
inline constexpr Guid MeDataHobGuid = "703EB2CD-5CA8-4233-9DA3-0D2D57E67334"_guid;
inline constexpr usize MeDataHobRemoteAssistance = 28;

// Signalled by the platform when the engine's BIOS extension has finished.
inline constexpr Guid MeBiosExtensionDoneGroup = "03FDF171-1D67-4ACE-A904-3E36D338FA74"_guid;

struct HeciProtocol {
    static constexpr Guid Id = "3C7BC880-41F8-4869-AEFC-870A3ED28299"_guid;

    // Sends `length` bytes and waits for the answer, which replaces the message; `length` becomes its size.
    EFI_STATUS(EFIAPI* SendWithAck)(u32 device, u32* message, u32 length, u32* answerLength, u8 hostAddress,
                                    u8 engineAddress);
    void* reserved[6];
    EFI_STATUS(EFIAPI* GetStatus)(u32* status);  // The low four bits are 0 while the engine is working normally.
    EFI_STATUS(EFIAPI* GetMode)(u32* mode);      // 0: normal operation.
};
static_assert(offsetof(HeciProtocol, GetStatus) == 56 && sizeof(HeciProtocol) == 72);

// Present while another driver owns the management engine's messages; this driver then sends none.
inline constexpr Guid MePresenceProtocolGuid = "8D9B3387-73DB-456F-889D-6FFE90826409"_guid;
inline constexpr Guid IccMessagingBlockedHobGuid = "247323AF-C8F1-4B8C-9087-AA4BA7B76D6A"_guid;
// Its presence says that the clock controller may be programmed.
inline constexpr Guid IccPolicyProtocolGuid = "B42B8D12-2ACB-499A-A920-DD5BE6CF09B1"_guid;

// A message to or from the integrated clock controller.
struct IccClockMessage {
    u32 header;  // 0x40000.
    u32 command;
    u32 status;  // Non-zero in an answer: the request failed.
    u32 length;  // 28: the bytes behind the header.
    u32 reserved16;
    u8 clock;
    u8 selector;
    u8 reserved22[2];
    u32 currentFrequency;
    u32 setFrequency;
    u32 maximumFrequency;
    u8 reserved36[4];
    u8 spreadMode;
    u8 spreadValue;
    u8 reserved42[2];
    u16 flags;
    u8 reserved46[2];
};
static_assert(sizeof(IccClockMessage) == 48 && offsetof(IccClockMessage, currentFrequency) == 24);
static_assert(offsetof(IccClockMessage, spreadMode) == 40 && offsetof(IccClockMessage, flags) == 44);

namespace icc {

inline constexpr u32 MessageHeader = 0x40000;
inline constexpr u32 GetClockSettings = 26;
inline constexpr u32 SetClockSettings = 27;
inline constexpr u32 MessageLength = 28;
inline constexpr u8 EngineAddress = 8;
inline constexpr u8 SpreadChanged = 4;

}  // namespace icc
