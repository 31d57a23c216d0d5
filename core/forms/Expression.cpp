#include "core/forms/Expression.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "core/support/Format.h"

namespace {

// Rules may refer to rules; a form whose rules refer to each other in a circle must not take the stack with it.
constexpr u32 MaxRuleDepth = 8;
// Nor may rules that refer to other rules several times each multiply into billions of runs: past this many rule runs
// in one evaluation, a reference to a rule has no value.
constexpr u32 MaxRuleRuns = 1024;
constexpr usize StackStep = 100;
// What the VERSION opcode answers: the version of the forms that this engine reads, 2.31 in BCD.
constexpr u64 FormsVersion = 0x0231;
// TO_UINT reads a string of hex digits only as long as a 64-bit number holds it.
constexpr usize MaxHexDigits = 16;
// The one field of the opcodes that carry a constant, a format, flags or a string, after the header.
constexpr usize OperandAt = sizeof(EfiIfrOpHeader);
// Question and string ids are u16; a larger number names none.
constexpr u64 LargestId = std::numeric_limits<u16>::max();
// TO_STRING's formats from this one on write hex digits; FIND's format 1 ignores case; SPAN's flag 1 looks for the
// first character outside the ranges.
constexpr u8 FirstHexFormat = 2;
constexpr u8 FindIgnoringCase = 1;
constexpr u8 SpanOutsideRanges = 0x01;

template <PlainValue T>
Result<T> Field(const IfrOp& op, usize offset)
{
    const Bytes tail = op.Tail(offset);
    if (tail.size() < sizeof(T))
        return Error(EFI_COMPROMISED_DATA);
    T value;
    std::memcpy(&value, tail.data(), sizeof(T));
    return value;
}

bool IsOpeningOpcode(IfrOpcode opcode)
{
    return IsConditionOpcode(opcode) || opcode == IfrOpcode::Value;
}

bool IsCheckOpcode(IfrOpcode opcode)
{
    return opcode == IfrOpcode::InconsistentIf || opcode == IfrOpcode::NoSubmitIf;
}

// Expression opcodes of the standard that this evaluator does not carry out: an expression that holds one has no
// value here, rather than the value of the part before it.
bool IsUnsupportedExpressionOpcode(IfrOpcode opcode)
{
    switch (opcode) {
    case IfrOpcode::Map:
    case IfrOpcode::Get:
    case IfrOpcode::Set:
    case IfrOpcode::Security:
    case IfrOpcode::Match2:
        return true;
    default:
        return false;
    }
}

String UpperAscii(StringView text)
{
    String upper(text);
    for (char16_t& c : upper)
        c = ToUpper(c);
    return upper;
}

}  // namespace

ExpressionValue ExpressionValue::Number(u64 number, IfrValueType type)
{
    ExpressionValue value{.type = type};
    std::memcpy(&value.value, &number, sizeof(number));
    return value;
}

ExpressionValue ExpressionValue::Boolean(bool truth)
{
    return Number(truth ? 1 : 0, IfrValueType::Boolean);
}

ExpressionValue ExpressionValue::String(StringId id)
{
    return Number(id, IfrValueType::String);
}

u64 ExpressionValue::AsNumber() const
{
    u64 number;
    std::memcpy(&number, &value, sizeof(number));
    return number;
}

bool IsConditionOpcode(IfrOpcode opcode)
{
    switch (opcode) {
    case IfrOpcode::SuppressIf:
    case IfrOpcode::NoSubmitIf:
    case IfrOpcode::InconsistentIf:
    case IfrOpcode::GrayoutIf:
    case IfrOpcode::DisableIf:
        return true;
    default:
        return false;
    }
}

usize GetConditionTermLength(const IfrOp& op)
{
    if (!IsConditionOpcode(op.Opcode()))
        return 0;
    const auto next = op.Next();
    if (!next)
        return op.Length();
    usize length = 0;
    const EFI_STATUS walked = WalkScope(*next, [&](const IfrOp& inner, usize) {
        length = static_cast<usize>(inner.Address() - next->Address()) + inner.Length();
        return true;
    });
    // A scope that runs off the end of the forms takes what there is.
    return op.Length() + (walked == EFI_SUCCESS ? length : next->Rest().size());
}

Result<int> CompareValues(const ExpressionValue& left, const ExpressionValue& right, ExpressionEnvironment& strings)
{
    if (left.type >= IfrValueType::Other || right.type >= IfrValueType::Other)
        return Error(EFI_INVALID_PARAMETER);
    const bool leftString = left.type == IfrValueType::String;
    if (leftString != (right.type == IfrValueType::String))
        return Error(EFI_INVALID_PARAMETER);
    if (!leftString) {
        const u64 a = left.AsNumber();
        const u64 b = right.AsNumber();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    const StringId a = left.value.string;
    const StringId b = right.value.string;
    if (a == 0 || b == 0)
        return Error(EFI_INVALID_PARAMETER);
    if (a == b)
        return 0;
    const auto textA = strings.Text(a);
    const auto textB = strings.Text(b);
    if (!textA || !textB)
        return Error(EFI_INVALID_PARAMETER);
    return textA->compare(*textB) < 0 ? -1 : textA->compare(*textB) > 0 ? 1 : 0;
}

Evaluation ExpressionEvaluator::Evaluate(const ExpressionContext& context, const IfrOp& opening)
{
    Evaluation evaluation;
    values_.clear();
    ownRuleRuns_ = 0;
    if (!IsOpeningOpcode(opening.Opcode()))
        return evaluation;
    if (values_.capacity() == 0)
        values_.reserve(StackStep);
    if (IsCheckOpcode(opening.Opcode()))
        check_ = opening.Address();
    environment_.UseContext(context);

    bool stopped = false;
    IfrOp position = opening;
    auto next = opening.Next();
    if (next) {
        position = *next;
        evaluation.status = Run(context, position, stopped);
    } else {
        evaluation.status = next.error();
    }
    check_ = nullptr;
    if (stopped) {
        // Stopped with the value undecided: the evaluation has succeeded, with no value.
        values_.clear();
        return evaluation;
    }
    if (evaluation.status != EFI_SUCCESS)
        return evaluation;

    evaluation.closed = position.Is(IfrOpcode::End);
    if (evaluation.closed)
        evaluation.consumed = static_cast<usize>(position.Address() - opening.Address()) + position.Length();
    else
        evaluation.consumed = static_cast<usize>(position.Address() - opening.Address());
    if (values_.empty()) {
        evaluation.status = EFI_ACCESS_DENIED;
    } else if (values_.size() > 1) {
        evaluation.status = EFI_INVALID_PARAMETER;
    } else {
        evaluation.result = values_.back();
    }
    values_.clear();
    return evaluation;
}

EFI_STATUS ExpressionEvaluator::Run(const ExpressionContext& context, IfrOp& position, bool& stopped)
{
    for (;;) {
        if (IsUnsupportedExpressionOpcode(position.Opcode()))
            return EFI_UNSUPPORTED;
        bool known = true;
        const EFI_STATUS status = Step(context, position, known);
        if (status == EFI_ABORTED) {
            stopped = true;
            return EFI_SUCCESS;
        }
        TRY(status);
        // The first opcode that is not part of an expression ends it: the END of the opening opcode, or the first
        // statement that a condition governs.
        if (!known)
            return EFI_SUCCESS;
        position = TRY(position.Next());
    }
}

EFI_STATUS ExpressionEvaluator::Push(const ExpressionValue& value)
{
    // Steps of a hundred, never given back, so that later evaluations allocate nothing.
    if (values_.size() == values_.capacity())
        values_.reserve(values_.capacity() + StackStep);
    values_.push_back(value);
    return EFI_SUCCESS;
}

Result<ExpressionValue> ExpressionEvaluator::Pop()
{
    if (values_.empty())
        return Error(EFI_ACCESS_DENIED);
    const ExpressionValue value = values_.back();
    values_.pop_back();
    return value;
}

Result<u64> ExpressionEvaluator::PopNumber()
{
    const ExpressionValue value = TRY(Pop());
    if (!value.IsNumber())
        return Error(EFI_INVALID_PARAMETER);
    return value.AsNumber();
}

Result<String> ExpressionEvaluator::PopString()
{
    const ExpressionValue value = TRY(Pop());
    if (value.type != IfrValueType::String)
        return Error(EFI_INVALID_PARAMETER);
    auto text = environment_.Text(value.value.string);
    if (!text)
        return Error(EFI_NOT_FOUND);
    return std::move(*text);
}

Result<ExpressionValue> ExpressionEvaluator::QuestionValue(QuestionId question, u16 page)
{
    ExpressionValue value = ExpressionValue::Number(0);
    TRY(environment_.GetQuestionValue(question, page, check_, value));
    return value;
}

Result<ExpressionValue> ExpressionEvaluator::NewString(const String& text)
{
    return ExpressionValue::String(TRY(environment_.NewString(text)));
}

// EFI_ABORTED when the reference cannot be decided, which ends the whole evaluation without a value.
Result<u16> ExpressionEvaluator::QuestionRef3Page(const ExpressionContext& context, const IfrOp& op, bool& undecided)
{
    if (op.Length() >= sizeof(EfiIfrQuestionRef3)) {
        const Guid formSet = TRY(Field<Guid>(op, offsetof(EfiIfrQuestionRef3, formSet)));
        if (formSet != Guid{})
            if (const auto page = environment_.FindPageByFormSetGuid(formSet))
                return *page;
    }
    if (op.Length() >= offsetof(EfiIfrQuestionRef3, formSet)) {
        const StringId pathId = TRY(Field<StringId>(op, offsetof(EfiIfrQuestionRef3, devicePath)));
        if (pathId != 0) {
            const auto path = environment_.Text(pathId);
            if (!path) {
                undecided = true;
                return context.page;
            }
            const auto pages = environment_.FindPagesByDevicePath(*path);
            if (pages.size() > 1)
                undecided = true;
            return pages.size() == 1 ? pages[0] : context.page;
        }
    }
    return context.page;
}

EFI_STATUS ExpressionEvaluator::Step(const ExpressionContext& context, const IfrOp& op, bool& known)
{
    using enum IfrOpcode;
    const auto binary = [&](auto&& combine) -> EFI_STATUS {
        const ExpressionValue right = TRY(Pop());
        const ExpressionValue left = TRY(Pop());
        if (!left.IsOperand() || !right.IsOperand())
            return EFI_INVALID_PARAMETER;
        return Push(TRY(combine(left.AsNumber(), right.AsNumber())));
    };
    const auto number = [](u64 n) -> Result<ExpressionValue> { return ExpressionValue::Number(n); };
    const auto compare = [&](auto&& holds) -> EFI_STATUS {
        const ExpressionValue right = TRY(Pop());
        const ExpressionValue left = TRY(Pop());
        if (!(right.type <= IfrValueType::Boolean || right.type == IfrValueType::String))
            return EFI_INVALID_PARAMETER;
        return Push(ExpressionValue::Boolean(holds(TRY(CompareValues(left, right, environment_)))));
    };

    switch (op.Opcode()) {
    case EqIdVal: {
        const ExpressionValue left =
            TRY(QuestionValue(TRY(Field<QuestionId>(op, offsetof(EfiIfrEqIdVal, questionId))), context.page));
        const ExpressionValue right = ExpressionValue::Number(TRY(Field<u16>(op, offsetof(EfiIfrEqIdVal, value))));
        return Push(ExpressionValue::Boolean(TRY(CompareValues(left, right, environment_)) == 0));
    }
    case EqIdId: {
        const ExpressionValue left =
            TRY(QuestionValue(TRY(Field<QuestionId>(op, offsetof(EfiIfrEqIdId, questionId1))), context.page));
        const ExpressionValue right =
            TRY(QuestionValue(TRY(Field<QuestionId>(op, offsetof(EfiIfrEqIdId, questionId2))), context.page));
        return Push(ExpressionValue::Boolean(TRY(CompareValues(left, right, environment_)) == 0));
    }
    case EqIdValList: {
        const ExpressionValue left =
            TRY(QuestionValue(TRY(Field<QuestionId>(op, offsetof(EfiIfrEqIdValList, questionId))), context.page));
        const u16 count = TRY(Field<u16>(op, offsetof(EfiIfrEqIdValList, listLength)));
        bool found = false;
        for (u16 i = 0; i < count; ++i)
            found |= TRY(Field<u16>(op, sizeof(EfiIfrEqIdValList) + sizeof(u16) * usize{i})) ==
                     static_cast<u16>(left.AsNumber());
        return Push(ExpressionValue::Boolean(found));
    }
    case And:
    case Or: {
        const ExpressionValue right = TRY(Pop());
        const ExpressionValue left = TRY(Pop());
        if (left.type != IfrValueType::Boolean || right.type != IfrValueType::Boolean)
            return EFI_INVALID_PARAMETER;
        const bool a = left.value.number8 != 0;
        const bool b = right.value.number8 != 0;
        return Push(ExpressionValue::Boolean(op.Is(And) ? a && b : a || b));
    }
    case Not: {
        const ExpressionValue value = TRY(Pop());
        if (value.type != IfrValueType::Boolean)
            return EFI_INVALID_PARAMETER;
        return Push(ExpressionValue::Boolean(value.value.number8 == 0));
    }
    case ToLower:
    case ToUpper: {
        const ExpressionValue value = TRY(Pop());
        if (value.type != IfrValueType::String)
            return EFI_UNSUPPORTED;
        const auto text = environment_.Text(value.value.string);
        if (!text)
            return EFI_NOT_FOUND;
        const ::String changed = op.Is(ToLower) ? TRY(environment_.ToLower(*text)) : TRY(environment_.ToUpper(*text));
        return Push(TRY(NewString(changed)));
    }
    case Version:
        return Push(ExpressionValue::Number(FormsVersion, IfrValueType::Number16));
    case Match: {
        const ::String text = TRY(PopString());
        const ::String pattern = TRY(PopString());
        return Push(ExpressionValue::Boolean(TRY(environment_.Match(text, pattern))));
    }
    case Equal:
        return compare([](int c) { return c == 0; });
    case NotEqual:
        return compare([](int c) { return c != 0; });
    case GreaterThan:
        return compare([](int c) { return c > 0; });
    case GreaterEqual:
        return compare([](int c) { return c >= 0; });
    case LessThan:
        return compare([](int c) { return c < 0; });
    case LessEqual:
        return compare([](int c) { return c <= 0; });
    case BitwiseAnd:
        return binary([&](u64 a, u64 b) { return number(a & b); });
    case BitwiseOr:
        return binary([&](u64 a, u64 b) { return number(a | b); });
    case BitwiseNot: {
        const ExpressionValue value = TRY(Pop());
        if (!value.IsOperand())
            return EFI_INVALID_PARAMETER;
        return Push(ExpressionValue::Number(~value.AsNumber()));
    }
    case ShiftLeft:
        return binary([&](u64 a, u64 b) { return number(a << (b & 63)); });
    case ShiftRight:
        return binary([&](u64 a, u64 b) { return number(a >> (b & 63)); });
    case Add:
        return binary([&](u64 a, u64 b) { return number(a + b); });
    case Subtract:
        return binary([&](u64 a, u64 b) { return number(a - b); });
    case Multiply:
        return binary([&](u64 a, u64 b) { return number(a * b); });
    case Divide:
    case Modulo:
        // Division by zero has no value; the condition that asks for it is false.
        return binary([&](u64 a, u64 b) -> Result<ExpressionValue> {
            if (b == 0)
                return ExpressionValue::Undefined();
            return ExpressionValue::Number(op.Is(Divide) ? a / b : a % b);
        });
    case RuleRef: {
        const u8 rule = TRY(Field<u8>(op, offsetof(EfiIfrRule, ruleId)));
        const auto expression = environment_.FindRule(rule, context.page);
        if (!expression || ruleDepth_ >= MaxRuleDepth || *ruleRuns_ >= MaxRuleRuns)
            return Push(ExpressionValue::Undefined());
        ++*ruleRuns_;
        // A rule's expression has no opening opcode of its own: it runs on stacks of its own up to its END.
        ExpressionEvaluator inner(environment_);
        inner.check_ = check_;
        inner.ruleDepth_ = ruleDepth_ + 1;
        inner.ruleRuns_ = ruleRuns_;
        IfrOp position = *expression;
        bool stopped = false;
        const EFI_STATUS status = inner.Run(context, position, stopped);
        if (status != EFI_SUCCESS || stopped || inner.values_.size() != 1)
            return Push(ExpressionValue::Undefined());
        return Push(inner.values_.back());
    }
    case QuestionRef1:
        return Push(
            TRY(QuestionValue(TRY(Field<QuestionId>(op, offsetof(EfiIfrQuestionRef1, questionId))), context.page)));
    case QuestionRef2:
    case QuestionRef3: {
        const ExpressionValue id = TRY(Pop());
        if (!id.IsNumber() || id.AsNumber() > LargestId)
            return EFI_NOT_FOUND;
        bool undecided = false;
        const u16 page = op.Is(QuestionRef3) ? TRY(QuestionRef3Page(context, op, undecided)) : context.page;
        if (undecided)
            return EFI_ABORTED;
        return Push(TRY(QuestionValue(static_cast<QuestionId>(id.AsNumber()), page)));
    }
    case Uint8:
        return Push(ExpressionValue::Number(TRY(Field<u8>(op, OperandAt)), IfrValueType::Number8));
    case Uint16:
        return Push(ExpressionValue::Number(TRY(Field<u16>(op, OperandAt)), IfrValueType::Number16));
    case Uint32:
        return Push(ExpressionValue::Number(TRY(Field<u32>(op, OperandAt)), IfrValueType::Number32));
    case Uint64:
        return Push(ExpressionValue::Number(TRY(Field<u64>(op, OperandAt)), IfrValueType::Number64));
    case True:
    case False:
        return Push(ExpressionValue::Boolean(op.Is(True)));
    case ToUint: {
        const ExpressionValue value = TRY(Pop());
        if (value.type > IfrValueType::String)
            return EFI_INVALID_PARAMETER;
        if (value.type != IfrValueType::String)
            return Push(ExpressionValue::Number(value.AsNumber()));
        const auto text = environment_.Text(value.value.string);
        if (!text)
            return EFI_NOT_FOUND;
        const ::String upper = UpperAscii(*text);
        const usize prefix = upper.find(u"0X");
        if (prefix == ::String::npos)
            return Push(ExpressionValue::Number(StrToNumber(upper, NumberBase::Decimal)));
        const StringView digits = StringView(upper).substr(prefix + 2);
        usize count = 0;
        while (count < digits.size() && HexDigitValue(digits[count]))
            ++count;
        if (count > MaxHexDigits)
            return EFI_BUFFER_TOO_SMALL;
        return Push(ExpressionValue::Number(StrToNumber(digits.substr(0, count), NumberBase::Hex)));
    }
    case ToString: {
        const u8 format = TRY(Field<u8>(op, OperandAt));
        const ExpressionValue value = TRY(Pop());
        if (value.type == IfrValueType::String)
            return Push(value);
        if (value.type == IfrValueType::Boolean)
            return Push(TRY(NewString(value.value.number8 ? u"True" : u"False")));
        static constexpr StringView Formats[] = {u"%ld", u"%ld", u"%lx", u"%lX"};
        if (!value.IsNumber() || format >= std::size(Formats))
            return EFI_INVALID_PARAMETER;
        const u64 n = value.AsNumber();
        return Push(TRY(NewString(format < FirstHexFormat ? FormatString(Formats[format], static_cast<i64>(n))
                                                          : FormatString(Formats[format], n))));
    }
    case ToBoolean: {
        const ExpressionValue value = TRY(Pop());
        if (value.IsOperand())
            return Push(ExpressionValue::Boolean(value.AsNumber() != 0));
        if (value.type != IfrValueType::String)
            return Push(value);
        const auto text = environment_.Text(value.value.string);
        if (!text)
            return EFI_INVALID_PARAMETER;
        if (*text == u"true" || *text == u"false")
            return Push(ExpressionValue::Boolean(*text == u"true"));
        return Push(ExpressionValue::Undefined());
    }
    case Mid: {
        const u64 length = TRY(PopNumber());
        const u64 index = TRY(PopNumber());
        const ::String text = TRY(PopString());
        if (length == 0 || index >= text.size())
            return Push(TRY(NewString(u"")));
        return Push(TRY(NewString(text.substr(index, length))));
    }
    case Find: {
        const u8 format = TRY(Field<u8>(op, OperandAt));
        if (format > FindIgnoringCase)
            return EFI_INVALID_PARAMETER;
        const u64 start = TRY(PopNumber());
        ::String wanted = TRY(PopString());
        ::String text = TRY(PopString());
        if (format == FindIgnoringCase) {
            wanted = UpperAscii(wanted);
            text = UpperAscii(text);
        }
        if (text.empty() || start >= text.size())
            return Push(ExpressionValue::Number(~u64{0}));
        const usize at = text.find(wanted, start);
        return Push(ExpressionValue::Number(at == ::String::npos ? ~u64{0} : at));
    }
    case Token: {
        const u64 index = TRY(PopNumber());
        const ::String delimiter = TRY(PopString());
        const ::String text = TRY(PopString());
        if (delimiter.empty())
            return Push(TRY(NewString(index == 0 ? text : u"")));
        usize at = 0;
        for (u64 skipped = 0; skipped < index; ++skipped) {
            const usize found = text.find(delimiter, at);
            if (found == ::String::npos)
                return Push(TRY(NewString(u"")));
            at = found + delimiter.size();
        }
        const usize end = text.find(delimiter, at);
        return Push(TRY(NewString(text.substr(at, end == ::String::npos ? ::String::npos : end - at))));
    }
    case StringRef1:
        return Push(ExpressionValue::String(TRY(Field<StringId>(op, OperandAt))));
    case StringRef2: {
        const ExpressionValue id = TRY(Pop());
        if (!id.IsNumber() || id.AsNumber() > LargestId)
            return EFI_NOT_FOUND;
        const auto string = static_cast<StringId>(id.AsNumber());
        if (environment_.Text(string))
            return Push(ExpressionValue::String(string));
        return Push(TRY(NewString(u"")));
    }
    case Conditional: {
        const ExpressionValue first = TRY(Pop());
        const ExpressionValue second = TRY(Pop());
        const ExpressionValue condition = TRY(Pop());
        if (condition.type != IfrValueType::Boolean)
            return EFI_INVALID_PARAMETER;
        return Push(condition.value.number8 ? first : second);
    }
    case Zero:
    case One:
        return Push(ExpressionValue::Number(op.Is(One) ? 1 : 0, IfrValueType::Number8));
    case Ones:
        return Push(ExpressionValue::Number(~u64{0}));
    case Undefined:
        return Push(ExpressionValue::Undefined());
    case Length:
        return Push(ExpressionValue::Number(TRY(PopString()).size()));
    case Dup: {
        const ExpressionValue value = TRY(Pop());
        TRY(Push(value));
        return Push(value);
    }
    case This:
        return Push(TRY(QuestionValue(context.question, context.page)));
    case Span: {
        const u8 flags = TRY(Field<u8>(op, OperandAt));
        const u64 start = TRY(PopNumber());
        const ::String ranges = TRY(PopString());
        const ::String text = TRY(PopString());
        if (text.empty() || start >= text.size())
            return EFI_INVALID_PARAMETER;
        const bool wantInside = (flags & SpanOutsideRanges) == 0;
        for (usize at = start; at < text.size(); ++at) {
            bool inside = false;
            for (usize r = 0; r + 1 < ranges.size(); r += 2)
                inside |= text[at] >= ranges[r] && text[at] <= ranges[r + 1];
            if (inside == wantInside)
                return Push(ExpressionValue::Number(at));
        }
        return Push(ExpressionValue::Number(text.size()));
    }
    case Catenate: {
        const ::String first = TRY(PopString());
        const ::String second = TRY(PopString());
        return Push(TRY(NewString(second + first)));
    }
    default:
        known = false;
        return EFI_SUCCESS;
    }
}
