#include "core/forms/builder/IfrBuilder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "uefi/HiiDatabase.h"

namespace {

constexpr usize MaxOpcodeLength = IfrLengthBits;

// The fields of a REF of one of the shorter lengths: the longest record's, up to the field at `end`.
Bytes RefFields(const EfiIfrRef4& record, usize end)
{
    return BytesOf(record).subspan(sizeof(EfiIfrOpHeader), end - sizeof(EfiIfrOpHeader));
}

void Append(std::vector<u8>& out, Bytes bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

template <PlainValue T>
void AppendValue(std::vector<u8>& out, const T& value)
{
    Append(out, BytesOf(value));
}

// The low `width` bytes of a number, as an option or default holds it.
Bytes LowBytes(const u64& value, usize width)
{
    return BytesOf(value).first(width);
}

IfrValueType TypeOfSize(IfrNumericSize size)
{
    return static_cast<IfrValueType>(std::to_underlying(size));
}

std::vector<u8> NameBytes(std::string_view name)
{
    std::vector<u8> bytes(name.begin(), name.end());
    bytes.push_back(0);
    return bytes;
}

}  // namespace

IfrBuilder::IfrBuilder(StringId firstStringId) : nextString_(firstStringId) {}

void IfrBuilder::Fail()
{
    failed_ = true;
}

StringId IfrBuilder::Intern(IfrText text)
{
    if (!text.IsText())
        return text.Id();
    // A sorted index rather than a tree: the firmware images have no library behind the standard's tree containers.
    const auto byText = [this](usize position, std::u16string_view wanted) {
        return std::u16string_view(strings_[position].second) < wanted;
    };
    const auto at = std::lower_bound(textOrder_.begin(), textOrder_.end(), text.Text(), byText);
    if (at != textOrder_.end() && strings_[*at].second == text.Text())
        return strings_[*at].first;
    if (nextString_ == 0) {  // The ids ran out.
        Fail();
        return 0;
    }
    const StringId id = nextString_++;
    textOrder_.insert(at, strings_.size());
    strings_.emplace_back(id, std::u16string(text.Text()));
    return id;
}

IfrBuilder& IfrBuilder::Emit(IfrOpcode opcode, Bytes fields, Bytes tail, IfrBody body)
{
    const usize length = sizeof(EfiIfrOpHeader) + fields.size() + tail.size();
    if (length > MaxOpcodeLength) {
        Fail();
        return *this;
    }
    opcodes_.push_back(std::to_underlying(opcode));
    opcodes_.push_back(static_cast<u8>(length | (body ? IfrScopeBit : 0)));
    Append(opcodes_, fields);
    Append(opcodes_, tail);
    if (body) {
        ++depth_;
        body();
        End();
    }
    return *this;
}

// The record's own header is left out: Emit writes it from the opcode and the length.
template <typename Record>
IfrBuilder& IfrBuilder::Put(Record record, Bytes tail, IfrBody body)
{
    const Bytes fields = BytesOf(record).subspan(sizeof(EfiIfrOpHeader));
    return Emit(record.header.opcode, fields, tail, body);
}

IfrBuilder& IfrBuilder::End()
{
    if (depth_ == 0)
        Fail();
    else
        --depth_;
    opcodes_.push_back(std::to_underlying(IfrOpcode::End));
    opcodes_.push_back(sizeof(EfiIfrOpHeader));
    return *this;
}

IfrBuilder& IfrBuilder::Raw(Bytes bytes)
{
    Append(opcodes_, bytes);
    return *this;
}

IfrBuilder& IfrBuilder::Scope(IfrOpcode opcode, Bytes fields, IfrBody body)
{
    if (!body)
        return Emit(opcode, fields, {}, [] {});
    return Emit(opcode, fields, {}, body);
}

IfrBuilder& IfrBuilder::Op(IfrOpcode opcode, Bytes fields)
{
    return Emit(opcode, fields, {}, {});
}

// Form sets and forms.

IfrBuilder& IfrBuilder::FormSet(const IfrFormSetInfo& info, IfrBody body)
{
    // The form set's flags count its class GUIDs in two bits.
    constexpr usize MaxClassGuids = 3;
    if (info.classGuids.size() > MaxClassGuids) {
        Fail();
        return *this;
    }
    EfiIfrFormSet record{{IfrOpcode::FormSet},
                         info.guid,
                         Intern(info.title),
                         Intern(info.help),
                         static_cast<u8>(info.classGuids.size())};
    return Put(record, ElementBytes(info.classGuids), body ? body : IfrBody([] {}));
}

IfrBuilder& IfrBuilder::Class(u16 formSetClass)
{
    std::vector<u8> data{std::to_underlying(IfrClassExtension::Class)};
    AppendValue(data, formSetClass);
    return GuidOp(FormSetClassGuid, data);
}

IfrBuilder& IfrBuilder::Subclass(u16 subclass)
{
    std::vector<u8> data{std::to_underlying(IfrClassExtension::Subclass)};
    AppendValue(data, subclass);
    return GuidOp(FormSetClassGuid, data);
}

IfrBuilder& IfrBuilder::DefaultStore(IfrText name, u16 defaultId)
{
    return Put(EfiIfrDefaultStore{{IfrOpcode::DefaultStore}, Intern(name), defaultId});
}

IfrBuilder& IfrBuilder::Form(FormId id, IfrText title, IfrBody body)
{
    return Put(EfiIfrForm{{IfrOpcode::Form}, id, Intern(title)}, {}, body ? body : IfrBody([] {}));
}

IfrBuilder& IfrBuilder::FormMap(FormId id, const std::vector<IfrFormMapMethod>& methods, IfrBody body)
{
    std::vector<u8> tail;
    for (const auto& method : methods)
        AppendValue(tail, EfiIfrFormMapMethod{Intern(method.title), method.method});
    return Put(EfiIfrFormMap{{IfrOpcode::FormMap}, id}, tail, body ? body : IfrBody([] {}));
}

// Variable stores.

IfrBuilder& IfrBuilder::VarStore(u16 id, const Guid& guid, std::string_view name, u16 size)
{
    return Put(EfiIfrVarStore{{IfrOpcode::VarStore}, guid, id, size}, NameBytes(name));
}

IfrBuilder& IfrBuilder::VarStoreEfi(u16 id, const Guid& guid, u32 attributes, std::string_view name, u16 size)
{
    return Put(EfiIfrVarStoreEfi{{IfrOpcode::VarStoreEfi}, id, guid, attributes, size}, NameBytes(name));
}

IfrBuilder& IfrBuilder::VarStoreNameValue(u16 id, const Guid& guid)
{
    return Put(EfiIfrVarStoreNameValue{{IfrOpcode::VarStoreNameValue}, id, guid});
}

IfrBuilder& IfrBuilder::VarStoreDevice(IfrText devicePath)
{
    return Put(EfiIfrVarStoreDevice{{IfrOpcode::VarStoreDevice}, Intern(devicePath)});
}

// Statements.

IfrBuilder& IfrBuilder::Subtitle(IfrText prompt, IfrText help, u8 flags, IfrBody body)
{
    return Put(EfiIfrSubtitle{{IfrOpcode::Subtitle}, {Intern(prompt), Intern(help)}, flags}, {}, body);
}

IfrBuilder& IfrBuilder::Text(IfrText prompt, IfrText help, IfrText textTwo, IfrBody body)
{
    return Put(EfiIfrText{{IfrOpcode::Text}, {Intern(prompt), Intern(help)}, Intern(textTwo)}, {}, body);
}

IfrBuilder& IfrBuilder::ResetButton(IfrText prompt, IfrText help, u16 defaultId, IfrBody body)
{
    return Put(EfiIfrResetButton{{IfrOpcode::ResetButton}, {Intern(prompt), Intern(help)}, defaultId}, {}, body);
}

IfrBuilder& IfrBuilder::Locked()
{
    return Op(IfrOpcode::Locked);
}

IfrBuilder& IfrBuilder::ModalTag()
{
    return Op(IfrOpcode::ModalTag);
}

// Questions.

EfiIfrQuestionHeader IfrBuilder::Header(const IfrQuestion& question)
{
    return {{Intern(question.prompt), Intern(question.help)},
            question.id,
            question.varStore,
            question.offset,
            question.flags};
}

IfrBuilder& IfrBuilder::Question(IfrOpcode opcode, Bytes fields, IfrValueType type, IfrBody body)
{
    questionTypes_.push_back(type);
    Emit(opcode, fields, {}, body);
    questionTypes_.pop_back();
    return *this;
}

IfrBuilder& IfrBuilder::OneOf(const IfrQuestion& question, IfrNumericSize size, IfrBody options)
{
    const EfiIfrNumericHead head{{IfrOpcode::OneOf}, Header(question), std::to_underlying(size)};
    const Bytes headFields = BytesOf(head).subspan(sizeof(EfiIfrOpHeader));
    std::vector<u8> fields(headFields.begin(), headFields.end());
    // Minimum, maximum and step, which a one-of does not use.
    fields.resize(fields.size() + 3 * usize{IfrNumericWidth(head.flags)});
    return Question(IfrOpcode::OneOf, fields, TypeOfSize(size), options ? options : IfrBody([] {}));
}

IfrBuilder& IfrBuilder::Numeric(const IfrQuestion& question, IfrNumericSize size, const IfrRange& range, u8 display,
                                IfrBody body)
{
    const EfiIfrNumericHead head{
        {IfrOpcode::Numeric}, Header(question), static_cast<u8>(std::to_underlying(size) | display)};
    const Bytes headFields = BytesOf(head).subspan(sizeof(EfiIfrOpHeader));
    std::vector<u8> fields(headFields.begin(), headFields.end());
    const usize width = IfrNumericWidth(head.flags);
    for (const u64& limit : {range.minimum, range.maximum, range.step})
        Append(fields, LowBytes(limit, width));
    return Question(IfrOpcode::Numeric, fields, TypeOfSize(size), body);
}

IfrBuilder& IfrBuilder::Checkbox(const IfrQuestion& question, IfrCheckboxFlags flags, IfrBody body)
{
    const EfiIfrCheckbox record{{IfrOpcode::Checkbox}, Header(question), flags};
    return Question(IfrOpcode::Checkbox, BytesOf(record).subspan(sizeof(EfiIfrOpHeader)), IfrValueType::Boolean, body);
}

IfrBuilder& IfrBuilder::Password(const IfrQuestion& question, u16 minSize, u16 maxSize, IfrBody body)
{
    const EfiIfrPassword record{{IfrOpcode::Password}, Header(question), minSize, maxSize};
    return Question(IfrOpcode::Password, BytesOf(record).subspan(sizeof(EfiIfrOpHeader)), IfrValueType::String, body);
}

IfrBuilder& IfrBuilder::String(const IfrQuestion& question, u8 minSize, u8 maxSize, u8 flags, IfrBody body)
{
    const EfiIfrString record{{IfrOpcode::String}, Header(question), minSize, maxSize, flags};
    return Question(IfrOpcode::String, BytesOf(record).subspan(sizeof(EfiIfrOpHeader)), IfrValueType::String, body);
}

IfrBuilder& IfrBuilder::Date(const IfrQuestion& question, u8 flags, IfrBody body)
{
    const EfiIfrDateTime record{{IfrOpcode::Date}, Header(question), flags};
    return Question(IfrOpcode::Date, BytesOf(record).subspan(sizeof(EfiIfrOpHeader)), IfrValueType::Date, body);
}

IfrBuilder& IfrBuilder::Time(const IfrQuestion& question, u8 flags, IfrBody body)
{
    const EfiIfrDateTime record{{IfrOpcode::Time}, Header(question), flags};
    return Question(IfrOpcode::Time, BytesOf(record).subspan(sizeof(EfiIfrOpHeader)), IfrValueType::Time, body);
}

IfrBuilder& IfrBuilder::OrderedList(const IfrQuestion& question, u8 maxContainers, IfrValueType elementType, u8 flags,
                                    IfrBody options)
{
    const EfiIfrOrderedList record{{IfrOpcode::OrderedList}, Header(question), maxContainers, flags};
    return Question(IfrOpcode::OrderedList, BytesOf(record).subspan(sizeof(EfiIfrOpHeader)), elementType,
                    options ? options : IfrBody([] {}));
}

IfrBuilder& IfrBuilder::Action(const IfrQuestion& question, IfrText config, IfrBody body)
{
    const EfiIfrAction record{{IfrOpcode::Action}, Header(question), Intern(config)};
    Bytes fields = BytesOf(record).subspan(sizeof(EfiIfrOpHeader));
    if (record.questionConfig == 0)
        fields = fields.first(sizeof(EfiIfrQuestionHeader));
    return Question(IfrOpcode::Action, fields, IfrValueType::Action, body);
}

IfrBuilder& IfrBuilder::Ref(const IfrQuestion& question, FormId form, IfrBody body)
{
    const EfiIfrRef4 record{{IfrOpcode::Ref}, Header(question), form};
    return Question(IfrOpcode::Ref, RefFields(record, offsetof(EfiIfrRef4, questionId)), IfrValueType::Reference, body);
}

IfrBuilder& IfrBuilder::RefQuestion(const IfrQuestion& question, FormId form, QuestionId target, IfrBody body)
{
    const EfiIfrRef4 record{{IfrOpcode::Ref}, Header(question), form, target};
    return Question(IfrOpcode::Ref, RefFields(record, offsetof(EfiIfrRef4, formSetId)), IfrValueType::Reference, body);
}

IfrBuilder& IfrBuilder::RefFormSet(const IfrQuestion& question, const Guid& formSet, FormId form, QuestionId target,
                                   IfrBody body)
{
    const EfiIfrRef4 record{{IfrOpcode::Ref}, Header(question), form, target, formSet};
    return Question(IfrOpcode::Ref, RefFields(record, offsetof(EfiIfrRef4, devicePath)), IfrValueType::Reference, body);
}

IfrBuilder& IfrBuilder::RefDevice(const IfrQuestion& question, const Guid& formSet, FormId form, QuestionId target,
                                  IfrText devicePath, IfrBody body)
{
    const EfiIfrRef4 record{{IfrOpcode::Ref}, Header(question), form, target, formSet, Intern(devicePath)};
    return Question(IfrOpcode::Ref, BytesOf(record).subspan(sizeof(EfiIfrOpHeader)), IfrValueType::Reference, body);
}

IfrBuilder& IfrBuilder::RefByValue(const IfrQuestion& question, IfrBody body)
{
    const EfiIfrRef4 record{{IfrOpcode::Ref}, Header(question)};
    return Question(IfrOpcode::Ref, BytesOf(record).subspan(sizeof(EfiIfrOpHeader), sizeof(EfiIfrQuestionHeader)),
                    IfrValueType::Reference, body);
}

// Inside a question.

IfrBuilder& IfrBuilder::Option(IfrText text, u64 value, IfrOptionFlags flags)
{
    if (questionTypes_.empty()) {
        Fail();
        return *this;
    }
    return Option(text, questionTypes_.back(), value, flags);
}

IfrBuilder& IfrBuilder::Option(IfrText text, IfrValueType type, u64 value, IfrOptionFlags flags)
{
    const EfiIfrOneOfOptionHead head{{IfrOpcode::OneOfOption}, Intern(text), flags, type};
    // A type without a width of its own (an action's or a buffer's) still has the value field's first byte.
    const usize width = std::max<usize>(IfrValueWidth(type), 1);
    return Put(head, LowBytes(value, std::min<usize>(width, sizeof(value))));
}

IfrBuilder& IfrBuilder::Default(u64 value, u16 defaultId)
{
    if (questionTypes_.empty()) {
        Fail();
        return *this;
    }
    const IfrValueType type = questionTypes_.back();
    return Default(defaultId, type, LowBytes(value, std::min<usize>(IfrValueWidth(type), sizeof(value))));
}

IfrBuilder& IfrBuilder::Default(u16 defaultId, IfrValueType type, Bytes value, IfrBody body)
{
    return Put(EfiIfrDefaultHead{{IfrOpcode::Default}, defaultId, type}, value, body);
}

IfrBuilder& IfrBuilder::DefaultFromExpression(u16 defaultId, IfrBody expression)
{
    return Default(defaultId, IfrValueType::Other, {}, [&] { Value(expression); });
}

IfrBuilder& IfrBuilder::Refresh(u8 interval)
{
    return Put(EfiIfrRefresh{{IfrOpcode::Refresh}, interval});
}

IfrBuilder& IfrBuilder::RefreshId(const Guid& eventGroup)
{
    return Put(EfiIfrRefreshId{{IfrOpcode::RefreshId}, eventGroup});
}

IfrBuilder& IfrBuilder::GuidOp(const Guid& guid, Bytes data)
{
    return Put(EfiIfrGuid{{IfrOpcode::GuidOp}, guid}, data);
}

IfrBuilder& IfrBuilder::CheckboxVariant()
{
    return GuidOp(CheckboxVariantGuid);
}

// Conditions and checks: the expression comes first in the scope, then what it governs.

IfrBuilder& IfrBuilder::Condition(IfrOpcode opcode, Bytes fields, IfrBody condition, IfrBody body)
{
    return Emit(opcode, fields, {}, [&] {
        if (condition)
            condition();
        if (body)
            body();
    });
}

IfrBuilder& IfrBuilder::SuppressIf(IfrBody condition, IfrBody body)
{
    return Condition(IfrOpcode::SuppressIf, {}, condition, body);
}

IfrBuilder& IfrBuilder::GrayoutIf(IfrBody condition, IfrBody body)
{
    return Condition(IfrOpcode::GrayoutIf, {}, condition, body);
}

IfrBuilder& IfrBuilder::DisableIf(IfrBody condition, IfrBody body)
{
    return Condition(IfrOpcode::DisableIf, {}, condition, body);
}

IfrBuilder& IfrBuilder::NoSubmitIf(IfrText error, IfrBody condition)
{
    const StringId id = Intern(error);
    return Condition(IfrOpcode::NoSubmitIf, BytesOf(id), condition, {});
}

IfrBuilder& IfrBuilder::InconsistentIf(IfrText error, IfrBody condition)
{
    const StringId id = Intern(error);
    return Condition(IfrOpcode::InconsistentIf, BytesOf(id), condition, {});
}

IfrBuilder& IfrBuilder::WarningIf(IfrText warning, u8 timeOut, IfrBody condition)
{
    const EfiIfrWarningIf record{{IfrOpcode::WarningIf}, Intern(warning), timeOut};
    return Condition(IfrOpcode::WarningIf, BytesOf(record).subspan(sizeof(EfiIfrOpHeader)), condition, {});
}

IfrBuilder& IfrBuilder::Rule(u8 id, IfrBody expression)
{
    return Condition(IfrOpcode::Rule, BytesOf(id), expression, {});
}

// Expressions.

IfrBuilder& IfrBuilder::EqIdVal(QuestionId question, u16 value)
{
    return Put(EfiIfrEqIdVal{{IfrOpcode::EqIdVal}, question, value});
}

IfrBuilder& IfrBuilder::EqIdId(QuestionId a, QuestionId b)
{
    return Put(EfiIfrEqIdId{{IfrOpcode::EqIdId}, a, b});
}

IfrBuilder& IfrBuilder::EqIdValList(QuestionId question, std::initializer_list<u16> values)
{
    const EfiIfrEqIdValList head{{IfrOpcode::EqIdValList}, question, static_cast<u16>(values.size())};
    return Put(head, ElementBytes(values));
}

IfrBuilder& IfrBuilder::QuestionRef(QuestionId question)
{
    return Put(EfiIfrQuestionRef1{{IfrOpcode::QuestionRef1}, question});
}

IfrBuilder& IfrBuilder::Uint8(u8 value)
{
    return Op(IfrOpcode::Uint8, BytesOf(value));
}

IfrBuilder& IfrBuilder::Uint16(u16 value)
{
    return Op(IfrOpcode::Uint16, BytesOf(value));
}

IfrBuilder& IfrBuilder::Uint32(u32 value)
{
    return Op(IfrOpcode::Uint32, BytesOf(value));
}

IfrBuilder& IfrBuilder::Uint64(u64 value)
{
    return Op(IfrOpcode::Uint64, BytesOf(value));
}

IfrBuilder& IfrBuilder::Get(u16 varStore, u16 offset, IfrValueType type)
{
    return Put(EfiIfrVariableAccess{{IfrOpcode::Get}, varStore, offset, type});
}

IfrBuilder& IfrBuilder::Set(u16 varStore, u16 offset, IfrValueType type)
{
    return Put(EfiIfrVariableAccess{{IfrOpcode::Set}, varStore, offset, type});
}

IfrBuilder& IfrBuilder::StringRef(IfrText text)
{
    const StringId id = Intern(text);
    return Op(IfrOpcode::StringRef1, BytesOf(id));
}

IfrBuilder& IfrBuilder::Value(IfrBody expression)
{
    return Scope(IfrOpcode::Value, {}, expression);
}

IfrBuilder& IfrBuilder::Map(IfrBody pairs)
{
    return Scope(IfrOpcode::Map, {}, pairs);
}

// What was written.

EFI_STATUS IfrBuilder::Status() const
{
    return failed_ || depth_ != 0 ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}

Result<std::vector<u8>> IfrBuilder::FormsPackage() const
{
    TRY(Status());
    std::vector<u8> package(sizeof(EfiHiiPackageHeader));
    Append(package, opcodes_);
    if (package.size() > LargestPackageLength)
        return Error(EFI_BAD_BUFFER_SIZE);
    const EfiHiiPackageHeader header{static_cast<u32>(package.size()), std::to_underlying(HiiPackageType::Forms)};
    std::memcpy(package.data(), &header, sizeof(header));
    return package;
}

std::vector<u8> IfrBuilder::StringPackage(std::string_view language, IfrTranslator translate) const
{
    std::vector<u8> package(sizeof(EfiHiiStringPackageHeader));
    Append(package, NameBytes(language));
    const auto headerSize = static_cast<u32>(package.size());
    StringId next = 1;
    for (const auto& [id, text] : strings_) {
        // The ids that the builder did not give are skipped, so that the strings keep theirs.
        if (id > next) {
            package.push_back(std::to_underlying(StringBlockType::Skip2));
            AppendValue(package, static_cast<u16>(id - next));
        }
        package.push_back(std::to_underlying(StringBlockType::StringUcs2));
        const std::u16string_view translated = translate ? translate(text, language) : std::u16string_view();
        Append(package, ElementBytes(translated.empty() ? std::u16string_view(text) : translated));
        AppendValue(package, u16{0});
        next = static_cast<StringId>(id + 1);
    }
    package.push_back(std::to_underlying(StringBlockType::End));

    EfiHiiStringPackageHeader header{};
    header.header.length = static_cast<u32>(package.size()) & LargestPackageLength;
    header.header.type = std::to_underlying(HiiPackageType::Strings);
    header.headerSize = headerSize;
    header.stringInfoOffset = headerSize;
    std::memcpy(package.data(), &header, sizeof(header));
    return package;
}

Result<std::vector<u8>> IfrBuilder::PackageList(const Guid& listGuid, std::string_view language) const
{
    const std::string_view languages[] = {language};
    return PackageList(listGuid, languages, nullptr);
}

std::vector<std::u16string_view> IfrBuilder::Texts() const
{
    std::vector<std::u16string_view> texts;
    for (const auto& [id, text] : strings_)
        texts.emplace_back(text);
    return texts;
}

Result<std::vector<u8>> IfrBuilder::PackageList(const Guid& listGuid, std::span<const std::string_view> languages,
                                                IfrTranslator translate) const
{
    const std::vector<u8> forms = TRY(FormsPackage());
    std::vector<u8> list(sizeof(EfiHiiPackageListHeader));
    Append(list, forms);
    for (const std::string_view language : languages) {
        if (!strings_.empty())
            Append(list, StringPackage(language, translate));
    }
    AppendValue(list, EfiHiiPackageHeader{sizeof(EfiHiiPackageHeader), std::to_underlying(HiiPackageType::End)});
    const EfiHiiPackageListHeader header{listGuid, static_cast<u32>(list.size())};
    std::memcpy(list.data(), &header, sizeof(header));
    return list;
}
