// The boot services table: each entry leads to the service of the current boot.
#include <cstring>

#include "tests/firmware/Boot.h"
#include "tests/firmware/Misuse.h"

namespace hosted {

namespace {

// Looked up afresh on each call, because the table entries are plain functions with no argument
// that could carry a Boot. A table kept by an image therefore leads to whichever boot is current
// when the call is made.
Boot& B()
{
    return Boot::Current();
}

Tpl EFIAPI RaiseTpl(Tpl newTpl)
{
    return B().events.RaiseTpl(newTpl);
}

// Takes back the level that RaiseTpl returned, so raises and restores must nest, with the last
// raise undone first.
void EFIAPI RestoreTpl(Tpl oldTpl)
{
    B().events.RestoreTpl(oldTpl);
}

EFI_STATUS EFIAPI AllocatePages(AllocateType type, MemoryType memoryType, usize pages, u64* address)
{
    // The task priority is checked before the pool is touched, so a refused call allocates nothing
    // and leaves address unwritten.
    if (!B().events.CheckTpl("AllocatePages", Tpl::Notify))
        return EFI_UNSUPPORTED;
    return B().pool.AllocatePages(type, memoryType, pages, address);
}

EFI_STATUS EFIAPI FreePages(u64 address, usize pages)
{
    if (!B().events.CheckTpl("FreePages", Tpl::Notify))
        return EFI_UNSUPPORTED;
    return B().pool.FreePages(address, pages);
}

// Goes straight to the pool, with no priority check at this level. The key written here is the one
// a caller later passes to ExitBootServices as mapKey.
EFI_STATUS EFIAPI GetMemoryMap(usize* size, void* map, usize* key, usize* descriptorSize, u32* version)
{
    return B().pool.GetMemoryMap(size, map, key, descriptorSize, version);
}

EFI_STATUS EFIAPI AllocatePool(MemoryType type, usize size, void** buffer)
{
    if (!B().events.CheckTpl("AllocatePool", Tpl::Notify))
        return EFI_UNSUPPORTED;
    return B().pool.AllocatePool(type, size, buffer);
}

EFI_STATUS EFIAPI FreePool(void* buffer)
{
    // This check covers calls made through the table. Exit frees its data through the pool
    // directly and so does not pass it.
    if (!B().events.CheckTpl("FreePool", Tpl::Notify))
        return EFI_UNSUPPORTED;
    return B().pool.FreePool(buffer);
}

// Shares Events::Create with CreateEventEx. The null in the group position marks an event that
// belongs to no group.
EFI_STATUS EFIAPI CreateEvent(EventType type, Tpl tpl, EfiEventNotify notify, void* context, EfiEvent* event)
{
    return B().events.Create(static_cast<u32>(type), tpl, notify, context, nullptr, event);
}

EFI_STATUS EFIAPI CreateEventEx(EventType type, Tpl tpl, EfiEventNotify notify, void* context, const Guid* group,
                                EfiEvent* event)
{
    return B().events.Create(static_cast<u32>(type), tpl, notify, context, group, event);
}

EFI_STATUS EFIAPI SetTimer(EfiEvent event, TimerType type, u64 triggerTime)
{
    return B().events.SetTimer(event, type, triggerTime);
}

EFI_STATUS EFIAPI WaitForEvent(usize count, const EfiEvent* events, usize* index)
{
    return B().events.Wait(count, events, index);
}

EFI_STATUS EFIAPI SignalEvent(EfiEvent event)
{
    return B().events.Signal(event);
}

EFI_STATUS EFIAPI CloseEvent(EfiEvent event)
{
    return B().events.Close(event);
}

EFI_STATUS EFIAPI CheckEvent(EfiEvent event)
{
    return B().events.Check(event);
}

// The handle is passed by address because, by UEFI convention, a null handle asks for a new one,
// which is written back. The reinstall and uninstall services take an existing handle by value.
EFI_STATUS EFIAPI InstallProtocolInterface(EfiHandle* handle, const Guid* protocol, InterfaceType type, void* interface)
{
    return B().protocols.Install(handle, protocol, type, interface);
}

EFI_STATUS EFIAPI ReinstallProtocolInterface(EfiHandle handle, const Guid* protocol, void* oldInterface,
                                             void* newInterface)
{
    return B().protocols.Reinstall(handle, protocol, oldInterface, newInterface);
}

EFI_STATUS EFIAPI UninstallProtocolInterface(EfiHandle handle, const Guid* protocol, void* interface)
{
    return B().protocols.Uninstall(handle, protocol, interface);
}

EFI_STATUS EFIAPI HandleProtocol(EfiHandle handle, const Guid* protocol, void** interface)
{
    return B().protocols.HandleProtocol(handle, protocol, interface);
}

EFI_STATUS EFIAPI RegisterProtocolNotify(const Guid* protocol, EfiEvent event, void** registration)
{
    return B().protocols.RegisterNotify(protocol, event, registration);
}

EFI_STATUS EFIAPI LocateHandle(SearchType type, const Guid* protocol, void* key, usize* size, EfiHandle* handles)
{
    return B().protocols.LocateHandle(type, protocol, key, size, handles);
}

EFI_STATUS EFIAPI LocateDevicePath(const Guid* protocol, const EfiDevicePath** path, EfiHandle* device)
{
    return B().protocols.LocateDevicePath(protocol, path, device);
}

EFI_STATUS EFIAPI InstallConfigurationTable(const Guid* guid, void* table)
{
    return B().InstallConfigurationTable(guid, table);
}

EFI_STATUS EFIAPI LoadImage(bool bootPolicy, EfiHandle parent, const EfiDevicePath* path, const void* source,
                            usize sourceSize, EfiHandle* image)
{
    return B().LoadImage(bootPolicy, parent, path, source, sourceSize, image);
}

EFI_STATUS EFIAPI StartImage(EfiHandle image, usize* exitDataSize, char16_t** exitData)
{
    return B().StartImage(image, exitDataSize, exitData);
}

EFI_STATUS EFIAPI Exit(EfiHandle image, EFI_STATUS status, usize, char16_t* exitData)
{
    // Exit data is the caller's pool block, which the firmware takes over; this firmware passes none on.
    if (exitData)
        B().pool.FreePool(exitData);
    // By the UEFI contract a successful Exit does not come back to its caller, so the exit data
    // has to be freed before this call; nothing placed after it could be relied on to run.
    return B().Exit(image, status);
}

EFI_STATUS EFIAPI UnloadImage(EfiHandle image)
{
    return B().UnloadImage(image);
}

EFI_STATUS EFIAPI ExitBootServices(EfiHandle image, usize mapKey)
{
    return B().ExitBootServices(image, mapKey);
}

EFI_STATUS EFIAPI GetNextMonotonicCount(u64* count)
{
    // A null pointer is refused before the counter moves, so a failed call uses up no number. The
    // counter starts at 0 and is incremented before it is read, so the first call of a boot yields
    // 1.
    if (!count)
        return EFI_INVALID_PARAMETER;
    *count = B().NextMonotonicCount();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Stall(usize microseconds)
{
    return B().Stall(microseconds);
}

// Only the timeout and the code reach the boot; the size and text of the watchdog data are
// accepted and dropped.
EFI_STATUS EFIAPI SetWatchdogTimer(usize seconds, u64 code, usize, const char16_t*)
{
    return B().SetWatchdogTimer(seconds, code);
}

EFI_STATUS EFIAPI ConnectController(EfiHandle controller, EfiHandle* drivers, const EfiDevicePath* remaining,
                                    bool recursive)
{
    return B().protocols.Connect(controller, drivers, remaining, recursive);
}

EFI_STATUS EFIAPI DisconnectController(EfiHandle controller, EfiHandle driver, EfiHandle child)
{
    return B().protocols.Disconnect(controller, driver, child);
}

// Unlike HandleProtocol, this names who opens the interface and how. CloseProtocol identifies the
// opening by the same agent and controller, so callers must pass matching values to both.
EFI_STATUS EFIAPI OpenProtocol(EfiHandle handle, const Guid* protocol, void** interface, EfiHandle agent,
                               EfiHandle controller, OpenAttributes attributes)
{
    return B().protocols.Open(handle, protocol, interface, agent, controller, attributes);
}

EFI_STATUS EFIAPI CloseProtocol(EfiHandle handle, const Guid* protocol, EfiHandle agent, EfiHandle controller)
{
    return B().protocols.Close(handle, protocol, agent, controller);
}

EFI_STATUS EFIAPI OpenProtocolInformation(EfiHandle handle, const Guid* protocol, EfiOpenProtocolInformation** entries,
                                          usize* count)
{
    return B().protocols.OpenInformation(handle, protocol, entries, count);
}

EFI_STATUS EFIAPI ProtocolsPerHandle(EfiHandle handle, Guid*** protocols, usize* count)
{
    return B().protocols.ProtocolsPerHandle(handle, protocols, count);
}

// LocateHandle fills a buffer that the caller sized in bytes, whereas this hands back a list of
// its own and counts handles, so the two count arguments are not interchangeable.
EFI_STATUS EFIAPI LocateHandleBuffer(SearchType type, const Guid* protocol, void* key, usize* count,
                                     EfiHandle** handles)
{
    return B().protocols.LocateHandleBuffer(type, protocol, key, count, handles);
}

EFI_STATUS EFIAPI LocateProtocol(const Guid* protocol, void* registration, void** interface)
{
    return B().protocols.LocateProtocol(protocol, registration, interface);
}

// The interfaces of the variadic services come in pairs of GUID and interface, ended by a null GUID.
std::vector<std::pair<const Guid*, void*>> InterfacePairs(__builtin_ms_va_list& arguments)
{
    std::vector<std::pair<const Guid*, void*>> pairs;
    for (;;) {
        // The GUID is read on its own because the list ends with a single null and no interface
        // after it; fetching both at once would read past the caller's arguments. The arguments A,
        // a, B, b, null give two pairs after five reads, and a lone null gives an empty list.
        const auto* protocol = __builtin_va_arg(arguments, const Guid*);
        if (!protocol)
            return pairs;
        // Only one argument is fetched in this expression. With two, C++ would not fix which was
        // read first, and a GUID could be swapped with its interface.
        pairs.emplace_back(protocol, __builtin_va_arg(arguments, void*));
    }
}

EFI_STATUS EFIAPI InstallMultipleProtocolInterfaces(EfiHandle* handle, ...)
{
    // EFIAPI functions take their arguments by the Microsoft calling convention, so the matching
    // va_list type and macros are needed; the ordinary ones follow the host's own convention.
    __builtin_ms_va_list arguments;
    __builtin_ms_va_start(arguments, handle);
    const auto pairs = InterfacePairs(arguments);
    __builtin_ms_va_end(arguments);
    // The arguments have been gathered into a vector by now, so this early return cannot skip the
    // va_end above.
    if (!B().events.CheckTpl("InstallMultipleProtocolInterfaces", Tpl::Notify))
        return EFI_UNSUPPORTED;
    return B().protocols.InstallMultiple(handle, pairs);
}

EFI_STATUS EFIAPI UninstallMultipleProtocolInterfaces(EfiHandle handle, ...)
{
    __builtin_ms_va_list arguments;
    __builtin_ms_va_start(arguments, handle);
    const auto pairs = InterfacePairs(arguments);
    __builtin_ms_va_end(arguments);
    return B().protocols.UninstallMultiple(handle, pairs);
}

// The common reflected CRC-32, worked out bit by bit without a table: start from all ones, feed in
// each byte and complement the result. The nine ASCII bytes "123456789" give 0xCBF43926. The
// result is stored only after the last byte is read, so crc may point into data, as it does for a
// table header whose CRC field the caller has cleared first.
EFI_STATUS EFIAPI CalculateCrc32(const void* data, usize size, u32* crc)
{
    if (!data || size == 0 || !crc)
        return EFI_INVALID_PARAMETER;
    u32 value = 0xFFFFFFFF;
    for (usize i = 0; i < size; ++i) {
        value ^= static_cast<const u8*>(data)[i];
        // Bits leave at the low end. When a 1 drops out, the reversed polynomial is mixed into the
        // shifted value; when a 0 does, the shift is all that happens.
        for (int bit = 0; bit < 8; ++bit)
            value = value & 1 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
    }
    *crc = ~value;
    return EFI_SUCCESS;
}

void EFIAPI CopyMem(void* destination, const void* source, usize length)
{
    // Source and destination may overlap, which memmove allows and memcpy does not.
    std::memmove(destination, source, length);
}

void EFIAPI SetMem(void* buffer, usize size, u8 value)
{
    // The size and value change places here: the UEFI service takes the size first, memset the
    // value.
    std::memset(buffer, value, size);
}

// For table fields declared as plain void pointers, to which a function pointer does not convert
// by itself. The cast also switches off the compiler's signature check, so the parameters and
// calling convention of functions passed through here must be kept right by hand.
template <typename Function>
void* Untyped(Function* function)
{
    return reinterpret_cast<void*>(function);
}

}  // namespace

// Sets function pointers only and leaves the table's header alone, so the CRC has to be computed
// after this has run. Directly assigned entries are checked by the compiler against the field's
// type, calling convention included.
void FillBootServices(EfiBootServices& table)
{
    table.RaiseTpl = RaiseTpl;
    table.RestoreTpl = RestoreTpl;
    table.AllocatePages = AllocatePages;
    table.FreePages = FreePages;
    table.GetMemoryMap = GetMemoryMap;
    table.AllocatePool = AllocatePool;
    table.FreePool = FreePool;
    table.CreateEvent = CreateEvent;
    table.SetTimer = SetTimer;
    table.WaitForEvent = WaitForEvent;
    table.SignalEvent = SignalEvent;
    table.CloseEvent = CloseEvent;
    table.CheckEvent = CheckEvent;
    table.InstallProtocolInterface = InstallProtocolInterface;
    table.ReinstallProtocolInterface = ReinstallProtocolInterface;
    table.UninstallProtocolInterface = UninstallProtocolInterface;
    table.HandleProtocol = HandleProtocol;
    table.RegisterProtocolNotify = RegisterProtocolNotify;
    table.LocateHandle = LocateHandle;
    table.LocateDevicePath = LocateDevicePath;
    table.InstallConfigurationTable = InstallConfigurationTable;
    table.LoadImage = LoadImage;
    table.StartImage = StartImage;
    table.Exit = Exit;
    table.UnloadImage = UnloadImage;
    table.ExitBootServices = Untyped(ExitBootServices);
    table.GetNextMonotonicCount = Untyped(GetNextMonotonicCount);
    table.Stall = Stall;
    table.SetWatchdogTimer = SetWatchdogTimer;
    table.ConnectController = ConnectController;
    table.DisconnectController = DisconnectController;
    table.OpenProtocol = OpenProtocol;
    table.CloseProtocol = CloseProtocol;
    table.OpenProtocolInformation = OpenProtocolInformation;
    table.ProtocolsPerHandle = ProtocolsPerHandle;
    table.LocateHandleBuffer = LocateHandleBuffer;
    table.LocateProtocol = LocateProtocol;
    table.InstallMultipleProtocolInterfaces = InstallMultipleProtocolInterfaces;
    table.UninstallMultipleProtocolInterfaces = UninstallMultipleProtocolInterfaces;
    table.CalculateCrc32 = CalculateCrc32;
    table.CopyMem = Untyped(CopyMem);
    table.SetMem = Untyped(SetMem);
    table.CreateEventEx = CreateEventEx;
}

}  // namespace hosted
