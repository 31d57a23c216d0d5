// The TCP4 protocol of the UEFI standard, with its service binding, and the IP4 configuration that gives the
// interface its address: only what the board's network clients use.
#pragma once

#include <array>
#include <cstddef>

#include "uefi/ServiceBinding.h"

using Ipv4Address = std::array<u8, 4>;

struct EfiTcp4ServiceBindingProtocol : EfiServiceBindingProtocol {
    static constexpr Guid Id = "00720665-67EB-4A99-BAF7-D3C33A1C7CC9"_guid;
};

// The IP4 layer of an interface, on which the TCP4 driver binds.
struct EfiIp4ServiceBindingProtocol : EfiServiceBindingProtocol {
    static constexpr Guid Id = "C51711E7-B4BF-404A-BFB8-0A048EF1FFE4"_guid;
};

struct EfiTcp4AccessPoint {
    bool useDefaultAddress;
    Ipv4Address stationAddress;
    Ipv4Address subnetMask;
    u16 stationPort;
    Ipv4Address remoteAddress;
    u16 remotePort;
    bool activeFlag;
};
static_assert(sizeof(EfiTcp4AccessPoint) == 20 && offsetof(EfiTcp4AccessPoint, remoteAddress) == 12);

struct EfiTcp4ConfigData {
    u8 typeOfService;
    u8 timeToLive;
    EfiTcp4AccessPoint accessPoint;
    void* controlOption;
};
static_assert(sizeof(EfiTcp4ConfigData) == 32 && offsetof(EfiTcp4ConfigData, controlOption) == 24);

struct EfiTcp4CompletionToken {
    EfiEvent event;
    EFI_STATUS status;
};

struct EfiTcp4FragmentData {
    u32 fragmentLength;
    void* fragmentBuffer;
};

struct EfiTcp4ReceiveData {
    bool urgentFlag;
    u32 dataLength;
    u32 fragmentCount;
    EfiTcp4FragmentData fragmentTable[1];
};
static_assert(offsetof(EfiTcp4ReceiveData, fragmentTable) == 16);

struct EfiTcp4TransmitData {
    bool push;
    bool urgent;
    u32 dataLength;
    u32 fragmentCount;
    EfiTcp4FragmentData fragmentTable[1];
};
static_assert(offsetof(EfiTcp4TransmitData, fragmentTable) == 16);

struct EfiTcp4IoToken {
    EfiTcp4CompletionToken completionToken;
    union {
        EfiTcp4ReceiveData* rxData;
        EfiTcp4TransmitData* txData;
    } packet;
};
static_assert(sizeof(EfiTcp4IoToken) == 24);

struct EfiTcp4CloseToken {
    EfiTcp4CompletionToken completionToken;
    bool abortOnClose;
};

struct EfiTcp4Protocol {
    static constexpr Guid Id = "65530BC7-A359-410F-B010-5AADC7EC2B62"_guid;

    void* GetModeData;
    EFI_STATUS(EFIAPI* Configure)(EfiTcp4Protocol* self, const EfiTcp4ConfigData* config);
    void* Routes;
    EFI_STATUS(EFIAPI* Connect)(EfiTcp4Protocol* self, EfiTcp4CompletionToken* token);
    void* Accept;
    EFI_STATUS(EFIAPI* Transmit)(EfiTcp4Protocol* self, EfiTcp4IoToken* token);
    EFI_STATUS(EFIAPI* Receive)(EfiTcp4Protocol* self, EfiTcp4IoToken* token);
    EFI_STATUS(EFIAPI* Close)(EfiTcp4Protocol* self, EfiTcp4CloseToken* token);
    EFI_STATUS(EFIAPI* Cancel)(EfiTcp4Protocol* self, EfiTcp4CompletionToken* token);
    EFI_STATUS(EFIAPI* Poll)(EfiTcp4Protocol* self);
};
static_assert(sizeof(EfiTcp4Protocol) == 80);

enum class Ip4Config2DataType : u32 {
    InterfaceInfo = 0,
    Policy = 2,
    ManualAddress = 3,
    Gateway = 4,
    DnsServer = 5,
};

enum class Ip4Config2Policy : u32 {
    Static = 0,
    Dhcp = 1,
};

struct EfiIp4Config2ManualAddress {
    Ipv4Address address;
    Ipv4Address subnetMask;
};

struct EfiIp4Config2InterfaceInfo {
    char16_t name[32];
    u8 interfaceType;
    u32 hardwareAddressSize;
    std::array<u8, 32> hardwareAddress;
    Ipv4Address stationAddress;
    Ipv4Address subnetMask;
    u32 routeTableSize;
    void* routeTable;
};
static_assert(offsetof(EfiIp4Config2InterfaceInfo, stationAddress) == 104 && sizeof(EfiIp4Config2InterfaceInfo) == 128);

struct EfiIp4Config2Protocol {
    static constexpr Guid Id = "5B446ED1-E30B-4FAA-871A-3654ECA36080"_guid;

    EFI_STATUS(EFIAPI* SetData)(EfiIp4Config2Protocol* self, Ip4Config2DataType type, usize size, const void* data);
    EFI_STATUS(EFIAPI* GetData)(EfiIp4Config2Protocol* self, Ip4Config2DataType type, usize* size, void* data);
    void* RegisterDataNotify;
    void* UnregisterDataNotify;
};
static_assert(sizeof(EfiIp4Config2Protocol) == 32);
