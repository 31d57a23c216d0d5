#include "core/forms/Callback.h"

#include <algorithm>
#include <cstring>

#include "core/forms/CallbackContext.h"
#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/Notifications.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/support/PasswordEncoding.h"
#include "core/support/Protocols.h"
#include "core/variables/SetupData.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"
#include "uefi/HiiDatabase.h"

namespace {

constinit ActionRequestHandler handleActionRequest = nullptr;

// What the callback needs of the question, taken before the driver runs: its record may not outlive the call.
struct QuestionCall {
    HiiHandle package;
    u32 variableIndex;
    IfrOpcode opcode;
    u16 offset;
    u16 width;
    IfrValueType type;
    bool encoded;
    StringId actionConfig;
};

bool IsAllOnes(HiiHandle handle)
{
    return handle == reinterpret_cast<HiiHandle>(~usize{0});
}

std::optional<BrowserAction> DriverAction(QuestionCallback action)
{
    switch (action) {
    case QuestionCallback::Change:
        return BrowserAction::Changing;
    case QuestionCallback::Retrieve:
        return BrowserAction::Retrieve;
    case QuestionCallback::FormOpen:
        return BrowserAction::FormOpen;
    case QuestionCallback::FormClose:
        return BrowserAction::FormClose;
    case QuestionCallback::DefaultStandard:
        return BrowserAction::DefaultStandard;
    case QuestionCallback::DefaultManufacturing:
        return BrowserAction::DefaultManufacturing;
    }
    return std::nullopt;
}

std::optional<IfrValueType> ValueTypeOf(const IfrOp& op, IfrValueType numericType)
{
    switch (op.Opcode()) {
    case IfrOpcode::OneOf: {
        const auto head = op.Read<EfiIfrNumericHead>();
        return head ? std::optional(static_cast<IfrValueType>(head->flags & 3)) : std::nullopt;
    }
    case IfrOpcode::Checkbox:
        return IfrValueType::Boolean;
    case IfrOpcode::Numeric:
        return numericType;
    case IfrOpcode::Password:
    case IfrOpcode::String:
        return IfrValueType::String;
    case IfrOpcode::Action:
        return IfrValueType::Other;
    case IfrOpcode::Ref:
        return IfrValueType::Reference;
    case IfrOpcode::Date:
        return IfrValueType::Date;
    case IfrOpcode::Time:
        return IfrValueType::Time;
    case IfrOpcode::OrderedList:
        return IfrValueType::Buffer;
    default:
        return std::nullopt;
    }
}

// Every question but a reference, which holds no value to have changed.
bool SendsChanged(IfrOpcode opcode)
{
    return opcode != IfrOpcode::Ref && IsQuestionOpcode(opcode);
}

bool IsText(IfrOpcode opcode)
{
    return opcode == IfrOpcode::Password || opcode == IfrOpcode::String;
}

// The passwords of the engine's own records are kept encoded; a driver's password is its own business.
bool IsEncodedPasswordQuestion(u32 variableIndex)
{
    return variableIndex == Variable::Passwords || variableIndex == Variable::SecondPasswords;
}

u16 ValueWidth(const IfrOp& op)
{
    if (op.Is(IfrOpcode::OrderedList))
        return static_cast<u16>(GetOrderedListElementSize(op) * QuestionHandOver().orderedListEntries);
    return GetQuestionWidth(op);
}

void Wipe(MutableBytes bytes)
{
    volatile u8* byte = bytes.data();
    for (usize i = 0; i < bytes.size(); ++i)
        byte[i] = 0;
}

String TextOf(Bytes bytes)
{
    String text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text.substr(0, text.find(u'\0'));
}

// The bytes that the driver's answer puts into the question.
EFI_STATUS WriteBack(const QuestionCall& call, MutableBytes value)
{
    if (!IsText(call.opcode))
        return VariableCache().WriteValue(call.variableIndex, call.offset, value.first(call.width));
    StringId id;
    std::memcpy(&id, value.data(), sizeof(id));
    String text = FindHiiString(call.package, id).value_or(String());
    auto bytes = TRY(Buffer::Allocate(call.width));
    CopyBytes(bytes.AsBytes(), Bytes(reinterpret_cast<const u8*>(text.data()), text.size() * 2));
    if (call.opcode == IfrOpcode::Password && call.encoded && !text.empty()) {
        const auto characters = std::span(reinterpret_cast<char16_t*>(bytes.data()), bytes.size() / 2);
        CallHook(HookEncodePassword, DefaultEncodePassword, characters);
    }
    const EFI_STATUS status = VariableCache().WriteValue(call.variableIndex, call.offset, bytes.AsBytes());
    Wipe(bytes.AsBytes());
    WipeString(text);
    return status;
}

}  // namespace

CallbackHandOver& QuestionHandOver()
{
    static CallbackHandOver handOver;
    return handOver;
}

void SetActionRequestHandler(ActionRequestHandler handle)
{
    handleActionRequest = handle;
}

void SnapshotControlValue(const SetupControlRecord* control)
{
    CallbackHandOver& handOver = QuestionHandOver();
    handOver.snapshot = Buffer();
    if (!control || !Has(control->flags, ControlFlags::CallsDriver))
        return;
    const auto op = QuestionOpcodeOf(*control);
    const u16 offset = Questions().VarOffset(*control);
    if (!op || offset == NoQuestionOffset)
        return;
    auto snapshot = Buffer::Allocate(ValueWidth(*op));
    if (!snapshot || VariableCache().ReadValue(control->variableIndex, offset, snapshot->AsBytes()) != EFI_SUCCESS)
        return;
    handOver.snapshot = std::move(*snapshot);
}

EFI_STATUS CallConfigAccessCallback(HiiHandle package, QuestionId question, IfrValueType type, EfiIfrTypeValue* value,
                                    BrowserAction action)
{
    EfiHandle driver = nullptr;
    TRY(Hii().database->GetPackageListHandle(Hii().database, package, &driver));
    auto* access = TRY(HandleProtocol<EfiHiiConfigAccessProtocol>(driver));
    BrowserActionRequest request = BrowserActionRequest::None;
    {
        DriverCallFlags& flags = DriverCalls();
        const DriverCallFlag calling(flags.driverCallInProgress);
        const DriverCallFlag allowed(flags.callbackAllowed);
        TRY(access->Callback(access, action, question, type, value, &request));
    }
    // The forms that the driver changed during the call are complete again; without loaded forms there is nothing to
    // complete.
    EFI_STATUS status = FinishHiiUpdate();
    if (status == EFI_UNSUPPORTED)
        status = EFI_SUCCESS;
    // A tool that keeps the drivers from changing the browser's values keeps their requests from doing so too.
    if (request != BrowserActionRequest::None && handleActionRequest && DriverCalls().storeAllowed)
        status = handleActionRequest(request);
    return status;
}

EFI_STATUS RunQuestionCallback(const SetupControlRecord& control, QuestionId question, IfrValueType numericType,
                               QuestionCallback action)
{
    CallbackHandOver& handOver = QuestionHandOver();
    // Whatever happens, the hand-over is used once, and a password's text does not stay behind.
    struct Release {
        CallbackHandOver& handOver;
        ~Release()
        {
            Wipe(handOver.snapshot.AsBytes());
            handOver.snapshot = Buffer();
            WipeString(handOver.pendingPassword);
        }
    } release{handOver};

    const auto driverAction = DriverAction(action);
    if (!driverAction)
        return EFI_UNSUPPORTED;
    if (IsAllOnes(control.package))
        return EFI_SUCCESS;
    const auto op = QuestionOpcodeOf(control);
    if (!op)
        return EFI_UNSUPPORTED;
    const auto type = ValueTypeOf(*op, numericType);
    if (!type)
        return EFI_UNSUPPORTED;

    QuestionCall call{
        .package = control.package,
        .variableIndex = control.variableIndex,
        .opcode = op->Opcode(),
        .offset = 0,
        .width = 0,
        .type = *driverAction == BrowserAction::FormOpen ? IfrValueType::Undefined : *type,
        .encoded = IsEncodedPasswordQuestion(control.variableIndex),
        .actionConfig =
            op->Is(IfrOpcode::Action) ? op->Read<EfiIfrAction>().value_or(EfiIfrAction{}).questionConfig : StringId{0},
    };
    const bool carriesValue =
        *driverAction != BrowserAction::FormOpen && !op->Is(IfrOpcode::Action) && !op->Is(IfrOpcode::Ref);
    if (carriesValue) {
        call.offset = Questions().VarOffset(control);
        if (call.offset == NoQuestionOffset)
            return EFI_UNSUPPORTED;
        call.width = ValueWidth(*op);
    }

    // The driver always gets a whole value to write into, even for a question that stores nothing.
    auto buffer = TRY(
        Buffer::Allocate(std::max<usize>(usize{call.width} + (IsText(call.opcode) ? 2 : 0), sizeof(EfiIfrTypeValue))));
    StringId textId = 0;
    if (carriesValue) {
        if (call.opcode == IfrOpcode::Password && !handOver.pendingPassword.empty())
            CopyBytes(buffer.AsBytes().first(call.width),
                      Bytes(reinterpret_cast<const u8*>(handOver.pendingPassword.data()),
                            handOver.pendingPassword.size() * 2));
        else
            TRY(VariableCache().ReadValue(call.variableIndex, call.offset, buffer.AsBytes().first(call.width)));
        // While the driver decides, the cache holds the value from before the edit; the new one is in the argument.
        if (!handOver.snapshot.empty())
            VariableCache().WriteValue(call.variableIndex, call.offset, handOver.snapshot.AsBytes());
        if (IsText(call.opcode)) {
            String text = TextOf(buffer.AsBytes().first(call.width));
            Wipe(buffer.AsBytes());
            const auto id = NewStringAllLanguages(call.package, text);
            WipeString(text);
            textId = TRY(id);
            std::memcpy(buffer.data(), &textId, sizeof(textId));
        }
    } else if (op->Is(IfrOpcode::Action)) {
        std::memcpy(buffer.data(), &call.actionConfig, sizeof(call.actionConfig));
    }
    auto* value = reinterpret_cast<EfiIfrTypeValue*>(buffer.data());

    EFI_STATUS status;
    {
        const CallbackScope context({.package = call.package, .variableIndex = call.variableIndex});
        handOver.formDiscarded = false;
        status = CallConfigAccessCallback(call.package, question, call.type, value, *driverAction);
        const bool changing = *driverAction == BrowserAction::Changing;
        // A driver that does not handle the change lets it stand, as one that accepts it does.
        const bool accepted = status == EFI_SUCCESS || (changing && status == EFI_UNSUPPORTED);
        if (accepted && carriesValue && !handOver.formDiscarded)
            status = WriteBack(call, buffer.AsBytes());
        if (changing && accepted && SendsChanged(call.opcode)) {
            CallConfigAccessCallback(call.package, question, call.type, value, BrowserAction::Changed);
            status = EFI_SUCCESS;
        }
    }
    if (call.opcode == IfrOpcode::Password && textId != 0)
        SetStringAllLanguages(call.package, textId, String());
    Wipe(buffer.AsBytes());
    return status;
}

void RunAllQuestionCallbacks(QuestionCallback action)
{
    QuestionHandOver().snapshot = Buffer();
    const DriverCallFlag allowed(DriverCalls().callbackAllowed);
    ForEachDriverQuestion([action](SetupControlRecord& control) {
        RunQuestionCallback(control, control.questionId, IfrValueType::Number64, action);
    });
}

void ForEachDriverQuestion(const std::function<void(SetupControlRecord& control)>& visit)
{
    const u32 pageCount = OwnSetupData().Current().pages.size();
    for (u32 page = 0; page < pageCount; ++page) {
        for (u32 index = 0;; ++index) {
            const SetupLists& now = OwnSetupData().Current();
            if (page >= now.pages.size() || !now.pages[page].package || index >= now.Page(page).ControlCount())
                break;
            SetupControlRecord& control = now.Page(page).Control(index);
            if (Has(control.flags, ControlFlags::CallsDriver))
                visit(control);
        }
    }
}
