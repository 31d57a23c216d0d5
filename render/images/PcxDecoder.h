// Run-length encoded PCX images of version 5: one plane of 4- or 8-bit palette indices.
#pragma once

#include "render/images/BltImage.h"

// EFI_UNSUPPORTED for anything else, and for a file that ends before its last row; the buffer rules of BltImage.
EFI_STATUS ConvertPcxToBlt(Bytes pcx, BltImage& image);
