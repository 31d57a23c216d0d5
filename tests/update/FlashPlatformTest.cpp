#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "runtime/Hardware.h"
#include "tests/firmware/Machine.h"
#include "update/flash/FlashPlatform.h"

namespace {

// A chipset of registers that keep what is written to them, with a record of the writes.
struct RegisterChipset {
    SimulatedChipsetProtocol protocol{.Read = Read, .Write = Write, .Cpuid = Cpuid};
    std::map<std::pair<HardwareSpace, u64>, u64> registers;
    std::vector<std::pair<u64, u64>> writes;  // Address and value.

    static RegisterChipset& Of(const SimulatedChipsetProtocol*) { return *installed; }
    static inline RegisterChipset* installed = nullptr;
    static EFI_STATUS EFIAPI Read(const SimulatedChipsetProtocol* self, HardwareSpace space, u64 address, u8 width,
                                  u64* value)
    {
        const auto& registers = Of(self).registers;
        const auto found = registers.find({space, address});
        *value = found != registers.end() ? found->second : ~u64{0} >> (64 - 8 * width);
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI Write(const SimulatedChipsetProtocol* self, HardwareSpace space, u64 address, u8,
                                   u64 value)
    {
        Of(self).registers[{space, address}] = value;
        Of(self).writes.emplace_back(address, value);
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI Cpuid(const SimulatedChipsetProtocol*, u32, u32, CpuidRegisters*)
    {
        return EFI_UNSUPPORTED;
    }

    u64& Port(u64 port) { return registers[{HardwareSpace::Port, port}]; }
    u64& Memory(u64 address) { return registers[{HardwareSpace::Memory, address}]; }
    bool Wrote(u64 address) const
    {
        return std::ranges::any_of(writes, [address](const auto& write) { return write.first == address; });
    }
};

class FlashPlatform : public testing::Test {
protected:
    void SetUp() override
    {
        machine.Attach();
        RegisterChipset::installed = &chipset;
        Hardware::UseSimulatedChipset(&chipset.protocol);
    }
    void TearDown() override { Hardware::UseSimulatedChipset(nullptr); }

    Machine machine;
    RegisterChipset chipset;
};

TEST_F(FlashPlatform, TheLockHoldsOffThePowerButtonAndTheKeyboardAndTheUnlockEnablesBothAgain)
{
    for (const bool controller : {true, false}) {
        chipset.registers.clear();
        chipset.writes.clear();
        chipset.Port(0x1802) = 0xFFFF;
        chipset.Port(0x1800) = 0x0101;
        chipset.Port(0x21) = 0xB8;
        chipset.Port(0x60) = controller ? 0x00 : 0xFF;
        LockInputWhileFlashing();
        EXPECT_EQ(chipset.Port(0x1802), 0xFEDFu);
        EXPECT_EQ(chipset.Port(0x1800), 0x0101u);  // Its set bits written back, which clears them.
        EXPECT_EQ(chipset.Wrote(0x64), controller);
        EXPECT_EQ(chipset.Port(0x21), controller ? 0xBAu : 0xB8u);
        if (controller)
            EXPECT_EQ(chipset.Port(0x64), 0xADu);

        chipset.Port(0x1802) = 0x0000;
        UnlockInputAfterFlashing();
        EXPECT_EQ(chipset.Port(0x1802), 0x0120u);
        EXPECT_EQ(chipset.Port(0x21), 0xB8u);
        if (controller)
            EXPECT_EQ(chipset.Port(0x64), 0xAEu);
    }
}

TEST_F(FlashPlatform, APciByteIsReadThroughTheAddressPortWhichIsPutBack)
{
    chipset.Port(0xCF8) = 0x80001234;
    chipset.Port(0xCFE) = 0x5A;
    EXPECT_EQ(PciRead8(PciAddress(0, 22, 0, 0x42)), 0x5A);
    ASSERT_GE(chipset.writes.size(), 2u);
    EXPECT_EQ(chipset.writes[0].first, 0xCF8u);
    EXPECT_EQ(chipset.writes[0].second, 0x8000B040u);
    EXPECT_EQ(chipset.Port(0xCF8), 0x80001234u);
}

TEST_F(FlashPlatform, TheReFlashPadIsDrivenLowInFourSteps)
{
    chipset.Memory(0xFDAE0820) = 0xC0000101;
    SetGpioPadOutputLow();
    EXPECT_EQ(chipset.Memory(0xFDAE0820), 0x00000200u);
    EXPECT_EQ(std::ranges::count_if(chipset.writes, [](const auto& write) { return write.first == 0xFDAE0820; }), 4);
}

TEST_F(FlashPlatform, WithoutTheBoardInformationServiceTheRunningVersionIsZero)
{
    EXPECT_EQ(GetBoardBiosVersion(), 0u);
}

}  // namespace
