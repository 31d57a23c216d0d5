/*
 * Checks what happens when the user changes a question that belongs to a driver: the edit goes
 * into the variable cache, the driver is asked with Changing, and unless it refuses, the outcome
 * is cached and reported with Changed. The first tests use a control record made by hand over one
 * board variable; the later ones load a driver's forms and look the record up in the current
 * lists. In both, a change goes in the order snapshot, write, callback. Two of the drivers take
 * the forms away during the call, so a record may not outlive it.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/forms/Callback.h"
#include "core/forms/CallbackContext.h"
#include "core/forms/ControlType.h"
#include "core/forms/IfrWalk.h"
#include "core/forms/Notifications.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/variables/SetupLinks.h"
#include "tests/forms/ConfigDriver.h"
#include "tests/forms/LoadedForms.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;

// The fixture stores this variable as {1, 2, 3, 4}, so the question's value is the byte at offset
// 2 and starts as 3.
constexpr u32 Tuning = 16;
constexpr u16 ValueOffset = 2;
constexpr u8 Stored = 3;
constexpr u8 Edited = 9;

// A driver's one-of question on the board's "Tuning" variable, whose value the user has just changed from 3 to 9.
struct DriverQuestion : ::testing::Test {
    Machine machine;
    std::unique_ptr<SetupVariables> variables;
    std::unique_ptr<ConfigDriver> driver;
    // Holds the opcodes that control.question points into, so the record is good only while this
    // source is.
    std::shared_ptr<IfrSource> forms;
    SetupControlRecord control{};

    DriverQuestion()
    {
        machine.Attach();
        variables = std::make_unique<SetupVariables>(
            BoardVariables(), std::vector<ControlSpec>{{.variable = Tuning, .offset = ValueOffset, .standard = {0}}});
        // Written before the cache is built, so that the cache starts with the 3 that the tests
        // expect as the old value.
        machine.Nvram().Write(u"Tuning", BoardGuid, VariableAttributes::StoredForAll, std::vector<u8>{1, 2, Stored, 4});
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);
        driver = std::make_unique<ConfigDriver>(machine, std::vector<u8>{});
        Publish();
    }

    // The driver's forms, and the control record that the engine made of them.
    void Publish()
    {
        IfrBuilder ifr;
        ifr.OneOf(
            {.prompt = u"Fan Mode", .id = 1, .varStore = 1, .offset = ValueOffset, .flags = IfrQuestionFlags::Callback},
            IfrNumericSize::Size1, [&] {
                ifr.Option(u"Quiet", Stored);
                ifr.Option(u"Full", Edited);
            });
        // The record's address must come from this copy, as ifr ends with the function. The one-of
        // is the first opcode, so the start of the view is its address.
        forms = *IfrSource::CopyOf(ifr.Opcodes());
        control = {.package = driver->package,
                   .variableIndex = Tuning,
                   .questionId = 1,
                   .controlType = static_cast<u16>(ControlType::OneOf),
                   .flags = ControlFlags::Valid | ControlFlags::CallsDriver,
                   .question = reinterpret_cast<u64>(forms->View().data()),
                   .width = 1,
                   .valueWidth = 1};
    }

    ~DriverQuestion() override
    {
        driver.reset();
        variables.reset();
    }

    // What a one-of control does when the user picks a value.
    EFI_STATUS Choose(u8 value)
    {
        // The snapshot comes first because the write replaces the old value in the cache. That old
        // value is what the driver finds there during Changing and what stays after a refusal.
        SnapshotControlValue(&control);
        EXPECT_EQ(VariableCache().WriteValue(Tuning, ValueOffset, std::vector<u8>{value}), EFI_SUCCESS);
        // The type passed here is Number64, but the driver is given Number8, as the question is
        // one byte wide.
        return RunQuestionCallback(control, 1, IfrValueType::Number64, QuestionCallback::Change);
    }

    u8 Cached()
    {
        u8 value = 0;
        VariableCache().ReadValue(Tuning, ValueOffset, MutableBytesOf(value));
        return value;
    }
};

TEST_F(DriverQuestion, ARefusedChangeKeepsTheOldValueAndIsNotReportedChanged)
{
    driver->callback = [](BrowserAction, QuestionId, IfrValueType, EfiIfrTypeValue*, BrowserActionRequest*) {
        return EFI_ACCESS_DENIED;
    };
    EXPECT_EQ(Choose(Edited), EFI_ACCESS_DENIED);
    EXPECT_EQ(Cached(), Stored);
    EXPECT_EQ(driver->actions, std::vector<BrowserAction>{BrowserAction::Changing});
}

TEST_F(DriverQuestion, AChangeThatTheDriverDoesNotHandleStandsAndIsReportedChanged)
{
    std::vector<u8> seen;
    driver->callback = [&](BrowserAction action, QuestionId, IfrValueType type, EfiIfrTypeValue* value,
                           BrowserActionRequest*) {
        EXPECT_EQ(type, IfrValueType::Number8);
        seen.push_back(value->number8);
        // Unsupported from Changing counts as no objection, unlike the access denied above: the 9
        // stays, and Changed follows with the same value.
        return action == BrowserAction::Changing ? EFI_UNSUPPORTED : EFI_SUCCESS;
    };
    EXPECT_EQ(Choose(Edited), EFI_SUCCESS);
    EXPECT_EQ(Cached(), Edited);
    EXPECT_EQ(driver->actions, (std::vector<BrowserAction>{BrowserAction::Changing, BrowserAction::Changed}));
    EXPECT_EQ(seen, (std::vector<u8>{Edited, Edited}));
}

TEST_F(DriverQuestion, TheDriverSeesTheOldValueInTheBrowserAndTheNewOneInItsArgument)
{
    // Starts as 0, neither the old value nor the new one, so a 3 found afterwards must have been
    // read during the call.
    u8 cachedDuring = 0;
    CallbackTarget context;
    bool allowed = false;
    driver->callback = [&](BrowserAction action, QuestionId, IfrValueType, EfiIfrTypeValue* value,
                           BrowserActionRequest*) {
        if (action == BrowserAction::Changing) {
            cachedDuring = Cached();
            context = CurrentCallbackContext().Current();
            allowed = DriverCalls().callbackAllowed && DriverCalls().driverCallInProgress;
            value->number8 = 7;  // The driver settles on a value of its own.
        }
        return EFI_SUCCESS;
    };
    // Three values meet here: 3 in the cache during the call, 9 in the argument, and the 7 that
    // the driver writes back through the argument, which is the one that ends up cached.
    EXPECT_EQ(Choose(Edited), EFI_SUCCESS);
    EXPECT_EQ(cachedDuring, Stored);
    EXPECT_EQ(context.package, driver->package);
    EXPECT_EQ(context.variableIndex, Tuning);
    EXPECT_TRUE(allowed);
    EXPECT_EQ(Cached(), 7);
    EXPECT_FALSE(DriverCalls().callbackAllowed || DriverCalls().driverCallInProgress);
    EXPECT_EQ(CurrentCallbackContext().Depth(), 0u);
}

TEST_F(DriverQuestion, ADriverThatReplacesItsFormsDuringItsCallbackLosesNoEdit)
{
    driver->callback = [&](BrowserAction action, QuestionId, IfrValueType, EfiIfrTypeValue* value,
                           BrowserActionRequest*) {
        if (action == BrowserAction::Changing) {
            // The forms that the record pointed into are gone, and so is the record.
            forms.reset();
            // From here the record is nothing but 0xA5 bytes. The engine can finish the edit only
            // with what it took from the record before it called the driver.
            std::memset(static_cast<void*>(&control), 0xA5, sizeof(control));
            value->number8 = static_cast<u8>(value->number8 + 1);
        }
        return EFI_SUCCESS;
    };
    // Round 0 picks 0 and the driver makes it 1. Round 1 then picks 1, the value already cached,
    // and the driver is still called and makes it 2.
    for (u8 round = 0; round < 50; ++round) {
        // The callback of the round before destroyed both the forms and the record, so a new pair
        // is needed before the control is used again.
        Publish();
        driver->actions.clear();
        ASSERT_EQ(Choose(round), EFI_SUCCESS);
        EXPECT_EQ(Cached(), round + 1);
        EXPECT_EQ(driver->actions, (std::vector<BrowserAction>{BrowserAction::Changing, BrowserAction::Changed}));
    }
}

TEST_F(DriverQuestion, OnlyTheEnginesActionsReachTheDriver)
{
    EXPECT_EQ(RunQuestionCallback(control, 1, IfrValueType::Number64, static_cast<QuestionCallback>(7)),
              EFI_UNSUPPORTED);
    EXPECT_TRUE(driver->actions.empty());
    driver->callback = [](BrowserAction, QuestionId, IfrValueType type, EfiIfrTypeValue* value, BrowserActionRequest*) {
        // Opening a form carries no value, so the type is Undefined, yet the driver still gets a
        // pointer that is not null.
        EXPECT_EQ(type, IfrValueType::Undefined);
        EXPECT_NE(value, nullptr);
        return EFI_SUCCESS;
    };
    EXPECT_EQ(RunQuestionCallback(control, 1, IfrValueType::Number64, QuestionCallback::FormOpen), EFI_SUCCESS);
    EXPECT_EQ(driver->actions, std::vector<BrowserAction>{BrowserAction::FormOpen});
    EXPECT_EQ(Cached(), Stored);
}

}  // namespace

namespace {

constexpr Guid NetworkFormSet = "7C6B5A49-3827-4615-9504-F3E2D1C0B9A8"_guid;
// FindQuestion looks for this id, so the boot protocol question further down uses it as well.
constexpr QuestionId WakeOnLan = 0x10;

// A network driver's forms, in one of many versions that differ by their help text.
IfrBuilder NetworkForms(u32 version)
{
    // Two help texts take turns by the version's parity, the longer for 0 and the shorter for 1,
    // so a version differs from the one before it.
    IfrBuilder ifr;
    ifr.FormSet({.guid = NetworkFormSet, .title = u"Network", .help = u"A driver's settings"}, [&] {
        ifr.VarStore(1, NetworkFormSet, "Config", 8);
        ifr.Form(1, u"Network", [&] {
            ifr.Checkbox({.prompt = u"Wake on LAN",
                          .help = IfrText(version % 2 ? u"Wakes the machine." : u"Wakes the machine when asked."),
                          .id = WakeOnLan,
                          .varStore = 1,
                          .offset = 3,
                          .flags = IfrQuestionFlags::Callback});
        });
    });
    return ifr;
}

// The question's record as the current forms have it, found again after every change.
const SetupControlRecord* FindQuestion(HiiHandle package)
{
    // The result points into the current lists and is good until the forms are replaced. Null
    // means that no page of the package has the question.
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 page = 0; page < lists.pages.size(); ++page) {
        if (lists.pages[page].package != package)
            continue;
        const SetupPage onPage = lists.Page(page);
        for (u32 i = 0; i < onPage.ControlCount(); ++i)
            if (onPage.Control(i).questionId == WakeOnLan)
                return &onPage.Control(i);
    }
    return nullptr;
}

TEST(DriverForms, ADriverThatUpdatesItsFormsInEveryCallbackLosesNoEdit)
{
    forms_test::MachineWithForms board;
    // The board's own variables come first, as in every build; the driver's follow them.
    SetupVariables boardVariables;
    SetQuestionServices(nullptr);
    ConfigDriver driver(board.machine, std::vector<u8>(8), *NetworkForms(0).PackageList(NetworkFormSet));
    // The forms name the driver's store, so they are loaded before the cache of variables is
    // built.
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    u32 version = 0;
    driver.callback = [&](BrowserAction action, QuestionId, IfrValueType, EfiIfrTypeValue*, BrowserActionRequest*) {
        if (action == BrowserAction::Changing)
            board.Replace(driver.package, NetworkForms(++version));
        return EFI_SUCCESS;
    };
    for (u8 round = 0; round < 50; ++round) {
        // Looked up afresh in each round, since the last callback replaced the forms it was found
        // in.
        const SetupControlRecord* question = FindQuestion(driver.package);
        ASSERT_NE(question, nullptr) << "round " << int(round);
        // Copied out now because question points into lists that the callback replaces, while the
        // index is still needed afterwards to read the result.
        const u32 variable = question->variableIndex;
        const u8 value = round % 2;
        SnapshotControlValue(question);
        ASSERT_EQ(VariableCache().WriteValue(variable, 3, std::vector<u8>{value}), EFI_SUCCESS)
            << "round " << int(round) << " variable " << variable << " of " << VariableCount();
        ASSERT_EQ(RunQuestionCallback(*question, WakeOnLan, IfrValueType::Number64, QuestionCallback::Change),
                  EFI_SUCCESS);
        // 0xFF is neither of the two values written, so a read that left it alone would fail the
        // comparison.
        u8 cached = 0xFF;
        VariableCache().ReadValue(variable, 3, MutableBytesOf(cached));
        EXPECT_EQ(cached, value) << "round " << int(round);
    }
    EXPECT_EQ(version, 50u);
    EXPECT_GE(FindQuestion(driver.package)->variableIndex, 24u);
}

// A question that names no store, written as compilers write one (VarStoreInfo 0xFFFF): its value is kept by the
// cache alone, and its driver hears of every change to it.
TEST(DriverForms, AQuestionWithoutAStoreKeepsItsValueAndReachesItsDriver)
{
    forms_test::MachineWithForms board;
    SetupVariables boardVariables;
    SetQuestionServices(nullptr);
    IfrBuilder ifr;
    ifr.FormSet({.guid = NetworkFormSet, .title = u"Network", .help = u"A driver's settings"}, [&] {
        ifr.Form(1, u"Network", [&] {
            ifr.OneOf(
                {.prompt = u"Boot Protocol", .id = WakeOnLan, .offset = 0xFFFF, .flags = IfrQuestionFlags::Callback},
                IfrNumericSize::Size1, [&] { ifr.Option(u"None", 0).Option(u"PXE", 1); });
        });
    });
    ConfigDriver driver(board.machine, std::vector<u8>(8), *ifr.PackageList(NetworkFormSet));
    ASSERT_EQ(LoadAllForms(), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    std::vector<u8> seen;
    driver.callback = [&](BrowserAction, QuestionId, IfrValueType, EfiIfrTypeValue* value, BrowserActionRequest*) {
        seen.push_back(value->number8);
        return EFI_SUCCESS;
    };
    const SetupControlRecord* question = FindQuestion(driver.package);
    ASSERT_NE(question, nullptr);
    const u32 variable = question->variableIndex;
    // The 0xFFFF in the form does not serve as an offset: the value sits at the start of its
    // variable, which is why the write below goes to 0.
    ASSERT_EQ(Questions().VarOffset(*question), 0);
    SnapshotControlValue(question);
    ASSERT_EQ(VariableCache().WriteValue(variable, 0, std::vector<u8>{1}), EFI_SUCCESS);
    EXPECT_EQ(RunQuestionCallback(*question, WakeOnLan, IfrValueType::Number8, QuestionCallback::Change), EFI_SUCCESS);
    EXPECT_EQ(driver.actions, (std::vector<BrowserAction>{BrowserAction::Changing, BrowserAction::Changed}));
    EXPECT_EQ(seen, (std::vector<u8>{1, 1}));
    // The whole variable is one byte, the width of the question.
    EXPECT_EQ(ValueOf(variable), std::vector<u8>{1});
}

}  // namespace
