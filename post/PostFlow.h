// From the end of POST to a running operating system: the POST wait with its hotkeys, the boot flow, the boot
// password, setup when it is asked for, then BootNext and the boot order, with the boot flow's fallback and setup as
// the last resort. The firmware's boot phase calls it once; it returns only when a boot flow hands the boot back to
// the platform, or to a caller that calls it again while it runs.
#pragma once

#include "uefi/Status.h"

namespace Events {

inline constexpr Guid PostWaitStart = "1CBFC9B6-7F1E-4E9E-801F-FBCE4D92A76D"_guid;
inline constexpr Guid PostWaitEnd = "CAD40D6E-C871-4398-910D-2D74EE94711A"_guid;
inline constexpr Guid FirstBootAttempt = "C48D651C-9D0E-4CE7-AD39-EDD1AB836B30"_guid;

}  // namespace Events

EFI_STATUS EFIAPI RunPostToBoot();

// Every return of the flow but a nested call's goes through here: no flow is requested or stored afterwards.
void EndPostToBoot();
