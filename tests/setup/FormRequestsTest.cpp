#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/forms/IfrWalk.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/setup/BrowserActions.h"
#include "core/setup/FormValues.h"
#include "tests/firmware/Machine.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;

constexpr u32 Fan = 2;
constexpr u32 Locked = 10;

std::vector<VariableSpec> Variables()
{
    auto variables = BoardVariables();
    variables[Locked].flags = VariableFlags::ReadOnly;
    return variables;
}

// One page with a question on a variable of the board's and one on a read-only variable, both at offset 1.
struct FormRequests : ::testing::Test {
    Machine machine;
    std::unique_ptr<SetupVariables> variables;
    std::shared_ptr<IfrSource> forms;

    FormRequests()
    {
        machine.Attach();
        variables = std::make_unique<SetupVariables>(
            Variables(), std::vector<ControlSpec>{{.variable = Fan, .offset = 1, .standard = {0}},
                                                  {.variable = Locked, .offset = 1, .standard = {0}}});
        Store(Fan, {1, 2, 3, 4});
        Store(Locked, {5, 6, 7, 8});
        IfrBuilder ifr;
        ifr.OneOf({.prompt = u"Fan", .id = 1, .varStore = 1, .offset = 1}, IfrNumericSize::Size1,
                  [&] { ifr.Option(u"Off", 0); });
        forms = *IfrSource::CopyOf(ifr.Opcodes());
        const SetupPage page = OwnSetupData().Current().Page(0);
        for (u32 i = 0; i < page.ControlCount(); ++i)
            page.Control(i).question = reinterpret_cast<u64>(forms->View().data());
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);
    }

    ~FormRequests() override { variables.reset(); }

    void Store(u32 index, std::vector<u8> value)
    {
        machine.Nvram().Write(FieldText(VariableRecord(index).name), VariableRecord(index).guid,
                              VariableAttributes::StoredForAll, value);
    }

    std::vector<u8> Stored(u32 index)
    {
        return machine.Nvram().Read(FieldText(VariableRecord(index).name), BoardGuid).value_or(std::vector<u8>{});
    }

    void Edit(u8 value)
    {
        for (const u32 index : {Fan, Locked})
            ASSERT_EQ(VariableCache().WriteValue(index, 1, std::vector<u8>{value}), EFI_SUCCESS);
    }
};

TEST_F(FormRequests, ApplyingTheFormWritesItsQuestionsButNeverAReadOnlyVariable)
{
    Edit(0x99);
    VariableCache().WriteValue(Fan, 3, std::vector<u8>{0x77});  // Not a question of the page: stays unsaved.
    EXPECT_EQ(HandleBrowserActionRequest(BrowserActionRequest::FormApply), EFI_SUCCESS);
    EXPECT_EQ(Stored(Fan), (std::vector<u8>{1, 0x99, 3, 4}));
    EXPECT_EQ(Stored(Locked), (std::vector<u8>{5, 6, 7, 8}));
}

TEST_F(FormRequests, DiscardingTheFormTakesTheStoredValuesBack)
{
    Edit(0x99);
    EXPECT_EQ(HandleBrowserActionRequest(BrowserActionRequest::FormDiscard), EFI_SUCCESS);
    EXPECT_EQ(ValueOf(Fan), (std::vector<u8>{1, 2, 3, 4}));
    EXPECT_EQ(ValueOf(Locked), (std::vector<u8>{5, 6, 7, 8}));
    EXPECT_EQ(Stored(Fan), (std::vector<u8>{1, 2, 3, 4}));
}

TEST_F(FormRequests, DiscardingAFormThatHoldsTheLanguageOrTheBootOrderReloadsThemWhole)
{
    variables.reset();
    variables = std::make_unique<SetupVariables>(
        Variables(), std::vector<ControlSpec>{{.variable = Variable::Language, .offset = 0, .standard = {0, 0}},
                                              {.variable = Variable::BootOrder, .offset = 0, .standard = {0, 0}},
                                              {.variable = Fan, .offset = 1, .standard = {0}}});
    for (const u16 number : {1, 2, 3})
        BootOptionList().Options().push_back({.number = number, .attributes = load_option::Active});
    machine.Nvram().Write(u"BootOrder", Bytes16({1, 2, 3}));
    const SetupPage page = OwnSetupData().Current().Page(0);
    for (u32 i = 0; i < page.ControlCount(); ++i)
        page.Control(i).question = reinterpret_cast<u64>(forms->View().data());
    machine.Nvram().Write(FieldText(VariableRecord(Variable::Language).name), VariableRecord(Variable::Language).guid,
                          VariableAttributes::StoredForAll, std::vector<u8>{'e', 'n', '-', 'U', 'S', 0});
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().WriteValue(Fan, 1, std::vector<u8>{0x99}), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().WriteValue(Variable::BootOrder, 0, Bytes16({3})), EFI_SUCCESS);
    ASSERT_EQ(ValueOf(Variable::BootOrder), Bytes16({3, 2, 1}));

    // A language code or a stored order is no value that their questions choose: each comes back whole, as the cache
    // keeps it, and the walk goes on to the page's other questions.
    EXPECT_EQ(HandleBrowserActionRequest(BrowserActionRequest::FormDiscard), EFI_SUCCESS);
    EXPECT_EQ(ValueOf(Fan), (std::vector<u8>{1, 2, 3, 4}));
    EXPECT_EQ(ValueOf(Variable::Language), (std::vector<u8>{'e', 'n', '-', 'U', 'S', 0}));
    EXPECT_EQ(ValueOf(Variable::BootOrder), Bytes16({1, 2, 3}));
}

TEST_F(FormRequests, LeavingTheFormGoesToItsParentAfterTheSaveOrTheReload)
{
    struct Case {
        BrowserActionRequest request;
        std::vector<u8> stored;  // Of the fan's variable afterwards.
        std::vector<u8> cached;
        usize parentPages;
    };
    const std::vector<u8> unchanged{1, 2, 3, 4};
    const std::vector<u8> edited{1, 0x99, 3, 4};
    const Case cases[] = {
        {BrowserActionRequest::FormSubmitExit, edited, edited, 1},
        {BrowserActionRequest::FormDiscardExit, unchanged, unchanged, 1},
        {BrowserActionRequest::FormApply, edited, edited, 0},
        {BrowserActionRequest::FormDiscard, unchanged, unchanged, 0},
    };
    for (const Case& c : cases) {
        Store(Fan, unchanged);
        ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
        ScriptedScreen screen;
        Edit(0x99);
        EXPECT_EQ(HandleBrowserActionRequest(c.request), EFI_SUCCESS);
        EXPECT_EQ(Stored(Fan), c.stored) << std::to_underlying(c.request);
        EXPECT_EQ(ValueOf(Fan), c.cached) << std::to_underlying(c.request);
        EXPECT_EQ(screen.parentPages, c.parentPages) << std::to_underlying(c.request);
        EXPECT_FALSE(screen.quit);
    }
}

TEST_F(FormRequests, OtherRequestsOnlyForgetTheVisitedPages)
{
    Edit(0x99);
    VisitedFormPages().Add(4);
    for (const auto request : {BrowserActionRequest::None, BrowserActionRequest::Reconnect}) {
        EXPECT_EQ(HandleBrowserActionRequest(request), EFI_SUCCESS);
        EXPECT_FALSE(VisitedFormPages().Contains(4));
    }
    EXPECT_EQ(Stored(Fan), (std::vector<u8>{1, 2, 3, 4}));
    EXPECT_EQ(ValueOf(Fan), (std::vector<u8>{1, 0x99, 3, 4}));
}

TEST_F(FormRequests, PasswordMaskNamesTheFieldsThatAreSet)
{
    std::vector<u8> record(PasswordRecordSize);
    record[40] = 0x5A;
    ASSERT_EQ(VariableCache().WriteValue(Variable::Passwords, 0, record), EFI_SUCCESS);
    EXPECT_EQ(GetPasswordInstalledMask(), 2u);
    record[3] = 1;
    ASSERT_EQ(VariableCache().WriteValue(Variable::Passwords, 0, record), EFI_SUCCESS);
    EXPECT_EQ(GetPasswordInstalledMask(), 3u);
    EXPECT_EQ(EncodePassword(u""), u"");
    EXPECT_NE(EncodePassword(u"secret"), u"secret");
}

}  // namespace
