#include <algorithm>
#include <cstring>

#include "core/forms/Callback.h"
#include "core/forms/CallbackContext.h"
#include "core/forms/ControlType.h"
#include "core/forms/Expression.h"
#include "core/forms/ExpressionData.h"
#include "core/forms/FormLists.h"
#include "core/forms/IfrParser.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/Notifications.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "core/variables/ConfigRouting.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"
#include "strings/Common.h"
#include "uefi/HiiConfigRouting.h"
#include "uefi/HiiDatabase.h"

// The services of control records that read the current setup data and the variable cache.

namespace {

SetupLists& Lists()
{
    return OwnSetupData().Current();
}

const SetupVariableRecord* VariableOf(const SetupControlRecord& control)
{
    return control.variableIndex < VariableCount() ? &VariableRecord(control.variableIndex) : nullptr;
}

std::optional<SetupPage> PageOf(u32 index)
{
    if (index >= Lists().pages.size())
        return std::nullopt;
    return Lists().Page(index);
}

std::optional<IfrOp> Following(const IfrOp& op)
{
    const auto next = op.Next();
    return next ? std::optional(*next) : std::nullopt;
}

}  // namespace

u16 GetControlVarOffset(const SetupControlRecord& control)
{
    const auto op = QuestionOpcodeOf(control);
    return op ? GetQuestionVarOffset(*op, VariableOf(control)) : 0;
}

bool ControlHasStringValue(const SetupControlRecord& control)
{
    const auto op = QuestionOpcodeOf(control);
    if (!op)
        return false;
    const usize characters = GetQuestionMaximum(*op);
    if (characters == 0)
        return false;
    auto value = Buffer::Allocate(characters * sizeof(char16_t));
    if (!value)
        return false;
    if (Failed(VariableCache().ReadValue(control.variableIndex, GetControlVarOffset(control), value->AsBytes())))
        return false;
    return (*value)[0] != 0 || (*value)[1] != 0;
}

void RefreshEventNotify(const SetupControlRecord& control)
{
    // Another driver signalled the group: its value may have changed, and a driver of the question hears of it.
    const EFI_STATUS refreshed = RefreshControlValue(control);
    if (Has(control.flags, ControlFlags::CallsDriver)) {
        SnapshotControlValue(&control);
        RunQuestionCallback(control, control.questionId, IfrValueType::Number8, QuestionCallback::Change);
    }
    // The page on screen shows what the cache now holds.
    if (SetupScreen* screen = CurrentSetupScreen(); screen && Succeeded(refreshed))
        screen->PageValuesChanged(control.pageId);
}

namespace {

// Whether the SUPPRESS_IF over some of a question's options holds; one that cannot be evaluated does not.
bool OptionSuppressed(const SetupControlRecord& control, const IfrOp& suppressIf)
{
    const ExpressionContext context{.page = control.pageId, .question = control.questionId, .package = control.package};
    const Evaluation evaluation = SetupEvaluator().Evaluate(context, suppressIf);
    return Succeeded(evaluation.status) && evaluation.result.type == IfrValueType::Boolean &&
           evaluation.result.value.boolean;
}

// Visits, in order, the options of a question that no SUPPRESS_IF hides, until `visit` returns false.
template <typename Visit>
EFI_STATUS WalkShownOptions(const SetupControlRecord& control, const IfrOp& question, Visit&& visit)
{
    // The SUPPRESS_IF that is open over the options, and how deep in it the walk is.
    std::optional<IfrOp> suppressIf;
    usize suppressDepth = 0;
    bool suppressed = false;
    return WalkScope(question, [&](const IfrOp& op, usize) {
        if (op.Is(IfrOpcode::End)) {
            if (suppressIf && --suppressDepth == 0)
                suppressIf.reset();
            return true;
        }
        if (op.OpensScope() && suppressIf)
            ++suppressDepth;
        if (op.Is(IfrOpcode::SuppressIf) && !suppressIf && op.OpensScope()) {
            suppressIf = op;
            suppressDepth = 1;
            suppressed = OptionSuppressed(control, op);
            return true;
        }
        if (!op.Is(IfrOpcode::OneOfOption) || (suppressIf && suppressed))
            return true;
        const auto option = op.Read<EfiIfrOneOfOptionHead>();
        if (!option)
            return true;
        return visit(op, *option);
    });
}

}  // namespace

EFI_STATUS CollectOneOfOptions(const SetupControlRecord& control, OneOfOptions& options)
{
    const auto question = QuestionOpcodeOf(control);
    if (!question)
        return EFI_NOT_FOUND;
    return WalkShownOptions(control, *question, [&](const IfrOp& op, const EfiIfrOneOfOptionHead& option) {
        const usize width = option.type >= IfrValueType::Number16 && option.type <= IfrValueType::Number64
                                ? IfrValueWidth(option.type)
                                : 1;
        u64 value = 0;
        const Bytes field = op.Tail(sizeof(EfiIfrOneOfOptionHead));
        std::memcpy(&value, field.data(), std::min(width, field.size()));
        options.texts.push_back(option.option);
        options.values.push_back(value);
        return true;
    });
}

Result<OneOfOptions> GetOneOfOptions(const SetupControlRecord& control)
{
    OneOfOptions options;
    options.package = control.package;
    const auto question = QuestionOpcodeOf(control);
    if (!question)
        return Error(EFI_NOT_FOUND);
    if (question->Is(IfrOpcode::Checkbox)) {
        options.package = OwnStrings();
        options.texts = {Str::Disabled, Str::Enabled};
        options.values = {0, 1};
    } else {
        TRY(CollectOneOfOptions(control, options));
    }
    if (const auto header = QuestionHeader(*question);
        header && (header->flags & IfrQuestionFlags::Callback) != IfrQuestionFlags::None) {
        options.hasCallback = true;
        options.questionId = header->questionId;
    }
    return options;
}

std::optional<OptionValueType> GetOneOfValueType(const SetupControlRecord& control)
{
    const auto question = QuestionOpcodeOf(control);
    if (!question)
        return std::nullopt;
    std::optional<OptionValueType> found;
    WalkShownOptions(control, *question, [&](const IfrOp&, const EfiIfrOneOfOptionHead& option) {
        switch (option.type) {
        case IfrValueType::Number16:
            found = OptionValueType{IfrValueType::Number16, sizeof(u16)};
            break;
        case IfrValueType::Number32:
            found = OptionValueType{IfrValueType::Number32, sizeof(u32)};
            break;
        case IfrValueType::Number64:
            found = OptionValueType{IfrValueType::Number64, sizeof(u64)};
            break;
        default:
            found = OptionValueType{IfrValueType::Number8, sizeof(u8)};
            break;
        }
        return false;
    });
    return found;
}

Result<u32> FindControlByQuestionId(u32 page, QuestionId question)
{
    const auto found = PageOf(page);
    if (!found)
        return Error(EFI_NOT_FOUND);
    for (u32 index = 0; index < found->ControlCount(); ++index) {
        const auto op = QuestionOpcodeOf(found->Control(index));
        if (!op || !IsQuestionOpcode(op->Opcode()))
            continue;
        const auto header = QuestionHeader(*op);
        if (header && header->questionId == question)
            return index;
    }
    return Error(EFI_NOT_FOUND);
}

namespace {

// The test of a SUPPRESS_IF or GRAYOUT_IF that only compares one question: the condition, an optional NOT, then an
// EQ_ID_VAL or EQ_ID_VAL_LIST.
std::optional<QuestionId> SimpleConditionQuestion(const IfrOp& condition)
{
    if (!condition.Is(IfrOpcode::SuppressIf) && !condition.Is(IfrOpcode::GrayoutIf))
        return std::nullopt;
    auto test = Following(condition);
    if (test && test->Is(IfrOpcode::Not))
        test = Following(*test);
    if (!test)
        return std::nullopt;
    if (test->Is(IfrOpcode::EqIdVal)) {
        const auto eq = test->Read<EfiIfrEqIdVal>();
        return eq ? std::optional(QuestionId{eq->questionId}) : std::nullopt;
    }
    if (test->Is(IfrOpcode::EqIdValList)) {
        const auto eq = test->Read<EfiIfrEqIdValList>();
        return eq ? std::optional(QuestionId{eq->questionId}) : std::nullopt;
    }
    return std::nullopt;
}

u32 VariableOfQuestionOn(u32 page, QuestionId question)
{
    const auto index = FindControlByQuestionId(page, question);
    return index ? Lists().Page(page).Control(*index).variableIndex : 0;
}

// The variable that the simple condition at `condition` tests, looked up on the control's page first.
u32 ConditionVariable(const SetupControlRecord& control, const IfrOp& condition)
{
    const auto question = SimpleConditionQuestion(condition);
    const auto page = PageOf(control.pageId);
    if (!question || !page || page->Record().package == nullptr)
        return 0;
    if (const auto index = FindControlByQuestionId(control.pageId, *question))
        return page->Control(*index).variableIndex;
    for (u32 other = 0; other < Lists().pages.size(); ++other) {
        if (other == control.pageId || Lists().pages[other].package != page->Record().package)
            continue;
        if (FindControlByQuestionId(other, *question))
            return VariableOfQuestionOn(other, *question);
    }
    return 0;
}

const SpecialControlRecord* SpecialOfVariable(u32 variable)
{
    if (variable >= VariableCount())
        return nullptr;
    const Guid guid = VariableRecord(variable).guid;
    const auto& specials = Lists().specialControls;
    for (u32 index = 0; index < specials.size(); ++index) {
        if (specials[index].guid == guid)
            return &specials[index];
    }
    return nullptr;
}

}  // namespace

u32 GetConditionQuestionVariable(const SetupControlRecord& control)
{
    const auto condition = ConditionOpcodeOf(control);
    return condition ? ConditionVariable(control, *condition) : 0;
}

std::optional<ConditionTest> GetConditionQuestion(const SetupControlRecord& control, u32 variable)
{
    auto condition = ConditionOpcodeOf(control);
    const u64 question = control.question;
    // Each condition before the question is tried in turn, with the variable that it tests; each step moves on.
    while (condition && AddressOf(*condition) < question) {
        std::optional<IfrOp> test;
        if (condition->Is(IfrOpcode::SuppressIf) || condition->Is(IfrOpcode::GrayoutIf)) {
            WalkScope(*condition, [&](const IfrOp& op, usize depth) {
                if (depth > 0 && (op.Is(IfrOpcode::EqIdVal) || op.Is(IfrOpcode::EqIdValList))) {
                    test = op;
                    return false;
                }
                return true;
            });
        } else {
            test = condition;
        }
        if (test && variable < VariableCount()) {
            if (const SpecialControlRecord* special = SpecialOfVariable(variable))
                return ConditionTest{*test, special};
        }
        const usize term = GetConditionTermLength(*condition);
        if (term == 0 || term >= condition->Rest().size())
            break;
        const auto next = IfrOp::At(condition->Rest().subspan(term));
        if (!next)
            break;
        condition = *next;
        variable = ConditionVariable(control, *condition);
    }
    return std::nullopt;
}

u16 GetConditionCompareValue(const SetupControlRecord& control, const SpecialControlRecord** special)
{
    const auto test = GetConditionQuestion(control, GetConditionQuestionVariable(control));
    if (!test)
        return NoCompareValue;
    if (special)
        *special = test->special;
    if (test->test.Is(IfrOpcode::EqIdVal)) {
        const auto eq = test->test.Read<EfiIfrEqIdVal>();
        return eq ? eq->value : NoCompareValue;
    }
    if (test->test.Is(IfrOpcode::EqIdValList)) {
        const Bytes values = test->test.Tail(sizeof(EfiIfrEqIdValList));
        if (values.size() < sizeof(u16))
            return NoCompareValue;
        u16 first;
        std::memcpy(&first, values.data(), sizeof(first));
        return first;
    }
    return NoCompareValue;
}

EFI_STATUS RefreshControlValue(const SetupControlRecord& control)
{
    const auto question = QuestionOpcodeOf(control);
    const SetupVariableRecord* record = VariableOf(control);
    if (!question || !record || Has(record->flags, VariableFlags::CacheOnly))
        return EFI_SUCCESS;
    const u16 offset = GetControlVarOffset(control);
    const ControlType type = ControlTypeOf(control.controlType);
    usize compared = 0;
    usize width = 0;
    if (type == ControlType::OrderedList) {
        const auto options = GetOneOfOptions(control);
        const auto valueType = GetOneOfValueType(control);
        if (options && valueType)
            compared = width = options->values.size() * valueType->size;
    } else {
        compared = GetQuestionWidth(*question);
        width = GetControlStorageWidth(control);
    }
    if (width == 0)
        return EFI_SUCCESS;

    auto fresh = Buffer::Allocate(width);
    if (!fresh)
        return EFI_SUCCESS;
    const u32 index = control.variableIndex;
    if (IsDirectVariable(index, *record)) {
        SetupVariableRecord& variable = VariableRecord(index);
        if (variable.attributes == VariableAttributes::None)
            variable.attributes = VariableAttributes::StoredForAll;
        const String name = VariableName(variable);
        const auto stored = ReadVariableAlloc({name.c_str(), variable.guid, variable.attributes});
        // A variable that is not there reads as zeros; one too short to hold the question gives nothing.
        if (stored && !stored->empty()) {
            if (offset + width > stored->size())
                return EFI_SUCCESS;
            CopyBytes(fresh->AsBytes(), stored->AsBytes().subspan(offset, width));
        }
    } else {
        if (offset + width > record->size)
            return EFI_SUCCESS;
        auto extracted = ExtractVariableConfig(*record, offset, static_cast<u32>(width));
        if (!extracted)
            return EFI_SUCCESS;
        CopyBytes(fresh->AsBytes(), extracted->AsBytes());
    }
    if (compared > width)
        return EFI_UNSUPPORTED;

    switch (type) {
    case ControlType::Date:
    case ControlType::Time: {
        const auto dateTime = question->Read<EfiIfrDateTime>();
        if (dateTime && (dateTime->flags & IfrDateTimeStorageMask) != 0)
            return EFI_SUCCESS;  // Kept by the clock, not by a variable.
        break;
    }
    case ControlType::OneOf:
    case ControlType::Checkbox:
    case ControlType::Numeric:
    case ControlType::Password:
    case ControlType::OrderedList:
    case ControlType::String:
        break;
    default:
        return EFI_UNSUPPORTED;
    }

    auto cached = Buffer::Allocate(compared);
    if (!cached)
        return EFI_SUCCESS;
    VariableCache().ReadValue(index, offset, cached->AsBytes());
    if (CompareBytes(cached->AsBytes(), fresh->AsBytes().first(compared)) != 0)
        VariableCache().Current().Write(index, offset, fresh->AsBytes());
    else if (Has(control.flags, ControlFlags::CallsDriver))
        RunQuestionCallback(control, control.questionId, IfrValueType::Number8, QuestionCallback::Retrieve);
    return EFI_SUCCESS;
}

namespace {

// The copies that GrowControlRecord made, which records point into.
std::vector<std::unique_ptr<IfrSource>>& GrownCopies()
{
    static constinit std::vector<std::unique_ptr<IfrSource>> copies;
    return copies;
}

constexpr usize GrowthReserve = 40;

}  // namespace

Result<MutableBytes> GrowControlRecord(u32 extraEntries, SetupControlRecord& control)
{
    const auto question = QuestionOpcodeOf(control);
    if (!question)
        return Error(EFI_NOT_FOUND);
    // The conditions before the question come along, when they lie in the same forms.
    const auto condition = ConditionOpcodeOf(control);
    usize span = 0;
    if (condition && condition->Address() < question->Address() &&
        condition->Rest().size() > static_cast<usize>(question->Address() - condition->Address()))
        span = static_cast<usize>(question->Address() - condition->Address());

    auto buffer =
        TRY(Buffer::Allocate(usize{extraEntries} * GrownOptionSize + span + GrowthReserve + question->Length()));
    if (span > 0)
        CopyBytes(buffer.AsBytes(), condition->Rest().first(span));
    CopyBytes(buffer.AsBytes().subspan(span), question->Data());
    u8* start = buffer.data();
    auto source = TRY(TryMake<IfrSource>(std::move(buffer)));
    GrownCopies().push_back(std::move(source));
    control.condition = span > 0 ? reinterpret_cast<u64>(start) : 0;
    control.question = reinterpret_cast<u64>(start + span);
    const Bytes view = GrownCopies().back()->View();
    return MutableBytes(start + span, view.size() - span);
}

void ReleaseGrownControlRecords()
{
    GrownCopies().clear();
}

void NotifyQuestionChanged(HiiHandle package, QuestionId question, const SpecialControlRecord& special)
{
    EfiHandle driver = nullptr;
    // A package list that no driver published has no one to tell.
    if (Failed(Hii().database->GetPackageListHandle(Hii().database, package, &driver)) || !driver)
        return;
    const auto access = HandleProtocol<EfiHiiConfigAccessProtocol>(driver);
    if (!access)
        return;
    EfiIfrTypeValue value{};
    value.number64 = reinterpret_cast<u64>(&special);
    BrowserActionRequest request = BrowserActionRequest::None;
    {
        const DriverCallFlag calling(DriverCalls().driverCallInProgress);
        (*access)->Callback(*access, BrowserAction::Changed, question, IfrValueType::Number64, &value, &request);
    }
    // What the driver changed in its forms meanwhile is taken now.
    FinishHiiUpdate();
}

namespace {

// Questions whose encoding differs from the rule of the two password records. No row is in use.
struct EncodedPasswordRow {
    Guid formSet;
    u32 questionId;
    bool encoded;
};
constexpr EncodedPasswordRow EncodedPasswordTable[] = {{}};

}  // namespace

bool IsEncodedPasswordQuestion(const SetupControlRecord& control)
{
    Guid formSet{};
    if (const auto page = PageOf(control.pageId); page && page->Record().formSetIndex < Lists().formSets.size())
        formSet = Lists().formSets[page->Record().formSetIndex].guid;
    for (const auto& row : EncodedPasswordTable) {
        if (row.questionId == control.questionId && row.formSet == formSet)
            return row.encoded;
    }
    return control.variableIndex == Variable::Passwords || control.variableIndex == Variable::SecondPasswords;
}

EFI_STATUS RouteActionConfig(const SetupControlRecord& control)
{
    const auto question = QuestionOpcodeOf(control);
    if (!question)
        return EFI_UNSUPPORTED;
    if (!question->Is(IfrOpcode::Action) || question->Length() != sizeof(EfiIfrAction))
        return EFI_SUCCESS;
    const auto action = question->Read<EfiIfrAction>();
    if (!action || action->questionConfig == 0 || action->questionConfig == NoString)
        return EFI_SUCCESS;
    const String config = LoadHiiString(control.package, action->questionConfig);
    if (config.empty())
        return EFI_SUCCESS;
    const DriverCallFlag calling(DriverCalls().driverCallInProgress);
    const char16_t* progress = nullptr;
    return Hii().configRouting->RouteConfig(Hii().configRouting, config.c_str(), &progress);
}
