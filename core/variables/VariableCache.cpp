#include "core/variables/VariableCache.h"

#include <algorithm>

#include "core/forms/IfrQuestions.h"
#include "core/support/ByteReader.h"
#include "core/support/Hooks.h"
#include "core/support/Languages.h"
#include "core/support/Nvram.h"
#include "core/support/PostState.h"
#include "core/variables/ConfigRouting.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/SetupLinks.h"

namespace {

constinit SetupVariableCache cache;

NvVariable NvVariableOf(const SetupVariableRecord& record)
{
    return {record.name.data(), record.guid, record.attributes};
}

Result<Buffer> CopyOf(Bytes value)
{
    return Buffer::CopyOf(value);
}

// The language question's value is an index into the language list; the variable holds the code.
Result<Buffer> LanguageCode(Bytes chosen)
{
    const auto index = ReadAt<u16>(chosen);
    if (!index || *index >= LanguageList().size())
        return Error(EFI_INVALID_PARAMETER);
    return CopyOf(TerminatedBytes(LanguageList()[*index].code));
}

}  // namespace

SetupVariableCache& VariableCache()
{
    return cache;
}

bool WriteCountsAsEdit(u32 index)
{
    const bool exempt = index == 4 || (index >= 9 && index <= 15) || (index >= 17 && index <= 20) || index == 22 ||
                        (index >= 24 && index <= 30);
    return !exempt;
}

u32 VariableCount()
{
    return OwnSetupData().Current().variables.size();
}

SetupVariableRecord& VariableRecord(u32 index)
{
    return OwnSetupData().Current().variables[index];
}

Result<Buffer> ReadSetupVariable(u32 index)
{
    if (index >= VariableCount())
        return Error(EFI_INVALID_PARAMETER);
    SetupVariableRecord& record = VariableRecord(index);
    if (Has(record.flags, VariableFlags::CacheOnly))
        return cache.CopyValue(index);
    if (IsDirectVariable(index, record)) {
        if (record.attributes == VariableAttributes::None)
            record.attributes = VariableAttributes::StoredForAll;
        // The attributes found in NVRAM are the ones that the variable is written back with.
        VariableAttributes found = record.attributes;
        auto value = ReadVariableAlloc(NvVariableOf(record), &found);
        if (value)
            record.attributes = found;
        return value;
    }
    return ExtractVariableConfig(record, 0, record.size);
}

EFI_STATUS WriteSetupVariable(u32 index, Bytes value)
{
    if (index >= VariableCount() || value.empty())
        return EFI_INVALID_PARAMETER;
    SetupVariableRecord& record = VariableRecord(index);
    if (Has(record.flags, VariableFlags::ReadOnly))
        return EFI_SUCCESS;
    if (Has(record.flags, VariableFlags::CacheOnly)) {
        // The cache is all the storage that such a variable has.
        if (!cache.Built())
            return EFI_NOT_READY;
        cache.Current()[index] = TRY(CopyOf(value));
        cache.ClearEdited(index);
        return EFI_SUCCESS;
    }
    if (IsDirectVariable(index, record)) {
        if (record.attributes == VariableAttributes::None)
            record.attributes = VariableAttributes::StoredForAll;
        TRY(WriteVariableBytes(NvVariableOf(record), value));
    } else {
        TRY(RouteVariableConfig(record, value));
    }
    // What storage now holds replaces the cached value; a driver may have adjusted what it was given.
    if (cache.Built()) {
        if (Failed(cache.Refresh(index)))
            cache.Current()[index] = TRY(CopyOf(value));
        cache.ClearEdited(index);
    }
    return EFI_SUCCESS;
}

Result<Buffer> GetVariableCopy(u32 index)
{
    if (auto cached = cache.CopyValue(index))
        return cached;
    return ReadSetupVariable(index);
}

EFI_STATUS VariableCopy::Reset(usize count)
{
    TRY(Resize(0));
    return Resize(count);
}

EFI_STATUS VariableCopy::Resize(usize count)
{
    if (count == count_)
        return EFI_SUCCESS;
    Slot* slots = nullptr;
    if (count > 0) {
        usize bytes = 0;
        if (__builtin_mul_overflow(count, sizeof(Slot), &bytes))
            return EFI_OUT_OF_RESOURCES;
        slots = static_cast<Slot*>(AllocPool(bytes));
        if (!slots)
            return EFI_OUT_OF_RESOURCES;
        for (usize index = 0; index < count; ++index)
            std::construct_at(&slots[index]);
        for (usize index = 0; index < count && index < count_; ++index)
            slots[index] = std::move(slots_[index]);
    }
    for (usize index = 0; index < count_; ++index)
        std::destroy_at(&slots_[index]);
    FreePool(slots_);
    slots_ = slots;
    count_ = count;
    return EFI_SUCCESS;
}

void VariableCopy::SetEdited(u32 index, bool edited)
{
    if (index < count_)
        slots_[index].edited = edited;
}

EFI_STATUS VariableCopy::Read(u32 index, u32 offset, MutableBytes out)
{
    if (index >= size() || out.empty())
        return EFI_INVALID_PARAMETER;
    Buffer& value = slots_[index].value;
    if (value.empty()) {
        auto stored = ReadSetupVariable(index);
        if (!stored || stored->empty())
            return EFI_INVALID_PARAMETER;
        value = *std::move(stored);
    }
    std::ranges::fill(out, 0);
    if (value.size() > offset)
        CopyBytes(out, value.AsBytes().subspan(offset));
    return EFI_SUCCESS;
}

EFI_STATUS VariableCopy::Write(u32 index, u32 offset, Bytes bytes)
{
    if (index >= size() || bytes.empty())
        return EFI_INVALID_PARAMETER;
    Buffer& value = slots_[index].value;
    const usize end = usize{offset} + bytes.size();
    if (value.size() < end)
        TRY(value.Resize(end));
    CopyBytes(value.AsBytes().subspan(offset), bytes);
    return EFI_SUCCESS;
}

EFI_STATUS SetupVariableCache::BuildSnapshot()
{
    const u32 count = VariableCount();
    // Once a user interface runs or the boot has begun, storage changes only through us, so the last reading holds.
    const bool reuse = haveSnapshot_ && snapshot_.size() == count && Post().state > PostState::EnteringSetup;
    if (!reuse) {
        TRY(snapshot_.Reset(count));
        for (u32 index = 0; index < count; ++index)
            if (auto stored = ReadSetupVariable(index))
                snapshot_[index] = *std::move(stored);
        haveSnapshot_ = true;
    }
    TRY(current_.Reset(count));
    for (u32 index = 0; index < count; ++index) {
        if (snapshot_[index].empty())
            continue;
        current_[index] = TRY(CopyOf(snapshot_[index].AsBytes()));
        // Another driver counts these pages while setup runs, so the count is always read afresh.
        if (index == Variable::DynamicPageCount)
            if (const auto fresh = ReadSetupVariable(index))
                CopyBytes(current_[index].AsBytes().first(std::min<usize>(2, current_[index].size())),
                          fresh->AsBytes().first(std::min<usize>(2, fresh->size())));
    }
    return EFI_SUCCESS;
}

void SetupVariableCache::FreeSnapshot()
{
    snapshot_.Resize(0);
    haveSnapshot_ = false;
}

void SetupVariableCache::Free()
{
    current_.Resize(0);
    built_ = false;
}

EFI_STATUS SetupVariableCache::Build(const VariableCopy* seed)
{
    if (built_) {
        FreeSnapshot();
        Free();
    }
    if (VariableCount() == 0)
        return EFI_NOT_FOUND;
    if (const EFI_STATUS status = BuildSnapshot(); Failed(status)) {
        current_.Resize(0);
        return status;
    }
    built_ = true;
    EFI_STATUS status = EFI_SUCCESS;
    if (seed) {
        for (u32 index = 0; index < current_.size() && index < seed->size(); ++index) {
            if (!current_[index].empty() || (*seed)[index].empty())
                continue;
            if (auto copy = CopyOf((*seed)[index].AsBytes()))
                current_[index] = *std::move(copy);
            else
                status = EFI_OUT_OF_RESOURCES;
        }
    }
    NormaliseOrders();
    return status;
}

void SetupVariableCache::NormaliseOrders()
{
    if (current_.size() > Variable::BootOrder && !BootOptionList().empty())
        MarkDisabledOptions(current_[Variable::BootOrder].AsBytes(), BootOptionList());
    if (current_.size() > Variable::DriverOrder && !DriverOptionList().empty())
        MarkDisabledOptions(current_[Variable::DriverOrder].AsBytes(), DriverOptionList());
    if (current_.size() > Variable::LegacyDevOrder)
        MarkDisabledDevices(current_[Variable::LegacyDevOrder].AsBytes());
}

EFI_STATUS SetupVariableCache::Refresh(u32 index)
{
    if (!built_)
        TRY(Build());
    if (index >= current_.size())
        return EFI_INVALID_PARAMETER;
    current_[index] = TRY(ReadSetupVariable(index));
    ClearEdited(index);
    return EFI_SUCCESS;
}

EFI_STATUS SetupVariableCache::ReadValue(u32 index, u32 offset, MutableBytes out, bool fromDefaults)
{
    VariableCopy& source = fromDefaults || !built_ ? standard_ : current_;
    TRY(source.Read(index, offset, out));
    if (index != Variable::Language || out.size() < sizeof(u16))
        return EFI_SUCCESS;
    const auto stored = ReadSetupVariable(index);
    if (!stored)
        return EFI_SUCCESS;
    const auto& languages = LanguageList();
    for (usize entry = 0; entry < languages.size(); ++entry) {
        const Bytes code = TerminatedBytes(languages[entry].code);
        if (code.size() == stored->size() && CompareBytes(code, stored->AsBytes()) == 0) {
            std::ranges::fill(out, 0);
            const u16 value = static_cast<u16>(entry);
            CopyBytes(out, BytesOf(value));
            break;
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS SetupVariableCache::WriteValue(u32 index, u32 offset, Bytes value)
{
    if (!built_ || index >= current_.size() || value.empty())
        return EFI_INVALID_PARAMETER;
    const auto chosen = ReadAt<u16>(value);
    const Bytes cached = current_[index].AsBytes();
    // The orders and the language store something else than what the control chose. When that cannot be made, the
    // write fails and the cache stays as it was.
    std::optional<Buffer> whole;
    switch (index) {
    case Variable::BootOrder:
        whole = TRY(SetBootOrderEntry(TRY(chosen), offset, cached));
        break;
    case Variable::DriverOrder:
        whole = TRY(SetDriverOrderEntry(TRY(chosen), offset, cached));
        break;
    case Variable::LegacyDevOrder:
        whole = TRY(SetLegacyOrderEntry(TRY(chosen), offset, cached));
        break;
    case Variable::Language:
        whole = TRY(LanguageCode(value));
        break;
    default:
        TRY(current_.Write(index, offset, value));
        break;
    }
    if (whole)
        current_[index] = *std::move(whole);
    MarkEdited(index);

    EFI_STATUS status = EFI_SUCCESS;
    if (index == Variable::Language) {
        if (SetupScreen* screen = CurrentSetupScreen())
            screen->RefreshAll();
        const std::string code(AsciiFromBytes(current_[index].AsBytes()));
        status = WriteSetupVariable(index, current_[index].AsBytes());
        if (Succeeded(status))
            SetCurrentLanguage(code);
    }
    if (WriteCountsAsEdit(index)) {
        CallHook(HookAfterVariableWrite);
        changesPending = true;
        valuesChanged = true;
    }
    return status;
}

Result<Buffer> SetupVariableCache::CopyValue(u32 index, usize size) const
{
    if (!built_ || index >= current_.size() || current_[index].empty())
        return Error(EFI_NOT_FOUND);
    const Bytes value = current_[index].AsBytes();
    return CopyOf(size == 0 || size > value.size() ? value : value.first(size));
}

EFI_STATUS SetupVariableCache::Resize(usize count)
{
    if (!built_ || count == current_.size())
        return EFI_SUCCESS;
    // Grow or shrink the three together: a copy that is left behind would be read past its end.
    const usize before = current_.size();
    TRY(current_.Resize(count));
    if (const EFI_STATUS status = standard_.Resize(count); Failed(status)) {
        current_.Resize(before);
        return status;
    }
    if (const EFI_STATUS status = manufacturing_.Resize(count); Failed(status)) {
        current_.Resize(before);
        standard_.Resize(before);
        return status;
    }
    return EFI_SUCCESS;
}

EFI_STATUS SetupVariableCache::AddVariables(u32 firstNew)
{
    const u32 count = VariableCount();
    if (!built_ || firstNew >= count)
        return EFI_SUCCESS;
    TRY(Resize(std::max<usize>(count, current_.size())));
    EFI_STATUS status = EFI_SUCCESS;
    for (u32 index = firstNew; index < count; ++index) {
        auto stored = ReadSetupVariable(index);
        if (!stored) {
            current_.SetUnstored(index);
            continue;
        }
        auto standard = CopyOf(stored->AsBytes());
        auto manufacturing = CopyOf(stored->AsBytes());
        if (!standard || !manufacturing) {
            status = EFI_OUT_OF_RESOURCES;
            continue;
        }
        current_[index] = *std::move(stored);
        standard_[index] = *std::move(standard);
        manufacturing_[index] = *std::move(manufacturing);
    }
    return status;
}

void SetupVariableCache::ApplyPageControlDefaults(const SetupPage& page, u32 firstNew)
{
    for (u32 at = 0; at < page.ControlCount(); ++at) {
        const SetupControlRecord& control = page.Control(at);
        const u32 index = control.variableIndex;
        const u16 width = control.valueWidth;
        if (index == Variable::Language || index == Variable::BootOrder || index == Variable::LegacyDevOrder ||
            width == 0 || control.question == 0 || index >= current_.size())
            continue;
        const u16 offset = Questions().VarOffset(control);
        if (offset == NoQuestionOffset)
            continue;
        const Bytes values(reinterpret_cast<const u8*>(&control) + sizeof(control), 2 * usize{width});
        manufacturing_.Write(index, offset, values.first(width));
        standard_.Write(index, offset, values.subspan(width));
        // A variable that came with the package and that storage does not hold starts with its default.
        if (index >= firstNew && current_.Unstored(index))
            current_.Write(index, offset, values.subspan(width));
    }
}
