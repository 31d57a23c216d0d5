// The expressions of IFR forms: opcodes in postfix order that push and pop values, behind a SUPPRESS_IF, GRAYOUT_IF,
// DISABLE_IF, INCONSISTENT_IF, NO_SUBMIT_IF or VALUE. They decide what a page shows, check what the user entered and
// compute defaults. The forms come from other drivers, so every operand is checked and an expression that cannot be
// evaluated says so, rather than giving half an answer; its callers take that as a false condition.
#pragma once

#include <optional>
#include <vector>

#include "core/forms/IfrWalk.h"
#include "core/support/Strings.h"
#include "uefi/HiiConfigAccess.h"

// A value of an expression or of a driver's callback: its type, then the value as the standard's union holds it.
// Numbers and booleans are little-endian from the first byte; a string is the id of its text in the package of the
// expression's form set.
struct [[gnu::packed]] ExpressionValue {
    IfrValueType type = IfrValueType::Other;
    EfiIfrTypeValue value{};

    static ExpressionValue Number(u64 number, IfrValueType type = IfrValueType::Number64);
    static ExpressionValue Boolean(bool truth);
    static ExpressionValue String(StringId id);
    // No value, as the conditions' operators give it: type OTHER, which no operator takes as an operand. The
    // evaluator of FORM_MAP questions marks its own missing values with UNDEFINED; the two never meet.
    static ExpressionValue Undefined() { return {}; }

    // The first eight value bytes.
    u64 AsNumber() const;
    bool IsNumber() const { return type <= IfrValueType::Number64; }
    // Numbers, booleans, times and dates: what arithmetic takes.
    bool IsOperand() const { return type <= IfrValueType::Date; }
};
static_assert(sizeof(ExpressionValue) == 23);

// What the expression is evaluated for.
struct ExpressionContext {
    u16 page = 0;
    QuestionId question = 0;      // THIS.
    HiiHandle package = nullptr;  // Whose texts the string ids name.
};

// Where the questions and texts that an expression names are found: the setup data and the variable cache for the
// engine, a table for a test.
class ExpressionEnvironment {
public:
    // A question's value as it is read from its page: a number as NUM_SIZE_64, a checkbox as BOOLEAN, a string
    // question as STRING. A question that does not exist leaves the value as it is. While `check` is set, the
    // question is looked up as that check sees it (the value being checked, by THIS).
    virtual EFI_STATUS GetQuestionValue(QuestionId question, u16 page, const u8* check, ExpressionValue& value) = 0;
    virtual EFI_STATUS SetQuestionValue(QuestionId question, u16 page, const ExpressionValue& value) = 0;

    // Texts of the package that the expression belongs to. A new text need not get a new id every time.
    virtual std::optional<::String> Text(StringId id) = 0;
    virtual Result<StringId> NewString(const ::String& text) = 0;

    // Case conversion and pattern matching, by the platform's collation.
    virtual Result<::String> ToLower(StringView text) = 0;
    virtual Result<::String> ToUpper(StringView text) = 0;
    virtual Result<bool> Match(StringView text, StringView pattern) = 0;

    // The page of the first form of a form set; EFI_INVALID_PARAMETER when none.
    virtual Result<u16> FindPageByFormSetGuid(const Guid& formSet) = 0;
    // The top-level pages whose driver has that device path, as text.
    virtual std::vector<u16> FindPagesByDevicePath(StringView devicePath) = 0;
    // The first opcode of the expression of a rule of the page.
    virtual std::optional<IfrOp> FindRule(u8 rule, u16 page) = 0;

    // Called as each evaluation starts, with what it is for.
    virtual void UseContext(const ExpressionContext&) {}

protected:
    ~ExpressionEnvironment() = default;
};

struct Evaluation {
    EFI_STATUS status = EFI_SUCCESS;
    ExpressionValue result;
    // From the opening opcode to where the evaluation stopped, the END of the opening opcode counted in.
    usize consumed = 0;
    // Whether it stopped at that END, which closes the opening opcode's scope.
    bool closed = false;
};

// Two values: 0 when equal, else negative or positive as left is below or above right. Numbers are compared
// unsigned, strings by their texts. EFI_INVALID_PARAMETER for values that cannot be compared.
Result<int> CompareValues(const ExpressionValue& left, const ExpressionValue& right, ExpressionEnvironment& strings);

// The opening opcode and the opcode behind it with its scope, for the opcodes that open a condition; 0 otherwise.
usize GetConditionTermLength(const IfrOp& op);

bool IsConditionOpcode(IfrOpcode opcode);

class ExpressionEvaluator {
public:
    explicit ExpressionEvaluator(ExpressionEnvironment& environment) : environment_(environment) {}
    // An inner rule's evaluator counts into the outermost one's count of rule runs.
    ExpressionEvaluator(const ExpressionEvaluator&) = delete;
    ExpressionEvaluator& operator=(const ExpressionEvaluator&) = delete;

    // Evaluates the expression that follows `opening`. An opening opcode that opens no expression gives an
    // undefined result and consumes nothing.
    Evaluation Evaluate(const ExpressionContext& context, const IfrOp& opening);

private:
    struct Scope;

    EFI_STATUS Run(const ExpressionContext& context, IfrOp& position, bool& stopped);
    EFI_STATUS Step(const ExpressionContext& context, const IfrOp& op, bool& known);
    EFI_STATUS Push(const ExpressionValue& value);
    Result<ExpressionValue> Pop();
    Result<u64> PopNumber();
    Result<::String> PopString();
    Result<ExpressionValue> QuestionValue(QuestionId question, u16 page);
    Result<u16> QuestionRef3Page(const ExpressionContext& context, const IfrOp& op, bool& undecided);
    Result<ExpressionValue> NewString(const ::String& text);

    ExpressionEnvironment& environment_;
    std::vector<ExpressionValue> values_;
    const u8* check_ = nullptr;
    u32 ruleDepth_ = 0;
    // The rules that the whole evaluation has run, inner rules' runs included: the outermost evaluator's count.
    u32 ownRuleRuns_ = 0;
    u32* ruleRuns_ = &ownRuleRuns_;
};
