#include "render/images/Inflater.h"
#include "tests/render/images/fuzz/FuzzFirmware.h"

namespace {

class Discard final : public InflateSink {
public:
    EFI_STATUS Write(Bytes bytes) override
    {
        total += bytes.size();
        // A small stream may stand for a huge output; the decoders stop at the image's end, and so does this.
        return total > (usize(64) << 20) ? EFI_COMPROMISED_DATA : EFI_SUCCESS;
    }

    usize total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    AttachFuzzFirmware();
    Discard sink;
    ZlibInflate({data, size}, sink);
    return 0;
}
