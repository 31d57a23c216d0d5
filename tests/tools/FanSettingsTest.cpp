#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "SetupVariable.h"
#include "core/support/Protocols.h"
#include "core/variables/SetupData.h"
#include "core/variables/VariableCache.h"
#include "tests/firmware/Machine.h"
#include "tools/fans/FanPageLayout.h"
#include "tools/fans/FanSettingsModel.h"

namespace {

using namespace hosted::keys;

FanSettings CachedFan(usize index)
{
    FanSettings block{};
    VariableCache().ReadValue(Variable::Setup, static_cast<u32>(offsetof(SetupVariable, fans) + index * 14),
                              MutableBytesOf(block));
    return block;
}

void CacheFan(usize index, const FanSettings& block)
{
    VariableCache().WriteValue(Variable::Setup, static_cast<u32>(offsetof(SetupVariable, fans) + index * 14),
                               BytesOf(block));
}

// In setup on the board, with its six fans, and the model of the page loaded from there.
struct FanSettingsInSetup : ::testing::Test {
    Machine machine;
    FanCurveEditor editor{MakeFanGraphGeometry(FanPageLayout1024), 16, 16};
    FanSettingsModel model;

    FanSettingsInSetup()
    {
        machine.EnterSetup();
        // The unused tail of each block is someone else's.
        for (usize i = 0; i < FanHeaderCount; ++i) {
            FanSettings block{.mode = 2,
                              .source = 1,
                              .temperatures = {30, 40, 50, 60, 70},
                              .duties = {20, 40, 60, 80},
                              .reserved = {0xA1, 0xB2, static_cast<u8>(i)}};
            machine.Run([&] { CacheFan(i, block); });
        }
        machine.Run([&] { EXPECT_EQ(model.Load(editor), EFI_SUCCESS); });
    }

    EFI_STATUS Store()
    {
        EFI_STATUS status = EFI_NOT_STARTED;
        machine.Run([&] { status = model.Store(); });
        return status;
    }
};

TEST_F(FanSettingsInSetup, EachFanIsATabAfterAllFansSettingWithItsBlockAndLimits)
{
    ASSERT_EQ(model.entries.size(), FanHeaderCount + 1);
    EXPECT_EQ(model.entries[0].name, u"All Fans Setting");
    EXPECT_EQ(model.entries[0].mode, NoFanChoice);
    EXPECT_FALSE(model.IsChanged(0)) << "before a mode is chosen it never counts as changed";
    EXPECT_EQ(model.entries[0].sourceCount, 2);
    EXPECT_EQ(model.entries[1].name, u"CPU Fan");
    EXPECT_EQ(model.entries[1].mode, 2);
    EXPECT_EQ(model.entries[1].points[3], (FanPoint{50, 60}));
    EXPECT_FALSE(model.entries[1].limits.excludedDuties.empty());
    EXPECT_EQ(model.entries[6].sourceCount, 0);
}

TEST_F(FanSettingsInSetup, ApplyAndCloseStoreTheFourteenByteBlockWithItsLastThreeBytesUntouched)
{
    FanTuningEntry& fan = model.entries[3];
    fan.mode = u8(FanMode::Customize);
    fan.source = 0;
    fan.points[2] = {45, 35};
    ASSERT_TRUE(model.IsChanged(3));
    model.Apply(3);
    EXPECT_FALSE(model.IsChanged(3));
    // An edit that is not applied is dropped on closing.
    model.entries[4].mode = u8(FanMode::Silent);
    ASSERT_EQ(Store(), EFI_SUCCESS);

    const FanSettings stored = CachedFan(2);
    EXPECT_EQ(stored.mode, 0);
    EXPECT_EQ(stored.source, 0);
    EXPECT_EQ(stored.temperatures, (std::array<u8, 5>{30, 45, 50, 60, 70}));
    EXPECT_EQ(stored.duties, (std::array<u8, 4>{20, 35, 60, 80}));
    EXPECT_EQ(stored.reserved, (std::array<u8, 3>{0xA1, 0xB2, 2}));
    EXPECT_EQ(CachedFan(3).mode, 2);

    std::vector<u8> before = *machine.Nvram().Read(u"Setup", SetupVariableGuid);
    machine.Press({F10, Enter});
    ASSERT_TRUE(machine.WasReset());
    const std::vector<u8> saved = *machine.Nvram().Read(u"Setup", SetupVariableGuid);
    FanSettings block;
    std::memcpy(&block, &saved[offsetof(SetupVariable, fans) + 2 * 14], sizeof(block));
    EXPECT_EQ(block.duties, stored.duties) << "the save stores it";
    EXPECT_EQ(block.reserved, stored.reserved);
}

TEST_F(FanSettingsInSetup, AllFansSettingSetsEveryModeAndASourceOnlyWhereAFanHasOne)
{
    FanTuningEntry& all = model.entries[0];
    all.mode = u8(FanMode::Performance);
    all.source = 0;
    ASSERT_TRUE(model.IsChanged(0));
    model.Apply(0);
    ASSERT_EQ(Store(), EFI_SUCCESS);
    for (usize i = 0; i < FanHeaderCount; ++i) {
        const FanSettings block = CachedFan(i);
        EXPECT_EQ(block.mode, 3) << i;
        EXPECT_EQ(block.source, model.entries[i + 1].HasSource() ? 0 : 1) << i;
        EXPECT_EQ(block.temperatures, (std::array<u8, 5>{30, 40, 50, 60, 70})) << "the curves stay";
    }
}

TEST_F(FanSettingsInSetup, FullSpeedKeepsTheStoredSourceAndOnlyWhatApplySavesCountsAsAChange)
{
    FanTuningEntry& fan = model.entries[2];
    fan.mode = u8(FanMode::FullSpeed);
    fan.source = 0;
    model.Apply(2);
    EXPECT_EQ(fan.saved.source, 1) << "a fan at full speed follows no temperature";
    EXPECT_FALSE(model.IsChanged(2)) << "the source that Apply would not save is no change";
    model.entries[6].source = 1;
    EXPECT_FALSE(model.IsChanged(6)) << "the fan has no source to change";

    model.entries[1].points[1] = {35, 20};
    EXPECT_FALSE(model.IsChanged(1)) << "the curve counts only in Customize";
    model.Revert(1);
    EXPECT_EQ(model.entries[1].points[1], (FanPoint{30, 20}));
}

TEST(FanSettings, WithoutTheFanServiceOrOutsideSetupTheModelLoadsNothing)
{
    Machine machine({.display = false});
    machine.Attach();
    FanCurveEditor editor{MakeFanGraphGeometry(FanPageLayout1024), 16, 16};
    FanSettingsModel model;
    EXPECT_EQ(model.Load(editor), EFI_NOT_FOUND);
    EXPECT_TRUE(model.entries.empty());
}

EFI_STATUS EFIAPI NoFans(u8* count, const FanDescriptor** list)
{
    *count = 0;
    *list = nullptr;
    return EFI_SUCCESS;
}

TEST(FanSettings, ABoardWithoutFansHasOnlyAllFansSettingAndNoDescriptorIsRead)
{
    Machine machine;
    machine.EnterSetup();
    FanInfoProtocol empty{.GetFanList = NoFans};
    machine.Run([&] {
        const EfiHandle board = (*LocateHandles(FanInfoProtocol::Id))[0];
        EXPECT_EQ(UninstallInterface(board, FanInfoProtocol::Id, *LocateInterface(FanInfoProtocol::Id)), EFI_SUCCESS);
        EXPECT_TRUE(InstallProtocol(empty));
    });
    FanCurveEditor editor{MakeFanGraphGeometry(FanPageLayout1024), 16, 16};
    FanSettingsModel model;
    machine.Run([&] { EXPECT_EQ(model.Load(editor), EFI_SUCCESS); });
    ASSERT_EQ(model.entries.size(), 1u);
    EXPECT_EQ(model.entries[0].name, u"All Fans Setting");
    EXPECT_EQ(model.entries[0].sourceCount, 0);
}

}  // namespace
