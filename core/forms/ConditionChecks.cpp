#include "core/forms/ConditionChecks.h"

#include <cstring>

#include "PostServicesProtocol.h"
#include "core/forms/Callback.h"
#include "core/forms/ControlType.h"
#include "core/forms/ExpressionData.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "core/variables/SetupData.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"
#include "strings/Browser.h"

namespace {

// The default store (the standard's manufacturing id) whose expression defaults also become the cache's standard
// defaults when a reset button applies it, so that a later "Load UEFI Defaults" gives the same values.
constexpr u16 DefaultStoreKeptAsStandard = IfrDefaultManufacturing;

// Shows the check's message under our title: the Error string of the check, in its form set's package.
bool Refuse(const SetupControlRecord& check, StringId title)
{
    auto* post = FindProtocol<PostServicesProtocol>();
    if (!post)
        return false;
    String message;
    if (const auto op = ConditionOpcodeOf(check)) {
        StringId error = NoString;
        if (op->Length() >= 4)
            std::memcpy(&error, op->Address() + 2, sizeof(error));
        if (error != NoString)
            message = LoadHiiString(check.package, error);
    }
    const String heading = LoadHiiString(title);
    u8 result = 0;
    post->ShowPostMessageBox(heading.c_str(), message.c_str(), 1, &result);
    return true;
}

bool CheckPage(u32 page, ControlType type, ConditionState holds, StringId title)
{
    const SetupLists& lists = OwnSetupData().Current();
    if (page >= lists.pages.size() || !lists.pages[page].package)
        return false;
    const SetupPage onPage = lists.Page(page);
    for (u32 i = 0; i < onPage.ControlCount(); ++i) {
        const SetupControlRecord& record = onPage.Control(i);
        if (ControlTypeOf(record.controlType) == type && EvaluateControlCondition(record) == holds &&
            Refuse(record, title))
            return true;
    }
    return false;
}

bool ToQuestionCallback(BrowserAction action, QuestionCallback& mapped)
{
    switch (action) {
    case BrowserAction::Changing:
        mapped = QuestionCallback::Change;
        return true;
    case BrowserAction::Retrieve:
        mapped = QuestionCallback::Retrieve;
        return true;
    case BrowserAction::FormOpen:
        mapped = QuestionCallback::FormOpen;
        return true;
    case BrowserAction::FormClose:
        mapped = QuestionCallback::FormClose;
        return true;
    case BrowserAction::DefaultStandard:
        mapped = QuestionCallback::DefaultStandard;
        return true;
    case BrowserAction::DefaultManufacturing:
        mapped = QuestionCallback::DefaultManufacturing;
        return true;
    default:
        return false;
    }
}

// What the forms say of their questions, for the variables and the saving below them.
class FormQuestionServices final : public QuestionServices {
public:
    u16 VarOffset(const SetupControlRecord& control) override { return IfrQuestionVarOffset(control); }
    u16 StorageWidth(const SetupControlRecord& control) override { return IfrQuestionStorageWidth(control); }
    EFI_STATUS CallDriver(const SetupControlRecord& control, BrowserAction action) override
    {
        QuestionCallback mapped{};
        if (!Has(control.flags, ControlFlags::CallsDriver) || !ToQuestionCallback(action, mapped))
            return EFI_UNSUPPORTED;
        return RunQuestionCallback(control, control.questionId, IfrValueType::Number64, mapped);
    }
    bool RefusesSubmit() override
    {
        if (CheckNoSubmitIf())
            return true;
        const SetupScreen* screen = CurrentSetupScreen();
        const auto page = screen ? screen->ShownPage() : std::nullopt;
        return page && CheckInconsistentIf(*page);
    }
    void RetrieveAll() override { RunAllQuestionCallbacks(QuestionCallback::Retrieve); }
    Result<Buffer> EvaluateDefault(const SetupControlRecord& control) override { return EvaluateDefaultValue(control); }
};

constinit FormQuestionServices formQuestions;

}  // namespace

bool CheckInconsistentIf(u32 page)
{
    return CheckPage(page, ControlType::InconsistentIf, ConditionState::Inconsistent, Str::InconsistencyError);
}

bool CheckNoSubmitIf()
{
    const u32 count = OwnSetupData().Current().pages.size();
    for (u32 page = 0; page < count; ++page)
        if (CheckPage(page, ControlType::NoSubmitIf, ConditionState::NoSubmit, Str::SubmitError))
            return true;
    return false;
}

Result<Buffer> EvaluateDefaultValue(const SetupControlRecord& control)
{
    const auto question = QuestionOpcodeOf(control);
    if (!question)
        return Error(EFI_NOT_FOUND);
    std::optional<IfrOp> value;
    WalkScope(*question, [&](const IfrOp& op, usize depth) {
        if (depth == 1 && op.Is(IfrOpcode::Default)) {
            if (const auto next = op.Next(); next && next->Is(IfrOpcode::Value))
                value = *next;
            return false;
        }
        return true;
    });
    if (!value)
        return Error(EFI_NOT_FOUND);
    const ExpressionContext context{.page = control.pageId, .question = control.questionId, .package = control.package};
    const Evaluation evaluation = SetupEvaluator().Evaluate(context, *value);
    TRY(evaluation.status);
    const ControlType type = ControlTypeOf(control.controlType);
    // A text's default is the id of its string; the value holds at most eight bytes of a number.
    const usize width = type == ControlType::String || type == ControlType::Password
                            ? sizeof(StringId)
                            : std::min<usize>(GetControlStorageWidth(control), sizeof(u64));
    auto bytes = TRY(Buffer::Allocate(width));
    CopyBytes(bytes.AsBytes(), BytesOf(evaluation.result.value).first(width));
    return bytes;
}

EFI_STATUS ApplyDefaultStoreToPage(const SetupControlRecord& control, u16 defaultId)
{
    const SetupLists& lists = OwnSetupData().Current();
    if (control.pageId >= lists.pages.size() || !lists.pages[control.pageId].package)
        return EFI_UNSUPPORTED;
    EFI_STATUS status = EFI_SUCCESS;
    const SetupPage page = lists.Page(control.pageId);
    for (u32 i = 0; i < page.ControlCount(); ++i) {
        const SetupControlRecord& record = page.Control(i);
        const u16 offset = Questions().VarOffset(record);
        if (offset == NoQuestionOffset)
            continue;
        const u16 width = record.valueWidth;
        const auto* values = reinterpret_cast<const u8*>(&record) + sizeof(SetupControlRecord) + 2 * usize{width};
        for (u8 extra = 0; extra < record.extraDefaultCount; ++extra) {
            const u8* entry = values + usize{extra} * (2 + usize{width});
            u16 store;
            std::memcpy(&store, entry, sizeof(store));
            if (store == defaultId)
                status = VariableCache().WriteValue(record.variableIndex, offset, Bytes(entry + 2, width));
        }
        if (Has(record.flags, ControlFlags::DefaultFromExpression)) {
            const auto value = EvaluateDefaultValue(record);
            if (!value)
                continue;
            status = VariableCache().WriteValue(record.variableIndex, offset, value->AsBytes());
            if (defaultId == DefaultStoreKeptAsStandard)
                VariableCache().StandardDefaults().Write(record.variableIndex, offset, value->AsBytes());
        }
    }
    return status;
}

void InstallQuestionCallbacks()
{
    SetQuestionServices(&formQuestions);
}
