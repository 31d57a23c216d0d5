// A memory slot: the module's SPD EEPROM, read over the SMBus, gives its maker, size, speed and timings, and those
// of its extended profiles.
#include <array>

#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "strings/SystemBrowser.h"
#include "tools/browser/BrowserItems.h"
#include "uefi/SmbusHc.h"

namespace {

// Two pages of 256 bytes, because an SMBus command carries an offset of only one byte.
constexpr usize SpdSize = 512;
// Offsets below SpdSize give page 0 or 1, so this value never matches and the first read always
// selects its page.
constexpr u8 NoSpdPage = 0xFF;
constexpr u8 SelectPage0 = 0x6C;  // DDR4 SPD page-select addresses, in 8-bit form.
constexpr u8 SelectPage1 = 0x6E;
constexpr u16 XmpIdentifier = 0x4A0C;

struct MakerName {
    u8 code;
    const char16_t* name;
};

// Searched in order: the first row of a code wins, and the last row stands for every other code.
constexpr MakerName MakerNames[] = {
    {0x2C, u"Micron "},  {0xCE, u"Samsung "},  {0x4F, u"Transcend "}, {0x98, u"Kingston "}, {0xFE, u"Elpida "},
    {0xAD, u"Hynix "},   {0xC1, u"Infineon "}, {0x94, u"Smart "},     {0x57, u"Aeneon "},   {0x51, u"Qimonda "},
    {0x25, u"Kingmax "}, {0x51, u"Kingbox "},  {0x7A, u"Apacer "},    {0xCD, u"G.Skill "},  {0xCB, u"A-DATA "},
    {0xB0, u"OCZ "},     {0x9B, u"CRUCIAL "},  {0x9E, u"Corsair "},   {0x02, u"Patriot "},  {0x94, u"Mushkin"},
    {0x16, u"AVEXIR "},  {0x01, u"AMD "},      {0x6D, u"V-color "},   {0x00, u""},
};
static_assert(std::size(MakerNames) == 24);

// Moves one byte. False means that status holds the reason, be it a missing protocol or a failed
// transfer.
bool SmbusReadWrite(SmbusOperation operation, u8 address8, u8 command, u8& data, EFI_STATUS& status)
{
    auto smbus = LocateProtocol<EfiSmbusHcProtocol>();
    if (!smbus) {
        status = smbus.error();
        return false;
    }
    usize length = 1;
    // The protocol takes a 7-bit address, so an 8-bit 0xA0 goes out as 0x50.
    status = (*smbus)->Execute(*smbus, address8 >> 1, command, operation, false, &length, &data);
    return Succeeded(status);
}

// The caller keeps currentPage between calls, so reading offsets 0 to 511 in order selects a page
// just twice, at 0 and at 256. Offsets past the end read as zero without touching the bus.
EFI_STATUS ReadSpdByte(u8 address8, u16 offset, u8& byte, u8& currentPage)
{
    if (offset >= SpdSize) {
        byte = 0;
        return EFI_SUCCESS;
    }
    EFI_STATUS status = EFI_SUCCESS;
    const u8 page = static_cast<u8>(offset >> 8);
    if (page != currentPage) {
        currentPage = page;
        u8 zero = 0;
        SmbusReadWrite(SmbusOperation::WriteByte, page == 0 ? SelectPage0 : SelectPage1, 0, zero, status);
    }
    SmbusReadWrite(SmbusOperation::ReadByte, address8, static_cast<u8>(offset), byte, status);
    return status;
}

// Reads the byte as a two's complement number: 0xC1 is 193 - 256 = -63.
i32 Fine(u8 byte)
{
    return byte > 127 ? byte - 256 : byte;
}

// SPD times are a count of 125 ps steps plus a signed correction in picoseconds: 8 and 0xC1 give
// 1000 - 63 = 937. Sums below zero become 0, which keeps the unsigned result from wrapping.
u32 Picoseconds(u8 medium, u8 fine)
{
    const i32 value = medium * 125 + Fine(fine);
    return value > 0 ? static_cast<u32>(value) : 0;
}

// The arguments after the span are indexes into it, not values. tRAS has twelve bits and no
// correction: only the low nibble of its high byte counts, so 0x11 and 0x08 give 264 steps, or
// 33000 ps.
DramTimings TimingsFrom(std::span<const u8> b, usize tck, usize tckFine, usize taa, usize taaFine, usize trcd,
                        usize trcdFine, usize trp, usize trpFine, usize trasHigh, usize trasLow)
{
    return ComputeDramTimings(Picoseconds(b[tck], b[tckFine]), Picoseconds(b[taa], b[taaFine]),
                              Picoseconds(b[trcd], b[trcdFine]), Picoseconds(b[trp], b[trpFine]),
                              ((b[trasHigh] & 0xFu) * 256 + b[trasLow]) * 125);
}

// Profile 1 at bytes 396 to 431, profile 2 at 443 to 478.
DramTimings XmpTimings(std::span<const u8, SpdSize> spd, u8 profile)
{
    // The second profile repeats the first one's arrangement 47 bytes further on, so one set of
    // indexes serves both.
    const std::span<const u8> b = std::span<const u8>(spd).subspan(256 + (profile == 2 ? 47 : 0));
    return TimingsFrom(b, 140, 175, 145, 174, 146, 173, 147, 172, 148, 149);
}

// The divisor must not be zero; ComputeDramTimings returns early for a zero tCK. 13500 ps at 937
// ps a clock is 14.4 clocks and gives 15.
u32 CeilDivide(u32 value, u32 by)
{
    return (value + by - 1) / by;
}

}  // namespace

// Takes picoseconds and gives clocks. A zero tCK, as from unread SPD bytes, yields an empty
// record, and Draw takes a zero mhz to mean no timings.
DramTimings ComputeDramTimings(u32 tCK, u32 tAA, u32 tRCD, u32 tRP, u32 tRAS)
{
    if (tCK == 0)
        return {};
    DramTimings timings;
    timings.mhz = 1000000 / tCK;
    if (timings.mhz == 232)
        timings.mhz = 233;
    else if (timings.mhz == 666)
        timings.mhz = 667;
    // Doubling a clock cut to whole megahertz misses some usual speed names, which the switch puts
    // right: 937 ps gives 1067 MHz, then 2134, shown as 2133. Other rates stay as doubled.
    u32 rate = timings.mhz * 2;
    switch (rate) {
    case 332:
        rate = 333;
        break;
    case 532:
        rate = 533;
        break;
    case 666:
        rate = 667;
        break;
    case 1334:
        rate = 1333;
        break;
    case 2132:
    case 2134:
        rate = 2133;
        break;
    default:
        break;
    }
    timings.rate = rate;
    timings.cl = CeilDivide(tAA, tCK);
    timings.trcd = CeilDivide(tRCD, tCK);
    timings.trp = CeilDivide(tRP, tCK);
    timings.tras = CeilDivide(tRAS, tCK);
    return timings;
}

// Returns megabytes, from densities in megabits. Density code 5, a 64-bit bus, x8 devices and two
// ranks give 8192 / 8 * 64 / 8 = 8192 a rank, 16384 in all.
u32 ComputeDramSize(std::span<const u8, SpdSize> spd)
{
    constexpr u32 Densities[] = {256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
    const u32 densityCode = spd[4] & 0xF;
    const u32 density = densityCode < std::size(Densities) ? Densities[densityCode] : densityCode;
    const u32 widthCode = spd[13] & 0x7;
    const u32 busWidth = widthCode <= 3 ? 8u << widthCode : widthCode;
    const u32 rankCode = (spd[12] >> 3) & 0x7;
    const u32 ranks = rankCode <= 3 ? rankCode + 1 : rankCode;
    // Each rank is as wide as the bus, made of devices of the SDRAM's width: 64 bits of x4 devices hold sixteen dies.
    const u32 deviceWidthCode = spd[12] & 0x7;
    const u32 deviceWidth = deviceWidthCode <= 3 ? 4u << deviceWidthCode : 8;
    const u32 base = density / 8 * busWidth / deviceWidth;
    const u8 package = spd[6];
    const u8 loading = package & 0x3;
    if (!(package & 0x80) || loading == 1)
        return base * ranks;
    if (loading == 2)
        return base * ((package & 0x70) != 0 ? 2 : 1) * ranks;
    return 0;
}

EFI_STATUS BrowserDramSlotItem::Initialize(SystemBrowserPage&)
{
    const u8 address = static_cast<u8>(locator1);
    present = false;
    EFI_STATUS status = EFI_SUCCESS;
    for (u16 offset = 0; offset < 256 && !present; ++offset) {
        u8 byte = 0;
        if (!SmbusReadWrite(SmbusOperation::ReadByte, address, static_cast<u8>(offset), byte, status))
            break;
        present = true;
    }
    // Marks the maker as not yet looked up; the first Draw replaces it with a row of MakerNames.
    makerIndex = 0xFFFF;
    // An empty slot ends here, which spares 512 reads from an address that does not answer.
    if (!present)
        return ControlBase::Initialize(nullptr);

    std::array<u8, SpdSize> spd{};
    u8 page = NoSpdPage;
    // A byte that cannot be read counts as zero, so one failed transfer does not lose the rest of
    // the module's data.
    for (u16 offset = 0; offset < SpdSize; ++offset)
        if (Failed(ReadSpdByte(address, offset, spd[offset], page)))
            spd[offset] = 0;
    manufacturer = spd[321];
    sizeMb = ComputeDramSize(spd);
    jedec = TimingsFrom(spd, 18, 125, 24, 123, 25, 122, 26, 121, 27, 28);
    // The identifier is stored low byte first: 0x0C at 384, then 0x4A at 385. Without it the
    // profile bytes are not read as timings.
    if ((spd[384] | spd[385] << 8) == XmpIdentifier) {
        // The high nibble is the major and the low one the minor version, so 0x10 is shown as 1.0.
        xmpVersion = spd[386] == 0 ? 0x10 : spd[387];
        xmp1 = XmpTimings(spd, 1);
        if (spd[386] & 0x2)
            xmp2 = XmpTimings(spd, 2);
    }
    return ControlBase::Initialize(nullptr);
}

// A filled slot shows its timings if tCK was usable and otherwise its size alone; an empty one
// shows the empty text.
EFI_STATUS BrowserDramSlotItem::Draw()
{
    if (makerIndex == 0xFFFF) {
        makerIndex = static_cast<u16>(std::size(MakerNames) - 1);
        for (usize row = 0; row < std::size(MakerNames); ++row)
            if (MakerNames[row].code == manufacturer) {
                makerIndex = static_cast<u16>(row);
                break;
            }
    }
    const String label = LabelText();
    const char16_t* maker = MakerNames[makerIndex].name;
    std::array<String, 3> lines;
    if (present && jedec.mhz != 0) {
        ShowPicture();
        lines[0] = Line(u"%s %s %dMB %dMHz (DDR4-%d) %d-%d-%d-%d", label, maker, sizeMb, jedec.mhz, jedec.rate,
                        jedec.cl, jedec.trcd, jedec.trp, jedec.tras);
        const String blank = BlankLabel(label);
        const String profile = LoadHiiString(Str::BrowserXmpProfile);
        const auto profileLine = [&](u32 number, const DramTimings& t) {
            return Line(u"%s XMP%d.%d %s %d: %dMHz (DDR4-%d) %d-%d-%d-%d", blank, xmpVersion >> 4, xmpVersion & 0xF,
                        profile, number, t.mhz, t.rate, t.cl, t.trcd, t.trp, t.tras);
        };
        if (xmp1.mhz != 0)
            lines[1] = profileLine(1, xmp1);
        if (xmp2.mhz != 0 && (xmp2.cl | xmp2.trcd | xmp2.trp | xmp2.tras) != 0)
            lines[2] = profileLine(2, xmp2);
    } else if (present) {
        ShowPicture();
        lines[0] = Line(u"%s %s %dMB", label, maker, sizeMb);
    } else if (TextDump().active) {
        // Clearing the focus keeps an empty slot out of a text dump, since lines are added only
        // for an item in focus.
        focus = false;
    } else {
        lines[0] = Line(u"%s %s", label, LoadHiiString(Str::BrowserDramEmpty));
    }
    if (focus)
        AddItemLines(lines);
    DrawHighlight();
    return EFI_SUCCESS;
}
