#include "core/support/KeyMapping.h"

#include <array>
#include <utility>

#include "uefi/SimpleTextInEx.h"

namespace {

constexpr u32 ShiftStateValid = std::to_underlying(KeyShiftState::Valid);
constexpr u32 EitherShift =
    std::to_underlying(KeyShiftState::Valid | KeyShiftState::RightShift | KeyShiftState::LeftShift);

// The pairs whose either side meets a pattern that names both: the shift, control, alt and logo keys.
constexpr u32 ModifierPairs[] = {
    std::to_underlying(KeyShiftState::RightShift | KeyShiftState::LeftShift),
    std::to_underlying(KeyShiftState::RightControl | KeyShiftState::LeftControl),
    std::to_underlying(KeyShiftState::RightAlt | KeyShiftState::LeftAlt),
    std::to_underlying(KeyShiftState::RightLogo | KeyShiftState::LeftLogo),
};

struct KeyMapRow {
    ActionCode action;
    char16_t character;
    ScanCode scanCode;
    u32 shiftPattern;
};

// In the order in which the rows are tried.
constexpr std::array KeyMapTable = {
    KeyMapRow{.action = ActionCode::Enter, .character = u'\r', .scanCode = ScanCode::Null, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::Tab, .character = u'\t', .scanCode = ScanCode::Null, .shiftPattern = 0},
    KeyMapRow{
        .action = ActionCode::BackTab, .character = u'\t', .scanCode = ScanCode::Null, .shiftPattern = EitherShift},
    KeyMapRow{.action = ActionCode::Backspace, .character = u'\b', .scanCode = ScanCode::Null, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::Decrease, .character = u'-', .scanCode = ScanCode::Null, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::Increase, .character = u'+', .scanCode = ScanCode::Null, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::Left, .character = 0, .scanCode = ScanCode::Left, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::Right, .character = 0, .scanCode = ScanCode::Right, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::Up, .character = 0, .scanCode = ScanCode::Up, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::Down, .character = 0, .scanCode = ScanCode::Down, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::Escape, .character = 0, .scanCode = ScanCode::Escape, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::PageUp, .character = 0, .scanCode = ScanCode::PageUp, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::PageDown, .character = 0, .scanCode = ScanCode::PageDown, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::ScrollHelpUp, .character = u'k', .scanCode = ScanCode::Null, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::ScrollHelpDown, .character = u'm', .scanCode = ScanCode::Null, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::Home, .character = 0, .scanCode = ScanCode::Home, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::End, .character = 0, .scanCode = ScanCode::End, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::Increase, .character = u'=', .scanCode = ScanCode::Null, .shiftPattern = 0},
    KeyMapRow{.action = ActionCode::Delete, .character = 0, .scanCode = ScanCode::Delete, .shiftPattern = 0},
};

}  // namespace

bool MatchKeyShiftState(u32 actual, u32 pattern)
{
    actual &= ~ShiftStateValid;
    pattern &= ~ShiftStateValid;
    if (actual == pattern)
        return true;
    for (const u32 pair : ModifierPairs) {
        if ((pattern & pair) != pair)
            continue;
        if ((actual & pair) == 0)
            return false;
        actual &= ~pair;
        pattern &= ~pair;
    }
    return actual == pattern;
}

ActionCode DefaultMapKeyToAction(KeyData key)
{
    for (const KeyMapRow& row : KeyMapTable) {
        if (MatchKeyShiftState(std::to_underlying(key.shiftState), row.shiftPattern) &&
            key.character == row.character && key.scanCode == row.scanCode)
            return row.action;
    }
    const char16_t c = key.character;
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return ActionCode::Letter;
    if (c >= u'0' && c <= u'9')
        return ActionCode::Digit;
    return ActionCode::None;
}

ActionCode DefaultMapPointerToAction(const PointerState& pointer)
{
    switch (pointer.event) {
    case PointerEvent::RightClick:
        return ActionCode::Escape;
    case PointerEvent::Click:
        return ActionCode::Click;
    case PointerEvent::DoubleClick:
        return ActionCode::Enter;
    case PointerEvent::Dragging:
        return ActionCode::ButtonHeld;
    case PointerEvent::Released:
        return ActionCode::ButtonReleased;
    default:
        break;
    }
    if (pointer.moved == 1)
        return ActionCode::PointerMoved;
    if (pointer.event == PointerEvent::WheelUp)
        return ActionCode::WheelUp;
    if (pointer.event == PointerEvent::WheelDown)
        return ActionCode::WheelDown;
    return ActionCode::None;
}
