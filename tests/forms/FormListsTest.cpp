#include <gtest/gtest.h>

#include "PostServicesProtocol.h"
#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/Protocols.h"
#include "tests/forms/ParsedForms.h"

namespace {

using namespace forms_test;

template <typename T>
T Of(T value)
{
    return value;
}

SetupVariableRecord CompiledVariable(const Guid& guid, StringView name, u16 size)
{
    SetupVariableRecord variable{};
    variable.guid = guid;
    SetVariableName(variable, name);
    variable.size = size;
    return variable;
}

TEST(VarStores, EachQuestionOfANameValueStoreGetsAVariableOfItsOwnAndFindsItAgain)
{
    ParsedForms forms;
    IfrBuilder ifr;
    ifr.FormSet({.guid = FormSetGuid, .title = u"Network"}, [&] {
        ifr.VarStoreNameValue(2, StoreGuid);
        ifr.Form(1, u"Port", [&] {
            for (const char16_t* name : {u"Speed", u"Duplex", u"Mtu"})
                ifr.Numeric({.prompt = u"Value",
                             .id = static_cast<QuestionId>(name[0]),
                             .varStore = 2,
                             .offset = ifr.Intern(IfrText(std::u16string_view(name)))},
                            IfrNumericSize::Size2, {.maximum = 9000});
        });
    });
    ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS);
    std::vector<std::u16string> names;
    std::vector<u32> indices;
    for (const auto* control : forms.Controls(1)) {
        const SetupVariableRecord& variable = forms.lists.Variable(control->variableIndex);
        names.push_back(VariableName(variable));
        EXPECT_EQ(Of(variable.size), 2);
        EXPECT_EQ(Of(variable.flags), VariableFlags::NameValueVarstore);
        EXPECT_EQ(GetQuestionVarOffset(*QuestionOpcodeOf(*control), &variable), 0);
        indices.push_back(control->variableIndex);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Speed", u"Duplex", u"Mtu"}));

    // Parsed again, as when its package list changes, it adds no variable.
    const u32 count = forms.lists.VariableCount();
    ASSERT_EQ(forms.ParseAgain(ifr, forms.handles[0]), EFI_SUCCESS);
    EXPECT_EQ(forms.lists.VariableCount(), count);
    std::vector<u32> again;
    for (const auto* control : forms.Controls(2))
        again.push_back(control->variableIndex);
    EXPECT_EQ(again, indices);
}

TEST(VarStores, AStoreTakesOverACompiledVariableOfItsNameAndSize)
{
    struct Case {
        const char* what;
        u16 size;
        bool takenOver;
    };
    for (const auto& c : {Case{"the same size", 16, true}, Case{"another size", 20, false}}) {
        ParsedForms forms;
        // Past the engine's fixed variables, which a store of their name always takes.
        ASSERT_EQ(forms.lists.StoreVariable(CompiledVariable(FormSetGuid, u"Setup", 100)), EFI_SUCCESS);
        for (u32 i = 1; i < 26; ++i)
            ASSERT_EQ(forms.lists.StoreVariable(CompiledVariable(StoreGuid, u"Fixed", 1)), EFI_SUCCESS);
        ASSERT_EQ(forms.lists.StoreVariable(CompiledVariable(StoreGuid, u"Config", 16)), EFI_SUCCESS);
        IfrBuilder ifr;
        ifr.FormSet({.guid = FormSetGuid, .title = u"Board"}, [&] {
            ifr.VarStore(5, StoreGuid, "Config", c.size);
            ifr.Form(1, u"Main", [&] { ifr.Checkbox({.prompt = u"Q", .id = 1, .varStore = 5, .offset = 3}); });
        });
        ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS) << c.what;
        const u32 index = forms.Controls(1)[0]->variableIndex;
        EXPECT_EQ(index == 26, c.takenOver) << c.what;
        EXPECT_EQ(forms.lists.VariableCount(), c.takenOver ? 27u : 28u) << c.what;
        const SetupVariableRecord& variable = forms.lists.Variable(index);
        EXPECT_EQ(Of(variable.package), forms.handles[0]) << c.what;
        EXPECT_EQ(Of(variable.varstoreId), 5u) << c.what;
    }
}

TEST(VarStores, ALongNameIsCutToWhatTheRecordHolds)
{
    ParsedForms forms;
    IfrBuilder ifr;
    const std::string name(50, 'N');
    ifr.FormSet({.guid = FormSetGuid, .title = u"Board"}, [&] {
        ifr.VarStoreEfi(3, StoreGuid, 7, name, 4);
        ifr.Form(1, u"Main", [] {});
    });
    ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS);
    const SetupVariableRecord& variable = forms.lists.Variable(1);
    EXPECT_EQ(VariableName(variable), std::u16string(39, u'N'));
    EXPECT_EQ(Of(variable.flags), VariableFlags::EfiVarstore);
    EXPECT_EQ(Of(variable.attributes), static_cast<VariableAttributes>(7));
}

TEST(FormLists, TheThreeHundredthVariableIsReportedAndStoredAndQuestionValuesDoNotCount)
{
    ParsedForms forms;
    for (u32 i = 0; i < 299; ++i)
        ASSERT_EQ(forms.lists.StoreVariable(CompiledVariable(StoreGuid, u"V", 1)), EFI_SUCCESS);
    SetupVariableRecord value{};
    value.varstoreId = QuestionValueStoreBase + 1;
    ASSERT_EQ(forms.lists.StoreVariable(value), EFI_SUCCESS);
    EXPECT_EQ(forms.machine.Text().Transcript().find(u"Reached MNR Maximum supported variables"), std::u16string::npos);
    ASSERT_EQ(forms.lists.StoreVariable(CompiledVariable(StoreGuid, u"V", 1)), EFI_SUCCESS);
    EXPECT_EQ(forms.lists.VariableCount(), 301u);
    EXPECT_NE(forms.machine.Text().Transcript().find(u"Reached MNR Maximum supported variables"), std::u16string::npos);
}

struct InfoBox {
    std::u16string title;
    std::u16string message;
    usize seconds = 0;
    EFI_STATUS answer = EFI_SUCCESS;
};

InfoBox& LastInfoBox()
{
    static InfoBox box;
    return box;
}

EFI_STATUS EFIAPI ShowInfoBox(const char16_t* title, const char16_t* message, usize seconds, EfiEvent*)
{
    InfoBox& box = LastInfoBox();
    box.title = title;
    box.message = message;
    box.seconds = seconds;
    return box.answer;
}

TEST(FormLists, AFatalParseErrorIsShownInATimedBoxOrElseOnTheConsole)
{
    for (const EFI_STATUS answer : {EFI_SUCCESS, EFI_NOT_READY}) {
        ParsedForms forms;
        PostServicesProtocol post{};
        post.ShowPostInfoBox = ShowInfoBox;
        const EfiHandle handle = InstallProtocol(post).value_or(nullptr);
        LastInfoBox() = {.answer = answer};
        ReportFatalParseError(u"Reached MNR Maximum supported variables");
        EXPECT_EQ(LastInfoBox().title, u" Unrecoverable Error");
        EXPECT_EQ(LastInfoBox().message, u"Reached MNR Maximum supported variables");
        EXPECT_EQ(LastInfoBox().seconds, 20u);
        const bool onConsole = forms.machine.Text().Transcript().find(u"Reached MNR") != std::u16string::npos;
        EXPECT_EQ(onConsole, Failed(answer));
        UninstallProtocol(handle, post);
    }
}

// What the removal of a package list leaves while it is being updated: placeholders and free records.
void Remove(FormLists& lists, HiiHandle package)
{
    for (u32 page = 1; page < lists.PageCount(); ++page) {
        SetupPageRecord& record = lists.Page(page);
        if (record.package != package)
            continue;
        for (u32 i = 0; i < record.controlCount; ++i)
            lists.PageControl(page, i).package = nullptr;
        record.package = PlaceholderPage;
    }
}

void TwoForms(IfrBuilder& ifr, u32 advancedControls)
{
    ifr.FormSet({.guid = FormSetGuid, .title = u"Board"}, [&] {
        ifr.Form(1, u"Main", [&] { ifr.Ref({.prompt = u"Advanced", .id = 1}, 2); });
        ifr.Form(2, u"Advanced", [&] {
            for (u32 i = 0; i < advancedControls; ++i)
                ifr.Text(u"Line");
        });
    });
}

TEST(FormLists, AnUpdatedFormReturnsToItsSlotWhenItKeepsItsControls)
{
    ParsedForms forms;
    IfrBuilder first;
    TwoForms(first, 2);
    ASSERT_EQ(forms.Parse(first), EFI_SUCCESS);
    const HiiHandle package = forms.handles[0];
    const u32 usedControls = static_cast<u32>(forms.lists.ControlArea().Size());

    Remove(forms.lists, package);
    forms.lists.BeginUpdate(package);
    ASSERT_EQ(forms.ParseAgain(first, package), EFI_SUCCESS);
    forms.lists.EndUpdate();

    EXPECT_EQ(forms.lists.PageCount(), 3u);
    EXPECT_EQ(Of(forms.lists.Page(1).package), package);
    EXPECT_EQ(Of(forms.lists.Page(2).package), package);
    EXPECT_EQ(Of(forms.lists.Page(2).parentPageId), 1);
    EXPECT_EQ(Of(forms.lists.PageControl(1, 0).refPageIndex), 2);
    EXPECT_EQ(Of(forms.lists.PageControl(2, 1).pageId), 2);
    // The controls took the free records again; only the new root entry was added.
    EXPECT_EQ(forms.lists.ControlArea().Size(), usedControls + sizeof(SetupControlRecord));
}

TEST(FormLists, AnUpdatedFormWithOtherControlsIsAppendedAndItsSlotStays)
{
    ParsedForms forms;
    IfrBuilder first;
    TwoForms(first, 2);
    ASSERT_EQ(forms.Parse(first), EFI_SUCCESS);
    const HiiHandle package = forms.handles[0];
    Remove(forms.lists, package);

    IfrBuilder changed;
    TwoForms(changed, 3);
    forms.lists.BeginUpdate(package);
    ASSERT_EQ(forms.ParseAgain(changed, package), EFI_SUCCESS);
    forms.lists.EndUpdate();

    ASSERT_EQ(forms.lists.PageCount(), 4u);
    EXPECT_EQ(Of(forms.lists.Page(2).package), PlaceholderPage);
    EXPECT_EQ(Of(forms.lists.Page(3).formId), 2);
    EXPECT_EQ(Of(forms.lists.Page(3).controlCount), 3u);
    EXPECT_EQ(Of(forms.lists.PageControl(1, 0).refPageIndex), 3);
}

}  // namespace
