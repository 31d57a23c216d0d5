// The boot services table. Services that nothing here calls keep their place as untyped pointers.
#pragma once

#include "Flags.h"
#include "uefi/DevicePath.h"
#include "uefi/Status.h"

struct EfiTableHeader {
    u64 signature;
    u32 revision;
    u32 headerSize;
    u32 crc32;
    u32 reserved;
};

enum class Tpl : usize { Application = 4, Callback = 8, Notify = 16, HighLevel = 31 };

enum class MemoryType : u32 {
    Reserved = 0,
    LoaderCode = 1,
    LoaderData = 2,
    BootServicesCode = 3,
    BootServicesData = 4,
    RuntimeServicesCode = 5,
    RuntimeServicesData = 6,
    Conventional = 7,
    AcpiReclaim = 9,
    AcpiNvs = 10,
};

enum class AllocateType : u32 { AnyPages, MaxAddress, Address };

enum class EventType : u32 { Plain = 0, NotifyWait = 0x100, NotifySignal = 0x200, Timer = 0x80000000 };
FLAG_ENUM(EventType);

enum class TimerType : u32 { Cancel, Periodic, Relative };

enum class InterfaceType : u32 { Native };

enum class SearchType : u32 { AllHandles, ByRegisterNotify, ByProtocol };

enum class OpenAttributes : u32 {
    ByHandleProtocol = 0x01,
    GetProtocol = 0x02,
    TestProtocol = 0x04,
    ByChildController = 0x08,
    ByDriver = 0x10,
    Exclusive = 0x20,
};
FLAG_ENUM(OpenAttributes);

struct EfiOpenProtocolInformation {
    EfiHandle agent;
    EfiHandle controller;
    OpenAttributes attributes;
    u32 openCount;
};

using EfiEventNotify = void(EFIAPI*)(EfiEvent event, void* context);

inline constexpr Guid ReadyToBootEventGroup = "7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B"_guid;

struct EfiBootServices {
    EfiTableHeader header;

    Tpl(EFIAPI* RaiseTpl)(Tpl newTpl);
    void(EFIAPI* RestoreTpl)(Tpl oldTpl);

    EFI_STATUS(EFIAPI* AllocatePages)(AllocateType type, MemoryType memoryType, usize pages, u64* address);
    EFI_STATUS(EFIAPI* FreePages)(u64 address, usize pages);
    EFI_STATUS(EFIAPI* GetMemoryMap)(usize* size, void* map, usize* key, usize* descriptorSize, u32* version);
    EFI_STATUS(EFIAPI* AllocatePool)(MemoryType type, usize size, void** buffer);
    EFI_STATUS(EFIAPI* FreePool)(void* buffer);

    EFI_STATUS(EFIAPI* CreateEvent)(EventType type, Tpl tpl, EfiEventNotify notify, void* context, EfiEvent* event);
    EFI_STATUS(EFIAPI* SetTimer)(EfiEvent event, TimerType type, u64 triggerTime);
    EFI_STATUS(EFIAPI* WaitForEvent)(usize count, const EfiEvent* events, usize* index);
    EFI_STATUS(EFIAPI* SignalEvent)(EfiEvent event);
    EFI_STATUS(EFIAPI* CloseEvent)(EfiEvent event);
    EFI_STATUS(EFIAPI* CheckEvent)(EfiEvent event);

    EFI_STATUS(EFIAPI* InstallProtocolInterface)(EfiHandle* handle, const Guid* protocol, InterfaceType type,
                                                 void* interface);
    EFI_STATUS(EFIAPI* ReinstallProtocolInterface)(EfiHandle handle, const Guid* protocol, void* oldInterface,
                                                   void* newInterface);
    EFI_STATUS(EFIAPI* UninstallProtocolInterface)(EfiHandle handle, const Guid* protocol, void* interface);
    EFI_STATUS(EFIAPI* HandleProtocol)(EfiHandle handle, const Guid* protocol, void** interface);
    void* reserved;
    EFI_STATUS(EFIAPI* RegisterProtocolNotify)(const Guid* protocol, EfiEvent event, void** registration);
    EFI_STATUS(EFIAPI* LocateHandle)(SearchType type, const Guid* protocol, void* key, usize* size, EfiHandle* handles);
    EFI_STATUS(EFIAPI* LocateDevicePath)(const Guid* protocol, const EfiDevicePath** path, EfiHandle* device);
    EFI_STATUS(EFIAPI* InstallConfigurationTable)(const Guid* guid, void* table);

    EFI_STATUS(EFIAPI* LoadImage)(bool bootPolicy, EfiHandle parent, const EfiDevicePath* path, const void* source,
                                  usize sourceSize, EfiHandle* image);
    EFI_STATUS(EFIAPI* StartImage)(EfiHandle image, usize* exitDataSize, char16_t** exitData);
    EFI_STATUS(EFIAPI* Exit)(EfiHandle image, EFI_STATUS status, usize exitDataSize, char16_t* exitData);
    EFI_STATUS(EFIAPI* UnloadImage)(EfiHandle image);
    void* ExitBootServices;

    void* GetNextMonotonicCount;
    EFI_STATUS(EFIAPI* Stall)(usize microseconds);
    EFI_STATUS(EFIAPI* SetWatchdogTimer)(usize seconds, u64 code, usize dataSize, const char16_t* data);

    EFI_STATUS(EFIAPI* ConnectController)(EfiHandle controller, EfiHandle* drivers, const EfiDevicePath* remaining,
                                          bool recursive);
    EFI_STATUS(EFIAPI* DisconnectController)(EfiHandle controller, EfiHandle driver, EfiHandle child);

    EFI_STATUS(EFIAPI* OpenProtocol)(EfiHandle handle, const Guid* protocol, void** interface, EfiHandle agent,
                                     EfiHandle controller, OpenAttributes attributes);
    EFI_STATUS(EFIAPI* CloseProtocol)(EfiHandle handle, const Guid* protocol, EfiHandle agent, EfiHandle controller);
    EFI_STATUS(EFIAPI* OpenProtocolInformation)(EfiHandle handle, const Guid* protocol,
                                                EfiOpenProtocolInformation** entries, usize* count);

    EFI_STATUS(EFIAPI* ProtocolsPerHandle)(EfiHandle handle, Guid*** protocols, usize* count);
    EFI_STATUS(EFIAPI* LocateHandleBuffer)(SearchType type, const Guid* protocol, void* key, usize* count,
                                           EfiHandle** handles);
    EFI_STATUS(EFIAPI* LocateProtocol)(const Guid* protocol, void* registration, void** interface);
    EFI_STATUS(EFIAPI* InstallMultipleProtocolInterfaces)(EfiHandle* handle, ...);
    EFI_STATUS(EFIAPI* UninstallMultipleProtocolInterfaces)(EfiHandle handle, ...);

    EFI_STATUS(EFIAPI* CalculateCrc32)(const void* data, usize size, u32* crc);

    void* CopyMem;
    void* SetMem;
    EFI_STATUS(EFIAPI* CreateEventEx)(EventType type, Tpl tpl, EfiEventNotify notify, void* context, const Guid* group,
                                      EfiEvent* event);
};
static_assert(sizeof(EfiBootServices) == 376);
