// The lists that pages, controls, variables and form sets are appended to while forms are loaded, before they are
// closed into the setup data that the rest of the engine reads. Pages refer to controls by their offset in the
// control area, so that growing an area never moves a reference that another record holds. While a package list is
// being updated, the slots that its removal left behind are taken over again.
#pragma once

#include <optional>
#include <vector>

#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "core/variables/SetupData.h"

// A pool buffer that records are appended to. It grows by doubling, and a failed growth changes nothing.
class GrowingBuffer {
public:
    usize Size() const { return size_; }
    u8* Data() { return buffer_.data(); }
    const u8* Data() const { return buffer_.data(); }
    MutableBytes View() { return MutableBytes(buffer_.data(), size_); }
    Bytes View() const { return Bytes(buffer_.data(), size_); }

    // Appends at the next multiple of `alignment` and returns where.
    Result<usize> Append(Bytes bytes, usize alignment = 1);
    void Clear() { *this = GrowingBuffer(); }

private:
    Buffer buffer_;
    usize size_ = 0;
};

inline constexpr u32 MaxVariables = 300;

// A question that names no variable store still keeps a value while setup runs. It gets a variable of its own that
// lives only in the cache, whose varstore id, above every id that IFR can give, holds the question id. These do not
// count toward the limit of variables, and they stay out of the user defaults.
inline constexpr u32 QuestionValueStoreBase = 0x10000;

constexpr bool IsQuestionValueVariable(const SetupVariableRecord& variable)
{
    return variable.varstoreId >= QuestionValueStoreBase;
}
inline constexpr u32 MaxPageControls = 65534;
// A page record whose HII handle is this was left by a removed package list, for its forms to come back to.
inline const HiiHandle PlaceholderPage = reinterpret_cast<HiiHandle>(0xFFFF);

// A variable record's name: packed in the record, so always copied.
String VariableName(const SetupVariableRecord& variable);
void SetVariableName(SetupVariableRecord& variable, StringView name);

// Shows an error that the parse does not stop for: in a box when there is a screen, else on the text console.
void ReportFatalParseError(StringView message);

// The page that a parse is building: its head, then the offsets of its controls.
class PageBuilder {
public:
    PageBuilder() = default;
    explicit PageBuilder(const SetupPageRecord& head);

    SetupPageRecord& Head() { return *reinterpret_cast<SetupPageRecord*>(bytes_.data()); }
    const SetupPageRecord& Head() const { return *reinterpret_cast<const SetupPageRecord*>(bytes_.data()); }
    u32 ControlOffset(u32 index) const;
    void SetControlOffset(u32 index, u32 offset);
    Bytes Record() const { return bytes_; }

    // Adds one control to the end of the page.
    EFI_STATUS Append(u32 controlOffset);

private:
    std::vector<u8> bytes_;
};

// One row of the form-id map of the form set being parsed.
struct FormIdRow {
    FormId formId;
    u16 parentPage;
    u16 page;
};

class FormLists {
public:
    FormLists();

    // Pages. Index 0 belongs to the root page, which is kept apart and grows in place.
    u16 NextPageIndex() const { return static_cast<u16>(pageOffsets_.size()); }
    u32 PageCount() const { return static_cast<u32>(pageOffsets_.size()); }
    SetupPageRecord& Page(u32 index);
    SetupControlRecord& PageControl(u32 page, u32 index);
    PageBuilder& Root() { return root_; }
    void SetRoot(PageBuilder root) { root_ = std::move(root); }
    // Appends the page, or puts it over a placeholder of the same form during an update. The form-id map of its
    // form set is kept in step when pages move.
    EFI_STATUS StorePage(PageBuilder& page, std::vector<FormIdRow>& formIds);

    // Controls, by their offset in the control area. Offset 0 holds the first record ever stored, which is never
    // taken as a free slot.
    Result<u32> StoreControl(Bytes record);
    SetupControlRecord& Control(u32 offset)
    {
        return *reinterpret_cast<SetupControlRecord*>(controls_.Data() + offset);
    }
    const GrowingBuffer& ControlArea() const { return controls_; }

    // Variables, by their index.
    u32 VariableCount() const { return static_cast<u32>(variables_.Size() / sizeof(SetupVariableRecord)); }
    SetupVariableRecord& Variable(u32 index)
    {
        return reinterpret_cast<SetupVariableRecord*>(variables_.Data())[index];
    }
    EFI_STATUS StoreVariable(const SetupVariableRecord& record);
    // The first variable of the form set named "Setup" or "setup".
    std::optional<u32> FindFormSetSetupVariable(const Guid& formSet);

    // Form sets.
    u32 FormSetCount() const { return static_cast<u32>(formSets_.Size() / sizeof(FormSetGuidEntry)); }
    const FormSetGuidEntry& FormSet(u32 index) const
    {
        return reinterpret_cast<const FormSetGuidEntry*>(formSets_.Data())[index];
    }
    EFI_STATUS AddFormSet(const FormSetGuidEntry& entry);
    Result<u16> FindOrAddFormSet(const Guid& guid, u16 formSetClass, u16 subclass);

    // While a package list is updated, its old control records and placeholder pages are reused.
    void BeginUpdate(HiiHandle package) { updating_ = package; }
    void EndUpdate() { updating_ = nullptr; }
    bool UpdatePending() const { return updating_ != nullptr; }

    // How many entries the form sets parsed so far have added to the root page.
    u32 rootEntries = 0;
    // The eighth entry of the root page stands behind a gap of its own.
    static constexpr u32 GappedRootEntry = 7;

private:
    void RelinkReusedPage(SetupPageRecord& placeholder, PageBuilder& page, std::vector<FormIdRow>& formIds);
    void RelinkChangedPage(PageBuilder& page, const std::vector<FormIdRow>& formIds);
    template <typename Visit>
    void ForEachControlOfPackage(HiiHandle package, Visit&& visit);

    std::vector<u32> pageOffsets_{0};
    GrowingBuffer pageArea_;
    PageBuilder root_;
    GrowingBuffer controls_;
    GrowingBuffer variables_;
    GrowingBuffer formSets_;
    HiiHandle updating_ = nullptr;
    u32 questionValues_ = 0;
};
