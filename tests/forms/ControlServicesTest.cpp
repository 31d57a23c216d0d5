/*
 * Checks the functions that work on the controls of loaded forms: finding them, reading their
 * conditions, refreshing their values and passing actions to drivers. Form sets are built as
 * opcodes and published on a hosted machine, LoadAllForms turns them into the setup lists, and the
 * variable cache is then built and takes its values from the drivers. The order matters, so the
 * drivers whose values are cached are constructed before the load and the cache comes after it.
 * The lists and the cache outlast a single function call, so helpers here free the cache and
 * restore a replaced list when a test ends.
 */
#include <gtest/gtest.h>

#include "core/forms/IfrQuestions.h"
#include "core/support/Event.h"
#include "core/variables/VariableCache.h"
#include "tests/forms/ConfigDriver.h"
#include "tests/forms/LoadedForms.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace forms_test;

std::vector<u8> ValueOf(u32 index)
{
    const Buffer& value = VariableCache().Current()[index];
    return {value.begin(), value.end()};
}

constexpr Guid DriverFormSet = "2A4C6E80-1B3D-4F57-9A8C-0E2D4F6A8B0C"_guid;
constexpr Guid ConfigStore = "3B5D7F91-2C4E-4068-AB9D-1F3E5A7B9C1D"_guid;
constexpr Guid OtherStore = "4C6E8012-3D5F-4179-BCAE-2041B6C8DA2E"_guid;
constexpr QuestionId Enable = 0x10;
constexpr QuestionId Speed = 0x20;
constexpr QuestionId Mode = 0x30;

// Stores of another form set take the indices of the engine's fixed variables, which are not routed.
ConfigDriver FillerDriver(MachineWithForms& board)
{
    IfrBuilder filler;
    // Each store has a one-character name of its own, from 'B' for store 1 to '_' for store 30, so
    // that they count as different variables.
    filler.FormSet({.guid = ConfigStore, .title = u"Filler"}, [&] {
        for (u16 store = 1; store <= 30; ++store)
            filler.VarStore(store, OtherStore, std::string(1, static_cast<char>('A' + store)), 1);
        filler.Form(1, u"Filler", [] {});
    });
    // Device 4 keeps its path apart from the tested driver's default of 3. The object is built
    // directly in the caller's variable, which keeps the installed pointers into it valid.
    return ConfigDriver(board.machine, {0}, filler.PackageList(ConfigStore).value(), 4);
}

// The cache lives on the pool, which the machine counts at the end.
struct CacheTakenDown {
    // A test declares this after the machine and the drivers. Locals are destroyed in reverse
    // order, so the cache is freed while those still exist, also when an ASSERT leaves the test
    // early.
    ~CacheTakenDown()
    {
        VariableCache().Free();
        VariableCache().FreeSnapshot();
        VariableCache().StandardDefaults().Resize(0);
        VariableCache().ManufacturingDefaults().Resize(0);
    }
};

template <typename T>
T Of(T value)
{
    return value;
}

// The conditions on form 1 test a question of the same form (Enable) and one of form 2 (Speed),
// whose stores differ. Tests address the controls of form 1 by position: Enable is 0, the two
// conditional texts are 1 and 2, and "Always" is 3.
IfrBuilder DriverWithConditions()
{
    IfrBuilder ifr;
    ifr.FormSet({.guid = DriverFormSet, .title = u"Controller"}, [&] {
        ifr.VarStore(1, ConfigStore, "Config", 8);
        ifr.VarStore(2, OtherStore, "Other", 8);
        ifr.Form(1, u"Controller", [&] {
            ifr.Checkbox({.prompt = u"Enable", .id = Enable, .varStore = 1, .offset = 0});
            ifr.SuppressIf([&] { ifr.EqIdVal(Enable, 1); }, [&] { ifr.Text(u"Shown while off"); });
            ifr.GrayoutIf([&] { ifr.EqIdValList(Speed, {5, 6}); }, [&] { ifr.Text(u"Fixed at five or six"); });
            ifr.Text(u"Always");
            ifr.Ref({.prompt = u"Speed"}, 2);
        });
        ifr.Form(2, u"Speed", [&] {
            ifr.Numeric({.prompt = u"Speed", .id = Speed, .varStore = 2, .offset = 2}, IfrNumericSize::Size1,
                        {.maximum = 9});
        });
    });
    return ifr;
}

// The search starts at index 1, and 0 is what a failed search returns. ADD_FAILURE does not stop
// the test, so the caller goes on with page 0.
u32 PageOf(HiiHandle package, FormId form)
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 1; index < lists.pages.size(); ++index) {
        if (lists.pages[index].package == package && lists.pages[index].formId == form)
            return index;
    }
    ADD_FAILURE() << "no page of form " << form;
    return 0;
}

// A special-control list of one record, in place of the compiled one while it lives.
struct SpecialList {
    // Eight bytes of head and then the record. The list built over them refers to this memory, so
    // the vector must keep its size while the list is in use.
    std::vector<u8> bytes = std::vector<u8>(8 + sizeof(SpecialControlRecord));
    // Read by the member initializer, before the constructor's body replaces the list.
    SetupList<SpecialControlRecord> saved = OwnSetupData().Current().specialControls;

    explicit SpecialList(const Guid& guid)
    {
        // One record, which starts at byte 8, right behind the head.
        const u32 head[2] = {1, 8};
        std::memcpy(bytes.data(), head, sizeof(head));
        SpecialControlRecord record{};
        record.guid = guid;
        record.kind = SpecialKind::NotifyDriver;
        std::memcpy(bytes.data() + 8, &record, sizeof(record));
        OwnSetupData().Current().specialControls = SetupList<SpecialControlRecord>(bytes.data(), bytes.data());
    }
    ~SpecialList() { OwnSetupData().Current().specialControls = saved; }

    const SpecialControlRecord* Record() const
    {
        return reinterpret_cast<const SpecialControlRecord*>(bytes.data() + 8);
    }
};

TEST(ControlServices, FindQuestionsAndWhatTheirConditionsTest)
{
    MachineWithForms board;
    const HiiHandle package = board.Publish(DriverWithConditions());
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const u32 page = PageOf(package, 1);
    const SetupPage controller = OwnSetupData().Current().Page(page);

    // This 0 is the index of the first control on the page; an unknown question gives an error
    // instead.
    EXPECT_EQ(FindControlByQuestionId(page, Enable), 0u);
    EXPECT_EQ(StatusOf(FindControlByQuestionId(page, 0x99)), EFI_NOT_FOUND);
    EXPECT_EQ(FindControlByQuestionId(PageOf(package, 2), Speed), 0u);

    const SetupControlRecord& enable = controller.Control(0);
    const SetupControlRecord& whileOff = controller.Control(1);
    const SetupControlRecord& fixed = controller.Control(2);
    const SetupControlRecord& always = controller.Control(3);
    // The question of a condition is looked for on the control's page, then on the other pages of its forms.
    EXPECT_EQ(GetConditionQuestionVariable(whileOff), Of(enable.variableIndex));
    // Speed is not on this page, so it is found through form 2 and leads to the store "Other".
    const u32 other = GetConditionQuestionVariable(fixed);
    EXPECT_EQ(VariableName(OwnSetupData().Current().variables[other]), u"Other");
    EXPECT_EQ(GetConditionQuestionVariable(always), 0u);

    // Only a test of a variable of the special-control list gives a value to act on.
    EXPECT_EQ(GetConditionCompareValue(whileOff), NoCompareValue);
    // The list now names the GUID of "Other", the variable that Speed lives in. Enable lives in
    // "Config", so its condition still gives no value.
    const SpecialList specials(OtherStore);
    const SpecialControlRecord* special = nullptr;
    // Of the values 5 and 6 in the condition, the first is given, together with the address of the
    // record that matched.
    EXPECT_EQ(GetConditionCompareValue(fixed, &special), 5);
    EXPECT_EQ(special, specials.Record());
    EXPECT_EQ(GetConditionCompareValue(whileOff), NoCompareValue);
    EXPECT_EQ(GetConditionCompareValue(always), NoCompareValue);
}

TEST(ControlServices, AStringQuestionHasAValueWhenItsFirstCharacterIsSet)
{
    MachineWithForms board;
    const ConfigDriver filler = FillerDriver(board);
    IfrBuilder ifr;
    ifr.FormSet({.guid = DriverFormSet, .title = u"Controller"}, [&] {
        ifr.VarStore(1, ConfigStore, "Config", 8);
        ifr.Form(1, u"Controller",
                 [&] { ifr.String({.prompt = u"Name", .id = 0x50, .varStore = 1, .offset = 2}, 0, 3); });
    });
    // The X lies in bytes 0 and 1, while the question starts at byte 2 and is empty.
    ConfigDriver driver(board.machine, {u8{'X'}, 0, 0, 0, 0, 0, 0, 0}, ifr.PackageList(DriverFormSet).value());
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const CacheTakenDown takenDown;
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    const SetupControlRecord& name = OwnSetupData().Current().Page(PageOf(driver.package, 1)).Control(0);
    ASSERT_EQ(ValueOf(name.variableIndex), (std::vector<u8>{u8{'X'}, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(ControlHasStringValue(name)) << "a text before the question's own bytes does not count";
    // A character whose low byte is 0 is still a character.
    ASSERT_EQ(VariableCache().WriteValue(name.variableIndex, 2, std::vector<u8>{0, 0x4E}), EFI_SUCCESS);
    // Bytes 0 and 0x4E make the character 0x4E00, so looking at the first byte alone would take
    // the text for empty.
    EXPECT_TRUE(ControlHasStringValue(name));
    EXPECT_FALSE(ControlHasStringValue(SetupControlRecord{}));
}

TEST(ControlServices, OnlyTheTwoPasswordRecordsHoldEncodedPasswords)
{
    SetupControlRecord control{};
    control.questionId = 0x40;
    // No forms are loaded: the record's own variable index decides. The question id stays the same
    // throughout, and the neighbours 4 and 7 mark the ends of the range.
    for (const u32 variable : {5u, 6u})
        EXPECT_TRUE(IsEncodedPasswordQuestion((control.variableIndex = variable, control))) << variable;
    for (const u32 variable : {0u, 4u, 7u})
        EXPECT_FALSE(IsEncodedPasswordQuestion((control.variableIndex = variable, control))) << variable;
}

TEST(ControlServices, ARefreshTakesADriversNewValueOrAsksForTheSameOneAgain)
{
    MachineWithForms board;
    const ConfigDriver filler = FillerDriver(board);
    IfrBuilder ifr;
    ifr.FormSet({.guid = DriverFormSet, .title = u"Controller"}, [&] {
        ifr.VarStore(1, ConfigStore, "Config", 8);
        ifr.Form(1, u"Controller", [&] {
            ifr.Numeric(
                {.prompt = u"Mode", .id = Mode, .varStore = 1, .offset = 1, .flags = IfrQuestionFlags::Callback},
                IfrNumericSize::Size1, {.maximum = 9});
        });
    });
    ConfigDriver driver(board.machine, {0, 7, 0, 0, 0, 0, 0, 0}, ifr.PackageList(DriverFormSet).value());
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const CacheTakenDown takenDown;
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    const SetupControlRecord& mode = OwnSetupData().Current().Page(PageOf(driver.package, 1)).Control(0);
    const auto cached = [&] {
        u8 value = 0;
        EXPECT_EQ(VariableCache().ReadValue(mode.variableIndex, 1, MutableBytesOf(value)), EFI_SUCCESS);
        return value;
    };
    ASSERT_EQ(cached(), 7);

    driver.bytes[1] = 9;
    driver.actions.clear();
    // The driver's 9 differs from the cached 7, so the refresh takes it over and sends no action.
    EXPECT_EQ(RefreshControlValue(mode), EFI_SUCCESS);
    EXPECT_EQ(cached(), 9);
    EXPECT_TRUE(driver.actions.empty());

    // Now both hold 9. The refresh finds nothing new and sends Retrieve; the driver has no
    // callback and answers EFI_UNSUPPORTED, which neither fails the refresh nor changes the value.
    EXPECT_EQ(RefreshControlValue(mode), EFI_SUCCESS);
    EXPECT_EQ(cached(), 9);
    EXPECT_EQ(driver.actions, (std::vector<BrowserAction>{BrowserAction::Retrieve}));

    // A driver that cannot answer leaves the cache as it was.
    driver.extract = [](const std::u16string&, char16_t**) { return EFI_DEVICE_ERROR; };
    driver.bytes[1] = 3;
    EXPECT_EQ(RefreshControlValue(mode), EFI_SUCCESS);
    EXPECT_EQ(cached(), 9);
}

TEST(ControlServices, ASignalOfAQuestionsRefreshGroupTakesItsNewValueTellsItsDriverAndRedrawsItsPage)
{
    MachineWithForms board;
    const ConfigDriver filler = FillerDriver(board);
    constexpr Guid LinkChanged = "5D7F9B13-4E60-428A-BDBF-3152C7D9EB3F"_guid;
    IfrBuilder ifr;
    ifr.FormSet({.guid = DriverFormSet, .title = u"Controller"}, [&] {
        ifr.VarStore(1, ConfigStore, "Config", 8);
        ifr.Form(1, u"Controller", [&] {
            // RefreshId sits in the scope of the question, which ties the question to the event
            // group.
            ifr.Numeric(
                {.prompt = u"Link", .id = Mode, .varStore = 1, .offset = 1, .flags = IfrQuestionFlags::Callback},
                IfrNumericSize::Size1, {.maximum = 9}, 0, [&] { ifr.RefreshId(LinkChanged); });
        });
    });
    ConfigDriver driver(board.machine, {0, 7, 0, 0, 0, 0, 0, 0}, ifr.PackageList(DriverFormSet).value());
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const CacheTakenDown takenDown;
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    testing_variables::ScriptedScreen screen;
    const u32 page = PageOf(driver.package, 1);
    const SetupControlRecord& link = OwnSetupData().Current().Page(page).Control(0);
    const auto cached = [&] {
        u8 value = 0;
        EXPECT_EQ(VariableCache().ReadValue(link.variableIndex, 1, MutableBytesOf(value)), EFI_SUCCESS);
        return value;
    };

    driver.bytes[1] = 4;
    driver.actions.clear();
    ASSERT_EQ(SignalEventGroup(LinkChanged), EFI_SUCCESS);
    // Settle comes before the checks, as they look at what the signal has set off.
    board.machine.Settle();
    EXPECT_EQ(cached(), 4);
    // The driver has no callback and answers both actions with EFI_UNSUPPORTED, yet the new value
    // 4 stays in the cache.
    EXPECT_EQ(driver.actions, (std::vector<BrowserAction>{BrowserAction::Changing, BrowserAction::Changed}));
    EXPECT_EQ(screen.changedPages, std::vector<u32>{page});
}

}  // namespace

namespace {

TEST(ControlServices, AnActionSendsItsConfigurationToItsDriver)
{
    MachineWithForms board;
    ConfigDriver driver(board.machine, {0, 0, 0, 0});
    // The forms are published apart from the driver, so PATH is what leads the configuration to
    // it. One byte of value 05 at offset 2 turns {0, 0, 0, 0} into {0, 0, 5, 0}.
    const std::u16string config = u"GUID=43d687eca4ebb54ba1e53f3e36b20da9&NAME=00530065007400750070&PATH=" +
                                  driver.PathHex() + u"&OFFSET=0002&WIDTH=0001&VALUE=05";
    IfrBuilder ifr;
    ifr.FormSet({.guid = DriverFormSet, .title = u"Controller"}, [&] {
        ifr.Form(1, u"Controller", [&] {
            ifr.Action({.prompt = u"Apply", .id = 0x50}, IfrText(config));
            ifr.Action({.prompt = u"Nothing to send", .id = 0x51});
        });
    });
    const HiiHandle package = board.Publish(ifr);
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    const SetupPage page = OwnSetupData().Current().Page(PageOf(package, 1));

    EXPECT_EQ(RouteActionConfig(page.Control(0)), EFI_SUCCESS);
    ASSERT_EQ(driver.configurations.size(), 1u);
    EXPECT_EQ(driver.configurations[0], config);
    EXPECT_EQ(driver.bytes, (std::vector<u8>{0, 0, 5, 0}));
    // An action without a configuration succeeds and sends nothing, so the count stays at 1.
    EXPECT_EQ(RouteActionConfig(page.Control(1)), EFI_SUCCESS);
    EXPECT_EQ(driver.configurations.size(), 1u);
    EXPECT_EQ(RouteActionConfig(SetupControlRecord{}), EFI_UNSUPPORTED);
}

TEST(ControlServices, ADriverHearsOfItsSpecialControlThroughItsCallback)
{
    MachineWithForms board;
    IfrBuilder ifr;
    ifr.FormSet({.guid = DriverFormSet, .title = u"Controller"}, [&] { ifr.Form(1, u"Controller", [] {}); });
    // No forms are loaded here; the package handle passed below is enough to reach the driver.
    ConfigDriver driver(board.machine, {}, ifr.PackageList(DriverFormSet).value());
    const SpecialList specials(ConfigStore);
    QuestionId asked = 0;
    u64 record = 0;
    IfrValueType type{};
    driver.callback = [&](BrowserAction, QuestionId question, IfrValueType valueType, EfiIfrTypeValue* value,
                          BrowserActionRequest*) {
        asked = question;
        type = valueType;
        // The number is the record's address, so a driver can follow it only while the list
        // exists.
        record = value->number64;
        return EFI_SUCCESS;
    };
    NotifyQuestionChanged(driver.package, 0xFFFE, *specials.Record());
    EXPECT_EQ(driver.actions, (std::vector<BrowserAction>{BrowserAction::Changed}));
    EXPECT_EQ(asked, 0xFFFE);
    EXPECT_EQ(type, IfrValueType::Number64);
    EXPECT_EQ(record, reinterpret_cast<u64>(specials.Record()));

    // A package list without a driver has no one to tell.
    IfrBuilder alone;
    alone.FormSet({.guid = ConfigStore, .title = u"Alone"}, [&] { alone.Form(1, u"Alone", [] {}); });
    NotifyQuestionChanged(board.Publish(alone), 1, *specials.Record());
    EXPECT_EQ(driver.actions.size(), 1u);
}

}  // namespace
