// The one place that reads fields out of IFR opcodes: string ids, limits, storage widths and offsets, the options of
// a one-of question, and the targets of the simple conditions that special controls look at. Every reader is given
// a bounded opcode and answers 0 for an opcode that does not carry the field, or that is too short to hold it.
#pragma once

#include <optional>
#include <vector>

#include "core/forms/IfrWalk.h"
#include "core/variables/SetupDataRecords.h"

// The opcodes that carry the question header.
bool IsQuestionOpcode(IfrOpcode opcode);

StringId GetPromptStringId(const IfrOp& op);
StringId GetHelpStringId(const IfrOp& op);
StringId GetTitleStringId(const IfrOp& op);
u64 GetQuestionMinimum(const IfrOp& op);
u64 GetQuestionMaximum(const IfrOp& op);
// The bytes that the question stores; for an ordered list, all of its elements.
u16 GetQuestionWidth(const IfrOp& op);
// The size of one element of an ordered list, by the type of its first option.
u8 GetOrderedListElementSize(const IfrOp& op);
// Where the value lies in its variable: VarStoreInfo, or 0 for a question of a name/value store, whose value is a
// variable of its own. The question's own variable decides, whichever page is shown.
u16 GetQuestionVarOffset(const IfrOp& op, const SetupVariableRecord* variable);

// The opcode of a control record, bounded by the IFR that holds it.
std::optional<IfrOp> QuestionOpcodeOf(const SetupControlRecord& control);
std::optional<IfrOp> ConditionOpcodeOf(const SetupControlRecord& control);

// The number of value bytes of a control, by its kind.
u16 GetControlStorageWidth(const SetupControlRecord& control);

// The value of the EQ_ID_VAL that decides whether the question is suppressed: from the innermost SUPPRESS_IF around
// the question that starts at `suppressIf`. 0xFFFF when there is none.
u16 GetSuppressIfValue(const IfrOp& suppressIf, const IfrOp& question);

// Read and written with GetVariable and SetVariable rather than through configuration routing: an EFI varstore, or
// one of the engine's fixed variables.
bool IsDirectVariable(u32 index, const SetupVariableRecord& variable);
