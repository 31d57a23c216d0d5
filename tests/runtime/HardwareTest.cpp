/*
 * Checks that port, memory, MSR and CPUID accesses go to a simulated chipset once one is set. The
 * fake chipset hands out a protocol whose functions find their way back to the object around it
 * and log each access. The fixture installs it before each test and removes it afterwards, and the
 * tests compare the log or the returned values.
 */
#include <gtest/gtest.h>
#include <vector>

#include "runtime/Hardware.h"

namespace {

struct Access {
    HardwareSpace space;
    u64 address;
    u8 width;
    // For a read this is the answer that was given, for a write the value that was sent.
    u64 value;
    bool write;
};

// A chipset that answers every access with the address plus its width, and records what it was asked.
struct RecordingChipset {
    // Must stay the first member: Of turns a pointer to it back into a pointer to the whole
    // object.
    SimulatedChipsetProtocol protocol{.Read = Read, .Write = Write, .Cpuid = Cpuid};
    std::vector<Access> accesses;

    static RecordingChipset& Of(const SimulatedChipsetProtocol* self)
    {
        return *reinterpret_cast<RecordingChipset*>(const_cast<SimulatedChipsetProtocol*>(self));
    }
    // The answer proves that both address and width arrived: port 0x2E read as one byte gives
    // 0x2F.
    static EFI_STATUS EFIAPI Read(const SimulatedChipsetProtocol* self, HardwareSpace space, u64 address, u8 width,
                                  u64* value)
    {
        *value = address + width;
        Of(self).accesses.push_back({space, address, width, *value, false});
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI Write(const SimulatedChipsetProtocol* self, HardwareSpace space, u64 address, u8 width,
                                   u64 value)
    {
        Of(self).accesses.push_back({space, address, width, value, true});
        return EFI_SUCCESS;
    }
    // Echoes leaf and subleaf in the first two registers, and leaves no entry in the log.
    static EFI_STATUS EFIAPI Cpuid(const SimulatedChipsetProtocol*, u32 leaf, u32 subleaf, CpuidRegisters* registers)
    {
        *registers = {leaf, subleaf, 0x6E65696C, 0x746E6547};
        return EFI_SUCCESS;
    }
};
// The cast in Of holds only while the protocol lies at offset 0, so moving it stops the build.
static_assert(offsetof(RecordingChipset, protocol) == 0);

// It shares its name with the namespace under test, so the code here has to write ::Hardware to
// reach that one.
class Hardware : public testing::Test {
protected:
    void SetUp() override { ::Hardware::UseSimulatedChipset(&chipset.protocol); }
    // The chipset is a member and dies with the test, so the pointer to it must not stay behind.
    void TearDown() override { ::Hardware::UseSimulatedChipset(nullptr); }

    RecordingChipset chipset;
};

TEST_F(Hardware, EveryKindOfAccessReachesTheSimulatedChipsetWithItsWidth)
{
    EXPECT_EQ(::Hardware::InPort<u8>(0x2E), 0x2F);
    ::Hardware::OutPort<u16>(0x1800, 0xBEEF);
    EXPECT_EQ(::Hardware::ReadMemory<u32>(0xE00FA0AC), 0xE00FA0B0u);
    ::Hardware::WriteMemory<u64>(0xFDAE0820, 0x0123456789ABCDEF);
    EXPECT_EQ(::Hardware::ReadMsr(0x1A2), 0x1AAu);
    ::Hardware::WriteMsr(0x199, 0x2500);

    // The accesses in the order they were made. An MSR has no width in its call and is logged with
    // 8 bytes, so reading 0x1A2 gives 0x1AA.
    const std::vector<Access> expected{
        {HardwareSpace::Port, 0x2E, 1, 0x2F, false},
        {HardwareSpace::Port, 0x1800, 2, 0xBEEF, true},
        {HardwareSpace::Memory, 0xE00FA0AC, 4, 0xE00FA0B0, false},
        {HardwareSpace::Memory, 0xFDAE0820, 8, 0x0123456789ABCDEF, true},
        {HardwareSpace::Msr, 0x1A2, 8, 0x1AA, false},
        {HardwareSpace::Msr, 0x199, 8, 0x2500, true},
    };
    // Stops here when the counts differ, since the loop indexes both lists by the same number.
    ASSERT_EQ(chipset.accesses.size(), expected.size());
    for (usize i = 0; i < expected.size(); ++i) {
        const Access& got = chipset.accesses[i];
        EXPECT_EQ(got.space, expected[i].space) << i;
        EXPECT_EQ(got.address, expected[i].address) << i;
        EXPECT_EQ(got.width, expected[i].width) << i;
        EXPECT_EQ(got.value, expected[i].value) << i;
        EXPECT_EQ(got.write, expected[i].write) << i;
    }
}

TEST_F(Hardware, CpuidIsTheChipsetsWhenItAnswers)
{
    const CpuidRegisters registers = ::Hardware::Cpuid(7, 1);
    EXPECT_EQ(registers.eax, 7u);
    EXPECT_EQ(registers.ebx, 1u);
    EXPECT_EQ(registers.edx, 0x746E6547u);
}

}  // namespace
