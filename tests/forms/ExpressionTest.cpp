/*
 * Evaluates single expressions and checks the status, type and value that come out. A test builds
 * opcodes with IfrBuilder, the fixture copies them into its buffer and hands the first opcode to
 * the evaluator, and questions, texts, rules and device paths are answered from the table. Two
 * outcomes are told apart: a status other than success means that the expression could not be
 * evaluated, while success with the type Other means that it was evaluated and has no value.
 */
#include <gtest/gtest.h>
#include <map>
#include <tuple>
#include <variant>
#include <vector>

#include "core/forms/Expression.h"
#include "core/forms/builder/IfrBuilder.h"
#include "tests/forms/ExpressionTable.h"

namespace {

constexpr u16 ContextPage = ExpressionTable::Page;
// The question that the evaluation runs for, which This refers to.
constexpr QuestionId Self = 9;

struct Expressions : ::testing::Test {
    ExpressionTable environment;
    ExpressionEvaluator evaluator{environment};
    std::vector<u8> bytes;

    Evaluation Evaluate(const IfrBuilder& ifr)
    {
        // Kept in the fixture, as tests look at addresses in this buffer after the evaluation. The
        // next call replaces it.
        bytes.assign(ifr.Opcodes().begin(), ifr.Opcodes().end());
        const auto opening = IfrOp::At(bytes);
        EXPECT_TRUE(opening);
        return evaluator.Evaluate({.page = ContextPage, .question = Self}, *opening);
    }

    ExpressionValue Text(const String& text) { return ExpressionValue::String(environment.Id(text)); }
    // A wrong type is recorded and the text is still looked up; an id that the table does not know
    // reads as "(none)".
    String TextOf(const Evaluation& evaluation)
    {
        EXPECT_EQ(evaluation.result.type, IfrValueType::String);
        return environment.Text(evaluation.result.value.string).value_or(u"(none)");
    }
};

// Lowest byte first, as opcode fields are stored: 0x0102 with width 2 gives 02 01.
std::vector<u8> Le(u64 value, usize width)
{
    std::vector<u8> bytes(width);
    for (usize i = 0; i < width; ++i)
        bytes[i] = static_cast<u8>(value >> (8 * i));
    return bytes;
}

TEST_F(Expressions, ArithmeticWorksOnSixtyFourBitsAndComparesUnsigned)
{
    // Several cases would differ in 32-bit or signed arithmetic. 100 modulo 2^32 + 7 is 100, but
    // modulo 7 it would be 2. All ones is -1 when signed and the largest number when unsigned, so
    // 0 is less than it here. A shift by 65 moves by 65 mod 64 = 1 bit.
    const struct {
        IfrOpcode op;
        u64 left;
        u64 right;
        u64 result;
    } cases[] = {
        {IfrOpcode::Add, ~u64{0}, 2, 1},
        {IfrOpcode::Subtract, 1, 2, ~u64{0}},
        {IfrOpcode::Multiply, 2, (u64{1} << 32) + 3, (u64{1} << 33) + 6},
        {IfrOpcode::Divide, u64{1} << 40, u64{1} << 33, 128},
        {IfrOpcode::Modulo, 100, (u64{1} << 32) + 7, 100},
        {IfrOpcode::ShiftLeft, 1, 65, 2},
        {IfrOpcode::ShiftRight, 0x80, 3, 0x10},
        {IfrOpcode::BitwiseAnd, 0xF0F0, 0xFF00, 0xF000},
        {IfrOpcode::BitwiseOr, 0xF0, 0x0F, 0xFF},
        {IfrOpcode::GreaterThan, 0, ~u64{0}, 0},
        {IfrOpcode::LessThan, 0, ~u64{0}, 1},
        {IfrOpcode::GreaterEqual, 5, 5, 1},
        {IfrOpcode::NotEqual, 5, 5, 0},
    };
    for (const auto& c : cases) {
        IfrBuilder ifr;
        // The left operand is pushed first, so the right one is on top when the operator runs.
        ifr.Value([&] { ifr.Uint64(c.left).Uint64(c.right).Op(c.op); });
        const auto result = Evaluate(ifr);
        ASSERT_EQ(result.status, EFI_SUCCESS) << int(c.op);
        EXPECT_EQ(result.result.AsNumber(), c.result) << int(c.op);
    }

    IfrBuilder ifr;
    ifr.Value([&] { ifr.Uint8(7).Op(IfrOpcode::Zero).Op(IfrOpcode::Divide); });
    const auto byZero = Evaluate(ifr);
    // A division by zero is no error of the expression: the status stays success and there is no
    // value.
    EXPECT_EQ(byZero.status, EFI_SUCCESS);
    EXPECT_EQ(byZero.result.type, IfrValueType::Other);

    IfrBuilder v;
    v.Value([&] { v.Op(IfrOpcode::Version); });
    const auto versionResult = Evaluate(v);
    EXPECT_EQ(versionResult.result.type, IfrValueType::Number16);
    EXPECT_EQ(versionResult.result.AsNumber(), 0x0231u);
}

TEST_F(Expressions, StringOperatorsFollowTheirOperandsOrder)
{
    const auto number = [](u64 n) { return ExpressionValue::Number(n); };
    // Operands are listed in the order they are pushed. Find gives all ones when nothing is found.
    // Mid from 2 with length 10 stops at the end of "abcdef" and gives "cdef". Token 3 of three
    // parts is empty. Span with field 1 counts the leading characters inside the range, 3 for
    // "abc12" in a to z, and with field 0 those outside it, 3 for 0 to 9.
    const struct {
        std::vector<ExpressionValue> operands;
        IfrOpcode op;
        std::vector<u8> fields;
        std::variant<u64, String> result;
    } cases[] = {
        {{Text(u"abc0x1F")}, IfrOpcode::ToUint, {}, u64{31}},
        {{Text(u"123")}, IfrOpcode::ToUint, {}, u64{123}},
        {{number(~u64{0})}, IfrOpcode::ToString, {1}, String(u"-1")},
        {{number(255)}, IfrOpcode::ToString, {2}, String(u"ff")},
        {{ExpressionValue::Boolean(true)}, IfrOpcode::ToString, {0}, String(u"True")},
        {{Text(u"abc"), Text(u"b"), number(2)}, IfrOpcode::Find, {0}, ~u64{0}},
        {{Text(u"abc"), Text(u"b"), number(0)}, IfrOpcode::Find, {0}, u64{1}},
        {{Text(u"aBc"), Text(u"b"), number(0)}, IfrOpcode::Find, {1}, u64{1}},
        {{Text(u"a--b--c"), Text(u"--"), number(0)}, IfrOpcode::Token, {}, String(u"a")},
        {{Text(u"a--b--c"), Text(u"--"), number(2)}, IfrOpcode::Token, {}, String(u"c")},
        {{Text(u"a--b--c"), Text(u"--"), number(3)}, IfrOpcode::Token, {}, String(u"")},
        {{Text(u"abcdef"), number(2), number(10)}, IfrOpcode::Mid, {}, String(u"cdef")},
        {{Text(u"abcdef"), number(1), number(2)}, IfrOpcode::Mid, {}, String(u"bc")},
        {{Text(u"abc12"), Text(u"az"), number(0)}, IfrOpcode::Span, {1}, u64{3}},
        {{Text(u"abc12"), Text(u"09"), number(0)}, IfrOpcode::Span, {0}, u64{3}},
        {{Text(u"abc"), Text(u"az"), number(0)}, IfrOpcode::Span, {1}, u64{3}},
        {{Text(u"front"), Text(u"back")}, IfrOpcode::Catenate, {}, String(u"frontback")},
        {{Text(u"four")}, IfrOpcode::Length, {}, u64{4}},
        {{Text(u"MiXed")}, IfrOpcode::ToLower, {}, String(u"mixed")},
    };
    for (const auto& c : cases) {
        // The operands are put on the stack through question references, which the table answers.
        IfrBuilder real;
        real.Value([&] {
            QuestionId id = 200;
            for (const auto& operand : c.operands) {
                // The ids start at 200 again for every case, so an operand replaces the one of the
                // case before.
                environment.questions[id] = {{ContextPage, operand}};
                real.QuestionRef(id++);
            }
            real.Op(c.op, c.fields);
        });
        const auto result = Evaluate(real);
        ASSERT_EQ(result.status, EFI_SUCCESS) << int(c.op);
        if (const auto* n = std::get_if<u64>(&c.result))
            EXPECT_EQ(result.result.AsNumber(), *n) << int(c.op);
        else
            EXPECT_EQ(TextOf(result), std::get<String>(c.result)) << int(c.op);
    }
}

TEST_F(Expressions, ToBooleanOfATextKnowsOnlyTrueAndFalse)
{
    // The spelling in small letters is needed: "TRUE" evaluates without an error, but to no value.
    for (const auto& [text, type, truth] :
         {std::tuple{u"true", IfrValueType::Boolean, 1}, std::tuple{u"false", IfrValueType::Boolean, 0},
          std::tuple{u"TRUE", IfrValueType::Other, 0}}) {
        environment.questions[1] = {{ContextPage, Text(text)}};
        IfrBuilder ifr;
        ifr.Value([&] { ifr.QuestionRef(1).Op(IfrOpcode::ToBoolean); });
        const auto result = Evaluate(ifr);
        ASSERT_EQ(result.status, EFI_SUCCESS);
        EXPECT_EQ(result.result.type, type);
        EXPECT_EQ(result.result.value.number8, truth);
    }
}

TEST_F(Expressions, QuestionsAreComparedAsTheirPagesHoldThem)
{
    environment.questions[1] = {{ContextPage, ExpressionValue::Number(5)}};
    environment.questions[2] = {{ContextPage, Text(u"name")}};
    environment.questions[3] = {{ContextPage, ExpressionValue::Number(0x10005)}};
    // Its low 16 bits are 0x0005, which is how it matches the 5 in the list below.
    environment.questions[4] = {{ContextPage + 1, ExpressionValue::Number(5)}};
    const struct {
        QuestionId question;
        u16 value;
        EFI_STATUS status;
        u8 truth;
    } cases[] = {
        {1, 5, EFI_SUCCESS, 1},  {1, 6, EFI_SUCCESS, 0}, {2, 0, EFI_INVALID_PARAMETER, 0},  // A string is no number.
        {4, 0, EFI_SUCCESS, 1},  // On another page: unknown here, so 0.
        {77, 0, EFI_SUCCESS, 1},
    };
    for (const auto& c : cases) {
        IfrBuilder ifr;
        // The subtitle gives the condition's expression a statement to end at.
        ifr.SuppressIf([&] { ifr.EqIdVal(c.question, c.value); }, [&] { ifr.Subtitle(u"Shown"); });
        const auto result = Evaluate(ifr);
        EXPECT_EQ(result.status, c.status) << c.question;
        if (c.status == EFI_SUCCESS)
            EXPECT_EQ(result.result.value.number8, c.truth) << c.question;
    }

    IfrBuilder list;
    list.SuppressIf([&] { list.EqIdValList(3, {4, 5}); }, [&] { list.Subtitle(u"Shown"); });
    EXPECT_EQ(Evaluate(list).result.value.number8, 1) << "only the low 16 bits are compared";
}

TEST_F(Expressions, AChecksQuestionsAreLookedUpAsTheCheckSeesThem)
{
    environment.questions[Self] = {{ContextPage, ExpressionValue::Number(3)}};
    IfrBuilder ifr;
    // This reads 3, and 3 < 4 makes the check hold.
    ifr.InconsistentIf(u"Too small", [&] { ifr.This().Uint8(4).Op(IfrOpcode::LessThan); });
    const auto result = Evaluate(ifr);
    ASSERT_EQ(result.status, EFI_SUCCESS);
    EXPECT_EQ(result.result.value.number8, 1);
    ASSERT_EQ(environment.checks.size(), 1u);
    // The first opcode of the buffer is the INCONSISTENT_IF, so the table was told which check was
    // asking. The SUPPRESS_IF below passes null instead.
    EXPECT_EQ(environment.checks[0], bytes.data());

    environment.checks.clear();
    IfrBuilder plain;
    plain.SuppressIf([&] { plain.This().Uint8(4).Op(IfrOpcode::LessThan); }, [&] { plain.Subtitle(u"x"); });
    // The result is not used; the evaluation is run for the lookup it logs.
    Evaluate(plain);
    EXPECT_EQ(environment.checks.at(0), nullptr);
}

TEST_F(Expressions, AnExpressionEndsAtItsEndOrAtTheFirstStatement)
{
    IfrBuilder value;
    value.Value([&] { value.True(); });
    EXPECT_EQ(Evaluate(value).consumed, value.Opcodes().size()) << "a VALUE counts its END in";

    IfrBuilder suppress;
    suppress.SuppressIf([&] { suppress.True(); }, [&] { suppress.Subtitle(u"Hidden"); });
    const auto suppressed = Evaluate(suppress);
    EXPECT_EQ(suppressed.consumed, 2u + 2u) << "the SUPPRESS_IF and its TRUE, not the statement";
    // Reads the buffer that the Evaluate call above filled, so it has to follow that call.
    EXPECT_EQ(GetConditionTermLength(*IfrOp::At(bytes)), 4u);

    const struct {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so each case can bring
        // its own opcodes.
        void (*build)(IfrBuilder&);
        EFI_STATUS status;
    } cases[] = {
        {"two values left", [](IfrBuilder& b) { b.True().True(); }, EFI_INVALID_PARAMETER},
        {"none left", [](IfrBuilder&) {}, EFI_ACCESS_DENIED},
        {"an operand missing", [](IfrBuilder& b) { b.True().And(); }, EFI_ACCESS_DENIED},
        {"not a boolean", [](IfrBuilder& b) { b.Uint8(1).Not(); }, EFI_INVALID_PARAMETER},
        {"an opcode not carried out", [](IfrBuilder& b) { b.Get(1, 0, IfrValueType::Number8); }, EFI_UNSUPPORTED},
        {"a case of a string", [](IfrBuilder& b) { b.Uint8(1).Op(IfrOpcode::ToUpper); }, EFI_UNSUPPORTED},
    };
    for (const auto& c : cases) {
        IfrBuilder ifr;
        ifr.Value([&] { c.build(ifr); });
        EXPECT_EQ(Evaluate(ifr).status, c.status) << c.what;
    }
}

TEST_F(Expressions, OpcodesThatEndEarlyAreAnErrorAndNeverReadBeyond)
{
    // An EQ_ID_VAL cut after its question id, then the end of the forms.
    const std::vector<u8> cut = {0x0A, 0x82, 0x12, 0x04, 0x01, 0x00};
    auto opening = IfrOp::At(cut);
    ASSERT_TRUE(opening);
    // Which error comes out is left open; what counts is that a cut stream is not taken for a
    // success.
    EXPECT_NE(evaluator.Evaluate({}, *opening).status, EFI_SUCCESS);
    // A TRUE and then nothing: no END, no statement.
    const std::vector<u8> open = {0x5A, 0x82, 0x46, 0x02};
    opening = IfrOp::At(open);
    EXPECT_NE(evaluator.Evaluate({}, *opening).status, EFI_SUCCESS);
}

TEST_F(Expressions, ConditionalGivesTheFirstPoppedWhenTrue)
{
    for (const bool condition : {true, false}) {
        IfrBuilder ifr;
        ifr.Value([&] {
            // The condition lies deepest. 10 is pushed last and popped first, so it is the result
            // for true and 20 the one for false.
            condition ? ifr.True() : ifr.False();
            ifr.Uint8(20).Uint8(10).Op(IfrOpcode::Conditional);
        });
        EXPECT_EQ(Evaluate(ifr).result.AsNumber(), condition ? 10u : 20u);
    }
}

TEST_F(Expressions, AReferenceByDevicePathNeedsExactlyOnePage)
{
    // The same question holds 1 on the context page and 2 on page 7, so the value shows which page
    // was read.
    environment.questions[5] = {{ContextPage, ExpressionValue::Number(1)}, {7, ExpressionValue::Number(2)}};
    const StringId path = environment.Id(u"PciRoot(0x0)/Pci(0x3,0x0)");
    std::vector<u8> fields = Le(path, 2);
    // `status` holds the expected type here. A single page is the one read, giving 2. With none
    // the context page answers, giving 1. With two the reference is ambiguous and has no value.
    for (const auto& [pages, status, value] : {std::tuple{std::vector<u16>{7}, IfrValueType::Number64, 2u},
                                               std::tuple{std::vector<u16>{}, IfrValueType::Number64, 1u},
                                               std::tuple{std::vector<u16>{7, 8}, IfrValueType::Other, 0u}}) {
        environment.devicePages[u"PciRoot(0x0)/Pci(0x3,0x0)"] = pages;
        IfrBuilder ifr;
        ifr.Value([&] { ifr.Uint16(5).Op(IfrOpcode::QuestionRef3, fields); });
        const auto result = Evaluate(ifr);
        EXPECT_EQ(result.status, EFI_SUCCESS);
        EXPECT_EQ(result.result.type, status);
        EXPECT_EQ(result.result.AsNumber(), value);
    }
}

TEST_F(Expressions, RulesGiveTheValueOfTheirExpressionAndMayNotRecurseForever)
{
    IfrBuilder rule;
    // A rule is a bare expression, closed by its own END; 3 + 4 gives 7.
    rule.Uint8(3).Uint8(4).Op(IfrOpcode::Add).End();
    environment.rules[1] = std::vector<u8>(rule.Opcodes().begin(), rule.Opcodes().end());
    IfrBuilder selfReferring;
    selfReferring.Op(IfrOpcode::RuleRef, Le(2, 1)).End();
    environment.rules[2] = std::vector<u8>(selfReferring.Opcodes().begin(), selfReferring.Opcodes().end());

    IfrBuilder ifr;
    ifr.Value([&] { ifr.Op(IfrOpcode::RuleRef, Le(1, 1)); });
    EXPECT_EQ(Evaluate(ifr).result.AsNumber(), 7u);
    IfrBuilder loop;
    // Rule 2 asks for itself without end. The evaluator has to give up by itself, and the outcome
    // is a missing value, not an error.
    loop.Value([&] { loop.Op(IfrOpcode::RuleRef, Le(2, 1)); });
    const auto looped = Evaluate(loop);
    EXPECT_EQ(looped.status, EFI_SUCCESS);
    EXPECT_EQ(looped.result.type, IfrValueType::Other);

    // A rule that refers to itself four times would run 4^8 times within the depth; the evaluation stops far
    // sooner, with no value.
    IfrBuilder fourfold;
    // One reference and then three more, each followed by an Add, so a single value would be left
    // at the END.
    fourfold.Op(IfrOpcode::RuleRef, Le(3, 1));
    for (int more = 0; more < 3; ++more)
        fourfold.Op(IfrOpcode::RuleRef, Le(3, 1)).Op(IfrOpcode::Add);
    fourfold.End();
    environment.rules[3] = std::vector<u8>(fourfold.Opcodes().begin(), fourfold.Opcodes().end());
    IfrBuilder many;
    many.Value([&] { many.Op(IfrOpcode::RuleRef, Le(3, 1)); });
    // The rules evaluated above were counted too.
    environment.ruleLookups = 0;
    const auto multiplied = Evaluate(many);
    EXPECT_EQ(multiplied.status, EFI_SUCCESS);
    EXPECT_EQ(multiplied.result.type, IfrValueType::Other);
    // 4^8 is 65,536, so staying below this limit shows that more than the depth stops the
    // evaluation.
    EXPECT_LT(environment.ruleLookups, 10'000u);
}

}  // namespace
