// A device path as a variable or another driver might hold it: parsed, named node by node and as a device, trimmed
// and joined. The first two bytes give the device index into the IDE table, the next two its length; the table's
// bytes follow, then the path.
#include <algorithm>

#include "core/support/DeviceNames.h"
#include "core/support/Firmware.h"
#include "tests/render/images/fuzz/FuzzFirmware.h"

namespace {

constinit const EfiDevicePath* controllerPath = nullptr;

EFI_STATUS EFIAPI HandleProtocol(EfiHandle, const Guid* protocol, void** interface)
{
    if (*protocol != EfiDevicePath::Id || !controllerPath)
        return EFI_UNSUPPORTED;
    *interface = const_cast<EfiDevicePath*>(controllerPath);
    return EFI_SUCCESS;
}

// No HII services: the device names are formatted from empty texts, which still reads every node's fields.
EFI_STATUS EFIAPI LocateProtocol(const Guid*, void*, void**)
{
    return EFI_NOT_FOUND;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    AttachFuzzFirmware();
    BootServices().HandleProtocol = HandleProtocol;
    BootServices().LocateProtocol = LocateProtocol;
    if (size < 4)
        return 0;
    const u16 deviceIndex = static_cast<u16>(data[0] | data[1] << 8);
    const usize ideTableSize = static_cast<usize>(data[2] | data[3] << 8);
    const Bytes rest(data + 4, size - 4);
    const Bytes ideTable = rest.first(std::min(rest.size(), ideTableSize));
    const Bytes pathBytes = rest.subspan(ideTable.size());

    const auto path = DevicePath::Parse(pathBytes);
    if (!path)
        return 0;
    if (DevicePathToSimpleText(*path).size() > 511)
        __builtin_trap();
    // The firmware's walk ends early at a node of type 0, which a stored path may hold.
    if (GetDevicePathByteCount(path->Raw()) > path->AsBytes().size())
        __builtin_trap();
    if (DevicePath::Clone(path->Raw()).AsBytes().size() > path->AsBytes().size())
        __builtin_trap();
    static_cast<void>(TrimLastDevicePathNode(*path));
    static_cast<void>(JoinDevicePaths(*path, *path).StartsWith(*path));
    controllerPath = path->Raw();
    static int controller;
    if (const auto name = GetDevicePathDeviceText(reinterpret_cast<EfiHandle>(&controller), deviceIndex, ideTable);
        name && name->size() > 50)
        __builtin_trap();
    controllerPath = nullptr;
    return 0;
}
