// Reading files of the firmware volumes.
#pragma once

#include "core/support/Pool.h"

// The first raw section of the file, from the first volume that has it.
Result<Buffer> ReadRawSectionFromAnyFv(const Guid& file);
// The raw section of that instance (0 the first), from the first volume that has it.
Result<Buffer> ReadRawSectionFromAnyFv(const Guid& file, usize instance);

// The data of the file's freeform section with that subtype, without the GUID in front of it.
Result<Buffer> ReadFreeformSection(EfiHandle volume, const Guid& file, const Guid& subtype);
Result<Buffer> ReadFreeformSectionFromAnyFv(const Guid& file, const Guid& subtype);

// The same from the file that the image was loaded from; EFI_NOT_FOUND when it did not come from a volume.
Result<Buffer> ReadOwnFreeformSection(EfiHandle image, const Guid& subtype);
