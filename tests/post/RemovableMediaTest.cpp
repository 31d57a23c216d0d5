#include <cstring>
#include <gtest/gtest.h>

#include "core/support/DevicePath.h"
#include "core/support/Pool.h"
#include "post/Launcher.h"
#include "tests/firmware/Machine.h"
#include "uefi/UsbIo.h"

namespace {

// A USB device as its descriptors describe it.
struct UsbDevice {
    EfiUsbIoProtocol protocol{};
    EfiUsbDeviceDescriptor device{};
    EfiUsbInterfaceDescriptor interface{};
    std::u16string serial;

    UsbDevice(u16 vendor, u16 product, u8 deviceClass, u8 interfaceClass, std::u16string serialNumber = {})
        : serial(std::move(serialNumber))
    {
        protocol.UsbGetDeviceDescriptor = GetDevice;
        protocol.UsbGetInterfaceDescriptor = GetInterface;
        protocol.UsbGetSupportedLanguages = GetLanguages;
        protocol.UsbGetStringDescriptor = GetString;
        device.idVendor = vendor;
        device.idProduct = product;
        device.deviceClass = deviceClass;
        device.strSerialNumber = serial.empty() ? 0 : 3;
        interface.interfaceClass = interfaceClass;
        interface.interfaceSubClass = 6;
        interface.interfaceProtocol = 0x50;
    }

    static UsbDevice& Of(EfiUsbIoProtocol* self) { return *reinterpret_cast<UsbDevice*>(self); }
    static EFI_STATUS EFIAPI GetDevice(EfiUsbIoProtocol* self, EfiUsbDeviceDescriptor* out)
    {
        *out = Of(self).device;
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI GetInterface(EfiUsbIoProtocol* self, EfiUsbInterfaceDescriptor* out)
    {
        *out = Of(self).interface;
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI GetLanguages(EfiUsbIoProtocol*, u16** languages, u16* size)
    {
        static u16 english = 0x0409;
        *languages = &english;
        *size = 2;
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI GetString(EfiUsbIoProtocol* self, u16, u8, char16_t** text)
    {
        const std::u16string& serial = Of(self).serial;
        auto* copy = static_cast<char16_t*>(AllocPool((serial.size() + 1) * sizeof(char16_t)));
        std::memcpy(copy, serial.c_str(), (serial.size() + 1) * sizeof(char16_t));
        *text = copy;
        return EFI_SUCCESS;
    }
};

DevicePathNode ClassNode(std::vector<u8>& storage, u16 vendor, u16 product, u8 deviceClass)
{
    const UsbClassNode node{vendor, product, deviceClass, 0xFF, 0xFF};
    storage.resize(sizeof(node));
    std::memcpy(storage.data(), &node, sizeof(node));
    return {NodeKind::UsbClass, storage};
}

DevicePathNode WwidNode(std::vector<u8>& storage, u16 vendor, u16 product, std::u16string_view serial)
{
    storage.clear();
    for (const u16 value : {u16{0}, vendor, product})
        storage.insert(storage.end(), {static_cast<u8>(value), static_cast<u8>(value >> 8)});
    for (const char16_t c : serial)
        storage.insert(storage.end(), {static_cast<u8>(c), static_cast<u8>(c >> 8)});
    return {NodeKind::UsbWwid, storage};
}

TEST(RemovableMedia, AUsbPathNamesItsDeviceByClassOrBySerialNumber)
{
    Machine machine;
    machine.Attach();
    UsbDevice stick(0x46F4, 0x0001, 0, 8, u"SN123");  // Class 0: the mass-storage class is its interface's.
    UsbDevice hub(0x1D6B, 0x0002, 9, 9);
    std::vector<u8> bytes;
    struct Row {
        const char* what;
        u16 vendor;
        u8 deviceClass;
        bool stick;
        bool hub;
    };
    constexpr Row rows[] = {
        {"any mass-storage device", 0xFFFF, 8, true, false},
        {"the hub's class", 0xFFFF, 9, false, true},
        {"another vendor", 0x1234, 8, false, false},
        {"any class of this vendor", 0x46F4, 0xFF, true, false},
    };
    for (const Row& row : rows) {
        const DevicePathNode node = ClassNode(bytes, row.vendor, 0xFFFF, row.deviceClass);
        EXPECT_EQ(UsbDeviceMatches(node, stick.protocol), row.stick) << row.what;
        EXPECT_EQ(UsbDeviceMatches(node, hub.protocol), row.hub) << row.what;
    }
    EXPECT_TRUE(UsbDeviceMatches(WwidNode(bytes, 0x46F4, 0x0001, u"SN123"), stick.protocol));
    EXPECT_FALSE(UsbDeviceMatches(WwidNode(bytes, 0x46F4, 0x0001, u"SN999"), stick.protocol));
    EXPECT_FALSE(UsbDeviceMatches(WwidNode(bytes, 0x46F4, 0x0001, u""), stick.protocol))
        << "a serial number on one side only";
    EXPECT_FALSE(UsbDeviceMatches(WwidNode(bytes, 0x1D6B, 0x0002, u"SN123"), hub.protocol));
}

TEST(RemovableMedia, OnlyUsbPathsAreSearchedAndNoFirmwareFileStartsWithoutVolumes)
{
    Machine machine;
    machine.Attach();
    DevicePath sata;
    sata.AddNode(SataNode{.hbaPort = 0, .multiplierPort = 0xFFFF});
    EXPECT_EQ(FindRemovableMediaBootHandle(sata), std::nullopt);
    DevicePath usb;
    usb.AddNode(UsbClassNode{0xFFFF, 0xFFFF, 8, 0xFF, 0xFF});
    EXPECT_EQ(FindRemovableMediaBootHandle(usb), std::nullopt) << "no USB device";
    EXPECT_EQ(BootFvFile("C57AD6B7-0515-40A8-9D21-551652854E37"_guid), EFI_UNSUPPORTED);
}

}  // namespace
