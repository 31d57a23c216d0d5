/*
 * Feeds arbitrary bytes to the JPEG decoder; a refusal is a valid outcome.
 */
#include "render/images/JpegDecoder.h"
#include "tests/render/images/fuzz/FuzzFirmware.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    AttachFuzzFirmware();
    BltImage image;
    ConvertJpegToBlt({data, size}, image);
    return 0;
}
