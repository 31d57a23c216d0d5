#include <functional>
#include <gtest/gtest.h>

#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/ValueExpression.h"
#include "strings/Common.h"
#include "tests/forms/ParsedForms.h"

namespace {

using namespace forms_test;

template <typename T>
T Of(T value)
{
    return value;
}

// The first opcode of `opcode` in what the builder wrote.
IfrOp First(const IfrBuilder& ifr, IfrOpcode opcode)
{
    std::optional<IfrOp> found;
    WalkOpcodes(ifr.Opcodes(), [&](const IfrOp& op) {
        if (op.Is(opcode))
            found = op;
        return !found;
    });
    EXPECT_TRUE(found);
    return *found;
}

TEST(IfrQuestions, ReadTheFieldsOfEachKindOfOpcode)
{
    struct Case {
        const char* what;
        std::function<void(IfrBuilder&)> write;
        IfrOpcode opcode;
        StringId prompt, help;
        u64 minimum, maximum;
        u16 width;
    };
    const IfrQuestion q{.prompt = 10, .help = 11, .id = 1, .varStore = 1, .offset = 4};
    const Case cases[] = {
        {"a two-byte numeric",
         [&](IfrBuilder& ifr) { ifr.Numeric(q, IfrNumericSize::Size2, {.minimum = 0x1234, .maximum = 0xFEDC}); },
         IfrOpcode::Numeric, 10, 11, 0x1234, 0xFEDC, 2},
        {"a password", [&](IfrBuilder& ifr) { ifr.Password(q, 6, 20); }, IfrOpcode::Password, 10, 11, 6, 20, 40},
        {"a string", [&](IfrBuilder& ifr) { ifr.String(q, 1, 8); }, IfrOpcode::String, 10, 11, 1, 8, 16},
        {"a four-byte one-of", [&](IfrBuilder& ifr) { ifr.OneOf(q, IfrNumericSize::Size4, [] {}); }, IfrOpcode::OneOf,
         10, 11, 0, 0, 4},
        {"a checkbox", [&](IfrBuilder& ifr) { ifr.Checkbox(q); }, IfrOpcode::Checkbox, 10, 11, 0, 0, 1},
        {"a date", [&](IfrBuilder& ifr) { ifr.Date(q); }, IfrOpcode::Date, 10, 11, 0, 0, 4},
        {"a time", [&](IfrBuilder& ifr) { ifr.Time(q); }, IfrOpcode::Time, 10, 11, 0, 0, 3},
        {"an ordered list of three words",
         [&](IfrBuilder& ifr) {
             ifr.OrderedList(q, 3, IfrValueType::Number16, 0, [&] { ifr.Option(12, 1).Option(13, 2); });
         },
         IfrOpcode::OrderedList, 10, 11, 0, 0, 6},
        {"a text has help but no prompt", [&](IfrBuilder& ifr) { ifr.Text(10, 11, 12); }, IfrOpcode::Text, 0, 11, 0, 0,
         0},
        {"a reset button", [&](IfrBuilder& ifr) { ifr.ResetButton(10, 11, 0); }, IfrOpcode::ResetButton, 10, 11, 0, 0,
         0},
        {"a checkbox cut short", [&](IfrBuilder& ifr) { ifr.Raw(std::vector<u8>{0x06, 0x04, 10, 0}); },
         IfrOpcode::Checkbox, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        IfrBuilder ifr;
        c.write(ifr);
        const IfrOp op = First(ifr, c.opcode);
        EXPECT_EQ(GetPromptStringId(op), c.prompt) << c.what;
        EXPECT_EQ(GetHelpStringId(op), c.help) << c.what;
        EXPECT_EQ(GetQuestionMinimum(op), c.minimum) << c.what;
        EXPECT_EQ(GetQuestionMaximum(op), c.maximum) << c.what;
        EXPECT_EQ(GetQuestionWidth(op), c.width) << c.what;
    }

    IfrBuilder titles;
    titles.FormSet({.guid = FormSetGuid, .title = 20}, [&] { titles.Form(1, 21, [&] { titles.Subtitle(22); }); });
    EXPECT_EQ(GetTitleStringId(First(titles, IfrOpcode::FormSet)), 20);
    EXPECT_EQ(GetTitleStringId(First(titles, IfrOpcode::Form)), 21);
    EXPECT_EQ(GetTitleStringId(First(titles, IfrOpcode::Subtitle)), 22);
}

TEST(IfrQuestions, AQuestionOfANameValueStoreHasNoOffsetInIt)
{
    IfrBuilder ifr;
    ifr.Numeric({.prompt = 1, .id = 1, .varStore = 2, .offset = 0x55}, IfrNumericSize::Size1, {});
    const IfrOp op = First(ifr, IfrOpcode::Numeric);
    SetupVariableRecord buffer{};
    SetupVariableRecord nameValue{};
    nameValue.flags = VariableFlags::NameValueVarstore;
    EXPECT_EQ(GetQuestionVarOffset(op, &buffer), 0x55);
    EXPECT_EQ(GetQuestionVarOffset(op, &nameValue), 0);
}

// The first question of a small form set, for what reads its options.
struct Options : ParsedForms {
    explicit Options(const std::function<void(IfrBuilder&)>& question)
    {
        IfrBuilder ifr;
        ifr.FormSet({.guid = FormSetGuid, .title = u"Set"}, [&] {
            ifr.VarStore(1, StoreGuid, "Config", 8);
            ifr.Form(1, u"Main", [&] { question(ifr); });
        });
        EXPECT_EQ(Parse(ifr), EFI_SUCCESS);
    }

    SetupControlRecord& Question() { return *Controls(1).at(0); }
};

TEST(IfrQuestions, ACheckboxOffersOurOwnDisabledAndEnabled)
{
    Options forms([](IfrBuilder& ifr) {
        ifr.Checkbox({.prompt = u"Q", .id = 7, .varStore = 1, .flags = IfrQuestionFlags::Callback});
    });
    const auto options = GetOneOfOptions(forms.Question());
    ASSERT_TRUE(options);
    EXPECT_EQ(options->texts, (std::vector<StringId>{Str::Disabled, Str::Enabled}));
    EXPECT_EQ(options->values, (std::vector<u64>{0, 1}));
    EXPECT_EQ(options->package, OwnStrings());
    EXPECT_TRUE(options->hasCallback);
    EXPECT_EQ(options->questionId, 7);
}

TEST(IfrQuestions, OptionsUnderAConditionThatHoldsAreNotOffered)
{
    for (const bool suppressed : {false, true}) {
        Options forms([&](IfrBuilder& ifr) {
            ifr.OneOf({.prompt = u"Q", .id = 7, .varStore = 1}, IfrNumericSize::Size2, [&] {
                for (u16 value = 0; value < 11; ++value)
                    ifr.Option(u"Option", value);
                ifr.SuppressIf([&] { suppressed ? ifr.True() : ifr.False(); },
                               [&] { ifr.Option(u"Hidden", 0x100).Option(u"Too", 0x101); });
                ifr.Option(u"Last", 0x200);
            });
        });
        const auto options = GetOneOfOptions(forms.Question());
        ASSERT_TRUE(options);
        EXPECT_EQ(options->values.size(), suppressed ? 12u : 14u);
        EXPECT_EQ(options->values.back(), 0x200u);
        EXPECT_EQ(options->package, forms.handles[0]);
        EXPECT_FALSE(options->hasCallback);
        const auto type = GetOneOfValueType(forms.Question());
        ASSERT_TRUE(type);
        EXPECT_EQ(type->type, IfrValueType::Number16);
        EXPECT_EQ(type->size, 2);
    }
}

TEST(IfrQuestions, AnOptionOfAnotherTypeReadsItsFirstByte)
{
    Options forms([](IfrBuilder& ifr) {
        ifr.OneOf({.prompt = u"Q", .id = 7, .varStore = 1}, IfrNumericSize::Size1, [&] {
            ifr.Option(u"Yes", IfrValueType::Boolean, 1);
            ifr.Option(u"Date", IfrValueType::Date, 0x0C0107E8);
        });
    });
    const auto options = GetOneOfOptions(forms.Question());
    ASSERT_TRUE(options);
    EXPECT_EQ(options->values, (std::vector<u64>{1, 0xE8}));
    EXPECT_EQ(GetOneOfValueType(forms.Question())->size, 1);
}

TEST(IfrQuestions, TheSuppressIfOfAQuestionIsTheInnermostOneAroundIt)
{
    IfrBuilder ifr;
    ifr.SuppressIf([&] { ifr.EqIdVal(1, 5); },
                   [&] {
                       ifr.SuppressIf([&] { ifr.EqIdVal(1, 6); }, [&] { ifr.Text(u"Closed before"); });
                       ifr.Action({.prompt = u"Inside", .id = 2});
                       ifr.SuppressIf([&] { ifr.EqIdVal(1, 11); }, [&] { ifr.Action({.prompt = u"Deeper", .id = 3}); });
                   });
    ifr.Action({.prompt = u"Outside", .id = 4});
    const IfrOp outer = First(ifr, IfrOpcode::SuppressIf);
    std::vector<IfrOp> actions;
    WalkOpcodes(ifr.Opcodes(), [&](const IfrOp& op) {
        if (op.Is(IfrOpcode::Action))
            actions.push_back(op);
        return true;
    });
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(GetSuppressIfValue(outer, actions[0]), 5);
    EXPECT_EQ(GetSuppressIfValue(outer, actions[1]), 11);
    EXPECT_EQ(GetSuppressIfValue(outer, actions[2]), 0xFFFF);
    EXPECT_EQ(GetSuppressIfValue(actions[0], actions[1]), 0xFFFF);
}

TEST(IfrQuestions, DirectVariablesAreTheEfiStoresAndTheEnginesFixedOnes)
{
    SetupVariableRecord buffer{};
    SetupVariableRecord efi{};
    efi.flags = VariableFlags::EfiVarstore;
    for (const u32 index : {1u, 7u, 15u, 22u, 25u})
        EXPECT_TRUE(IsDirectVariable(index, buffer)) << index;
    for (const u32 index : {0u, 16u, 21u, 26u, 40u})
        EXPECT_FALSE(IsDirectVariable(index, buffer)) << index;
    EXPECT_TRUE(IsDirectVariable(40, efi));
}

TEST(IfrQuestions, AGrownRecordHasItsOwnCopyOfItsConditionAndOpcode)
{
    Options forms([](IfrBuilder& ifr) {
        ifr.SuppressIf([&] { ifr.EqIdVal(7, 1); },
                       [&] { ifr.OneOf({.prompt = u"Q", .id = 7, .varStore = 1}, IfrNumericSize::Size1, [] {}); });
    });
    SetupControlRecord& control = forms.Question();
    const auto before = QuestionOpcodeOf(control);
    const auto condition = ConditionOpcodeOf(control);
    ASSERT_TRUE(before && condition);
    const std::vector<u8> question(before->Data().begin(), before->Data().end());
    const usize span = static_cast<usize>(before->Address() - condition->Address());

    const auto room = GrowControlRecord(3, control);
    ASSERT_TRUE(room);
    const auto grown = QuestionOpcodeOf(control);
    ASSERT_TRUE(grown);
    EXPECT_NE(grown->Address(), before->Address());
    EXPECT_EQ(std::vector<u8>(grown->Data().begin(), grown->Data().end()), question);
    EXPECT_EQ(room->data(), grown->Address());
    EXPECT_EQ(room->size(), question.size() + 3 * 28 + 40);
    EXPECT_EQ(Of(control.condition) + span, Of(control.question));
    EXPECT_TRUE(ConditionOpcodeOf(control)->Is(IfrOpcode::SuppressIf));
    ReleaseGrownControlRecords();
}

// Expressions of mapped questions: constants and the question's value, which a table gives.
struct Values final : ExpressionEnvironment {
    ExpressionValue self = ExpressionValue::Number(40);

    EFI_STATUS GetQuestionValue(QuestionId, u16, const u8*, ExpressionValue& value) override
    {
        value = self;
        return EFI_SUCCESS;
    }
    EFI_STATUS SetQuestionValue(QuestionId, u16, const ExpressionValue&) override { return EFI_UNSUPPORTED; }
    std::optional<::String> Text(StringId) override { return std::nullopt; }
    Result<StringId> NewString(const ::String&) override { return Error(EFI_UNSUPPORTED); }
    Result<::String> ToLower(StringView text) override { return ::String(text); }
    Result<::String> ToUpper(StringView text) override { return ::String(text); }
    Result<bool> Match(StringView, StringView) override { return false; }
    Result<u16> FindPageByFormSetGuid(const Guid&) override { return Error(EFI_INVALID_PARAMETER); }
    std::vector<u16> FindPagesByDevicePath(StringView) override { return {}; }
    std::optional<IfrOp> FindRule(u8, u16) override { return std::nullopt; }
};

TEST(ValueExpression, EvaluatesWhatAMappedQuestionsScopeComputes)
{
    struct Case {
        const char* what;
        std::function<void(IfrBuilder&)> expression;
        EFI_STATUS status;
        IfrValueType type;
        u64 value;
    };
    const Case cases[] = {
        {"a sum of two sizes", [](IfrBuilder& ifr) { ifr.Uint8(2).Uint16(3).Op(IfrOpcode::Add); }, EFI_SUCCESS,
         IfrValueType::Number64, 5},
        {"a remainder", [](IfrBuilder& ifr) { ifr.Uint8(17).Uint8(5).Op(IfrOpcode::Modulo); }, EFI_SUCCESS,
         IfrValueType::Number64, 2},
        {"a division by 0", [](IfrBuilder& ifr) { ifr.Uint8(17).Uint8(0).Op(IfrOpcode::Divide); }, EFI_SUCCESS,
         IfrValueType::Undefined, 0},
        {"a product of 64 bits", [](IfrBuilder& ifr) { ifr.Uint8(3).Uint64(0x100000000).Op(IfrOpcode::Multiply); },
         EFI_SUCCESS, IfrValueType::Number64, 0x300000000},
        {"a quotient of 64 bits",
         [](IfrBuilder& ifr) { ifr.Uint64(0x600000000).Uint64(0x200000000).Op(IfrOpcode::Divide); }, EFI_SUCCESS,
         IfrValueType::Number64, 3},
        {"an equality", [](IfrBuilder& ifr) { ifr.Uint16(9).Uint32(9).Op(IfrOpcode::Equal); }, EFI_SUCCESS,
         IfrValueType::Number8, 1},
        {"an unsigned comparison", [](IfrBuilder& ifr) { ifr.Uint64(~u64{0}).Uint8(1).Op(IfrOpcode::GreaterThan); },
         EFI_SUCCESS, IfrValueType::Number8, 1},
        {"the question's own value", [](IfrBuilder& ifr) { ifr.This().Uint8(2).Op(IfrOpcode::Add); }, EFI_SUCCESS,
         IfrValueType::Number64, 42},
        {"a condition that holds", [](IfrBuilder& ifr) { ifr.Uint8(1).Uint8(20).Uint8(10).Op(IfrOpcode::Conditional); },
         EFI_SUCCESS, IfrValueType::Number8, 10},
        {"a condition that does not",
         [](IfrBuilder& ifr) { ifr.Uint8(0).Uint8(20).Uint8(10).Op(IfrOpcode::Conditional); }, EFI_SUCCESS,
         IfrValueType::Number8, 20},
        {"a table that maps the key",
         [](IfrBuilder& ifr) { ifr.Uint8(2).Map([&] { ifr.Uint8(1).Uint16(100).Uint8(2).Uint16(200); }); }, EFI_SUCCESS,
         IfrValueType::Number16, 200},
        {"a table inside a longer expression",
         [](IfrBuilder& ifr) { ifr.Uint8(2).Map([&] { ifr.Uint8(2).Uint16(200); }).Uint8(1).Op(IfrOpcode::Add); },
         EFI_SUCCESS, IfrValueType::Number64, 201},
        {"a table without the key", [](IfrBuilder& ifr) { ifr.Uint8(3).Map([&] { ifr.Uint8(1).Uint16(100); }); },
         EFI_SUCCESS, IfrValueType::Undefined, 0},
        {"an operator without operands", [](IfrBuilder& ifr) { ifr.Uint8(3).Op(IfrOpcode::Add); },
         EFI_INVALID_PARAMETER, IfrValueType::Undefined, 0},
        {"operands that are not numbers",
         [](IfrBuilder& ifr) { ifr.Op(IfrOpcode::Undefined).Uint8(1).Op(IfrOpcode::Add); }, EFI_SUCCESS,
         IfrValueType::Number8, 0},
    };
    for (const auto& c : cases) {
        IfrBuilder ifr;
        ifr.Value([&] { c.expression(ifr); });
        Values values;
        const SetupControlRecord control{};
        const auto result = EvaluateValueExpression(IfrOp::At(ifr.Opcodes()).value(), control, values);
        ASSERT_EQ(StatusOf(result), c.status) << c.what;
        if (!result)
            continue;
        EXPECT_EQ(result->type, c.type) << c.what;
        if (c.type != IfrValueType::Undefined)
            EXPECT_EQ(result->AsNumber(), c.value) << c.what;
    }
}

}  // namespace
