#include "core/forms/IfrParser.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/VarStores.h"
#include "core/support/ByteReader.h"
#include "core/support/HiiStrings.h"
#include "uefi/HiiDatabase.h"

namespace {

// An ACTION under a SUPPRESS_IF that tests for this value asks to be refreshed.
constexpr u16 RefreshedActionValue = 11;
// A question's refresh count, which its page counts down, is a byte: a REFRESH opcode's seconds times this, and this
// once for a date or time that the clock keeps.
constexpr u8 RefreshCountsPerSecond = 5;
constexpr i32 MaxRefreshCount = 0xFF;
// A default store id that is read as the manufacturing one, beside the standard's own.
constexpr u16 ManufacturingDefaultAlias = 0x20;
// The low two bits of a form set's flags count the class GUIDs that follow it.
constexpr u8 FormSetClassCountMask = 0x03;
// A default's value is read into room for the widest.
constexpr usize WidestValue = sizeof(u64);

bool IsConditionOpcode(IfrOpcode opcode)
{
    switch (opcode) {
    case IfrOpcode::SuppressIf:
    case IfrOpcode::GrayoutIf:
    case IfrOpcode::DisableIf:
    case IfrOpcode::NoSubmitIf:
    case IfrOpcode::InconsistentIf:
        return true;
    default:
        return false;
    }
}

std::optional<ControlType> ControlTypeOfOpcode(IfrOpcode opcode)
{
    switch (opcode) {
    case IfrOpcode::Subtitle:
        return ControlType::Subtitle;
    case IfrOpcode::Text:
        return ControlType::Text;
    case IfrOpcode::OneOf:
        return ControlType::OneOf;
    case IfrOpcode::Checkbox:
        return ControlType::Checkbox;
    case IfrOpcode::Numeric:
        return ControlType::Numeric;
    case IfrOpcode::Password:
        return ControlType::Password;
    case IfrOpcode::Locked:
    case IfrOpcode::ModalTag:
        return ControlType::None;
    case IfrOpcode::Action:
        return ControlType::Action;
    case IfrOpcode::ResetButton:
        return ControlType::ResetButton;
    case IfrOpcode::Ref:
        return ControlType::Reference;
    case IfrOpcode::NoSubmitIf:
        return ControlType::NoSubmitIf;
    case IfrOpcode::InconsistentIf:
        return ControlType::InconsistentIf;
    case IfrOpcode::Rule:
        return ControlType::Rule;
    case IfrOpcode::Date:
        return ControlType::Date;
    case IfrOpcode::Time:
        return ControlType::Time;
    case IfrOpcode::String:
        return ControlType::String;
    case IfrOpcode::OrderedList:
        return ControlType::OrderedList;
    default:
        return std::nullopt;
    }
}

// The questions that keep a value of their own.
bool StoresValue(IfrOpcode opcode)
{
    switch (opcode) {
    case IfrOpcode::OneOf:
    case IfrOpcode::Checkbox:
    case IfrOpcode::Numeric:
    case IfrOpcode::Password:
    case IfrOpcode::String:
    case IfrOpcode::Date:
    case IfrOpcode::Time:
    case IfrOpcode::OrderedList:
        return true;
    default:
        return false;
    }
}

// Whether anything in the scope of `op`, `op` itself left out, satisfies `test`.
template <typename Test>
bool ScopeHolds(const IfrOp& op, Test&& test)
{
    bool found = false;
    WalkScope(op, [&](const IfrOp& inner, usize depth) {
        found = depth > 0 && test(inner);
        return !found;
    });
    return found;
}

// The bytes of a value: the first `width` of the field, zero-filled where the opcode ends early.
std::vector<u8> ValueBytes(Bytes field, usize width)
{
    std::vector<u8> bytes(width);
    CopyBytes(bytes, field.first(std::min(field.size(), width)));
    return bytes;
}

struct Converted {
    u16 width = 0;
    std::vector<u8> bytes;
};

// An IFR typed value, as an option or a default holds it. Buffers and references get the width that the caller
// gives; a value of type OTHER is a constant in a VALUE opcode inside the default's scope. A VALUE whose constant
// is only the first term of a longer expression has no constant value: its default is evaluated.
Converted ConvertIfrValue(IfrValueType type, Bytes value, u16 givenWidth, const IfrOp& op)
{
    switch (type) {
    case IfrValueType::Number8:
    case IfrValueType::Boolean:
    case IfrValueType::Number16:
    case IfrValueType::String:
    case IfrValueType::Number32:
    case IfrValueType::Date:
    case IfrValueType::Number64:
    case IfrValueType::Time: {
        const u8 width = IfrValueWidth(type);
        return {width, ValueBytes(value, width)};
    }
    case IfrValueType::Buffer:
    case IfrValueType::Reference:
        return {givenWidth, ValueBytes(value, givenWidth)};
    case IfrValueType::Other: {
        if (!op.OpensScope())
            return {};
        const auto inner = op.Next();
        if (!inner || !inner->Is(IfrOpcode::Value) || !inner->OpensScope())
            return {};
        const auto constant = inner->Next();
        if (!constant)
            return {};
        u8 width = 0;
        switch (constant->Opcode()) {
        case IfrOpcode::Uint8:
            width = 1;
            break;
        case IfrOpcode::Uint16:
            width = 2;
            break;
        case IfrOpcode::Uint32:
            width = 4;
            break;
        case IfrOpcode::Uint64:
            width = 8;
            break;
        default:
            return {};
        }
        if (constant->Length() < sizeof(EfiIfrOpHeader) + width)
            return {};
        if (const auto end = constant->Next(); !end || !end->Is(IfrOpcode::End))
            return {};
        return {width, ValueBytes(constant->Tail(sizeof(EfiIfrOpHeader)), width)};
    }
    default:
        return {};
    }
}

void StoreFirstBytes(std::vector<u8>& to, const std::vector<u8>& from)
{
    if (to.size() < from.size())
        to.resize(from.size());
    std::ranges::copy(from, to.begin());
}

}  // namespace

ControlType CheckboxControlType(const IfrOp& checkbox)
{
    const bool variant = ScopeHolds(checkbox, [](const IfrOp& inner) {
        const auto guid = inner.Read<EfiIfrGuid>();
        return inner.Is(IfrOpcode::GuidOp) && guid && guid->guid == CheckboxVariantGuid;
    });
    return variant ? ControlType::CheckboxVariant : ControlType::Checkbox;
}

bool IsSetupFormSet(const IfrOp& formSet)
{
    const auto head = formSet.Read<EfiIfrFormSet>();
    if (!head || (head->flags & FormSetClassCountMask) == 0)
        return false;
    Guid first;
    const Bytes classes = formSet.Tail(sizeof(EfiIfrFormSet));
    if (classes.size() < sizeof(first))
        return false;
    std::memcpy(&first, classes.data(), sizeof(first));
    return first == PlatformSetupFormSetGuid || first == DriverHealthFormSetGuid;
}

// Question refresh events.

EFI_STATUS QuestionRefreshTable::Register(const SetupControlRecord& control, const Guid& group)
{
    auto copy = TRY(TryMake<SetupControlRecord>(control));
    SetupControlRecord* head = copy.get();
    Event event = TRY(Event::CreateInGroup(group, [head] { RefreshEventNotify(*head); }));
    entries_.push_back({std::move(copy), std::move(event)});
    return EFI_SUCCESS;
}

void QuestionRefreshTable::Close(const SetupControlRecord& control)
{
    std::erase_if(entries_, [&](const Entry& entry) {
        return entry.control->package == control.package && entry.control->question == control.question &&
               entry.control->condition == control.condition;
    });
}

QuestionRefreshTable& QuestionRefreshEvents()
{
    static constinit QuestionRefreshTable table;
    return table;
}

// The form-id map.

std::optional<usize> FormParser::FormRowOf(FormId form) const
{
    const auto at = std::ranges::lower_bound(rowsByFormId_, form, {}, &std::pair<FormId, u32>::first);
    if (at == rowsByFormId_.end() || at->first != form)
        return std::nullopt;
    return at->second;
}

void FormParser::AddFormRow(const FormIdRow& row)
{
    const auto at = std::ranges::lower_bound(rowsByFormId_, row.formId, {}, &std::pair<FormId, u32>::first);
    rowsByFormId_.insert(at, {row.formId, static_cast<u32>(formIds_.size())});
    formIds_.push_back(row);
}

void FormParser::ClearFormIdMap()
{
    formIds_.clear();
    rowsByFormId_.clear();
}

EFI_STATUS FormParser::BuildFormIdMap(const IfrOp& formSet, u16 firstPage)
{
    ClearFormIdMap();
    const auto head = formSet.Read<EfiIfrFormSet>();
    const Guid own = head ? head->guid : Guid{};
    // A REF into another form set says nothing about the forms of this one.
    const auto refFormId = [&](const IfrOp& op) -> std::optional<FormId> {
        const auto ref = op.Read<EfiIfrRef>();
        if (!ref)
            return std::nullopt;
        if (op.Length() >= offsetof(EfiIfrRef4, devicePath)) {
            Guid target{};
            std::memcpy(&target, op.Data().data() + offsetof(EfiIfrRef4, formSetId), sizeof(target));
            if (target != Guid{} && target != own)
                return std::nullopt;
        }
        return FormId{ref->formId};
    };

    u16 page = firstPage;
    std::optional<FormId> rootForm;
    FormId currentForm = 0;
    const EFI_STATUS walked = WalkScope(formSet, [&](const IfrOp& op, usize) {
        if (op.Is(IfrOpcode::Form) || op.Is(IfrOpcode::FormMap)) {
            const auto form = op.Read<EfiIfrFormMap>();
            if (!form)
                return true;
            currentForm = form->formId;
            if (const auto row = FormRowOf(form->formId)) {
                formIds_[*row].page = page;
            } else {
                const u16 parent = rootForm ? formIds_.front().page : 0;
                AddFormRow({form->formId, parent, page});
            }
            if (!rootForm)
                rootForm = form->formId;
            ++page;
        } else if (op.Is(IfrOpcode::Ref) && rootForm) {
            auto target = refFormId(op);
            if (!target)
                return true;
            // A REF to form 0 stays on the form that holds it.
            if (*target == 0)
                target = currentForm;
            const u16 holder = static_cast<u16>(page - 1);
            if (const auto row = FormRowOf(*target)) {
                if (*target != *rootForm && formIds_[*row].page != holder)
                    formIds_[*row].parentPage = holder;
            } else {
                AddFormRow({*target, holder, 0});
            }
        }
        return true;
    });
    if (!rootForm)
        return walked;
    BreakParentLoops(page);
    return walked;
}

// A chain of parents that loops is cut, and the form at which the walk that found the loop began hangs under the
// root form. Pages whose chain is known to end are not walked again, so a long chain of forms costs its length once.
void FormParser::BreakParentLoops(u16 pageCount)
{
    constexpr u32 NoRow = ~u32{0};
    const u16 rootPage = formIds_.front().page;
    std::vector<u32> firstRowOf(pageCount, NoRow);
    for (u32 index = 0; index < formIds_.size(); ++index)
        if (formIds_[index].page < pageCount && firstRowOf[formIds_[index].page] == NoRow)
            firstRowOf[formIds_[index].page] = index;
    std::vector<u32> walkOf(pageCount, NoRow);
    std::vector<bool> ends(pageCount, false);
    std::vector<u16> passed;
    for (u32 index = 0; index < formIds_.size(); ++index) {
        const FormIdRow& row = formIds_[index];
        if (row.parentPage == 0 || row.page >= pageCount)
            continue;
        passed.assign(1, row.page);
        walkOf[row.page] = index;
        bool ended = true;
        for (u16 parent = row.parentPage; parent != 0 && parent != rootPage;) {
            if (parent >= pageCount || ends[parent])
                break;
            if (walkOf[parent] == index) {
                if (firstRowOf[row.page] != NoRow)
                    formIds_[firstRowOf[row.page]].parentPage = rootPage;
                ended = false;
                break;
            }
            walkOf[parent] = index;
            passed.push_back(parent);
            if (firstRowOf[parent] == NoRow)
                break;
            parent = formIds_[firstRowOf[parent]].parentPage;
        }
        if (ended)
            for (const u16 each : passed)
                if (firstRowOf[each] != NoRow && (each != row.page || firstRowOf[each] == index))
                    ends[each] = true;
    }
}

u16 FormParser::LookupFormPage(FormId form) const
{
    const auto row = FormRowOf(form);
    return row ? formIds_[*row].page : 0;
}

// The defaults and flags of a question, from the opcodes of its scope.
struct FormParser::ExtraDefault {
    u16 store;
    std::vector<u8> value;
};

struct FormParser::Defaults {
    u16 width = 0;
    std::vector<u8> manufacturing = std::vector<u8>(WidestValue);
    std::vector<u8> standard = std::vector<u8>(WidestValue);
    std::vector<ExtraDefault> extras;
    ControlFlags flags = ControlFlags::None;
    std::optional<u32> variable;
    bool hasChecks = false;
    std::optional<Guid> refreshGroup;
};

// The opcodes of one form, or of a question's scope when its checks are parsed again.
class FormParser::Body {
public:
    Body(FormParser& parser, PageBuilder& page, Bytes package, bool useFormSetCondition, bool reparse)
        : parser_(parser), page_(page), package_(package), useFormSetCondition_(useFormSetCondition), reparse_(reparse)
    {
    }

    // The bytes consumed, up to and including the END of the form; all of them when they ran out or a record
    // could not be stored.
    usize Run(Bytes opcodes);

private:
    const u8* ConditionPointer() const
    {
        if (useFormSetCondition_ && parser_.formSetCondition_)
            return parser_.formSetCondition_;
        return running_;
    }
    std::optional<IfrOp> OpAt(u64 address) const;
    Defaults ReadQuestionDetails(const IfrOp& op, const u8* condition);
    // False when the record could not be stored, which ends the form.
    bool MakeRecord(const IfrOp& op, ControlType type);
    // Where the skip of the scope of `op` stops: at the END that closes it.
    std::optional<usize> SkipScope(Bytes opcodes, usize at);

    FormParser& parser_;
    PageBuilder& page_;
    Bytes package_;
    bool useFormSetCondition_;
    bool reparse_;
    bool locked_ = false;
    usize conditionDepth_ = 0;
    const u8* running_ = nullptr;
    u32 skipped_ = 0;
    bool checksToParse_ = false;
    std::vector<IfrOpcode> scopes_;
};

std::optional<IfrOp> FormParser::Body::OpAt(u64 address) const
{
    const auto* at = reinterpret_cast<const u8*>(address);
    if (at < package_.data() || at >= package_.data() + package_.size())
        return std::nullopt;
    const auto op = IfrOp::At(package_.subspan(static_cast<usize>(at - package_.data())));
    return op ? std::optional(*op) : std::nullopt;
}

FormParser::Defaults FormParser::Body::ReadQuestionDetails(const IfrOp& question, const u8* condition)
{
    Defaults details;
    u16 naturalWidth = 0;
    u8 questionFlags = 0;
    u8 refreshCount = 0;
    const auto bind = [&](const IfrOp& op) {
        const auto header = QuestionHeader(op);
        if (!header)
            return;
        questionFlags = std::to_underlying(header->flags);
        if (const auto index = parser_.stores_->Bind(header->varStoreId, op))
            details.variable = *index;
    };
    const auto convertInto = [&](std::vector<u8>& buffer, const Converted& value) {
        StoreFirstBytes(buffer, value.bytes);
        details.width = value.width;
    };
    const auto afterConversion = [&](IfrValueType type, const Converted& value) {
        if (value.width == 0 && type == IfrValueType::Other)
            details.flags = details.flags | ControlFlags::DefaultFromExpression;
        else if (naturalWidth != 0)
            details.width = naturalWidth;
    };
    // A default of a text question is its text, in the question's width.
    const auto textOf = [&](const Converted& value) {
        if (!question.Is(IfrOpcode::String) && !question.Is(IfrOpcode::Password))
            return value;
        StringId id;
        std::memcpy(&id, value.bytes.data(), sizeof(id));
        const String text = LoadHiiString(parser_.package_, id);
        Converted converted{naturalWidth, std::vector<u8>(naturalWidth)};
        CopyBytes(converted.bytes, ElementBytes(text));
        return converted;
    };

    WalkScope(question, [&](const IfrOp& op, usize) {
        switch (op.Opcode()) {
        case IfrOpcode::OneOf:
        case IfrOpcode::Numeric:
            bind(op);
            naturalWidth = GetQuestionWidth(op);
            if (op.Is(IfrOpcode::Numeric))
                refreshCount = 0;
            break;
        case IfrOpcode::Checkbox: {
            bind(op);
            const auto checkbox = op.Read<EfiIfrCheckbox>();
            const auto flags = checkbox ? checkbox->flags : IfrCheckboxFlags::None;
            if ((flags & IfrCheckboxFlags::Default) != IfrCheckboxFlags::None)
                details.standard[0] = 1;
            if ((flags & IfrCheckboxFlags::DefaultManufacturing) != IfrCheckboxFlags::None)
                details.manufacturing[0] = 1;
            // Without a default flag or a DEFAULT, a checkbox's default is off, not absent.
            details.width = 1;
            naturalWidth = 1;
            refreshCount = 0;
            break;
        }
        case IfrOpcode::Password:
        case IfrOpcode::String:
            bind(op);
            naturalWidth = GetQuestionWidth(op);
            break;
        case IfrOpcode::Action:
            bind(op);
            if (condition) {
                if (const auto suppressIf = OpAt(reinterpret_cast<u64>(condition));
                    suppressIf && GetSuppressIfValue(*suppressIf, op) == RefreshedActionValue)
                    refreshCount = 1;
            }
            break;
        case IfrOpcode::Ref:
            if (const auto header = QuestionHeader(op))
                questionFlags = std::to_underlying(header->flags);
            break;
        case IfrOpcode::Date:
        case IfrOpcode::Time: {
            bind(op);
            const auto dateTime = op.Read<EfiIfrDateTime>();
            if (dateTime && (dateTime->flags & IfrDateTimeStorageMask) == std::to_underlying(IfrDateTimeStorage::Time))
                refreshCount = RefreshCountsPerSecond;
            break;
        }
        case IfrOpcode::OrderedList:
            bind(op);
            naturalWidth = GetQuestionWidth(op);
            break;
        case IfrOpcode::Locked:
            questionFlags |= std::to_underlying(IfrQuestionFlags::ReadOnly);
            break;
        case IfrOpcode::OneOfOption: {
            const auto option = op.Read<EfiIfrOneOfOptionHead>();
            if (!option)
                break;
            const auto flags = option->flags;
            if ((flags & (IfrOptionFlags::Default | IfrOptionFlags::DefaultManufacturing)) == IfrOptionFlags::None)
                break;
            const Converted value = ConvertIfrValue(option->type, op.Tail(sizeof(EfiIfrOneOfOptionHead)), 0, op);
            if ((flags & IfrOptionFlags::Default) != IfrOptionFlags::None)
                convertInto(details.standard, value);
            if ((flags & IfrOptionFlags::DefaultManufacturing) != IfrOptionFlags::None)
                convertInto(details.manufacturing, value);
            afterConversion(option->type, value);
            break;
        }
        case IfrOpcode::Default: {
            const auto head = op.Read<EfiIfrDefaultHead>();
            if (!head)
                break;
            const IfrValueType type = head->type;
            u16 width = 0;
            if (type == IfrValueType::Buffer)
                width = static_cast<u16>(op.Length() - sizeof(EfiIfrDefaultHead));
            else if (type == IfrValueType::Reference)
                width = IfrValueWidth(IfrValueType::Reference);
            if (op.OpensScope() && std::to_underlying(type) >= std::to_underlying(IfrValueType::Reference)) {
                details.flags = details.flags | ControlFlags::DefaultFromExpression;
                break;
            }
            Converted value = ConvertIfrValue(type, op.Tail(sizeof(EfiIfrDefaultHead)), width, op);
            if (type == IfrValueType::String && value.width != 0)
                value = textOf(value);
            if (head->defaultId == IfrDefaultStandard)
                convertInto(details.standard, value);
            else if (head->defaultId == IfrDefaultManufacturing || head->defaultId == ManufacturingDefaultAlias)
                convertInto(details.manufacturing, value);
            details.extras.push_back({head->defaultId, value.bytes});
            afterConversion(type, value);
            break;
        }
        case IfrOpcode::NoSubmitIf:
        case IfrOpcode::InconsistentIf:
            if (!reparse_)
                details.hasChecks = true;
            break;
        case IfrOpcode::Refresh:
            if (const auto refresh = op.Read<EfiIfrRefresh>())
                refreshCount =
                    static_cast<u8>(std::min(refresh->refreshInterval * RefreshCountsPerSecond, MaxRefreshCount));
            break;
        case IfrOpcode::RefreshId:
            if (const auto refresh = op.Read<EfiIfrRefreshId>()) {
                details.refreshGroup = refresh->refreshEventGroupId;
                details.flags = details.flags | ControlFlags::Refreshed;
            }
            break;
        default:
            break;
        }
        return true;
    });

    const auto has = [&](IfrQuestionFlags flag) { return (questionFlags & std::to_underlying(flag)) != 0; };
    if (has(IfrQuestionFlags::ReadOnly))
        details.flags = details.flags | ControlFlags::Locked;
    if (has(IfrQuestionFlags::Callback))
        details.flags = details.flags | ControlFlags::CallsDriver;
    if (has(IfrQuestionFlags::ResetRequired))
        details.flags = details.flags | ControlFlags::ResetRequired;
    details.flags = details.flags | static_cast<ControlFlags>(u32{refreshCount} << RefreshCountShift);

    // A store without a name takes the one that its question gives.
    if (details.variable && *details.variable != 0) {
        SetupVariableRecord& variable = parser_.lists_.Variable(*details.variable);
        const auto header = QuestionHeader(question);
        if (variable.flags != VariableFlags::None && VariableName(variable).empty() && header) {
            const String name = LoadHiiString(parser_.package_, header->varStoreInfo);
            if (!name.empty())
                SetVariableName(variable, name);
        }
    }
    return details;
}

bool FormParser::Body::MakeRecord(const IfrOp& op, ControlType type)
{
    const bool isCheck = op.Is(IfrOpcode::NoSubmitIf) || op.Is(IfrOpcode::InconsistentIf);
    const u8* condition = ConditionPointer();
    // A heading's scope holds the statements under it, which are records of their own: it takes nothing from them.
    Defaults details = op.Is(IfrOpcode::Subtitle) ? Defaults{} : ReadQuestionDetails(op, condition);

    SetupControlRecord head{};
    head.package = parser_.package_;
    head.controlType = std::to_underlying(type);
    head.pageId = page_.Head().pageId;
    head.refPageIndex = NoPage;
    head.flags = ControlFlags::Valid | details.flags;
    if (locked_)
        head.flags = head.flags | ControlFlags::Locked;
    head.opcodeCount = skipped_;
    head.question = isCheck ? 0 : AddressOf(op);
    head.condition = reinterpret_cast<u64>(condition);

    if (const auto header = QuestionHeader(op)) {
        head.questionId = header->questionId;
        head.help = header->statement.help;
        head.prompt = header->statement.prompt;
    } else if (op.Is(IfrOpcode::ResetButton)) {
        if (const auto button = op.Read<EfiIfrResetButton>()) {
            head.questionId = button->defaultId;
            head.help = button->statement.help;
            head.prompt = button->statement.prompt;
        }
    } else if (op.Is(IfrOpcode::Text)) {
        if (const auto text = op.Read<EfiIfrText>()) {
            head.help = text->statement.help;
            head.prompt = text->statement.prompt;
        }
    } else if (op.Is(IfrOpcode::Subtitle)) {
        if (const auto subtitle = op.Read<EfiIfrSubtitle>())
            head.prompt = subtitle->statement.prompt;
    } else if (op.Is(IfrOpcode::Rule)) {
        if (const auto rule = op.Read<EfiIfrRule>())
            head.questionId = rule->ruleId;
    }

    if (op.Is(IfrOpcode::Ref)) {
        if (const auto ref = op.Read<EfiIfrRef>()) {
            head.refPageIndex = ref->formId == 0 ? page_.Head().pageId : parser_.LookupFormPage(ref->formId);
            if (op.Length() >= offsetof(EfiIfrRef4, formSetId)) {
                QuestionId target;
                std::memcpy(&target, op.Data().data() + offsetof(EfiIfrRef4, questionId), sizeof(target));
                head.refQuestionId = target;
            }
        }
    }

    // The variable: the store's, or for a question that names none a value that only the cache keeps.
    if (details.variable) {
        head.variableIndex = *details.variable;
    } else if (StoresValue(op.Opcode())) {
        if (const u16 width = GetQuestionWidth(op); width != 0) {
            if (const auto value = parser_.stores_->QuestionValue(parser_.formSet_, head.questionId, width))
                head.variableIndex = *value;
        }
    }

    WalkScope(op, [&](const IfrOp& inner, usize depth) {
        if (depth > 0 && inner.Is(IfrOpcode::VarStoreDevice)) {
            if (const auto device = inner.Read<EfiIfrVarStoreDevice>())
                head.devicePath = device->devicePath;
            return false;
        }
        return true;
    });
    if ((page_.Head().flags & PageFlags::FromFormMap) != PageFlags::None && op.OpensScope() &&
        ScopeHolds(op, [](const IfrOp& inner) {
            return inner.Is(IfrOpcode::Map) || inner.Is(IfrOpcode::Read) || inner.Is(IfrOpcode::Write);
        }))
        head.flags = head.flags | ControlFlags::ValueFromFormMap;
    if (op.Is(IfrOpcode::Checkbox))
        head.controlType = std::to_underlying(CheckboxControlType(op));

    const u16 width = details.width;
    const u8 extras = static_cast<u8>(std::min<usize>(details.extras.size(), std::numeric_limits<u8>::max()));
    head.width = head.valueWidth = width;
    head.extraDefaultCount = extras;

    std::vector<u8> record(ControlRecordSize(width, extras));
    std::memcpy(record.data(), &head, sizeof(head));
    const auto put = [&](usize at, const std::vector<u8>& value) {
        CopyBytes(MutableBytes(record).subspan(at, width), Bytes(value).first(std::min<usize>(value.size(), width)));
    };
    put(sizeof(head), details.manufacturing);
    put(sizeof(head) + width, details.standard);
    for (usize i = 0; i < extras; ++i) {
        const usize at = sizeof(head) + 2 * usize{width} + i * (DefaultStoreIdSize + usize{width});
        std::memcpy(record.data() + at, &details.extras[i].store, DefaultStoreIdSize);
        put(at + DefaultStoreIdSize, details.extras[i].value);
    }

    if ((head.flags & ControlFlags::Refreshed) != ControlFlags::None && details.refreshGroup &&
        Failed(QuestionRefreshEvents().Register(head, *details.refreshGroup)))
        return false;
    const auto offset = parser_.lists_.StoreControl(record);
    if (!offset)
        return false;
    page_.Append(*offset);

    checksToParse_ = details.hasChecks && !reparse_ && !isCheck;
    return true;
}

std::optional<usize> FormParser::Body::SkipScope(Bytes opcodes, usize at)
{
    // An option's scope counts like any other, so that the END that closes it does not end the skip early.
    usize depth = 0;
    const auto first = IfrOp::At(opcodes.subspan(at));
    if (!first)
        return std::nullopt;
    usize position = at + first->Length();
    while (position < opcodes.size()) {
        const auto op = IfrOp::At(opcodes.subspan(position));
        if (!op)
            return std::nullopt;
        ++skipped_;
        if (op->Is(IfrOpcode::End)) {
            if (depth == 0)
                return position;
            --depth;
        } else if (op->OpensScope()) {
            ++depth;
        }
        position += op->Length();
    }
    return std::nullopt;
}

usize FormParser::Body::Run(Bytes opcodes)
{
    usize at = 0;
    while (at < opcodes.size()) {
        const auto op = IfrOp::At(opcodes.subspan(at));
        if (!op) {
            parser_.result_ = EFI_COMPROMISED_DATA;
            return opcodes.size();
        }
        const IfrOpcode opcode = op->Opcode();
        if (op->OpensScope())
            scopes_.push_back(opcode);

        if (opcode == IfrOpcode::End) {
            at += op->Length();
            if (scopes_.empty())
                continue;
            const IfrOpcode closed = scopes_.back();
            scopes_.pop_back();
            if (closed == IfrOpcode::Form || closed == IfrOpcode::FormMap)
                return at;
            if (IsConditionOpcode(closed) && conditionDepth_ > 0 && --conditionDepth_ == 0)
                running_ = nullptr;
            continue;
        }
        if (opcode == IfrOpcode::VarStore || opcode == IfrOpcode::VarStoreNameValue ||
            opcode == IfrOpcode::VarStoreEfi) {
            parser_.stores_->Parse(*op);
            at += op->Length();
            continue;
        }
        if (IsConditionOpcode(opcode)) {
            if (conditionDepth_ == 0)
                running_ =
                    useFormSetCondition_ && parser_.formSetCondition_ ? parser_.formSetCondition_ : op->Address();
            ++conditionDepth_;
        }
        if (opcode == IfrOpcode::Locked)
            locked_ = true;
        if (opcode == IfrOpcode::ModalTag)
            page_.Head().flags = page_.Head().flags | PageFlags::Modal;
        if (opcode == IfrOpcode::Rule && op->Length() > sizeof(EfiIfrRule) - 1)
            running_ = op->Address() + sizeof(EfiIfrRule);

        const auto type = ControlTypeOfOpcode(opcode);
        // The conditions over statements make no record; the checks do.
        if (!type || opcode == IfrOpcode::SuppressIf || opcode == IfrOpcode::GrayoutIf ||
            opcode == IfrOpcode::DisableIf) {
            at += op->Length();
            continue;
        }
        checksToParse_ = false;
        if (!MakeRecord(*op, *type))
            return opcodes.size();

        const bool skips = *type != ControlType::None && op->OpensScope();
        if (!skips) {
            at += op->Length();
            continue;
        }
        // A subtitle with children is a heading over them: they are parsed as the form's own.
        if (opcode == IfrOpcode::Subtitle) {
            const auto next = op->Next();
            if (next && !next->Is(IfrOpcode::End)) {
                at += op->Length();
                continue;
            }
        }
        const auto end = SkipScope(opcodes, at);
        if (!end) {
            parser_.result_ = EFI_COMPROMISED_DATA;
            return opcodes.size();
        }
        if (checksToParse_) {
            // Each check in the question's scope becomes a record of its own, governed by the check itself.
            const usize inner = at + op->Length();
            Body checks(parser_, page_, package_, false, true);
            checks.Run(opcodes.subspan(inner, *end - inner));
        }
        at = *end;
    }
    return opcodes.size();
}

// Pages and the walk of the package.

FormParser::FormParser(FormLists& lists, const FormParseSettings& settings) : lists_(lists), settings_(settings) {}

FormParser::~FormParser() = default;

bool FormParser::IsCompiledFormSet(const Guid& guid) const
{
    return std::ranges::find(settings_.compiledFormSets, guid) != settings_.compiledFormSets.end();
}

EFI_STATUS FormParser::ParsePage(const IfrOp& form, usize& consumed)
{
    SetupPageRecord head{};
    StringId title = 0;
    if (form.Is(IfrOpcode::FormMap)) {
        const auto map = form.Read<EfiIfrFormMap>();
        const Bytes methods = form.Tail(sizeof(EfiIfrFormMap));
        if (!map || methods.size() < sizeof(EfiIfrFormMapMethod))
            return EFI_INVALID_PARAMETER;
        head.formId = map->formId;
        for (usize at = 0; at + sizeof(EfiIfrFormMapMethod) <= methods.size(); at += sizeof(EfiIfrFormMapMethod)) {
            EfiIfrFormMapMethod method;
            std::memcpy(&method, methods.data() + at, sizeof(method));
            if (at == 0)
                title = method.methodTitle;
            if (method.methodIdentifier == StandardFormGuid) {
                title = method.methodTitle;
                head.flags = head.flags | PageFlags::FromFormMap;
                break;
            }
        }
    } else {
        const auto record = TRY(form.Read<EfiIfrForm>());
        head.formId = record.formId;
        title = record.formTitle;
    }

    head.pageId = lists_.NextPageIndex();
    const auto formSet = lists_.FindOrAddFormSet(formSet_, formSetClass_, subclass_);
    head.formSetIndex = formSet ? *formSet : 0;
    head.package = package_;
    const auto row = std::ranges::find(formIds_, head.pageId, &FormIdRow::page);
    head.parentPageId = row != formIds_.end() ? row->parentPage : 0;
    head.title = title;

    const bool driverHealth = formSet_ == DriverHealthFormSetGuid;
    const bool credentials = formSet_ == UserCredentialFormSetGuid;
    if (IsCompiledFormSet(formSet_)) {
        result_ = EFI_ABORTED;
    } else if (head.parentPageId == 0) {
        head.title = formSetTitle_;
        if (!settings_.sendForm) {
            if (!driverHealth && !credentials)
                head.flags = head.flags | PageFlags::SpecialClass;
            if (driverHealth)
                result_ = EFI_ABORTED;
            head.flags = head.flags | PageFlags::Hidden;
            // A form set that arrives while setup shows a page hangs under that page.
            if ((head.flags & PageFlags::SpecialClass) != PageFlags::None)
                head.parentPageId = settings_.currentPage;
        } else {
            const bool hidden =
                settings_.sendFormSet ? formSet_ != *settings_.sendFormSet : driverHealth || credentials;
            if (hidden)
                head.flags = head.flags | PageFlags::Hidden;
            else
                head.flags = head.flags & ~PageFlags::Hidden;
        }
    }

    PageBuilder page(head);
    const Bytes opcodes = form.Rest();
    Body body(*this, page, packageBytes_, true, false);
    consumed = body.Run(opcodes);
    TRY(lists_.StorePage(page, formIds_));
    if (page.Head().controlCount >= MaxPageControls)
        ReportFatalParseError(u"Reached MNR Maximum supported Controls");
    return EFI_SUCCESS;
}

EFI_STATUS FormParser::AddRootEntry()
{
    PageBuilder& root = lists_.Root();
    TRY(root.Append(0));
    if (lists_.rootEntries == FormLists::GappedRootEntry)
        TRY(root.Append(0));
    SetupControlRecord entry{};
    entry.package = package_;
    entry.controlType = std::to_underlying(ControlType::Reference);
    entry.refPageIndex = lists_.NextPageIndex();
    entry.flags = ControlFlags::Valid;
    const u32 offset = TRY(lists_.StoreControl(BytesOf(entry)));
    TRY(root.Append(offset));
    ++lists_.rootEntries;
    return EFI_SUCCESS;
}

EFI_STATUS FormParser::ParseFormPackage(Bytes package, HiiHandle handle)
{
    const auto header = ReadAt<EfiHiiPackageHeader>(package);
    if (!header || header->Type() != HiiPackageType::Forms)
        return EFI_UNSUPPORTED;
    packageBytes_ = package.first(std::min<usize>(header->length, package.size()));
    const Bytes opcodes = packageBytes_.subspan(sizeof(EfiHiiPackageHeader));
    package_ = handle;
    stores_ = std::make_unique<VarStores>(lists_, handle);
    result_ = EFI_SUCCESS;
    formSetClass_ = subclass_ = 0;
    formSetCondition_ = nullptr;
    conditionFree_ = true;
    std::vector<IfrOpcode> scopes;

    usize at = 0;
    while (at < opcodes.size()) {
        const auto op = IfrOp::At(opcodes.subspan(at));
        if (!op) {
            result_ = EFI_COMPROMISED_DATA;
            break;
        }
        const IfrOpcode opcode = op->Opcode();
        if (opcode == IfrOpcode::Form || opcode == IfrOpcode::FormMap) {
            usize consumed = 0;
            const EFI_STATUS status = ParsePage(*op, consumed);
            if (status == EFI_INVALID_PARAMETER || status == EFI_OUT_OF_RESOURCES) {
                stores_.reset();
                return status;
            }
            // A form too short to name itself is passed over, so that the walk still moves on.
            if (Failed(status))
                result_ = status;
            at += std::max<usize>(consumed, op->Length());
            continue;
        }
        switch (opcode) {
        case IfrOpcode::VarStore:
        case IfrOpcode::VarStoreNameValue:
        case IfrOpcode::VarStoreEfi:
            stores_->Parse(*op);
            break;
        case IfrOpcode::SuppressIf:
        case IfrOpcode::GrayoutIf:
        case IfrOpcode::DisableIf:
            if (conditionFree_) {
                conditionFree_ = false;
                formSetCondition_ = op->Address();
            }
            scopes.push_back(opcode);
            break;
        case IfrOpcode::FormSet: {
            const auto formSet = op->Read<EfiIfrFormSet>();
            if (!formSet || !IsSetupFormSet(*op)) {
                result_ = EFI_ABORTED;
                formSetCondition_ = nullptr;
                conditionFree_ = true;
                at = opcodes.size();
                continue;
            }
            formSet_ = formSet->guid;
            formSetTitle_ = formSet->formSetTitle;
            scopes.push_back(opcode);
            if (!lists_.FindFormSetSetupVariable(formSet_)) {
                SetupVariableRecord setup{};
                setup.guid = formSet_;
                SetVariableName(setup, u"Setup");
                setup.attributes = VariableAttributes::StoredForAll;
                lists_.StoreVariable(setup);
            }
            BuildFormIdMap(*op, lists_.NextPageIndex());
            if (const EFI_STATUS status = AddRootEntry(); Failed(status)) {
                stores_.reset();
                return status;
            }
            break;
        }
        case IfrOpcode::GuidOp: {
            const Bytes data = op->Tail(sizeof(EfiIfrGuid));
            if (data.size() >= sizeof(IfrClassExtensionData)) {
                u16 value;
                std::memcpy(&value, data.data() + offsetof(IfrClassExtensionData, value), sizeof(value));
                const u8 kind = data[offsetof(IfrClassExtensionData, kind)];
                if (kind == std::to_underlying(IfrClassExtension::Class))
                    formSetClass_ = value;
                else if (kind == std::to_underlying(IfrClassExtension::Subclass))
                    subclass_ = value;
            }
            break;
        }
        case IfrOpcode::End:
            if (!scopes.empty()) {
                const IfrOpcode closed = scopes.back();
                scopes.pop_back();
                if (closed == IfrOpcode::SuppressIf || closed == IfrOpcode::GrayoutIf ||
                    closed == IfrOpcode::DisableIf) {
                    // Only the outermost condition was recorded; it ends with its own END.
                    if (std::ranges::none_of(scopes, IsConditionOpcode)) {
                        formSetCondition_ = nullptr;
                        conditionFree_ = true;
                    }
                } else if (closed == IfrOpcode::FormSet) {
                    ClearFormIdMap();
                }
            }
            break;
        default:
            if (op->OpensScope())
                scopes.push_back(opcode);
            break;
        }
        at += op->Length();
    }
    stores_.reset();
    return result_;
}
