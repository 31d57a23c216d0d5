/*
 * Holds the board's hot areas as a table that can be changed and turns a span of such rows into
 * the items of a browser page. CreateBoardItems walks the rows in order, drops those whose
 * presence condition fails, lets each new item look for its device, and places the items it keeps
 * relative to their page's origin. The walk records its findings by setting a row's type to
 * Removed, so a later walk over the same table starts from what the earlier ones left. Row order
 * therefore matters: of rows that share a place, the earlier one is tried first.
 */
#include "tools/browser/BoardDeviceTable.h"

#include <array>

#include "post/hooks/DriveSlots.h"
#include "render/layout/ThemeImages.h"
#include "strings/SystemBrowser.h"
#include "tools/browser/BrowserHardware.h"
#include "tools/browser/BrowserItems.h"
#include "tools/browser/SystemBrowser.h"

namespace {

struct RowPlace {
    u16 x;
    u16 y;
    u16 width;
    u16 height;
};

// Fills in the fields that are the same throughout the table. A presence of 0 makes RowPresent
// accept the row without reading a pad. Being constexpr, it lets the table be built without a
// constructor at run time, which constinit demands.
constexpr BoardDeviceRow Row(BrowserItemType type, u64 locator1, u64 locator2, u64 locator3, StringId label,
                             Guid picture, u8 page, RowPlace place)
{
    return {.type = type,
            .locator1 = locator1,
            .locator2 = locator2,
            .locator3 = locator3,
            .presence = 0,
            .further = 0,
            .label = label,
            .reserved1 = 0,
            .picture = picture,
            .page = page,
            .reserved2 = 0,
            .x = place.x,
            .y = place.y,
            .width = place.width,
            .height = place.height,
            .reserved3 = 0};
}

// A picture row comes before the rows of its region, whose origin its item sets.
constinit std::array<BoardDeviceRow, 45> boardRows{{
    Row(BrowserItemType::Text, 0x0, 0x0, 0x0, Str::BrowserChipset, {}, 0, {286, 194, 66, 66}),
    Row(BrowserItemType::Text, 0x0, 0x0, 0x0, Str::BrowserAtxPower, {}, 0, {396, 410, 106, 23}),
    Row(BrowserItemType::Text, 0x0, 0x0, 0x0, Str::BrowserAtx12vPower, {}, 0, {512, 128, 24, 40}),
    Row(BrowserItemType::Cpu, 0x0, 0x0, 0x0, 0, BrowserCpuGlow, 0, {403, 226, 83, 83}),
    Row(BrowserItemType::DramSlot, 0xA0, 0x0, 0x0, Str::BrowserDdr4A1, BrowserDimmGlow, 0, {269, 365, 268, 15}),
    Row(BrowserItemType::DramSlot, 0xA4, 0x0, 0x0, Str::BrowserDdr4B1, BrowserDimmGlow, 0, {269, 381, 268, 15}),
    Row(BrowserItemType::Picture, 0x1, 0x0, 0x0, Str::BrowserRearIo, BrowserRearPanel, 0, {237, 58, 319, 95}),
    Row(BrowserItemType::AudioJack, 0x1F03, 0x1AF0900, 0x0, Str::BrowserAudioLineIn, BrowserLineInGlow, 1,
        {558, 28, 40, 39}),
    Row(BrowserItemType::AudioJack, 0x1F03, 0x14F0900, 0x0, Str::BrowserAudioLineOut, BrowserLineOutGlow, 1,
        {558, 72, 40, 39}),
    Row(BrowserItemType::AudioJack, 0x1F03, 0x18F0900, 0x0, Str::BrowserAudioMic, BrowserMicGlow, 1,
        {558, 114, 40, 39}),
    Row(BrowserItemType::Picture, 0x8, 0x0, 0x0, Str::BrowserFrontPanel, BrowserFrontPanel, 0, {291, 143, 15, 30}),
    Row(BrowserItemType::AudioJack, 0x1F03, 0x19F0900, 0x0, Str::BrowserAudioFrontMic, BrowserFrontMicGlow, 8,
        {238, 85, 78, 42}),
    Row(BrowserItemType::AudioJack, 0x1F03, 0x1BF0900, 0x0, Str::BrowserAudioHeadphone, BrowserHeadphoneGlow, 8,
        {129, 85, 78, 42}),
    Row(BrowserItemType::SuperIo, 0x8000000000000003, 0x0, 0x0, Str::BrowserPs2, BrowserKeyboardGlow, 1,
        {17, 109, 45, 42}),
    Row(BrowserItemType::SuperIo, 0x8000000000000004, 0x0, 0x0, Str::BrowserPs2, BrowserMouseGlow, 1,
        {17, 109, 45, 42}),
    Row(BrowserItemType::SuperIo, 0x8000000000000007, 0x0, 0x0, Str::BrowserPs2, BrowserKeyboardMouseGlow, 1,
        {17, 109, 45, 42}),
    Row(BrowserItemType::Text, 0x0, 0x0, 0x0, Str::BrowserVgaDviPort, {}, 1, {70, 117, 150, 42}),
    Row(BrowserItemType::Text, 0x0, 0x0, 0x0, Str::BrowserVgaHdmiPort, {}, 1, {233, 93, 24, 66}),
    Row(BrowserItemType::Text, 0x0, 0x0, 0x0, Str::BrowserVgaHdmiPort, {}, 1, {278, 129, 64, 28}),
    Row(BrowserItemType::UsbPort, 0xA00004, 0xA00004, 0x0, Str::BrowserUsb2, BrowserUsb2Glow, 1, {13, 43, 55, 23}),
    Row(BrowserItemType::UsbPort, 0xA00003, 0xA00003, 0x0, Str::BrowserUsb1, BrowserUsb2Glow, 1, {13, 76, 55, 23}),
    Row(BrowserItemType::UsbPort, 0xA0000C, 0xA0030C, 0x0, Str::BrowserUsb3_1, BrowserUsb3Glow, 1, {284, 44, 56, 23}),
    Row(BrowserItemType::UsbPort, 0xA0000B, 0xA002EB, 0x0, Str::BrowserUsb3_0, BrowserUsb3Glow, 1, {284, 76, 56, 23}),
    Row(BrowserItemType::UsbPort, 0xA00008, 0xA00288, 0x0, Str::BrowserUsb3_3, BrowserUsb3Glow, 1, {365, 97, 56, 23}),
    Row(BrowserItemType::UsbPort, 0xA00007, 0xA00267, 0x0, Str::BrowserUsb3_2, BrowserUsb3Glow, 1, {365, 130, 56, 23}),
    Row(BrowserItemType::UsbPort, 0xA00006, 0xA002C6, 0x0, Str::BrowserUsb3_5, BrowserUsb3Glow, 1, {443, 97, 56, 23}),
    Row(BrowserItemType::UsbPort, 0xA00005, 0xA002A5, 0x0, Str::BrowserUsb3_4, BrowserUsb3Glow, 1, {443, 130, 56, 23}),
    Row(BrowserItemType::Picture, 0x6, 0x0, 0x0, Str::BrowserFrontUsb3, BrowserFrontUsb3, 0, {347, 412, 46, 17}),
    Row(BrowserItemType::UsbPort, 0xA00009, 0xA00229, 0x0, Str::BrowserUsb3_6, BrowserFrontUsb3Glow, 6,
        {128, 88, 88, 36}),
    Row(BrowserItemType::UsbPort, 0xA0000A, 0xA0024A, 0x0, Str::BrowserUsb3_7, BrowserFrontUsb3Glow, 6,
        {226, 88, 88, 36}),
    Row(BrowserItemType::Picture, 0x3, 0x0, 0x0, Str::BrowserFrontUsb, BrowserFrontUsb, 0, {241, 402, 25, 13}),
    Row(BrowserItemType::UsbPort, 0xA00002, 0xA00002, 0x0, Str::BrowserUsb3, BrowserFrontUsbGlow, 3, {127, 88, 88, 36}),
    Row(BrowserItemType::UsbPort, 0xA00001, 0xA00001, 0x0, Str::BrowserUsb4, BrowserFrontUsbGlow, 3, {226, 88, 88, 36}),
    Row(BrowserItemType::LanPort, 0x3001F06, 0x0, 0x0, Str::BrowserLan1, BrowserLanGlow, 1, {366, 52, 52, 35}),
    Row(BrowserItemType::LanPort, 0x3090000, 0x0, 0x0, Str::BrowserLan2, BrowserLanGlow, 1, {443, 52, 52, 35}),
    Row(BrowserItemType::SataPort, 0x1700, 0xC00B00F0, 0x0, Str::BrowserSata3_0, BrowserSataGlow, 0,
        {305, 417, 36, 15}),
    Row(BrowserItemType::SataPort, 0x1700, 0x1F0, 0x0, Str::BrowserSata3_1, BrowserSataGlow, 0, {305, 402, 36, 15}),
    Row(BrowserItemType::SataPort, 0x1700, 0x2F0, 0x0, Str::BrowserSata3_2, BrowserSataGlow, 0, {270, 417, 36, 15}),
    Row(BrowserItemType::SataPort, 0x1700, 0x3F0, 0x0, Str::BrowserSata3_3, BrowserSataGlow, 0, {270, 402, 36, 15}),
    Row(BrowserItemType::SataPort, 0x1700, 0x4F0, 0x0, Str::BrowserSata3_4, BrowserSataGlow, 0, {287, 336, 36, 15}),
    Row(BrowserItemType::SataPort, 0x1700, 0x5F0, 0x0, Str::BrowserSata3_5, BrowserSataGlow, 0, {287, 320, 36, 15}),
    Row(BrowserItemType::PcieSlot, 0x10000, 0x26000000, 0x0, Str::BrowserPcie1, BrowserPcieGlow, 0,
        {215, 173, 31, 218}),
    Row(BrowserItemType::PcieSlot, 0x8000000C0000, 0xBA000F39, 0x0, Str::BrowserM2_1, BrowserM2Glow, 0,
        {242, 340, 46, 16}),
    Row(BrowserItemType::SataPort, 0x1700, 0x800B00F0, 0xBA000F39, Str::BrowserM2_1, BrowserM2Glow, 0,
        {242, 340, 46, 16}),
    {},
}};

// Flags in a presence word, whose low byte is the pad selector: bit 20 rules the row out whatever
// the other bits say, and bit 14 asks for a high pad instead of a low one.
constexpr u64 NeverPresent = 1u << 20;
constexpr u64 PresentWhenHigh = 1u << 14;

// Places match only when the page and the whole rectangle are equal; areas that merely overlap are
// separate places. The three PS/2 rows, all {17, 109, 45, 42} on page 1, compete for one place, as
// do the last two M.2 rows on page 0.
bool SamePlace(const BoardDeviceRow& a, const BoardDeviceRow& b)
{
    return a.page == b.page && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool Removed(const BoardDeviceRow& row)
{
    return row.type == BrowserItemType::Removed;
}

// Items that a card in the slot of id 50 replaces, or that need one there.
bool FailsBusCheck(const BrowserItem& item, std::optional<u32> slot50Id)
{
    // Without a bus number for the slot the check cannot be made, so no item fails it.
    if (!slot50Id)
        return false;
    // A PCI configuration read returns all ones when no function answers, so another value at
    // offset 0 means a card.
    const bool cardThere = *slot50Id != 0xFFFFFFFF;
    if (item.locator1 == 0x1F02 && (item.locator2 == 0x4F0 || item.locator2 == 0x5F0 || item.locator2 == 0xF000))
        return cardThere;
    if (item.locator1 == 0x1F05 && item.locator2 == 0xF010)
        return cardThere;
    // The opposite sense of the cases above: this item fails when the slot is empty.
    if (item.locator1 == 0x320000)
        return !cardThere;
    return false;
}

}  // namespace

// Hands out the table itself, not a copy, so that Removed marks last from one walk to the next.
std::span<BoardDeviceRow> BoardDeviceTable()
{
    return boardRows;
}

bool RowPresent(u64 presence)
{
    // Only the low 32 bits count; the upper half of the word is ignored.
    const u32 condition = static_cast<u32>(presence);
    if (condition == 0)
        return true;
    if (condition & NeverPresent)
        return false;
    const u8 selector = static_cast<u8>(condition);
    const bool knownPad = selector == 0 || selector == 11;
    // An unknown selector has no level to compare, so it is absent when a high pad is asked for
    // and present otherwise. For example, 0x400B needs pad 11 high and 0x000B needs it low, while
    // 0x4005 never holds and 0x0005 always does.
    if (condition & PresentWhenHigh)
        return knownPad && ReadStrapPadLevel(selector) == 1;
    return !knownPad || ReadStrapPadLevel(selector) == 0;
}

void CreateBoardItems(SystemBrowserPage& page, std::span<BoardDeviceRow> rows)
{
    // Read once for the whole walk; it stays empty when slot 50 has no bus number, which turns
    // FailsBusCheck off.
    std::optional<u32> slot50Id;
    if (const auto bus = GetSlotBusNumber(50))
        slot50Id = ReadPciConfig32({*bus, 0, 0}, 0);
    const bool dumping = TextDump().active;
    for (usize index = 0; index < rows.size() && rows[index].type != BrowserItemType::End; ++index) {
        BoardDeviceRow& row = rows[index];
        if (Removed(row))
            continue;
        // Passed over but not marked Removed, and before the presence test, so that these rows are
        // still there for a later walk that draws.
        if (dumping && (row.type == BrowserItemType::Text || row.type == BrowserItemType::Picture ||
                        row.type == BrowserItemType::VideoPort))
            continue;
        if (!RowPresent(row.presence)) {
            row.type = BrowserItemType::Removed;
            continue;
        }
        auto item = CreateBrowserItem(row.type);
        if (!item)
            continue;
        // The row's values must be in the item before Initialize, which looks for the device by
        // its locators.
        item->locator1 = row.locator1;
        item->locator2 = row.locator2;
        item->locator3 = row.locator3;
        item->presence = row.presence;
        item->further = row.further;
        item->label = row.label;
        item->picture = row.picture;
        item->page = row.page;
        const EFI_STATUS status = item->Initialize(page);
        bool laterSamePlace = false;
        // Looks through the rest of the table for rows of the same place. If this item found its
        // device they are all marked Removed, so a found PS/2 keyboard row takes out the two PS/2
        // rows after it. If it did not, they stay, and the scan only notes that another candidate
        // exists.
        for (usize later = index + 1; later < rows.size() && rows[later].type != BrowserItemType::End; ++later) {
            if (Removed(rows[later]) || !SamePlace(rows[later], row))
                continue;
            laterSamePlace = true;
            if (Succeeded(status))
                rows[later].type = BrowserItemType::Removed;
        }
        // A failed row keeps its type and is tried again at the next walk. The last candidate of a
        // place is kept even when its device is missing, so an empty connector still has an item.
        if (Failed(status) && laterSamePlace)
            continue;  // The next row of the place takes it.
        // The rows of the place are settled by now, so an item dropped here does not pass its
        // place on to another row.
        if (FailsBusCheck(*item, slot50Id))
            continue;
        // Must follow Initialize, because an adjusted item moves and grows its area only while its
        // device is there. It also relies on the picture row of a region having been handled
        // already, since that sets the origin. With an origin of (100, 50), a row at (286, 194)
        // lands at (386, 244).
        const auto origin = page.PageOrigin(row.page);
        item->SetPosition(static_cast<u16>(origin.first + row.x), static_cast<u16>(origin.second + row.y));
        item->SetDimensions(row.width, row.height);
        page.items.push_back(std::move(item));
    }
}
