// Just enough firmware for the decoders under a fuzzer: a pool that refuses what a firmware's memory could not hold,
// so that images of huge sizes fail the way they would there, and a task priority to raise.
#pragma once

#include "Result.h"
#include "core/support/Bytes.h"

void AttachFuzzFirmware();
