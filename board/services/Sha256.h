// SHA-256, with which the board's flash engine checks the seal of a firmware image.
#pragma once

#include <array>

#include "core/support/Bytes.h"

using Sha256Digest = std::array<u8, 32>;

Sha256Digest Sha256(Bytes data);
