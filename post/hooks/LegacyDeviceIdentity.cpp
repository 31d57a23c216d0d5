#include "post/hooks/LegacyDeviceIdentity.h"

#include <algorithm>

#include "core/support/DevicePath.h"
#include "core/support/Protocols.h"
#include "post/LegacyOrder.h"
#include "uefi/DiskInfo.h"
#include "uefi/UsbIo.h"

namespace {

constexpr usize AtaSerialOffset = 20;
constexpr usize AtaSerialBytes = 20;
constexpr usize AtaSerialKept = 19;
constexpr u16 UsEnglish = 0x0409;

}  // namespace

LegacyDeviceIdentity AtaSerialIdentity(std::span<const u8, 512> identify)
{
    std::array<char, AtaSerialBytes> swapped{};
    for (usize i = 0; i < AtaSerialBytes; i += 2) {
        swapped[i] = static_cast<char>(identify[AtaSerialOffset + i + 1]);
        swapped[i + 1] = static_cast<char>(identify[AtaSerialOffset + i]);
    }
    std::string_view serial(swapped.data(), AtaSerialKept);
    serial = serial.substr(0, serial.find('\0'));
    while (!serial.empty() && serial.front() == ' ')
        serial.remove_prefix(1);
    while (!serial.empty() && serial.back() == ' ')
        serial.remove_suffix(1);
    LegacyDeviceIdentity identity{};
    std::ranges::copy(serial, identity.begin());
    return identity;
}

void GetLegacyDeviceIdentity(LegacyDeviceIdentity& identity, const BbsTableEntry& entry, FavoriteDeviceKind& kind)
{
    identity = {};
    kind = FavoriteDeviceKind::OtherLegacy;
    const EfiHandle handle = BbsDeviceHandle(entry);
    const auto path = handle ? DevicePath::OfHandle(handle) : Result<DevicePath>(Error(EFI_NOT_FOUND));
    if (!path)
        return;
    if (const auto disk = LocateDevicePath(EfiDiskInfoProtocol::Id, *path)) {
        auto* info = FindProtocol<EfiDiskInfoProtocol>(disk->handle);
        std::array<u8, 512> identify{};
        u32 size = identify.size();
        if (info && Succeeded(info->Identify(info, identify.data(), &size))) {
            identity = AtaSerialIdentity(identify);
            kind = FavoriteDeviceKind::LegacyAta;
        }
        return;
    }
    auto* usb = FindProtocol<EfiUsbIoProtocol>(handle);
    EfiUsbDeviceDescriptor descriptor{};
    if (!usb || Failed(usb->UsbGetDeviceDescriptor(usb, &descriptor)) || descriptor.strSerialNumber == 0)
        return;
    char16_t* serial = nullptr;
    if (Failed(usb->UsbGetStringDescriptor(usb, UsEnglish, descriptor.strSerialNumber, &serial)) || !serial)
        return;
    const PoolPtr<char16_t> owned(serial);
    for (usize i = 0; i + 1 < identity.size() && serial[i] != 0; ++i)
        identity[i] = static_cast<char>(serial[i] & 0xFF);
    kind = FavoriteDeviceKind::LegacyUsb;
}
