// ZIP archives for the tests, packed by zlib's own deflate, as the download server's archiver would.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>
#include <zlib.h>

#include "uefi/Types.h"

inline void PutLe32(std::vector<u8>& bytes, usize at, u32 value)
{
    for (usize i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<u8>(value >> (8 * i));
}

inline void PutLe16(std::vector<u8>& bytes, usize at, u16 value)
{
    bytes[at] = static_cast<u8>(value);
    bytes[at + 1] = static_cast<u8>(value >> 8);
}

// Bytes with structure and noise, so that deflate has work to do.
inline std::vector<u8> FirmwareLikeImage(usize size, u32 seed = 1)
{
    std::vector<u8> image(size);
    for (usize i = 0; i < size; ++i) {
        seed = seed * 1103515245 + 12345;
        image[i] = (i / 4096) % 3 == 0 ? 0xFF : static_cast<u8>(seed >> 24);
    }
    return image;
}

inline std::vector<u8> RawDeflate(const std::vector<u8>& data)
{
    z_stream stream{};
    stream.zalloc = [](voidpf, uInt count, uInt size) -> voidpf { return std::calloc(count, size); };
    stream.zfree = [](voidpf, voidpf memory) { std::free(memory); };
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<u8> out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// One local file header with its name, an extra field of `extra` bytes and the deflated data.
inline std::vector<u8> ZipWithOneMember(const std::string& name, const std::vector<u8>& data, usize extra = 0)
{
    const std::vector<u8> deflated = RawDeflate(data);
    std::vector<u8> zip(30);
    PutLe32(zip, 0, 0x04034B50);
    PutLe16(zip, 4, 20);
    PutLe16(zip, 8, 8);
    PutLe32(zip, 18, static_cast<u32>(deflated.size()));
    PutLe32(zip, 22, static_cast<u32>(data.size()));
    PutLe16(zip, 26, static_cast<u16>(name.size()));
    PutLe16(zip, 28, static_cast<u16>(extra));
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), extra, 0x55);
    zip.insert(zip.end(), deflated.begin(), deflated.end());
    return zip;
}

inline usize ZipDataOffset(const std::vector<u8>& zip)
{
    return 30 + (zip[26] | zip[27] << 8) + (zip[28] | zip[29] << 8);
}
