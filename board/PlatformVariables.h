// The platform's own variables that this machine's firmware keeps write-protected with values of its own:
// "PlatformLangCodes", "OsIndicationsSupported" and "BootOptionSupport". The board answers for them instead,
// through its own variable services in the runtime services table, until the operating system takes the machine.
#pragma once

#include "uefi/Status.h"

// The languages that the board offers, the driver's eight.
inline constexpr char PlatformLanguageCodes[] = "en-US;es-ES;de-DE;ru-RU;ko-KR;ja-JP;zh-chs;zh-cht";

EFI_STATUS OverlayPlatformVariables();
