// The variables that drivers keep behind their HII configuration services, read and written through configuration
// strings. A buffer variable goes through the Config Routing protocol, which finds the driver by the PATH of the
// header; a name/value variable is asked of its driver's Config Access protocol directly.
#pragma once

#include "core/variables/ConfigStrings.h"
#include "core/variables/SetupDataRecords.h"

// The header of a variable, with the device path of the driver that published its package list.
Result<String> GetVariableConfigHeader(const SetupVariableRecord& variable);

// Reads `width` bytes at `offset` of a variable of a driver's.
Result<Buffer> ExtractVariableConfig(const SetupVariableRecord& variable, u32 offset, u32 width);
// Writes the whole value of a variable of a driver's, from offset 0.
EFI_STATUS RouteVariableConfig(const SetupVariableRecord& variable, Bytes value);
