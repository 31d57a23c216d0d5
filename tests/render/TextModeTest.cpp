#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "SetupVariable.h"
#include "core/support/Firmware.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "render/TextMode.h"
#include "tests/firmware/Machine.h"

namespace {

// A text output with the given modes, in the layout of the platform's own text-output driver: the signature behind
// the function table, and 24 bytes after it the table of packed 25-byte mode records.
struct FakeConsole {
    EfiSimpleTextOutputProtocol protocol{};
    u32 signature = 0;
    std::array<u8, 20> gap{};
    const u8* modeTable = nullptr;

    std::vector<std::pair<usize, usize>> sizes;
    std::vector<u8> records;
    EfiSimpleTextOutputMode mode{};

    explicit FakeConsole(std::vector<std::pair<usize, usize>> cellSizes, bool platform = false) : sizes(cellSizes)
    {
        protocol.QueryMode = QueryMode;
        mode.maxMode = i32(sizes.size());
        protocol.mode = &mode;
        if (platform)
            signature = 'H' | ('S' << 8) | ('D' << 16) | (u32('T') << 24);
    }
    static EFI_STATUS EFIAPI QueryMode(EfiSimpleTextOutputProtocol* self, usize index, usize* columns, usize* rows)
    {
        auto* console = reinterpret_cast<FakeConsole*>(self);
        if (index >= console->sizes.size() || console->sizes[index].first == 0)
            return EFI_UNSUPPORTED;
        *columns = console->sizes[index].first;
        *rows = console->sizes[index].second;
        return EFI_SUCCESS;
    }
    // A record for each mode: its number and its size in pixels.
    void AddPixelMode(u32 number, u32 width, u32 height)
    {
        std::array<u8, 25> record{};
        std::memcpy(&record[0], &number, 4);
        std::memcpy(&record[12], &width, 4);
        std::memcpy(&record[16], &height, 4);
        records.insert(records.end(), record.begin(), record.end());
        modeTable = records.data();
    }
};
static_assert(offsetof(FakeConsole, signature) == 80 && offsetof(FakeConsole, modeTable) == 104);

class TextModeChoice : public testing::Test {
protected:
    void SetUp() override { machine.Attach(); }
    void UseConsole(FakeConsole& console)
    {
        SystemTable().conOut = &console.protocol;
        ASSERT_TRUE(InstallProtocol(console.protocol));
    }
    void AskForFullHd(bool on)
    {
        auto settings = std::make_unique<SetupVariable>();
        settings->highResolutionConsole = on;
        ASSERT_EQ(WriteVariableBytes({u"Setup", SetupVariableGuid}, BytesOf(*settings)), EFI_SUCCESS);
    }

    Machine machine{{.display = false}};
};

TEST_F(TextModeChoice, TakesTheWantedSizeThenAStandardOneAndNeverCountsModeZero)
{
    struct Case {
        std::vector<std::pair<usize, usize>> modes;
        i32 chosen;
    };
    const std::vector<Case> cases = {
        {{{80, 25}, {0, 0}, {100, 31}, {128, 40}}, 3},  // The wanted 128 x 40.
        {{{80, 25}, {80, 50}, {100, 31}}, 2},           // None of the wanted size: 100 x 31.
        {{{80, 25}}, 0},                                // Only 80 x 25, which is mode 0.
        {{{100, 31}, {80, 25}}, 1},                     // 100 x 31 as mode 0 does not count; 80 x 25 does.
    };
    for (const Case& test : cases) {
        FakeConsole console(test.modes);
        SystemTable().conOut = &console.protocol;
        EXPECT_EQ(ChooseTextMode(40, 128), test.chosen) << test.modes.size() << " modes";
    }
    FakeConsole none({});
    SystemTable().conOut = &none.protocol;
    EXPECT_EQ(FindTextMode(80, 25), -1);
    EXPECT_EQ(ChooseTextMode(25, 80), 0);
}

TEST_F(TextModeChoice, TheSettingTakesTheFullHdModeOfThePlatformConsole)
{
    FakeConsole platform({{80, 25}, {100, 31}, {240, 56}, {128, 40}}, true);
    platform.AddPixelMode(0, 640, 480);
    platform.AddPixelMode(1, 800, 600);
    platform.AddPixelMode(7, 1920, 1200);
    platform.AddPixelMode(3, 1920, 1080);
    UseConsole(platform);

    AskForFullHd(true);
    EXPECT_EQ(ChooseTextMode(40, 128), 7) << "the first full-HD record, although a mode of the wanted size exists";
    AskForFullHd(false);
    EXPECT_EQ(ChooseTextMode(40, 128), 3);
}

TEST_F(TextModeChoice, WithoutAFullHdRecordTheWantedSizeStands)
{
    FakeConsole platform({{80, 25}, {100, 31}}, true);
    platform.AddPixelMode(0, 640, 480);
    platform.AddPixelMode(1, 800, 600);
    UseConsole(platform);
    AskForFullHd(true);
    EXPECT_EQ(ChooseTextMode(31, 100), 1);
}

}  // namespace
