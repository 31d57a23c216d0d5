/*
 * Gives an image its size and its pixel storage, taking the offered buffer before allocating one.
 */
#include "render/images/BltImage.h"

#include <algorithm>

EFI_STATUS PrepareBltImage(BltImage& image, u64 width, u64 height, bool clearOffered)
{
    // Testing each side first keeps the product below 2^60, so the multiplication cannot wrap past
    // the limit.
    if (width >= BltPixelLimit || height >= BltPixelLimit || width * height >= BltPixelLimit)
        return EFI_UNSUPPORTED;
    image.width = static_cast<u32>(width);
    image.height = static_cast<u32>(height);
    image.owned = {};
    if (!image.offered.empty()) {
        if (image.offered.size() < image.PixelCount())
            return EFI_BUFFER_TOO_SMALL;
        if (clearOffered)
            std::ranges::fill(image.offered, BltPixel{});
        return EFI_SUCCESS;
    }
    image.owned = TRY(PoolArray<BltPixel>::Allocate(image.PixelCount()));
    return EFI_SUCCESS;
}
