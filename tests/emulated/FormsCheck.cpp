// A check of the setup engine against the forms that the real firmware's own drivers publish, which nobody here
// wrote. It loads every form set of the HII database as setup does and says on the debug console what it parsed and
// how many it counted; then, for each question that another driver keeps behind configuration routing and answers,
// it changes the value, saves it through the engine and puts it back. It also types an iSCSI initiator name as the
// string field would, saves it, resets the machine and reads the name back at the next start; and it names the
// questions that keep a value without a store. test_forms.py reads that.
// Our own compiled data is left out: the check gives the engine variables of its own for the fixed indexes only, so
// that the drivers' stores come after them, as they do behind the board's.
#include <vector>

#include "core/forms/Callback.h"
#include "core/forms/ConditionChecks.h"
#include "core/forms/ControlType.h"
#include "core/forms/FormLists.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/Loading.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/variables/ConfigRouting.h"
#include "core/variables/Saving.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"
#include "runtime/Hardware.h"
#include "tests/emulated/CheckSupport.h"
#include "uefi/HiiConfigRouting.h"
#include "uefi/HiiDatabase.h"

namespace {

using check::ConnectAllControllers;
using check::Say;

// Indexes up to here are the engine's own, read from NVRAM whatever their records say.
constexpr u32 FixedVariables = 26;
constexpr Guid CheckGuid = "0C4F7A2E-9D31-4B68-A5E0-7F13C2D9B846"_guid;
// Set before the reset, so that the next start reads the name back instead of typing it.
constexpr NvVariable TypedBeforeReset{u"FormsCheckTyped", CheckGuid};
constexpr StringView InitiatorPrompt = u"iSCSI Initiator Name";
constexpr StringView InitiatorName = u"iqn.2026-12.example.torvex:forms-check";

// Setup data with a root page and the fixed variables, each living only in the cache.
class Blob {
public:
    template <typename T>
    u32 Append(const T& value)
    {
        bytes_.resize((bytes_.size() + 7) / 8 * 8);
        const auto at = static_cast<u32>(bytes_.size());
        const auto* first = reinterpret_cast<const u8*>(&value);
        bytes_.insert(bytes_.end(), first, first + sizeof(value));
        return at;
    }
    template <typename T>
    void Put(usize at, const T& value)
    {
        std::memcpy(bytes_.data() + at, &value, sizeof(value));
    }
    std::vector<u8>& Bytes() { return bytes_; }

private:
    std::vector<u8> bytes_ = std::vector<u8>(sizeof(SetupDataHeader));
};

EFI_STATUS InstallFixedVariables()
{
    Blob blob;
    SetupDataHeader header{};
    header.controlArea = blob.Append(u32{0});
    header.pageList = blob.Append(u32{1});
    blob.Append(u32{0});
    blob.Put(header.pageList + 4, blob.Append(SetupPageRecord{}));
    header.variableList = blob.Append(FixedVariables);
    const usize offsets = blob.Bytes().size();
    blob.Bytes().resize(offsets + sizeof(u32) * FixedVariables);
    for (u32 index = 0; index < FixedVariables; ++index) {
        SetupVariableRecord record{.guid = CheckGuid, .flags = VariableFlags::CacheOnly, .size = 2};
        std::array<char16_t, VariableNameLength> name{};
        StoreText(name, FormatString(u"Fixed%d", index));
        record.name = name;
        blob.Put(offsets + sizeof(u32) * index, blob.Append(record) - header.variableList);
    }
    header.packageChecks = header.specialControls = blob.Append(u32{0});
    header.formSetList = blob.Append(u32{0});
    blob.Put(0, header);
    OwnSetupData() = TRY(SetupData::Parse(TRY(Buffer::CopyOf(Bytes(blob.Bytes())))));
    return EFI_SUCCESS;
}

std::optional<EfiIfrFormSet> FormSetOf(const FormPackageEntry& entry)
{
    if (!entry.package)
        return std::nullopt;
    const auto op = IfrOp::At(entry.package->View().subspan(sizeof(EfiHiiPackageHeader)));
    if (!op || !op->Is(IfrOpcode::FormSet))
        return std::nullopt;
    return op->Read<EfiIfrFormSet>().value_or(EfiIfrFormSet{});
}

// A ONE_OF of another driver, kept behind configuration routing, with another option to choose.
struct Candidate {
    const SetupControlRecord* control;
    Guid formSet;
    u64 value;
    u64 other;
};

// The drivers' questions that name no store, each of which keeps its value in a variable of its own.
void SayQuestionsOfNoStore()
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 1; index < lists.pages.size(); ++index) {
        const SetupPage page = lists.Page(index);
        const SetupPageRecord& head = page.Record();
        if (!head.package || head.formSetIndex >= lists.formSets.size())
            continue;
        for (u32 at = 0; at < page.ControlCount(); ++at) {
            const SetupControlRecord& control = page.Control(at);
            if (control.variableIndex < lists.variables.size() &&
                IsQuestionValueVariable(lists.variables[control.variableIndex]))
                Say("forms: question %d of %g keeps its own value at offset %d", u32(control.questionId),
                    lists.formSets[head.formSetIndex].guid, u32(Questions().VarOffset(control)));
        }
    }
}

// What the driver itself says the question holds, asked afresh through configuration routing.
Result<u64> DriverValue(const SetupControlRecord& control)
{
    const u16 width = std::min<u16>(GetControlStorageWidth(control), sizeof(u64));
    const auto bytes =
        TRY(ExtractVariableConfig(VariableRecord(control.variableIndex), GetControlVarOffset(control), width));
    u64 value = 0;
    std::memcpy(&value, bytes.data(), std::min<usize>(bytes.size(), width));
    return value;
}

// The drivers' questions that answer, in page order.
std::vector<Candidate> FindCandidates()
{
    std::vector<Candidate> found;
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 1; index < lists.pages.size(); ++index) {
        const SetupPage page = lists.Page(index);
        const SetupPageRecord& head = page.Record();
        if (!head.package || head.formSetIndex >= lists.formSets.size())
            continue;
        const Guid formSet = lists.formSets[head.formSetIndex].guid;
        for (u32 at = 0; at < page.ControlCount(); ++at) {
            const SetupControlRecord& control = page.Control(at);
            if (ControlTypeOf(control.controlType) != ControlType::OneOf || control.variableIndex < FixedVariables ||
                control.variableIndex >= lists.variables.size() ||
                IsDirectVariable(control.variableIndex, lists.variables[control.variableIndex]))
                continue;
            const auto options = GetOneOfOptions(control);
            const auto value = DriverValue(control);
            if (!options || options->values.size() < 2 || !value)
                continue;
            for (const u64 option : options->values) {
                if (option != *value) {
                    found.push_back({&control, formSet, *value, option});
                    break;
                }
            }
        }
    }
    return found;
}

// The first question of another driver with that prompt.
const SetupControlRecord* FindQuestion(StringView prompt)
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 1; index < lists.pages.size(); ++index) {
        const SetupPage page = lists.Page(index);
        for (u32 at = 0; page.Record().package && at < page.ControlCount(); ++at) {
            const SetupControlRecord& control = page.Control(at);
            const auto op = QuestionOpcodeOf(control);
            if (op && control.variableIndex >= FixedVariables &&
                LoadHiiString(control.package, GetPromptStringId(*op)) == prompt)
                return &control;
        }
    }
    return nullptr;
}

// The text that the driver says a string question holds.
String DriverText(const SetupControlRecord& control)
{
    const auto bytes = ExtractVariableConfig(VariableRecord(control.variableIndex), GetControlVarOffset(control),
                                             GetControlStorageWidth(control));
    if (!bytes)
        return FormatString(u"(%r)", bytes.error());
    String text(bytes->size() / 2, u'\0');
    std::memcpy(text.data(), bytes->data(), text.size() * 2);
    return text.substr(0, text.find(u'\0'));
}

// What the string field does with a typed text: the value as it was goes to the driver's CHANGING, the new one into
// the cache; then F10.
EFI_STATUS TypeAndSave(const SetupControlRecord& control, StringView text)
{
    auto value = TRY(Buffer::Allocate(GetControlStorageWidth(control)));
    CopyBytes(value.AsBytes(), ::Bytes(reinterpret_cast<const u8*>(text.data()),
                                       std::min(text.size() * 2, value.size() - sizeof(char16_t))));
    SnapshotControlValue(&control);
    TRY(VariableCache().WriteValue(control.variableIndex, GetControlVarOffset(control), value.AsBytes()));
    TRY(RunQuestionCallback(control, control.questionId, IfrValueType::Number8, QuestionCallback::Change));
    return SaveAllChanges(nullptr) ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

// Before the reset the name is typed and saved; after it, the driver must still hold it.
void CheckTypedNameSurvivesAReset()
{
    const SetupControlRecord* initiator = FindQuestion(InitiatorPrompt);
    if (!initiator) {
        Say("forms: no initiator name question");
        return;
    }
    if (VariableExists(TypedBeforeReset)) {
        Say("forms: after the reset the initiator name is %S", DriverText(*initiator));
        DeleteVariable(TypedBeforeReset);
        return;
    }
    Say("forms: the initiator name was %S", DriverText(*initiator));
    const EFI_STATUS saved = TypeAndSave(*initiator, InitiatorName);
    Say("forms: initiator name typed as %S: saved %r, the driver holds %S", String(InitiatorName), saved,
        DriverText(*initiator));
    if (Succeeded(saved) && Succeeded(WriteVariable(TypedBeforeReset, u8{1})))
        RuntimeServices().ResetSystem(ResetType::Warm, EFI_SUCCESS, 0, nullptr);
}

EFI_STATUS SetAndSave(const SetupControlRecord& control, u64 value)
{
    const u16 width = std::min<u16>(GetControlStorageWidth(control), sizeof(u64));
    TRY(VariableCache().WriteValue(control.variableIndex, GetControlVarOffset(control),
                                   ::Bytes(reinterpret_cast<const u8*>(&value), width)));
    return SaveAllChanges(nullptr) ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

EFI_STATUS Check()
{
    TRY(LocateHiiProtocols());
    InstallQuestionCallbacks();
    TRY(InstallFixedVariables());
    TRY(VariableCache().Build());
    const EFI_STATUS loaded = LoadAllForms();
    Say("forms: loaded %r", loaded);
    TRY(loaded);
    for (const FormPackageEntry& entry : Forms().Packages()) {
        if (const auto formSet = FormSetOf(entry); formSet && entry.handle && entry.package)
            Say("forms: form set %g %S", formSet->guid, LoadHiiString(entry.handle, formSet->formSetTitle));
    }
    Say("forms: counted %ld, stored %ld", Forms().DynamicPages(), ReadVariable<u64>(DynamicPageCount).value_or(~0ull));
    TRY(VariableCache().Build());
    SayQuestionsOfNoStore();
    CheckTypedNameSurvivesAReset();

    // Each question that its driver answers is changed and saved through the engine, and then put back.
    bool routed = false;
    for (const Candidate& candidate : FindCandidates()) {
        const SetupControlRecord& control = *candidate.control;
        const EFI_STATUS saved = SetAndSave(control, candidate.other);
        Say("forms: question %d of %g read %ld, set to %ld: saved %r", u32(control.questionId), candidate.formSet,
            candidate.value, candidate.other, saved);
        routed |= Succeeded(saved);
        SetAndSave(control, candidate.value);
    }
    if (routed)
        return EFI_SUCCESS;
    return EFI_NOT_FOUND;
}

}  // namespace

extern "C" EFI_STATUS EFIAPI FormsCheckEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
    ConnectAllControllers();
    const EFI_STATUS status = Check();
    Say("forms: done %r", status);
    for (;;)
        BootServices().Stall(1000000);
}
