// The firmware under us: its tables, and what it has left in the configuration table.
#pragma once

#include "Result.h"
#include "core/support/Bytes.h"
#include "uefi/SystemTable.h"

// The first thing that an entry point does; nothing can allocate before it.
void AttachToFirmware(EfiHandle image, EfiSystemTable* systemTable);

EfiHandle ImageHandle();
EfiSystemTable& SystemTable();
EfiBootServices& BootServices();
EfiRuntimeServices& RuntimeServices();

// Null when no table has that GUID.
void* FindConfigurationTable(const Guid& guid);

// The data of the first GUID-extension HOB of that name, without the HOB's header and name.
Result<Bytes> FindGuidHob(const Guid& name);

// To be called after changing a field of the system table or of a services table.
void RefreshTableCrc(EfiTableHeader& header);

u32 Crc32(Bytes data);

// Does not come back, and unwinds nothing: write and close first.
[[noreturn]] void ResetSystem(ResetType type);
