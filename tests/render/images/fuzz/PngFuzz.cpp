/*
 * Feeds arbitrary bytes to the PNG decoder; a refusal is a valid outcome.
 */
#include "render/images/PngDecoder.h"
#include "tests/render/images/fuzz/FuzzFirmware.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    AttachFuzzFirmware();
    BltImage image;
    ConvertPngToBlt({data, size}, image);
    return 0;
}
