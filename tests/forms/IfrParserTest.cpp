#include <functional>
#include <gtest/gtest.h>

#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "tests/forms/ParsedForms.h"

namespace {

using namespace forms_test;

constexpr u16 Store = 1;

// Packed fields are copied before they are compared.
template <typename T>
T Of(T value)
{
    return value;
}

std::vector<ControlType> Types(const std::vector<SetupControlRecord*>& controls)
{
    std::vector<ControlType> types;
    for (const auto* control : controls)
        types.push_back(ControlTypeOf(control->controlType));
    return types;
}

void SmallFormSet(IfrBuilder& ifr, const std::function<void()>& main = {})
{
    ifr.FormSet({.guid = FormSetGuid, .title = u"Board", .help = u"Its settings"}, [&] {
        ifr.VarStore(Store, StoreGuid, "Config", 16);
        ifr.Form(1, u"Main", [&] {
            if (main) {
                main();
                return;
            }
            ifr.Subtitle(u"Boot");
            ifr.Checkbox(
                {.prompt = u"Quiet Boot", .help = u"Hides the messages.", .id = 0x100, .varStore = Store, .offset = 4},
                IfrCheckboxFlags::Default);
            ifr.OneOf({.prompt = u"Logo", .id = 0x101, .varStore = Store, .offset = 5}, IfrNumericSize::Size2, [&] {
                ifr.Option(u"Board", 0);
                ifr.Option(u"Black", 1, IfrOptionFlags::Default);
            });
            ifr.Ref({.prompt = u"Advanced", .id = 0x102}, 2);
        });
        ifr.Form(2, u"Advanced", [&] { ifr.Text(u"Version", u"Of the firmware", u"1.0"); });
    });
}

TEST(IfrParser, TurnsAFormSetIntoPagesControlsAndVariables)
{
    ParsedForms forms;
    IfrBuilder ifr;
    SmallFormSet(ifr);
    ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS);

    ASSERT_EQ(forms.lists.PageCount(), 3u);
    const SetupPageRecord& main = forms.lists.Page(1);
    EXPECT_EQ(Of(main.formId), 1);
    EXPECT_EQ(Of(main.pageId), 1);
    EXPECT_EQ(Of(main.parentPageId), 0);
    // The top page of another driver's form set: reached only through its root entry, titled as the form set.
    EXPECT_EQ(Of(main.flags), PageFlags::Hidden | PageFlags::SpecialClass);
    EXPECT_EQ(LoadHiiString(forms.handles[0], main.title), u"Board");
    EXPECT_EQ(Of(forms.lists.Page(2).parentPageId), 1);

    const auto controls = forms.Controls(1);
    using enum ControlType;
    EXPECT_EQ(Types(controls), (std::vector{Subtitle, Checkbox, OneOf, Reference}));
    // The form set's own "Setup" came first; the store is the next variable.
    EXPECT_EQ(VariableName(forms.lists.Variable(0)), u"Setup");
    EXPECT_EQ(VariableName(forms.lists.Variable(1)), u"Config");
    EXPECT_EQ(Of(controls[1]->variableIndex), 1u);
    EXPECT_EQ(Of(controls[1]->questionId), 0x100);
    EXPECT_EQ(LoadHiiString(forms.handles[0], static_cast<StringId>(controls[1]->help)), u"Hides the messages.");
    EXPECT_EQ(Of(controls[3]->refPageIndex), 2);
    EXPECT_EQ(Of(controls[0]->refPageIndex), NoPage);
    const auto question = QuestionOpcodeOf(*controls[2]);
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->Is(IfrOpcode::OneOf));

    // The one-of's default is its option's value, in the question's two bytes.
    EXPECT_EQ(Of(controls[2]->valueWidth), 2);
    EXPECT_EQ(ParsedForms::Values(*controls[2]), (std::vector<u8>{0, 0, 1, 0}));

    // The root page reaches the form set's first page.
    PageBuilder& root = forms.lists.Root();
    ASSERT_EQ(Of(root.Head().controlCount), 2u);
    EXPECT_EQ(root.ControlOffset(0), 0u);
    const SetupControlRecord& entry = forms.lists.Control(root.ControlOffset(1));
    EXPECT_EQ(ControlTypeOf(entry.controlType), Reference);
    EXPECT_EQ(Of(entry.refPageIndex), 1);
}

TEST(IfrParser, KeepsEachQuestionsDefaultsInItsOwnWidth)
{
    struct Case {
        const char* what;
        std::function<void(IfrBuilder&)> question;
        u16 width;
        std::vector<u8> values;  // Manufacturing, standard, then {store, value} for each DEFAULT.
        bool fromExpression = false;
    };
    const IfrQuestion q{.prompt = u"Q", .id = 0x200, .varStore = Store, .offset = 0};
    const Case cases[] = {
        {"a checkbox on by default", [&](IfrBuilder& ifr) { ifr.Checkbox(q, IfrCheckboxFlags::Default); }, 1, {0, 1}},
        {"a checkbox on in manufacturing",
         [&](IfrBuilder& ifr) { ifr.Checkbox(q, IfrCheckboxFlags::DefaultManufacturing); },
         1,
         {1, 0}},
        {"a checkbox without a default is off", [&](IfrBuilder& ifr) { ifr.Checkbox(q); }, 1, {0, 0}},
        {"a byte default of a four-byte one-of",
         [&](IfrBuilder& ifr) {
             ifr.OneOf(q, IfrNumericSize::Size4, [&] {
                 ifr.Option(u"A", 5);
                 const u8 five = 5;
                 ifr.Default(IfrDefaultStandard, IfrValueType::Number8, BytesOf(five));
             });
         },
         4,
         {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 5, 0, 0, 0}},
        {"a constant in a VALUE",
         [&](IfrBuilder& ifr) {
             ifr.Numeric(q, IfrNumericSize::Size2, {.maximum = 0xFFFF}, 0,
                         [&] { ifr.DefaultFromExpression(IfrDefaultStandard, [&] { ifr.Uint16(0x0203); }); });
         },
         2,
         {0, 0, 3, 2, 0, 0, 3, 2}},
        {"an expression",
         [&](IfrBuilder& ifr) {
             ifr.Numeric(q, IfrNumericSize::Size2, {.maximum = 9}, 0, [&] {
                 ifr.DefaultFromExpression(IfrDefaultStandard, [&] { ifr.This().Uint8(1).Op(IfrOpcode::Add); });
             });
         },
         0,
         {0, 0},
         true},
        {"an expression that begins with a constant",
         [&](IfrBuilder& ifr) {
             ifr.Numeric(q, IfrNumericSize::Size2, {.maximum = 90}, 0, [&] {
                 ifr.DefaultFromExpression(IfrDefaultStandard, [&] { ifr.Uint8(40).Uint8(2).Op(IfrOpcode::Add); });
             });
         },
         0,
         {0, 0},
         true},
        {"defaults of three stores",
         [&](IfrBuilder& ifr) {
             ifr.Numeric(q, IfrNumericSize::Size1, {.maximum = 9}, 0,
                         [&] { ifr.Default(3, IfrDefaultStandard).Default(4, IfrDefaultManufacturing).Default(5, 2); });
         },
         1,
         {4, 3, 0, 0, 3, 1, 0, 4, 2, 0, 5}},
        {"a text's default is its text",
         [&](IfrBuilder& ifr) {
             ifr.String(q, 0, 4, 0, [&] {
                 const StringId text = ifr.Intern(u"ab");
                 ifr.Default(IfrDefaultStandard, IfrValueType::String, BytesOf(text));
             });
         },
         8,
         {0, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 0, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 0, 0}},
        {"an ordered list holds all of its elements",
         [&](IfrBuilder& ifr) {
             ifr.OrderedList(q, 3, IfrValueType::Number16, 0, [&] {
                 ifr.Option(u"A", 1).Option(u"B", 2).Option(u"C", 3);
                 const std::array<u8, 6> order{3, 0, 1, 0, 2, 0};
                 ifr.Default(IfrDefaultStandard, IfrValueType::Buffer, order);
             });
         },
         6,
         {0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 2, 0, 0, 0, 3, 0, 1, 0, 2, 0}},
    };
    for (const auto& c : cases) {
        ParsedForms forms;
        IfrBuilder ifr;
        SmallFormSet(ifr, [&] { c.question(ifr); });
        ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS) << c.what;
        const auto controls = forms.Controls(1);
        ASSERT_EQ(controls.size(), 1u) << c.what;
        EXPECT_EQ(Of(controls[0]->valueWidth), c.width) << c.what;
        EXPECT_EQ(Of(controls[0]->width), c.width) << c.what;
        EXPECT_EQ(ParsedForms::Values(*controls[0]), c.values) << c.what;
        EXPECT_EQ((controls[0]->flags & ControlFlags::DefaultFromExpression) != ControlFlags::None, c.fromExpression)
            << c.what;
    }
}

TEST(IfrParser, ReadsTheStatementsOfAFormAsTheirPageShowsThem)
{
    ParsedForms forms;
    IfrBuilder ifr;
    const u8* check = nullptr;
    SmallFormSet(ifr, [&] {
        ifr.Checkbox({.prompt = u"Variant", .id = 1, .varStore = Store}, IfrCheckboxFlags::None,
                     [&] { ifr.CheckboxVariant(); });
        ifr.Subtitle(u"Heading", {}, 0, [&] { ifr.Text(u"Under the heading"); });
        ifr.Subtitle(u"Empty heading", {}, 0, [] {});
        ifr.Ref({.prompt = u"Here", .id = 2}, 0);
        ifr.RefQuestion({.prompt = u"There", .id = 3}, 2, 0x77);
        ifr.Numeric({.prompt = u"Checked", .id = 4, .varStore = Store, .offset = 2}, IfrNumericSize::Size1,
                    {.maximum = 10}, 0, [&] {
                        ifr.NoSubmitIf(u"Too big", [&] { ifr.EqIdVal(4, 9); });
                        ifr.InconsistentIf(u"Odd", [&] { ifr.EqIdVal(4, 7); });
                    });
        // An option with a scope of its own: its END does not end the question's.
        ifr.OneOf({.prompt = u"Options", .id = 5, .varStore = Store, .offset = 3}, IfrNumericSize::Size1, [&] {
            const StringId scoped = ifr.Intern(u"Scoped");
            ifr.Scope(IfrOpcode::OneOfOption,
                      std::vector<u8>{static_cast<u8>(scoped), static_cast<u8>(scoped >> 8), 0, 0, 1},
                      [&] { ifr.Default(1); });
            ifr.Option(u"Plain", 2);
        });
        ifr.ModalTag();
        ifr.Locked();
        ifr.Text(u"After the lock");
    });
    ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS);
    // The NO_SUBMIT_IF's address in the parsed copy.
    WalkOpcodes(forms.packages[0]->View().subspan(sizeof(EfiHiiPackageHeader)), [&](const IfrOp& op) {
        if (op.Is(IfrOpcode::NoSubmitIf))
            check = op.Address();
        return !check;
    });

    const auto controls = forms.Controls(1);
    using enum ControlType;
    EXPECT_EQ(Types(controls), (std::vector{CheckboxVariant, Subtitle, Text, Subtitle, Reference, Reference, Numeric,
                                            NoSubmitIf, InconsistentIf, OneOf, None, None, Text}));
    EXPECT_EQ(Of(controls[4]->refPageIndex), 1);  // A REF to form 0 stays on its form.
    EXPECT_EQ(Of(controls[5]->refQuestionId), 0x77);
    EXPECT_EQ(Of(controls[7]->question), 0u);
    EXPECT_EQ(Of(controls[7]->condition), reinterpret_cast<u64>(check));
    EXPECT_EQ(Of(forms.lists.Page(1).flags) & PageFlags::Modal, PageFlags::Modal);
    EXPECT_EQ(Of(controls[12]->flags) & ControlFlags::Locked, ControlFlags::Locked);
    EXPECT_EQ(Of(controls[2]->flags) & ControlFlags::Locked, ControlFlags::None);
}

TEST(IfrParser, AHeadingTakesNothingFromTheQuestionsUnderIt)
{
    ParsedForms forms;
    IfrBuilder ifr;
    SmallFormSet(ifr, [&] {
        ifr.Subtitle(u"Heading", {}, 0, [&] {
            ifr.OneOf({.prompt = u"Under",
                       .id = 0x300,
                       .varStore = Store,
                       .offset = 6,
                       .flags = IfrQuestionFlags::Callback | IfrQuestionFlags::ResetRequired},
                      IfrNumericSize::Size1, [&] {
                          ifr.Option(u"A", 0);
                          ifr.Option(u"B", 3, IfrOptionFlags::Default);
                      });
        });
    });
    ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS);

    const auto controls = forms.Controls(1);
    using enum ControlType;
    ASSERT_EQ(Types(controls), (std::vector{Subtitle, OneOf}));
    // A heading stores nothing: were it given the question's variable and default, that default would be written at
    // the heading's offset, 0, of the question's variable.
    EXPECT_EQ(Of(controls[0]->variableIndex), 0u);
    EXPECT_EQ(Of(controls[0]->valueWidth), 0);
    EXPECT_EQ(Of(controls[0]->extraDefaultCount), 0);
    EXPECT_EQ(Of(controls[0]->flags) & (ControlFlags::CallsDriver | ControlFlags::ResetRequired), ControlFlags::None);
    EXPECT_EQ(Of(controls[1]->variableIndex), 1u);
    EXPECT_EQ(ParsedForms::Values(*controls[1]), (std::vector<u8>{0, 3}));
    EXPECT_EQ(Of(controls[1]->flags) & ControlFlags::CallsDriver, ControlFlags::CallsDriver);
}

TEST(IfrParser, ANestOfConditionsIsRepresentedByItsOutermostOpcode)
{
    ParsedForms forms;
    IfrBuilder ifr;
    ifr.FormSet({.guid = FormSetGuid, .title = u"Board"}, [&] {
        ifr.Form(1, u"Main", [&] {
            ifr.SuppressIf([&] { ifr.EqIdVal(9, 1); },
                           [&] { ifr.GrayoutIf([&] { ifr.True(); }, [&] { ifr.Text(u"Nested"); }); });
            ifr.Text(u"Free");
        });
        ifr.DisableIf([&] { ifr.False(); },
                      [&] {
                          ifr.Form(2, u"Under a form-set condition",
                                   [&] { ifr.SuppressIf([&] { ifr.True(); }, [&] { ifr.Text(u"Inner"); }); });
                      });
    });
    ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS);
    std::vector<const u8*> conditions;
    WalkOpcodes(forms.packages[0]->View().subspan(sizeof(EfiHiiPackageHeader)), [&](const IfrOp& op) {
        if (op.Is(IfrOpcode::SuppressIf) || op.Is(IfrOpcode::DisableIf))
            conditions.push_back(op.Address());
        return true;
    });
    ASSERT_EQ(conditions.size(), 3u);
    const auto main = forms.Controls(1);
    EXPECT_EQ(Of(main[0]->condition), reinterpret_cast<u64>(conditions[0]));
    EXPECT_EQ(Of(main[1]->condition), 0u);
    EXPECT_EQ(Of(forms.Controls(2)[0]->condition), reinterpret_cast<u64>(conditions[1]));
}

TEST(IfrParser, HangsEveryFormUnderTheFormThatFirstReachesItAndCutsLoops)
{
    ParsedForms forms;
    IfrBuilder ifr;
    const Guid elsewhere = "11111111-2222-3333-4444-555555555555"_guid;
    ifr.FormSet({.guid = FormSetGuid, .title = u"Board"}, [&] {
        ifr.Form(1, u"Root", [&] { ifr.Ref({.prompt = u"2"}, 2); });
        ifr.Form(2, u"Two", [&] { ifr.Ref({.prompt = u"3"}, 3); });
        ifr.Form(3, u"Three", [&] {
            ifr.Ref({.prompt = u"back to 2"}, 2);
            ifr.RefFormSet({.prompt = u"away"}, elsewhere, 9, 0);
        });
        ifr.Form(4, u"Unreached", [] {});
    });
    ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS);
    ASSERT_EQ(forms.lists.PageCount(), 5u);
    EXPECT_EQ(Of(forms.lists.Page(1).parentPageId), 0);
    EXPECT_EQ(Of(forms.lists.Page(2).parentPageId), 1);  // The loop 2-3-2 is cut at 2.
    EXPECT_EQ(Of(forms.lists.Page(3).parentPageId), 2);
    EXPECT_EQ(Of(forms.lists.Page(4).parentPageId), 1);
    FormParser parser(forms.lists, forms.settings);
    ASSERT_EQ(parser.BuildFormIdMap(IfrOp::At(ifr.Opcodes()).value(), 1), EFI_SUCCESS);
    EXPECT_EQ(parser.FormIds().size(), 4u);  // Form 9 of the other form set has no row.
    EXPECT_EQ(parser.LookupFormPage(9), 0);

    // A long chain that loops back into itself is cut where the loop closes, and the forms behind keep their
    // parents.
    IfrBuilder chain;
    chain.FormSet({.guid = FormSetGuid, .title = u"Chain"}, [&] {
        for (FormId form = 1; form <= 6; ++form)
            chain.Form(form, u"Form", [&] { chain.Ref({.prompt = u"next"}, form == 6 ? 3 : form + 1); });
    });
    ASSERT_EQ(parser.BuildFormIdMap(IfrOp::At(chain.Opcodes()).value(), 1), EFI_SUCCESS);
    std::vector<std::pair<u16, u16>> parents;
    for (const FormIdRow& row : parser.FormIds())
        parents.emplace_back(row.page, row.parentPage);
    const std::vector<std::pair<u16, u16>> expected{{1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 4}, {6, 5}};
    EXPECT_EQ(parents, expected);
    EXPECT_EQ(parser.LookupFormPage(6), 6);
}

TEST(IfrParser, TheEighthRootEntryStandsBehindTwoGaps)
{
    ParsedForms forms;
    for (u32 i = 0; i < 8; ++i) {
        IfrBuilder ifr;
        ifr.FormSet({.guid = {i, 0, 0, {}}, .title = u"Set"}, [&] { ifr.Form(1, u"Only", [] {}); });
        ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS);
    }
    PageBuilder& root = forms.lists.Root();
    std::vector<bool> gaps;
    for (u32 i = 0; i < root.Head().controlCount; ++i)
        gaps.push_back(root.ControlOffset(i) == 0);
    const std::vector<bool> expected{true,  false, true,  false, true,  false, true, false, true,
                                     false, true,  false, true,  false, true,  true, false};
    EXPECT_EQ(gaps, expected);
    EXPECT_EQ(forms.lists.rootEntries, 8u);
}

TEST(IfrParser, RefusesPackagesThatAreNotItsToShowAndStopsAtBrokenBytes)
{
    struct Case {
        const char* what;
        std::function<std::vector<u8>()> package;
        EFI_STATUS status;
        u32 pages;
    };
    const auto formsOf = [](const std::function<void(IfrBuilder&)>& build) {
        IfrBuilder ifr;
        build(ifr);
        return ifr.FormsPackage().value();
    };
    const Case cases[] = {
        {"a string package", [] { return std::vector<u8>{6, 0, 0, 4, 0, 0}; }, EFI_UNSUPPORTED, 1},
        {"a form set of another class",
         [&] {
             return formsOf([](IfrBuilder& ifr) {
                 ifr.FormSet({.guid = FormSetGuid, .classGuids = {StoreGuid}}, [&] { ifr.Form(1, u"x", [] {}); });
             });
         },
         EFI_ABORTED, 1},
        {"a form set whose second class is setup's: only the first counts",
         [&] {
             return formsOf([](IfrBuilder& ifr) {
                 ifr.FormSet({.guid = FormSetGuid, .classGuids = {StoreGuid, PlatformSetupFormSetGuid}},
                             [&] { ifr.Form(1, u"x", [] {}); });
             });
         },
         EFI_ABORTED, 1},
        {"the driver health form set",
         [&] {
             return formsOf([](IfrBuilder& ifr) {
                 ifr.FormSet({.guid = DriverHealthFormSetGuid, .classGuids = {DriverHealthFormSetGuid}},
                             [&] { ifr.Form(1, u"x", [] {}); });
             });
         },
         EFI_ABORTED, 2},
        {"a form map without a method",
         [&] {
             return formsOf(
                 [](IfrBuilder& ifr) { ifr.FormSet({.guid = FormSetGuid}, [&] { ifr.FormMap(1, {}, [] {}); }); });
         },
         EFI_INVALID_PARAMETER, 1},
        {"an opcode of length 0",
         [&] {
             return formsOf([](IfrBuilder& ifr) {
                 ifr.FormSet({.guid = FormSetGuid}, [&] {
                     ifr.Form(1, u"x", [&] { ifr.Raw(std::vector<u8>{0x03, 0x00, 0, 0, 0, 0, 0, 0}); });
                 });
             });
         },
         EFI_COMPROMISED_DATA, 2},
        {"a form too short to name itself",
         [&] {
             return formsOf([](IfrBuilder& ifr) {
                 ifr.FormSet({.guid = FormSetGuid}, [&] { ifr.Scope(IfrOpcode::Form, {}, [&] { ifr.Text(1); }); });
             });
         },
         EFI_COMPROMISED_DATA, 1},
        {"bytes that end inside a question",
         [&] {
             auto bytes = formsOf([](IfrBuilder& ifr) {
                 ifr.FormSet({.guid = FormSetGuid}, [&] {
                     ifr.Form(1, u"x", [&] {
                         ifr.OneOf({.prompt = 1, .id = 1}, IfrNumericSize::Size1, [&] { ifr.Option(2, 0); });
                     });
                 });
             });
             bytes.resize(bytes.size() - 11);
             const u32 length = static_cast<u32>(bytes.size());
             std::memcpy(bytes.data(), &length, 3);
             return bytes;
         },
         EFI_COMPROMISED_DATA, 2},
    };
    for (const auto& c : cases) {
        ParsedForms forms;
        const auto package = c.package();
        const IfrSource source(package);
        FormParser parser(forms.lists, forms.settings);
        EXPECT_EQ(parser.ParseFormPackage(package, nullptr), c.status) << c.what;
        EXPECT_EQ(forms.lists.PageCount(), c.pages) << c.what;
    }
}

TEST(IfrParser, AQuestionOfNoStoreKeepsAValueOfItsOwnThatIsFoundAgain)
{
    ParsedForms forms;
    IfrBuilder ifr;
    SmallFormSet(ifr, [&] {
        ifr.Checkbox({.prompt = u"Nowhere", .id = 0x300}, IfrCheckboxFlags::Default);
        ifr.Numeric({.prompt = u"Unknown store", .id = 0x301, .varStore = 7}, IfrNumericSize::Size2, {.maximum = 9});
        ifr.Text(u"Stores nothing");
    });
    ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS);
    const auto controls = forms.Controls(1);
    const u32 own = controls[0]->variableIndex;
    const u32 unknown = controls[1]->variableIndex;
    ASSERT_NE(own, 0u);
    ASSERT_NE(unknown, 0u);
    EXPECT_NE(own, unknown);
    EXPECT_EQ(Of(controls[2]->variableIndex), 0u);
    const SetupVariableRecord& value = forms.lists.Variable(own);
    EXPECT_TRUE(IsQuestionValueVariable(value));
    EXPECT_EQ(Of(value.flags), VariableFlags::CacheOnly);
    EXPECT_EQ(Of(value.size), 1);
    EXPECT_EQ(Of(forms.lists.Variable(unknown).size), 2);

    const u32 variables = forms.lists.VariableCount();
    ASSERT_EQ(forms.ParseAgain(ifr, forms.handles[0]), EFI_SUCCESS);
    EXPECT_EQ(forms.lists.VariableCount(), variables);
    EXPECT_EQ(Of(forms.Controls(3)[0]->variableIndex), own);
}

}  // namespace

namespace {

TEST(IfrParser, APageOfTheMostControlsIsStoredAndReported)
{
    ParsedForms forms;
    IfrBuilder ifr;
    ifr.FormSet({.guid = FormSetGuid, .title = 1}, [&] {
        ifr.Form(1, 2, [&] {
            for (u32 i = 0; i < MaxPageControls; ++i)
                ifr.Text(3);
        });
    });
    ASSERT_EQ(forms.Parse(ifr), EFI_SUCCESS);
    EXPECT_EQ(forms.lists.PageCount(), 2u);
    EXPECT_EQ(Of(forms.lists.Page(1).controlCount), MaxPageControls);
    EXPECT_NE(forms.machine.Text().Transcript().find(u"Reached MNR Maximum supported Controls"), std::u16string::npos);
}

}  // namespace
