// Lets another driver ask whether the user has pressed a POST hotkey, and stop the polling of the keys.
#pragma once

#include "uefi/Status.h"

struct EngineStatusProtocol {
    static constexpr Guid Id = "42544F90-B0C2-42F2-884D-2769AE6599C5"_guid;

    // Polls the keys once. EFI_NOT_READY, with zeros, while neither setup nor a boot flow has been asked for.
    EFI_STATUS(EFIAPI* PollPostRequest)(u8* setupRequested, u32* bootFlow);
    EFI_STATUS(EFIAPI* StopPostHotkeyPoll)();
};
static_assert(sizeof(EngineStatusProtocol) == 16);
