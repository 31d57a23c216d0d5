// Whether a control is shown, grayed out or suppressed, and whether the checks beside a question hold. A question's
// state comes from the conditions whose scopes hold it, nested as the forms nest them, and from the access bits that
// the setup data gives it, which override the conditions.
#pragma once

#include "core/forms/Expression.h"
#include "core/support/AccessLevel.h"
#include "core/variables/SetupDataRecords.h"

enum class ConditionState : u8 {
    Active = 0,
    Suppressed = 1,  // SUPPRESS_IF or DISABLE_IF holds.
    GrayedOut = 3,
    Inconsistent = 4,  // The record's INCONSISTENT_IF holds.
    NoSubmit = 5,      // The record's NO_SUBMIT_IF holds.
};

// The state of the statement at `question` (null for a check, which has no opcode of its own) under the chain of
// conditions that starts at `condition`.
ConditionState EvaluateConditionChain(ExpressionEvaluator& evaluator, const ExpressionContext& context,
                                      const IfrOp& condition, const u8* question);

// What the access bits of a control make of its state: 0 leaves it, 1 is for everyone, 2 grays it out and 3
// suppresses it at the user level.
std::optional<ConditionState> AccessBitsState(ControlFlags flags, AccessLevel level);

ConditionState EvaluateControlCondition(ExpressionEvaluator& evaluator, const SetupControlRecord& control,
                                        AccessLevel level);
