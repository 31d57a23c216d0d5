#include "core/forms/Condition.h"

#include <vector>

#include "core/forms/IfrQuestions.h"

namespace {

ConditionState KindOf(IfrOpcode opcode)
{
    switch (opcode) {
    case IfrOpcode::SuppressIf:
    case IfrOpcode::DisableIf:
        return ConditionState::Suppressed;
    case IfrOpcode::GrayoutIf:
        return ConditionState::GrayedOut;
    case IfrOpcode::InconsistentIf:
        return ConditionState::Inconsistent;
    case IfrOpcode::NoSubmitIf:
        return ConditionState::NoSubmit;
    default:
        return ConditionState::Active;
    }
}

// The scopes open around the question, innermost last: a suppressing condition anywhere outside wins over graying,
// and graying wins over nothing.
ConditionState Combine(const std::vector<ConditionState>& scopes)
{
    ConditionState result = ConditionState::Active;
    for (auto kind = scopes.rbegin(); kind != scopes.rend(); ++kind) {
        if (result == ConditionState::Suppressed)
            break;
        if (result == ConditionState::Active || *kind != ConditionState::Active)
            result = *kind;
    }
    return result;
}

struct ConditionAt {
    bool holds = false;
    usize skip = 0;       // The condition and its expression.
    bool closed = false;  // The expression ran up to the END of the condition: its scope is over.
};

ConditionAt Evaluate(ExpressionEvaluator& evaluator, const ExpressionContext& context, const IfrOp& condition)
{
    const Evaluation evaluation = evaluator.Evaluate(context, condition);
    // A condition that cannot be evaluated is false, and the rest of its expression is stepped over.
    // A condition without any expression is stepped over with its own END, which closes it.
    if (evaluation.status != EFI_SUCCESS || evaluation.consumed == 0) {
        const auto next = condition.Next();
        return {.skip = GetConditionTermLength(condition), .closed = next && next->Is(IfrOpcode::End)};
    }
    return {.holds = evaluation.result.value.number8 != 0, .skip = evaluation.consumed, .closed = evaluation.closed};
}

}  // namespace

ConditionState EvaluateConditionChain(ExpressionEvaluator& evaluator, const ExpressionContext& context,
                                      const IfrOp& condition, const u8* question)
{
    if (!IsConditionOpcode(condition.Opcode()))
        return ConditionState::Active;
    const ConditionAt first = Evaluate(evaluator, context, condition);
    const ConditionState firstKind = KindOf(condition.Opcode());
    // A condition that hides the statement, or a check that holds, decides without the conditions inside it.
    if (first.holds && firstKind != ConditionState::GrayedOut)
        return firstKind;
    if (!question)
        return ConditionState::Active;

    std::vector<ConditionState> scopes;
    Bytes rest = condition.Rest();
    bool atCondition = true;
    ConditionAt here = first;
    for (;;) {
        const auto op = IfrOp::At(rest);
        if (!op)
            return ConditionState::Active;
        if (op->Address() == question)
            return Combine(scopes);
        usize step = op->Length();
        if (IsConditionOpcode(op->Opcode())) {
            if (!atCondition)
                here = Evaluate(evaluator, context, *op);
            step = std::max<usize>(here.skip, op->Length());
            if (op->OpensScope() && !here.closed)
                scopes.push_back(here.holds ? KindOf(op->Opcode()) : ConditionState::Active);
        } else if (op->Is(IfrOpcode::End)) {
            if (scopes.empty())
                return ConditionState::Active;  // The chain closed before the question: it governs something else.
            scopes.pop_back();
        } else if (op->OpensScope()) {
            // Statements and questions nest: a question may stand inside a SUBTITLE or a conditional option list.
            scopes.push_back(ConditionState::Active);
        }
        atCondition = false;
        if (step > rest.size())
            return ConditionState::Active;
        rest = rest.subspan(step);
        if (scopes.empty())
            return ConditionState::Active;
    }
}

std::optional<ConditionState> AccessBitsState(ControlFlags flags, AccessLevel level)
{
    const u32 bits = (std::to_underlying(flags) >> 1) & 3;
    if (bits == 0)
        return std::nullopt;
    if (level != AccessLevel::User)
        return ConditionState::Active;
    return bits == 2 ? ConditionState::GrayedOut : bits == 3 ? ConditionState::Suppressed : ConditionState::Active;
}

ConditionState EvaluateControlCondition(ExpressionEvaluator& evaluator, const SetupControlRecord& control,
                                        AccessLevel level)
{
    if (const auto byAccess = AccessBitsState(control.flags, level))
        return *byAccess;
    const auto condition = ConditionOpcodeOf(control);
    if (!condition)
        return ConditionState::Active;
    const auto question = QuestionOpcodeOf(control);
    const ExpressionContext context{.page = control.pageId, .question = control.questionId, .package = control.package};
    return EvaluateConditionChain(evaluator, context, *condition, question ? question->Address() : nullptr);
}
