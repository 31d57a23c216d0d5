// The forms that setup shows: our compiled pages, bound to the packages of the drivers that provide their forms, and
// every other setup form set of the HII database, parsed from its IFR. A load builds open lists and closes them into
// the current view of the setup data, which the rest of the engine reads; a package list that arrives later is
// parsed into the same lists, which are then closed again.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/forms/FormLists.h"
#include "core/forms/IfrParser.h"
#include "core/support/Nvram.h"

// How many form sets of other drivers a load parsed, for the pages that show them.
inline constexpr NvVariable DynamicPageCount{u"DynamicPageCount", "B63BF800-F267-4F55-9217-E97FB3B69846"_guid,
                                             VariableAttributes::BootServiceAccess};

// The setup variable that mirrors "DynamicPageCount" in the cache.
inline constexpr u32 DynamicPageCountVariable = 18;

// One package list of the HII database, with a private copy of its first forms package.
struct FormPackageEntry {
    std::shared_ptr<IfrSource> package;  // Null for a list that has no setup forms.
    HiiHandle handle = nullptr;
    u16 formSetClass = 0;
    u16 subclass = 0;
    usize listSize = 0;
    bool parsed = false;   // Parsed, or bound to compiled pages.
    bool counted = false;  // Parsed with success, and so counted in "DynamicPageCount".
};

// The package list's first forms package, copied; null when it has none or it does not start with a form set.
std::shared_ptr<IfrSource> GetFormPackage(HiiHandle handle, usize* listSize = nullptr);
// Every package list of the database.
std::vector<HiiHandle> ListPackageLists();
// The class and subclass that the form set's GUID opcodes give it.
void ScanClassSubclass(FormPackageEntry& entry);

// What SendForm asks to be shown in place of the whole database.
struct SendFormRequest {
    std::span<const HiiHandle> handles;
    std::optional<Guid> formSet;
};

class LoadedForms : Pinned {
public:
    // The whole load. EFI_SUCCESS when the lists were closed; a failure leaves them open until the next reset.
    EFI_STATUS LoadAll(const SendFormRequest* request = nullptr);
    // Frees what a load built and gives the engine the compiled setup data back.
    void Reset();
    bool Loaded() const { return lists_ && !packages_.empty(); }

    // Parses one more package into the closed lists and closes them again.
    EFI_STATUS ParseAdded(usize entry);

    // The entry of the package that provides a compiled page's form; the last entry when none does.
    usize FindPackageForStaticForm(const Guid& formSet, u16 formSetClass, u16 subclass, FormId form) const;

    // The entries of the package lists, then one for the compiled form set.
    std::vector<FormPackageEntry>& Packages() { return packages_; }
    std::optional<usize> EntryOf(HiiHandle handle) const;
    // Grows the table by one entry for a package list that arrived while setup runs.
    Result<usize> AddEntry(HiiHandle handle, std::shared_ptr<IfrSource> package, usize listSize);

    // The GUIDs of the compiled pages' form sets, whose pages are not adjusted as other drivers' are.
    std::span<const Guid> CompiledFormSets() const { return compiledFormSets_; }
    bool IsCompiledFormSet(const Guid& guid) const;

    // The form sets parsed with success, also kept in "DynamicPageCount".
    u64 DynamicPages() const { return dynamicPages_; }
    void SetDynamicPages(u64 count);

    // Where setup was, for the parents that other drivers' form sets get.
    void SetCurrentPage(u16 page) { settings_.currentPage = page; }

    FormLists& OpenLists() { return *lists_; }

private:
    EFI_STATUS CollectHandles(const SendFormRequest* request);
    EFI_STATUS BindTopLevelPages();
    EFI_STATUS MergeCompiledPage(u32 index);
    Result<u32> CopyCompiledControl(const SetupControlRecord& compiled, HiiHandle package,
                                    const FormPackageEntry* provider);
    bool PackageChanged(const FormPackageEntry& provider) const;
    EFI_STATUS ParseEntry(FormPackageEntry& entry);
    EFI_STATUS AddTopLevelEntry(u32 page, const SetupPageRecord& head);
    EFI_STATUS Close();
    void Reopen();
    EFI_STATUS RegisterNotifications();

    std::unique_ptr<FormLists> lists_;
    std::vector<FormPackageEntry> packages_;
    // The entry of our own form set, which stands behind the lists that the load found and before those added
    // later; it carries the first list's handle, but is not that list.
    static constexpr usize NoEntry = ~usize{0};
    usize ownEntry_ = NoEntry;
    std::vector<Guid> compiledFormSets_;
    FormParseSettings settings_;
    // The synthetic REFs of the root page's entries, and the package that stands for our own form set.
    Buffer rootRefs_;
    usize nextRootRef_ = 0;
    // What the rest of the engine reads.
    Buffer pageBlock_;
    Buffer variableBlock_;
    Buffer formSetBlock_;
    u64 dynamicPages_ = 0;
    std::vector<EfiHandle> notifications_;
};

LoadedForms& Forms();

// The load that setup and SendForm start, and the reset that ends it.
EFI_STATUS LoadAllForms(const SendFormRequest* request = nullptr);
void ResetFormData();

class VariableCopy;

// Writes the defaults of the questions that drivers keep behind configuration routing into a copy of the values:
// the manufacturing ones or the standard ones.
EFI_STATUS WriteControlDefaults(VariableCopy& copy, bool manufacturing);

// Texts of a package measured in columns: the whole text, or its widest line.
usize MeasureHiiString(HiiHandle package, StringId id);
usize MeasureHiiStringLines(HiiHandle package, StringId id);
