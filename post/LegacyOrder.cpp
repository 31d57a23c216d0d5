#include "post/LegacyOrder.h"

#include <algorithm>

#include "core/support/ByteReader.h"
#include "core/support/DeviceNames.h"
#include "core/support/DevicePath.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "core/variables/OrderQuestions.h"
#include "post/BootOptions.h"
#include "post/hooks/DriveSlots.h"
#include "post/hooks/LegacyDeviceIdentity.h"
#include "runtime/Hardware.h"
#include "strings/PostScreen.h"

namespace {

constexpr usize NameLimit = 51;  // Characters with the terminator.
// The devices of an embedded network group are never left disabled: the user cannot switch them off one by one.
constexpr u32 EmbeddedNetworkType = 6;
constexpr u32 TakenGroupType = 0xFF;

constexpr u8 MassStorageClass = 0x01;
constexpr u8 IdeSubclass = 0x01;
constexpr u8 RaidSubclass = 0x04;
constexpr u8 SataSubclass = 0x06;
constexpr u8 SerialBusClass = 0x0C;
constexpr u8 UsbSubclass = 0x03;

struct GroupView {
    usize offset;  // Of the group's head in the order.
    u32 type;
    std::vector<u16> indices;
};

// The groups of an order in their order; nothing when one is damaged, since the operating system may have written it.
std::optional<std::vector<GroupView>> ReadGroups(Bytes order)
{
    std::vector<GroupView> groups;
    usize offset = 0;
    while (offset + sizeof(LegacyGroupHead) <= order.size()) {
        const auto head = *ReadAt<LegacyGroupHead>(order, offset);
        // A length counts itself: one that cannot is as damaged as one that runs past the order.
        if (head.length < sizeof(u16) || head.length >= order.size())
            return std::nullopt;
        GroupView group{offset, head.deviceType, {}};
        const usize count = (head.length - sizeof(u16)) / sizeof(u16);
        ByteReader in(order.subspan(offset + sizeof(LegacyGroupHead)));
        for (usize i = 0; i < count; ++i) {
            const auto index = in.Read<u16>();
            if (!index)
                break;
            group.indices.push_back(*index);
        }
        groups.push_back(std::move(group));
        offset += sizeof(u32) + head.length;
    }
    return groups;
}

std::optional<u16> BbsTypeOf(const LoadOptionRecord& option)
{
    const auto path = DevicePath::Parse(option.devicePath);
    if (!path)
        return std::nullopt;
    const auto nodes = path->Nodes();
    if (nodes.empty() || (static_cast<u8>(nodes.front().Type()) & 0x7F) != static_cast<u8>(NodeType::Bbs))
        return std::nullopt;
    const auto node = ReadAt<BbsNode>(nodes.front().data);
    return node ? std::optional(node->deviceType) : std::nullopt;
}

const BbsTableEntry* EntryAt(const BbsInfo& bbs, u16 index)
{
    const u16 slot = index & 0xFF;
    return slot < bbs.entries.size() ? &bbs.entries[slot] : nullptr;
}

// The first group of the order that a legacy option boots from: of its device type, and of its device when the
// option names one. Null when none is.
GroupView* FindGroupOf(std::vector<GroupView>& groups, const BbsInfo& bbs, const LoadOptionRecord& option)
{
    const auto type = BbsTypeOf(option);
    const auto group = std::ranges::find_if(groups, [&](const GroupView& candidate) {
        if (candidate.indices.empty() || !type || candidate.type != *type)
            return false;
        const BbsTableEntry* first = EntryAt(bbs, candidate.indices.front());
        return IsLegacyGroupOfOption(option, candidate.type, first ? BbsDeviceHandle(*first) : nullptr);
    });
    return group == groups.end() ? nullptr : &*group;
}

void AppendGroup(std::vector<u8>& order, u32 type, std::span<const u16> indices)
{
    const LegacyGroupHead head{type, static_cast<u16>(sizeof(u16) * (indices.size() + 1))};
    const Bytes headBytes = BytesOf(head);
    order.insert(order.end(), headBytes.begin(), headBytes.end());
    const Bytes indexBytes = ElementBytes(indices);
    order.insert(order.end(), indexBytes.begin(), indexBytes.end());
}

// The enabled devices first, in their order, then the disabled ones, as the swap of each disabled slot with the
// first enabled one behind it leaves them.
void MoveDisabledBack(std::vector<u16>& indices)
{
    for (usize i = 0; i < indices.size(); ++i) {
        if ((indices[i] & DisabledBbsIndex) == 0)
            continue;
        const auto enabled = std::find_if(indices.begin() + static_cast<std::ptrdiff_t>(i) + 1, indices.end(),
                                          [](u16 index) { return (index & DisabledBbsIndex) == 0; });
        if (enabled == indices.end())
            return;
        std::swap(indices[i], *enabled);
    }
}

// A string of the compatibility module, at a real-mode segment and offset.
std::optional<String> ReadDescription(const BbsTableEntry& entry)
{
    const u64 address = u64(entry.descStringSegment) * 16 + entry.descStringOffset;
    if (address == 0)
        return std::nullopt;
    std::string text;
    for (usize i = 0; i < NameLimit - 1; ++i) {
        const u8 character = Hardware::ReadMemory<u8>(address + i);
        if (character == 0)
            break;
        text.push_back(static_cast<char>(character));
    }
    return AsciiToUnicode(text);
}

std::optional<String> BbsTypeName(u16 type)
{
    switch (static_cast<BbsType>(type)) {
    case BbsType::Floppy:
        return LoadHiiString(Str::BbsFloppy);
    case BbsType::HardDisk:
        return LoadHiiString(Str::BbsHardDisk);
    case BbsType::CdRom:
        return LoadHiiString(Str::BbsOptical);
    case BbsType::Usb:
        return LoadHiiString(Str::BbsUsb);
    case BbsType::EmbeddedNetwork:
        return LoadHiiString(Str::BbsEmbeddedNetwork);
    case BbsType::BootEntryVector:
        return LoadHiiString(Str::BbsBootEntryVector);
    default:
        return std::nullopt;
    }
}

String Limited(String text)
{
    if (text.size() > NameLimit - 1)
        text.resize(NameLimit - 1);
    return text;
}

// "RAID: name", or "RAID name" when the description already carries a colon at its third character.
String Prefixed(StringView prefix, const String& description)
{
    const bool colon = description.size() > 2 && description[2] == u':';
    return Limited(FormatString(u"%s%s %s", prefix, colon ? u"" : u":", description));
}

}  // namespace

Result<BbsInfo> GetBbsInfo()
{
    auto* bios = TRY(LocateProtocol<EfiLegacyBiosProtocol>());
    u16 hddCount = 0;
    void* hddInfo = nullptr;
    u16 count = 0;
    BbsTableEntry* table = nullptr;
    TRY(bios->GetBbsInfo(bios, &hddCount, &hddInfo, &count, &table));
    return BbsInfo{bios, table ? std::span(table, count) : std::span<BbsTableEntry>(),
                   hddInfo ? Bytes(static_cast<const u8*>(hddInfo), hddCount * HddInfoRecordSize) : Bytes()};
}

EfiHandle BbsDeviceHandle(const BbsTableEntry& entry)
{
    return reinterpret_cast<EfiHandle>(u64(entry.ibv2) << 32 | entry.ibv1);
}

bool IsLegacyGroupOfOption(const LoadOptionRecord& option, u32 groupType, EfiHandle device)
{
    const auto value = ReadVariableAlloc({BootOptionList().VariableName(option.number).c_str(), GlobalVariableGuid});
    const auto listLength = value ? ReadAt<u16>(value->AsBytes(), 4) : Result<u16>(Error(EFI_NOT_FOUND));
    // The option's paths come from a variable that the operating system can write: each is measured within its bytes.
    const auto first = DevicePath::Parse(option.devicePath);
    const usize firstPath = first ? first->AsBytes().size() : option.devicePath.size();
    if (!listLength || firstPath >= *listLength || firstPath >= option.devicePath.size())
        return true;  // Only the BBS path: the type alone decides.
    // The option also names the very device that it boots; a second path cut off names none.
    const auto second = DevicePath::Parse(Bytes(option.devicePath).subspan(firstPath));
    const auto devicePath = DevicePath::OfHandle(device);
    if (!second || !devicePath)
        return true;
    const Bytes own = devicePath->AsBytes();
    if (second->AsBytes().size() == own.size() && CompareBytes(second->AsBytes(), own) == 0)
        return true;
    // A path that names another device still belongs to the group when it is of the group's own kind.
    const auto optionType = BbsTypeOf(option);
    const u8 nodeType = own.empty() ? 0 : own[0];
    return groupType == nodeType || (optionType && *optionType == nodeType);
}

bool IsDeviceInDisabledDevs(const BbsTableEntry& entry)
{
    const EfiHandle handle = BbsDeviceHandle(entry);
    const auto path = handle ? DevicePath::OfHandle(handle) : Result<DevicePath>(Error(EFI_NOT_FOUND));
    if (!path)
        return true;
    const auto disabled = ReadVariableAlloc(Nv::DisabledDevs);
    if (!disabled)
        return false;
    Bytes rest = disabled->AsBytes();
    while (!rest.empty()) {
        const usize size = GetDevicePathByteCount(reinterpret_cast<const EfiDevicePath*>(rest.data()));
        if (size == 0 || size > rest.size())
            return false;
        if (size == path->AsBytes().size() && CompareBytes(rest.first(size), path->AsBytes()) == 0)
            return true;
        rest = rest.subspan(size);
    }
    return false;
}

String FormatBbsDeviceName(const BbsTableEntry& entry, u16 bbsIndex, Bytes hddInfo)
{
    const auto device = GetDevicePathDeviceText(BbsDeviceHandle(entry), bbsIndex, hddInfo);
    const auto type = BbsTypeName(entry.deviceType);
    if (device && type)
        return Limited(FormatString(u"%s %s", *device, *type));
    if (auto description = ReadDescription(entry))
        return Limited(*std::move(description));
    return Limited(device ? *device : type.value_or(String()));
}

String FormatLegacyDeviceName(const BbsTableEntry& entry, u16 bbsIndex, Bytes hddInfo)
{
    auto described = ReadDescription(entry);
    if (!described)
        return FormatBbsDeviceName(entry, bbsIndex, hddInfo);
    const String description = *std::move(described);
    if (entry.classCode == MassStorageClass) {
        // The board's label of the disk's port takes the place of the bus kind that the description starts with.
        if (const auto label = GetDriveSlotName(BbsDeviceHandle(entry))) {
            std::string_view trimmed = *label;
            while (!trimmed.empty() && trimmed.back() == ' ')
                trimmed.remove_suffix(1);
            const usize colon = StringView(description).substr(0, 11).find(u':');
            const StringView rest =
                colon == StringView::npos ? StringView(description) : StringView(description).substr(colon + 1);
            return Limited(FormatString(u"%a:%s", trimmed, rest));
        }
        switch (entry.subClass) {
        case IdeSubclass:
            if (description.substr(std::min<usize>(1, description.size())).starts_with(u"ATA:"))
                return description;
            return Limited(FormatString(u"IDE: %s", description));
        case RaidSubclass:
            return Prefixed(u"RAID", description);
        case SataSubclass:
            return Prefixed(u"AHCI", description);
        default:
            return description;
        }
    }
    if (entry.classCode == SerialBusClass && entry.subClass == UsbSubclass)
        return Limited(FormatString(u"USB: %s", description));
    return description;
}

void RebuildLegacyDevOrderFromBbs()
{
    const auto bbs = GetBbsInfo();
    if (!bbs)
        return;
    VariableAttributes attributes{};
    const auto stored = ReadVariableAlloc(Nv::LegacyDevOrder, &attributes);
    const auto bootOrder = ReadVariableAlloc(Nv::BootOrder);
    u16 groupsCopied = 0;
    if (stored && bootOrder) {
        auto groups = ReadGroups(stored->AsBytes());
        if (!groups)
            return;
        std::vector<u8> newOrder;
        std::vector<u16> newBootOrder;
        ByteReader in(bootOrder->AsBytes());
        while (const auto number = in.Read<u16>()) {
            LoadOptionRecord* option = FindBootOption(*number);
            if (!option)
                continue;
            if (!option->IsLegacy()) {
                newBootOrder.push_back(*number);
                continue;
            }
            GroupView* group = FindGroupOf(*groups, *bbs, *option);
            if (!group) {
                // A legacy option whose devices are gone leaves the order.
                option->groupOffset = LoadOptionRecord::NoLegacyGroup;
                continue;
            }
            newBootOrder.push_back(*number);
            std::vector<u16> indices = group->indices;
            for (u16& index : indices) {
                const BbsTableEntry* entry = EntryAt(*bbs, index);
                if ((index & DisabledBbsIndex) &&
                    (group->type == EmbeddedNetworkType || !entry || !IsDeviceInDisabledDevs(*entry)))
                    index &= ~DisabledBbsIndex;
            }
            MoveDisabledBack(indices);
            option->groupOffset = newOrder.size();
            option->devices.clear();
            option->deviceKind = FavoriteDeviceKind::OtherLegacy;
            for (const u16 index : indices) {
                const BbsTableEntry* entry = EntryAt(*bbs, index);
                const u16 slot = index & 0xFF;
                BbsDevice device{slot, entry ? FormatLegacyDeviceName(*entry, slot, bbs->hddInfo) : String()};
                if (entry)
                    GetLegacyDeviceIdentity(device.identity, *entry, option->deviceKind);
                option->devices.push_back(std::move(device));
            }
            AppendGroup(newOrder, group->type, indices);
            group->type = TakenGroupType;  // No later option takes the same group.
            ++groupsCopied;
        }
        WriteVariableBytes(Nv::LegacyDevOrder.With(attributes), newOrder);
        WriteVariableBytes(Nv::BootOrder, ElementBytes(std::span<const u16>(newBootOrder)));
    }
    WriteVariable(Nv::LegacyDev, groupsCopied);
    WriteVariable(Nv::LegacyGroup, u16{0});
}

void RebuildLegacyDevOrder(Buffer& current, Bytes source)
{
    const auto bbs = GetBbsInfo();
    const auto bootOrder = ReadVariableAlloc(Nv::BootOrder);
    if (!bbs || !bootOrder || bootOrder->empty())
        return;
    auto groups = ReadGroups(source);
    if (!groups)
        return;
    std::vector<u8> rebuilt;
    ByteReader in(bootOrder->AsBytes());
    while (const auto number = in.Read<u16>()) {
        LoadOptionRecord* option = FindBootOption(*number);
        if (!option)
            return;  // The order names an option that is gone: the cached order stays as it is.
        if (!option->IsLegacy())
            continue;
        const GroupView* group = FindGroupOf(*groups, *bbs, *option);
        if (!group) {
            option->groupOffset = LoadOptionRecord::NoLegacyGroup;
            continue;
        }
        option->groupOffset = rebuilt.size();
        AppendGroup(rebuilt, group->type, group->indices);
    }
    auto replacement = Buffer::CopyOf(Bytes(rebuilt));
    if (!replacement)
        return;
    current = std::move(*replacement);
    const auto stored = ReadVariableAlloc(Nv::LegacyDevOrder);
    if (stored && (stored->size() != current.size() || CompareBytes(stored->AsBytes(), current.AsBytes()) != 0))
        SignalProtocolEvent(LegacyOrderChangedEvent);
}
