// Typed access to the protocol database. A protocol is a struct that carries its GUID as `Id`.
#pragma once

#include "core/support/Pool.h"
#include "uefi/BootServices.h"

Result<void*> LocateInterface(const Guid& protocol);
Result<void*> HandleInterface(EfiHandle handle, const Guid& protocol);

// Every handle that carries the protocol. EFI_NOT_FOUND when there is none.
Result<PoolArray<EfiHandle>> LocateHandles(const Guid& protocol);

// Installs on `handle`, or on a new handle when that is null, and returns the handle.
Result<EfiHandle> InstallInterface(const Guid& protocol, const void* interface, EfiHandle handle = nullptr);
EFI_STATUS UninstallInterface(EfiHandle handle, const Guid& protocol, const void* interface);

// Wakes whoever waits for the protocol, by installing it without an interface and removing it at once.
void SignalProtocolEvent(const Guid& protocol);

template <typename Protocol>
Result<Protocol*> LocateProtocol()
{
    return static_cast<Protocol*>(TRY(LocateInterface(Protocol::Id)));
}

template <typename Protocol>
Result<Protocol*> HandleProtocol(EfiHandle handle)
{
    return static_cast<Protocol*>(TRY(HandleInterface(handle, Protocol::Id)));
}

// For optional services: null when the protocol is absent.
template <typename Protocol>
Protocol* FindProtocol()
{
    return static_cast<Protocol*>(LocateInterface(Protocol::Id).value_or(nullptr));
}

template <typename Protocol>
Protocol* FindProtocol(EfiHandle handle)
{
    return static_cast<Protocol*>(HandleInterface(handle, Protocol::Id).value_or(nullptr));
}

// For range-for loops: empty when there is none.
template <typename Protocol>
PoolArray<EfiHandle> HandlesWith()
{
    return LocateHandles(Protocol::Id).value_or(PoolArray<EfiHandle>());
}

template <typename Protocol>
Result<EfiHandle> InstallProtocol(const Protocol& interface, EfiHandle handle = nullptr)
{
    return InstallInterface(Protocol::Id, &interface, handle);
}

// Installs on a new handle unless some driver, this one included, has done so already.
template <typename Protocol>
EFI_STATUS InstallProtocolOnce(const Protocol& interface)
{
    return LocateInterface(Protocol::Id) ? EFI_SUCCESS : StatusOf(InstallProtocol(interface));
}

template <typename Protocol>
EFI_STATUS UninstallProtocol(EfiHandle handle, const Protocol& interface)
{
    return UninstallInterface(handle, Protocol::Id, &interface);
}
