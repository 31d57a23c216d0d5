// A variable list, and pages of controls on it, installed as the driver's setup data for a test, with the cache and
// the option lists that grow from it taken down again at its end, before the machine counts its pool.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/variables/Defaults.h"
#include "core/variables/LoadOptions.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/Saving.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"

namespace testing_variables {

inline constexpr Guid BoardGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;

struct VariableSpec {
    std::u16string name;
    Guid guid = BoardGuid;
    u16 size = 0;
    VariableFlags flags = VariableFlags::None;
    u32 varstoreId = 0;
};

// A question on one of the pages: its value's place, and its two defaults.
struct ControlSpec {
    u32 variable;
    u16 offset;
    std::vector<u8> manufacturing;
    std::vector<u8> standard;
    ControlFlags flags = ControlFlags::Valid;
};

// The variables of this build's fixed indices, and fillers between them: 24 in all.
std::vector<VariableSpec> BoardVariables();

class SetupVariables final : public QuestionServices {
public:
    explicit SetupVariables(std::vector<VariableSpec> variables = BoardVariables(),
                            std::vector<ControlSpec> controls = {});
    ~SetupVariables();

    // Another variable list under the same pages, as when a package list arrives.
    void Reinstall(const std::vector<VariableSpec>& variables);

    u16 VarOffset(const SetupControlRecord& control) override;
    u16 StorageWidth(const SetupControlRecord& control) override { return control.valueWidth; }
    EFI_STATUS CallDriver(const SetupControlRecord& control, BrowserAction action) override
    {
        calls.emplace_back(control.questionId, action);
        return driver ? driver(control.questionId, action) : EFI_UNSUPPORTED;
    }
    bool RefusesSubmit() override { return false; }
    void RetrieveAll() override {}
    Result<Buffer> EvaluateDefault(const SetupControlRecord&) override { return Error(EFI_UNSUPPORTED); }

    // The questions' driver, and what it was asked, by question id: the controls' ids count from 1.
    std::function<EFI_STATUS(QuestionId, BrowserAction)> driver;
    std::vector<std::pair<QuestionId, BrowserAction>> calls;

private:
    std::vector<ControlSpec> controls_;
};

// Answers every box with what the test says, and remembers what it was told.
class ScriptedScreen final : public SetupScreen {
public:
    ScriptedScreen() { SetSetupScreen(this); }
    ~ScriptedScreen() { SetSetupScreen(nullptr); }

    bool Confirm(const MessageBoxTemplate& box) override
    {
        asked.push_back(box.message);
        return answer;
    }
    void Report(StringId message) override { reported.push_back(message); }
    void RefreshAll() override { ++refreshes; }
    void Quit() override { quit = true; }
    void GoToParentPage() override { ++parentPages; }
    void PackageListChanged(HiiHandle package) override { changedLists.push_back(package); }
    std::optional<u32> ShownPage() const override { return shownPage; }
    void PageValuesChanged(u32 page) override { changedPages.push_back(page); }

    bool answer = true;
    std::optional<u32> shownPage;
    std::vector<StringId> asked;
    std::vector<StringId> reported;
    usize refreshes = 0;
    bool quit = false;
    usize parentPages = 0;
    std::vector<HiiHandle> changedLists;
    std::vector<u32> changedPages;
};

namespace detail {

class Blob {
public:
    template <PlainValue T>
    u32 Append(const T& value)
    {
        bytes.resize((bytes.size() + 7) / 8 * 8);
        const u32 at = static_cast<u32>(bytes.size());
        const auto* first = reinterpret_cast<const u8*>(&value);
        bytes.insert(bytes.end(), first, first + sizeof(value));
        return at;
    }

    void AppendBytes(const std::vector<u8>& values) { bytes.insert(bytes.end(), values.begin(), values.end()); }

    template <PlainValue T>
    void Put(usize at, const T& value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof(value));
    }

    std::vector<u8> bytes = std::vector<u8>(sizeof(SetupDataHeader));
};

// The question field only has to be non-null: the offsets come from the test's question services.
inline std::vector<u8> BuildBlob(const std::vector<VariableSpec>& variables, const std::vector<ControlSpec>& controls)
{
    Blob blob;
    SetupDataHeader header{};
    header.controlArea = blob.Append(u32{0});
    std::vector<u32> controlOffsets;
    for (usize at = 0; at < controls.size(); ++at) {
        const ControlSpec& spec = controls[at];
        SetupControlRecord control{.variableIndex = spec.variable, .questionId = static_cast<u16>(at + 1)};
        control.flags = spec.flags;
        control.question = 0x1000 + at;
        control.width = control.valueWidth = static_cast<u16>(spec.standard.size());
        controlOffsets.push_back(blob.Append(control) - header.controlArea);
        blob.AppendBytes(spec.manufacturing);
        blob.AppendBytes(spec.standard);
    }
    header.pageList = blob.Append(u32{1});
    blob.Append(u32{0});
    SetupPageRecord page{.package = reinterpret_cast<HiiHandle>(usize{1}), .pageId = 0};
    page.controlCount = static_cast<u32>(controlOffsets.size());
    const u32 pageAt = blob.Append(page);
    for (const u32 offset : controlOffsets)
        blob.AppendBytes(
            std::vector<u8>(reinterpret_cast<const u8*>(&offset), reinterpret_cast<const u8*>(&offset) + 4));
    blob.Put(header.pageList + 4, pageAt);

    header.variableList = blob.Append(static_cast<u32>(variables.size()));
    const usize offsetsAt = blob.bytes.size();
    blob.bytes.resize(offsetsAt + 4 * variables.size());
    for (usize at = 0; at < variables.size(); ++at) {
        SetupVariableRecord record{.guid = variables[at].guid, .size = variables[at].size};
        StoreText(record.name, variables[at].name);
        record.flags = variables[at].flags;
        record.varstoreId = variables[at].varstoreId;
        blob.Put(offsetsAt + 4 * at, blob.Append(record) - header.variableList);
    }
    header.packageChecks = header.specialControls = blob.Append(u32{0});
    header.formSetList = blob.Append(u32{0});
    blob.Put(0, header);
    return blob.bytes;
}

}  // namespace detail

inline std::vector<VariableSpec> BoardVariables()
{
    std::vector<VariableSpec> variables;
    for (u16 index = 0; index < 24; ++index)
        variables.push_back({.name = u"Filler" + std::u16string(1, static_cast<char16_t>(u'A' + index)), .size = 4});
    variables[Variable::Setup] = {.name = u"Setup", .size = 8, .flags = VariableFlags::EfiVarstore};
    variables[Variable::Language] = {.name = u"PlatformLang", .guid = GlobalVariableGuid, .size = 6};
    variables[Variable::UserDefaults] = {.name = u"UserDefaults", .size = 0};
    variables[Variable::Passwords] = {.name = u"Passwords", .size = 65};
    variables[Variable::BootOrder] = {.name = u"BootOrder", .guid = GlobalVariableGuid};
    variables[Variable::LegacyDevOrder] = {.name = u"LegacyDevOrder", .guid = LegacyOrderVariableGuid};
    variables[Variable::DriverOrder] = {.name = u"DriverOrder", .guid = GlobalVariableGuid};
    variables[16] = {.name = u"Tuning", .size = 4, .flags = VariableFlags::EfiVarstore, .varstoreId = 0xF017};
    return variables;
}

inline SetupVariables::SetupVariables(std::vector<VariableSpec> variables, std::vector<ControlSpec> controls)
    : controls_(std::move(controls))
{
    // The drivers' variables are reached through this machine's HII services, not an earlier test's.
    static_cast<void>(LocateHiiProtocols());
    const std::vector<u8> blob = detail::BuildBlob(variables, controls_);
    // What a driver that an earlier test started left there belonged to that test's machine.
    std::construct_at(&OwnSetupData());
    std::construct_at(&VariableCache());
    OwnSetupData() = *SetupData::Parse(*Buffer::CopyOf(blob));
    SetQuestionServices(this);
}

inline void SetupVariables::Reinstall(const std::vector<VariableSpec>& variables)
{
    OwnSetupData() = *SetupData::Parse(*Buffer::CopyOf(detail::BuildBlob(variables, controls_)));
}

inline SetupVariables::~SetupVariables()
{
    SetQuestionServices(nullptr);
    SetupVariableCache& cache = VariableCache();
    cache.Free();
    cache.FreeSnapshot();
    cache.StandardDefaults().Resize(0);
    cache.ManufacturingDefaults().Resize(0);
    cache.changesPending = cache.valuesChanged = false;
    SetupExit() = {};
    RememberLanguage(Buffer());
    SelectLegacyOption(nullptr);
    BootOptionList().Options().clear();
    DriverOptionList().Options().clear();
    LanguageList().clear();
    SetCurrentLanguage("");
    OwnSetupData() = SetupData();
}

inline u16 SetupVariables::VarOffset(const SetupControlRecord& control)
{
    return controls_.at(control.questionId - 1).offset;
}

inline std::vector<u8> ValueOf(u32 index)
{
    const Buffer& value = VariableCache().Current()[index];
    return {value.begin(), value.end()};
}

inline std::vector<u8> Bytes16(std::initializer_list<u16> values)
{
    std::vector<u8> bytes;
    for (const u16 value : values) {
        bytes.push_back(static_cast<u8>(value));
        bytes.push_back(static_cast<u8>(value >> 8));
    }
    return bytes;
}

}  // namespace testing_variables
