#include <gtest/gtest.h>

#include "SetupVariable.h"
#include "board/services/FanInfo.h"
#include "board/services/MemoryTweak.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "platform/FanInfo.h"
#include "platform/MemoryTweak.h"
#include "tests/firmware/Machine.h"

namespace {

TEST(ToolServices, TheFanListNamesEachHeaderAndItsBlockInSetup)
{
    Machine machine({.display = false});
    machine.Attach();
    ASSERT_EQ(InstallFanInfo(), EFI_SUCCESS);
    ASSERT_EQ(InstallFanInfo(), EFI_SUCCESS) << "a second call publishes nothing more";
    const auto* fans = *LocateProtocol<FanInfoProtocol>();
    u8 count = 0;
    const FanDescriptor* list = nullptr;
    ASSERT_EQ(fans->GetFanList(&count, &list), EFI_SUCCESS);
    ASSERT_EQ(count, FanHeaderCount);
    // The record is packed: its fields are read into values, as a reader of the bytes would.
    const FanDescriptor* shared = fans->fans;
    EXPECT_EQ(list, shared) << "the tile and the page read the same descriptors";
    EXPECT_EQ(LoadHiiString(fans->names, u16{list[0].nameId}), u"CPU Fan 1");
    for (u8 i = 0; i < count; ++i) {
        const u16 offset = list[i].setupOffset;
        EXPECT_EQ(offset, 4149 + 14 * i);
        EXPECT_LE(u16{list[i].minTemperatureP5}, u16{list[i].maxTemperature});
    }
}

TEST(ToolServices, TheMemoryTweakServiceOffersTheTwoModulesOfTheMachine)
{
    Machine machine({.display = false});
    machine.Attach();
    ASSERT_EQ(InstallMemoryTweak(), EFI_SUCCESS);
    auto* memory = *LocateProtocol<MemoryTweakProtocol>();
    ASSERT_EQ(memory->groupCount, 4);
    EXPECT_EQ(memory->Refresh(), EFI_SUCCESS);
    EXPECT_NE(memory->groups[0].present, 0u);
    EXPECT_EQ(memory->groups[1].present, 0u);
    EXPECT_NE(memory->groups[2].present, 0u);
    const DramTimingData& timings = *memory->groups[0].timings;
    EXPECT_EQ(timings.cells[2][0].value, 2666);
    EXPECT_EQ(std::u16string_view(timings.cells[2][0].text.data()), u"2666");
    EXPECT_EQ(timings.rowAvailable[4], 0) << "the first module has one extended profile";
    EXPECT_EQ(memory->RunTweaker, nullptr) << "until the setup driver stores its entry";
}

}  // namespace
