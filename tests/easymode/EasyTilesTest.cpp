#include <algorithm>
#include <array>
#include <cstring>
#include <gtest/gtest.h>

#include "SetupVariable.h"
#include "board/services/DrivePortInfo.h"
#include "core/forms/CallbackContext.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/variables/SetupData.h"
#include "easymode/BoardSettings.h"
#include "easymode/EasyModePage.h"
#include "easymode/EasyModeState.h"
#include "easymode/EasyPageLayout.h"
#include "easymode/EasyTiles.h"
#include "render/GraphicsContext.h"
#include "render/Layer.h"
#include "strings/EasyMode.h"
#include "tests/faults/FaultRuns.h"
#include "tests/firmware/Machine.h"
#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"

namespace {

using hosted::Machine;
namespace keys = hosted::keys;

constexpr usize CpuFanMode = offsetof(SetupVariable, fans);  // The CPU fan's block is the first.

struct EasyTiles : ::testing::Test {
    Machine machine;

    EasyTiles() { ResetEasyPageLayouts(); }
    ~EasyTiles() override { ResetEasyPageLayouts(); }

    void Open()
    {
        machine.EnterSetup();
        machine.Settle();
        ASSERT_TRUE(EasyPage());
    }
    void Focus(TileCode code)
    {
        machine.Run([code] { EXPECT_TRUE(EasyPage()->FocusEasyTile(static_cast<u32>(code))); });
    }
    EasyTile& Tile(TileCode code) { return *EasyPage()->Tile(code); }
    // A click in the middle of the tile, as the pointer would give it.
    void Click(TileCode code)
    {
        machine.Run([&] {
            const EasyTile& tile = Tile(code);
            ActionObject& action = *Application()->action;
            action.kind = ActionKind::Pointer;
            action.pointer = {.moved = 0,
                              .x = u32{tile.x} + tile.width / 2,
                              .y = u32{tile.y} + tile.height / 2,
                              .event = PointerEvent::Click};
            EasyPage()->HandleAction(action);
            action.ClearAction();
        });
        // The page's loop sees what the click did at its next turn.
        machine.Advance(std::chrono::milliseconds(200));
    }
    u8 StoredSetupByte(usize offset)
    {
        const auto setup = machine.Nvram().Read(u"Setup", SetupVariableGuid);
        return setup && setup->size() > offset ? (*setup)[offset] : 0xFF;
    }
    u8 WorkingSetupByte(usize offset)
    {
        u8 value = 0xFF;
        machine.Run([&] {
            if (const auto setup = ReadSetupSettings(); setup && setup->size() > offset)
                value = (*setup)[offset];
        });
        return value;
    }
};

TEST_F(EasyTiles, EnterStepsTheCpuFanModeInTheWorkingCopyF7UndoesAndF10Stores)
{
    Open();
    ASSERT_EQ(WorkingSetupByte(CpuFanMode), 2);  // Standard.
    Focus(TileCode::Fan);
    machine.Press(keys::Enter);
    EXPECT_EQ(WorkingSetupByte(CpuFanMode), 3);  // Performance.
    machine.Press(keys::Enter);
    EXPECT_EQ(WorkingSetupByte(CpuFanMode), 4);  // Full speed.
    EXPECT_EQ(StoredSetupByte(CpuFanMode), 2);

    machine.Press({keys::F7, keys::Enter});
    EXPECT_EQ(WorkingSetupByte(CpuFanMode), 2);
    Focus(TileCode::Fan);
    machine.Press(keys::Enter);
    machine.Press({keys::F10, keys::Enter});
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(StoredSetupByte(CpuFanMode), 3);
}

TEST_F(EasyTiles, TheStorageTileListsEachPortWithWhatIsAttachedToIt)
{
    machine.AddDisk(u"SYSTEM", u"Hosted SATA Disk");  // On SATA port 0.
    Open();
    std::vector<StoragePortLine> lines;
    machine.Run([&] { lines = ReadStoragePortLines(30); });
    const std::vector<std::pair<std::u16string, bool>> expected{
        {u"M2_1 : N/A", false},    {u"SATA3_0 : Hosted SATA Disk", true},
        {u"SATA3_1 : N/A", false}, {u"SATA3_2 : N/A", false},
        {u"SATA3_3 : N/A", false}, {u"PCIE1 : N/A", false},
        {u"M2_2 : N/A", false}};
    ASSERT_EQ(lines.size(), expected.size());
    for (usize i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].first) << i;
        EXPECT_EQ(lines[i].detected, expected[i].second) << i;
    }
    // A port without a description shows its name; a line is cut to the layout's length.
    BoardDrivePorts().labels[5].descriptionId = 0;
    machine.Run([&] { lines = ReadStoragePortLines(11); });
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines[1].text, u"SATA3_0 : ");
    EXPECT_EQ(lines[5].text, u"PCIE1");
}

TEST_F(EasyTiles, EnterOnTheStorageTileFlipsRaidInTheWorkingCopyF7UndoesAndF10Stores)
{
    const auto stored = [&] {
        const auto config = machine.Nvram().Read(u"TorvexPlatformConfig", SetupVariableGuid);
        return config && !config->empty() ? (*config)[0] : u8{0xFF};
    };
    const auto working = [&] {
        u8 value = 0xFF;
        machine.Run([&] { EXPECT_EQ(GetPlatformConfigByte(value), EFI_SUCCESS); });
        return value;
    };
    Open();
    const u8 before = stored();
    ASSERT_EQ(working(), before);
    Focus(TileCode::Storage);
    machine.Press(keys::Enter);
    EXPECT_EQ(working(), before == 0 ? 1 : 0);
    EXPECT_EQ(stored(), before);
    machine.Press({keys::F7, keys::Enter});
    EXPECT_EQ(working(), before);

    Focus(TileCode::Storage);
    machine.Press(keys::Enter);
    machine.Press({keys::F10, keys::Enter});
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(stored(), before == 0 ? 1 : 0);

    // A value that is neither on nor off stays as it is.
    std::vector<u8> config = machine.Nvram().Read(u"TorvexPlatformConfig", SetupVariableGuid).value();
    config[0] = 2;
    machine.Nvram().Write(u"TorvexPlatformConfig", SetupVariableGuid, VariableAttributes::StoredForAll, config);
    Open();
    Focus(TileCode::Storage);
    machine.Press(keys::Enter);
    EXPECT_EQ(working(), 2);
}

TEST_F(EasyTiles, TabVisitsEveryTileOnceAndAClickFocusesTheTileItLandsOn)
{
    Open();
    std::vector<u32> visited;
    for (usize step = 0; step < 15; ++step) {
        machine.Press(keys::Tab);
        visited.push_back(EasyPage()->FocusedTile());
    }
    EXPECT_EQ(visited, (std::vector<u32>{1, 2, 3, 6, 7, 5, 4, 8, 9, 10, 11, 12, 13, 14, 0}));
    // Tiles whose click opens nothing take the focus from it.
    for (const TileCode code : {TileCode::HwMonitor, TileCode::Storage, TileCode::SystemInfo, TileCode::BootPriority}) {
        Click(code);
        EXPECT_EQ(EasyPage()->FocusedTile(), static_cast<u32>(code));
    }
}

TEST_F(EasyTiles, TheButtonsAlongTheTopHaveTipsAndTheSaveButtonDoesWhatF10Does)
{
    Open();
    for (const TileCode code : {TileCode::Help, TileCode::LoadDefault, TileCode::SaveExit, TileCode::Discard,
                                TileCode::Language, TileCode::AdvancedMode}) {
        const EasyTile& tile = Tile(code);
        ASSERT_TRUE(tile.HasTip()) << static_cast<int>(code);
        // The label lies on an opaque box under the pointer strip.
        const u32 middle = tile.tipBubble.View().At(tile.tipBubble.Width() / 2, tile.tipBubble.Height() - 3);
        EXPECT_EQ(middle >> 24, 0xFFu) << static_cast<int>(code);
    }

    Focus(TileCode::Fan);
    machine.Press(keys::Enter);
    Focus(TileCode::SaveExit);
    machine.Press(keys::Enter);
    machine.Press(keys::Enter);  // The save question.
    machine.Advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(StoredSetupByte(CpuFanMode), 3);
}

TEST_F(EasyTiles, TheAdvancedModeButtonLeavesTheEasyPage)
{
    Open();

    Click(TileCode::AdvancedMode);
    machine.Settle();
    EXPECT_FALSE(EasyPage());
    EXPECT_TRUE(Application());
}

TEST_F(EasyTiles, TheLanguageListStoresTheChoiceAtOnce)
{
    Open();
    Click(TileCode::Language);
    ASSERT_EQ(Tile(TileCode::Language).classFlag, ControlExpanded);
    machine.Press({keys::Down, keys::Enter});
    EXPECT_EQ(Tile(TileCode::Language).classFlag, 0);
    const auto language = machine.Nvram().Read(u"PlatformLang");
    ASSERT_TRUE(language);
    EXPECT_EQ(std::string(language->begin(), language->end() - 1), "es-ES");
    EXPECT_FALSE(machine.WasReset());

    // Esc closes the list and changes nothing.
    Click(TileCode::Language);
    machine.Press(keys::Escape);
    EXPECT_EQ(Tile(TileCode::Language).classFlag, 0);
    EXPECT_EQ(machine.Nvram().Read(u"PlatformLang"), language);
}

TEST_F(EasyTiles, ALanguageChosenOnThePageShowsInTheTilesTitlesTipsAndTheBoardsLines)
{
    Open();
    Click(TileCode::Language);
    machine.Press({keys::Down, keys::Down, keys::Enter});  // Deutsch, after English and Español.
    EXPECT_EQ(Tile(TileCode::BootPriority).panel->Text(), u"Bootpriorität");
    EXPECT_EQ(Tile(TileCode::Storage).panel->Text(), u"Speicherkonfiguration");
    EXPECT_EQ(Tile(TileCode::Tools).panel->Text(), u"Werkzeuge");
    EXPECT_EQ(Tile(TileCode::AdvancedMode).tipText, u"Zum erweiterten Modus wechseln");
    // The board's service gives its lines in the board's languages, the memory line with its size.
    machine.Run([] {
        const auto line = FindHiiStringIn(OwnStrings(), Str::SystemLineFirst, "de-DE");
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->starts_with(u"Gesamtspeicher: ") && line->ends_with(u" MB (DDR4)"))
            << std::string(line->begin(), line->end());
        EXPECT_EQ(FindHiiStringIn(OwnStrings(), Str::SystemLineSecond, "de-DE"), u"Firmware: P1.20, Secure Flash");
    });
}

TEST(EasyTileLines, EachLoadOfTheDriverFillsTheSystemTilesLinesInItsOwnStrings)
{
    // A load of the driver into memory where an earlier one ran registers its strings afresh, formats and all.
    for (int load = 0; load < 2; ++load) {
        ResetEasyPageLayouts();
        Machine machine;
        machine.EnterSetup();
        machine.Settle();
        machine.Run([load] {
            const auto line = FindHiiStringIn(OwnStrings(), Str::SystemLineFirst, "en-US");
            ASSERT_TRUE(line);
            EXPECT_TRUE(line->starts_with(u"Total Memory: ")) << "load " << load;
            EXPECT_EQ(FindHiiStringIn(OwnStrings(), Str::SlotLabel1, "en-US"), u"DDR4_A1") << "load " << load;
        });
    }
    ResetEasyPageLayouts();
}

TEST_F(EasyTiles, TheCpuEzOcTileIsAnEmptyPlaceWhereTheBoardDoesNotOfferIt)
{
    machine.Nvram().Write(u"EzConfigData", SetupVariableGuid, VariableAttributes::StoredForAll,
                          std::vector<u8>{0, 0, 0, 0, 0});
    Open();
    const usize ezOc = offsetof(SetupVariable, cpuEzOverclock);
    const u8 before = WorkingSetupByte(ezOc);
    Click(TileCode::CpuOc);
    EXPECT_EQ(WorkingSetupByte(ezOc), before);
    machine.Run([] { EXPECT_FALSE(EasyPage()->FocusEasyTile(static_cast<u32>(TileCode::CpuOc))); });
}

TEST_F(EasyTiles, EachClickOfTheCpuEzOcTileFlipsItsSettingInTheWorkingCopy)
{
    machine.Nvram().Write(u"EzConfigData", SetupVariableGuid, VariableAttributes::StoredForAll,
                          std::vector<u8>{1, 0, 0, 0, 0});
    Open();
    const usize ezOc = offsetof(SetupVariable, cpuEzOverclock);
    const u8 before = WorkingSetupByte(ezOc);
    Click(TileCode::CpuOc);
    EXPECT_EQ(WorkingSetupByte(ezOc), before == 0 ? 1 : 0);
    EXPECT_EQ(StoredSetupByte(ezOc), before);
    Click(TileCode::CpuOc);
    EXPECT_EQ(WorkingSetupByte(ezOc), before);

    // F7 takes a flip back; F10 stores it.
    Click(TileCode::CpuOc);
    machine.Press({keys::F7, keys::Enter});
    EXPECT_EQ(WorkingSetupByte(ezOc), before);
    Click(TileCode::CpuOc);
    machine.Press({keys::F10, keys::Enter});
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(StoredSetupByte(ezOc), before == 0 ? 1 : 0);
}

TEST_F(EasyTiles, TheCpuEzOcSwitchAppliesTheOptimisedSettingsOnlyAfterAWriteThatWasMade)
{
    machine.Nvram().Write(u"EzConfigData", SetupVariableGuid, VariableAttributes::StoredForAll,
                          std::vector<u8>{1, 0, 0, 0, 0});
    Open();
    const usize ezOc = offsetof(SetupVariable, cpuEzOverclock);
    const usize turbo = offsetof(SetupVariable, turboBoost);  // The platform's optimised settings turn it on.
    // Each allocation of a click failing in turn, until a click goes through whole.
    bool failedSome = false;
    for (usize after = 0; after < 500; ++after) {
        machine.Run([&] { ASSERT_EQ(WriteSetupByte(turbo, 0), EFI_SUCCESS); });
        const u8 before = WorkingSetupByte(ezOc);
        const usize failedBefore = machine.Pool().FailedAllocations();
        machine.Pool().FailNext(1, after);
        Click(TileCode::CpuOc);
        machine.Pool().StopFailing();
        const bool failed = machine.Pool().FailedAllocations() != failedBefore;
        const bool flipped = WorkingSetupByte(ezOc) != before;
        if (!flipped)
            EXPECT_EQ(WorkingSetupByte(turbo), 0)
                << "the optimised settings followed a switch that was not written (" << after << " allocations)";
        machine.Run([] { EXPECT_FALSE(DriverCalls().callbackAllowed); });
        failedSome = failedSome || (failed && !flipped);
        if (!failed) {
            EXPECT_TRUE(flipped);
            EXPECT_EQ(WorkingSetupByte(turbo), 1);
            break;
        }
    }
    EXPECT_TRUE(failedSome);
}

TEST_F(EasyTiles, WithoutALanguageQuestionTheLanguageButtonStaysAndOpensNothing)
{
    Open();
    const auto language = machine.Nvram().Read(u"PlatformLang");
    // The board's forms ask for no language any more: its question goes by another name when the page is built again.
    machine.Run([] {
        const SetupLists& lists = OwnSetupData().Current();
        for (u32 index = 0; index < lists.pages.size(); ++index) {
            const SetupPage page = lists.Page(index);
            for (u32 control = 0; control < page.ControlCount(); ++control) {
                const SetupControlRecord& record = page.Control(control);
                if (!IsLanguageQuestion(record))
                    continue;
                const StringId prompt = GetPromptStringId(*QuestionOpcodeOf(record));
                EXPECT_TRUE(StoreHiiString(record.package, prompt, "en-US", u"Keyboard Layout"));
            }
        }
    });
    machine.LeaveEasyMode();
    machine.Press(keys::F6);
    machine.Settle();
    ASSERT_TRUE(EasyPage());
    ASSERT_TRUE(EasyPage()->Tile(TileCode::Language));

    Click(TileCode::Language);
    EXPECT_EQ(Tile(TileCode::Language).classFlag, 0);
    Focus(TileCode::Language);
    machine.Press(keys::Enter);
    EXPECT_EQ(Tile(TileCode::Language).classFlag, 0);
    EXPECT_EQ(machine.Nvram().Read(u"PlatformLang"), language);
    // The page goes on: Tab leaves the button for the next tile.
    machine.Press(keys::Tab);
    EXPECT_TRUE(Tile(TileCode::AdvancedMode).focus);
}

TEST_F(EasyTiles, TheToolsGridLaysFourToolsOnTwoByTwoCellsAndEscCloses)
{
    Open();
    // Once on the page as setup opened it, once after the advanced pages, whose layers stay behind the page.
    for (const bool visitedAdvanced : {false, true}) {
        if (visitedAdvanced) {
            machine.Press(keys::F6);
            machine.Settle();
            machine.Press(keys::F6);
            machine.Settle();
            ASSERT_TRUE(EasyPage());
        }
        Focus(TileCode::Tools);
        // The page as its loop shows it with the tile focused.
        machine.Run([] {
            EasyPage()->Draw();
            FlushLayers();
        });
        const std::vector<EfiGraphicsOutputBltPixel> page = machine.Screen().Pixels();
        machine.Press(keys::Enter);
        // The grid runs inside the tile: its modal loop waits for keys, over the whole page.
        EXPECT_EQ(Tile(TileCode::Tools).classFlag, ControlExpanded);
        EXPECT_NE(machine.Screen().Pixel(256, 192), page[192 * machine.Screen().Width() + 256]);
        machine.Press(keys::Escape);
        EXPECT_EQ(Tile(TileCode::Tools).classFlag, 0);
        EXPECT_TRUE(EasyPage());
        // The grid keeps no copy of the page: the page's layers put back every pixel of it.
        machine.Settle();
        EXPECT_EQ(std::memcmp(machine.Screen().Pixels().data(), page.data(), page.size() * sizeof(page[0])), 0)
            << (visitedAdvanced ? "after the advanced pages" : "as setup opened");
    }
}

TEST_F(EasyTiles, FanVordaTuningStartsFromTheToolsGridAndWritesTheWorkingCopy)
{
    Open();
    Focus(TileCode::Tools);
    machine.Press(keys::Enter);
    // The fourth tool sits in the grid's lower right cell.
    machine.Press({keys::Right, keys::Down, keys::Enter});
    // On the fan page: Full Speed on "All Fans Setting", Apply, then Exit.
    machine.Press({keys::Right, keys::Right, keys::Right, keys::Right, keys::Enter});
    machine.Press({keys::Down, keys::Right, keys::Enter, keys::Enter});
    machine.Press(keys::Escape);
    EXPECT_EQ(Tile(TileCode::Tools).classFlag, 0);
    for (usize fan = 0; fan < 6; ++fan)
        EXPECT_EQ(WorkingSetupByte(CpuFanMode + fan * sizeof(FanSettings)), 4) << fan;
    EXPECT_NE(StoredSetupByte(CpuFanMode), 4);
}

// What the compositor shows, without the pointer, which the fan page moves to its focus.
std::vector<u32> Composed(Machine& machine)
{
    std::vector<u32> pixels;
    machine.Run([&] {
        const std::span<const u32> shown = Graphics()->screenCopy.Pixels();
        pixels.assign(shown.begin(), shown.end());
    });
    return pixels;
}

// The grid lets its face go while a tool covers it: back from the tool it shows as before, and the frame that moves
// on uncovers the face as it was.
TEST(ToolsGridAroundATool, ShowsEveryPixelAsBeforeTheTool)
{
    for (const auto [width, height] : {std::pair{1024u, 768u}, std::pair{1920u, 1080u}}) {
        ResetEasyPageLayouts();
        Machine machine({.monitorWidth = width, .monitorHeight = height});
        machine.EnterSetup();
        machine.Settle();
        ASSERT_TRUE(EasyPage());
        machine.Run([] { EXPECT_TRUE(EasyPage()->FocusEasyTile(static_cast<u32>(TileCode::Tools))); });
        const usize beforeGrid = machine.Pool().Mark();
        machine.Press({keys::Enter, keys::Right});
        const usize gridShown = machine.Pool().Mark();
        const std::vector<u32> second = Composed(machine);
        machine.Press(keys::Down);
        const std::vector<u32> fourth = Composed(machine);
        // The fan page over the grid, left at once. Meanwhile the grid holds no screen's worth of pixels.
        machine.Press(keys::Enter);
        EXPECT_TRUE(Composed(machine) != fourth) << width;
        for (const auto& block : machine.Pool().OutstandingSince(beforeGrid))
            EXPECT_FALSE(block.serial < gridShown && block.size >= usize{width} * height * 4) << width;
        machine.Press(keys::Escape);
        EXPECT_EQ(EasyPage()->Tile(TileCode::Tools)->classFlag, ControlExpanded) << width;
        EXPECT_TRUE(Composed(machine) == fourth) << width;
        machine.Press(keys::Up);
        EXPECT_TRUE(Composed(machine) == second) << width;
        machine.Press(keys::Escape);
        EXPECT_EQ(EasyPage()->Tile(TileCode::Tools)->classFlag, 0) << width;
    }
    ResetEasyPageLayouts();
}

// A grid whose face cannot be had again after a tool closes, and the easy page shows again.
TEST_F(EasyTiles, AGridWhoseFaceCannotBeHadAgainAfterAToolCloses)
{
    Open();
    Focus(TileCode::Tools);
    machine.Run([] {
        EasyPage()->Draw();
        FlushLayers();
    });
    const std::vector<u32> page = Composed(machine);
    machine.Press({keys::Enter, keys::Right, keys::Down});
    const std::vector<u32> grid = Composed(machine);
    machine.Press(keys::Enter);
    ASSERT_TRUE(Composed(machine) != grid);
    machine.Pool().FailAbove(usize{1024} * 768 * 4 - 1);
    machine.Press(keys::Escape);
    machine.Pool().StopFailing();
    EXPECT_EQ(Tile(TileCode::Tools).classFlag, 0);
    machine.Settle();
    EXPECT_TRUE(Composed(machine) == page);
}

TEST_F(EasyTiles, TheBootPriorityListTakesKeysOnlyWithTheFocus)
{
    const std::vector<u8> order = {1, 0, 2, 0};
    const std::vector<u8> option = {1, 0, 0, 0, 4, 0, 'A', 0, 0, 0, 0x7F, 0xFF, 4, 0};
    machine.Nvram().Write(u"Boot0001", option);
    machine.Nvram().Write(u"Boot0002", option);
    machine.Nvram().Write(u"BootOrder", order);
    Open();
    Focus(TileCode::Fan);
    machine.Press(hosted::Key{u'+'});
    machine.Press({keys::F10, keys::Enter});
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(machine.Nvram().Read(u"BootOrder"), order);
}

// The tiles whose Enter opens nothing that runs a loop of its own: a popup of the page, or a change in place.
constexpr std::array EnterStaysOnThePage{TileCode::Clock, TileCode::BootPriority, TileCode::Storage, TileCode::Fan,
                                         TileCode::Language};

// A tile built anew on the open page with the page's layout, drawn, focused, fed keys, a pointer move and ticks,
// refreshed, drawn again and let go: whatever it could not make, it goes without.
void BuildAndUseTile(u16 code)
{
    std::unique_ptr<EasyTile> tile;
    for (const EasyTileConstructor construct : EasyTileConstructorList())
        if (construct(tile, code) == EFI_SUCCESS && tile)
            break;
    if (!tile)
        return;
    const EasyPageLayout& layout = EasyPage()->Layout();
    const TileRect rect = layout.tiles[code];
    tile->layout = &layout;
    tile->SetDimensions(rect.width, rect.height);
    tile->SetPosition(rect.x, rect.y);
    static_cast<void>(tile->Initialize(nullptr));
    static_cast<void>(tile->Draw());
    static_cast<void>(tile->SetFocus(true));
    ActionObject& action = *Application()->action;
    action.kind = ActionKind::Key;
    action.key = {.scanCode = ScanCode::Down};
    static_cast<void>(tile->HandleAction(action));
    if (std::ranges::find(EnterStaysOnThePage, static_cast<TileCode>(code)) != EnterStaysOnThePage.end()) {
        action.key = {.scanCode = ScanCode::Null, .character = u'\r'};
        static_cast<void>(tile->HandleAction(action));
        static_cast<void>(tile->Draw());
        action.key = {.scanCode = ScanCode::Escape};
        static_cast<void>(tile->HandleAction(action));
    }
    action.kind = ActionKind::Pointer;
    action.pointer = {.x = u32{rect.x} + 1, .y = u32{rect.y} + 1, .event = PointerEvent::None};
    static_cast<void>(tile->HandleAction(action));
    action.kind = ActionKind::Ticks;
    action.ticks = 1;
    static_cast<void>(tile->HandleAction(action));
    action.ClearAction();
    for (const auto& hook : {tile->tickHook, tile->slowHook})
        if (hook)
            static_cast<void>(hook());
    if (tile->refreshHook)
        tile->refreshHook();
    static_cast<void>(tile->Draw());
    static_cast<void>(tile->SetFocus(false));
}

// Each allocation of a tile's building and use failing in turn (spread over them where they are many).
TEST_F(EasyTiles, ATileThatCouldNotMakeAllItsPartsStillDrawsAndTakesActions)
{
    machine.Nvram().Write(u"EzConfigData", SetupVariableGuid, VariableAttributes::StoredForAll,
                          std::vector<u8>{1, 0, 0, 0, 0});
    Open();
    for (u16 code = 0; code < TileCount; ++code) {
        SCOPED_TRACE(testing::Message() << "tile " << code);
        const usize mark = machine.Pool().Mark();
        machine.Run([code] { BuildAndUseTile(code); });
        const usize allocations = machine.Pool().Mark() - mark;
        EXPECT_GT(allocations, 0u) << "the tile allocates nothing";
        for (const usize failing : faults::Spread(allocations, 24)) {
            machine.Pool().FailNext(1, failing);
            machine.Run([code] { BuildAndUseTile(code); });
            machine.Pool().StopFailing();
            ASSERT_TRUE(machine.Running()) << "allocation " << failing << " of " << allocations;
        }
    }
}

}  // namespace
