#include "post/hooks/FavoriteBootDevices.h"

#include <algorithm>
#include <cstring>

#include "core/support/DevicePath.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "post/BootOptions.h"
#include "post/Launcher.h"
#include "post/hooks/BootPicker.h"
#include "post/hooks/HookVariables.h"
#include "strings/BoardHooks.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/PopupList.h"
#include "ui/dialogs/StringPopup.h"

namespace {

constexpr u8 RecordVersion = 1;
constexpr u16 NameEntryLength = 16;
constexpr usize DefaultNameLength = 15;

// A boot entry as the favourites see it: an option, or one device of a legacy group.
struct FavoriteEntry {
    LoadOptionRecord* option;
    BbsDevice* device;  // Null for an option that is not a legacy group.

    String& FavoriteName() const { return device ? device->favoriteName : option->favoriteName; }
    StringView Description() const { return device ? StringView(device->name) : StringView(option->description); }
    bool Hidden() const { return option->IsHidden(); }
};

std::optional<FavoriteEntry> EntryAt(u16 menuIndex)
{
    const auto entry = MapBootMenuIndex(menuIndex, true, false);
    if (!entry)
        return std::nullopt;
    if (entry->device) {
        if (*entry->device >= entry->option->devices.size())
            return std::nullopt;
        return FavoriteEntry{entry->option, &entry->option->devices[*entry->device]};
    }
    return FavoriteEntry{entry->option, nullptr};
}

// The first path of an option, with its end node.
Bytes FirstPath(const LoadOptionRecord& option)
{
    const usize size = GetDevicePathByteCount(reinterpret_cast<const EfiDevicePath*>(option.devicePath.data()));
    return size <= option.devicePath.size() ? Bytes(option.devicePath).first(size) : Bytes();
}

bool IsZero(const LegacyDeviceIdentity& identity)
{
    return std::ranges::all_of(identity, [](char c) { return c == 0; });
}

// At most 31 characters and always a NUL: the fields of the records and rows hold 32.
std::array<char16_t, 32> FavoriteNameField(StringView from)
{
    std::array<char16_t, 32> field{};
    std::copy_n(from.begin(), std::min(from.size(), FavoriteNameLength), field.begin());
    return field;
}

String NameOf(std::array<char16_t, 32> name)
{
    const StringView text(name.data(), name.size());
    return String(text.substr(0, text.find(u'\0')));
}

void FillRow(BootDeviceListRow& row, u16 menuIndex, u8 kind, StringView name, StringView description)
{
    row.bootMenuIndex = static_cast<u8>(menuIndex);
    row.deviceKind = kind;
    row.name = FavoriteNameField(name);
    row.description = FavoriteNameField(description);
}

void ClearRow(BootDeviceListRow& row)
{
    row = {};
}

BootDeviceListHostProtocol* Host()
{
    return FindProtocol<BootDeviceListHostProtocol>();
}

void SetFavoriteNameFields(StringView name, String& entryName, StringView description, BootDeviceListRow& row)
{
    if (name.empty()) {
        entryName.clear();
        row.name = {};
        row.description = {};
        return;
    }
    entryName = String(name.substr(0, FavoriteNameLength));
    row.name = FavoriteNameField(name);
    row.description = FavoriteNameField(description);
}

EFI_STATUS EditFavoriteSlot(u8 slot, BootDeviceListRow& row)
{
    const StringId choices[] = {Str::SetFavoriteAsDefault, Str::DeleteFavorite, Str::RenameFavorite};
    std::array<PopupItem, 3> items{};
    for (usize i = 0; i < items.size(); ++i)
        items[i].text = choices[i];
    u16 chosen = 0;
    TRY(RunPopupList(OwnStrings(), Str::FavoriteBootManagerTitle, items.data(), items.size(), &chosen));
    auto record = TRY(ReadFavoriteRecord(slot));
    switch (chosen) {
    case 0: {
        VariableAttributes attributes{};
        auto stored = TRY(ReadVariableAlloc({FavoriteVariableName(slot).c_str(), BoardVariableGuid}, &attributes));
        stored[offsetof(FavoriteBootRecordHead, flags)] |= FavoriteIsDefault;
        const String name = FavoriteVariableName(slot);
        TRY(WriteVariableBytes({name.c_str(), BoardVariableGuid}, stored.AsBytes()));
        ClearOtherFavoriteDefaults(slot);
        return EFI_SUCCESS;
    }
    case 1:
        return SaveFavoriteForEntry(row.bootMenuIndex, u"", slot, row);
    default: {
        String name(NameOf(row.name).substr(0, DefaultNameLength));
        TRY(RunPopupString(Str::EnterFavoriteName, NameEntryLength, false, name));
        return SaveFavoriteForEntry(row.bootMenuIndex, name, slot, row);
    }
    }
}

}  // namespace

bool FavoriteBootRecord::IsLegacy() const
{
    return static_cast<FavoriteDeviceKind>(head.deviceKind) != FavoriteDeviceKind::EfiDiskFile;
}

FavoriteDeviceKind FavoriteKindOf(const LoadOptionRecord& option)
{
    if (option.IsLegacy())
        return option.deviceKind;
    const auto path = DevicePath::Parse(FirstPath(option));
    if (path) {
        const auto nodes = path->Nodes();
        if (nodes.size() >= 2 && nodes[0].kind == NodeKind::HardDrive && nodes[1].kind == NodeKind::FilePath)
            return FavoriteDeviceKind::EfiDiskFile;
    }
    return FavoriteDeviceKind::OtherLegacy;
}

String FavoriteVariableName(u8 slot)
{
    return FormatString(u"TvxOP%02d", slot);
}

Result<FavoriteBootRecord> ReadFavoriteRecord(u8 slot)
{
    const String name = FavoriteVariableName(slot);
    const Buffer value = TRY(ReadVariableAlloc({name.c_str(), BoardVariableGuid}));
    const Bytes bytes = value.AsBytes();
    if (bytes.size() < sizeof(FavoriteBootRecordHead) + FavoriteRecordTail)
        return Error(EFI_COMPROMISED_DATA);
    FavoriteBootRecord record{};
    std::memcpy(&record.head, bytes.data(), sizeof(record.head));
    if (record.head.version != RecordVersion || NameOf(record.head.name).size() > FavoriteNameLength ||
        NameOf(record.head.name).empty())
        return Error(EFI_COMPROMISED_DATA);
    const Bytes device = bytes.subspan(sizeof(FavoriteBootRecordHead),
                                       bytes.size() - sizeof(FavoriteBootRecordHead) - FavoriteRecordTail);
    if (record.IsLegacy()) {
        if (device.size() != sizeof(LegacyDeviceIdentity))
            return Error(EFI_COMPROMISED_DATA);
    } else {
        // The path must fill the room between head and tail exactly, and end there.
        const auto path = DevicePath::Parse(device);
        if (!path || path->AsBytes().size() != device.size())
            return Error(EFI_COMPROMISED_DATA);
    }
    record.device.assign(device.begin(), device.end());
    return record;
}

EFI_STATUS MatchFavoriteRecord(const FavoriteBootRecord& record, BootDeviceListRow& row)
{
    const u16 count = ExpandedBootMenuCount();
    for (u16 index = 0; index < count; ++index) {
        const auto entry = EntryAt(index);
        if (!entry)
            continue;
        bool equal = false;
        if (entry->device) {
            // A device without an identity is no device that a favourite can name.
            equal = record.IsLegacy() && !IsZero(entry->device->identity) &&
                    std::ranges::equal(Bytes(reinterpret_cast<const u8*>(entry->device->identity.data()),
                                             entry->device->identity.size()),
                                       record.device);
        } else if (!record.IsLegacy() && !entry->option->IsLegacy()) {
            equal = std::ranges::equal(FirstPath(*entry->option), record.device);
        }
        if (!equal)
            continue;
        const String name = NameOf(record.head.name);
        entry->FavoriteName() = name;
        FillRow(row, index, record.head.deviceKind, name, entry->Description());
        return EFI_SUCCESS;
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS LoadFavoriteBootDevices()
{
    BootDeviceListHostProtocol* host = Host();
    if (!host)
        return EFI_SUCCESS;
    host->SelectDevice = SelectFavoriteDevice;
    for (u8 slot = 0; slot < FavoriteSlotCount; ++slot) {
        ClearRow(host->rows[slot]);
        if (const auto record = ReadFavoriteRecord(slot))
            MatchFavoriteRecord(*record, host->rows[slot]);
    }
    if (host->RowsChanged)
        host->RowsChanged();
    return EFI_SUCCESS;
}

std::optional<String> GetBootMenuEntryTitle(u16 menuIndex)
{
    const auto entry = EntryAt(menuIndex);
    const auto name = GetBootMenuName(menuIndex, true, false);
    if (!entry || !name || entry->Hidden())
        return std::nullopt;
    if (!entry->FavoriteName().empty())
        return FormatString(u"%s (%s)", *name, entry->FavoriteName());
    return String(name->substr(0, FavoriteNameLength));
}

EFI_STATUS EFIAPI SelectFavoriteDevice(u8 slot)
{
    BootDeviceListHostProtocol* host = Host();
    if (!host || slot >= FavoriteSlotCount)
        return EFI_INVALID_PARAMETER;
    BootDeviceListRow& row = host->rows[slot];
    if (row.name[0] != 0)
        return EditFavoriteSlot(slot, row);

    std::vector<u16> candidates;
    const u16 count = ExpandedBootMenuCount();
    for (u16 index = 0; index < count; ++index) {
        const auto entry = EntryAt(index);
        if (!entry || entry->Hidden() || !entry->FavoriteName().empty())
            continue;
        if (entry->device) {
            const FavoriteDeviceKind kind = entry->option->deviceKind;
            if (kind == FavoriteDeviceKind::LegacyAta || kind == FavoriteDeviceKind::LegacyUsb)
                candidates.push_back(index);
        } else if (FavoriteKindOf(*entry->option) == FavoriteDeviceKind::EfiDiskFile) {
            entry->option->deviceKind = FavoriteDeviceKind::EfiDiskFile;
            candidates.push_back(index);
        }
    }
    if (candidates.empty()) {
        ShowMessageBoxByIds(Str::FavoriteBootManagerTitle, Str::NoMoreFavoriteDevice, u8(MessageBoxType::Ok));
        return EFI_SUCCESS;
    }
    std::vector<PopupItem> items(candidates.size());
    for (usize i = 0; i < candidates.size(); ++i) {
        items[i].text = NoString;
        if (const auto title = GetBootMenuEntryTitle(candidates[i]))
            items[i].text = NewStringAllLanguages(OwnStrings(), *title).value_or(StringId{NoString});
    }
    u16 chosen = 0xFFFF;
    TRY(RunPopupList(OwnStrings(), Str::SelectFavoriteBootDevice, items.data(), static_cast<u16>(items.size()),
                     &chosen));
    if (chosen >= candidates.size())
        return EFI_ABORTED;
    String name = FormatString(DefaultNameLength + 1, LoadHiiString(Str::DefaultFavoriteName), slot + 1);
    TRY(RunPopupString(Str::EnterFavoriteName, NameEntryLength, false, name));
    row.bootMenuIndex = static_cast<u8>(candidates[chosen]);
    return SaveFavoriteForEntry(candidates[chosen], name, slot, row);
}

EFI_STATUS SaveFavoriteForEntry(u16 menuIndex, StringView name, u8 slot, BootDeviceListRow& row)
{
    const auto entry = EntryAt(menuIndex);
    if (!entry)
        return EFI_NOT_FOUND;
    if (entry->Hidden())
        return EFI_UNSUPPORTED;
    SetFavoriteNameFields(name, entry->FavoriteName(), entry->Description(), row);
    if (entry->device) {
        const LegacyDeviceIdentity& identity = entry->device->identity;
        return WriteFavoriteRecord(name, Bytes(reinterpret_cast<const u8*>(identity.data()), identity.size()), slot,
                                   entry->option->deviceKind);
    }
    return WriteFavoriteRecord(name, FirstPath(*entry->option), slot, FavoriteKindOf(*entry->option));
}

EFI_STATUS WriteFavoriteRecord(StringView name, Bytes device, u8 slot, FavoriteDeviceKind kind)
{
    const String variableName = FavoriteVariableName(slot);
    const NvVariable variable{variableName.c_str(), BoardVariableGuid};
    if (name.empty())
        return DeleteVariable(variable);
    const auto old = ReadFavoriteRecord(slot);
    auto value = TRY(Buffer::Allocate(sizeof(FavoriteBootRecordHead) + device.size() + FavoriteRecordTail));
    FavoriteBootRecordHead head{.version = RecordVersion,
                                .deviceKind = static_cast<u8>(kind),
                                .flags = static_cast<u8>(old && (old->head.flags & FavoriteIsDefault) ? 1 : 0),
                                .name = {}};
    head.name = FavoriteNameField(name);
    std::memcpy(value.data(), &head, sizeof(head));
    std::ranges::copy(device, value.data() + sizeof(head));
    return WriteVariableBytes(variable, value.AsBytes());
}

void ClearOtherFavoriteDefaults(u8 keepSlot)
{
    for (u8 slot = 0; slot < FavoriteSlotCount; ++slot) {
        if (slot == keepSlot)
            continue;
        const String name = FavoriteVariableName(slot);
        VariableAttributes attributes{};
        auto stored = ReadVariableAlloc({name.c_str(), BoardVariableGuid}, &attributes);
        if (!stored || stored->size() < sizeof(FavoriteBootRecordHead))
            continue;
        u8& flags = (*stored)[offsetof(FavoriteBootRecordHead, flags)];
        if ((flags & FavoriteIsDefault) == 0)
            continue;
        flags &= static_cast<u8>(~FavoriteIsDefault);
        WriteVariableBytes({name.c_str(), BoardVariableGuid, attributes}, stored->AsBytes());
    }
}

EFI_STATUS RunFavoriteBootPicker()
{
    BootDeviceListHostProtocol* host = Host();
    if (!host)
        return EFI_NOT_FOUND;
    const auto setup = ReadSetupVariable();
    if (!setup || (*setup)->bootPicker == 0)
        return EFI_SUCCESS;
    const u8 seconds = (*setup)->bootPickerCountdown == 1 ? (*setup)->bootPickerSeconds : 0;
    std::vector<u8> slots;
    u8 defaultIndex = 0;
    for (u8 slot = 0; slot < FavoriteSlotCount; ++slot) {
        ClearRow(host->rows[slot]);
        const auto record = ReadFavoriteRecord(slot);
        if (!record || Failed(MatchFavoriteRecord(*record, host->rows[slot])))
            continue;
        if (record->head.flags & FavoriteIsDefault)
            defaultIndex = static_cast<u8>(slots.size());
        slots.push_back(slot);
    }
    if (slots.empty())
        return EFI_SUCCESS;
    std::vector<PickerDevice> devices;
    for (const u8 slot : slots)
        devices.push_back({host->rows[slot].deviceKind, NameOf(host->rows[slot].name)});
    const u16 chosen = RunBootPicker(devices, seconds, defaultIndex);
    if (chosen < slots.size())
        LaunchBootMenuEntry(host->rows[slots[chosen]].bootMenuIndex, true);
    return EFI_SUCCESS;
}
