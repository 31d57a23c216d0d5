#include <gtest/gtest.h>

#include "core/support/Pool.h"
#include "tests/firmware/Machine.h"

namespace {

TEST(Pool, ResizeKeepsWhatFitsAndZeroesTheRest)
{
    Machine machine;
    machine.Attach();
    auto buffer = Buffer::CopyOf(std::array<u8, 4>{1, 2, 3, 4});
    ASSERT_TRUE(buffer);

    ASSERT_EQ(buffer->Resize(6), EFI_SUCCESS);
    EXPECT_TRUE(std::ranges::equal(*buffer, std::array<u8, 6>{1, 2, 3, 4, 0, 0}));
    ASSERT_EQ(buffer->Resize(2), EFI_SUCCESS);
    EXPECT_TRUE(std::ranges::equal(*buffer, std::array<u8, 2>{1, 2}));
    EXPECT_EQ(machine.Pool().Outstanding(), 1u);
}

TEST(Pool, AFailedResizeKeepsTheBufferAsItWas)
{
    Machine machine;
    machine.Attach();
    auto buffer = Buffer::CopyOf(std::array<u8, 3>{7, 8, 9});
    ASSERT_TRUE(buffer);
    const u8* before = buffer->data();

    machine.Pool().FailNext(1);
    EXPECT_EQ(buffer->Resize(64), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(buffer->data(), before);
    EXPECT_TRUE(std::ranges::equal(*buffer, std::array<u8, 3>{7, 8, 9}));
}

TEST(Pool, AllocationsReportARefusalAndOverflow)
{
    Machine machine;
    machine.Attach();
    machine.Pool().FailNext(1);
    EXPECT_EQ(AllocPool(16), nullptr);
    EXPECT_EQ(StatusOf(PoolArray<u32>::Allocate(4)), EFI_SUCCESS);
    EXPECT_EQ(StatusOf(PoolArray<u64>::Allocate(~usize(0) / 4)), EFI_OUT_OF_RESOURCES);
    EXPECT_TRUE(PoolArray<u16>::Allocate(0)->empty());

    auto zeroed = PoolArray<u32>::Allocate(8);
    ASSERT_TRUE(zeroed);
    EXPECT_TRUE(std::ranges::all_of(*zeroed, [](u32 value) { return value == 0; }));
    FreePool(nullptr);  // Nothing to free is no misuse.
}

TEST(Pool, OwnersGiveTheirMemoryBack)
{
    Machine machine;
    machine.Attach();
    {
        PoolPtr<u8> owned(static_cast<u8*>(AllocZeroedPool(32)));
        auto array = PoolArray<char16_t>::Allocate(10);
        ASSERT_TRUE(owned && array);
        EXPECT_EQ(machine.Pool().Outstanding(), 2u);
    }
    EXPECT_EQ(machine.Pool().Outstanding(), 0u);

    auto array = PoolArray<u8>::Allocate(5);
    u8* released = array->Release();
    EXPECT_TRUE(array->empty());
    EXPECT_EQ(machine.Pool().Outstanding(), 1u);
    FreePool(released);
}

}  // namespace
