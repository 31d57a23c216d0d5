// The board as the system browser knows it: one row for each hot area on the board picture or on an enlarged region,
// naming the item type that shows it, how that item finds its device, its label and picture, and where it lies.
// Rows that a walk finds absent are marked removed and stay so for the rest of the boot.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "uefi/Types.h"

class BrowserItem;
class SystemBrowserPage;

enum class BrowserItemType : u64 {
    End = 0,
    Text = 1,
    Cpu = 2,
    DramSlot = 3,
    Picture = 4,
    AudioJack = 5,
    SuperIo = 6,
    UsbPort = 7,
    LanPort = 8,
    SataPort = 9,
    PcieSlot = 10,
    VideoPort = 11,
    Removed = ~u64{0},
};

struct [[gnu::packed]] BoardDeviceRow {
    BrowserItemType type;
    u64 locator1;
    u64 locator2;
    u64 locator3;
    u64 presence;  // 0: always there.
    u64 further;
    StringId label;
    u16 reserved1;
    Guid picture;
    u8 page;  // 0 the board; else the region that the picture row of this locator1 opens.
    u8 reserved2;
    u16 x;  // From the page's origin.
    u16 y;
    u16 width;
    u16 height;
    u16 reserved3;
};
static_assert(sizeof(BoardDeviceRow) == 80);
static_assert(offsetof(BoardDeviceRow, label) == 48 && offsetof(BoardDeviceRow, picture) == 52);
static_assert(offsetof(BoardDeviceRow, page) == 68 && offsetof(BoardDeviceRow, x) == 70);

// This board's rows, ended by a row of type End.
std::span<BoardDeviceRow> BoardDeviceTable();

// Whether a row's presence condition holds.
bool RowPresent(u64 presence);

// A new item of the type, or null for a type without one.
std::unique_ptr<BrowserItem> CreateBrowserItem(BrowserItemType type);

// Makes the page's items from `rows`: rows found absent are removed, and of rows that share a place the first whose
// device is there takes it.
void CreateBoardItems(SystemBrowserPage& page, std::span<BoardDeviceRow> rows);
