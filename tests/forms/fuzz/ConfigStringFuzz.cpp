// A configuration string as a driver might answer it: checked, decoded, stripped of its values and applied to a
// value of the size that its first byte gives.
#include <cstring>
#include <vector>

#include "core/variables/ConfigStrings.h"
#include "tests/render/images/fuzz/FuzzFirmware.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    AttachFuzzFirmware();
    if (size < 2)
        return 0;
    const usize width = data[0];
    const bool nameValue = (data[1] & 1) != 0;
    String text((size - 2) / 2, u'\0');
    std::memcpy(text.data(), data + 2, text.size() * sizeof(char16_t));
    ValidateConfigResp(text, nameValue);
    DecodeConfigValue(text, width);
    DecodeNameValue(text, u"Speed", width);
    const String request = RemoveValueElements(text);
    std::vector<u8> block(width);
    ApplyConfigBlocks(text, block);
    ApplyConfigBlocks(request, block);
    return 0;
}
