#include "core/forms/ExpressionData.h"

#include <cstring>

#include "core/forms/ControlType.h"
#include "core/forms/FormLists.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/ValueExpression.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "core/variables/SetupData.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"
#include "uefi/DevicePathToText.h"
#include "uefi/HiiDatabase.h"
#include "uefi/UnicodeCollation.h"

namespace {

bool IsCheckRecord(const SetupControlRecord& record)
{
    const ControlType type = ControlTypeOf(record.controlType);
    return type == ControlType::InconsistentIf || type == ControlType::NoSubmitIf;
}

bool PageHasPackage(u32 page)
{
    const SetupLists& lists = OwnSetupData().Current();
    return page < lists.pages.size() && lists.pages[page].package != nullptr;
}

// The first record of the question that is not a check: on the page, else on the other pages of the same package.
const SetupControlRecord* FindQuestion(QuestionId question, u16 page)
{
    const SetupLists& lists = OwnSetupData().Current();
    const auto onPage = [&](u32 index) -> const SetupControlRecord* {
        const SetupPage each = lists.Page(index);
        for (u32 i = 0; i < each.ControlCount(); ++i) {
            const SetupControlRecord& record = each.Control(i);
            if (record.questionId == question && !IsCheckRecord(record) && record.question != 0)
                return &record;
        }
        return nullptr;
    };
    if (const auto* record = onPage(page))
        return record;
    const HiiHandle package = lists.pages[page].package;
    for (u32 index = 0; index < lists.pages.size(); ++index)
        if (index != page && lists.pages[index].package == package)
            if (const auto* record = onPage(index))
                return record;
    return nullptr;
}

String TextIn(Bytes bytes)
{
    String text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text.substr(0, text.find(u'\0'));
}

bool ScopeHoldsThis(const IfrOp& check)
{
    bool found = false;
    WalkScope(check, [&](const IfrOp& op, usize) {
        found = op.Is(IfrOpcode::This);
        return !found;
    });
    return found;
}

Result<String> Collated(StringView text,
                        void (EFIAPI* EfiUnicodeCollationProtocol::*convert)(EfiUnicodeCollationProtocol*, char16_t*))
{
    auto* collation = TRY(LocateUnicodeCollation());
    String copy(text);
    (collation->*convert)(collation, copy.data());
    return String(copy.c_str());
}

}  // namespace

Result<StringId> SetupExpressionEnvironment::TextId(HiiHandle package, const String& text)
{
    for (const MadeText& made : made_)
        if (made.package == package && made.text == text)
            return made.id;
    const StringId id = TRY(NewStringAllLanguages(package, text));
    made_.push_back({package, text, id});
    return id;
}

Result<ExpressionValue> SetupExpressionEnvironment::ValueOf(const SetupControlRecord& record,
                                                            const SetupControlRecord* check)
{
    const auto op = QuestionOpcodeOf(record);
    if (!op)
        return ExpressionValue::Number(0);
    const u16 offset = Questions().VarOffset(record);
    if (offset == NoQuestionOffset)
        return ExpressionValue::Number(0);
    const u16 width = GetQuestionWidth(*op);
    if (op->Is(IfrOpcode::String)) {
        auto text = TRY(Buffer::Allocate(width));
        TRY(VariableCache().ReadValue(record.variableIndex, offset, text.AsBytes()));
        const String value = TextIn(text.AsBytes());
        // Under a check, an empty string has not been entered yet.
        if (check && value.empty())
            return Error(EFI_NOT_STARTED);
        return ExpressionValue::String(TRY(TextId(record.package, value)));
    }
    u64 number = 0;
    TRY(VariableCache().ReadValue(record.variableIndex, offset,
                                  MutableBytesOf(number).first(std::min<usize>(width, sizeof(number)))));
    return ExpressionValue::Number(number,
                                   op->Is(IfrOpcode::Checkbox) ? IfrValueType::Boolean : IfrValueType::Number64);
}

EFI_STATUS SetupExpressionEnvironment::GetQuestionValue(QuestionId question, u16 page, const u8* check,
                                                        ExpressionValue& value)
{
    if (!PageHasPackage(page))
        return EFI_NOT_FOUND;
    const SetupPage onPage = OwnSetupData().Current().Page(page);
    // The check itself asks for the value that it checks: the question that it stands behind.
    if (check) {
        const SetupControlRecord* owner = nullptr;
        for (u32 i = 0; i < onPage.ControlCount(); ++i) {
            const SetupControlRecord& record = onPage.Control(i);
            if (!IsCheckRecord(record)) {
                owner = &record;
                continue;
            }
            if (record.questionId != question || record.condition != reinterpret_cast<u64>(check))
                continue;
            const auto checkOp = IfrOpAt(check);
            if (!checkOp || !ScopeHoldsThis(*checkOp))
                return EFI_UNSUPPORTED;
            if (!owner)
                return EFI_SUCCESS;
            value = TRY(ValueOf(*owner, &record));
            return EFI_SUCCESS;
        }
    }
    if (const auto* record = FindQuestion(question, page))
        value = TRY(ValueOf(*record, nullptr));
    return EFI_SUCCESS;
}

EFI_STATUS SetupExpressionEnvironment::SetQuestionValue(QuestionId question, u16 page, const ExpressionValue& value)
{
    if (!PageHasPackage(page))
        return EFI_NOT_FOUND;
    const auto* record = FindQuestion(question, page);
    if (!record)
        return EFI_SUCCESS;
    const auto op = QuestionOpcodeOf(*record);
    const u16 offset = Questions().VarOffset(*record);
    if (!op || offset == NoQuestionOffset)
        return EFI_SUCCESS;
    const u64 number = value.AsNumber();
    return VariableCache().WriteValue(record->variableIndex, offset,
                                      BytesOf(number).first(std::min<usize>(GetQuestionWidth(*op), sizeof(number))));
}

std::optional<String> SetupExpressionEnvironment::Text(StringId id)
{
    if (id == 0)
        return std::nullopt;
    return FindHiiString(package_, id);
}

Result<StringId> SetupExpressionEnvironment::NewString(const String& text)
{
    return TextId(package_, text);
}

Result<String> SetupExpressionEnvironment::ToLower(StringView text)
{
    return Collated(text, &EfiUnicodeCollationProtocol::StrLwr);
}

Result<String> SetupExpressionEnvironment::ToUpper(StringView text)
{
    return Collated(text, &EfiUnicodeCollationProtocol::StrUpr);
}

Result<bool> SetupExpressionEnvironment::Match(StringView text, StringView pattern)
{
    auto* collation = TRY(LocateUnicodeCollation());
    const String a(text);
    const String b(pattern);
    return collation->MetaiMatch(collation, a.c_str(), b.c_str());
}

Result<u16> SetupExpressionEnvironment::FindPageByFormSetGuid(const Guid& formSet)
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 0; index < lists.pages.size(); ++index) {
        const SetupPageRecord& page = lists.pages[index];
        if (page.package && page.formSetIndex < lists.formSets.size() &&
            lists.formSets[page.formSetIndex].guid == formSet)
            return page.pageId;
    }
    return Error(EFI_INVALID_PARAMETER);
}

std::vector<u16> SetupExpressionEnvironment::FindPagesByDevicePath(StringView devicePath)
{
    const SetupLists& lists = OwnSetupData().Current();
    std::vector<u16> found;
    for (u32 index = 0; index < lists.pages.size(); ++index) {
        const SetupPageRecord& page = lists.pages[index];
        if (!page.package || page.package == PlaceholderPage || page.parentPageId != 0)
            continue;
        if (GetDriverDevicePathText(page.package) == devicePath)
            found.push_back(page.pageId);
    }
    return found;
}

std::optional<IfrOp> SetupExpressionEnvironment::FindRule(u8 rule, u16 page)
{
    if (!PageHasPackage(page))
        return std::nullopt;
    const SetupPage onPage = OwnSetupData().Current().Page(page);
    for (u32 i = 0; i < onPage.ControlCount(); ++i) {
        const SetupControlRecord& record = onPage.Control(i);
        if (ControlTypeOf(record.controlType) == ControlType::Rule && record.questionId == rule) {
            auto op = IfrOpAt(record.condition);
            return op ? std::optional(*op) : std::nullopt;
        }
    }
    return std::nullopt;
}

SetupExpressionEnvironment& SetupExpressions()
{
    static SetupExpressionEnvironment environment;
    return environment;
}

ExpressionEvaluator& SetupEvaluator()
{
    static ExpressionEvaluator evaluator(SetupExpressions());
    return evaluator;
}

std::optional<String> GetDriverDevicePathText(HiiHandle package)
{
    EfiHandle driver = nullptr;
    if (Hii().database->GetPackageListHandle(Hii().database, package, &driver) != EFI_SUCCESS)
        return std::nullopt;
    const auto* path = FindProtocol<EfiDevicePath>(driver);
    auto* toText = FindProtocol<EfiDevicePathToTextProtocol>();
    if (!path || !toText)
        return std::nullopt;
    const PoolPtr<char16_t> text(toText->ConvertDevicePathToText(path, false, false));
    if (!text)
        return std::nullopt;
    return String(text.get());
}

void MapFormValues(const SetupControlRecord& control)
{
    if (!Has(control.flags, ControlFlags::ValueFromFormMap))
        return;
    const auto question = QuestionOpcodeOf(control);
    if (!question)
        return;
    SetupExpressionEnvironment& environment = SetupExpressions();
    environment.UseContext({.page = control.pageId, .question = control.questionId, .package = control.package});
    WalkScope(*question, [&](const IfrOp& op, usize depth) {
        if (depth != 1)
            return true;
        const auto next = op.Next();
        if (!next)
            return false;
        // A READ or a WRITE holds its expression in its scope, up to its END; a DEFAULT's is the VALUE behind it.
        const IfrOp& expression = op.OpensScope() ? op : *next;
        if (op.Is(IfrOpcode::Read)) {
            const auto value = EvaluateValueExpression(expression, control, environment);
            if (value && value->type != IfrValueType::Undefined)
                environment.SetQuestionValue(control.questionId, control.pageId, *value);
        } else if (op.Is(IfrOpcode::Write)) {
            static_cast<void>(EvaluateValueExpression(expression, control, environment));
        } else if (op.Is(IfrOpcode::Default) && next->Is(IfrOpcode::Value)) {
            static_cast<void>(EvaluateValueExpression(*next, control, environment));
        }
        return true;
    });
}

ConditionState EvaluateOptionCondition(const SetupControlRecord& control, const IfrOp& condition, const IfrOp& option)
{
    // An option has no access bits and maps no value: only the conditions around it count.
    const ExpressionContext context{.page = control.pageId, .question = control.questionId, .package = control.package};
    return EvaluateConditionChain(SetupEvaluator(), context, condition, option.Address());
}

namespace {

constinit ControlStateFilter controlStateFilter = nullptr;

}  // namespace

ConditionState EvaluateControlCondition(const SetupControlRecord& control)
{
    MapFormValues(control);
    const ConditionState state = EvaluateControlCondition(SetupEvaluator(), control, CurrentAccessLevel());
    return controlStateFilter ? controlStateFilter(state, control) : state;
}

void SetControlStateFilter(ControlStateFilter filter)
{
    controlStateFilter = filter;
}

namespace {

// The first page whose driver has that device path; the referring page when none has.
u16 PageByDevicePath(HiiHandle package, StringId pathId, u16 referring)
{
    if (pathId == 0 || pathId == NoString)
        return referring;
    const auto path = FindHiiString(package, pathId);
    if (!path || path->empty())
        return referring;
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 0; index < lists.pages.size(); ++index) {
        const SetupPageRecord& page = lists.pages[index];
        if (page.package && page.package != PlaceholderPage && GetDriverDevicePathText(page.package) == *path)
            return page.pageId;
    }
    return referring;
}

bool PageHasQuestion(u16 page, QuestionId question)
{
    const SetupLists& lists = OwnSetupData().Current();
    if (page >= lists.pages.size())
        return false;
    const SetupPage onPage = lists.Page(page);
    for (u32 i = 0; i < onPage.ControlCount(); ++i)
        if (onPage.Control(i).questionId == question)
            return true;
    return false;
}

}  // namespace

Result<u16> FindPageByFormSet(const Guid& formSet, FormId form)
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 0; index < lists.pages.size(); ++index) {
        const SetupPageRecord& page = lists.pages[index];
        if (page.package && page.formId == form && page.formSetIndex < lists.formSets.size() &&
            lists.formSets[page.formSetIndex].guid == formSet)
            return page.pageId;
    }
    return Error(EFI_INVALID_PARAMETER);
}

EFI_STATUS ResolveRefTarget(u16 referring, SetupControlRecord& control)
{
    const auto op = QuestionOpcodeOf(control);
    if (!control.package || !op || !op->Is(IfrOpcode::Ref))
        return EFI_INVALID_PARAMETER;
    SetupLists& lists = OwnSetupData().Current();
    const usize length = op->Length();
    constexpr usize WithQuestion = 17;
    constexpr usize WithFormSet = 33;
    constexpr usize WithDevicePath = 35;
    constexpr usize ByValue = 13;

    if (length == ByValue) {
        constexpr u16 ReferenceWidth = sizeof(EfiHiiReference);
        if (control.valueWidth != ReferenceWidth)
            return EFI_SUCCESS;
        EfiHiiReference target;
        std::memcpy(&target, reinterpret_cast<const u8*>(&control) + sizeof(SetupControlRecord) + ReferenceWidth,
                    sizeof(target));
        u16 page = referring;
        if (target.devicePath != 0)
            page = PageByDevicePath(control.package, target.devicePath, referring);
        else if (target.formSetGuid != Guid{})
            page = FindPageByFormSet(target.formSetGuid, target.formId).value_or(referring);
        if (PageHasQuestion(page, target.questionId)) {
            control.refPageIndex = page;
            control.refQuestionId = target.questionId;
        } else {
            control.refPageIndex = referring;
        }
        return EFI_SUCCESS;
    }
    if (length < WithQuestion)
        return EFI_SUCCESS;
    // The longer forms add fields at the end; those that this one lacks stay zero.
    EfiIfrRef4 fields{};
    std::memcpy(static_cast<void*>(&fields), op->Address(), std::min(length, sizeof(fields)));
    control.refQuestionId = fields.questionId;
    if (length < WithFormSet)
        return EFI_SUCCESS;

    bool found = false;
    if (fields.formSetId != Guid{}) {
        if (const auto page = FindPageByFormSet(fields.formSetId, fields.formId)) {
            control.refPageIndex = *page;
            found = true;
            // The form set that the reference leads into returns to the page that it came from.
            for (u32 index = 0; index < lists.pages.size(); ++index)
                if (lists.pages[index].pageId == *page) {
                    lists.pages[index].parentPageId = referring;
                    break;
                }
        }
    }
    if (length < WithDevicePath) {
        if (!found && referring < lists.pages.size()) {
            const u16 formSetIndex = lists.pages[referring].formSetIndex;
            if (formSetIndex < lists.formSets.size())
                if (const auto page = FindPageByFormSet(lists.formSets[formSetIndex].guid, fields.formId))
                    control.refPageIndex = *page;
        }
        return EFI_SUCCESS;
    }
    control.refPageIndex = PageByDevicePath(control.package, fields.devicePath, referring);
    return EFI_SUCCESS;
}
