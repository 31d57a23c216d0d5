#include "benchmarks/Benchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "core/support/Firmware.h"

namespace {

EFI_STATUS EFIAPI AllocatePool(MemoryType, usize size, void** buffer)
{
    *buffer = std::malloc(size == 0 ? 1 : size);
    return *buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS EFIAPI FreePool(void* buffer)
{
    std::free(buffer);
    return EFI_SUCCESS;
}

}  // namespace

void AttachBenchmarkFirmware()
{
    static EfiBootServices bootServices{};
    static EfiSystemTable systemTable{};
    bootServices.AllocatePool = AllocatePool;
    bootServices.FreePool = FreePool;
    systemTable.bootServices = &bootServices;
    AttachToFirmware(nullptr, &systemTable);
}

double BestSeconds(int runs, const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
