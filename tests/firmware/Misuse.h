// How the firmware reports a use of its services that the standard forbids: as a failure of the running test, with
// the name of the service and what was wrong. The service then answers as the standard says, where it says.
#pragma once

#include <string>
#include <string_view>

#include "uefi/Status.h"

namespace hosted {

void ReportMisuse(std::string_view service, std::string_view what);

// Texts for the reports.
std::string Hex(u64 value);
std::string StatusName(EFI_STATUS status);
std::string Narrow(std::u16string_view text);

}  // namespace hosted
