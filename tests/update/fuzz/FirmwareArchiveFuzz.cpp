#include "tests/render/images/fuzz/FuzzFirmware.h"
#include "update/internet/FirmwareArchive.h"

// A downloaded archive: an image comes out only within the declared size, and a refused one keeps nothing.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    static const bool attached = (AttachFuzzFirmware(), true);
    static_cast<void>(attached);
    const auto image = UnzipFirstMember(Bytes(data, size));
    if (image && (image->size() > MaxUnpackedImageSize || size < 30))
        __builtin_trap();
    return 0;
}
