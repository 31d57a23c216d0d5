// The platform USB driver's table of the devices that it found: fixed records at fixed offsets, which the system
// browser reads to tell what is plugged into each connector.
#pragma once

#include <cstddef>

#include "uefi/Types.h"

struct [[gnu::packed]] UsbDeviceRecord {
    u8 status;  // UsbDevicePresent when a device is there.
    u8 reserved1[3];
    u8 type;  // UsbDeviceType.
    u8 reserved2;
    u16 vendorId;
    u8 reserved3[2];
    u8 address;
    u8 controllerId;
    i8 parentAddress;  // Negative on a root port.
    u8 port;           // On its hub.
    u8 reserved4[138];
    char productName[160];  // ASCII, NUL-terminated.
    u8 interfaceClass;
    u8 reserved5[135];
};
static_assert(sizeof(UsbDeviceRecord) == 448);
static_assert(offsetof(UsbDeviceRecord, vendorId) == 6 && offsetof(UsbDeviceRecord, port) == 13);
static_assert(offsetof(UsbDeviceRecord, productName) == 152 && offsetof(UsbDeviceRecord, interfaceClass) == 312);

inline constexpr u8 UsbDevicePresent = 0x02;

// The device's kind, with the interface class of other devices.
enum class UsbDeviceType : u8 { Keyboard = 1, Mouse = 2, Hub = 3, MassStorage = 4, Security = 5, Other = 6 };

struct [[gnu::packed]] UsbControllerRecord {
    u8 id;
    u8 reserved[33];
    u16 pciAddress;  // Bus x 256 + device x 8 + function.
};
static_assert(offsetof(UsbControllerRecord, pciAddress) == 34);

inline constexpr usize UsbDeviceRecordCount = 50;

struct [[gnu::packed]] UsbDeviceTable {
    u8 reserved1[3056];
    UsbDeviceRecord devices[UsbDeviceRecordCount + 1];  // Record 0 is not used.
    UsbControllerRecord** controllers;
    u8 reserved3;
    u8 controllerCount;
};
static_assert(offsetof(UsbDeviceTable, devices) + sizeof(UsbDeviceRecord) == 3056 + 448);
static_assert(offsetof(UsbDeviceTable, controllers) == 25904 && offsetof(UsbDeviceTable, controllerCount) == 25913);

struct UsbDeviceTableProtocol {
    static constexpr Guid Id = "2AD8E2D2-2E91-4CD1-95F5-E78FE5EBE316"_guid;

    u64 revision;
    UsbDeviceTable* table;
};
