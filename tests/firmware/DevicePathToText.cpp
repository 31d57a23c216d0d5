/*
 * Turns binary device paths into text. NodeText chooses a form by the node's kind and writes a
 * node of unknown kind, or one too short for its form's fixed fields, as raw hex; PathText walks a
 * path and joins the parts of its nodes. The protocol entries are static functions with no service
 * object at hand, so they call these two and copy the result into the current boot's pool, where
 * it belongs to the caller.
 */
#include "tests/firmware/DevicePathToText.h"

#include <cstring>

#include "tests/firmware/Boot.h"
#include "tests/firmware/DevicePaths.h"

namespace hosted {

namespace {

// Converts character by character without decoding, so it suits ASCII only, such as the digits
// from std::to_string.
std::u16string Widen(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::u16string Number(u64 value)
{
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text;
    // The lowest digit comes out first, so each is inserted at the front. Testing at the end of
    // the loop makes zero yield "0x0" instead of a bare prefix.
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value);
    return u"0x" + text;
}

std::u16string Decimal(u64 value)
{
    return Widen(std::to_string(value));
}

// Reads 16 bytes, which the caller must have checked for. The first three fields are printed as
// numbers, so their little-endian bytes appear reversed, while the last eight bytes keep their
// order, with a dash after the second.
std::u16string GuidText(const u8* bytes)
{
    Guid guid;
    std::memcpy(&guid, bytes, sizeof(guid));
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text;
    // Writes exactly count digits, highest first, keeping leading zeros: 0x1F with a count of 4
    // becomes "001F".
    const auto put = [&](u64 value, int count) {
        for (int i = count - 1; i >= 0; --i)
            text += digits[(value >> (i * 4)) & 15];
    };
    put(guid.data1, 8);
    text += u'-';
    put(guid.data2, 4);
    text += u'-';
    put(guid.data3, 4);
    text += u'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            text += u'-';
        put(guid.data4[i], 2);
    }
    return text;
}

std::u16string HexBytes(const u8* bytes, usize size)
{
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text;
    for (usize i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Node fields are packed, so a u64 can sit at offset 4; copying the bytes avoids a misaligned
// read. It checks no bounds, so a fits test has to come first.
template <typename T>
T At(const u8* data, usize offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

// The PNP ids as the text form writes them: "PNP0A03".
std::u16string EisaId(u32 id)
{
    // Letters are packed in five bits each, with A as 1, hence the offset from '@'. For 0x0A0341D0
    // the low half holds 16, 14, 16, or "PNP", and the high half gives "A03", padded to "0A03".
    const auto letter = [](u32 bits) { return static_cast<char16_t>(u'@' + (bits & 0x1F)); };
    std::u16string text{letter(id >> 10), letter(id >> 5), letter(id)};
    const std::u16string product = Number(id >> 16).substr(2);
    return text + std::u16string(4 - product.size(), u'0') + product;
}

}  // namespace

std::u16string NodeText(const EfiDevicePath* node, bool displayOnly)
{
    const auto* data = reinterpret_cast<const u8*>(node) + sizeof(EfiDevicePath);
    const usize size = NodeLength(node) - sizeof(EfiDevicePath);
    // A case that fails this test breaks out of the switch to the raw form at the end, so no field
    // is read beyond the length the node states.
    const auto fits = [size](usize needed) { return size >= needed; };
    switch (node->kind) {
    case NodeKind::Pci:
        // The function is stored before the device but written after it: data bytes 02 1F give
        // "Pci(0x1F,0x2)".
        if (fits(2))
            return u"Pci(" + Number(data[1]) + u"," + Number(data[0]) + u")";
        break;
    case NodeKind::MemoryMapped:
        if (fits(20))
            return u"MemoryMapped(" + Number(At<u32>(data, 0)) + u"," + Number(At<u64>(data, 4)) + u"," +
                   Number(At<u64>(data, 12)) + u")";
        break;
    case NodeKind::HardwareVendor:
        // Vendor data after the GUID is optional; a node with exactly 16 bytes gets no trailing
        // comma.
        if (fits(16))
            return u"VenHw(" + GuidText(data) + (size > 16 ? u"," + HexBytes(data + 16, size - 16) : u"") + u")";
        break;
    case NodeKind::Acpi:
        if (fits(8)) {
            const u32 hid = At<u32>(data, 0);
            const u32 uid = At<u32>(data, 4);
            // The packed forms of PNP0A03 and PNP0A08, the PCI and PCI Express root bridges, which
            // have names of their own in the text form.
            if (hid == 0x0A0341D0)
                return u"PciRoot(" + Number(uid) + u")";
            if (hid == 0x0A0841D0)
                return u"PcieRoot(" + Number(uid) + u")";
            return u"Acpi(" + EisaId(hid) + u"," + Number(uid) + u")";
        }
        break;
    case NodeKind::Atapi:
        if (fits(4))
            return u"Ata(" + std::u16string(data[0] ? u"Secondary" : u"Primary") + u"," +
                   (data[1] ? u"Slave" : u"Master") + u"," + Number(At<u16>(data, 2)) + u")";
        break;
    case NodeKind::Scsi:
        if (fits(4))
            return u"Scsi(" + Number(At<u16>(data, 0)) + u"," + Number(At<u16>(data, 2)) + u")";
        break;
    case NodeKind::Usb:
        if (fits(2))
            return u"USB(" + Number(data[0]) + u"," + Number(data[1]) + u")";
        break;
    case NodeKind::UsbClass:
        if (fits(7))
            return u"UsbClass(" + Number(At<u16>(data, 0)) + u"," + Number(At<u16>(data, 2)) + u"," + Number(data[4]) +
                   u"," + Number(data[5]) + u"," + Number(data[6]) + u")";
        break;
    case NodeKind::Sata:
        if (fits(6))
            return u"Sata(" + Number(At<u16>(data, 0)) + u"," + Number(At<u16>(data, 2)) + u"," +
                   Number(At<u16>(data, 4)) + u")";
        break;
    case NodeKind::MacAddress:
        // The address field is 32 bytes whatever the interface type in the byte after it. Types 0
        // and 1 use only the first six, so the padding is left out for them.
        if (fits(33))
            return u"MAC(" + HexBytes(data, data[32] == 0x01 || data[32] == 0x00 ? 6 : 32) + u"," + Number(data[32]) +
                   u")";
        break;
    case NodeKind::Ipv4:
        if (fits(19)) {
            const auto address = [&](usize at) {
                return Decimal(data[at]) + u"." + Decimal(data[at + 1]) + u"." + Decimal(data[at + 2]) + u"." +
                       Decimal(data[at + 3]);
            };
            // The remote address, at offset 4, is written before the local one at offset 0.
            // Protocol 6 is TCP; other numbers are written as UDP.
            return u"IPv4(" + address(4) + u"," + (At<u16>(data, 12) == 6 ? u"TCP" : u"UDP") + u"," +
                   (data[14] ? u"Static" : u"DHCP") + u"," + address(0) + u")";
        }
        break;
    case NodeKind::Nvme:
        if (fits(12))
            return u"NVMe(" + Number(At<u32>(data, 0)) + u"," + HexBytes(data + 4, 8) + u")";
        break;
    case NodeKind::MessagingVendor:
        if (fits(16))
            return u"VenMsg(" + GuidText(data) + (size > 16 ? u"," + HexBytes(data + 16, size - 16) : u"") + u")";
        break;
    case NodeKind::HardDrive:
        if (fits(38)) {
            const u8 format = data[36];
            const u8 signatureType = data[37];
            // An MBR signature is written with all eight of its digits.
            std::u16string mbr = Number(At<u32>(data, 20)).substr(2);
            mbr = u"0x" + std::u16string(8 - mbr.size(), u'0') + mbr;
            const std::u16string signature = signatureType == 2 ? GuidText(data + 20) : signatureType == 1 ? mbr : u"0";
            // The display form leaves out the partition's start and size, so it cannot stand in
            // for the full text when those matter.
            if (displayOnly)
                return u"HD(" + Decimal(At<u32>(data, 0)) + u"," + (format == 2 ? u"GPT" : u"MBR") + u"," + signature +
                       u")";
            return u"HD(" + Decimal(At<u32>(data, 0)) + u"," + (format == 2 ? u"GPT" : u"MBR") + u"," + signature +
                   u"," + Number(At<u64>(data, 4)) + u"," + Number(At<u64>(data, 12)) + u")";
        }
        break;
    case NodeKind::CdRom:
        if (fits(20))
            return u"CDROM(" + Number(At<u32>(data, 0)) + u"," + Number(At<u64>(data, 4)) + u"," +
                   Number(At<u64>(data, 12)) + u")";
        break;
    case NodeKind::MediaVendor:
        if (fits(16))
            return u"VenMedia(" + GuidText(data) + (size > 16 ? u"," + HexBytes(data + 16, size - 16) : u"") + u")";
        break;
    case NodeKind::FilePath: {
        std::u16string name;
        // Stops at the first null or at the end of the data, so an unterminated name is accepted.
        // The i + 1 bound ignores an odd last byte.
        for (usize i = 0; i + 1 < size; i += 2) {
            const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
            if (c == 0)
                break;
            name += c;
        }
        return name;
    }
    case NodeKind::FirmwareFile:
        if (fits(16))
            return u"FvFile(" + GuidText(data) + u")";
        break;
    case NodeKind::FirmwareVolume:
        if (fits(16))
            return u"Fv(" + GuidText(data) + u")";
        break;
    case NodeKind::Bbs:
        if (fits(4)) {
            std::u16string description;
            for (usize i = 4; i < size && data[i]; ++i)
                description += static_cast<char16_t>(data[i]);
            return u"BBS(" + Number(At<u16>(data, 0)) + u"," + description + u"," + Number(At<u16>(data, 2)) + u")";
        }
        break;
    case NodeKind::EndOfInstance:
        // PathText compares against this exact text to recognise a boundary between instances, so
        // the two must change together.
        return u",";
    default:
        break;
    }
    // The type is the low byte and the subtype the high byte, both written in decimal: 0x0A03
    // begins "Path(3,10,".
    const auto raw = static_cast<u16>(node->kind);
    return u"Path(" + Decimal(raw & 0xFF) + u"," + Decimal(raw >> 8) + u"," + HexBytes(data, size) + u")";
}

std::u16string PathText(const EfiDevicePath* path, bool displayOnly)
{
    std::u16string text;
    for (const EfiDevicePath* node = path; !IsEndOfPath(node); node = NextNode(node)) {
        const std::u16string part = NodeText(node, displayOnly);
        if (part == u",") {
            text += part;
            continue;
        }
        // No slash goes at the start or right after an instance's comma, so nodes A and B followed
        // by a second instance C read "A/B,C".
        if (!text.empty() && text.back() != u',')
            text += u'/';
        text += part;
    }
    return text;
}

DevicePathToTextService::DevicePathToTextService(PoolMemory&) : protocol_{NodeToText, PathToText} {}

namespace {

// Allocates one extra character for the terminator. A failed allocation comes back as null and is
// passed on to the protocol's caller.
char16_t* PoolCopy(const std::u16string& text)
{
    auto* copy = static_cast<char16_t*>(Boot::Current().pool.Allocate((text.size() + 1) * sizeof(char16_t)));
    if (copy) {
        std::ranges::copy(text, copy);
        copy[text.size()] = 0;
    }
    return copy;
}

}  // namespace

// A null node gives null, not an empty string. The shortcut flag has no effect on the text.
char16_t* EFIAPI DevicePathToTextService::NodeToText(const EfiDevicePath* node, bool displayOnly, bool)
{
    return node ? PoolCopy(NodeText(node, displayOnly)) : nullptr;
}

char16_t* EFIAPI DevicePathToTextService::PathToText(const EfiDevicePath* path, bool displayOnly, bool)
{
    return path ? PoolCopy(PathText(path, displayOnly)) : nullptr;
}

}  // namespace hosted
