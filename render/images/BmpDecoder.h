// Uncompressed BMP images of 1, 4, 8, 24 and 32 bits a pixel, stored bottom-up.
#pragma once

#include "render/images/BltImage.h"

// EFI_UNSUPPORTED for any other kind, a top-down image (its negative height is too large) and a file that ends before
// its last row; the buffer rules of BltImage. The fourth byte of each pixel is left as the buffer had it.
EFI_STATUS ConvertBmpToBlt(Bytes bmp, BltImage& image);
