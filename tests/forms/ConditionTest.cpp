/*
 * Builds short streams of form opcodes and checks which state the conditions around a question
 * give it. The fixture copies a stream into its own buffer, looks for the checkbox in it and
 * evaluates the chain from the first opcode down to that checkbox. Questions named by the
 * conditions are answered by the fixture's table, which also logs the reads. The last test needs
 * no stream and checks the access bits of a control's flags.
 */
#include <gtest/gtest.h>
#include <vector>

#include "core/forms/Condition.h"
#include "core/forms/builder/IfrBuilder.h"
#include "tests/forms/ExpressionTable.h"

namespace {

constexpr QuestionId Probe = 1;    // Reads 1.
constexpr QuestionId Name = 2;     // A string question.
constexpr QuestionId Counted = 3;  // Reads 0; every read of it is counted.

struct Conditions : ::testing::Test {
    ExpressionTable table;
    ExpressionEvaluator evaluator{table};
    std::vector<u8> bytes;

    // Both are entered for the page that StateOf evaluates on. Counted gets no entry: the table
    // then reports success without setting a value, which compares equal to 0.
    Conditions()
    {
        table.questions[Probe] = {{ExpressionTable::Page, ExpressionValue::Number(1)}};
        table.questions[Name] = {{ExpressionTable::Page, ExpressionValue::String(table.Id(u"x"))}};
    }

    // Probe holds 1, so comparing it with 1 makes a true condition and with 0 a false one.
    static void Is(IfrBuilder& ifr, bool truth) { ifr.EqIdVal(Probe, truth ? 1 : 0); }

    // The state of the form's checkbox, under the chain that starts with the form's first opcode.
    ConditionState StateOf(const IfrBuilder& ifr)
    {
        // The chain's start and the question must be addresses in the same buffer, so the opcodes
        // are copied into the fixture. The next call overwrites them.
        bytes.assign(ifr.Opcodes().begin(), ifr.Opcodes().end());
        const u8* question = nullptr;
        WalkOpcodes(bytes, [&](const IfrOp& op) {
            if (op.Is(IfrOpcode::Checkbox))
                question = op.Address();
            return question == nullptr;
        });
        EXPECT_NE(question, nullptr);
        return EvaluateConditionChain(evaluator, {.page = ExpressionTable::Page}, *IfrOp::At(bytes), question);
    }
};

IfrQuestion Box()
{
    return {.prompt = u"Wake on LAN", .id = 40, .varStore = 1};
}

TEST_F(Conditions, NestedConditionsCombineFromTheInnermostOut)
{
    IfrBuilder grayInside;
    grayInside.SuppressIf(
        [&] { Is(grayInside, false); },
        [&] { grayInside.GrayoutIf([&] { Is(grayInside, true); }, [&] { grayInside.Checkbox(Box()); }); });
    EXPECT_EQ(StateOf(grayInside), ConditionState::GrayedOut);

    IfrBuilder suppressInside;
    // Both conditions hold here. A gray outer condition must not end the evaluation, or the inner
    // suppression would be missed.
    suppressInside.GrayoutIf(
        [&] { Is(suppressInside, true); },
        [&] { suppressInside.SuppressIf([&] { Is(suppressInside, true); }, [&] { suppressInside.Checkbox(Box()); }); });
    EXPECT_EQ(StateOf(suppressInside), ConditionState::Suppressed);

    IfrBuilder neither;
    neither.SuppressIf([&] { Is(neither, false); },
                       [&] { neither.GrayoutIf([&] { Is(neither, false); }, [&] { neither.Checkbox(Box()); }); });
    EXPECT_EQ(StateOf(neither), ConditionState::Active);
}

TEST_F(Conditions, AHidingFirstConditionDecidesWithoutTheInnerOnes)
{
    IfrBuilder ifr;
    // The inner condition would hold too, since Counted compares equal to 0. The state alone
    // cannot show that it was skipped, so the logged reads are counted.
    ifr.SuppressIf([&] { Is(ifr, true); },
                   [&] { ifr.GrayoutIf([&] { ifr.EqIdVal(Counted, 0); }, [&] { ifr.Checkbox(Box()); }); });
    EXPECT_EQ(StateOf(ifr), ConditionState::Suppressed);
    EXPECT_EQ(table.checks.size(), 1u) << "only the first condition was evaluated";
}

TEST_F(Conditions, ScopesThatCloseBeforeTheQuestionDoNotGovernIt)
{
    IfrBuilder closed;
    closed.GrayoutIf([&] { Is(closed, false); },
                     [&] {
                         // This suppression holds but closes right after the text. If its END were
                         // not honoured, the checkbox would come out as Suppressed.
                         closed.SuppressIf([&] { Is(closed, true); }, [&] { closed.Text(u"Hidden note"); });
                         closed.Checkbox(Box());
                     });
    EXPECT_EQ(StateOf(closed), ConditionState::Active);

    // A condition with nothing in it ends at its own END.
    IfrBuilder empty;
    empty.GrayoutIf([&] { Is(empty, false); },
                    [&] {
                        empty.SuppressIf([&] { Is(empty, true); }, {});
                        empty.Checkbox(Box());
                    });
    EXPECT_EQ(StateOf(empty), ConditionState::Active);

    // One without even an expression cannot be evaluated, and its END still closes it.
    IfrBuilder bare;
    bare.SuppressIf([&] { Is(bare, false); },
                    [&] {
                        // The gray condition holds and wraps the bare DISABLE_IF, so two ENDs
                        // follow each other. Losing count of one would leave the gray scope open
                        // over the checkbox.
                        bare.GrayoutIf([&] { Is(bare, true); }, [&] { bare.Scope(IfrOpcode::DisableIf, {}, {}); });
                        bare.Checkbox(Box());
                    });
    EXPECT_EQ(StateOf(bare), ConditionState::Active);

    // Statements nest, and a question inside a subtitle's scope is still found under its conditions.
    IfrBuilder subtitle;
    subtitle.SuppressIf([&] { Is(subtitle, false); },
                        [&] {
                            subtitle.Subtitle(u"Network", {}, 0, [&] {
                                subtitle.GrayoutIf([&] { Is(subtitle, true); }, [&] { subtitle.Checkbox(Box()); });
                            });
                        });
    EXPECT_EQ(StateOf(subtitle), ConditionState::GrayedOut);
}

TEST_F(Conditions, AConditionThatCannotBeEvaluatedIsFalse)
{
    IfrBuilder ifr;
    // Name holds a string, which cannot be compared with a number. The suppression counts as false
    // and the chain goes on to the inner condition, which holds.
    ifr.SuppressIf([&] { ifr.EqIdVal(Name, 0); },
                   [&] { ifr.GrayoutIf([&] { Is(ifr, true); }, [&] { ifr.Checkbox(Box()); }); });
    EXPECT_EQ(StateOf(ifr), ConditionState::GrayedOut);
}

TEST_F(Conditions, ChecksHoldWhenTheirExpressionDoes)
{
    for (const bool holds : {true, false}) {
        IfrBuilder ifr;
        ifr.InconsistentIf(u"Out of range", [&] { Is(ifr, holds); });
        bytes.assign(ifr.Opcodes().begin(), ifr.Opcodes().end());
        // There is no checkbox for StateOf to find; the check is the whole chain and the question
        // is null.
        EXPECT_EQ(EvaluateConditionChain(evaluator, {.page = ExpressionTable::Page}, *IfrOp::At(bytes), nullptr),
                  holds ? ConditionState::Inconsistent : ConditionState::Active);
    }
}

TEST(AccessBits, OverrideTheConditionsAtEveryLevel)
{
    const struct {
        u32 bits;
        AccessLevel level;
        std::optional<ConditionState> state;
    } cases[] = {
        {0, AccessLevel::User, std::nullopt},
        {1, AccessLevel::User, ConditionState::Active},
        {2, AccessLevel::User, ConditionState::GrayedOut},
        {3, AccessLevel::User, ConditionState::Suppressed},
        {2, AccessLevel::Administrator, ConditionState::Active},
        {3, AccessLevel::Administrator, ConditionState::Active},
    };
    // The tested field is bits 1 and 2 of the flags: 2 gives 2 << 1 | 0x21 = 0x25. Bits 0 and 5
    // are set in every case and must not influence the result. A field of 0 gives no state.
    for (const auto& c : cases)
        EXPECT_EQ(AccessBitsState(static_cast<ControlFlags>(c.bits << 1 | 0x21), c.level), c.state) << c.bits;
}

}  // namespace
