#include "render/images/GifAnimation.h"
#include "tests/render/images/fuzz/FuzzFirmware.h"

// Converts the file as the front end does, then plays it on as its animation would, past its end and around again.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    AttachFuzzFirmware();
    BltImage image;
    u32 delay = 0;
    if (Failed(ConvertGifToBlt({data, size}, image, delay)) || delay == 0)
        return 0;
    GifDecoder decoder;
    if (Failed(decoder.ReadHeader({data, size})))
        return 0;
    const usize firstFrame = decoder.Position();
    for (int frame = 0; frame < 16; ++frame) {
        const auto next = decoder.DecodeFrames(image);
        if (!next)
            break;
        if (*next == 0 && Failed(decoder.ReadHeader({data, size})))
            break;
        if (*next == 0)
            decoder.Seek(firstFrame);
    }
    return 0;
}
