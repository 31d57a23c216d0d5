#include "core/setup/FormValues.h"

#include <algorithm>

#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/variables/LoadOptions.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"

namespace {

enum class Walk { Save, Reload };

bool LeadsToPage(const SetupControlRecord& control)
{
    // A submenu entry, or the entry that leads to another driver's form set.
    constexpr u16 FormSetEntry = 30;
    const auto type = static_cast<u16>(ControlTypeOf(control.controlType));
    return type == static_cast<u16>(ControlType::Reference) || type == FormSetEntry;
}

// The orders and the language are kept in the form that they are stored in, and are written whole.
EFI_STATUS SaveWhole(u32 index)
{
    VariableCopy& current = VariableCache().Current();
    if (index >= current.size() || current[index].empty())
        return EFI_SUCCESS;
    switch (index) {
    case Variable::BootOrder:
        return BootOptionList().empty() ? EFI_SUCCESS : SaveBootOrder(current[index].AsBytes());
    case Variable::DriverOrder:
        return DriverOptionList().empty() ? EFI_SUCCESS : SaveDriverOrder(current[index].AsBytes());
    case Variable::LegacyDevOrder:
        return SaveLegacyDevOrder(current[index]);
    default:
        return WriteSetupVariable(index, current[index].AsBytes());
    }
}

bool IsKeptWhole(u32 index)
{
    return index == Variable::Language || index == Variable::BootOrder || index == Variable::LegacyDevOrder ||
           index == Variable::DriverOrder;
}

// What storage holds of a variable that is kept whole goes back into the cache as the cache keeps it: one entry of
// an order, or a language code, is no value that a question could choose.
EFI_STATUS ReloadWhole(u32 index)
{
    // The language is stored as soon as it is chosen: storage holds what the cache holds.
    if (index == Variable::Language)
        return EFI_SUCCESS;
    VariableCopy& current = VariableCache().Current();
    auto stored = ReadSetupVariable(index);
    if (index >= current.size() || !stored || stored->empty())
        return EFI_SUCCESS;
    if (index == Variable::LegacyDevOrder) {
        MarkDisabledDevices(stored->AsBytes());
        current[index] = *std::move(stored);
        return EFI_SUCCESS;
    }
    const LoadOptionList& list = index == Variable::BootOrder ? BootOptionList() : DriverOptionList();
    if (!list.empty())
        current[index] = TRY(FitOrder(stored->AsBytes(), list));
    return EFI_SUCCESS;
}

EFI_STATUS WalkQuestion(const SetupControlRecord& control, Walk walk)
{
    const auto op = QuestionOpcodeOf(control);
    const u32 index = control.variableIndex;
    if (!op || index >= VariableCount())
        return EFI_SUCCESS;
    if (IsKeptWhole(index))
        return walk == Walk::Save ? SaveWhole(index) : ReloadWhole(index);
    const u16 offset = Questions().VarOffset(control);
    const u16 width = GetQuestionWidth(*op);
    if (offset == NoQuestionOffset || width == 0)
        return EFI_SUCCESS;

    auto stored = ReadSetupVariable(index);
    if (!stored) {
        // A variable of a driver's that cannot be read cannot be written either.
        if (walk == Walk::Reload || !IsDirectVariable(index, VariableRecord(index)))
            return walk == Walk::Reload ? EFI_SUCCESS : stored.error();
        // One that NVRAM lacks is made from what the browser holds.
        stored = VariableCache().CopyValue(index);
        if (!stored)
            return EFI_SUCCESS;
    }
    if (usize{offset} + width > stored->size())
        TRY(stored->Resize(usize{offset} + width));
    const MutableBytes bytes = stored->AsBytes().subspan(offset, width);
    if (walk == Walk::Reload)
        return VariableCache().WriteValue(index, offset, bytes);
    TRY(VariableCache().ReadValue(index, offset, bytes));
    if (Has(VariableRecord(index).flags, VariableFlags::ReadOnly))
        return EFI_SUCCESS;
    return WriteSetupVariable(index, stored->AsBytes());
}

EFI_STATUS WalkPage(u32 page, Walk walk)
{
    VisitedFormPages().Add(page);
    const u32 count = TRY(GetPageControlCount(page));
    for (u32 i = 0; i < count; ++i) {
        // A copy: writing may run a driver's code, and the records must not be held across it.
        const SetupControlRecord control = *TRY(GetPageControl(page, i));
        if (control.question == 0)
            continue;
        if (LeadsToPage(control)) {
            if (control.refPageIndex != NoPage && !VisitedFormPages().Contains(control.refPageIndex))
                TRY(WalkPage(control.refPageIndex, walk));
            continue;
        }
        TRY(WalkQuestion(control, walk));
    }
    return EFI_SUCCESS;
}

}  // namespace

Result<SetupControlRecord*> GetPageControl(u32 page, u32 index)
{
    const SetupLists& lists = OwnSetupData().Current();
    if (lists.pages.empty())
        return Error(EFI_NOT_READY);
    if (page >= lists.pages.size())
        return Error(EFI_NOT_FOUND);
    const SetupPage onPage = lists.Page(page);
    if (!onPage.Record().package)
        return Error(EFI_NOT_FOUND);
    if (index >= onPage.ControlCount())
        return Error(EFI_INVALID_PARAMETER);
    return &onPage.Control(index);
}

Result<u32> GetPageControlCount(u32 page)
{
    const SetupLists& lists = OwnSetupData().Current();
    if (lists.pages.empty())
        return Error(EFI_NOT_READY);
    if (page >= lists.pages.size() || !lists.pages[page].package)
        return Error(EFI_NOT_FOUND);
    return u32{lists.pages[page].controlCount};
}

bool VisitedPages::Contains(u32 page) const
{
    return std::find(pages_.begin(), pages_.end(), page) != pages_.end();
}

void VisitedPages::Add(u32 page)
{
    if (!Contains(page))
        pages_.push_back(page);
}

VisitedPages& VisitedFormPages()
{
    static VisitedPages pages;
    return pages;
}

EFI_STATUS SaveFormValues(u32 page)
{
    return WalkPage(page, Walk::Save);
}

EFI_STATUS ReloadFormValues(u32 page)
{
    return WalkPage(page, Walk::Reload);
}
