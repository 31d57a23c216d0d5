// The resources of a PE image, as the firmware's loader reads them: the package list of an image's HII resource.
#pragma once

#include <optional>
#include <span>

#include "uefi/Types.h"

namespace hosted {

// The data of the first resource of type "HII", if the image has one.
std::optional<std::span<const u8>> FindHiiResource(std::span<const u8> image);

}  // namespace hosted
