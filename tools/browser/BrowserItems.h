// The system browser's item types: each finds its device in its own way and describes it in its own lines.
#pragma once

#include <array>

#include "platform/CpuInfo.h"
#include "tools/browser/BrowserHardware.h"
#include "tools/browser/BrowserItem.h"

// A fixed description of a board feature: the label's lines, split at CR and LF.
class BrowserTextItem final : public BrowserItem {
public:
    using BrowserItem::Initialize;
    EFI_STATUS Initialize(SystemBrowserPage& page) override;
    EFI_STATUS Draw() override;
    bool InTextDump() const override { return false; }

private:
    std::array<String, 3> lines_;
};

// A link that opens an enlarged picture of a board region as a page of its own; locator1 is the region's page.
class BrowserPictureItem final : public BrowserItem {
public:
    using BrowserItem::Initialize;
    ~BrowserPictureItem() override;
    EFI_STATUS Initialize(SystemBrowserPage& page) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    bool InTextDump() const override { return false; }
    bool IsRegionLink() const override { return true; }

    u8 Region() const { return static_cast<u8>(locator1); }
    bool Open() const { return page != 0; }
    // Takes the region's layers off the screen.
    void Hide();

private:
    std::unique_ptr<Layer> panel_;
    SystemBrowserPage* owner_ = nullptr;
};

// Whether a display is connected to one output of the on-board graphics, as the legacy video services tell.
class BrowserVideoPortItem final : public BrowserItem {
public:
    using BrowserItem::Initialize;
    EFI_STATUS Initialize(SystemBrowserPage& page) override;
    EFI_STATUS Draw() override;
    bool InTextDump() const override { return false; }
};

class BrowserAudioJackItem final : public BrowserItem {
public:
    using BrowserItem::Initialize;
    EFI_STATUS Initialize(SystemBrowserPage& page) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

    u32 base = 0;
    bool connected = false;

private:
    bool ReadPinSense() const;
};

class BrowserCpuItem final : public BrowserItem {
public:
    using BrowserItem::Initialize;
    EFI_STATUS Initialize(SystemBrowserPage& page) override;
    EFI_STATUS Draw() override;

    CpuInfoRecord* record = nullptr;
};

class BrowserSuperIoItem final : public BrowserItem {
public:
    using BrowserItem::Initialize;
    EFI_STATUS Initialize(SystemBrowserPage& page) override;
    EFI_STATUS Draw() override;
};

class BrowserLanPortItem final : public BrowserItem {
public:
    using BrowserItem::Initialize;
    EFI_STATUS Initialize(SystemBrowserPage& page) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

    u32 base = 0;
    u8 linkState = 0;  // Bit 0 up; bit 1, 2 or 3 at 10, 100 or 1000 Mb/s.

private:
    u8 ReadLinkState() const;
};

// The timings of one set of a memory module, in clocks but the first two.
struct DramTimings {
    u32 mhz = 0;
    u32 rate = 0;  // The DDR4-n number.
    u32 cl = 0;
    u32 trcd = 0;
    u32 trp = 0;
    u32 tras = 0;
};

class BrowserDramSlotItem final : public BrowserItem {
public:
    using BrowserItem::Initialize;
    EFI_STATUS Initialize(SystemBrowserPage& page) override;
    EFI_STATUS Draw() override;

    u32 sizeMb = 0;
    u16 manufacturer = 0;
    u16 makerIndex = 0xFFFF;
    DramTimings jedec;
    DramTimings xmp1;
    DramTimings xmp2;
    u8 xmpVersion = 0;
};

// An item whose hot area moves and grows by a word of its row while its device is there: a card in a slot, a drive
// on the M.2 socket.
class BrowserAdjustedItem : public BrowserItem {
public:
    EFI_STATUS SetPosition(u16 newX, u16 newY) override;
    EFI_STATUS SetDimensions(u16 newWidth, u16 newHeight) override;

protected:
    virtual u64 AdjustmentWord() const = 0;

private:
    RectAdjustment Adjustment() const;
};

class BrowserPcieSlotItem final : public BrowserAdjustedItem {
public:
    using BrowserItem::Initialize;
    EFI_STATUS Initialize(SystemBrowserPage& page) override;
    EFI_STATUS Draw() override;

protected:
    u64 AdjustmentWord() const override { return locator2; }

private:
    std::array<String, 3> lines_;
};

class BrowserSataPortItem final : public BrowserAdjustedItem {
public:
    using BrowserItem::Initialize;
    EFI_STATUS Initialize(SystemBrowserPage& page) override;
    EFI_STATUS Draw() override;

    bool masterSlave = false;
    void* firstDevice = nullptr;
    void* secondDevice = nullptr;

protected:
    u64 AdjustmentWord() const override { return locator3; }
};

class BrowserUsbPortItem final : public BrowserItem {
public:
    using BrowserItem::Initialize;
    EFI_STATUS Initialize(SystemBrowserPage& page) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

    u16 vendorId = 0;
    u8 deviceClass = 0;
    const char* productName = nullptr;
    u16 controllerAddress = 0;

private:
    bool FindDevice(u64 locator);
};

// The USB items keep the service's table while the browser is open; each opening looks for it again.
void ForgetUsbDeviceTable();

// The names that the items show for vendor ids and classes; an id in no row gives an empty text.
const char16_t* GetUsbVendorName(u16 vendorId);
const char16_t* GetPciVendorName(u16 vendorId);
const char16_t* GetPciClassName(u32 classDword);
// The pure arithmetic of the DRAM slot item, from picoseconds.
DramTimings ComputeDramTimings(u32 tCK, u32 tAA, u32 tRCD, u32 tRP, u32 tRAS);
// The module's size in MB from its 512 SPD bytes; 0 for a package type that this board does not take.
u32 ComputeDramSize(std::span<const u8, 512> spd);
