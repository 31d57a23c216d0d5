/*
 * Walks device paths and builds them as byte vectors. Each node states its own length, and the
 * walkers step by it until IsEndOfPath holds. PathBuilder gathers nodes without an end node, so a
 * prefix can be extended, and Build adds the end.
 */
#include "tests/firmware/DevicePaths.h"

#include <cstring>
#include <string_view>

namespace hosted {

usize NodeLength(const EfiDevicePath* node)
{
    // Copied bytewise because nodes are packed and the length may be misaligned.
    u16 length;
    std::memcpy(&length, reinterpret_cast<const u8*>(node) + 2, sizeof(length));
    return length;
}

const EfiDevicePath* NextNode(const EfiDevicePath* node)
{
    return reinterpret_cast<const EfiDevicePath*>(reinterpret_cast<const u8*>(node) + NodeLength(node));
}

static NodeKind KindOf(const EfiDevicePath* node)
{
    NodeKind kind;
    std::memcpy(&kind, node, sizeof(kind));
    return kind;
}

bool IsEndOfPath(const EfiDevicePath* node)
{
    // A node shorter than its header cannot be stepped over; it ends the path as well.
    return KindOf(node) == NodeKind::End || NodeLength(node) < sizeof(EfiDevicePath);
}

bool IsEndOfInstance(const EfiDevicePath* node)
{
    return IsEndOfPath(node) || KindOf(node) == NodeKind::EndOfInstance;
}

usize PathSizeWithoutEnd(const EfiDevicePath* path)
{
    usize size = 0;
    for (const EfiDevicePath* node = path; !IsEndOfPath(node); node = NextNode(node))
        size += NodeLength(node);
    return size;
}

PathBuilder::PathBuilder(const EfiDevicePath* prefix)
{
    const auto* bytes = reinterpret_cast<const u8*>(prefix);
    bytes_.assign(bytes, bytes + PathSizeWithoutEnd(prefix));
}

PathBuilder& PathBuilder::Node(NodeKind kind, std::span<const u8> data)
{
    // Counts the header too and is held in 16 bits, so data may be at most 65531 bytes.
    const auto length = static_cast<u16>(sizeof(EfiDevicePath) + data.size());
    const auto rawKind = static_cast<u16>(kind);
    bytes_.push_back(static_cast<u8>(rawKind));
    bytes_.push_back(static_cast<u8>(rawKind >> 8));
    bytes_.push_back(static_cast<u8>(length));
    bytes_.push_back(static_cast<u8>(length >> 8));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
}

PathBuilder& PathBuilder::FilePath(std::u16string_view name)
{
    std::vector<u8> data;
    for (const char16_t c : name) {
        data.push_back(static_cast<u8>(c));
        data.push_back(static_cast<u8>(c >> 8));
    }
    // The terminating null is part of the node: "A" takes four data bytes and a length of 8.
    data.push_back(0);
    data.push_back(0);
    return Node(NodeKind::FilePath, data);
}

std::vector<u8> PathBuilder::Build() const
{
    std::vector<u8> path = bytes_;
    // The end node, whose length is its bare four-byte header. It goes into a copy, so the builder
    // can still be extended.
    path.insert(path.end(), {0x7F, 0xFF, 0x04, 0x00});
    return path;
}

}  // namespace hosted
