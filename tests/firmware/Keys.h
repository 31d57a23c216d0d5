// Keys as a test presses them: `machine.Press({F10, Enter})`, `machine.Press(Ctrl(u'c'))`, `machine.Type(u"text")`.
#pragma once

#include "uefi/SimpleTextInEx.h"

namespace hosted {

struct Key {
    ScanCode scan = ScanCode::Null;
    char16_t character = 0;
    KeyShiftState shift = KeyShiftState::None;

    constexpr Key() = default;
    constexpr Key(ScanCode code) : scan(code) {}
    constexpr Key(char16_t c) : character(c) {}
    constexpr Key(ScanCode code, char16_t c, KeyShiftState state) : scan(code), character(c), shift(state) {}
};

namespace keys {

constexpr Key Shift(Key key)
{
    return {key.scan, key.character, key.shift | KeyShiftState::LeftShift};
}
constexpr Key Ctrl(Key key)
{
    return {key.scan, key.character, key.shift | KeyShiftState::LeftControl};
}
constexpr Key Alt(Key key)
{
    return {key.scan, key.character, key.shift | KeyShiftState::LeftAlt};
}

inline constexpr Key Enter{u'\r'};
inline constexpr Key Tab{u'\t'};
inline constexpr Key Backspace{u'\b'};
inline constexpr Key Space{u' '};
inline constexpr Key Escape{ScanCode::Escape};
inline constexpr Key Up{ScanCode::Up};
inline constexpr Key Down{ScanCode::Down};
inline constexpr Key Left{ScanCode::Left};
inline constexpr Key Right{ScanCode::Right};
inline constexpr Key Home{ScanCode::Home};
inline constexpr Key End{ScanCode::End};
inline constexpr Key Insert{ScanCode::Insert};
inline constexpr Key Delete{ScanCode::Delete};
inline constexpr Key PageUp{ScanCode::PageUp};
inline constexpr Key PageDown{ScanCode::PageDown};
inline constexpr Key F1{ScanCode::F1};
inline constexpr Key F2{ScanCode::F2};
inline constexpr Key F3{ScanCode::F3};
inline constexpr Key F4{ScanCode::F4};
inline constexpr Key F5{ScanCode::F5};
inline constexpr Key F6{ScanCode::F6};
inline constexpr Key F7{ScanCode::F7};
inline constexpr Key F8{ScanCode::F8};
inline constexpr Key F9{ScanCode::F9};
inline constexpr Key F10{ScanCode::F10};
inline constexpr Key F11{ScanCode::F11};
inline constexpr Key F12{ScanCode::F12};

}  // namespace keys

}  // namespace hosted
