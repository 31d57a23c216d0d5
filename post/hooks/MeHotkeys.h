// The management engine's POST hotkeys and requests: CTRL+P for the engine's BIOS extension (MEBX), CTRL+ALT+F1 for
// remote assistance, each recorded as a request flag in the engine's data for its firmware to act on after POST; the
// console's switch to text for MEBX and back; and three more requests of the engine that this driver passes on.
#pragma once

#include "Result.h"
#include "platform/ManagementEngine.h"

inline constexpr Guid PostStageMarkerProtocolGuid = "F42F3752-012E-4812-99E6-49F943048454"_guid;

// Consoles ready; they ask for no screen to be put back.
bool RegisterMebxHotkey();
bool RegisterCiraHotkey();
bool MarkSetupRequestFromMe();
// Before the first setup or boot-menu screen.
void UnregisterMeHotkeys();
// Before the boot options.
void RunMePreBootAction();
// At the start of the POST flow.
EFI_STATUS MarkBootManagerForMe();

// The record of the data block that carries `guid`. Records lie end to end, each of its own length.
Result<MeDataRecord*> FindMeDataRecord(MeDataHeader& data, const Guid& guid);

// What an earlier load of the driver left: dropped, as it belonged to that load's firmware.
void ForgetMeHotkeys();
