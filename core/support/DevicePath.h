// Device paths as values. A path may come from a variable, so every walk is bounded by its bytes.
#pragma once

#include <vector>

#include "core/support/ByteReader.h"
#include "core/support/Strings.h"
#include "uefi/DevicePath.h"

// One node, seen inside the path that holds it.
struct DevicePathNode {
    NodeKind kind;
    Bytes data;  // Behind the header.

    NodeType Type() const { return static_cast<NodeType>(static_cast<u16>(kind) & 0xFF); }
    u8 Subtype() const { return static_cast<u8>(static_cast<u16>(kind) >> 8); }

    // The node's fields, when it is of that kind and long enough.
    template <typename Node>
    std::optional<Node> As() const
    {
        const auto node = ReadAt<Node>(data);
        return kind == Node::Kind && node ? std::optional(*node) : std::nullopt;
    }
};

// Always well-formed, and always closed by an end node.
class DevicePath {
public:
    DevicePath();

    // The nodes up to the first end node; fails when one is cut off, too short, or the end is missing.
    static Result<DevicePath> Parse(Bytes bytes);
    // A copy of a path that the firmware keeps. A node of type 0 or shorter than its header ends it; null gives an
    // empty path.
    static DevicePath Clone(const EfiDevicePath* path);
    static Result<DevicePath> OfHandle(EfiHandle handle);

    const EfiDevicePath* Raw() const { return reinterpret_cast<const EfiDevicePath*>(bytes_.data()); }
    Bytes AsBytes() const { return bytes_; }
    bool Empty() const { return bytes_.size() == sizeof(EfiDevicePath); }

    // Without the end node. They point into this path, which must outlive them.
    std::vector<DevicePathNode> Nodes() const&;
    std::vector<DevicePathNode> Nodes() const&& = delete;

    bool Contains(NodeKind kind) const;
    bool StartsWith(const DevicePath& prefix) const;

    // The first node of that kind.
    template <typename Node>
    std::optional<Node> Find() const
    {
        for (const DevicePathNode& node : Nodes()) {
            if (const auto found = node.As<Node>())
                return found;
        }
        return std::nullopt;
    }

    DevicePath& AddNode(NodeKind kind, Bytes data);

    template <typename Node>
    DevicePath& AddNode(const Node& node)
    {
        return AddNode(Node::Kind, BytesOf(node));
    }

    friend bool operator==(const DevicePath&, const DevicePath&) = default;

private:
    std::vector<u8> bytes_;
};

// The size with the end node; 0 for null. A node of type 0 or shorter than its header ends the count.
usize GetDevicePathByteCount(const EfiDevicePath* path);

DevicePath JoinDevicePaths(const DevicePath& first, const DevicePath& second);

// Nothing when no node would be left.
std::optional<DevicePath> TrimLastDevicePathNode(const DevicePath& path);

// A file-path node, behind the device's path when a device is given.
DevicePath BuildFileDevicePath(EfiHandle device, const String& fileName);

struct LocatedDevice {
    EfiHandle handle;
    DevicePath remaining;
};

// The handle with that protocol whose path covers the most of `path`.
Result<LocatedDevice> LocateDevicePath(const Guid& protocol, const DevicePath& path);
