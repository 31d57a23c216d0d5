/*
 * Edits the firmware's boot variables in two passes: one removes the boot options that point into
 * firmware or cannot be read, with whatever refers to them, and the other adds an option for each
 * volume that has a removable-media loader and no option yet. Both list the variables first and
 * work from that list. Options pass between their stored bytes and LoadOption through
 * ParseLoadOption and BuildLoadOption, and are compared by device path.
 */
#include "board/BootOptions.h"

#include <algorithm>
#include <optional>

#include "board/DebugLog.h"
#include "core/support/ByteReader.h"
#include "core/support/File.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "uefi/SimpleFileSystem.h"

namespace {

constexpr u32 LoadOptionActive = 0x1;
constexpr char16_t RemovableMediaPath[] = u"\\EFI\\BOOT\\BOOTX64.EFI";

enum class OptionKind { Boot, Key };

// The kind goes with the number because Boot0001 and Key0001 are different variables.
struct NumberedOption {
    OptionKind kind;
    u16 number;
};

// "Boot0001" -> 1, for the names of that form only.
std::optional<u16> OptionNumber(StringView name, StringView prefix)
{
    // Exactly four digits must follow the prefix, which rules out BootOrder; BootNext has the
    // right length but fails on its N below. Lower-case digits are refused too.
    if (name.size() != prefix.size() + 4 || !name.starts_with(prefix))
        return std::nullopt;
    u16 number = 0;
    for (const char16_t c : name.substr(prefix.size())) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
        // For Boot001A the value runs 0, 0, 1, then 1 * 16 + 10 = 26.
        number = static_cast<u16>(number * 16 + *HexDigitValue(c));
    }
    return number;
}

// Every Boot#### and Key#### of the global variables. Read to the end before anything is deleted, since deleting
// during the walk may make the firmware lose its place.
std::vector<NumberedOption> ListOptions()
{
    std::vector<NumberedOption> options;
    // An empty name starts the enumeration. After that the name and GUID of the last call must go
    // back in unchanged, since the firmware finds the next variable from them.
    String name(128, u'\0');
    Guid guid{};
    for (;;) {
        usize size = name.size() * sizeof(char16_t);
        const EFI_STATUS status = RuntimeServices().GetNextVariableName(&size, name.data(), &guid);
        if (status == EFI_BUFFER_TOO_SMALL) {
            // The size now holds the bytes needed. Growing the string keeps the previous name at
            // its front, so the retry goes on from the same place.
            name.resize(size / sizeof(char16_t) + 1, u'\0');
            continue;
        }
        // Not found is the normal end of the walk; any other failure ends it too, with the options
        // found so far.
        if (Failed(status))
            return options;
        if (guid != GlobalVariableGuid)
            continue;
        const StringView found(name.c_str());
        if (const auto number = OptionNumber(found, u"Boot"))
            options.push_back({OptionKind::Boot, *number});
        else if (const auto key = OptionNumber(found, u"Key"))
            options.push_back({OptionKind::Key, *key});
    }
}

bool Contains(const std::vector<u16>& numbers, u16 number)
{
    return std::ranges::find(numbers, number) != numbers.end();
}

String OptionName(OptionKind kind, u16 number)
{
    return FormatString(kind == OptionKind::Boot ? u"Boot%04X" : u"Key%04X", number);
}

NvVariable OptionVariable(const String& name)
{
    return {name.c_str(), GlobalVariableGuid, VariableAttributes::StoredForAll};
}

std::vector<u16> ReadBootOrder()
{
    std::vector<u16> order;
    if (const auto bytes = ReadVariableAlloc(Nv::BootOrder)) {
        // Stops at the last whole entry, so 5 bytes give two numbers. A missing variable gives an
        // empty order.
        for (usize at = 0; at + sizeof(u16) <= bytes->size(); at += sizeof(u16))
            order.push_back(*ReadAt<u16>(*bytes, at));
    }
    return order;
}

EFI_STATUS WriteBootOrder(const std::vector<u16>& order)
{
    return WriteVariableBytes(Nv::BootOrder, ElementBytes(order));
}

// The Boot#### option that a Key#### hotkey starts.
std::optional<u16> KeyTarget(Bytes key)
{
    constexpr usize BootOptionField = 8;  // Behind the key's flags and the CRC of the option.
    const auto target = ReadAt<u16>(key, BootOptionField);
    return target ? std::optional(*target) : std::nullopt;
}

String DiskDescription(const DevicePath& path)
{
    for (const DevicePathNode& node : path.Nodes()) {
        if (const auto sata = node.As<SataNode>())
            return FormatString(u"SATA disk %d", sata->hbaPort);
        if (node.kind == NodeKind::Usb)
            return u"USB disk";
        if (node.kind == NodeKind::Nvme)
            return u"NVMe disk";
    }
    return u"Disk";
}

}  // namespace

// The stored form is attributes, path length, description, then the path. Bytes behind the path
// are not read, so an option that is parsed and built again loses them. Data that ends too soon
// gives an error.
Result<LoadOption> ParseLoadOption(Bytes data)
{
    ByteReader in(data);
    const auto attributes = TRY(in.Read<u32>());
    const auto pathLength = TRY(in.Read<u16>());
    auto description = TRY(in.ReadString());
    auto path = TRY(DevicePath::Parse(TRY(in.Take(pathLength))));
    return LoadOption{attributes, std::move(description), std::move(path)};
}

std::vector<u8> BuildLoadOption(const LoadOption& option)
{
    // The length counts the path alone, though it is stored in front of the description.
    const auto pathLength = static_cast<u16>(option.path.AsBytes().size());
    std::vector<u8> out;
    for (const Bytes part :
         {BytesOf(option.attributes), BytesOf(pathLength), TerminatedBytes(option.description), option.path.AsBytes()})
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

bool PointsIntoFirmware(const DevicePath& path)
{
    return path.Contains(NodeKind::FirmwareFile) || path.Contains(NodeKind::FirmwareVolume);
}

// The boot options go first, because the hotkeys, the boot order and the next boot are then
// checked against the ones that remain. A deletion that fails ends the pass with its status.
EFI_STATUS RemoveFirmwareOptions()
{
    const std::vector<NumberedOption> options = ListOptions();
    std::vector<u16> removed;
    std::vector<u16> remaining;
    for (const NumberedOption& option : options) {
        if (option.kind != OptionKind::Boot)
            continue;
        const String name = OptionName(option.kind, option.number);
        const auto bytes = ReadVariableAlloc(OptionVariable(name));
        const auto parsed = bytes ? ParseLoadOption(*bytes) : Result<LoadOption>(Error(bytes.error()));
        if (parsed && !PointsIntoFirmware(parsed->path)) {
            remaining.push_back(option.number);
            continue;
        }
        // An option that cannot be read cannot be booted either.
        TRY(DeleteVariable(OptionVariable(name)));
        removed.push_back(option.number);
        BoardLog("boot options: removed %s (%s)", name, parsed ? parsed->description : String(u"unreadable"));
    }
    for (const NumberedOption& option : options) {
        if (option.kind != OptionKind::Key)
            continue;
        const String name = OptionName(option.kind, option.number);
        const auto bytes = ReadVariableAlloc(OptionVariable(name));
        const auto target = bytes ? KeyTarget(*bytes) : std::nullopt;
        // A hotkey stays only if its target can be read and is still there; one that is too short
        // to hold a target is deleted and logged with FFFF.
        if (target && Contains(remaining, *target))
            continue;
        TRY(DeleteVariable(OptionVariable(name)));
        BoardLog("boot options: removed %s, a hotkey for Boot%04X", name, target.value_or(0xFFFF));
    }
    std::vector<u16> order = ReadBootOrder();
    // Keeps the remaining entries in their order: with only 0001 and 0003 left, 0003, 0000, 0001
    // becomes 0003, 0001. Numbers that never had an option go as well.
    const auto gone = std::ranges::remove_if(order, [&](u16 n) { return !Contains(remaining, n); });
    // The variable is written only when an entry was dropped.
    if (!gone.empty()) {
        order.erase(gone.begin(), gone.end());
        TRY(WriteBootOrder(order));
    }
    if (const auto next = ReadVariable<u16>(Nv::BootNext); next && !Contains(remaining, *next))
        TRY(DeleteVariable(Nv::BootNext));
    return EFI_SUCCESS;
}

namespace {

// A partition is named by its hard-drive node alone, as a board's boot manager stores it: the option still boots when
// the disk moves to another port.
DevicePath ShortFormOf(const DevicePath& full)
{
    const auto nodes = full.Nodes();
    const auto partition =
        std::ranges::find_if(nodes, [](const DevicePathNode& node) { return node.kind == NodeKind::HardDrive; });
    // A volume without a partition node, such as an unpartitioned disk, keeps its full path.
    if (partition == nodes.end())
        return full;
    DevicePath path;
    // Copies the partition's node and all behind it, so the file's path stays in the short form.
    for (auto node = partition; node != nodes.end(); ++node)
        path.AddNode(node->kind, node->data);
    return path;
}

}  // namespace

EFI_STATUS AddOptionsForDisks()
{
    std::vector<LoadOption> existing;
    std::vector<u16> numbers;
    for (const NumberedOption& option : ListOptions()) {
        if (option.kind != OptionKind::Boot)
            continue;
        // Recorded before the option is parsed, so the number of an unreadable option is still
        // taken and is not overwritten below.
        numbers.push_back(option.number);
        if (const auto bytes = ReadVariableAlloc(OptionVariable(OptionName(option.kind, option.number)))) {
            if (auto parsed = ParseLoadOption(*bytes))
                existing.push_back(std::move(*parsed));
        }
    }
    std::vector<u16> order = ReadBootOrder();
    bool added = false;
    for (const EfiHandle volume : HandlesWith<EfiSimpleFileSystemProtocol>()) {
        const auto root = File::OpenVolume(volume);
        if (!root || !root->Exists(RemovableMediaPath))
            continue;
        const DevicePath full = BuildFileDevicePath(volume, RemovableMediaPath);
        const DevicePath path = ShortFormOf(full);
        // Firmware nodes are looked for in the full path, since the short form may have dropped
        // them. An existing option counts in either form, so a disk stored with its full path does
        // not get a second one.
        if (PointsIntoFirmware(full) || std::ranges::any_of(existing, [&](const LoadOption& option) {
                return option.path == path || option.path == full;
            }))
            continue;
        // Takes the lowest free number: with 0000, 0001 and 0003 in use it is 0002.
        u16 number = 0;
        while (Contains(numbers, number))
            ++number;
        const LoadOption option{LoadOptionActive, DiskDescription(full), path};
        const String name = OptionName(OptionKind::Boot, number);
        TRY(WriteVariableBytes(OptionVariable(name), BuildLoadOption(option)));
        // The lists take in the new option at once, so the next volume gets another number and the
        // same path is not added twice.
        numbers.push_back(number);
        existing.push_back(option);
        // New disks go to the end, behind the order that is already there.
        order.push_back(number);
        added = true;
        BoardLog("boot options: added %s \"%s\" for the disk's removable-media path", name, option.description);
    }
    // The order is written once, after the options themselves, so it does not name a new option
    // before that exists.
    return added ? WriteBootOrder(order) : EFI_SUCCESS;
}
