#include <gtest/gtest.h>

#include "core/support/Nvram.h"
#include "tests/firmware/Machine.h"

namespace {

constexpr Guid OurVendor = "3B8C2D4E-6F1A-4C5B-9D7E-2A1F0E3C4B5D"_guid;
constexpr NvVariable Counter{u"Counter", OurVendor, VariableAttributes::StoredForFirmware};

TEST(NvVariables, WritesAndReadsBackTheBytesWithTheirAttributes)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(WriteVariable(Counter, u32{0x12345678}), EFI_SUCCESS);
    EXPECT_EQ(machine.Nvram().Read(u"Counter", OurVendor), (std::vector<u8>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(machine.Nvram().AttributesOf(u"Counter", OurVendor), VariableAttributes::StoredForFirmware);

    VariableAttributes attributes{};
    EXPECT_EQ(ReadVariable<u32>(Counter, &attributes), 0x12345678u);
    EXPECT_EQ(attributes, VariableAttributes::StoredForFirmware);
    const auto whole = ReadVariableAlloc(Counter);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), 4u);
    EXPECT_TRUE(VariableExists(Counter));
}

TEST(NvVariables, AVariableOfAnotherSizeIsNoRecord)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(WriteVariable(Counter, u16{7}), EFI_SUCCESS);
    EXPECT_EQ(StatusOf(ReadVariable<u32>(Counter)), EFI_BAD_BUFFER_SIZE);
    ASSERT_EQ(WriteVariable(Counter, u64{7}), EFI_SUCCESS);
    EXPECT_EQ(StatusOf(ReadVariable<u32>(Counter)), EFI_BUFFER_TOO_SMALL);

    std::array<u8, 16> room{};
    EXPECT_EQ(ReadVariableInto(Counter, room), 8u);
}

TEST(NvVariables, MissingVariablesAndFailuresAreReported)
{
    Machine machine;
    machine.Attach();
    EXPECT_EQ(StatusOf(ReadVariableAlloc(Counter)), EFI_NOT_FOUND);
    EXPECT_FALSE(VariableExists(Counter));
    EXPECT_EQ(DeleteVariable(Counter), EFI_SUCCESS);

    ASSERT_EQ(WriteVariable(Counter, u32{1}), EFI_SUCCESS);
    machine.Pool().FailNext(1);
    EXPECT_EQ(StatusOf(ReadVariableAlloc(Counter)), EFI_OUT_OF_RESOURCES);

    machine.Nvram().FailWrites(EFI_DEVICE_ERROR, 1);
    EXPECT_EQ(WriteVariable(Counter, u32{2}), EFI_DEVICE_ERROR);
    EXPECT_EQ(ReadVariable<u32>(Counter), 1u);

    EXPECT_EQ(WriteVariableBytes(Counter, {}), EFI_SUCCESS);
    EXPECT_FALSE(machine.Nvram().Read(u"Counter", OurVendor));
}

}  // namespace
