#include "core/support/Pool.h"

#include <cstring>

#include "core/support/Firmware.h"

void* AllocPool(usize size)
{
    void* buffer = nullptr;
    if (Failed(BootServices().AllocatePool(MemoryType::BootServicesData, size, &buffer)))
        return nullptr;
    return buffer;
}

void* AllocZeroedPool(usize size)
{
    void* buffer = AllocPool(size);
    if (buffer)
        std::memset(buffer, 0, size);
    return buffer;
}

void FreePool(const void* buffer)
{
    if (buffer)
        BootServices().FreePool(const_cast<void*>(buffer));
}
