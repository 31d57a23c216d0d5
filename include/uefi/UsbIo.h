// The USB I/O protocol: one interface of a USB device, its descriptors and transfers.
#pragma once

#include "uefi/Status.h"

enum class UsbDataDirection : u32 { DataIn, DataOut, NoData };

enum class UsbDescriptorType : u8 {
    Device = 0x01,
    Configuration = 0x02,
    String = 0x03,
    Interface = 0x04,
    Endpoint = 0x05,
    Hid = 0x21,
    Report = 0x22,
};

struct EfiUsbDeviceRequest {
    u8 requestType;
    u8 request;
    u16 value;
    u16 index;
    u16 length;
};
static_assert(sizeof(EfiUsbDeviceRequest) == 8);

struct [[gnu::packed]] EfiUsbDeviceDescriptor {
    u8 length;
    UsbDescriptorType descriptorType;
    u16 bcdUsb;
    u8 deviceClass;
    u8 deviceSubClass;
    u8 deviceProtocol;
    u8 maxPacketSize0;
    u16 idVendor;
    u16 idProduct;
    u16 bcdDevice;
    u8 strManufacturer;
    u8 strProduct;
    u8 strSerialNumber;
    u8 numConfigurations;
};
static_assert(sizeof(EfiUsbDeviceDescriptor) == 18);

struct [[gnu::packed]] EfiUsbConfigDescriptor {
    u8 length;
    UsbDescriptorType descriptorType;
    u16 totalLength;
    u8 numInterfaces;
    u8 configurationValue;
    u8 configuration;
    u8 attributes;
    u8 maxPower;
};
static_assert(sizeof(EfiUsbConfigDescriptor) == 9);

struct EfiUsbInterfaceDescriptor {
    u8 length;
    UsbDescriptorType descriptorType;
    u8 interfaceNumber;
    u8 alternateSetting;
    u8 numEndpoints;
    u8 interfaceClass;
    u8 interfaceSubClass;
    u8 interfaceProtocol;
    u8 interface;
};
static_assert(sizeof(EfiUsbInterfaceDescriptor) == 9);

struct [[gnu::packed]] EfiUsbEndpointDescriptor {
    u8 length;
    UsbDescriptorType descriptorType;
    u8 endpointAddress;
    u8 attributes;
    u16 maxPacketSize;
    u8 interval;
};
static_assert(sizeof(EfiUsbEndpointDescriptor) == 7);

// `status` is a set of EFI_USB_ERR_* bits, zero when the transfer went well.
using EfiAsyncUsbTransferCallback = EFI_STATUS(EFIAPI*)(void* data, usize dataLength, void* context, u32 status);

struct EfiUsbIoProtocol {
    static constexpr Guid Id = "2B2F68D6-0CD2-44CF-8E8B-BBA20B1B5B75"_guid;

    // Timeouts are in milliseconds.
    EFI_STATUS(EFIAPI* UsbControlTransfer)(EfiUsbIoProtocol* self, EfiUsbDeviceRequest* request,
                                           UsbDataDirection direction, u32 timeout, void* data, usize dataLength,
                                           u32* status);
    EFI_STATUS(EFIAPI* UsbBulkTransfer)(EfiUsbIoProtocol* self, u8 endpoint, void* data, usize* dataLength,
                                        usize timeout, u32* status);
    EFI_STATUS(EFIAPI* UsbAsyncInterruptTransfer)(EfiUsbIoProtocol* self, u8 endpoint, bool isNewTransfer,
                                                  usize pollingInterval, usize dataLength,
                                                  EfiAsyncUsbTransferCallback callback, void* context);
    EFI_STATUS(EFIAPI* UsbSyncInterruptTransfer)(EfiUsbIoProtocol* self, u8 endpoint, void* data, usize* dataLength,
                                                 usize timeout, u32* status);
    EFI_STATUS(EFIAPI* UsbIsochronousTransfer)(EfiUsbIoProtocol* self, u8 endpoint, void* data, usize dataLength,
                                               u32* status);
    EFI_STATUS(EFIAPI* UsbAsyncIsochronousTransfer)(EfiUsbIoProtocol* self, u8 endpoint, void* data, usize dataLength,
                                                    EfiAsyncUsbTransferCallback callback, void* context);
    EFI_STATUS(EFIAPI* UsbGetDeviceDescriptor)(EfiUsbIoProtocol* self, EfiUsbDeviceDescriptor* descriptor);
    EFI_STATUS(EFIAPI* UsbGetConfigDescriptor)(EfiUsbIoProtocol* self, EfiUsbConfigDescriptor* descriptor);
    EFI_STATUS(EFIAPI* UsbGetInterfaceDescriptor)(EfiUsbIoProtocol* self, EfiUsbInterfaceDescriptor* descriptor);
    EFI_STATUS(EFIAPI* UsbGetEndpointDescriptor)(EfiUsbIoProtocol* self, u8 endpointIndex,
                                                 EfiUsbEndpointDescriptor* descriptor);
    // The string is allocated from the pool; the caller frees it.
    EFI_STATUS(EFIAPI* UsbGetStringDescriptor)(EfiUsbIoProtocol* self, u16 languageId, u8 stringId, char16_t** string);
    EFI_STATUS(EFIAPI* UsbGetSupportedLanguages)(EfiUsbIoProtocol* self, u16** languageIds, u16* tableSize);
    EFI_STATUS(EFIAPI* UsbPortReset)(EfiUsbIoProtocol* self);
};
static_assert(sizeof(EfiUsbIoProtocol) == 104);
