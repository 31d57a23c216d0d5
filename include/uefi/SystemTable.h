// The system table that the firmware hands to every image.
#pragma once

#include "uefi/BootServices.h"
#include "uefi/RuntimeServices.h"

struct EfiSimpleTextInputProtocol;
struct EfiSimpleTextOutputProtocol;

struct EfiConfigurationTable {
    Guid vendor;
    void* table;
};
static_assert(sizeof(EfiConfigurationTable) == 24);

struct EfiSystemTable {
    EfiTableHeader header;
    const char16_t* firmwareVendor;
    u32 firmwareRevision;
    EfiHandle consoleInHandle;
    EfiSimpleTextInputProtocol* conIn;
    EfiHandle consoleOutHandle;
    EfiSimpleTextOutputProtocol* conOut;
    EfiHandle standardErrorHandle;
    EfiSimpleTextOutputProtocol* stdErr;
    EfiRuntimeServices* runtimeServices;
    EfiBootServices* bootServices;
    usize configurationTableCount;
    EfiConfigurationTable* configurationTables;
};
static_assert(sizeof(EfiSystemTable) == 120);
