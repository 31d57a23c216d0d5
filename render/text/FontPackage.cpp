/*
 * Reads the table at the head of the package and hands back views into the caller's bytes, so the
 * package must outlive the records.
 */
#include "render/text/FontPackage.h"

#include "core/support/ByteReader.h"

namespace {

constexpr usize SignatureSize = 6;

}  // namespace

Result<std::vector<FontRecord>> ReadFontPackage(Bytes package)
{
    ByteReader in(package);
    TRY(in.Take(SignatureSize));
    const u16 count = TRY(in.Read<u16>());
    if (count == 0)
        return Error(EFI_COMPROMISED_DATA);
    std::vector<FontRecord> records;
    records.reserve(count);
    for (u16 i = 0; i < count; ++i) {
        const u32 offset = TRY(in.Read<u32>());
        const u32 size = TRY(in.Read<u32>());
        const char16_t first = TRY(in.Read<u16>());
        const char16_t last = TRY(in.Read<u16>());
        // Offsets count from the package's start. Subtracting keeps the test from wrapping: in 100
        // bytes, offset 90 with size 20 fails, as 20 > 10.
        if (offset > package.size() || size > package.size() - offset)
            return Error(EFI_COMPROMISED_DATA);
        records.push_back({package.subspan(offset, size), first, last});
    }
    return records;
}
