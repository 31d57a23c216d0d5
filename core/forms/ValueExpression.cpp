#include "core/forms/ValueExpression.h"

#include <vector>

#include "core/variables/VariableCache.h"

namespace {

// The value of type UNDEFINED, which the operators of this evaluator give for what has no value.
ExpressionValue Undefined()
{
    ExpressionValue value;
    value.type = IfrValueType::Undefined;
    return value;
}

bool IsArithmetic(IfrOpcode opcode)
{
    switch (opcode) {
    case IfrOpcode::BitwiseAnd:
    case IfrOpcode::BitwiseOr:
    case IfrOpcode::ShiftLeft:
    case IfrOpcode::ShiftRight:
    case IfrOpcode::Add:
    case IfrOpcode::Subtract:
    case IfrOpcode::Multiply:
    case IfrOpcode::Divide:
    case IfrOpcode::Modulo:
        return true;
    default:
        return false;
    }
}

bool IsComparison(IfrOpcode opcode)
{
    return opcode >= IfrOpcode::Equal && opcode <= IfrOpcode::LessEqual;
}

// A UINT8, UINT16, UINT32 or UINT64 opcode as its number.
std::optional<ExpressionValue> Constant(const IfrOp& op)
{
    usize width = 0;
    IfrValueType type{};
    switch (op.Opcode()) {
    case IfrOpcode::Uint8:
        width = 1, type = IfrValueType::Number8;
        break;
    case IfrOpcode::Uint16:
        width = 2, type = IfrValueType::Number16;
        break;
    case IfrOpcode::Uint32:
        width = 4, type = IfrValueType::Number32;
        break;
    case IfrOpcode::Uint64:
        width = 8, type = IfrValueType::Number64;
        break;
    default:
        return std::nullopt;
    }
    const Bytes field = op.Tail(sizeof(EfiIfrOpHeader));
    if (field.size() < width)
        return std::nullopt;
    u64 value = 0;
    std::memcpy(&value, field.data(), width);
    return ExpressionValue::Number(value, type);
}

// The variable of the control's package list that the store id names.
std::optional<u32> VariableOfStore(const SetupControlRecord& control, u16 varStoreId)
{
    for (u32 index = 0; index < VariableCount(); ++index) {
        const SetupVariableRecord& variable = VariableRecord(index);
        if (variable.varstoreId == varStoreId && variable.package == control.package)
            return index;
    }
    return std::nullopt;
}

IfrValueType TypeOfWidth(usize width)
{
    return width == 1   ? IfrValueType::Number8
           : width == 2 ? IfrValueType::Number16
           : width <= 4 ? IfrValueType::Number32
                        : IfrValueType::Number64;
}

class ValueStack {
public:
    void Push(const ExpressionValue& value) { values_.push_back(value); }
    Result<ExpressionValue> Pop()
    {
        if (values_.empty())
            return Error(EFI_INVALID_PARAMETER);
        const ExpressionValue top = values_.back();
        values_.pop_back();
        return top;
    }
    ExpressionValue Top() const { return values_.empty() ? Undefined() : values_.back(); }

private:
    std::vector<ExpressionValue> values_;
};

}  // namespace

ExpressionValue ApplyValueOperator(IfrOpcode opcode, const ExpressionValue& left, const ExpressionValue& right)
{
    if (left.type > IfrValueType::Date || right.type > IfrValueType::Date)
        return ExpressionValue::Number(0, IfrValueType::Number8);
    const u64 a = left.AsNumber();
    const u64 b = right.AsNumber();
    switch (opcode) {
    case IfrOpcode::BitwiseAnd:
        return ExpressionValue::Number(a & b);
    case IfrOpcode::BitwiseOr:
        return ExpressionValue::Number(a | b);
    case IfrOpcode::ShiftLeft:
        return ExpressionValue::Number(a << (b & 63));
    case IfrOpcode::ShiftRight:
        return ExpressionValue::Number(a >> (b & 63));
    case IfrOpcode::Add:
        return ExpressionValue::Number(a + b);
    case IfrOpcode::Subtract:
        return ExpressionValue::Number(a - b);
    // The whole 64 bits of the right operand count, as in the conditions' evaluator.
    case IfrOpcode::Multiply:
        return ExpressionValue::Number(a * b);
    case IfrOpcode::Divide:
        return b == 0 ? Undefined() : ExpressionValue::Number(a / b);
    case IfrOpcode::Modulo:
        return b == 0 ? Undefined() : ExpressionValue::Number(a % b);
    default:
        return Undefined();
    }
}

Result<ExpressionValue> EvaluateValueExpression(const IfrOp& start, const SetupControlRecord& control,
                                                ExpressionEnvironment& environment)
{
    ValueStack stack;
    IfrOp op = start;
    usize depth = 0;
    for (;;) {
        const IfrOpcode opcode = op.Opcode();
        if (const auto constant = Constant(op)) {
            stack.Push(*constant);
        } else if (IsArithmetic(opcode)) {
            const ExpressionValue right = TRY(stack.Pop());
            const ExpressionValue left = TRY(stack.Pop());
            stack.Push(ApplyValueOperator(opcode, left, right));
        } else if (IsComparison(opcode)) {
            const ExpressionValue right = TRY(stack.Pop());
            const ExpressionValue left = TRY(stack.Pop());
            const bool comparable = right.type <= IfrValueType::Boolean || right.type == IfrValueType::String;
            if (const auto order =
                    comparable ? CompareValues(left, right, environment) : Error(EFI_INVALID_PARAMETER)) {
                bool holds = false;
                switch (opcode) {
                case IfrOpcode::Equal:
                    holds = *order == 0;
                    break;
                case IfrOpcode::NotEqual:
                    holds = *order != 0;
                    break;
                case IfrOpcode::GreaterThan:
                    holds = *order > 0;
                    break;
                case IfrOpcode::GreaterEqual:
                    holds = *order >= 0;
                    break;
                case IfrOpcode::LessThan:
                    holds = *order < 0;
                    break;
                default:
                    holds = *order <= 0;
                    break;
                }
                stack.Push(ExpressionValue::Number(holds ? 1 : 0, IfrValueType::Number8));
            }
        } else if (opcode == IfrOpcode::Conditional) {
            // The value on top when the condition holds, the one below it when not, as the conditions do.
            const ExpressionValue whenTrue = TRY(stack.Pop());
            const ExpressionValue whenFalse = TRY(stack.Pop());
            const ExpressionValue condition = TRY(stack.Pop());
            stack.Push(condition.value.number8 != 0 ? whenTrue : whenFalse);
        } else if (opcode == IfrOpcode::This) {
            ExpressionValue value = Undefined();
            environment.GetQuestionValue(control.questionId, control.pageId, nullptr, value);
            stack.Push(value);
        } else if (opcode == IfrOpcode::Map) {
            const ExpressionValue key = TRY(stack.Pop());
            std::optional<ExpressionValue> mapped;
            // Pairs of a match and a result, each one opcode, up to the END of the MAP.
            IfrOp at = TRY(op.Next());
            while (!at.Is(IfrOpcode::End)) {
                const IfrOp result = TRY(at.Next());
                if (result.Is(IfrOpcode::End))
                    break;
                const auto match = Constant(at);
                if (!mapped && match && match->AsNumber() == key.AsNumber() && key.IsOperand()) {
                    if (const auto value = Constant(result))
                        mapped = *value;
                }
                at = TRY(result.Next());
            }
            stack.Push(mapped.value_or(Undefined()));
            // The MAP's scope opened and closed here: the walk goes on behind its END.
            if (depth == 0)
                break;
            op = TRY(at.Next());
            continue;
        } else if (opcode == IfrOpcode::Get || opcode == IfrOpcode::Set) {
            const auto access = op.Read<EfiIfrVariableAccess>();
            const auto variable = access ? VariableOfStore(control, access->varStoreId) : std::nullopt;
            if (variable) {
                const usize width = std::min<usize>(std::max<usize>(IfrValueWidth(access->varStoreType), 1), 8);
                if (opcode == IfrOpcode::Get) {
                    u64 number = 0;
                    if (Succeeded(VariableCache().ReadValue(*variable, access->varStoreInfo,
                                                            MutableBytes(reinterpret_cast<u8*>(&number), width))))
                        stack.Push(ExpressionValue::Number(number, TypeOfWidth(width)));
                } else {
                    const ExpressionValue value = TRY(stack.Pop());
                    if (value.type != IfrValueType::Undefined) {
                        const u64 number = value.AsNumber();
                        if (Succeeded(VariableCache().WriteValue(*variable, access->varStoreInfo,
                                                                 Bytes(reinterpret_cast<const u8*>(&number), width))))
                            stack.Push(value);
                    }
                }
            }
        } else if (opcode == IfrOpcode::Undefined) {
            stack.Push(Undefined());
        }

        if (opcode == IfrOpcode::End) {
            if (depth > 0)
                --depth;
        } else if (op.OpensScope()) {
            ++depth;
        }
        if (depth == 0)
            break;
        op = TRY(op.Next());
    }
    return stack.Top();
}
