// Walking device paths, for the firmware's own matching and for building the paths of its devices.
#pragma once

#include <span>
#include <vector>

#include "uefi/DevicePath.h"

namespace hosted {

usize NodeLength(const EfiDevicePath* node);
const EfiDevicePath* NextNode(const EfiDevicePath* node);
bool IsEndOfPath(const EfiDevicePath* node);
bool IsEndOfInstance(const EfiDevicePath* node);
// The bytes of the path up to its end node, which is not counted.
usize PathSizeWithoutEnd(const EfiDevicePath* path);

// A path under construction, ended by the end node.
class PathBuilder {
public:
    PathBuilder() = default;
    explicit PathBuilder(const EfiDevicePath* prefix);
    PathBuilder& Node(NodeKind kind, std::span<const u8> data);
    template <typename NodeData>
    PathBuilder& Add(const NodeData& data)
    {
        return Node(NodeData::Kind, {reinterpret_cast<const u8*>(&data), sizeof(data)});
    }
    PathBuilder& FilePath(std::u16string_view name);
    std::vector<u8> Build() const;

private:
    std::vector<u8> bytes_;
};

inline const EfiDevicePath* AsPath(const std::vector<u8>& bytes)
{
    return reinterpret_cast<const EfiDevicePath*>(bytes.data());
}

}  // namespace hosted
