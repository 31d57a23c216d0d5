#include "board/MachineConditions.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "SetupVariable.h"
#include "board/DebugLog.h"
#include "board/services/CmosTokens.h"
#include "board/services/PostFlags.h"
#include "core/support/DevicePath.h"
#include "core/support/Format.h"
#include "core/support/Nvram.h"
#include "core/support/Pool.h"
#include "core/support/Protocols.h"
#include "core/support/Strings.h"
#include "platform/CmosAccess.h"
#include "runtime/Hardware.h"
#include "uefi/UsbIo.h"

namespace {

// QEMU's firmware configuration interface: a selector port and a data port that reads the selected item byte by
// byte.
constexpr u16 FwCfgSelector = 0x510;
constexpr u16 FwCfgData = 0x511;
constexpr u16 FwCfgSignature = 0x0000;
constexpr u16 FwCfgFileDirectory = 0x0019;
constexpr std::string_view ConditionsFile = "opt/torvex/conditions";

u32 ReadBigEndian(usize bytes)
{
    u32 value = 0;
    for (usize i = 0; i < bytes; ++i)
        value = value << 8 | Hardware::InPort<u8>(FwCfgData);
    return value;
}

std::string ReadConditions()
{
    Hardware::OutPort<u16>(FwCfgSelector, FwCfgSignature);
    char signature[4];
    for (char& c : signature)
        c = static_cast<char>(Hardware::InPort<u8>(FwCfgData));
    if (std::memcmp(signature, "QEMU", 4) != 0)
        return {};
    Hardware::OutPort<u16>(FwCfgSelector, FwCfgFileDirectory);
    const u32 count = ReadBigEndian(4);
    for (u32 i = 0; i < count && i < 1024; ++i) {
        const u32 size = ReadBigEndian(4);
        const u16 select = static_cast<u16>(ReadBigEndian(2));
        ReadBigEndian(2);
        std::array<char, 56> name{};
        for (char& c : name)
            c = static_cast<char>(Hardware::InPort<u8>(FwCfgData));
        if (std::string_view(name.data()) != ConditionsFile)
            continue;
        Hardware::OutPort<u16>(FwCfgSelector, select);
        std::string text;
        for (u32 at = 0; at < size && at < 4096; ++at)
            text.push_back(static_cast<char>(Hardware::InPort<u8>(FwCfgData)));
        return text;
    }
    return {};
}

bool Has(std::string_view conditions, std::string_view word)
{
    for (usize at = conditions.find(word); at != std::string_view::npos; at = conditions.find(word, at + 1)) {
        const bool starts = at == 0 || conditions[at - 1] == ' ';
        const usize end = at + word.size();
        if (starts && (end == conditions.size() || conditions[end] == ' ' || conditions[end] == '\0'))
            return true;
    }
    return false;
}

constexpr NvVariable SetupNv{u"Setup", SetupVariableGuid};

EFI_STATUS ChangeSetup(void (*change)(SetupVariable&))
{
    auto setup = TRY(ReadVariableRecord<SetupVariable>(SetupNv));
    change(*setup);
    return WriteVariable(SetupNv, *setup);
}

// The board's first disk option with a partition and a file, as the favourite "System Disk" and the default.
EFI_STATUS StoreSystemDiskFavourite()
{
    for (u16 number = 0; number < 16; ++number) {
        const String name = FormatString(u"Boot%04X", number);
        const auto option = ReadVariableAlloc({name.c_str(), GlobalVariableGuid});
        if (!option || option->size() < 6)
            continue;
        u16 pathLength = 0;
        std::memcpy(&pathLength, option->data() + 4, 2);
        usize at = 6;
        while (at + 1 < option->size() && (option->data()[at] | option->data()[at + 1]) != 0)
            at += 2;
        at += 2;
        if (at + pathLength > option->size())
            continue;
        const Bytes pathBytes = option->AsBytes().subspan(at, pathLength);
        const auto path = DevicePath::Parse(pathBytes);
        if (!path)
            continue;
        const auto nodes = path->Nodes();
        if (nodes.size() < 2 || nodes[0].kind != NodeKind::HardDrive || nodes[1].kind != NodeKind::FilePath)
            continue;
        constexpr std::u16string_view Name = u"System Disk";
        std::vector<u8> record(67 + path->AsBytes().size() + 38);
        record[0] = 1;
        record[1] = 3;
        record[2] = 1;
        std::memcpy(record.data() + 3, Name.data(), Name.size() * 2);
        std::memcpy(record.data() + 67, path->AsBytes().data(), path->AsBytes().size());
        BoardLog("conditions: Boot%04x is the favourite System Disk", number);
        return WriteVariableBytes({u"TvxOP00", BoardVariableGuid}, record);
    }
    return EFI_NOT_FOUND;
}

// The machine's USB stick as the key that stands in for the boot password: its make, model and serial number in the
// record that a key registration tool would write.
EFI_STATUS RegisterStickAsUsbKey()
{
    constexpr u8 MassStorageClass = 8;
    for (const EfiHandle handle : HandlesWith<EfiUsbIoProtocol>()) {
        auto* usb = FindProtocol<EfiUsbIoProtocol>(handle);
        EfiUsbDeviceDescriptor device{};
        EfiUsbInterfaceDescriptor interface{};
        if (!usb || Failed(usb->UsbGetDeviceDescriptor(usb, &device)) || device.strSerialNumber == 0 ||
            Failed(usb->UsbGetInterfaceDescriptor(usb, &interface)) || interface.interfaceClass != MassStorageClass)
            continue;
        u16* languages = nullptr;
        u16 tableSize = 0;
        char16_t* text = nullptr;
        if (Failed(usb->UsbGetSupportedLanguages(usb, &languages, &tableSize)) || !languages ||
            tableSize < sizeof(u16) ||
            Failed(usb->UsbGetStringDescriptor(usb, languages[0], device.strSerialNumber, &text)) || !text)
            continue;
        const PoolPtr<char16_t> owned(text);
        const StringView serial(text);
        const u16 length = static_cast<u16>(serial.size() * sizeof(char16_t) + 2);
        std::vector<u8> record(4 + length);
        std::memcpy(record.data(), &device.idVendor, 2);
        std::memcpy(record.data() + 2, &device.idProduct, 2);
        std::memcpy(record.data() + 4, &length, 2);
        std::memcpy(record.data() + 6, serial.data(), length - 2);
        BoardLog("conditions: the USB key is %04x:%04x, serial number %s", device.idVendor, device.idProduct, text);
        return WriteVariableBytes({u"TVX_USBKEY_NAME", BoardVariableGuid}, record);
    }
    return EFI_NOT_FOUND;
}

// The code of a "language=xx-XX" condition: the platform was left speaking it, as a board's firmware that keeps the
// user's choice across a reset would leave it (the stock firmware puts its own default back at every boot).
std::string_view LanguageCondition(std::string_view conditions)
{
    constexpr std::string_view Word = "language=";
    const usize at = conditions.find(Word);
    if (at == std::string_view::npos || (at != 0 && conditions[at - 1] != ' '))
        return {};
    const std::string_view rest = conditions.substr(at + Word.size());
    return rest.substr(0, std::min(rest.find_first_of(std::string_view(" \0", 2)), rest.size()));
}

}  // namespace

EFI_STATUS ApplyMachineConditions()
{
    const std::string conditions = ReadConditions();
    if (conditions.empty())
        return EFI_SUCCESS;
    BoardLog("conditions: %a", conditions.c_str());
    if (Has(conditions, "cmos-clock-lost"))
        BoardCmosTokens().tokens.Set(cmos_token::ClockNotSet, 0xA5);
    if (Has(conditions, "failed-boots")) {
        BoardPostFlags().failedBoot = 1;
        BoardPostFlags().bootAttempted = 1;
    }
    if (Has(conditions, "case-open")) {
        WriteVariable({u"CaseOpenStatus", SetupVariableGuid}, u8{1});
        TRY(ChangeSetup([](SetupVariable& setup) { setup.caseOpenWarning = 1; }));
    }
    if (Has(conditions, "post-wait-10"))
        WriteVariable({u"Timeout", GlobalVariableGuid}, u16{10});
    if (Has(conditions, "usb-key"))
        TRY(RegisterStickAsUsbKey());
    if (const std::string_view language = LanguageCondition(conditions); !language.empty()) {
        std::vector<u8> code(language.begin(), language.end());
        code.push_back(0);
        TRY(WriteVariableBytes(Nv::PlatformLang, code));
    }
    if (Has(conditions, "favourite-picker")) {
        TRY(StoreSystemDiskFavourite());
        TRY(ChangeSetup([](SetupVariable& setup) {
            setup.bootPicker = 1;
            setup.bootPickerCountdown = 1;
            setup.bootPickerSeconds = 5;
        }));
    }
    return EFI_SUCCESS;
}
