#include "render/images/ImageDecoder.h"

#include <array>

#include "render/images/GifAnimation.h"
#include "render/images/JpegDecoder.h"
#include "render/images/PcxDecoder.h"
#include "render/images/PngDecoder.h"

namespace {

constexpr std::array<u8, 8> PngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool StartsWith(Bytes data, Bytes prefix)
{
    return data.size() >= prefix.size() && CompareBytes(data.first(prefix.size()), prefix) == 0;
}

bool StartsWith(Bytes data, std::string_view prefix)
{
    return StartsWith(data, ElementBytes(prefix));
}

}  // namespace

ImageType GetImageType(Bytes data)
{
    if (StartsWith(data, "GIF87a") || StartsWith(data, "GIF89a"))
        return ImageType::Gif;
    if (StartsWith(data, std::array<u8, 2>{0xFF, 0xD8}))
        return ImageType::Jpeg;
    if (data.size() >= 3 && data[0] == 10 && data[2] == 1)
        return ImageType::Pcx;
    if (StartsWith(data, PngSignature))
        return ImageType::Png;
    return ImageType::Other;
}

EFI_STATUS ConvertImageToBlt(Bytes data, BltImage& image, bool* animated)
{
    switch (GetImageType(data)) {
    case ImageType::Gif: {
        u32 delay = 0;
        TRY(ConvertGifToBlt(data, image, delay));
        if (delay != 0 && animated)
            *animated = true;
        return EFI_SUCCESS;
    }
    case ImageType::Jpeg:
        return ConvertJpegToBlt(data, image);
    case ImageType::Pcx:
        return ConvertPcxToBlt(data, image);
    case ImageType::Png:
        return ConvertPngToBlt(data, image);
    case ImageType::Other:
        break;
    }
    return EFI_UNSUPPORTED;
}
