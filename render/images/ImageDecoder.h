// The one entry for images from the firmware volumes: tells the formats apart by their first bytes and hands the data
// to the format's decoder. BMP is not among them: callers send what is none of these to ConvertBmpToBlt.
#pragma once

#include "render/images/BltImage.h"

enum class ImageType : u32 {
    Gif = 1,
    Jpeg = 2,
    Pcx = 3,  // Run-length encoded.
    Png = 4,
    Other = 6,
};

ImageType GetImageType(Bytes data);

// `animated` is set only for a GIF of more than one frame, and left alone otherwise. EFI_UNSUPPORTED for a format
// other than the four; else the decoder's status.
EFI_STATUS ConvertImageToBlt(Bytes data, BltImage& image, bool* animated = nullptr);
