// Who a legacy device is, whatever port or order it has today: the serial number of an ATA disk, or the serial string
// of a USB device. Favourite boot devices remember legacy devices by it.
#pragma once

#include "core/variables/LoadOptions.h"
#include "uefi/LegacyBios.h"

// Writes the identity (all zero when the device has none) and sets `kind`: OtherLegacy first, then LegacyAta or
// LegacyUsb when an identity was found.
void GetLegacyDeviceIdentity(LegacyDeviceIdentity& identity, const BbsTableEntry& entry, FavoriteDeviceKind& kind);

// The serial number of ATA IDENTIFY data: words 10 to 19, the two bytes of each swapped, cut to 19 characters, with
// the blanks around it removed. Stored favourites hold it in this form.
LegacyDeviceIdentity AtaSerialIdentity(std::span<const u8, 512> identify);
