/*
 * Checks the bookkeeping of the pool and page allocator behind the boot services: misuse, injected
 * failures and leaks. The allocator reports misuse as a failure of the running test, so the tests
 * wrap such calls in EXPECT_NONFATAL_FAILURE, which passes only if that one failure with that text
 * appears. Blocks have to be freed before the Machine goes away, since a leak is reported as well.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/firmware/Machine.h"

namespace {

TEST(PoolMemory, BadAndDoubleFreesAreReported)
{
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    void* block = nullptr;
    ASSERT_EQ(bs.AllocatePool(MemoryType::BootServicesData, 40, &block), EFI_SUCCESS);
    EXPECT_EQ(machine.Pool().Outstanding(), 1u);
    EXPECT_EQ(bs.FreePool(block), EFI_SUCCESS);
    EXPECT_NONFATAL_FAILURE(bs.FreePool(block), "double or bad free");
    int local = 0;
    EXPECT_NONFATAL_FAILURE(bs.FreePool(&local), "double or bad free");

    u64 pages = 0;
    ASSERT_EQ(bs.AllocatePages(AllocateType::AnyPages, MemoryType::BootServicesData, 2, &pages), EFI_SUCCESS);
    EXPECT_EQ(pages % 4096, 0u);
    // The refused call must leave the allocation as it was, because the next line frees the same
    // two pages with the right count.
    EXPECT_NONFATAL_FAILURE(bs.FreePages(pages, 1), "frees 1 pages of an allocation of 2");
    EXPECT_EQ(bs.FreePages(pages, 2), EFI_SUCCESS);
}

TEST(PoolMemory, InjectedFailuresHitTheAllocationsThatTheTestChose)
{
    Machine machine;
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    std::vector<void*> blocks;
    const auto allocate = [&](usize size) {
        // Starts as null so that a failed allocation adds nothing to the blocks freed at the end.
        void* block = nullptr;
        const EFI_STATUS status = bs.AllocatePool(MemoryType::BootServicesData, size, &block);
        if (block)
            blocks.push_back(block);
        return status;
    };

    // The first argument is how many allocations fail and the second how many pass before that:
    // one success, two failures, then success again.
    machine.Pool().FailNext(2, 1);
    EXPECT_EQ(allocate(8), EFI_SUCCESS);
    EXPECT_EQ(allocate(8), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(allocate(8), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(allocate(8), EFI_SUCCESS);

    // The limit itself still passes: 4096 bytes succeed and 4097 fail.
    machine.Pool().FailAbove(4096);
    EXPECT_EQ(allocate(4096), EFI_SUCCESS);
    EXPECT_EQ(allocate(4097), EFI_OUT_OF_RESOURCES);
    machine.Pool().StopFailing();
    EXPECT_EQ(allocate(4097), EFI_SUCCESS);
    // Two failures from FailNext and one from FailAbove. StopFailing does not reset the count.
    EXPECT_EQ(machine.Pool().FailedAllocations(), 3u);

    for (void* block : blocks)
        bs.FreePool(block);
}

TEST(PoolMemory, ALeakAtTheEndOfATestIsReported)
{
    // The Machine lives inside the statement so that its destructor, which reports the leak, runs
    // while the macro is still collecting failures.
    EXPECT_NONFATAL_FAILURE(
        {
            Machine machine;
            machine.Attach();
            void* block = nullptr;
            machine.SystemTable().bootServices->AllocatePool(MemoryType::BootServicesData, 24, &block);
        },
        "1 pool blocks were never freed");
}

TEST(PoolMemory, FreshMemoryIsNotZeroed)
{
    Machine machine;
    machine.Attach();
    u8* block = nullptr;
    machine.SystemTable().bootServices->AllocatePool(MemoryType::BootServicesData, 16,
                                                     reinterpret_cast<void**>(&block));
    // Code that relies on zeroed pool memory should fail under this firmware, so a fresh block
    // must not begin with a zero byte.
    EXPECT_NE(block[0], 0);
    machine.SystemTable().bootServices->FreePool(block);
}

}  // namespace
