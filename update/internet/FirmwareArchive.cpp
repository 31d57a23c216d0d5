#include "update/internet/FirmwareArchive.h"

#include <zlib.h>

#include "core/support/ByteReader.h"

namespace {

struct [[gnu::packed]] ZipLocalHeader {
    u32 signature;
    u16 versionNeeded;
    u16 flags;
    u16 method;
    u16 time;
    u16 date;
    u32 crc;
    u32 compressedSize;
    u32 uncompressedSize;
    u16 nameLength;
    u16 extraLength;
};
static_assert(sizeof(ZipLocalHeader) == 30 && offsetof(ZipLocalHeader, compressedSize) == 18 &&
              offsetof(ZipLocalHeader, nameLength) == 26);

voidpf InflaterAllocate(voidpf, uInt count, uInt size)
{
    usize bytes = 0;
    return __builtin_mul_overflow(static_cast<usize>(count), static_cast<usize>(size), &bytes) ? nullptr
                                                                                               : AllocPool(bytes);
}

void InflaterFree(voidpf, voidpf memory)
{
    FreePool(memory);
}

// Raw deflate, as a ZIP member holds it: no zlib header, no checksum. The whole stream must be there.
EFI_STATUS InflateRaw(Bytes deflated, MutableBytes image, usize& produced)
{
    z_stream stream{};
    stream.zalloc = InflaterAllocate;
    stream.zfree = InflaterFree;
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return EFI_OUT_OF_RESOURCES;
    stream.next_in = const_cast<Bytef*>(deflated.data());
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = image.data();
    stream.avail_out = static_cast<uInt>(image.size());
    const int result = inflate(&stream, Z_FINISH);
    produced = stream.total_out;
    inflateEnd(&stream);
    return result == Z_STREAM_END ? EFI_SUCCESS : EFI_ABORTED;
}

}  // namespace

Result<Buffer> UnzipFirstMember(Bytes archive)
{
    ByteReader in(archive);
    const auto header = in.Read<ZipLocalHeader>();
    if (!header || in.Skip(header->nameLength + usize{header->extraLength}) != EFI_SUCCESS)
        return Error(EFI_ABORTED);
    const auto deflated = in.Take(header->compressedSize);
    if (!deflated || header->uncompressedSize == 0 || header->uncompressedSize > MaxUnpackedImageSize)
        return Error(EFI_ABORTED);
    auto image = TRY(Buffer::AllocateUninitialized(header->uncompressedSize));
    usize produced = 0;
    TRY(InflateRaw(*deflated, image.AsBytes(), produced));
    image.Truncate(produced);
    return image;
}
