#include "ui/HotkeyObject.h"

#include "core/support/KeyMapping.h"
#include "ui/ActionObject.h"

EFI_STATUS HotkeyObject::Initialize(const HotkeyRow& row)
{
    scanCode = row.scanCode;
    character = row.character;
    shiftPattern = row.shiftPattern;
    flag = row.flag;
    return EFI_SUCCESS;
}

bool HotkeyObject::Matches(const KeyData& key) const
{
    return key.scanCode == scanCode && key.character == character &&
           MatchKeyShiftState(std::to_underlying(key.shiftState), shiftPattern);
}

EFI_STATUS HotkeyObject::HandleAction(ActionObject& action)
{
    if (!action.IsKey() || !Matches(action.key))
        return EFI_UNSUPPORTED;
    // Used up before the handler runs: it may open a box, whose loop shares nothing with this one but the record.
    action.ClearAction();
    if (callback_)
        callback_(*this);
    return EFI_SUCCESS;
}

bool IsHotkeyOfRows(const KeyData& key, std::span<const HotkeyRow> rows)
{
    for (const HotkeyRow& row : rows) {
        if (key.scanCode == row.scanCode && key.character == row.character &&
            MatchKeyShiftState(std::to_underlying(key.shiftState), row.shiftPattern))
            return true;
    }
    return false;
}
