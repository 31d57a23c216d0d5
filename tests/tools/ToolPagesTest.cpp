#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "SetupVariable.h"
#include "core/support/Protocols.h"
#include "core/variables/SetupData.h"
#include "core/variables/VariableCache.h"
#include "easymode/EasyModePage.h"
#include "platform/MemoryTweak.h"
#include "render/text/TextMeasure.h"
#include "tests/firmware/Machine.h"
#include "tools/dram/DramPageLayout.h"
#include "tools/dram/DramTweaker.h"
#include "tools/fans/FanTuning.h"
#include "ui/ApplicationObject.h"

namespace {

using namespace hosted::keys;
using namespace std::chrono_literals;

std::vector<u8> CachedSetup()
{
    std::vector<u8> value(sizeof(SetupVariable));
    VariableCache().ReadValue(Variable::Setup, 0, value);
    return value;
}

template <typename T>
void Put(std::vector<u8>& bytes, usize offset, T value)
{
    std::memcpy(&bytes[offset], &value, sizeof(value));
}

template <typename T>
T Get(const std::vector<u8>& bytes, usize offset)
{
    T value{};
    std::memcpy(&value, &bytes[offset], sizeof(value));
    return value;
}

// A tool started from its entry on the Tools tab, and driven by the keys as a person would.
struct ToolInSetup : ::testing::Test {
    Machine machine;

    ToolInSetup() { machine.EnterSetup(); }
};

TEST_F(ToolInSetup, TheDramTweakerWritesAConfirmedRowIntoSetupHeldToItsBoundsAndNothingElse)
{
    std::vector<u8> expected = CachedSetup();
    machine.Select(u"DRAM Tweaker");
    // Tab to the sets' headers, right to the second, Enter marks its whole row; Tab twice reaches Ok.
    machine.Press({Tab, Right, Enter, Tab, Tab, Enter});
    EXPECT_EQ(CachedSetup(), expected) << "nothing before the confirmation";
    machine.Press({Left, Enter});  // Ok, which is not the one preselected
    Put<u16>(expected, offsetof(SetupVariable, dramSpeed), 2400);
    Put<u16>(expected, offsetof(SetupVariable, dramVoltage), 1200);
    Put<u16>(expected, offsetof(SetupVariable, dramCasLatency), 17);
    Put<u16>(expected, offsetof(SetupVariable, dramRasPrecharge), 17);
    Put<u16>(expected, offsetof(SetupVariable, dramRasActiveTime), 39);
    Put<u16>(expected, offsetof(SetupVariable, dramRefreshCycle), 420);
    Put<u16>(expected, offsetof(SetupVariable, dramRowToRowShort), 4);
    Put<u16>(expected, offsetof(SetupVariable, dramRowToRowLong), 6);
    Put<u16>(expected, offsetof(SetupVariable, dramWriteRecoveryDdr4), 18);
    EXPECT_EQ(CachedSetup(), expected);

    // The page is gone: F10 is setup's again, and stores it.
    machine.Press({F10, Enter});
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(*machine.Nvram().Read(u"Setup", SetupVariableGuid), expected);
}

TEST(ToolsFromEasyMode, AModuleOfTheDramTileOpensTheTweakerOnItsOwnSlot)
{
    Machine machine;
    machine.EnterSetup();
    // Down to the memory tile, down to its second module (DIMM B1), Enter: the tweaker opens on that slot, whose
    // module alone offers a second extended profile. Its row is marked whole and confirmed.
    machine.Press({Down, Down, Enter});
    machine.Press({Tab, Right, Right, Right, Right, Enter, Tab, Tab, Enter, Left, Enter});
    EXPECT_EQ(Get<u16>(CachedSetup(), offsetof(SetupVariable, dramSpeed)), 3200);
    // The first module stops at its first extended profile.
    machine.Press({Up, Enter});
    machine.Press({Tab, Right, Right, Right, Right, Enter, Tab, Tab, Enter, Left, Enter});
    EXPECT_EQ(Get<u16>(CachedSetup(), offsetof(SetupVariable, dramSpeed)), 3000);
}

TEST_F(ToolInSetup, TheSlotListShowsTheSlotUnderItsSelectionAtOnce)
{
    // Enter opens the list on DIMM A1; Down shows DIMM B1 behind it, and Esc closes the list on that slot, whose
    // second extended profile is then marked and confirmed.
    machine.Select(u"DRAM Tweaker");
    machine.Press({Enter, Down, Escape});
    machine.Press({Tab, Right, Right, Right, Right, Enter, Tab, Tab, Enter, Left, Enter});
    EXPECT_EQ(Get<u16>(CachedSetup(), offsetof(SetupVariable, dramSpeed)), 3200);
    // Chosen with Enter, and back: the first slot stops at its first extended profile.
    machine.Select(u"DRAM Tweaker");
    machine.Press({Enter, Down, Enter, Enter, Up, Enter});
    machine.Press({Tab, Right, Right, Right, Right, Enter, Tab, Tab, Enter, Left, Enter});
    EXPECT_EQ(Get<u16>(CachedSetup(), offsetof(SetupVariable, dramSpeed)), 3000);
}

TEST(DramTweakerByPointer, WhileTheSlotListIsOpenAClickBehindItDoesNothing)
{
    Machine machine({.tablet = true});
    machine.EnterSetup();
    const u16 before = Get<u16>(CachedSetup(), offsetof(SetupVariable, dramSpeed));
    ASSERT_NE(before, 2400);
    machine.Select(u"DRAM Tweaker");
    // The list open, a click on Ok (at the page's lower right) would confirm nothing marked and close the page.
    machine.Press({Enter});
    machine.ClickAt(950, 696);
    // Esc closes the list, and the page is still there to mark the second set's row and confirm it.
    machine.Press({Escape, Tab, Right, Enter, Tab, Tab, Enter, Left, Enter});
    EXPECT_EQ(Get<u16>(CachedSetup(), offsetof(SetupVariable, dramSpeed)), 2400);
}

TEST(DramTweakerLayout, TheScreenChoosesTheRecordAndEasyModeItsPane)
{
    EXPECT_EQ(&ChooseDramPageLayout(1280, 1024), &DramPageLayout1024);
    EXPECT_EQ(&ChooseDramPageLayout(1920, 1200), &DramPageLayout1920);
    EXPECT_EQ(DramPageLayout1024.easyMode->y, 45);
    EXPECT_EQ(DramPageLayout1024.easyMode->height, 716);
}

struct DramScreen {
    u32 width;
    u32 height;
    const char* language;
    const char16_t* frequency;  // The first parameter's name.
};

void PrintTo(const DramScreen& screen, std::ostream* out)
{
    *out << screen.width << "x" << screen.height << " " << screen.language;
}

struct DramTweakerOnScreen : ::testing::TestWithParam<DramScreen> {};

// The parameters' names, which the board gives in setup's language, stand right of the divider too.
TEST_P(DramTweakerOnScreen, TheTableOfFiveSetsAndTenParametersFitsRightOfTheDivider)
{
    const auto [width, height, language, frequency] = GetParam();
    Machine machine({.monitorWidth = width, .monitorHeight = height});
    const std::string code = std::string(language) + '\0';
    machine.Nvram().Write(u"PlatformLang", std::vector<u8>(code.begin(), code.end()));
    machine.EnterSetup();
    machine.Run([width, frequency] {
        DramTweakerPage page;
        EXPECT_EQ(page.Initialize(u16{0}), EFI_SUCCESS);
        const Rect grid = page.GridRect();
        const DramPageGeometry& g = *page.geometry;
        EXPECT_EQ(g.width, width) << "the page spans the screen";
        EXPECT_EQ(grid.width, g.cellWidth * 5 + 3);
        EXPECT_EQ(grid.height, g.cellHeight * 10 + 3);
        EXPECT_EQ(page.table.columnNames[0], frequency);
        i32 widest = 0;
        for (const String& name : page.table.columnNames)
            widest = std::max(widest, GetStringPixelWidth(name, g.columnNameFont, g.columnNameFont));
        EXPECT_GE(grid.x - g.nameGap - widest - g.x, g.dividerX + g.dividerWidth);
        EXPECT_LE(grid.x + grid.width, g.x + g.width);
    });
}

// Each language at both layouts, as the board names the speed in it.
std::vector<DramScreen> DramScreens()
{
    constexpr std::pair<const char*, const char16_t*> Frequencies[] = {
        {"en-US", u"DRAM Frequency"}, {"es-ES", u"Frecuencia DRAM"}, {"de-DE", u"DRAM-Frequenz"},
        {"ru-RU", u"Частота DRAM"},   {"ko-KR", u"DRAM 주파수"},     {"ja-JP", u"DRAM 周波数"},
        {"zh-chs", u"DRAM 频率"},     {"zh-cht", u"DRAM 頻率"}};
    std::vector<DramScreen> screens;
    for (const auto& [width, height] : {std::pair{1024u, 768u}, std::pair{1920u, 1080u}}) {
        for (const auto& [language, frequency] : Frequencies)
            screens.push_back({width, height, language, frequency});
    }
    return screens;
}

INSTANTIATE_TEST_SUITE_P(Screens, DramTweakerOnScreen, ::testing::ValuesIn(DramScreens()),
                         [](const ::testing::TestParamInfo<DramScreen>& info) {
                             std::string name = std::to_string(info.param.width) + "_" + info.param.language;
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

TEST(DramTweakerOnTheEasyPage, TheCursorTheHighlightAndTheMarksLeaveNothingBehindThem)
{
    // The pane is composed once; what the cursor, the header highlight and the marks covered is put back as they
    // move. A long way round to a state shows the page as the short way does.
    Machine machine({.monitorWidth = 1920, .monitorHeight = 1080});
    machine.EnterSetup();
    const Rect pane{DramPageLayout1920.easyMode->x, DramPageLayout1920.easyMode->y, DramPageLayout1920.easyMode->width,
                    DramPageLayout1920.easyMode->height};
    machine.Press({Down, Down});  // To the memory tile's second module, whose Enter opens the tweaker.
    const auto shown = [&](std::initializer_list<hosted::Key> keys) {
        machine.Press(Enter);
        machine.Press(keys);
        std::vector<EfiGraphicsOutputBltPixel> pixels;
        for (i32 y = pane.y; y < pane.y + pane.height; ++y)
            for (i32 x = pane.x; x < pane.x + pane.width; ++x)
                pixels.push_back(machine.Screen().Pixel(x, y));
        machine.Press(Escape);
        return pixels;
    };
    // To the second set's header, a mark in the first column that moves to the third set and goes, the cursor down
    // and back, and up to the header again.
    const auto longWay = shown({Tab, Right, Down, Enter, Right, Enter, Enter, Down, Down, Up, Up, Left, Up});
    const auto shortWay = shown({Tab, Right});
    EXPECT_TRUE(longWay == shortWay);
    // Marks are drawn where they stand, and go with them: a whole row marked and unmarked leaves the page as it was.
    EXPECT_TRUE(shown({Tab, Right, Enter, Enter}) == shortWay);
    EXPECT_FALSE(shown({Tab, Right, Enter}) == shortWay);
}

TEST_F(ToolInSetup, CancelOrEscapeInTheDramTweakerWritesNothing)
{
    const std::vector<u8> before = CachedSetup();
    machine.Select(u"DRAM Tweaker");
    machine.Press({Tab, Enter, Tab, Tab, Enter, Enter});  // Enter at once is Cancel
    EXPECT_EQ(CachedSetup(), before);
    machine.Select(u"DRAM Tweaker");
    machine.Press({Tab, Enter, Escape});
    EXPECT_EQ(CachedSetup(), before);
}

FanSettings CachedFan(usize index)
{
    FanSettings block{};
    VariableCache().ReadValue(Variable::Setup, static_cast<u32>(offsetof(SetupVariable, fans) + index * 14),
                              MutableBytesOf(block));
    return block;
}

TEST_F(ToolInSetup, FanPointsMovedByTheKeysAreAppliedAndStoredWhenThePageCloses)
{
    machine.Select(u"FAN-Vorda Tuning");
    // The first fan; its modes, to Customize at the end of the row.
    machine.Press({Down, Enter, Right, Right, Right, Right, Right, Enter});
    // Down to its source, down to the points (P3), hold it, two degrees right and a percent up, let go.
    machine.Press({Down, Down, Enter, Right, Right, Up, Enter});
    // Down to Discard, right to Apply, Enter; then Exit.
    machine.Press({Down, Right, Enter, Enter});
    const FanSettings block = CachedFan(0);
    EXPECT_EQ(block.mode, 0);
    EXPECT_EQ(block.temperatures, (std::array<u8, 5>{30, 40, 52, 60, 70}));
    EXPECT_EQ(block.duties, (std::array<u8, 4>{20, 40, 61, 80}));
}

TEST(FanPageByPointer, ATabAndAModeThatAreClickedAreChosenAndTheKeysGoOnFromThere)
{
    Machine machine({.tablet = true});
    machine.EnterSetup();
    const u8 firstFan = CachedFan(0).mode;
    machine.Select(u"FAN-Vorda Tuning");
    // The middle of the seven tabs, "Chassis Fan 1", is at the middle of the tab panel, and the middle of the five
    // mode buttons, Performance, at the middle of their row.
    machine.ClickAt(100, 390);
    machine.ClickAt(615, 157);
    // From Performance: down to the sources, down to Discard, right to Apply, Enter; then Exit.
    machine.Press({Down, Down, Right, Enter, Enter});
    EXPECT_EQ(CachedFan(2).mode, 3);
    EXPECT_EQ(CachedFan(0).mode, firstFan) << "only the clicked fan changed";
}

TEST_F(ToolInSetup, ClosingWithAnUnappliedChangeAsksAndNoKeepsThePageOpen)
{
    const FanSettings before = CachedFan(1);
    machine.Select(u"FAN-Vorda Tuning");
    machine.Press({Down, Down, Enter, Right, Enter});  // the second fan, Silent
    machine.Press({Escape, Escape});                   // "Discard change and exit ?" No
    // Still open, on that fan: its change applied and the page closed stores it.
    machine.Press({Down, Down, Right, Enter, Enter});
    EXPECT_EQ(CachedFan(1).mode, 1);

    machine.Select(u"FAN-Vorda Tuning");
    machine.Press({Down, Down, Enter, Right, Right, Enter});  // Standard, not applied
    machine.Press({Escape, Left, Enter});                     // Yes: the change is dropped
    EXPECT_EQ(CachedFan(1).mode, 1);
    static_cast<void>(before);
}

TEST_F(ToolInSetup, TheSetupClockGoesOnUnderTheFanPage)
{
    machine.Select(u"FAN-Vorda Tuning");
    machine.Advance(1500ms);
    const usize before = machine.Screen().Writes();
    machine.Advance(3s);
    const usize ticking = machine.Screen().Writes() - before;
    EXPECT_GE(ticking, 2u) << "the clock shows each second";
    machine.Press({Escape});
}

TEST_F(ToolInSetup, AllFansSettingSetsTheModeOfEveryFan)
{
    machine.Select(u"FAN-Vorda Tuning");
    machine.Press({Right, Right, Right, Right, Enter});  // Full Speed on "All Fans Setting"
    machine.Press({Down, Right, Enter, Enter});          // Apply, then Exit
    for (usize i = 0; i < FanHeaderCount; ++i)
        EXPECT_EQ(CachedFan(i).mode, 4) << i;
}

TEST(ToolsFromEasyMode, TheToolsGridsFanTuningSetsEveryFan)
{
    Machine machine;
    machine.EnterSetup();
    machine.Run([] { EXPECT_TRUE(EasyPage()->FocusEasyTile(static_cast<u32>(TileCode::Tools))); });
    // The grid's fourth tool, at its lower right: Full Speed on "All Fans Setting", Apply, Exit.
    machine.Press({Enter, Right, Down, Enter});
    machine.Press({Right, Right, Right, Right, Enter, Down, Right, Enter, Enter});
    for (usize i = 0; i < FanHeaderCount; ++i)
        EXPECT_EQ(CachedFan(i).mode, 4) << i;
}

}  // namespace
