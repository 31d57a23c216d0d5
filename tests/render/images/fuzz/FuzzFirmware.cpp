/*
 * Backs the pool with malloc and the task priority with a plain variable, and puts both into
 * static tables that AttachFuzzFirmware fills and attaches; repeating this for each input sets the
 * same pointers again.
 */
#include "tests/render/images/fuzz/FuzzFirmware.h"

#include <cstdlib>

#include "core/support/Firmware.h"

namespace {

constexpr usize LargestBlock = usize(256) << 20;

// Blocks above 256 MiB are refused. A request for zero bytes takes one, because malloc(0) may
// return null, which would read as running out of memory.
EFI_STATUS EFIAPI AllocatePool(MemoryType, usize size, void** buffer)
{
    *buffer = size <= LargestBlock ? std::malloc(size == 0 ? 1 : size) : nullptr;
    return *buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS EFIAPI FreePool(void* buffer)
{
    std::free(buffer);
    return EFI_SUCCESS;
}

constinit Tpl currentTpl = Tpl::Application;

// Returns the previous priority, which the caller hands back to RestoreTpl.
Tpl EFIAPI RaiseTpl(Tpl tpl)
{
    return std::exchange(currentTpl, tpl);
}

void EFIAPI RestoreTpl(Tpl tpl)
{
    currentTpl = tpl;
}

constinit EfiBootServices bootServices{};
constinit EfiSystemTable systemTable{};

}  // namespace

void AttachFuzzFirmware()
{
    bootServices.AllocatePool = AllocatePool;
    bootServices.FreePool = FreePool;
    bootServices.RaiseTpl = RaiseTpl;
    bootServices.RestoreTpl = RestoreTpl;
    systemTable.bootServices = &bootServices;
    AttachToFirmware(nullptr, &systemTable);
}
