#include "core/support/Protocols.h"

#include "core/support/Firmware.h"

Result<void*> LocateInterface(const Guid& protocol)
{
    void* interface = nullptr;
    TRY(BootServices().LocateProtocol(&protocol, nullptr, &interface));
    return interface;
}

Result<void*> HandleInterface(EfiHandle handle, const Guid& protocol)
{
    void* interface = nullptr;
    TRY(BootServices().HandleProtocol(handle, &protocol, &interface));
    return interface;
}

Result<PoolArray<EfiHandle>> LocateHandles(const Guid& protocol)
{
    usize count = 0;
    EfiHandle* handles = nullptr;
    TRY(BootServices().LocateHandleBuffer(SearchType::ByProtocol, &protocol, nullptr, &count, &handles));
    return PoolArray<EfiHandle>::Adopt(handles, count);
}

Result<EfiHandle> InstallInterface(const Guid& protocol, const void* interface, EfiHandle handle)
{
    // The firmware takes the interface as writable, but never writes through it.
    TRY(BootServices().InstallProtocolInterface(&handle, &protocol, InterfaceType::Native,
                                                const_cast<void*>(interface)));
    return handle;
}

EFI_STATUS UninstallInterface(EfiHandle handle, const Guid& protocol, const void* interface)
{
    return BootServices().UninstallProtocolInterface(handle, &protocol, const_cast<void*>(interface));
}

void SignalProtocolEvent(const Guid& protocol)
{
    // The protocol is only a signal: those who wait for it expect no interface.
    if (const auto handle = InstallInterface(protocol, nullptr))
        UninstallInterface(*handle, protocol, nullptr);
}
