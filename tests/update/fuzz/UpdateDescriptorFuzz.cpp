/*
 * Feeds one arbitrary reply to the two reply parsers, once for each region where the descriptor is
 * concerned, and to the URL encoder, and traps when a result breaks its bounds.
 */
#include "update/internet/UpdateDescriptor.h"

// A server's reply as the descriptor and the description; what is offered lies within the reply and within bounds.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    for (const UpdateRegion region : {UpdateRegion::Normal, UpdateRegion::China}) {
        if (const auto offer = ParseUpdateDescriptor(reply, region)) {
            if (offer->version.size() > MaxOfferedVersionLength || offer->filePath.size() > MaxOfferedPathLength ||
                offer->filePath.empty() || reply.find(offer->filePath) == std::string_view::npos)
                __builtin_trap();
            for (const char c : offer->filePath) {
                if (static_cast<u8>(c) < 0x20)
                    __builtin_trap();
            }
            // The result does not matter: the call makes version text taken from the reply run
            // through the comparison too.
            static_cast<void>(CompareOfferedVersion(offer->version, 1, 20));
        }
    }
    if (const auto description = ParseUpdateDescription(reply)) {
        if (description->size() > size)
            __builtin_trap();
    }
    // Encoding may lengthen the text but must not lose a byte of it.
    if (UrlEncodeAscii(reply).size() < size)
        __builtin_trap();
    return 0;
}
