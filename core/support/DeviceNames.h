// Ways of naming a device for the user.
#pragma once

#include "core/support/DevicePath.h"

// The whole path in a compact form, such as "PCI(1F|2)\ATA(Sec,Ma)\"; at most 511 characters.
String DevicePathToSimpleText(const DevicePath& path);

// A short translated name from the last messaging node of the controller's path, at most 50 characters.
// `ideTable` holds the IDE channels' records, in which `deviceIndex` counts from 1; it may be empty.
std::optional<String> GetDevicePathDeviceText(EfiHandle controller, u16 deviceIndex, Bytes ideTable);

// The name that the controller's own driver, or the driver of a parent, gives it.
std::optional<String> FindControllerName(EfiHandle controller);
