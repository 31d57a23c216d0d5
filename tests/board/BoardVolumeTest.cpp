#include <gtest/gtest.h>

#include "board/BoardVolume.h"
#include "board/services/ProcessorMemory.h"
#include "core/support/Protocols.h"
#include "platform/CpuInfo.h"
#include "platform/SpdData.h"
#include "post/PostLogo.h"
#include "post/PostScreen.h"
#include "tests/firmware/Machine.h"

namespace {

// The board's own volume carries a logo that the POST screen can draw, with its corner mark, and a valid sign-on
// record; the variant for simplified Chinese is the default logo.
TEST(BoardVolume, HoldsALogoOfFourHundredByAHundredAndASignOnRecord)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(PublishBoardVolume(), EFI_SUCCESS);
    for (const u32 instance : {0u, 1u}) {
        auto section = LoadLogoSection(instance);
        ASSERT_TRUE(section) << "instance " << instance;
        BltImage image;
        ASSERT_EQ(DecodeImage(section->AsBytes(), image), EFI_SUCCESS);
        if (instance == 0)
            EXPECT_EQ(std::pair(image.width, image.height), std::pair(400u, 100u));
        else
            EXPECT_LT(image.width, 200u) << "a small corner mark";
    }
    EXPECT_EQ(StatusOf(LoadLogoSection(2)), EFI_NOT_FOUND);
    EXPECT_EQ(SignOnLines(), (std::vector<String>{u"Torvex reference board, setup 2.17.1249, (C) 2018 Torvex",
                                                  u"Board firmware P1.20"}));
}

TEST(BoardProcessorAndMemory, NameTheProcessorAndAMemoryKitThatIsNoConfigurationVariant)
{
    Machine machine({.display = false});
    machine.Attach();
    ASSERT_EQ(InstallProcessorAndMemoryInfo(), EFI_SUCCESS);
    auto* cpu = FindProtocol<CpuInfoProtocol>();
    ASSERT_NE(cpu, nullptr);
    CpuInfoRecord* info = nullptr;
    ASSERT_EQ(cpu->GetInfo(cpu, 0, &info), EFI_SUCCESS);
    ASSERT_NE(info->brandString, nullptr);
    EXPECT_NE(std::string_view(info->brandString).substr(0, 1), " ") << "without the leading blanks";
    const auto* spd = FindProtocol<SpdDataProtocol>();
    ASSERT_NE(spd, nullptr);
    EXPECT_EQ(spd->moduleSizes[0] + spd->moduleSizes[1] + spd->moduleSizes[2] + spd->moduleSizes[3], 1024);
    EXPECT_EQ(ChooseLogoVariant(), LogoVariant::Default);
}

}  // namespace
