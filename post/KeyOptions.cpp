#include "post/KeyOptions.h"

#include <algorithm>
#include <utility>

#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/Nvram.h"
#include "post/OptionRecords.h"
#include "post/VariableNames.h"
#include "uefi/SimpleTextInEx.h"

namespace {

constexpr u32 ShiftStateValid = std::to_underlying(KeyShiftState::Valid);

struct ModifierBit {
    u32 keyData;
    u32 shiftState;
};

constexpr ModifierBit Modifiers[] = {
    {.keyData = 1u << 8, .shiftState = 0x03},    // shift
    {.keyData = 1u << 9, .shiftState = 0x0C},    // control
    {.keyData = 1u << 10, .shiftState = 0x30},   // alt
    {.keyData = 1u << 11, .shiftState = 0xC0},   // logo
    {.keyData = 1u << 12, .shiftState = 0x100},  // menu
    {.keyData = 1u << 13, .shiftState = 0x200},  // system request
};

constexpr u32 BootOptionSupportKey = 0x1;

}  // namespace

std::vector<KeyOptionHotkey>& KeyOptionHotkeys()
{
    static constinit std::vector<KeyOptionHotkey> hotkeys;
    return hotkeys;
}

void AddKeyOptionHotkey(StringView name)
{
    const String variableName(name);
    const auto value = ReadVariableAlloc({variableName.c_str(), GlobalVariableGuid});
    if (!value)
        return;
    const auto option = ReadKeyOption(value->AsBytes());
    // The hotkey poll compares one key: the keys of a combination of several cannot be told apart from another key
    // whose bits are their union.
    if (!option || option->keys.size() > 1)
        return;
    const String bootName = FormatString(u"Boot%04X", option->bootOption);
    const auto boot = ReadVariableAlloc({bootName.c_str(), GlobalVariableGuid});
    if (!boot || boot->empty())
        return;
    const u32 crc = Crc32(boot->AsBytes());
    if (crc == 0 || crc != option->bootOptionCrc)
        return;
    KeyOptionHotkey hotkey{.scanCode = 0,
                           .character = 0,
                           .shiftState = ShiftStateValid,
                           .bootOption = option->bootOption,
                           .bootOptionCrc = option->bootOptionCrc};
    for (const ModifierBit& modifier : Modifiers) {
        if (option->keyData & modifier.keyData)
            hotkey.shiftState |= modifier.shiftState;
    }
    if (!option->keys.empty()) {
        hotkey.scanCode = option->keys.front().scanCode;
        hotkey.character = option->keys.front().character;
    }
    KeyOptionHotkeys().push_back(hotkey);
}

void LoadKeyOptionHotkeys()
{
    KeyOptionHotkeys().clear();
    VariableAttributes attributes = Nv::BootOptionSupport.attributes;
    u32 support = ReadVariable<u32>(Nv::BootOptionSupport, &attributes).value_or(0);
    support |= BootOptionSupportKey;
    WriteVariable(Nv::BootOptionSupport.With(attributes), support);

    std::vector<String> names = ListVariableNames();
    std::erase_if(names, [](const String& name) { return !OptionNumberOf(name, u"Key"); });
    for (const String& key : names)
        AddKeyOptionHotkey(key);
    KeyOptionHotkeys().shrink_to_fit();
}
