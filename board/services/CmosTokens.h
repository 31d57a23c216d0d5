// The board's CMOS token service: bytes of the battery-backed memory that the board's drivers name by numbers. They
// outlast a reset, as CMOS does; a test sets them, or makes the service fail.
#pragma once

#include "board/SmallMap.h"
#include "uefi/Status.h"

struct CmosTokenState {
    SmallMap<u16, u8> tokens;  // A token never written reads 0.
    EFI_STATUS failure = EFI_SUCCESS;
};

CmosTokenState& BoardCmosTokens();
EFI_STATUS InstallCmosTokens();
