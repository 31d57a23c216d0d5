// The handle and protocol database: installing and removing interfaces, opening them with the bookkeeping of who
// holds them, finding handles, protocol notifications, and connecting drivers to controllers through their Driver
// Binding protocols. A handle that the database never gave, or has removed, is reported as misuse.
#pragma once

#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "tests/firmware/Events.h"
#include "tests/firmware/PoolMemory.h"
#include "uefi/BootServices.h"

namespace hosted {

class ProtocolDatabase {
public:
    ProtocolDatabase(Events& events, PoolMemory& pool);
    ProtocolDatabase(const ProtocolDatabase&) = delete;
    ProtocolDatabase& operator=(const ProtocolDatabase&) = delete;

    // The agent under which the firmware itself opens protocols.
    EfiHandle FirmwareHandle() const { return firmwareHandle_; }

    EFI_STATUS Install(EfiHandle* handle, const Guid* protocol, InterfaceType type, void* interface);
    // Protocols that this platform does not have: installing one fails, so nobody finds it.
    void Withhold(std::vector<Guid> protocols) { withheld_ = std::move(protocols); }
    EFI_STATUS Reinstall(EfiHandle handle, const Guid* protocol, void* oldInterface, void* newInterface);
    EFI_STATUS Uninstall(EfiHandle handle, const Guid* protocol, void* interface);
    EFI_STATUS HandleProtocol(EfiHandle handle, const Guid* protocol, void** interface);
    EFI_STATUS RegisterNotify(const Guid* protocol, EfiEvent event, void** registration);
    EFI_STATUS LocateHandle(SearchType type, const Guid* protocol, void* key, usize* size, EfiHandle* handles);
    EFI_STATUS LocateDevicePath(const Guid* protocol, const EfiDevicePath** path, EfiHandle* device);
    EFI_STATUS Connect(EfiHandle controller, EfiHandle* drivers, const EfiDevicePath* remaining, bool recursive);
    EFI_STATUS Disconnect(EfiHandle controller, EfiHandle driver, EfiHandle child);
    EFI_STATUS Open(EfiHandle handle, const Guid* protocol, void** interface, EfiHandle agent, EfiHandle controller,
                    OpenAttributes attributes);
    EFI_STATUS Close(EfiHandle handle, const Guid* protocol, EfiHandle agent, EfiHandle controller);
    EFI_STATUS OpenInformation(EfiHandle handle, const Guid* protocol, EfiOpenProtocolInformation** entries,
                               usize* count);
    EFI_STATUS ProtocolsPerHandle(EfiHandle handle, Guid*** protocols, usize* count);
    EFI_STATUS LocateHandleBuffer(SearchType type, const Guid* protocol, void* key, usize* count, EfiHandle** handles);
    EFI_STATUS LocateProtocol(const Guid* protocol, void* registration, void** interface);
    // The pairs of GUID and interface, as the variadic services take them.
    EFI_STATUS InstallMultiple(EfiHandle* handle, const std::vector<std::pair<const Guid*, void*>>& interfaces);
    EFI_STATUS UninstallMultiple(EfiHandle handle, const std::vector<std::pair<const Guid*, void*>>& interfaces);

    // For the firmware and the tests.
    void* Find(EfiHandle handle, const Guid& protocol) const;
    std::vector<EfiHandle> HandlesWith(const Guid& protocol) const;
    bool IsHandle(EfiHandle handle) const;

    // Accounting, for what a failed image leaves behind: the interfaces installed since a mark.
    usize Mark() const { return serial_; }
    struct Installed {
        EfiHandle handle;
        Guid protocol;
    };
    std::vector<Installed> InstalledSince(usize mark) const;

private:
    std::vector<Guid> withheld_;
    struct OpenRecord {
        EfiHandle agent;
        EfiHandle controller;
        OpenAttributes attributes;
        u32 count;
    };
    struct Entry {
        Guid protocol;
        void* interface;
        usize serial;
        std::vector<OpenRecord> opens;
    };
    struct HandleRecord {
        std::vector<std::unique_ptr<Entry>> entries;
        bool removed = false;
    };
    struct Registration {
        Guid protocol;
        EfiEvent event;
        std::deque<EfiHandle> fresh;
    };

    HandleRecord* Lookup(EfiHandle handle, std::string_view service, bool reportNull = true) const;
    static Entry* EntryOf(HandleRecord& record, const Guid& protocol);
    static EfiHandle HandleOf(HandleRecord& record) { return reinterpret_cast<EfiHandle>(&record); }
    void NotifyInstalled(EfiHandle handle, const Guid& protocol);
    void RemoveEmpty(HandleRecord& record);
    std::vector<EfiHandle> Search(SearchType type, const Guid* protocol, void* key);
    bool IsDevicePathTaken(const void* path) const;
    // Asks each driver that holds the interface by driver to let it go; false when the interface went with them.
    bool ReleaseDrivers(HandleRecord& record, const Guid& protocol, EfiHandle handle);

    Events& events_;
    PoolMemory& pool_;
    usize serial_ = 0;
    // Removed handles stay until the boot ends, so that a stale handle is told from any other pointer.
    std::vector<std::unique_ptr<HandleRecord>> handles_;
    std::vector<std::unique_ptr<Registration>> registrations_;
    EfiHandle firmwareHandle_ = nullptr;
};

}  // namespace hosted
