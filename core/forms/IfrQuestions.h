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
// The question header of such an opcode, when it is long enough to hold one.
std::optional<EfiIfrQuestionHeader> QuestionHeader(const IfrOp& op);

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

// The value that a control's question reads at its place in its variable: GetQuestionVarOffset by the control's own
// variable.
u16 GetControlVarOffset(const SetupControlRecord& control);

// The options that the user may choose: for a checkbox "Disabled" (0) and "Enabled" (1) of our own strings, for any
// other question those of its scope that no condition suppresses.
struct OneOfOptions {
    HiiHandle package = nullptr;  // Of the texts.
    std::vector<StringId> texts;
    std::vector<u64> values;
    bool hasCallback = false;
    QuestionId questionId = 0;
};
Result<OneOfOptions> GetOneOfOptions(const SetupControlRecord& control);
// Adds the options that are not suppressed to `options`.
EFI_STATUS CollectOneOfOptions(const SetupControlRecord& control, OneOfOptions& options);

struct OptionValueType {
    IfrValueType type;
    u8 size;
};
// By the first option that is not suppressed; nothing when there is none.
std::optional<OptionValueType> GetOneOfValueType(const SetupControlRecord& control);

// The targets of the simple conditions that special controls and page headers look at: a SUPPRESS_IF or GRAYOUT_IF
// that tests one question's value.
u32 GetConditionQuestionVariable(const SetupControlRecord& control);
struct ConditionTest {
    IfrOp test;  // The EQ_ID_VAL or EQ_ID_VAL_LIST, or the condition itself when it is of another kind.
    const SpecialControlRecord* special;
};
// The first condition of the control, from `variable` on, that tests a variable of the special-control list.
std::optional<ConditionTest> GetConditionQuestion(const SetupControlRecord& control, u32 variable);
inline constexpr u16 NoCompareValue = 0xFFFE;
// The value that the special control's condition compares with; NoCompareValue when it tests none.
u16 GetConditionCompareValue(const SetupControlRecord& control, const SpecialControlRecord** special = nullptr);

// The position in the page's control list of the first question with that id.
Result<u32> FindControlByQuestionId(u32 page, QuestionId question);

// Reads the question's value from its storage again and takes it into the cache when it changed; when it did not,
// a question with a callback is asked for it. A value that cannot be fetched leaves the cache as it is.
EFI_STATUS RefreshControlValue(const SetupControlRecord& control);

// The room that a grown record keeps for each of its extra options.
inline constexpr usize GrownOptionSize = 28;

// Gives the control its own copy of its condition and opcode, with room behind the opcode for `extraEntries`
// options of GrownOptionSize bytes and an END. Returns the copied opcode with that room; the copies live until the
// forms are loaded again.
Result<MutableBytes> GrowControlRecord(u32 extraEntries, SetupControlRecord& control);
void ReleaseGrownControlRecords();

// Tells the driver that owns the package list about a special control, through its callback.
void NotifyQuestionChanged(HiiHandle package, QuestionId question, const SpecialControlRecord& special);

// Whether a STRING or PASSWORD question holds a text now: the first character of its current value is not 0.
bool ControlHasStringValue(const SetupControlRecord& control);

// Whether the question's value is a password held encoded: one of the engine's two password records.
bool IsEncodedPasswordQuestion(const SetupControlRecord& control);

// Sends the configuration string of an ACTION question to its driver.
EFI_STATUS RouteActionConfig(const SetupControlRecord& control);
