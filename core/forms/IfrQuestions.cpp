#include "core/forms/IfrQuestions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/forms/CallbackContext.h"
#include "core/forms/ControlType.h"
#include "core/forms/Expression.h"
#include "core/forms/FormLists.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "core/variables/ConfigRouting.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"
#include "strings/Common.h"
#include "uefi/HiiConfigRouting.h"
#include "uefi/HiiDatabase.h"

namespace {

// A number of `width` bytes at `at` in the opcode; 0 when the opcode is too short.
u64 NumberAt(const IfrOp& op, usize at, usize width)
{
    const Bytes field = op.Tail(at);
    if (field.size() < width)
        return 0;
    u64 value = 0;
    std::memcpy(&value, field.data(), width);
    return value;
}

}  // namespace

std::optional<EfiIfrQuestionHeader> QuestionHeader(const IfrOp& op)
{
    if (!IsQuestionOpcode(op.Opcode()))
        return std::nullopt;
    struct [[gnu::packed]] Head {
        EfiIfrOpHeader header;
        EfiIfrQuestionHeader question;
    };
    const auto head = op.Read<Head>();
    if (!head)
        return std::nullopt;
    return head->question;
}

bool IsQuestionOpcode(IfrOpcode opcode)
{
    switch (opcode) {
    case IfrOpcode::OneOf:
    case IfrOpcode::Checkbox:
    case IfrOpcode::Numeric:
    case IfrOpcode::Password:
    case IfrOpcode::Action:
    case IfrOpcode::Ref:
    case IfrOpcode::Date:
    case IfrOpcode::Time:
    case IfrOpcode::String:
    case IfrOpcode::OrderedList:
        return true;
    default:
        return false;
    }
}

StringId GetPromptStringId(const IfrOp& op)
{
    if (op.Is(IfrOpcode::ResetButton)) {
        const auto button = op.Read<EfiIfrResetButton>();
        return button ? button->statement.prompt : 0;
    }
    const auto question = QuestionHeader(op);
    return question ? question->statement.prompt : 0;
}

StringId GetHelpStringId(const IfrOp& op)
{
    if (op.Is(IfrOpcode::Text)) {
        const auto text = op.Read<EfiIfrText>();
        return text ? text->statement.help : 0;
    }
    if (op.Is(IfrOpcode::ResetButton)) {
        const auto button = op.Read<EfiIfrResetButton>();
        return button ? button->statement.help : 0;
    }
    const auto question = QuestionHeader(op);
    return question ? question->statement.help : 0;
}

StringId GetTitleStringId(const IfrOp& op)
{
    switch (op.Opcode()) {
    case IfrOpcode::Form: {
        const auto form = op.Read<EfiIfrForm>();
        return form ? form->formTitle : 0;
    }
    case IfrOpcode::Subtitle: {
        const auto subtitle = op.Read<EfiIfrSubtitle>();
        return subtitle ? subtitle->statement.prompt : 0;
    }
    case IfrOpcode::FormSet: {
        const auto formSet = op.Read<EfiIfrFormSet>();
        return formSet ? formSet->formSetTitle : 0;
    }
    default:
        return 0;
    }
}

namespace {

// NUMERIC's minimum (0), maximum (1) or step (2); PASSWORD's and STRING's minimum or maximum size.
u64 Limit(const IfrOp& op, usize which)
{
    switch (op.Opcode()) {
    case IfrOpcode::Numeric: {
        const auto head = op.Read<EfiIfrNumericHead>();
        if (!head)
            return 0;
        const usize width = IfrNumericWidth(head->flags);
        return NumberAt(op, sizeof(EfiIfrNumericHead) + which * width, width);
    }
    case IfrOpcode::Password:
        return NumberAt(op, offsetof(EfiIfrPassword, minSize) + which * sizeof(u16), sizeof(u16));
    case IfrOpcode::String:
        return NumberAt(op, offsetof(EfiIfrString, minSize) + which, sizeof(u8));
    default:
        return 0;
    }
}

}  // namespace

u64 GetQuestionMinimum(const IfrOp& op)
{
    return Limit(op, 0);
}

u64 GetQuestionMaximum(const IfrOp& op)
{
    return Limit(op, 1);
}

u16 GetQuestionWidth(const IfrOp& op)
{
    switch (op.Opcode()) {
    case IfrOpcode::OneOf:
    case IfrOpcode::Numeric: {
        const auto head = op.Read<EfiIfrNumericHead>();
        return head ? IfrNumericWidth(head->flags) : 0;
    }
    case IfrOpcode::Checkbox:
        return op.Length() >= sizeof(EfiIfrCheckbox) ? 1 : 0;
    case IfrOpcode::Date:
        return op.Length() >= sizeof(EfiIfrDateTime) ? 4 : 0;
    case IfrOpcode::Time:
        return op.Length() >= sizeof(EfiIfrDateTime) ? 3 : 0;
    case IfrOpcode::Password:
    case IfrOpcode::String:
        // Characters of UCS-2.
        return static_cast<u16>(2 * GetQuestionMaximum(op));
    case IfrOpcode::OrderedList: {
        const auto list = op.Read<EfiIfrOrderedList>();
        return list ? static_cast<u16>(list->maxContainers * GetOrderedListElementSize(op)) : 0;
    }
    default:
        return 0;
    }
}

u8 GetOrderedListElementSize(const IfrOp& op)
{
    u8 size = 1;
    WalkScope(op, [&](const IfrOp& inner, usize) {
        if (!inner.Is(IfrOpcode::OneOfOption))
            return true;
        if (const auto option = inner.Read<EfiIfrOneOfOptionHead>())
            size = std::max<u8>(IfrValueWidth(option->type), 1);
        return false;
    });
    return size;
}

u16 GetQuestionVarOffset(const IfrOp& op, const SetupVariableRecord* variable)
{
    u16 info = 0;
    if (op.Is(IfrOpcode::ResetButton))
        return 0;  // A statement: it stores nothing.
    const auto question = QuestionHeader(op);
    if (!question)
        return 0;
    info = question->varStoreInfo;
    if (variable && (variable->flags & VariableFlags::NameValueVarstore) != VariableFlags::None)
        return 0;
    // A question that names no store has a variable of its own, which holds its value alone; its VarStoreInfo means
    // nothing, and compilers write 0xFFFF there, which would read as no offset at all.
    if (variable && IsQuestionValueVariable(*variable))
        return 0;
    return info;
}

std::optional<IfrOp> QuestionOpcodeOf(const SetupControlRecord& control)
{
    if (control.question == 0)
        return std::nullopt;
    auto op = IfrOpAt(control.question);
    return op ? std::optional(*op) : std::nullopt;
}

std::optional<IfrOp> ConditionOpcodeOf(const SetupControlRecord& control)
{
    if (control.condition == 0)
        return std::nullopt;
    auto op = IfrOpAt(control.condition);
    return op ? std::optional(*op) : std::nullopt;
}

u16 GetControlStorageWidth(const SetupControlRecord& control)
{
    const auto op = QuestionOpcodeOf(control);
    switch (ControlTypeOf(control.controlType)) {
    case ControlType::Text:
        return 2;
    case ControlType::Date:
        return 4;
    case ControlType::Time:
        return 3;
    case ControlType::OrderedList:
    case ControlType::OneOf:
    case ControlType::Checkbox:
    case ControlType::Numeric:
    case ControlType::Password:
    case ControlType::String:
        return op ? GetQuestionWidth(*op) : 0;
    default:
        return 0;
    }
}

u16 GetSuppressIfValue(const IfrOp& suppressIf, const IfrOp& question)
{
    constexpr u16 None = 0xFFFF;
    if (!suppressIf.Is(IfrOpcode::SuppressIf) || question.Address() <= suppressIf.Address())
        return None;
    // The conditions that are open where the question stands; the innermost one governs it.
    std::vector<std::pair<const u8*, usize>> open;
    bool reached = false;
    WalkScope(suppressIf, [&](const IfrOp& op, usize depth) {
        if (op.Address() == question.Address()) {
            reached = true;
            return false;
        }
        if (op.Is(IfrOpcode::End)) {
            if (!open.empty() && open.back().second == depth - 1)
                open.pop_back();
        } else if (op.Is(IfrOpcode::SuppressIf) && op.OpensScope()) {
            open.emplace_back(op.Address(), depth);
        }
        return true;
    });
    if (!reached || open.empty())
        return None;

    u16 value = None;
    const auto innermost =
        IfrOp::At(suppressIf.Rest().subspan(static_cast<usize>(open.back().first - suppressIf.Address())));
    const IfrOp condition = innermost ? *innermost : suppressIf;
    WalkScope(condition, [&](const IfrOp& op, usize) {
        if (!op.Is(IfrOpcode::EqIdVal))
            return true;
        if (const auto test = op.Read<EfiIfrEqIdVal>())
            value = test->value;
        return false;
    });
    return value;
}

bool IsDirectVariable(u32 index, const SetupVariableRecord& variable)
{
    if ((variable.flags & VariableFlags::EfiVarstore) != VariableFlags::None)
        return true;
    return (index >= 1 && index <= 15) || (index >= 22 && index <= 25);
}
