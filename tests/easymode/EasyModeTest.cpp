#include <gtest/gtest.h>
#include <utility>

#include "board/chipset/HardwareMonitor.h"
#include "core/support/AccessLevel.h"
#include "core/support/HiiStrings.h"
#include "core/variables/VariableCache.h"
#include "easymode/BoardSettings.h"
#include "easymode/EasyModePage.h"
#include "easymode/EasyModeState.h"
#include "easymode/EasyPageLayout.h"
#include "easymode/EasyTiles.h"
#include "render/GraphicsContext.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"

namespace {

using hosted::Machine;
namespace keys = hosted::keys;

struct EasyMode : ::testing::Test {
    Machine machine;

    EasyMode() { ResetEasyPageLayouts(); }
    ~EasyMode() override { ResetEasyPageLayouts(); }

    bool PageShown() { return ::EasyPage() != nullptr; }
};

TEST_F(EasyMode, SetupOpensOnTheEasyPageAndF6SwitchesBothWays)
{
    machine.EnterSetup();
    machine.Settle();
    ASSERT_TRUE(PageShown());
    EXPECT_NE(EasyPage()->Tile(TileCode::SystemInfo), nullptr);
    EXPECT_NE(EasyPage()->Tile(TileCode::Clock), nullptr);
    EXPECT_NE(EasyPage()->Tile(TileCode::HwMonitor), nullptr);
    machine.Press(keys::F6);
    machine.Settle();
    EXPECT_FALSE(PageShown());
    EXPECT_TRUE(Application() != nullptr);
    machine.Press(keys::F6);
    machine.Settle();
    EXPECT_TRUE(PageShown());
}

TEST_F(EasyMode, TheAdvancedBackgroundComesBackAsItWasAfterTheEasyPage)
{
    // The page lets the advanced background go while it shows its own, and paints it again from the theme.
    machine.EnterAdvancedSetup();
    machine.Settle();
    const auto background = [&] {
        std::vector<u32> pixels;
        machine.Run([&] {
            const ConstSurface shown = std::as_const(*Graphics()->backgroundLayer).Pixels();
            pixels.assign(shown.pixels, shown.pixels + usize(shown.width) * shown.height);
        });
        return pixels;
    };
    const std::vector<u32> before = background();
    ASSERT_FALSE(before.empty());
    machine.Press(keys::F6);
    machine.Settle();
    ASSERT_TRUE(PageShown());
    EXPECT_NE(background(), before);
    machine.Press(keys::F6);
    machine.Settle();
    EXPECT_FALSE(PageShown());
    EXPECT_EQ(background(), before);
}

TEST(EasyModeOverTheAdvancedPages, ThePagesAndTheirHelpBehindAPopupComeBackAsTheyWereAfterTheEasyPage)
{
    // The easy page lets the frames' snapshots go; the advanced page takes them again when it is drawn after it, and
    // they erase what the next tab does not draw over.
    const auto screen = [](Machine& machine) {
        machine.Settle();
        // The frames: the control list and the help panel, under the tabs and above the bottom strip's clock.
        const auto rows = [&](usize y) { return machine.Screen().Pixels().begin() + std::ptrdiff_t(y * 1920); };
        return std::vector<EfiGraphicsOutputBltPixel>(rows(200), rows(1000));
    };
    std::vector<EfiGraphicsOutputBltPixel> nextTab;
    {
        Machine machine({.monitorWidth = 1920, .monitorHeight = 1080});
        machine.EnterAdvancedSetup().Press({keys::Down, keys::Right});
        nextTab = screen(machine);
    }
    Machine machine({.monitorWidth = 1920, .monitorHeight = 1080});
    machine.EnterAdvancedSetup().Press(keys::Down);
    const auto page = screen(machine);
    machine.Press(keys::F9);  // A question over the blurred page, with the help panel kept sharp.
    const auto popup = screen(machine);
    machine.Press(keys::Escape);
    machine.Press(keys::F6);
    machine.Settle();
    ASSERT_NE(::EasyPage(), nullptr);
    machine.Press(keys::F6);
    ASSERT_EQ(::EasyPage(), nullptr);
    EXPECT_TRUE(screen(machine) == page);
    machine.Press(keys::F9);
    EXPECT_TRUE(screen(machine) == popup);
    machine.Press(keys::Escape);
    // Once more, so that the snapshots taken again are let go and taken again; then to the next tab.
    machine.Press({keys::F6, keys::F6});
    EXPECT_TRUE(screen(machine) == page);
    machine.Press(keys::Right);
    EXPECT_TRUE(screen(machine) == nextTab);
}

TEST_F(EasyMode, TheStoredChoiceOfTheAdvancedModeIsTakenAndNeverWritten)
{
    const u8 off = 0;
    machine.Nvram().Write(u"TorvexEasySetup", BoardVariableGuid, VariableAttributes::StoredForAll, std::span(&off, 1));
    machine.EnterSetup();
    machine.Settle();
    EXPECT_FALSE(PageShown());
    machine.Press(keys::F6);
    machine.Settle();
    EXPECT_TRUE(PageShown());
    EXPECT_EQ(machine.Nvram().Read(u"TorvexEasySetup", BoardVariableGuid), std::vector<u8>{0});
}

}  // namespace

namespace {

using namespace keys;

u8 CachedSetupByte(usize offset)
{
    u8 value = 0;
    VariableCache().ReadValue(Variable::Setup, static_cast<u32>(offset), MutableBytesOf(value));
    return value;
}

std::vector<u8> StoredSetup(Machine& machine)
{
    return machine.Nvram().Read(u"Setup", SetupVariableGuid).value_or(std::vector<u8>{});
}

TEST_F(EasyMode, TheArrowsAndTabFollowTheFocusMapAndAClickOutsideTakesTheFocusAway)
{
    machine.EnterSetup();
    ASSERT_TRUE(PageShown());
    const auto focused = [] { return EasyPage()->FocusedTile(); };
    EXPECT_EQ(focused(), 0u);
    struct Step {
        hosted::Key key;
        TileCode to;
    };
    for (const Step& step :
         {Step{Right, TileCode::Clock}, Step{Right, TileCode::HwMonitor}, Step{Left, TileCode::Clock},
          Step{Left, TileCode::SystemInfo}, Step{Down, TileCode::DramInfo}, Step{Up, TileCode::SystemInfo},
          Step{Tab, TileCode::Clock}}) {
        machine.Press(step.key);
        EXPECT_EQ(focused(), static_cast<u32>(step.to));
    }
    EXPECT_TRUE(EasyPage()->Tile(TileCode::Clock)->focus);
}

TEST_F(EasyMode, TheXmpSwitchChangesOnlyTheWorkingCopyUntilF10AndF7UndoesIt)
{
    machine.EnterSetup();
    ASSERT_TRUE(PageShown());
    const std::vector<u8> stored = StoredSetup(machine);
    ASSERT_EQ(stored.size(), sizeof(SetupVariable));
    // Down to the memory tile, down over its two modules to the switch, and Enter: Profile 1, 3300 MT/s.
    machine.Press({Down, Down, Down, Enter});
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, xmpProfile)), 1);
    EXPECT_EQ(StoredSetup(machine), stored);
    machine.Press({F7, Enter});
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, xmpProfile)), 0);

    machine.Press({Enter, F10, Enter});
    ASSERT_TRUE(machine.WasReset());
    const std::vector<u8> saved = StoredSetup(machine);
    ASSERT_EQ(saved.size(), sizeof(SetupVariable));
    const auto u16At = [&](usize offset) { return static_cast<u16>(saved[offset] | saved[offset + 1] << 8); };
    EXPECT_EQ(saved[offsetof(SetupVariable, xmpProfile)], 1);
    EXPECT_EQ(u16At(offsetof(SetupVariable, dramSpeed)), 3200);
    EXPECT_EQ(u16At(offsetof(SetupVariable, baseClock)), 1032);
    // 3200 MT/s at 103.2 MHz: 3302, fast enough to clear the slow maps and the gear-down.
    EXPECT_EQ(saved[offsetof(SetupVariable, dramSpeedMapOverride)], 0);
    EXPECT_EQ(saved[offsetof(SetupVariable, dramSpeedMap)], 0);
    EXPECT_EQ(saved[offsetof(SetupVariable, memoryGearDown)], 0);
    EXPECT_EQ(saved[offsetof(SetupVariable, spreadSpectrum)], 0);
}

}  // namespace

namespace {

usize OwnPackageSize()
{
    usize size = 0;
    static_cast<void>(Hii().database->ExportPackageLists(Hii().database, OwnStrings(), &size, nullptr));
    return size;
}

TEST_F(EasyMode, SwitchingAHundredTimesKeepsThePoolAndTheStringPackageAsTheyWere)
{
    machine.EnterSetup();
    // Once both screens have been built, everything that the switching leaves behind would pile up.
    machine.Press({F6, F6});
    machine.Settle();
    usize strings = 0;
    machine.Run([&] { strings = OwnPackageSize(); });
    const usize blocks = machine.Pool().Outstanding();
    const usize bytes = machine.Pool().OutstandingBytes();
    for (int round = 0; round < 100; ++round)
        machine.Press({F6, F6});
    machine.Settle();
    ASSERT_TRUE(PageShown());
    EXPECT_EQ(machine.Pool().Outstanding(), blocks);
    EXPECT_EQ(machine.Pool().OutstandingBytes(), bytes);
    machine.Run([&] { EXPECT_EQ(OwnPackageSize(), strings); });
}

TEST_F(EasyMode, TheOptimizedOcSettingIsTheBoardsQuestionWhoseDriverChangesTheWorkingCopy)
{
    machine.EnterSetup();
    machine.Run([] { LoadOptimizedCpuOcSetting(); });
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, turboBoost)), 1);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, cpuCStates)), 0);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, spreadSpectrum)), 5);
}

}  // namespace

namespace {

TEST_F(EasyMode, TheClockTileHoldsThePageWhileItsEditorIsOpenAndLetsGoHoweverItCloses)
{
    machine.EnterSetup();
    ASSERT_TRUE(PageShown());
    machine.Press({Right, Enter});
    EasyTile* clock = EasyPage()->Tile(TileCode::Clock);
    ASSERT_TRUE(clock->Expanded());
    // The page's function keys do not see the keys meanwhile: F10 asks nothing and saves nothing.
    machine.Press({F10, Enter});
    EXPECT_FALSE(machine.WasReset());
    machine.Press(Escape);
    EXPECT_FALSE(clock->Expanded());
    // The arrows move the focus again.
    machine.Press(Right);
    EXPECT_EQ(EasyPage()->FocusedTile(), static_cast<u32>(TileCode::HwMonitor));
}

}  // namespace

namespace {

TEST_F(EasyMode, AnUnmappedProfileSpeedKeepsTheEarlierValuesAndAutoClearsThem)
{
    machine.EnterSetup();
    ASSERT_TRUE(PageShown());
    const auto u16At = [](usize offset) {
        return static_cast<u16>(CachedSetupByte(offset) | CachedSetupByte(offset + 1) << 8);
    };
    const u8 gearDown = CachedSetupByte(offsetof(SetupVariable, memoryGearDown));
    // Profile 1 (3300 MT/s) maps to 3200 at 103.2 MHz; profile 2's 3600 has no row and keeps them.
    machine.Press({Down, Down, Down, Enter, Enter});
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, xmpProfile)), 2);
    EXPECT_EQ(u16At(offsetof(SetupVariable, dramSpeed)), 3200);
    EXPECT_EQ(u16At(offsetof(SetupVariable, baseClock)), 1032);
    // Auto: the modules' own 2133 MT/s, slow enough for the slow maps; the gear-down is left as it was.
    machine.Press(Enter);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, xmpProfile)), 0);
    EXPECT_EQ(u16At(offsetof(SetupVariable, dramSpeed)), 0);
    EXPECT_EQ(u16At(offsetof(SetupVariable, baseClock)), 0);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, dramSpeedMap) + 0), 1);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, dramSpeedMap) + 1), 2);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, dramSpeedMap) + 2), 2);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, memoryGearDown)), gearDown);
}

}  // namespace

namespace {

TEST_F(EasyMode, TheHardwareMonitorShowsTheChipsReadingsAndAChangeWithinASecond)
{
    machine.EnterSetup();
    ASSERT_TRUE(PageShown());
    HardwareMonitorSensors& chip = BoardHardwareMonitor();
    chip.drifting = false;
    struct Case {
        u8 cpuHigh;
        u8 cpuLow;
        u8 board;
        u8 voltage;
        std::array<const char16_t*, 3> shown;
    };
    for (const Case& reading : {Case{0x5A, 0x80, 0x2D, 0x45, {u"90.5 °C", u"45.0 °C", u"1.104 V"}},
                                Case{0x28, 0x00, 0xF6, 0x4B, {u"40.0 °C", u" °C", u"1.200 V"}}}) {
        SetHardwareMonitorRegister(1, 0x50, reading.cpuHigh);
        SetHardwareMonitorRegister(1, 0x51, reading.cpuLow);
        SetHardwareMonitorRegister(0, 0x27, reading.board);
        SetHardwareMonitorRegister(4, 0x80, reading.voltage);
        std::array<String, 3> texts;
        machine.Run([&] { texts = ReadHwMonitorTexts(); });
        for (usize row = 0; row < texts.size(); ++row)
            EXPECT_EQ(texts[row], String(reading.shown[row])) << row;
    }
    // Without a key, the voltage's new value is on the screen within about a second.
    const auto voltageArea = [&] {
        std::vector<u32> pixels;
        for (u32 y = 140; y < 166; ++y)
            for (u32 x = 930; x < 1012; ++x) {
                const auto pixel = machine.Screen().Pixel(x, y);
                pixels.push_back(u32{pixel.red} << 16 | u32{pixel.green} << 8 | pixel.blue);
            }
        return pixels;
    };
    machine.Advance(std::chrono::milliseconds(1100));
    const std::vector<u32> before = voltageArea();
    SetHardwareMonitorRegister(4, 0x80, 0x45);
    machine.Advance(std::chrono::milliseconds(1100));
    EXPECT_NE(voltageArea(), before);
}

}  // namespace

namespace {

TEST_F(EasyMode, FanCountersAreReadFromBankFourAndAStoppedFanReadsZero)
{
    machine.EnterSetup();
    BoardHardwareMonitor().drifting = false;
    SetHardwareMonitorRegister(4, 0xC2, 0x07);
    SetHardwareMonitorRegister(4, 0xC3, 0x3A);
    SetHardwareMonitorRegister(4, 0xC0, 0x00);
    SetHardwareMonitorRegister(4, 0xC1, 164);
    machine.Run([] {
        EXPECT_EQ(ReadFanSpeed(0), 0x073A);
        EXPECT_EQ(ReadFanSpeed(5), 0);  // 164 is the noise of a stopped fan.
        EXPECT_EQ(ReadFanSpeed(6), 0);
    });
}

}  // namespace
