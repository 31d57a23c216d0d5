#include "core/forms/Loading.h"

#include <algorithm>

#include "SetupForms.h"
#include "core/forms/ControlType.h"
#include "core/forms/ExpressionData.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/Notifications.h"
#include "core/support/ByteReader.h"
#include "core/support/HiiStrings.h"
#include "core/support/TextColumns.h"
#include "core/variables/SetupData.h"
#include "core/variables/VariableCache.h"
#include "uefi/HiiDatabase.h"

namespace {

constexpr usize RefSize = sizeof(EfiIfrRef);
// The root page's tab entries point at references of ours, one for each entry.
constexpr usize RootRefCount = 12;
// Our own form set stands in the package table as a package of references: a package header, a FORM_SET that
// names the form set, then a reference for each compiled page that a driver provides.
constexpr usize StaticPackageHead = sizeof(EfiHiiPackageHeader) + sizeof(EfiIfrFormSet);
// What a list of the closed setup data starts with: its count.
constexpr usize ListHead = sizeof(u32);
// The first export asks for a small buffer, so that the database tells the size of the list.
constexpr usize ExportFirstSize = 10;

// The forms of our form set that get an entry of their own on the root page, in any package list.
constexpr FormId TopLevelForms[] = {SetupForm::Main,
                                    10002,
                                    10005,
                                    10006,
                                    SetupForm::Tuning,
                                    SetupForm::Advanced,
                                    SetupForm::Tools,
                                    SetupForm::Monitor,
                                    SetupForm::Security,
                                    SetupForm::Boot,
                                    SetupForm::Exit};
constexpr Guid TopLevelFormSet = SetupFormSetGuid;

Result<Buffer> ExportPackageList(HiiHandle handle, usize size)
{
    const auto& database = *Hii().database;
    auto buffer = TRY(Buffer::Allocate(size));
    EFI_STATUS status = database.ExportPackageLists(&database, handle, &size,
                                                    reinterpret_cast<EfiHiiPackageListHeader*>(buffer.data()));
    if (status == EFI_BUFFER_TOO_SMALL) {
        buffer = TRY(Buffer::Allocate(size));
        status = database.ExportPackageLists(&database, handle, &size,
                                             reinterpret_cast<EfiHiiPackageListHeader*>(buffer.data()));
    }
    if (Failed(status))
        return Error(status);
    buffer.Truncate(size);
    return buffer;
}

// The forms package's own FORM_SET, when it starts with one.
std::optional<IfrOp> FormSetOf(Bytes package)
{
    if (package.size() <= sizeof(EfiHiiPackageHeader))
        return std::nullopt;
    const auto op = IfrOp::At(package.subspan(sizeof(EfiHiiPackageHeader)));
    if (!op || !op->Is(IfrOpcode::FormSet))
        return std::nullopt;
    return *op;
}

bool HoldsForm(const IfrOp& formSet, FormId form)
{
    bool found = false;
    WalkScope(formSet, [&](const IfrOp& op, usize) {
        if (op.Is(IfrOpcode::Form) || op.Is(IfrOpcode::FormMap)) {
            const auto id = ReadAt<FormId>(op.Data(), sizeof(EfiIfrOpHeader));
            found = id && *id == form;
        }
        return !found;
    });
    return found;
}

void WriteRef(u8* at, StringId prompt, StringId help)
{
    EfiIfrRef ref{};
    ref.header = {IfrOpcode::Ref, static_cast<u8>(RefSize)};
    ref.question.statement = {prompt, help};
    std::memcpy(at, &ref, sizeof(ref));
}

usize PageRecordSize(const SetupPageRecord& head)
{
    return sizeof(SetupPageRecord) + sizeof(u32) * usize{head.controlCount};
}

// A closed list: the count, the offsets of the records from the list's first byte, then the records, each at a
// multiple of `alignment`.
Result<Buffer> BuildList(const std::vector<Bytes>& records, usize alignment, usize lead = 0)
{
    usize at = ListHead + sizeof(u32) * records.size() + lead;
    std::vector<u32> offsets;
    for (Bytes record : records) {
        at = (at + alignment - 1) / alignment * alignment;
        offsets.push_back(static_cast<u32>(at));
        at += record.size();
    }
    auto block = TRY(Buffer::Allocate(at));
    const u32 count = static_cast<u32>(records.size());
    std::memcpy(block.data(), &count, sizeof(count));
    for (usize index = 0; index < records.size(); ++index) {
        std::memcpy(block.data() + ListHead + sizeof(u32) * index, &offsets[index], sizeof(u32));
        std::memcpy(block.data() + offsets[index], records[index].data(), records[index].size());
    }
    return block;
}

}  // namespace

std::shared_ptr<IfrSource> GetFormPackage(HiiHandle handle, usize* listSize)
{
    if (listSize)
        *listSize = 0;
    if (!Hii().database)
        return nullptr;
    const auto exported = ExportPackageList(handle, ExportFirstSize);
    if (!exported)
        return nullptr;
    const Bytes bytes = exported->AsBytes();
    const auto header = ReadAt<EfiHiiPackageListHeader>(bytes);
    if (!header)
        return nullptr;
    const usize end = std::min<usize>(header->packageLength, bytes.size());
    for (usize at = sizeof(EfiHiiPackageListHeader); at + sizeof(EfiHiiPackageHeader) <= end;) {
        const auto package = ReadAt<EfiHiiPackageHeader>(bytes, at);
        if (!package || package->length < sizeof(EfiHiiPackageHeader) || package->Type() == HiiPackageType::End ||
            package->length > end - at)
            return nullptr;
        const Bytes forms = bytes.subspan(at, package->length);
        at += package->length;
        if (package->Type() != HiiPackageType::Forms)
            continue;
        if (!FormSetOf(forms))
            return nullptr;
        auto copy = IfrSource::CopyOf(forms);
        if (!copy)
            return nullptr;
        if (listSize)
            *listSize = header->packageLength;
        return *copy;
    }
    return nullptr;
}

std::vector<HiiHandle> ListPackageLists()
{
    std::vector<HiiHandle> handles;
    if (!Hii().database)
        return handles;
    const auto& database = *Hii().database;
    usize size = 0;
    if (database.ListPackageLists(&database, HiiPackageType::All, nullptr, &size, nullptr) != EFI_BUFFER_TOO_SMALL)
        return handles;
    handles.resize(size / sizeof(HiiHandle));
    if (Failed(database.ListPackageLists(&database, HiiPackageType::All, nullptr, &size, handles.data())))
        handles.clear();
    handles.resize(std::min(handles.size(), size / sizeof(HiiHandle)));
    return handles;
}

void ScanClassSubclass(FormPackageEntry& entry)
{
    entry.formSetClass = 0;
    entry.subclass = 0;
    const auto formSet = entry.package ? FormSetOf(entry.package->View()) : std::nullopt;
    if (!formSet)
        return;
    WalkScope(*formSet, [&](const IfrOp& op, usize depth) {
        if (depth != 1 || !op.Is(IfrOpcode::GuidOp))
            return true;
        const Bytes data = op.Tail(sizeof(EfiIfrGuid));
        const auto value = ReadAt<u16>(data, 1);
        if (!value)
            return true;
        if (data[0] == std::to_underlying(IfrClassExtension::Class))
            entry.formSetClass = *value;
        if (data[0] == std::to_underlying(IfrClassExtension::Subclass)) {
            entry.subclass = *value;
            return false;
        }
        return true;
    });
}

LoadedForms& Forms()
{
    static LoadedForms forms;
    return forms;
}

EFI_STATUS LoadAllForms(const SendFormRequest* request)
{
    return Forms().LoadAll(request);
}

void ResetFormData()
{
    Forms().Reset();
}

bool LoadedForms::IsCompiledFormSet(const Guid& guid) const
{
    return std::ranges::find(compiledFormSets_, guid) != compiledFormSets_.end();
}

std::optional<usize> LoadedForms::EntryOf(HiiHandle handle) const
{
    if (!handle || packages_.empty())
        return std::nullopt;
    for (usize index = 0; index < packages_.size(); ++index) {
        if (index != ownEntry_ && packages_[index].handle == handle)
            return index;
    }
    return std::nullopt;
}

void LoadedForms::SetDynamicPages(u64 count)
{
    dynamicPages_ = count;
    WriteVariable(DynamicPageCount, dynamicPages_);
    // The pages that list other drivers' form sets count them through the cached copy.
    if (VariableCache().Built() && DynamicPageCountVariable < VariableCount())
        VariableCache().Refresh(DynamicPageCountVariable);
}

EFI_STATUS LoadedForms::RegisterNotifications()
{
    const auto& database = *Hii().database;
    for (const auto type :
         {HiiDatabaseNotifyType::NewPack, HiiDatabaseNotifyType::RemovePack, HiiDatabaseNotifyType::AddPack}) {
        EfiHandle registration = nullptr;
        TRY(database.RegisterPackageNotify(&database, HiiPackageType::Forms, nullptr, QueueHiiPackageNotification, type,
                                           &registration));
        notifications_.push_back(registration);
    }
    return EFI_SUCCESS;
}

EFI_STATUS LoadedForms::CollectHandles(const SendFormRequest* request)
{
    TRY(LocateHiiProtocols());
    const std::vector<HiiHandle> handles =
        request ? std::vector<HiiHandle>(request->handles.begin(), request->handles.end()) : ListPackageLists();
    for (HiiHandle handle : handles) {
        FormPackageEntry entry;
        entry.package = GetFormPackage(handle, &entry.listSize);
        if (!entry.package)
            continue;
        const auto formSet = FormSetOf(entry.package->View());
        if (!formSet || !IsSetupFormSet(*formSet)) {
            // A list that is not setup's is known by its handle, and never parsed.
            packages_.push_back({.handle = nullptr});
            continue;
        }
        entry.handle = handle;
        ScanClassSubclass(entry);
        packages_.push_back(std::move(entry));
    }
    return EFI_SUCCESS;
}

usize LoadedForms::FindPackageForStaticForm(const Guid& formSet, u16 formSetClass, u16 subclass, FormId form) const
{
    const usize last = packages_.empty() ? 0 : packages_.size() - 1;
    for (usize index = 0; index < last; ++index) {
        const FormPackageEntry& entry = packages_[index];
        if (!entry.package || entry.formSetClass != formSetClass || entry.subclass != subclass)
            continue;
        const auto op = FormSetOf(entry.package->View());
        const auto head = op ? op->Read<EfiIfrFormSet>() : Result<EfiIfrFormSet>(Error(EFI_NOT_FOUND));
        if (head && head->guid == formSet && HoldsForm(*op, form))
            return index;
    }
    return last;
}

bool LoadedForms::PackageChanged(const FormPackageEntry& provider) const
{
    const SetupLists& compiled = OwnSetupData().Static();
    const auto op = FormSetOf(provider.package->View());
    const auto head = op ? op->Read<EfiIfrFormSet>() : Result<EfiIfrFormSet>(Error(EFI_NOT_FOUND));
    const auto length = ReadAt<EfiHiiPackageHeader>(provider.package->View());
    if (!head || !length)
        return true;
    for (usize index = 1; index < compiled.formSets.size() && index - 1 < compiled.packageChecks.size(); ++index) {
        const FormSetGuidEntry& entry = compiled.formSets[index];
        if (entry.guid == head->guid && entry.formSetClass == provider.formSetClass &&
            entry.subclass == provider.subclass &&
            compiled.packageChecks[index - 1].formsPackageLength != length->length)
            return true;
    }
    return false;
}

EFI_STATUS LoadedForms::ParseEntry(FormPackageEntry& entry)
{
    entry.parsed = true;
    FormParser parser(*lists_, settings_);
    return parser.ParseFormPackage(entry.package->View(), entry.handle);
}

Result<u32> LoadedForms::CopyCompiledControl(const SetupControlRecord& compiled, HiiHandle package,
                                             const FormPackageEntry* provider)
{
    const usize size = ControlRecordSize(compiled.valueWidth, compiled.extraDefaultCount);
    std::vector<u8> record(reinterpret_cast<const u8*>(&compiled), reinterpret_cast<const u8*>(&compiled) + size);
    SetupControlRecord head;
    std::memcpy(static_cast<void*>(&head), record.data(), sizeof(head));
    if (package && provider) {
        // The compiled offsets count from the first byte of the provider's forms package.
        const Bytes bytes = provider->package->View();
        const auto address = [&](u64 offset) -> u64 {
            return offset > 0 && offset < bytes.size() ? reinterpret_cast<u64>(bytes.data() + offset) : 0;
        };
        head.package = package;
        const u64 opcodeOffset = head.question;
        head.question = address(opcodeOffset);
        if (head.condition)
            head.condition = head.question ? address(opcodeOffset + head.condition) : address(head.condition);
        // The forms decide whether a checkbox is shown as the variant, whatever the compiled record says.
        if (head.question) {
            if (const auto op = IfrOpAt(head.question); op && op->Is(IfrOpcode::Checkbox))
                head.controlType = std::to_underlying(CheckboxControlType(*op));
        }
        if (Has(head.flags, ControlFlags::Refreshed) && head.question) {
            if (const auto op = IfrOpAt(head.question)) {
                WalkScope(*op, [&](const IfrOp& inner, usize depth) {
                    const auto refresh = inner.Read<EfiIfrRefreshId>();
                    if (depth == 1 && inner.Is(IfrOpcode::RefreshId) && refresh) {
                        QuestionRefreshEvents().Register(head, refresh->refreshEventGroupId);
                        return false;
                    }
                    return true;
                });
            }
        }
        if (head.variableIndex < lists_->VariableCount() && !lists_->Variable(head.variableIndex).package)
            lists_->Variable(head.variableIndex).package = package;
    } else {
        // Our own pages' controls point into no package until the root page binds them.
        head.question = 0;
        head.condition = 0;
    }
    std::memcpy(record.data(), &head, sizeof(head));
    return TRY(lists_->StoreControl(record));
}

EFI_STATUS LoadedForms::AddTopLevelEntry(u32 page, const SetupPageRecord& head)
{
    if (nextRootRef_ >= RootRefCount)
        return EFI_SUCCESS;
    PageBuilder& root = lists_->Root();
    TRY(root.Append(0));
    if (lists_->rootEntries == FormLists::GappedRootEntry)
        TRY(root.Append(0));
    u8* ref = rootRefs_.data() + RefSize * nextRootRef_++;
    WriteRef(ref, head.title, 0);
    SetupControlRecord entry{};
    entry.package = head.package;
    entry.controlType = std::to_underlying(ControlType::Reference);
    entry.refPageIndex = static_cast<u16>(page);
    entry.pageId = 0;
    entry.flags = ControlFlags::Valid;
    entry.question = reinterpret_cast<u64>(ref);
    entry.refPageIndex = static_cast<u16>(page);
    TRY(root.Append(TRY(lists_->StoreControl(BytesOf(entry)))));
    ++lists_->rootEntries;
    return EFI_SUCCESS;
}

EFI_STATUS LoadedForms::MergeCompiledPage(u32 index)
{
    const SetupLists& compiled = OwnSetupData().Static();
    const SetupPage page = compiled.Page(index);
    const SetupPageRecord& head = page.Record();
    const usize last = packages_.size() - 1;
    const FormSetGuidEntry* formSet =
        head.formSetIndex < compiled.formSets.size() ? &compiled.formSets[head.formSetIndex] : nullptr;
    const usize providerIndex = index == 0 || !formSet ? last
                                                       : FindPackageForStaticForm(formSet->guid, formSet->formSetClass,
                                                                                  formSet->subclass, head.formId);

    PageBuilder built(head);
    FormPackageEntry* provider = providerIndex < last ? &packages_[providerIndex] : nullptr;
    if (provider) {
        if (PackageChanged(*provider)) {
            // The forms were changed since our data was compiled: their IFR is the truth.
            if (!provider->parsed)
                ParseEntry(*provider);
            return EFI_SUCCESS;
        }
        provider->parsed = true;
        built.Head().package = provider->handle;
    } else {
        built.Head().package = nullptr;
    }

    if (page.ControlCount() == 0 && lists_->ControlArea().Size() == 0) {
        SetupControlRecord first{};
        TRY(lists_->StoreControl(BytesOf(first)));
    }
    for (u32 control = 0; control < page.ControlCount(); ++control)
        TRY(built.Append(TRY(CopyCompiledControl(page.Control(control), built.Head().package, provider))));

    if (index == 0) {
        lists_->SetRoot(std::move(built));
        return EFI_SUCCESS;
    }
    std::vector<FormIdRow> noRows;
    built.Head().pageId = lists_->NextPageIndex();
    const u32 stored = lists_->NextPageIndex();
    const SetupPageRecord builtHead = built.Head();
    TRY(lists_->StorePage(built, noRows));
    if (formSet && formSet->guid == TopLevelFormSet &&
        std::ranges::find(TopLevelForms, builtHead.formId) != std::end(TopLevelForms))
        TRY(AddTopLevelEntry(stored, builtHead));
    return EFI_SUCCESS;
}

EFI_STATUS LoadedForms::BindTopLevelPages()
{
    const SetupLists& compiled = OwnSetupData().Static();
    if (compiled.pages.empty())
        return EFI_SUCCESS;
    FormPackageEntry& own = packages_.back();
    const Bytes ownBytes = own.package->View();
    u8* refs = const_cast<u8*>(ownBytes.data());
    usize nextRef = StaticPackageHead;
    PageBuilder& root = lists_->Root();
    for (u32 index = 1; index < compiled.pages.size(); ++index) {
        const SetupPageRecord& head = compiled.pages[index];
        if (head.parentPageId != 0)
            continue;
        const FormSetGuidEntry* formSet =
            head.formSetIndex < compiled.formSets.size() ? &compiled.formSets[head.formSetIndex] : nullptr;
        if (!formSet)
            continue;
        const usize providerIndex =
            FindPackageForStaticForm(formSet->guid, formSet->formSetClass, formSet->subclass, head.formId);
        if (providerIndex + 1 >= packages_.size() || nextRef + RefSize > ownBytes.size())
            continue;
        const FormPackageEntry& provider = packages_[providerIndex];
        const auto providerHead = FormSetOf(provider.package->View())->Read<EfiIfrFormSet>();
        WriteRef(refs + nextRef, providerHead ? providerHead->formSetTitle : 0, providerHead ? providerHead->help : 0);
        // The root page's compiled controls name the reference by its place in our package.
        const SetupPage compiledRoot = compiled.Page(0);
        for (u32 control = 0; control < root.Head().controlCount && control < compiledRoot.ControlCount(); ++control) {
            SetupControlRecord& copy = lists_->Control(root.ControlOffset(control));
            copy.flags = copy.flags & ~ControlFlags::Valid;
            if (compiledRoot.Control(control).question == nextRef) {
                copy.question = reinterpret_cast<u64>(refs + nextRef);
                copy.package = provider.handle;
            } else if (ControlTypeOf(copy.controlType) == ControlType::None) {
                copy.package = provider.handle;
            }
        }
        nextRef += RefSize;
    }
    return EFI_SUCCESS;
}

EFI_STATUS LoadedForms::LoadAll(const SendFormRequest* request)
{
    if (lists_ || !packages_.empty())
        Reset();
    TRY(LocateHiiProtocols());
    TRY(RegisterNotifications());
    TRY(CollectHandles(request));

    const SetupData& data = OwnSetupData();
    const SetupLists& compiled = data.Static();
    lists_ = TRY(TryMake<FormLists>());
    settings_.sendForm = request != nullptr;
    settings_.sendFormSet = request ? request->formSet : std::nullopt;
    compiledFormSets_.clear();
    for (u32 index = 0; index < compiled.pages.size(); ++index) {
        const u16 formSet = compiled.pages[index].formSetIndex;
        if (formSet < compiled.formSets.size())
            compiledFormSets_.push_back(compiled.formSets[formSet].guid);
    }
    settings_.compiledFormSets = compiledFormSets_;

    // Our own form set, as a package of references that the root page's entries point at.
    rootRefs_ = TRY(Buffer::Allocate(RootRefCount * RefSize));
    nextRootRef_ = 0;
    auto own = TRY(Buffer::Allocate(usize{compiled.pages.size()} * RefSize + StaticPackageHead));
    EfiIfrFormSet ownFormSet{};
    ownFormSet.guid = data.StaticFormSet();
    std::memcpy(own.data() + sizeof(EfiHiiPackageHeader), &ownFormSet, sizeof(ownFormSet));
    auto ownSource = TRY(TryMake<IfrSource>(std::move(own)));
    packages_.push_back({.package = std::shared_ptr<IfrSource>(std::move(ownSource))});
    ownEntry_ = packages_.size() - 1;

    // The first control of the area stands at offset 0, which no page refers to.
    if (compiled.pages.empty() || compiled.Page(0).ControlCount() == 0)
        TRY(lists_->StoreControl(BytesOf(SetupControlRecord{})));

    for (u32 index = 0; index < compiled.variables.size(); ++index)
        TRY(lists_->StoreVariable(compiled.variables[index]));
    for (const FormSetGuidEntry& entry : compiled.formSets)
        TRY(lists_->AddFormSet(entry));
    // Every compiled top-level page counts as an entry of the root page, whether a driver provides it or not: the
    // entries that follow take their places behind them.
    for (u32 index = 1; index < compiled.pages.size(); ++index)
        lists_->rootEntries += compiled.pages[index].parentPageId == 0;
    for (u32 index = 0; index < compiled.pages.size(); ++index)
        TRY(MergeCompiledPage(index));
    TRY(BindTopLevelPages());
    packages_.back().handle = packages_.size() > 1 ? packages_.front().handle : nullptr;

    u64 parsed = 0;
    for (usize index = 0; index + 1 < packages_.size(); ++index) {
        FormPackageEntry& entry = packages_[index];
        if (entry.handle && !entry.parsed && Succeeded(ParseEntry(entry))) {
            entry.counted = true;
            ++parsed;
        }
    }
    SetDynamicPages(parsed);
    return Close();
}

EFI_STATUS LoadedForms::Close()
{
    FormLists& lists = *lists_;

    std::vector<Bytes> pages;
    pages.push_back(lists.Root().Record());
    for (u32 index = 1; index < lists.PageCount(); ++index) {
        const SetupPageRecord& page = lists.Page(index);
        pages.push_back(Bytes(reinterpret_cast<const u8*>(&page), PageRecordSize(page)));
    }
    auto pageBlock = TRY(BuildList(pages, alignof(u32)));

    std::vector<Bytes> variables;
    for (u32 index = 0; index < lists.VariableCount(); ++index)
        variables.push_back(BytesOf(lists.Variable(index)));
    auto variableBlock = TRY(BuildList(variables, alignof(u64)));

    auto formSetBlock = TRY(Buffer::Allocate(usize{lists.FormSetCount()} * sizeof(FormSetGuidEntry)));
    if (lists.FormSetCount() > 0)
        std::memcpy(formSetBlock.data(), &lists.FormSet(0), formSetBlock.size());

    pageBlock_ = std::move(pageBlock);
    variableBlock_ = std::move(variableBlock);
    formSetBlock_ = std::move(formSetBlock);

    SetupLists& current = OwnSetupData().Current();
    current.pageArea = pageBlock_.data();
    current.pages = SetupList<SetupPageRecord>(pageBlock_.data(), pageBlock_.data());
    current.controlArea = reinterpret_cast<u8*>(&lists.Control(0));
    current.variables = SetupList<SetupVariableRecord>(variableBlock_.data(), variableBlock_.data());
    current.formSets = std::span(reinterpret_cast<const FormSetGuidEntry*>(formSetBlock_.data()), lists.FormSetCount());
    // The references that name another form set, a device or a stored target find their pages in the whole list.
    for (u32 index = 0; index < current.pages.size(); ++index) {
        const SetupPage page = current.Page(index);
        for (u32 at = 0; at < page.ControlCount(); ++at) {
            SetupControlRecord& control = page.Control(at);
            if (const auto op = QuestionOpcodeOf(control); op && op->Is(IfrOpcode::Ref))
                ResolveRefTarget(page.Record().pageId, control);
        }
    }
    // The cache keeps a value for every variable of the list.
    return VariableCache().Resize(lists.VariableCount());
}

void LoadedForms::Reopen()
{
    // Others change the closed records (a page shown, a variable's attributes learnt): those changes are kept.
    const SetupLists& current = OwnSetupData().Current();
    FormLists& lists = *lists_;
    for (u32 index = 0; index < current.pages.size() && index < lists.PageCount(); ++index) {
        const SetupPageRecord& closed = current.pages[index];
        SetupPageRecord& open = lists.Page(index);
        if (closed.controlCount == open.controlCount)
            std::memcpy(static_cast<void*>(&open), &closed, PageRecordSize(closed));
    }
    for (u32 index = 0; index < current.variables.size() && index < lists.VariableCount(); ++index)
        lists.Variable(index) = current.variables[index];
}

EFI_STATUS LoadedForms::ParseAdded(usize entry)
{
    if (!lists_ || entry >= packages_.size() || !packages_[entry].package)
        return EFI_NOT_FOUND;
    Reopen();
    const EFI_STATUS parsed = ParseEntry(packages_[entry]);
    TRY(Close());
    return parsed;
}

Result<usize> LoadedForms::AddEntry(HiiHandle handle, std::shared_ptr<IfrSource> package, usize listSize)
{
    FormPackageEntry entry = packages_.empty() ? FormPackageEntry{} : packages_.back();
    entry.package = std::move(package);
    entry.handle = handle;
    entry.listSize = listSize;
    entry.parsed = false;
    entry.counted = false;
    ScanClassSubclass(entry);
    packages_.push_back(std::move(entry));
    return packages_.size() - 1;
}

void LoadedForms::Reset()
{
    if (Hii().database) {
        for (EfiHandle registration : notifications_)
            Hii().database->UnregisterPackageNotify(Hii().database, registration);
    }
    notifications_.clear();
    DiscardHiiNotifications();
    QuestionRefreshEvents().Clear();
    SetupData& data = OwnSetupData();
    data.Current() = data.Static();
    packages_.clear();
    compiledFormSets_.clear();
    lists_.reset();
    rootRefs_ = Buffer();
    nextRootRef_ = 0;
    ownEntry_ = NoEntry;
    pageBlock_ = Buffer();
    variableBlock_ = Buffer();
    formSetBlock_ = Buffer();
}

EFI_STATUS WriteControlDefaults(VariableCopy& copy, bool manufacturing)
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 0; index < lists.pages.size(); ++index) {
        const SetupPage page = lists.Page(index);
        if (!page.Record().package)
            continue;
        for (u32 at = 0; at < page.ControlCount(); ++at) {
            const SetupControlRecord& control = page.Control(at);
            const u16 width = control.valueWidth;
            if (width == 0 || control.variableIndex >= lists.variables.size() || control.variableIndex >= copy.size() ||
                IsDirectVariable(control.variableIndex, lists.variables[control.variableIndex]))
                continue;
            const auto question = QuestionOpcodeOf(control);
            if (!question)
                continue;
            const u16 stored = std::min(GetQuestionWidth(*question), width);
            const u8* values = reinterpret_cast<const u8*>(&control) + sizeof(SetupControlRecord);
            const Bytes value(manufacturing ? values : values + width, stored);
            TRY(copy.Write(control.variableIndex,
                           GetQuestionVarOffset(*question, &lists.variables[control.variableIndex]), value));
        }
    }
    return EFI_SUCCESS;
}

usize MeasureHiiString(HiiHandle package, StringId id)
{
    if (id == NoString)
        return 0;
    const auto text = FindHiiString(package, id);
    return text ? MeasureTextWidth(*text) / TextColumnWidth : 0;
}

usize MeasureHiiStringLines(HiiHandle package, StringId id)
{
    if (id == NoString)
        return 0;
    const auto text = FindHiiString(package, id);
    if (!text)
        return 0;
    usize widest = 0;
    StringView rest = *text;
    for (;;) {
        const usize end = rest.find(u"\r\n");
        widest = std::max(widest, MeasureTextWidth(rest.substr(0, end)) / TextColumnWidth);
        if (end == StringView::npos)
            return widest;
        rest = rest.substr(end + 2);
    }
}
