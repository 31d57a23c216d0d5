// The board's CMOS tokens: bytes of the battery-backed memory that the board's drivers name by numbers.
#pragma once

#include "uefi/Status.h"

namespace cmos_token {

inline constexpr u16 ClockNotSet = 0x8230;     // 0xA5 while the date and time are not set.
inline constexpr u16 DefaultsLoaded = 0x8238;  // 0x5A once the defaults were loaded.

}  // namespace cmos_token

struct CmosAccessProtocol {
    static constexpr Guid Id = "9851740C-22E0-440D-9090-EF2D71C251C9"_guid;

    EFI_STATUS(EFIAPI* Reserved)(CmosAccessProtocol* self);
    EFI_STATUS(EFIAPI* ReadToken)(CmosAccessProtocol* self, u16 token, u8* value);
    EFI_STATUS(EFIAPI* WriteToken)(CmosAccessProtocol* self, u16 token, u8 value);
};
