// The expressions that map the value of a question on a page of a FORM_MAP form: constants, arithmetic,
// comparisons, MAP tables and the question's own variable, as the parser finds them in the question's scope.
#pragma once

#include "core/forms/Expression.h"
#include "core/variables/SetupDataRecords.h"

// Evaluates the expression that starts at `start`, with its scope. The result is the value on top of the stack
// when the scope closes, UNDEFINED when there is none; an operator without its operands fails the evaluation.
Result<ExpressionValue> EvaluateValueExpression(const IfrOp& start, const SetupControlRecord& control,
                                                ExpressionEnvironment& environment);

// An arithmetic operator of the mapping expressions: a 64-bit number, 0 for operands that are not numbers, UNDEFINED
// for a division by 0.
ExpressionValue ApplyValueOperator(IfrOpcode opcode, const ExpressionValue& left, const ExpressionValue& right);
