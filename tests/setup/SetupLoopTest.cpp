#include <cstring>
#include <gtest/gtest.h>

#include "SetupVariable.h"
#include "board/chipset/HardwareMonitor.h"
#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/Loading.h"
#include "core/forms/Notifications.h"
#include "core/forms/TopTabs.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/setup/FormBrowser.h"
#include "core/setup/FunctionKeys.h"
#include "core/setup/SetupLoop.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/PostState.h"
#include "core/variables/Saving.h"
#include "core/variables/SetupData.h"
#include "core/variables/VariableCache.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/Layer.h"
#include "tests/firmware/Machine.h"
#include "uefi/SimpleTextOut.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"
#include "ui/PageObject.h"

namespace {

using namespace hosted::keys;

constexpr usize FastBoot = offsetof(SetupVariable, fastBoot);

std::vector<u8> StoredSetup(Machine& machine)
{
    return machine.Nvram().Read(u"Setup", SetupVariableGuid).value_or(std::vector<u8>{});
}

u8 CachedSetupByte(usize offset)
{
    u8 value = 0;
    VariableCache().ReadValue(Variable::Setup, static_cast<u32>(offset), MutableBytesOf(value));
    return value;
}

// What a control does when the user picks a value: the cache alone changes.
void Edit(Machine& machine, usize offset, u8 value)
{
    machine.Run([=] { VariableCache().WriteValue(Variable::Setup, static_cast<u32>(offset), BytesOf(value)); });
}

u16 ShownFormId()
{
    return OwnSetupData().Current().pages[Application()->currentPage].formId;
}

TEST(SetupLoop, AnEditStaysInTheCacheUntilF10ThenOnlyThatFieldIsStoredAndTheMachineResetsCold)
{
    Machine machine;
    machine.EnterSetup();
    ASSERT_TRUE(Application());
    const std::vector<u8> before = StoredSetup(machine);
    ASSERT_EQ(before.size(), sizeof(SetupVariable));
    const u8 edited = static_cast<u8>(before[FastBoot] ^ 1);
    Edit(machine, FastBoot, edited);
    EXPECT_EQ(StoredSetup(machine), before);

    // A write that fails keeps setup open with the edit pending.
    machine.Nvram().FailWrites(EFI_DEVICE_ERROR);
    machine.Press({F10, Enter});
    EXPECT_FALSE(machine.WasReset());
    ASSERT_TRUE(Application());
    EXPECT_EQ(CachedSetupByte(FastBoot), edited);
    machine.Press(Enter);  // The report of what could not be saved.

    machine.Nvram().StopFailing();
    machine.Press({F10, Enter});
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(machine.Reset()->type, ResetType::Cold);
    std::vector<u8> expected = before;
    expected[FastBoot] = edited;
    EXPECT_EQ(StoredSetup(machine), expected);
}

TEST(SetupLoop, AnOptionChosenOnItsPageIsStoredByF10AndNothingElseChanges)
{
    Machine machine;
    machine.EnterSetup();
    const std::vector<u8> before = StoredSetup(machine);
    ASSERT_EQ(before.size(), sizeof(SetupVariable));
    machine.Choose(u"Fast Boot", before[FastBoot] != 0 ? u"Disabled" : u"Enabled");
    EXPECT_EQ(CachedSetupByte(FastBoot), before[FastBoot] != 0 ? 0 : 1);
    EXPECT_EQ(StoredSetup(machine), before);
    machine.Press({F10, Enter});
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(machine.Reset()->type, ResetType::Cold);
    std::vector<u8> expected = before;
    expected[FastBoot] = before[FastBoot] != 0 ? 0 : 1;
    EXPECT_EQ(StoredSetup(machine), expected);
}

TEST(SetupLoop, F7DiscardsAndF9LoadsTheDefaultsIntoTheCache)
{
    Machine machine;
    machine.EnterSetup();
    const std::vector<u8> stored = StoredSetup(machine);
    Edit(machine, FastBoot, static_cast<u8>(stored[FastBoot] ^ 1));
    machine.Press({F7, Enter});
    EXPECT_EQ(CachedSetupByte(FastBoot), stored[FastBoot]);
    EXPECT_FALSE(VariableCache().changesPending);

    u8 standard = 0;
    VariableCache().ReadValue(Variable::Setup, FastBoot, MutableBytesOf(standard), true);
    Edit(machine, FastBoot, static_cast<u8>(standard ^ 1));
    machine.Press({F9, Enter});
    EXPECT_EQ(CachedSetupByte(FastBoot), standard);
    EXPECT_TRUE(VariableCache().changesPending);
    EXPECT_FALSE(machine.WasReset());
}

TEST(SetupLoop, EscapeAsksToDiscardAndLeavesWithAColdReset)
{
    Machine machine;
    machine.EnterSetup();
    const std::vector<u8> stored = StoredSetup(machine);
    Edit(machine, FastBoot, static_cast<u8>(stored[FastBoot] ^ 1));
    machine.Press({Escape, Right, Enter});  // "No": setup stays.
    EXPECT_FALSE(machine.WasReset());
    machine.Press({Escape, Enter});
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(machine.Reset()->type, ResetType::Cold);
    EXPECT_EQ(StoredSetup(machine), stored);
}

TEST(SetupLoop, OnAPageThatKeepsTheKeysOnlyEscapeReachesTheFunctionKeys)
{
    Machine machine;
    machine.EnterAdvancedSetup();
    machine.Run([] {
        constexpr auto keepsKeys = static_cast<PageFlags>(0x04);
        ApplicationObject& application = *Application();
        application.CurrentPage()->pageData.flags |= keepsKeys;
        OwnSetupData().Current().pages[application.currentPage].flags |= keepsKeys;
    });
    // Had F10 asked its question, Esc would only answer it.
    machine.Press(F10);
    machine.Press({Escape, Enter});
    EXPECT_TRUE(machine.WasReset());
}

TEST(SetupLoop, F12SavesTheScreenOnTheUsbStick)
{
    Machine machine;
    hosted::FileTree& stick = machine.AddUsbStick();
    machine.EnterSetup();
    machine.Press(F12);
    const std::vector<std::u16string> files = stick.List(u"\\");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].ends_with(u".BMP"));
    EXPECT_FALSE(machine.WasReset());
}

TEST(SetupLoop, ASetupEnteredFromInsideSetupLeavesTheOuterOneItsFormsValuesAndScreen)
{
    // A driver that setup calls may enter setup again, on setup's own stack: F11 does so here, and F5 leaves.
    const std::span<HotkeyRow> rows = FunctionKeyTable();
    const std::vector<HotkeyRow> saved(rows.begin(), rows.end());
    rows[7].handler = [](ApplicationObject&, HotkeyObject&) { RunSetupLoop(); };
    rows[9].handler = [](ApplicationObject& application, HotkeyObject&) { application.quit = true; };

    Machine machine;
    machine.EnterAdvancedSetup();
    ApplicationObject* outer = Application();
    const std::vector<u8> stored = StoredSetup(machine);
    machine.Press(F11);
    ASSERT_TRUE(Application());
    EXPECT_NE(Application(), outer);
    machine.Press(F5);
    EXPECT_EQ(Application(), outer);
    EXPECT_FALSE(machine.WasReset());

    // The outer setup still has its values to edit and to save.
    const u8 edited = static_cast<u8>(stored[FastBoot] ^ 1);
    Edit(machine, FastBoot, edited);
    machine.Press({F10, Enter});
    ASSERT_TRUE(machine.WasReset());
    EXPECT_EQ(StoredSetup(machine)[FastBoot], edited);
    std::ranges::copy(saved, rows.begin());
}

// A row of the function keys that the test sets for one machine: a driver that setup calls does the same from
// setup's own stack.
class FunctionKeyOverride {
public:
    FunctionKeyOverride(usize row, void (*handler)(ApplicationObject&, HotkeyObject&))
        : row_(row), saved_(FunctionKeyTable()[row])
    {
        FunctionKeyTable()[row].handler = handler;
    }
    ~FunctionKeyOverride() { FunctionKeyTable()[row_] = saved_; }

private:
    usize row_;
    HotkeyRow saved_;
};

constinit EFI_STATUS sendFormStatus = EFI_SUCCESS;

TEST(SetupLoop, TheHelpTextStaysSharpOverTheBlurredBackdropOfAPopup)
{
    Machine machine;
    machine.EnterAdvancedSetup();
    const FrameObject* help = Application()->CurrentPage()->FrameOfType(FrameType::Help);
    const ControlBase* text = help ? help->Control(0) : nullptr;
    ASSERT_NE(text, nullptr);
    const auto helpArea = [&] {
        std::vector<EfiGraphicsOutputBltPixel> pixels;
        for (u32 y = text->y; y < u32{text->y} + text->height; ++y)
            for (u32 x = text->x; x < u32{text->x} + text->width; ++x)
                pixels.push_back(machine.Screen().Pixel(x, y));
        return pixels;
    };
    const auto behindPopup = [&] {
        std::vector<EfiGraphicsOutputBltPixel> pixels;
        machine.Run([&] {
            std::unique_ptr<Layer> saved = ShowBlurredBackdrop();
            ASSERT_NE(saved, nullptr);
            pixels = helpArea();
            ReleaseBlurredBackdrop();
            QueueLayer(std::move(saved));
            FlushLayers();
        });
        return pixels;
    };
    const auto shown = helpArea();
    // The panel is composed again over the snapshot under it, which may round a step differently.
    const auto differing = [&](const std::vector<EfiGraphicsOutputBltPixel>& pixels) {
        usize count = 0;
        for (usize at = 0; at < pixels.size(); ++at) {
            const auto step = [](u8 a, u8 b) { return std::abs(int{a} - int{b}); };
            count += std::max({step(pixels[at].red, shown[at].red), step(pixels[at].green, shown[at].green),
                               step(pixels[at].blue, shown[at].blue)}) > 2;
        }
        return count;
    };
    EXPECT_EQ(differing(behindPopup()), 0u);
    // Without the text drawn again the help panel behind the popup would be empty.
    SetBackdropHelpTextRedraw(nullptr);
    EXPECT_GT(differing(behindPopup()), 100u);
}

// A driver's forms, in versions that differ by their second form's title.
IfrBuilder ArrivingForms(std::u16string_view secondTitle)
{
    constexpr Guid ArrivingFormSet = "2B3C4D5E-6F70-4182-93A4-B5C6D7E8F901"_guid;
    IfrBuilder ifr;
    ifr.FormSet({.guid = ArrivingFormSet, .title = u"Arriving Driver", .help = u"Its settings"}, [&] {
        ifr.VarStore(1, ArrivingFormSet, "Config", 8);
        ifr.Form(1, u"Arriving Driver", [&] {
            ifr.Checkbox({.prompt = u"Enable", .help = u"Turns it on.", .id = 0x10, .varStore = 1, .offset = 0});
            ifr.Ref({.prompt = u"More", .id = 0x11}, 2);
        });
        ifr.Form(2, IfrText(secondTitle), [&] { ifr.Text(u"Version", u"Of the driver", u"2"); });
    });
    return ifr;
}

std::optional<u32> PageOfForm(HiiHandle package, FormId form)
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 1; index < lists.pages.size(); ++index)
        if (lists.pages[index].package == package && lists.pages[index].formId == form)
            return index;
    return std::nullopt;
}

TEST(SetupLoop, PagesFollowADriversFormsThatArriveChangeAndGoWhileSetupShows)
{
    Machine machine;
    machine.EnterAdvancedSetup();
    const u32 shownAtFirst = Application()->currentPage;
    const Guid listGuid = "3C4D5E6F-7081-4293-A4B5-C6D7E8F90A12"_guid;
    // The loop takes the notifications of the HII database in between the user's keys.
    const auto settle = [&] {
        machine.Advance(std::chrono::milliseconds(200));
        machine.Settle();
    };
    HiiHandle driver = nullptr;
    machine.Run([&] {
        const auto list = ArrivingForms(u"More").PackageList(listGuid);
        ASSERT_TRUE(list);
        ASSERT_EQ(Hii().database->NewPackageList(
                      Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list->data()), nullptr, &driver),
                  EFI_SUCCESS);
    });
    settle();
    // The new pages have page objects of their own, and the screen stays where it was.
    const auto more = PageOfForm(driver, 2);
    ASSERT_TRUE(more);
    ASSERT_NE(Application()->Page(*more), nullptr);
    EXPECT_EQ(Application()->Page(*more)->pageData.package, driver);
    EXPECT_EQ(Application()->currentPage, shownAtFirst);

    // Shown and then changed by its driver, the page is built again from the new forms in its place.
    Application()->currentPage = *more;
    settle();
    const PageObject* old = Application()->Page(*more);
    machine.Run([&] {
        const auto list = ArrivingForms(u"Details").PackageList(listGuid);
        ASSERT_EQ(Hii().database->UpdatePackageList(Hii().database, driver,
                                                    reinterpret_cast<const EfiHiiPackageListHeader*>(list->data())),
                  EFI_SUCCESS);
    });
    settle();
    const auto again = PageOfForm(driver, 2);
    ASSERT_TRUE(again);
    EXPECT_EQ(Application()->currentPage, *again);
    ASSERT_NE(Application()->Page(*again), nullptr);
    EXPECT_NE(Application()->Page(*again), old);
    EXPECT_EQ(LoadHiiString(driver, Application()->Page(*again)->pageData.title), u"Details");

    // When its driver takes the forms away, the screen moves to a page that is still there, drawn over the one that
    // went without the text console's clear in its colours showing in between.
    machine.Run([] {
        EfiSimpleTextOutputProtocol* console = SystemTable().conOut;
        console->SetAttribute(console, 0x07);
        console->ClearScreen(console);
    });
    machine.Run([&] { ASSERT_EQ(Hii().database->RemovePackageList(Hii().database, driver), EFI_SUCCESS); });
    settle();
    EXPECT_EQ(machine.Text().AttributeAt(0, 0), 0x07u);
    const PageObject* shown = Application()->CurrentPage();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->pageData.package, driver);
    EXPECT_FALSE(Has(shown->pageData.flags, PageFlags::Hidden));
    for (u32 index = 0; index < Application()->PageCount(); ++index)
        if (const PageObject* page = Application()->Page(index))
            EXPECT_NE(page->pageData.package, driver) << index;
}

TEST(SendForm, FromInsideSetupItIsRefused)
{
    const FunctionKeyOverride f11(7, [](ApplicationObject&, HotkeyObject&) {
        HiiHandle handle = Forms().Packages().front().handle;
        const EfiFormBrowser2Protocol& browser = FormBrowser2();
        sendFormStatus = browser.SendForm(&browser, &handle, 1, nullptr, 0, nullptr, nullptr);
    });
    Machine machine;
    machine.EnterAdvancedSetup();
    ApplicationObject* shown = Application();
    machine.Press({F11, Enter});  // The refusal's box.
    EXPECT_EQ(sendFormStatus, EFI_UNSUPPORTED);
    EXPECT_EQ(Application(), shown);
}

TEST(SendForm, EscapeWarnsWhileChangesArePendingAndOtherwiseReturnsWithoutAReset)
{
    const FunctionKeyOverride f11(7, [](ApplicationObject&, HotkeyObject&) {
        const SendFormRequest request{.handles = {}, .formSet = std::nullopt};
        sendFormStatus = RunSetupLoopForSendForm(request);
    });
    Machine machine;
    machine.EnterAdvancedSetup();
    ApplicationObject* outer = Application();
    sendFormStatus = EFI_NOT_STARTED;
    machine.Press(F11);
    ASSERT_NE(Application(), outer);
    const u8 fastBoot = CachedSetupByte(FastBoot);
    Edit(machine, FastBoot, static_cast<u8>(fastBoot ^ 1));
    machine.Press({Escape, Enter});  // The warning, which leaves the forms up.
    EXPECT_NE(Application(), outer);
    machine.Press({F7, Enter});
    machine.Press(Escape);
    EXPECT_EQ(Application(), outer);
    EXPECT_EQ(sendFormStatus, EFI_SUCCESS);
    EXPECT_FALSE(machine.WasReset());
}

TEST(SendForm, ASubmenuToAPageThatIsNotAmongTheFormsEndsTheCallWithNotFound)
{
    const FunctionKeyOverride f11(7, [](ApplicationObject&, HotkeyObject&) {
        const SendFormRequest request{.handles = {}, .formSet = std::nullopt};
        sendFormStatus = RunSetupLoopForSendForm(request);
    });
    // F5 stands in for a submenu whose page the sent forms do not hold.
    const FunctionKeyOverride f5(9, [](ApplicationObject& application, HotkeyObject&) {
        FrameObject* list = application.CurrentPage()->FrameOfType(FrameType::ControlList);
        ASSERT_TRUE(list && list->Count() > 0);
        GoToPageCallback(*list, *list->Control(0), {.kind = ControlEventKind::GoToPage, .pageIndex = 0xFFFF});
    });
    Machine machine;
    machine.EnterAdvancedSetup();
    ApplicationObject* outer = Application();
    machine.Press(F5);
    EXPECT_EQ(Application(), outer) << "outside a SendForm call a missing page changes nothing";
    sendFormStatus = EFI_NOT_STARTED;
    machine.Press(F11);
    ASSERT_NE(Application(), outer);
    machine.Press(F5);
    EXPECT_EQ(Application(), outer);
    EXPECT_EQ(sendFormStatus, EFI_NOT_FOUND);
    EXPECT_FALSE(machine.WasReset());
}

usize SetupEntries(Machine& machine)
{
    constexpr u32 InputWait = 0x03050006;  // Reported as the loop starts.
    return std::ranges::count_if(machine.StatusCodes(),
                                 [](const hosted::ReportedStatusCode& code) { return code.value == InputWait; });
}

TEST(SetupLoop, EnteredAHundredTimesAndLeftBySaveAndExitItKeepsItsTabsAndItsPool)
{
    // Each time the exit page's entry saves and leaves without a reset; the POST flow, with nothing to boot, opens
    // setup again.
    Machine machine;
    machine.EnterSetup();
    // Moving readings would bring the easy page digits that it never drew before, which the glyph cache then keeps.
    BoardHardwareMonitor().drifting = false;
    usize settled = 0;
    for (usize entry = 1; entry <= 100; ++entry) {
        ASSERT_TRUE(Application()) << entry;
        ASSERT_EQ(SetupEntries(machine), entry);
        EXPECT_EQ(TopTabList().size(), 8u) << entry;
        if (entry == 3)
            settled = machine.Pool().OutstandingBytes();
        else if (entry > 3)
            EXPECT_LE(machine.Pool().OutstandingBytes(), settled) << entry;
        machine.Select(u"Save Changes and Exit").Press(Enter);
        ASSERT_FALSE(machine.WasReset()) << entry;
        machine.RunUntil([&] { return SetupEntries(machine) > entry; }, std::chrono::seconds(20));
    }
}

// A program on the disk that paints the screen blue and returns.
EFI_STATUS EFIAPI ReturningProgram(EfiHandle, EfiSystemTable* system)
{
    EfiGraphicsOutputProtocol* display = nullptr;
    system->bootServices->LocateProtocol(&EfiGraphicsOutputProtocol::Id, nullptr, reinterpret_cast<void**>(&display));
    EfiGraphicsOutputBltPixel blue{.blue = 0xC0, .green = 0, .red = 0, .reserved = 0};
    display->Blt(display, &blue, BltOperation::VideoFill, 0, 0, 0, 0, display->mode->info->horizontalResolution,
                 display->mode->info->verticalResolution, 0);
    return EFI_SUCCESS;
}

TEST(SetupLoop, AnOptionBootedFromTheOverrideListThatReturnsLeavesTheWholeSetupScreenBehind)
{
    Machine machine({.tablet = true});
    const std::vector<u8> loader{'M', 'Z', 'r', 'e', 't'};
    machine.RegisterProgram(loader, ReturningProgram);
    machine.AddDisk().Write(u"\\EFI\\BOOT\\BOOTX64.EFI", loader);
    machine.EnterAdvancedSetup();
    machine.Run([] {
        ApplicationObject& application = *Application();
        for (u32 page = 0; page < application.PageCount(); ++page)
            if (OwnSetupData().Current().pages[page].formId == 0x29C9)  // Boot, which lists the override.
                application.currentPage = page;
        application.rebuildPage = true;
    });
    machine.Advance(std::chrono::milliseconds(300));
    const auto before = std::vector(machine.Screen().Pixels().begin(), machine.Screen().Pixels().end());
    machine.Press(End);  // The override row comes last.
    const FrameObject* list = Application()->CurrentPage()->FrameOfType(FrameType::ControlList);
    ASSERT_TRUE(list && list->FocusedControl());
    ASSERT_EQ(ControlTypeOf(list->FocusedControl()->record.controlType), ControlType::Reference);
    const auto unchanged = [&] {
        const auto& now = machine.Screen().Pixels();
        usize same = 0;
        for (usize index = 0; index < now.size(); ++index)
            same += std::memcmp(&now[index], &before[index], sizeof(now[index])) == 0;
        return same;
    };
    const usize beforeLaunch = unchanged();
    // A machine without a stored "Setup" starts from its defaults, which need a reset: a launch would save first.
    machine.Run([] { SetupExit().resetRequired = false; });
    machine.Press(Enter);
    machine.Advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(Application());
    // Only the focus moved between the two pictures: the rest of the screen is setup's again, not black or blue.
    EXPECT_GE(unchanged(), beforeLaunch * 9 / 10);
    // The pointer, in the top-left corner where nothing has moved it from, is drawn again.
    const auto& now = machine.Screen().Pixels();
    const usize width = Graphics()->width;
    for (usize y = 0; y < 16; ++y)
        for (usize x = 0; x < 8; ++x)
            ASSERT_EQ(std::memcmp(&now[y * width + x], &before[y * width + x], sizeof(now[0])), 0) << x << "," << y;
}

TEST(SetupLoop, TheBootPageHasARowForEachBootOptionWithTheOptionsAndDisabled)
{
    Machine machine;
    const std::vector<u8> loader{'M', 'Z'};
    machine.AddDisk().Write(u"\\EFI\\BOOT\\BOOTX64.EFI", loader);
    machine.EnterAdvancedSetup();
    machine.Run([] {
        ApplicationObject& application = *Application();
        for (u32 page = 0; page < application.PageCount(); ++page)
            if (OwnSetupData().Current().pages[page].formId == 0x29C9)  // Boot, as its tab opens it.
                application.currentPage = page;
        application.rebuildPage = true;
    });
    machine.Advance(std::chrono::milliseconds(300));
    const PageObject* page = Application()->CurrentPage();
    ASSERT_TRUE(page);
    const FrameObject* list = page->FrameOfType(FrameType::ControlList);
    ASSERT_TRUE(list);
    std::vector<std::u16string> rows;
    std::vector<std::u16string> options;
    for (u32 index = 0; index < list->Count(); ++index) {
        const ControlBase& control = *list->Control(index);
        const auto op = QuestionOpcodeOf(control.record);
        const std::u16string prompt = op ? LoadHiiString(control.record.package, GetPromptStringId(*op)) : u"";
        if (!prompt.starts_with(u"Boot Option #"))
            continue;
        rows.push_back(prompt);
        if (const Result<OneOfOptions> choices = GetOneOfOptions(control.record))
            for (const StringId text : choices->texts)
                options.push_back(LoadHiiString(choices->package, text));
    }
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Boot Option #1"}));
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options.back(), u"Disabled");
}

struct StartPage {
    u8 setting;
    u16 form;
};

class SetupStartPage : public testing::TestWithParam<StartPage> {};

TEST_P(SetupStartPage, TheSettingChoosesWhereSetupOpens)
{
    Machine machine;
    auto settings = std::make_unique<SetupVariable>();
    settings->startPage = GetParam().setting;
    machine.Nvram().Write(u"Setup", SetupVariableGuid, VariableAttributes::StoredForAll, BytesOf(*settings));
    machine.EnterSetup();
    ASSERT_TRUE(Application());
    EXPECT_EQ(ShownFormId(), GetParam().form);
}

INSTANTIATE_TEST_SUITE_P(Settings, SetupStartPage,
                         testing::Values(StartPage{1, 0x29B4}, StartPage{7, 0x29CF},
                                         StartPage{9, 0x29B4}));  // 9: none, the first top-level page.

}  // namespace
