#include "core/setup/PageControls.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/IfrWalk.h"
#include "core/forms/Loading.h"
#include "core/setup/DriverHealth.h"
#include "core/support/EarlierLoad.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/PostState.h"
#include "core/variables/LoadOptions.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/Saving.h"
#include "core/variables/VariableCache.h"
#include "post/BootOptions.h"
#include "post/Launcher.h"
#include "post/TextShadowScreen.h"
#include "render/Pointer.h"
#include "strings/Common.h"
#include "strings/SetupLoop.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"
#include "ui/PageObject.h"

namespace {

constexpr u16 ListTemplate = 0xFFFF;
// How far behind its opcode a template's copy reaches: its options and what closes them.
constexpr usize TemplateTail = 256;

// The variables whose first u16 counts a list's entries and that lists of boot or driver options test.
constexpr u32 BootOptionCount = 11;
constexpr u32 BootOverrideCount = 12;
constexpr u32 DriverOptionCount = 22;
// A template on one of these variables lists every option, hidden ones too.
constexpr std::array<u32, 4> ListsHiddenOptions{9, 10, 24, 25};
constexpr u32 FormSetTable = 4;
constexpr u32 MarkedPasswordVariable = 6;

// The copies that expanded templates point into, by the build that made them: the last build's stay while its
// controls live, the build before waits until no control of it can be on the stack.
struct ExpandedCopies {
    std::vector<std::shared_ptr<IfrSource>> current;
    std::vector<std::shared_ptr<IfrSource>> retired;
};

ExpandedCopies& Copies()
{
    static constinit ExpandedCopies copies;
    return copies;
}

// The strings made for option names, one per option, each tied to the package list it was made in.
struct OptionNames {
    HiiHandle package = nullptr;
    std::vector<StringId> ids;
};

OptionNames& BootNames()
{
    static constinit OptionNames names;
    return names;
}

OptionNames& DriverNames()
{
    static constinit OptionNames names;
    return names;
}

const SetupLists& Lists()
{
    return OwnSetupData().Current();
}

// The texts that the lists make, each kept as one string of its package list: a page built again, or setup entered
// again, finds the string that it made before instead of adding one more to the database.
struct MadeString {
    HiiHandle package;
    String text;
    StringId id;
};

std::vector<MadeString>& MadeStrings()
{
    static constinit std::vector<MadeString> made;
    return made;
}

Result<StringId> StringFor(HiiHandle package, const String& text)
{
    for (const MadeString& string : MadeStrings())
        if (string.package == package && string.text == text && FindHiiString(package, string.id) == text)
            return string.id;
    const StringId id = TRY(NewStringAllLanguages(package, text));
    MadeStrings().push_back({package, text, id});
    return id;
}

// The string that names option `optionIndex` of a list of `listSize` in the package, for the boot and the driver
// options alike.
StringId OptionNameString(OptionNames& names, usize listSize, HiiHandle package, u32 optionIndex, const String& name)
{
    if (package != names.package) {
        // Strings of another package list are made anew each time: the cache belongs to one.
        if (names.package)
            return StringFor(package, String(name)).value_or(0);
        names.package = package;
    }
    if (names.ids.size() < listSize)
        names.ids.resize(listSize, StringId{NoString});
    StringId& slot = names.ids[optionIndex];
    // A string that its package list no longer has is made again.
    if (slot != NoString && FindHiiString(package, slot)) {
        // After a change of the values the name is written again even when it reads the same.
        if (VariableCache().valuesChanged || FindHiiString(package, slot) != name)
            SetStringAllLanguages(package, slot, name);
        return slot;
    }
    slot = NewStringAllLanguages(package, name).value_or(StringId{NoString});
    return slot == NoString ? 0 : slot;
}

u16 ReadU16(Bytes bytes, usize at)
{
    u16 value = 0;
    if (at + sizeof(value) <= bytes.size())
        std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

void WriteU16(MutableBytes bytes, usize at, u16 value)
{
    if (at + sizeof(value) <= bytes.size())
        std::memcpy(bytes.data() + at, &value, sizeof(value));
}

PageObject* CurrentPageObject()
{
    ApplicationObject* application = Application();
    return application ? application->CurrentPage() : nullptr;
}

FrameObject* ControlListOf(PageObject& page)
{
    return page.FrameOfType(FrameType::ControlList);
}

String NumberText(u32 number, u32 base)
{
    String digits;
    do {
        const u32 digit = number % base;
        digits.insert(digits.begin(), static_cast<char16_t>(digit < 10 ? u'0' + digit : u'A' + digit - 10));
        number /= base;
    } while (number != 0);
    return digits;
}

}  // namespace

String NumberedPrompt(StringView prompt, u32 number)
{
    String text;
    bool substituted = false;
    for (usize at = 0; at < prompt.size(); ++at) {
        const char16_t c = prompt[at];
        if (c != u'%' || at + 1 >= prompt.size()) {
            text.push_back(c);
            continue;
        }
        if (prompt[at + 1] == u'%') {
            text.push_back(u'%');
            ++at;
            continue;
        }
        usize end = at + 1;
        while (end < prompt.size() && (IsDigit(prompt[end]) || prompt[end] == u'-' || prompt[end] == u'0'))
            ++end;
        const char16_t conversion = end < prompt.size() ? prompt[end] : 0;
        if (substituted || (conversion != u'd' && conversion != u'u' && conversion != u'i' && conversion != u'x' &&
                            conversion != u'X')) {
            text.push_back(c);
            continue;
        }
        text += NumberText(number, conversion == u'x' || conversion == u'X' ? 16 : 10);
        substituted = true;
        at = end;
    }
    return text;
}

namespace {

// The first option behind a one-of's opcode, whose form every new option takes.
std::optional<Buffer> FirstOptionOf(const IfrOp& question)
{
    std::optional<Buffer> found;
    WalkScope(question, [&](const IfrOp& op, usize depth) {
        if (depth == 1 && op.Is(IfrOpcode::OneOfOption)) {
            if (auto copy = Buffer::Allocate(op.Length());
                copy && op.Length() >= sizeof(EfiIfrOneOfOptionHead) + sizeof(u16)) {
                CopyBytes(copy->AsBytes(), op.Data());
                found = *std::move(copy);
            }
            return false;
        }
        return true;
    });
    return found;
}

struct NewOption {
    StringId text;
    u16 value;
    bool isDefault;
};

// Writes the options behind the question's opcode in a grown copy of the record, then an END.
void WriteOptions(SetupControlRecord& copy, std::span<const NewOption> options)
{
    const auto question = QuestionOpcodeOf(copy);
    if (!question)
        return;
    const std::optional<Buffer> model = FirstOptionOf(*question);
    if (!model)
        return;
    const StringId help = GetHelpStringId(*question);
    const usize optionLength = model->size();
    // A template option longer than the room per entry still fits: ask for as many entries as its length needs.
    const u32 entries = static_cast<u32>((options.size() * optionLength + GrownOptionSize - 1) / GrownOptionSize + 1);
    const Result<MutableBytes> room = GrowControlRecord(entries, copy);
    if (!room)
        return;
    usize at = question->Length();
    for (const NewOption& option : options) {
        if (at + optionLength + sizeof(EfiIfrOpHeader) > room->size())
            break;
        MutableBytes entry = room->subspan(at, optionLength);
        CopyBytes(entry, model->AsBytes());
        std::fill(entry.begin() + sizeof(EfiIfrOneOfOptionHead), entry.end(), u8{0});
        WriteU16(entry, offsetof(EfiIfrOneOfOptionHead, option), option.text);
        entry[offsetof(EfiIfrOneOfOptionHead, flags)] =
            static_cast<u8>(option.isDefault ? IfrOptionFlags::Default : IfrOptionFlags::None);
        entry[offsetof(EfiIfrOneOfOptionHead, type)] = static_cast<u8>(IfrValueType::Number16);
        WriteU16(entry, sizeof(EfiIfrOneOfOptionHead), option.value);
        at += optionLength;
    }
    (*room)[at] = static_cast<u8>(IfrOpcode::End);
    (*room)[at + 1] = sizeof(EfiIfrOpHeader);
    copy.help = help;
}

void BuildLoadOrderOptions(SetupControlRecord& copy, u16 defaultIndex, LoadOptionKind kind)
{
    const LoadOptionList& list = kind == LoadOptionKind::Boot ? BootOptionList() : DriverOptionList();
    std::vector<NewOption> options;
    for (u32 index = 0; index < list.size(); ++index) {
        const LoadOptionRecord& option = list.Options()[index];
        if (option.IsHidden())
            continue;
        const StringId text = kind == LoadOptionKind::Boot ? GetBootOptionStringId(copy.package, index)
                                                           : GetDriverOptionStringId(copy.package, index);
        options.push_back({text, option.number, index == defaultIndex});
    }
    const StringId disabled = StringFor(copy.package, LoadHiiString(Str::Disabled)).value_or(0);
    options.push_back({disabled, list.DisabledMarker(), false});
    WriteOptions(copy, options);
}

void BuildLegacyOrderOptions(SetupControlRecord& copy, u16 defaultIndex)
{
    const LoadOptionRecord* group = SelectedLegacyOption();
    if (!group || !group->HasLegacyGroup())
        return;
    if (ControlTypeOf(copy.controlType) == ControlType::OneOf) {
        if (auto question = QuestionOpcodeOf(copy)) {
            // The group's entries follow its type and length in LegacyDevOrder.
            auto* varOffset = const_cast<u8*>(question->Address()) + offsetof(EfiIfrNumericHead, question) +
                              offsetof(EfiIfrQuestionHeader, varStoreInfo);
            u16 offset;
            std::memcpy(&offset, varOffset, sizeof(offset));
            offset = static_cast<u16>(offset + group->groupOffset + sizeof(LegacyGroupHead));
            std::memcpy(varOffset, &offset, sizeof(offset));
        }
    }
    std::vector<NewOption> options;
    for (u16 index = 0; index < group->devices.size(); ++index) {
        const BbsDevice& device = group->devices[index];
        const StringId text = StringFor(copy.package, device.name).value_or(0);
        options.push_back({text, device.bbsIndex, index == defaultIndex});
    }
    const StringId disabled = StringFor(copy.package, LoadHiiString(Str::Disabled)).value_or(0);
    options.push_back({disabled, BootOptionList().DisabledMarker(), false});
    WriteOptions(copy, options);
}

void BuildLanguageOptions(SetupControlRecord& copy)
{
    std::vector<LanguageEntry>& languages = LanguageList();
    std::vector<NewOption> options;
    for (u16 index = 0; index < languages.size(); ++index) {
        LanguageEntry& entry = languages[index];
        // The name of a language is shown in that language, whatever the current one.
        if (entry.nameId == 0)
            entry.nameId = NewStringAllLanguages(OwnStrings(), entry.name).value_or(0);
        else
            SetStringAllLanguages(OwnStrings(), entry.nameId, entry.name);
        options.push_back({entry.nameId, index, false});
    }
    const auto question = QuestionOpcodeOf(copy);
    if (!question)
        return;
    const String prompt = LoadHiiString(copy.package, GetPromptStringId(*question));
    const String help = LoadHiiString(copy.package, GetHelpStringId(*question));
    WriteOptions(copy, options);
    const auto grown = QuestionOpcodeOf(copy);
    if (!grown)
        return;
    auto* head = const_cast<u8*>(grown->Address());
    const StringId ownPrompt = StringFor(OwnStrings(), prompt).value_or(0);
    const StringId ownHelp = StringFor(OwnStrings(), help).value_or(0);
    std::memcpy(head + offsetof(EfiIfrNumericHead, question) + offsetof(EfiIfrQuestionHeader, statement) +
                    offsetof(EfiIfrStatementHeader, prompt),
                &ownPrompt, sizeof(ownPrompt));
    std::memcpy(head + offsetof(EfiIfrNumericHead, question) + offsetof(EfiIfrQuestionHeader, statement) +
                    offsetof(EfiIfrStatementHeader, help),
                &ownHelp, sizeof(ownHelp));
    copy.prompt = ownPrompt;
    copy.help = ownHelp;
    copy.package = OwnStrings();
}

// A copy of the template for one entry: its head, and its own IFR from the condition to the question and a bounded
// tail behind the question, in which the entry's compare value is set.
std::optional<SetupControlRecord> CopyTemplate(const SetupControlRecord& source, u16 compareValue)
{
    const auto question = QuestionOpcodeOf(source);
    const auto condition = ConditionOpcodeOf(source);
    if (!question || !condition || condition->Address() >= question->Address() ||
        condition->Rest().size() <= static_cast<usize>(question->Address() - condition->Address()))
        return std::nullopt;
    const usize lead = static_cast<usize>(question->Address() - condition->Address());
    const Bytes tail = question->Rest().first(std::min(TemplateTail, question->Rest().size()));
    auto bytes = Buffer::Allocate(lead + tail.size());
    if (!bytes)
        return std::nullopt;
    CopyBytes(bytes->AsBytes(), condition->Rest().first(lead));
    CopyBytes(bytes->AsBytes().subspan(lead), tail);

    const auto test = GetConditionQuestion(source, GetConditionQuestionVariable(source));
    if (test && test->test.Address() >= condition->Address() && test->test.Address() < question->Address()) {
        const usize at = static_cast<usize>(test->test.Address() - condition->Address());
        const usize valueAt =
            test->test.Is(IfrOpcode::EqIdVal) ? offsetof(EfiIfrEqIdVal, value) : sizeof(EfiIfrEqIdValList);
        WriteU16(bytes->AsBytes(), at + valueAt, compareValue);
    }
    auto owner = IfrSource::CopyOf(bytes->AsBytes());
    if (!owner)
        return std::nullopt;
    const u8* start = (*owner)->View().data();
    Copies().current.push_back(*std::move(owner));
    SetupControlRecord copy = source;
    copy.condition = reinterpret_cast<u64>(start);
    copy.question = reinterpret_cast<u64>(start + lead);
    return copy;
}

void NumberOneOf(SetupControlRecord& copy, u32 number, u16 compareValue)
{
    const auto question = QuestionOpcodeOf(copy);
    if (!question || question->Length() < sizeof(EfiIfrNumericHead))
        return;
    auto* head = const_cast<u8*>(question->Address());
    const StringId promptId = GetPromptStringId(*question);
    const String prompt = promptId ? LoadHiiString(copy.package, promptId) : String(u" ");
    if (const auto id = StringFor(copy.package, NumberedPrompt(prompt, number))) {
        std::memcpy(head + offsetof(EfiIfrNumericHead, question) + offsetof(EfiIfrQuestionHeader, statement) +
                        offsetof(EfiIfrStatementHeader, prompt),
                    &*id, sizeof(*id));
        copy.prompt = *id;
    }
    const u16 offset = static_cast<u16>(sizeof(u16) * compareValue);
    std::memcpy(head + offsetof(EfiIfrNumericHead, question) + offsetof(EfiIfrQuestionHeader, varStoreInfo), &offset,
                sizeof(offset));
}

bool TestsVariableName(u32 variable, StringView name)
{
    if (variable >= VariableCount())
        return false;
    // The record is packed: its name is copied out rather than referred to.
    std::array<char16_t, VariableNameLength> field;
    std::memcpy(field.data(),
                reinterpret_cast<const u8*>(&VariableRecord(variable)) + offsetof(SetupVariableRecord, name),
                sizeof(field));
    return FieldText(std::span<const char16_t>(field)) == name;
}

void ExpandSpecialControl(FrameObject& frame, const SetupControlRecord& source, const SpecialControlRecord& special,
                          bool& focusPending)
{
    SetupVariableCache& cache = VariableCache();
    if (Has(special.flags, SpecialFlags::NotifyBeforeExpanding))
        NotifyQuestionChanged(source.package, source.questionId, special);
    const u32 tested = GetConditionQuestionVariable(source);
    if (tested == FormSetTable)
        cache.Refresh(tested);
    u32 entries = 1;
    if (!TestsVariableName(tested, u"PlatformLangCodes")) {
        u16 count = 0;
        cache.ReadValue(tested, 0, MutableBytesOf(count));
        entries = count;
    }
    // The count is a variable's: a list of options never has more entries than there are options.
    if (tested == BootOptionCount || tested == BootOverrideCount)
        entries = std::min<u32>(entries, static_cast<u32>(BootOptionList().size()));
    else if (tested == DriverOptionCount)
        entries = std::min<u32>(entries, static_cast<u32>(DriverOptionList().size()));
    const bool listsOptions = tested == BootOptionCount || tested == BootOverrideCount || tested == DriverOptionCount;
    const bool showsHidden = std::ranges::find(ListsHiddenOptions, source.variableIndex) != ListsHiddenOptions.end();
    const LoadOptionList& options = tested == DriverOptionCount ? DriverOptionList() : BootOptionList();
    const bool oneOf = ControlTypeOf(source.controlType) == ControlType::OneOf;

    u32 hidden = 0;
    for (u32 entry = 0; entry < entries; ++entry) {
        if (source.question == 0 || source.condition == 0)
            continue;
        if (listsOptions && !showsHidden && entry < options.size() && options.Options()[entry].IsHidden()) {
            ++hidden;
            continue;
        }
        const u16 compareValue = static_cast<u16>(
            oneOf && (tested == BootOptionCount || tested == DriverOptionCount) ? entry - hidden : entry);
        std::optional<SetupControlRecord> copy = CopyTemplate(source, compareValue);
        if (!copy)
            continue;
        // Recognised before its prompt is numbered and its texts become strings in the current language alone, which
        // outside English no longer read "System Language".
        const bool selectorQuestion = oneOf && special.kind == SpecialKind::LanguageList && IsLanguageQuestion(*copy);
        if (oneOf) {
            NumberOneOf(*copy, entry - hidden + 1, compareValue);
            switch (special.kind) {
            case SpecialKind::BootOption:
                if (copy->variableIndex == Variable::BootOrder)
                    BuildLoadOrderOptions(*copy, compareValue, LoadOptionKind::Boot);
                break;
            case SpecialKind::LanguageList:
                if (!LanguageList().empty())
                    BuildLanguageOptions(*copy);
                break;
            case SpecialKind::LegacyDeviceGroup:
                BuildLegacyOrderOptions(*copy, compareValue);
                break;
            case SpecialKind::DriverOrder:
                if (copy->variableIndex == Variable::DriverOrder)
                    BuildLoadOrderOptions(*copy, compareValue, LoadOptionKind::Driver);
                break;
            default:
                break;
            }
        }
        if (selectorQuestion) {
            // The header's language selector shows it, in every language: never a row of the list.
            KeepLanguageQuestion(*copy);
            continue;
        }
        if (Succeeded(AddPageControl(frame, *copy, focusPending)))
            if (ControlBase* added = frame.Control(frame.Count() - 1))
                UpdateSpecialControlText(*added);
    }
    cache.valuesChanged = false;
}

// The value-th legacy option: a boot option that is not hidden and boots through a BBS device.
LoadOptionRecord* LegacyOption(u16 value)
{
    u16 seen = 0;
    for (LoadOptionRecord& option : BootOptionList().Options()) {
        if (option.IsHidden() || !option.IsLegacy())
            continue;
        if (seen++ == value)
            return &option;
    }
    return nullptr;
}

StringId LegacyGroupTitle(u16 deviceType)
{
    switch (static_cast<BbsType>(deviceType)) {
    case BbsType::Floppy:
        return Str::FloppyBbsPriorities;
    case BbsType::HardDisk:
        return Str::HardDriveBbsPriorities;
    case BbsType::CdRom:
        return Str::CdDvdBbsPriorities;
    case BbsType::Pcmcia:
        return Str::PcmciaBbsPriorities;
    case BbsType::Usb:
        return Str::UsbBbsPriorities;
    case BbsType::EmbeddedNetwork:
        return Str::NetworkBbsPriorities;
    case BbsType::BootEntryVector:
        return Str::BevBbsPriorities;
    default:
        return Str::UnknownBbsPriorities;
    }
}

// The device type of the BBS node that starts the option's path.
u16 BbsDeviceType(const LoadOptionRecord& option)
{
    constexpr usize At = sizeof(EfiDevicePath) + offsetof(BbsNode, deviceType);
    return option.devicePath.size() >= At + sizeof(u16)
               ? static_cast<u16>(option.devicePath[At] | (option.devicePath[At + 1] << 8))
               : 0;
}

// Whether the bytes lie in a copy that an expanded template made, which is ours to change.
bool InExpandedCopy(u64 address)
{
    return std::ranges::any_of(Copies().current, [address](const std::shared_ptr<IfrSource>& copy) {
        const Bytes view = copy->View();
        return address >= reinterpret_cast<u64>(view.data()) &&
               address < reinterpret_cast<u64>(view.data()) + view.size();
    });
}

// The prompt of an entry of a list: in its head, and in its copy of the opcode, which the control reads.
void SetPrompt(ControlBase& control, const String& text)
{
    const Result<StringId> id = StringFor(control.record.package, text);
    if (!id)
        return;
    control.record.prompt = *id;
    if (const auto question = QuestionOpcodeOf(control.record);
        question && InExpandedCopy(control.record.question) &&
        question->Length() >= sizeof(EfiIfrOpHeader) + sizeof(EfiIfrStatementHeader))
        std::memcpy(
            const_cast<u8*>(question->Address()) + sizeof(EfiIfrOpHeader) + offsetof(EfiIfrStatementHeader, prompt),
            &*id, sizeof(*id));
    control.drawn = false;
}

// A form set of another driver, listed on the page that the control stands on.
void LinkDriverFormSet(ControlBase& control, u16 value)
{
    const SetupLists& lists = Lists();
    u16 seen = 0;
    for (u32 index = 0; index < lists.pages.size(); ++index) {
        SetupPageRecord& page = lists.pages[index];
        if (!Has(page.flags, PageFlags::SpecialClass) || !page.package)
            continue;
        if (seen++ != value)
            continue;
        SetPrompt(control, LoadHiiString(page.package, page.title));
        control.record.refPageIndex = static_cast<u16>(index);
        ApplicationObject* application = Application();
        const u16 parent = application ? static_cast<u16>(application->currentPage) : 0;
        page.parentPageId = parent;
        Forms().SetCurrentPage(parent);
        PageObject* object = application ? application->Page(index) : nullptr;
        if (!object || object->pageData.parentPageId == parent)
            return;
        object->pageData.parentPageId = parent;
        // The tab bars of the form set's pages were built under the page that it hung under before, and marked that
        // page's tab. The page whose controls are being made keeps its own.
        for (u32 other = 1; other < application->PageCount() && other < lists.pages.size(); ++other) {
            PageObject* shown = application->Page(other);
            if (!shown || shown->pageData.package != page.package || other == control.record.pageId)
                continue;
            if (FrameObject* tabs = shown->FrameOfType(FrameType::TabBar)) {
                tabs->ClearControls();
                static_cast<void>(tabs->FillByType(lists.Page(other)));
            }
        }
        return;
    }
}

bool PrepareConsoleForLaunch()
{
    // What a launch leaves of the screen is the launched image's; setup lays its screen out again afterwards.
    return !Post().stayInSetup;
}

}  // namespace

Result<SetupPageRecord*> GetPageRecord(u32 pageIndex)
{
    const SetupLists& lists = Lists();
    if (lists.pages.empty())
        return Error(EFI_NOT_READY);
    if (pageIndex >= lists.pages.size())
        return Error(EFI_INVALID_PARAMETER);
    return &lists.pages[pageIndex];
}

bool IsModalPage(u32 pageIndex)
{
    const Result<SetupPageRecord*> page = GetPageRecord(pageIndex);
    return page && Has((*page)->flags, PageFlags::Modal);
}

ControlBase* FindPageControl(u16 controlType, HiiHandle package, QuestionId question)
{
    PageObject* page = CurrentPageObject();
    FrameObject* frame = page ? ControlListOf(*page) : nullptr;
    if (!frame)
        return nullptr;
    for (u32 index = 0; index < frame->Count(); ++index) {
        ControlBase* control = frame->Control(index);
        if (control && control->record.controlType == controlType && control->record.package == package &&
            control->record.questionId == question)
            return control;
    }
    return nullptr;
}

bool PageHasMarkedControl(const PageObject& page)
{
    return std::ranges::any_of(page.frames, [](const std::unique_ptr<FrameObject>& frame) {
        const ControlBase* focused = frame ? frame->FocusedControl() : nullptr;
        return focused && focused->classFlag == 1;
    });
}

void JumpToPage(u16 formSetClass, u16 subclass, u16 formId)
{
    const SetupLists& lists = Lists();
    for (u32 index = 0; index < lists.pages.size(); ++index) {
        const SetupPageRecord& page = lists.pages[index];
        if (page.formSetIndex >= lists.formSets.size())
            continue;
        const FormSetGuidEntry& formSet = lists.formSets[page.formSetIndex];
        if (formSet.formSetClass == formSetClass && formSet.subclass == subclass && page.formId == formId) {
            Post().setupRequested = true;
            Post().startPageIndex = static_cast<u16>(index);
            return;
        }
    }
}

void BuildPageControls(u32 pageIndex)
{
    const SetupLists& lists = Lists();
    ApplicationObject* application = Application();
    PageObject* page = application ? application->Page(pageIndex) : nullptr;
    FrameObject* frame = page ? ControlListOf(*page) : nullptr;
    if (!frame || pageIndex >= lists.pages.size())
        return;
    const SetupPage records = lists.Page(pageIndex);
    bool special = false;
    for (u32 index = 0; index < records.ControlCount() && !special; ++index)
        special = GetConditionCompareValue(records.Control(index)) != NoCompareValue;
    if (!special)
        return;

    const u32 count = frame->Count();
    const u32 focused = frame->focused;
    const u32 first = frame->first;
    frame->ClearControls();
    // The copies of the last build stay until its controls can no longer be on the stack.
    std::ranges::move(Copies().current, std::back_inserter(Copies().retired));
    Copies().current.clear();
    bool focusPending = true;
    for (u32 index = 0; index < records.ControlCount(); ++index) {
        const SetupControlRecord& record = records.Control(index);
        const SpecialControlRecord* specialRecord = nullptr;
        if (GetConditionCompareValue(record, &specialRecord) == ListTemplate && specialRecord) {
            ExpandSpecialControl(*frame, record, *specialRecord, focusPending);
            continue;
        }
        if (Succeeded(AddPageControl(*frame, record, focusPending)))
            if (ControlBase* added = frame->Control(frame->Count() - 1))
                UpdateSpecialControlText(*added);
    }
    if (frame->Count() == count && focused != FrameObject::NoFocus) {
        frame->first = first;
        frame->ComputeVisibleRange(FrameObject::KnownEnd::First);
        frame->SetFocusTo(focused);
    }
}

EFI_STATUS AddPageControl(FrameObject& frame, const SetupControlRecord& record, bool& focusPending)
{
    EFI_STATUS status = EFI_SUCCESS;
    {
        const FrameColorPatch colours(frame.layout.secondTextAttribute);
        status = frame.AddControl(record);
    }
    if (Succeeded(status) && focusPending && frame.SetFocusTo(frame.Count() - 1))
        focusPending = false;
    return status;
}

StringId GetBootOptionStringId(HiiHandle package, u32 optionIndex)
{
    const LoadOptionList& list = BootOptionList();
    if (optionIndex >= list.size())
        return 0;
    return OptionNameString(BootNames(), list.size(), package, optionIndex,
                            String(GetBootOptionName(list.Options()[optionIndex])));
}

StringId GetDriverOptionStringId(HiiHandle package, u32 optionIndex)
{
    const LoadOptionList& list = DriverOptionList();
    if (optionIndex >= list.size())
        return 0;
    return OptionNameString(DriverNames(), list.size(), package, optionIndex, list.Options()[optionIndex].description);
}

void UpdateSpecialControlText(ControlBase& control)
{
    if (ControlTypeOf(control.record.controlType) != ControlType::Reference)
        return;
    const SpecialControlRecord* special = nullptr;
    const u16 value = GetConditionCompareValue(control.record, &special);
    if (value == NoCompareValue || value == ListTemplate || !special)
        return;
    switch (special->kind) {
    case SpecialKind::BootOption:
        if (const auto name = GetBootMenuName(value, false, true))
            SetPrompt(control, String(*name));
        break;
    case SpecialKind::NotifyDriver: {
        // The driver's table: a count, then rows of a package list and its prompt and help.
        const Result<Buffer> table = VariableCache().CopyValue(FormSetTable);
        if (!table)
            break;
        struct [[gnu::packed]] Row {
            u64 package;
            StringId prompt;
            StringId help;
        };
        static_assert(sizeof(Row) == 12);
        constexpr usize RowsAt = 4;
        constexpr usize RowSize = sizeof(Row);
        const Bytes bytes = table->AsBytes();
        if (value >= ReadU16(bytes, 0) || RowsAt + (usize{value} + 1) * RowSize > bytes.size())
            break;
        const usize row = RowsAt + usize{value} * RowSize;
        u64 handle = 0;
        std::memcpy(&handle, bytes.data() + row + offsetof(Row, package), sizeof(handle));
        control.record.prompt = ReadU16(bytes, row + offsetof(Row, prompt));
        control.record.help = ReadU16(bytes, row + offsetof(Row, help));
        control.record.package = reinterpret_cast<HiiHandle>(handle);
        control.drawn = false;
        break;
    }
    case SpecialKind::SpecialClassPage:
        LinkDriverFormSet(control, value);
        break;
    case SpecialKind::LegacyDeviceGroup:
        if (const LoadOptionRecord* option = LegacyOption(value))
            SetPrompt(control, LoadHiiString(LegacyGroupTitle(BbsDeviceType(*option))));
        break;
    case SpecialKind::HealthDriver:
        if (const auto text = DriverHealthDriverText(value))
            SetPrompt(control, *text);
        break;
    case SpecialKind::HealthController:
        if (value < DriverHealthControllers().size()) {
            HealthRecord record = DriverHealthControllers()[value];
            if (const auto text = DriverHealthControllerText(record))
                SetPrompt(control, *text);
        }
        break;
    default:
        break;
    }
}

bool HandleSpecialControlAction(ControlBase& control)
{
    const SpecialControlRecord* special = nullptr;
    const u16 value = GetConditionCompareValue(control.record, &special);
    if (value == NoCompareValue || !special)
        return false;
    if (!Has(special->flags, SpecialFlags::ByKind)) {
        // Launching leaves setup: what is pending must be saved first when it needs a reset.
        if (SetupExit().resetRequired) {
            if (ApplicationObject* application = Application())
                application->quit = SaveChangesAndExit();
            return true;
        }
        // Launching firmware files and file paths from setup comes with the boot manager's launch services.
        return Has(special->flags, SpecialFlags::LaunchFirmwareFile | SpecialFlags::LaunchFilePaths);
    }
    switch (special->kind) {
    case SpecialKind::BootOption:
        if (SetupExit().resetRequired) {
            if (ApplicationObject* application = Application())
                application->quit = SaveChangesAndExit();
        } else if (PrepareConsoleForLaunch()) {
            StopPointer();
            LaunchBootMenuEntry(value, false);
            // An option that returns leaves the screen to setup black, and the console in whatever mode it chose:
            // the whole screen is painted again, as after a run of setup inside this one.
            SetConsoleTextMode();
            ResetFrameLayout();
            if (ApplicationObject* application = Application()) {
                application->repaintScreen = true;
                application->rebuildPage = true;
            }
        }
        return true;
    case SpecialKind::ExitAction:
        RunExitAction(value);
        return true;
    case SpecialKind::NotifyDriver:
        NotifyQuestionChanged(control.record.package, control.record.questionId, *special);
        return false;
    case SpecialKind::LegacyDeviceGroup:
        if (LoadOptionRecord* option = LegacyOption(value)) {
            SelectLegacyOption(option);
            const u16 devices = static_cast<u16>(option->devices.size());
            VariableCache().WriteValue(Variable::LegacyGroupCount, 0, BytesOf(devices));
        }
        return false;
    case SpecialKind::MarkPasswordChanged:
        if (VariableCount() > MarkedPasswordVariable)
            if (const Result<Buffer> value6 = VariableCache().CopyValue(MarkedPasswordVariable))
                VariableCache().WriteValue(MarkedPasswordVariable, 0, value6->AsBytes());
        return false;
    case SpecialKind::HealthDriver:
        StoreDriverHealthCount(value);
        return false;
    case SpecialKind::HealthController:
        RepairDriverHealthEntry(control.record, value);
        return false;
    default:
        return false;
    }
}

void ReleaseExpandedCopies()
{
    Copies().retired.clear();
}

void FreeExpandedCopies()
{
    Copies().retired.clear();
    Copies().current.clear();
}

void ForgetExpandedCopies()
{
    ForgetLeftByEarlierLoad(Copies());
}
