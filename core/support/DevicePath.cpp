#include "core/support/DevicePath.h"

#include <cstring>

#include "core/support/Firmware.h"
#include "core/support/Protocols.h"

namespace {

constexpr EfiDevicePath EndNode{NodeKind::End, sizeof(EfiDevicePath)};
constexpr usize HeaderSize = sizeof(EfiDevicePath);

u8 TypeOf(NodeKind kind)
{
    return static_cast<u8>(static_cast<u16>(kind) & 0xFF);
}

// The header at an address in the firmware's memory, where nodes are not aligned.
EfiDevicePath HeaderAt(const u8* at)
{
    EfiDevicePath header;
    std::memcpy(&header, at, sizeof(header));
    return header;
}

// The bytes of the nodes before the end node, and whether the walk found one. A node of type 0 or shorter than its
// header would never move the walk on, so it ends the path as well.
std::pair<usize, bool> MeasureFirmwarePath(const EfiDevicePath* path)
{
    const auto* start = reinterpret_cast<const u8*>(path);
    usize size = 0;
    for (;;) {
        const EfiDevicePath header = HeaderAt(start + size);
        if (header.kind == NodeKind::End)
            return {size, true};
        if (TypeOf(header.kind) == 0 || header.length < HeaderSize)
            return {size, false};
        size += header.length;
    }
}

}  // namespace

DevicePath::DevicePath() : bytes_(BytesOf(EndNode).begin(), BytesOf(EndNode).end()) {}

Result<DevicePath> DevicePath::Parse(Bytes bytes)
{
    ByteReader in(bytes);
    for (;;) {
        const usize start = in.Position();
        const auto header = TRY(in.Read<EfiDevicePath>());
        if (header.length < HeaderSize)
            return Error(EFI_COMPROMISED_DATA);
        TRY(in.Skip(header.length - HeaderSize));
        if (header.kind == NodeKind::End) {
            DevicePath path;
            path.bytes_.insert(path.bytes_.begin(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start));
            return path;
        }
    }
}

DevicePath DevicePath::Clone(const EfiDevicePath* path)
{
    DevicePath clone;
    if (!path)
        return clone;
    const auto* start = reinterpret_cast<const u8*>(path);
    clone.bytes_.insert(clone.bytes_.begin(), start, start + MeasureFirmwarePath(path).first);
    return clone;
}

Result<DevicePath> DevicePath::OfHandle(EfiHandle handle)
{
    return Clone(TRY(HandleProtocol<EfiDevicePath>(handle)));
}

std::vector<DevicePathNode> DevicePath::Nodes() const&
{
    // Parse and AddNode keep the bytes well-formed, so the lengths can be trusted here.
    std::vector<DevicePathNode> nodes;
    const Bytes bytes = AsBytes().first(bytes_.size() - HeaderSize);
    for (usize at = 0; at < bytes.size();) {
        const EfiDevicePath header = HeaderAt(bytes.data() + at);
        nodes.push_back({header.kind, bytes.subspan(at + HeaderSize, header.length - HeaderSize)});
        at += header.length;
    }
    return nodes;
}

bool DevicePath::Contains(NodeKind kind) const
{
    for (const DevicePathNode& node : Nodes()) {
        if (node.kind == kind)
            return true;
    }
    return false;
}

bool DevicePath::StartsWith(const DevicePath& prefix) const
{
    // Both are well-formed, so nodes that agree byte for byte also end at the same places.
    const usize size = prefix.bytes_.size() - HeaderSize;
    return size <= bytes_.size() - HeaderSize && std::memcmp(bytes_.data(), prefix.bytes_.data(), size) == 0;
}

DevicePath& DevicePath::AddNode(NodeKind kind, Bytes data)
{
    // A node longer than its length field can say cannot be written; no caller has one.
    if (data.size() > 0xFFFF - HeaderSize)
        return *this;
    const EfiDevicePath header{kind, static_cast<u16>(HeaderSize + data.size())};
    const auto end = bytes_.end() - HeaderSize;
    const auto at = bytes_.insert(end, BytesOf(header).begin(), BytesOf(header).end());
    bytes_.insert(at + HeaderSize, data.begin(), data.end());
    return *this;
}

usize GetDevicePathByteCount(const EfiDevicePath* path)
{
    if (!path)
        return 0;
    const auto [size, ended] = MeasureFirmwarePath(path);
    return ended ? size + HeaderSize : size;
}

DevicePath JoinDevicePaths(const DevicePath& first, const DevicePath& second)
{
    DevicePath joined = first;
    for (const DevicePathNode& node : second.Nodes())
        joined.AddNode(node.kind, node.data);
    return joined;
}

std::optional<DevicePath> TrimLastDevicePathNode(const DevicePath& path)
{
    // The walk stops at the first end, of the path or of an instance: what follows an instance end goes too.
    std::vector<DevicePathNode> nodes = path.Nodes();
    const auto instanceEnd = std::ranges::find(nodes, NodeType::End, &DevicePathNode::Type);
    nodes.erase(instanceEnd, nodes.end());
    if (nodes.size() < 2)
        return std::nullopt;
    nodes.pop_back();
    DevicePath trimmed;
    for (const DevicePathNode& node : nodes)
        trimmed.AddNode(node.kind, node.data);
    return trimmed;
}

DevicePath BuildFileDevicePath(EfiHandle device, const String& fileName)
{
    DevicePath path = device ? DevicePath::OfHandle(device).value_or(DevicePath()) : DevicePath();
    return path.AddNode(NodeKind::FilePath, TerminatedBytes(fileName));
}

Result<LocatedDevice> LocateDevicePath(const Guid& protocol, const DevicePath& path)
{
    const EfiDevicePath* remaining = path.Raw();
    EfiHandle handle = nullptr;
    TRY(BootServices().LocateDevicePath(&protocol, &remaining, &handle));
    return LocatedDevice{handle, DevicePath::Clone(remaining)};
}
