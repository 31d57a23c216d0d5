#include "tests/firmware/LegacyBios.h"

#include <cstring>

#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/Machine.h"

namespace hosted {

namespace {

constexpr Guid DevicePathProtocol = "09576E91-6D3F-11D2-8E39-00A0C969723B"_guid;
constexpr u8 SataControllerDevice = 0x1F;

void Append(std::vector<u8>& bytes, const void* data, usize size)
{
    const auto* at = static_cast<const u8*>(data);
    bytes.insert(bytes.end(), at, at + size);
}

template <typename T>
void Append(std::vector<u8>& bytes, const T& value)
{
    Append(bytes, &value, sizeof(value));
}

// A legacy option: active, a description, and the BBS path of its device type.
std::vector<u8> LegacyOption(u16 type, std::u16string_view description)
{
    std::vector<u8> node;
    const BbsNode bbs{.deviceType = type, .statusFlags = 0};
    Append(node, bbs);
    node.push_back(0);  // An empty ASCII description.
    const std::vector<u8> path = PathBuilder().Node(NodeKind::Bbs, node).Build();
    std::vector<u8> option;
    Append(option, u32{1});
    Append(option, static_cast<u16>(path.size()));
    Append(option, description.data(), description.size() * sizeof(char16_t));
    Append(option, u16{0});
    option.insert(option.end(), path.begin(), path.end());
    return option;
}

std::u16string OptionName(u16 number)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    std::u16string name = u"Boot";
    for (int shift = 12; shift >= 0; shift -= 4)
        name.push_back(Digits[(number >> shift) & 0xF]);
    return name;
}

}  // namespace

LegacyBios::LegacyBios(Machine& machine, std::vector<LegacyDevice> devices) : machine_(machine)
{
    instance_.protocol.LegacyBoot = LegacyBoot;
    instance_.protocol.GetBbsInfo = GetBbsInfo;
    instance_.owner = this;
    for (const LegacyDevice& device : devices) {
        const AcpiNode root{.hid = 0x0A0341D0, .uid = 0};
        const PciNode pci{.function = 2, .device = SataControllerDevice};
        const SataNode sata{.hbaPort = device.sataPort, .multiplierPort = 0xFFFF, .lun = 0};
        paths_.push_back(PathBuilder().Add(root).Add(pci).Add(sata).Build());
        EfiHandle handle = nullptr;
        machine_.Protocols().Install(&handle, &DevicePathProtocol, InterfaceType::Native, paths_.back().data());
        handles_.push_back(handle);
        BbsTableEntry entry{};
        entry.bootPriority = bbs_priority::Unprioritized;
        entry.deviceType = device.type;
        entry.classCode = 0x01;
        entry.subClass = 0x06;
        const u64 value = reinterpret_cast<u64>(handle);
        entry.ibv1 = static_cast<u32>(value);
        entry.ibv2 = static_cast<u32>(value >> 32);
        table_.push_back(entry);
    }
    machine_.Protocols().Install(&protocolHandle_, &EfiLegacyBiosProtocol::Id, InterfaceType::Native,
                                 &instance_.protocol);
}

LegacyBios::~LegacyBios()
{
    if (!machine_.Running())
        return;
    machine_.Protocols().Uninstall(protocolHandle_, &EfiLegacyBiosProtocol::Id, &instance_.protocol);
    for (usize i = 0; i < handles_.size(); ++i)
        machine_.Protocols().Uninstall(handles_[i], &DevicePathProtocol, paths_[i].data());
}

std::vector<u8> LegacyBios::DevicePathOf(u16 index) const
{
    return paths_.at(index);
}

void LegacyBios::WriteFirstBootVariables(u16 firstNumber)
{
    std::vector<u16> types;
    for (const BbsTableEntry& entry : table_) {
        const u16 type = entry.deviceType;  // Copied out of the packed entry.
        if (std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    std::vector<u8> order;
    std::vector<u8> groups;
    for (usize i = 0; i < types.size(); ++i) {
        const u16 number = static_cast<u16>(firstNumber + i);
        machine_.Nvram().Write(OptionName(number), LegacyOption(types[i], u"Legacy group"));
        Append(order, number);
        std::vector<u16> indices;
        for (usize index = 0; index < table_.size(); ++index)
            if (table_[index].deviceType == types[i])
                indices.push_back(static_cast<u16>(index));
        Append(groups, u32{types[i]});
        Append(groups, static_cast<u16>(2 + 2 * indices.size()));
        Append(groups, indices.data(), indices.size() * sizeof(u16));
    }
    machine_.Nvram().Write(u"BootOrder", order);
    machine_.Nvram().Write(u"LegacyDevOrder", "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid, VariableAttributes(7),
                           groups);
}

LegacyBios& LegacyBios::Of(EfiLegacyBiosProtocol* self)
{
    return *reinterpret_cast<Instance*>(self)->owner;
}

EFI_STATUS EFIAPI LegacyBios::LegacyBoot(EfiLegacyBiosProtocol* self, const EfiDevicePath* bbsPath, u32, void*)
{
    LegacyBios& bios = Of(self);
    Boot boot;
    const auto* bytes = reinterpret_cast<const u8*>(bbsPath);
    boot.path.assign(bytes, bytes + PathSizeWithoutEnd(bbsPath) + 4);
    for (const BbsTableEntry& entry : bios.table_)
        boot.priorities.push_back(u16{entry.bootPriority});
    bios.boots_.push_back(std::move(boot));
    return EFI_NOT_FOUND;  // Nothing on the device boots, and the firmware goes on.
}

EFI_STATUS EFIAPI LegacyBios::GetBbsInfo(EfiLegacyBiosProtocol* self, u16* hddCount, void** hddInfo, u16* bbsCount,
                                         BbsTableEntry** bbsTable)
{
    LegacyBios& bios = Of(self);
    *hddCount = 0;
    *hddInfo = nullptr;
    *bbsCount = static_cast<u16>(bios.table_.size());
    *bbsTable = bios.table_.data();
    return EFI_SUCCESS;
}

}  // namespace hosted
