/*
 * Feeds arbitrary bytes to the BMP decoder; a refusal is a valid outcome.
 */
#include "render/images/BmpDecoder.h"
#include "tests/render/images/fuzz/FuzzFirmware.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    AttachFuzzFirmware();
    BltImage image;
    ConvertBmpToBlt({data, size}, image);
    return 0;
}
