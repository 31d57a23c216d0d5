/*
 * Backs the benchmarks with pool calls on the heap and with timings in processor time. The
 * firmware tables it attaches hold only the two pool services and leave the others null, so
 * benchmarked code can use no boot service but these.
 */
#include "benchmarks/Benchmark.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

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
    // Static, so that the tables and the pointer between them outlive this call.
    static EfiBootServices bootServices{};
    static EfiSystemTable systemTable{};
    bootServices.AllocatePool = AllocatePool;
    bootServices.FreePool = FreePool;
    systemTable.bootServices = &bootServices;
    AttachToFirmware(nullptr, &systemTable);
}

namespace {

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

double BestSeconds(int runs, const std::function<void()>& run)
{
    // Above any real timing, so the first run replaces it; with no runs it is returned as it
    // stands.
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double start = ThreadSeconds();
        run();
        best = std::min(best, ThreadSeconds() - start);
    }
    return best;
}

BestPair BestSecondsByTurns(int runs, const std::function<void()>& first, const std::function<void()>& second)
{
    BestPair best{1e9, 1e9};
    for (int i = 0; i < runs; ++i) {
        best.first = std::min(best.first, BestSeconds(1, first));
        best.second = std::min(best.second, BestSeconds(1, second));
    }
    return best;
}
