#include <cstring>
#include <gtest/gtest.h>

#include "SetupVariable.h"
#include "board/chipset/SimulatedChipset.h"
#include "core/support/Firmware.h"
#include "platform/BoardInfo.h"
#include "post/hooks/LegacyRegion.h"
#include "tests/firmware/Machine.h"
#include "tests/post/hooks/HookFixtures.h"

namespace {

constexpr Guid Acpi20TableGuid = "8868E871-E4F1-11D3-BC22-0080C73C8881"_guid;
constexpr u64 Pam0 = 0xE0000080;

// An ACPI 2.0 root pointer: 36 bytes, revision 2.
std::array<u8, 36> MakeRsdp()
{
    std::array<u8, 36> rsdp{};
    std::memcpy(rsdp.data(), "RSD PTR ", 8);
    rsdp[15] = 2;
    rsdp[20] = 36;
    for (usize i = 24; i < rsdp.size(); ++i)
        rsdp[i] = static_cast<u8>(i);
    return rsdp;
}

struct Booted {
    Machine machine;
    std::array<u8, 36> rsdp = MakeRsdp();

    explicit Booted(u8 csm, u8 secureBoot)
    {
        machine.Boot();
        std::vector<u8> setup = machine.Nvram().Read(u"Setup", SetupVariableGuid).value();
        setup[offsetof(SetupVariable, csm)] = csm;
        machine.Nvram().Write(u"Setup", SetupVariableGuid, VariableAttributes::StoredForAll, setup);
        machine.Nvram().Write(u"SecureBoot", GlobalVariableGuid, VariableAttributes::ThisBootForAll,
                              std::vector<u8>{secureBoot});
        machine.CurrentBoot().InstallConfigurationTable(&Acpi20TableGuid, rsdp.data());
    }

    // Where the legacy region holds the text, or 0.
    u64 FindText(std::string_view text)
    {
        for (u64 address = 0xE0000; address + text.size() < 0x100000; ++address) {
            bool equal = true;
            for (usize i = 0; i < text.size() && equal; ++i)
                equal = BoardChipset().ReadMemory(address + i, 1) == static_cast<u8>(text[i]);
            if (equal)
                return address;
        }
        return 0;
    }

    // Where the legacy region holds the root pointer's signature, or 0.
    u64 FindRsdpCopy()
    {
        for (u64 address = 0xE0000; address < 0x100000; address += 16)
            if (BoardChipset().ReadMemory(address, 8) == 0x2052545020445352)  // "RSD PTR "
                return address;
        return 0;
    }
};

TEST(LegacyRegion, AnEfiBootCopiesTheRootPointerAndTheBoardInfoAndALegacyBootClearsTheCopy)
{
    Booted board(1, 0);
    const u8 pamBefore = static_cast<u8>(BoardChipset().ReadMemory(Pam0, 1));
    board.machine.Run([] {
        EXPECT_EQ(CopyRsdpToLegacyRegion(), EFI_SUCCESS);
        EXPECT_EQ(CopyBoardInfoToLegacyRegion(), EFI_SUCCESS);
    });
    const u64 copy = board.FindRsdpCopy();
    ASSERT_NE(copy, 0u);
    for (u64 offset = 0; offset < 36; ++offset)
        EXPECT_EQ(BoardChipset().ReadMemory(copy + offset, 1), board.rsdp[offset]) << offset;
    EXPECT_NE(board.FindText("Torvex TX-1 Reference"), 0u);
    board.machine.Run([] { ClearLegacyRsdpCopy(); });
    for (u64 offset = 0; offset < 36; ++offset)
        EXPECT_EQ(BoardChipset().ReadMemory(copy + offset, 1), 0u) << offset;
    EXPECT_EQ(BoardChipset().ReadMemory(Pam0, 1), pamBefore);
}

struct KeptCopyCase {
    const char* name;
    u8 csm;
    u8 secureBoot;
    bool exitFlag;
    bool copied;
};

class LegacyRegionKeeps : public testing::TestWithParam<KeptCopyCase> {};

TEST_P(LegacyRegionKeeps, TheCopyUnlessCsmIsOnAndSecureBootOff)
{
    const KeptCopyCase& rule = GetParam();
    Booted board(rule.csm, rule.secureBoot);
    if (rule.exitFlag)
        board.machine.Nvram().Write(u"Exitflag", "01FA319E-C36C-4F19-9D9D-D0290DBEE928"_guid,
                                    VariableAttributes::StoredForAll, std::vector<u8>{1});
    const u8 pamBefore = static_cast<u8>(BoardChipset().ReadMemory(Pam0, 1));
    board.machine.Run([] {
        CopyRsdpToLegacyRegion();
        ClearLegacyRsdpCopy();
        // Closing without an opening leaves the host bridge alone.
        SetLegacyRegionAccess(false);
    });
    EXPECT_EQ(board.FindRsdpCopy() != 0, rule.copied);
    EXPECT_EQ(BoardChipset().ReadMemory(Pam0, 1), pamBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, LegacyRegionKeeps,
                         testing::Values(KeptCopyCase{"ExitFlag", 1, 0, true, false},
                                         KeptCopyCase{"SecureBootOn", 1, 1, false, true},
                                         KeptCopyCase{"CsmOff", 0, 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
