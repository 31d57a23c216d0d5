#include "core/forms/FormLists.h"

#include <algorithm>

#include "PostServicesProtocol.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "uefi/SimpleTextOut.h"

namespace {

constexpr usize ControlAlignment = 8;
constexpr usize FirstAreaSize = 4096;
// The box closes itself, for a parse that goes on behind it.
constexpr usize FatalErrorSeconds = 20;

usize StoredControlSize(const SetupControlRecord& head)
{
    const usize size = ControlRecordSize(head.valueWidth, head.extraDefaultCount);
    return (size + ControlAlignment - 1) / ControlAlignment * ControlAlignment;
}

bool IsSetupName(StringView name)
{
    return name == u"Setup" || name == u"setup";
}

}  // namespace

Result<usize> GrowingBuffer::Append(Bytes bytes, usize alignment)
{
    const usize at = (size_ + alignment - 1) / alignment * alignment;
    const usize end = at + bytes.size();
    if (end > buffer_.size())
        TRY(buffer_.Resize(std::max({end, buffer_.size() * 2, FirstAreaSize})));
    CopyBytes(MutableBytes(buffer_.data() + at, bytes.size()), bytes);
    size_ = end;
    return at;
}

String VariableName(const SetupVariableRecord& variable)
{
    const auto field = variable.name;
    return String(FieldText(field));
}

void SetVariableName(SetupVariableRecord& variable, StringView name)
{
    std::array<char16_t, VariableNameLength> field{};
    StoreText(field, name);
    variable.name = field;
}

void ReportFatalParseError(StringView message)
{
    const String text(message);
    if (auto* post = FindProtocol<PostServicesProtocol>()) {
        EfiEvent closeTimer = nullptr;
        if (Succeeded(post->ShowPostInfoBox(u" Unrecoverable Error", text.c_str(), FatalErrorSeconds, &closeTimer)))
            return;
    }
    // Without a box the message goes where a person can still see it.
    auto* console = SystemTable().conOut;
    if (!console)
        return;
    console->OutputString(console, u" Unrecoverable Error: ");
    console->OutputString(console, (text + u"\r\n").c_str());
}

PageBuilder::PageBuilder(const SetupPageRecord& head)
{
    bytes_.resize(sizeof(SetupPageRecord));
    SetupPageRecord empty = head;
    empty.controlCount = 0;
    std::memcpy(bytes_.data(), &empty, sizeof(empty));
}

u32 PageBuilder::ControlOffset(u32 index) const
{
    u32 offset;
    std::memcpy(&offset, bytes_.data() + sizeof(SetupPageRecord) + sizeof(u32) * usize{index}, sizeof(offset));
    return offset;
}

void PageBuilder::SetControlOffset(u32 index, u32 offset)
{
    std::memcpy(bytes_.data() + sizeof(SetupPageRecord) + sizeof(u32) * usize{index}, &offset, sizeof(offset));
}

EFI_STATUS PageBuilder::Append(u32 controlOffset)
{
    const auto* bytes = reinterpret_cast<const u8*>(&controlOffset);
    bytes_.insert(bytes_.end(), bytes, bytes + sizeof(controlOffset));
    ++Head().controlCount;
    return EFI_SUCCESS;
}

SetupPageRecord& FormLists::Page(u32 index)
{
    if (index == 0)
        return root_.Head();
    return *reinterpret_cast<SetupPageRecord*>(pageArea_.Data() + pageOffsets_[index]);
}

SetupControlRecord& FormLists::PageControl(u32 page, u32 index)
{
    const u8* offsets = reinterpret_cast<const u8*>(&Page(page) + 1);
    u32 offset;
    std::memcpy(&offset, offsets + sizeof(u32) * usize{index}, sizeof(offset));
    return Control(offset);
}

template <typename Visit>
void FormLists::ForEachControlOfPackage(HiiHandle package, Visit&& visit)
{
    for (u32 index = 1; index < PageCount(); ++index) {
        SetupPageRecord& page = Page(index);
        if (page.package != package)
            continue;
        for (u32 control = 0; control < page.controlCount; ++control)
            visit(page, PageControl(index, control));
    }
}

Result<u32> FormLists::StoreControl(Bytes record)
{
    if (UpdatePending()) {
        // A removed package list left records behind; one of the same size takes this record.
        for (usize at = 0; at + sizeof(SetupControlRecord) <= controls_.Size();) {
            SetupControlRecord& slot = Control(static_cast<u32>(at));
            const usize size = StoredControlSize(slot);
            if (at != 0 && slot.package == nullptr &&
                ControlRecordSize(slot.valueWidth, slot.extraDefaultCount) == record.size()) {
                CopyBytes(MutableBytes(controls_.Data() + at, record.size()), record);
                return static_cast<u32>(at);
            }
            at += size;
        }
    }
    const usize at = TRY(controls_.Append(record, ControlAlignment));
    // The next record starts on a multiple of 8, so that every record can be walked over by its size.
    TRY(controls_.Append(std::vector<u8>((ControlAlignment - record.size() % ControlAlignment) % ControlAlignment)));
    return static_cast<u32>(at);
}

EFI_STATUS FormLists::StorePage(PageBuilder& page, std::vector<FormIdRow>& formIds)
{
    if (UpdatePending()) {
        for (u32 index = 1; index < PageCount(); ++index) {
            SetupPageRecord& placeholder = Page(index);
            if (placeholder.package != PlaceholderPage || placeholder.formId != page.Head().formId)
                continue;
            if (placeholder.controlCount == page.Head().controlCount) {
                RelinkReusedPage(placeholder, page, formIds);
                return EFI_SUCCESS;
            }
            RelinkChangedPage(page, formIds);
            break;
        }
    }
    const usize at = TRY(pageArea_.Append(page.Record(), alignof(u32)));
    pageOffsets_.push_back(static_cast<u32>(at));
    return EFI_SUCCESS;
}

void FormLists::RelinkReusedPage(SetupPageRecord& placeholder, PageBuilder& page, std::vector<FormIdRow>& formIds)
{
    const u16 unused = page.Head().pageId;
    const u16 slot = placeholder.pageId;
    const HiiHandle package = page.Head().package;
    const auto row = std::ranges::find(formIds, page.Head().formId, &FormIdRow::formId);
    const u16 formPage = row != formIds.end() ? row->page : NoPage;

    for (u32 index = 0; index < page.Head().controlCount; ++index) {
        SetupControlRecord& control = Control(page.ControlOffset(index));
        if (control.refPageIndex == control.pageId)
            control.refPageIndex = slot;
        control.pageId = slot;
    }
    ForEachControlOfPackage(package, [&](SetupPageRecord&, SetupControlRecord& control) {
        if (control.refPageIndex == formPage)
            control.refPageIndex = slot;
    });
    page.Head().pageId = slot;
    std::memcpy(static_cast<void*>(&placeholder), page.Record().data(), page.Record().size());

    // The index that the page was given stays unused, so every later index of its form set moves down by one.
    for (FormIdRow& other : formIds) {
        if (other.formId == page.Head().formId && row != formIds.end() && &other == &*row)
            other.page = slot;
        else if (other.parentPage == unused)
            other.parentPage = slot;
        if (other.page > unused)
            --other.page;
        if (other.parentPage > unused)
            --other.parentPage;
    }
    for (u32 index = 1; index < PageCount(); ++index) {
        SetupPageRecord& other = Page(index);
        if (other.package != package)
            continue;
        if (other.parentPageId == unused)
            other.parentPageId = slot;
        else if (other.parentPageId > unused)
            --other.parentPageId;
    }
    ForEachControlOfPackage(package, [&](SetupPageRecord&, SetupControlRecord& control) {
        if (control.refPageIndex > unused && control.refPageIndex < NoPage)
            --control.refPageIndex;
    });
}

void FormLists::RelinkChangedPage(PageBuilder& page, const std::vector<FormIdRow>& formIds)
{
    const auto row = std::ranges::find(formIds, page.Head().formId, &FormIdRow::formId);
    if (row == formIds.end())
        return;
    ForEachControlOfPackage(page.Head().package, [&](SetupPageRecord&, SetupControlRecord& control) {
        if (control.refPageIndex == row->page)
            control.refPageIndex = page.Head().pageId;
    });
}

FormLists::FormLists() : root_(SetupPageRecord{}) {}

EFI_STATUS FormLists::StoreVariable(const SetupVariableRecord& record)
{
    TRY(variables_.Append(BytesOf(record)));
    if (IsQuestionValueVariable(record))
        ++questionValues_;
    else if (VariableCount() - questionValues_ >= MaxVariables)
        ReportFatalParseError(u"Reached MNR Maximum supported variables");
    return EFI_SUCCESS;
}

std::optional<u32> FormLists::FindFormSetSetupVariable(const Guid& formSet)
{
    for (u32 index = 0; index < VariableCount(); ++index) {
        const SetupVariableRecord& variable = Variable(index);
        if (variable.guid == formSet && IsSetupName(VariableName(variable)))
            return index;
    }
    return std::nullopt;
}

EFI_STATUS FormLists::AddFormSet(const FormSetGuidEntry& entry)
{
    return StatusOf(formSets_.Append(BytesOf(entry)));
}

Result<u16> FormLists::FindOrAddFormSet(const Guid& guid, u16 formSetClass, u16 subclass)
{
    for (u32 index = 0; index < FormSetCount(); ++index) {
        const FormSetGuidEntry& entry = FormSet(index);
        if (entry.guid == guid && entry.formSetClass == formSetClass && entry.subclass == subclass)
            return static_cast<u16>(index);
    }
    TRY(AddFormSet({guid, formSetClass, subclass}));
    return static_cast<u16>(FormSetCount() - 1);
}
