// The name of an ATA disk as the legacy boot lists show it: its bus kind and the model number of its IDENTIFY data.
#pragma once

#include <span>

#include "core/support/Strings.h"

// "SATA: " or "PATA: " and the 40 model characters; empty without IDENTIFY data.
String FormatAtaDeviceName(std::span<const u16> identify);
