// PNG images, inflated by our own decoder and reconstructed row by row straight into the pixel array, whose fourth
// byte carries the alpha. Decoded are greyscale of 1 and 8 bits, RGB of 8 and 16, palettes of 4 and 8, greyscale with
// alpha and RGBA of 8 bits; interlaced images only at 8 bits a sample and as RGB of 16.
#pragma once

#include "render/images/BltImage.h"

// Always in a new buffer: a buffer that the caller offers is neither used nor freed. EFI_ABORTED for every image that
// is not decoded whole, EFI_OUT_OF_RESOURCES when the pool cannot hold it.
EFI_STATUS ConvertPngToBlt(Bytes png, BltImage& image);
