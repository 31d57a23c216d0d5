// Baseline JPEG images of three components (YCbCr), with the luma sampled 1x1 or 2x2 and both chroma components 1x1,
// two quantisation tables and four Huffman tables.
#pragma once

#include "render/images/BltImage.h"

// EFI_UNSUPPORTED for any other kind of JPEG and for a file whose coded data ends before its last block; the buffer
// rules of BltImage apply to the image padded to whole 16 x 16 blocks, which is then cut to its own size. Other
// damage to the coded data is not detected and shows in the pixels.
EFI_STATUS ConvertJpegToBlt(Bytes jpeg, BltImage& image);
