/*
 * Drives the system browser on a simulated board and checks what it reports for each connector.
 * One set of tests turns the whole board, or a table built in the test, into text and compares the
 * lines; another opens the browser's page and works it with key presses and clock advances. The
 * fixture plants strap pads, PCI configuration space, device registers, a firmware variable and
 * protocol tables before the browser runs, because its output is derived from these. Opening the
 * browser also marks rows of its device table as removed, so the state of the table matters after
 * the first walk.
 */
#include <memory>

#include "board/BoardVolume.h"
#include "board/chipset/SimulatedChipset.h"
#include "board/services/SmbusHost.h"
#include "core/support/Nvram.h"
#include "core/support/Pool.h"
#include "render/layout/ThemeImages.h"
#include "strings/SystemBrowser.h"
#include "tests/firmware/Misuse.h"
#include "tests/tools/BrowserFixture.h"
#include "tests/tools/ToolFixture.h"
#include "tools/browser/BoardDeviceTable.h"
#include "tools/browser/BrowserItems.h"
#include "tools/browser/SystemBrowser.h"
#include "uefi/LegacyBios.h"
#include "ui/ActionObject.h"

namespace {

using namespace browser_testing;
namespace k = hosted::keys;

constexpr Guid SuperIoStatusGuid = "5820DE98-FC8E-4B0B-A4B9-0A940D162A7E"_guid;
constexpr u32 AudioBase = 0xFE000000;
constexpr u32 LanBase = 0xFD100000;
constexpr u32 LineInVerb = 0x1AF0900;

// Runs the text form of the browser and hands the result over as an ordinary string. The text
// arrives in a pool buffer that the caller owns, so it is copied before being freed; a null buffer
// becomes an empty string.
std::u16string Dump()
{
    char16_t* text = nullptr;
    char16_t* returned = GetSystemConfigurationText(&text);
    EXPECT_EQ(returned, text);
    if (!text)
        return {};
    std::u16string copy(text);
    FreePool(text);
    return copy;
}

// Plants one device of nearly every kind, so a test changes just what it is about. The base class
// is constructed first, so these devices are added to a machine that ToolFixture has already set
// up.
class SystemBrowser : public ToolFixture {
protected:
    explicit SystemBrowser(u32 mode = 1) : ToolFixture({}, mode)
    {
        EXPECT_EQ(InstallSmbusHost(), EFI_SUCCESS);
        EXPECT_TRUE(InstallProtocol(processor_.protocol));
        EXPECT_TRUE(InstallProtocol(sata_.Protocol()));
        EXPECT_TRUE(InstallProtocol(usb_.Protocol()));
        // The SATA strap reads high: the first SATA connector is wired, the M.2 socket is not.
        chipset_.Set32(0xFDAE0458, 0x2);
        // This is the pad that the presence test calls pad B, and the one set before it is pad A.
        // Bit 1 carries the level, so 0x2 reads as high and 0x0 as low.
        chipset_.Set32(0xFDAE0580, 0x0);
        // The low four bits of a memory base address register are flags, and 0x4 marks a 64-bit
        // one. The browser must strip them to arrive at AudioBase.
        chipset_.SetConfig32(0, 31, 3, 0x10, AudioBase | 0x4);
        chipset_.SetAudio(AudioBase, {LineInVerb});
        chipset_.SetConfig32(0, 31, 6, 0x10, LanBase);
        chipset_.Set32(LanBase + 0x08, 0x82);  // Link up at 1000 Mb/s.
        SetSuperIoStatus(0x0400);              // A PS/2 keyboard alone.
        // The first argument is the key by which a device is later unplugged or named as a parent;
        // the port is what ties it to a connector. Port 3 is listed as USB1 and port 12 as USB3_1.
        usb_.Put(1, {.port = 3, .type = 4, .vendor = 0x0781, .product = "Cruzer Blade"});
        usb_.Put(2, {.port = 12, .type = 3, .vendor = 0x05E3, .product = "USB2.0 Hub"});
        // Behind the hub: on no connector of its own.
        usb_.Put(3, {.port = 1, .type = 1, .vendor = 0x046D, .product = "K120", .parent = 2, .interfaceClass = 1});
    }

    // The PS/2 row takes its state from this variable, not from a device, so it has to be written
    // before the browser describes the row.
    void SetSuperIoStatus(u16 status)
    {
        WriteVariable({u"SIO_DEV_STATUS_VAR", SuperIoStatusGuid, VariableAttributes::BootServiceAccess}, status);
    }

    TestChipset chipset_;
    TestProcessor processor_;
    // The second drive has an empty size on purpose: its description then starts at the UDMA mode,
    // without a "Size:" part.
    TestSataService sata_{{{.port = 0, .model = "WDC WD10EZEX", .serial = "WD-123", .size = "1000 GB"},
                           {.port = 2, .model = "HL-DT-ST DVD", .serial = "K1", .size = ""}}};
    TestUsbTable usb_;
};

TEST_F(SystemBrowser, APeerGetsALineForEveryDeviceInBoardOrder)
{
    // Lines follow the order of the board's table and not port numbers, hence USB2 before USB1 and
    // USB3_1 before USB3_0. Empty USB connectors still get a line, while empty audio jacks and the
    // unwired M.2 socket get none.
    const std::u16string expected =
        u"System Configuration:\n"
        u"Processor Type: Torvex T-9 Eight-Core\n"
        u"Frequency: 3600 Mhz\n"
        u"Cache Size: 8192 KB\n"
        u"DDR4_A1: Kingston  512MB 1200MHz (DDR4-2400) 17-17-17-39\n"
        u"         XMP2.0 Profile 1: 1600MHz (DDR4-3200) 16-18-18-38\n"
        u"DDR4_B1: Samsung  512MB 1200MHz (DDR4-2400) 17-17-17-39\n"
        u"Audio Line-In: Connected\n"
        u"PS2_KEYBOARD/MOUSE: Keyboard Connected\n"
        u"USB2: Empty\n"
        u"USB1: SanDisk Corp. Mass Storage\n"
        u"  Cruzer Blade\n"
        u"USB3_1: Genesys Logic, Inc. HUB\n"
        u"  USB2.0 Hub\n"
        u"USB3_0: Empty\n"
        u"USB3_3: Empty\n"
        u"USB3_2: Empty\n"
        u"USB3_5: Empty\n"
        u"USB3_4: Empty\n"
        u"USB3_6: Empty\n"
        u"USB3_7: Empty\n"
        u"USB3: Empty\n"
        u"USB4: Empty\n"
        u"LAN 1: Connected at link speed 1000Mbps\n"
        u"LAN 2: Disconnected\n"
        u"SATA3_0: WDC WD10EZEX, SN:WD-123\n"
        u"         Size:1000 GB, Max. UDMA:6, Max. Speed:6.0 Gb/s\n"
        u"         S.M.A.R.T:Good\n"
        u"SATA3_2: HL-DT-ST DVD, SN:K1\n"
        u"         Max. UDMA:6, Max. Speed:6.0 Gb/s\n"
        u"         S.M.A.R.T:Good\n";
    EXPECT_EQ(Dump(), expected);
    // The rows that lost their place stay removed, and the description and picture rows stay.
    const auto rows = BoardDeviceTable();
    // Read after the dump, since it is the walk that removes rows. Rows 13 to 15 compete for one
    // place, and the PS/2 row wins it.
    EXPECT_EQ(rows[13].type, BrowserItemType::SuperIo);
    EXPECT_EQ(rows[14].type, BrowserItemType::Removed);
    EXPECT_EQ(rows[15].type, BrowserItemType::Removed);
    EXPECT_EQ(rows[6].type, BrowserItemType::Picture);
    EXPECT_EQ(rows[0].type, BrowserItemType::Text);
}

TEST_F(SystemBrowser, ACardInASlotIsReadOnTheBusOfTheBridgeInFrontOfIt)
{
    // The board's slot table puts PCIE1 behind the bridge at 0:28.0; the machine gave that bridge bus 4.
    ASSERT_EQ(PublishBoardVolume(), EFI_SUCCESS);
    // Device 28, function 0, with bus 4 behind it. The card's registers are therefore planted on
    // bus 4, and the slot is found only if the bus number is taken from the bridge.
    TestBridge bridge(28, 0, 4);
    // The low half is the vendor and the high half the device: 0x19028086 is vendor 8086, device
    // 1902. The text prints the register whole, as it does for the subsystem and class registers.
    chipset_.SetConfig32(4, 0, 0, 0x00, 0x19028086);
    chipset_.SetConfig32(4, 0, 0, 0x08, 0x03000000);  // VGA
    chipset_.SetConfig32(4, 0, 0, 0x0C, 0);           // One function.
    chipset_.SetConfig32(4, 0, 0, 0x2C, 0x12345678);
    const std::u16string text = Dump();
    // The leading line break pins the match to the start of a line, and the closing one proves
    // that nothing follows the class.
    EXPECT_NE(text.find(u"\nPCIE1: Intel Corporation VGA Controller, ID=19028086 SID=12345678 Class=03000000\n"),
              std::u16string::npos)
        << hosted::Narrow(text);
    // The M.2 socket's slot has no bridge on this machine: its SATA row describes the drive.
    EXPECT_EQ(text.find(u"M2_1: Intel"), std::u16string::npos);
}

// The walk over a table of the test's own.
class BrowserRows : public SystemBrowser {
protected:
    // Builds a row whose place depends on x alone, as y, width and height are fixed; rows with
    // equal x therefore compete. In the locators used here, the device number sits in bits 8 and
    // up, so 0x0500 is device 5 on bus 0. A presence of 0 counts as present while pad B reads low,
    // as the fixture leaves it.
    static BoardDeviceRow Row(BrowserItemType type, u64 locator1, u64 locator2 = 0, u64 presence = 0, u16 x = 10,
                              StringId label = Str::BrowserPcie1)
    {
        BoardDeviceRow row{};
        row.type = type;
        row.locator1 = locator1;
        row.locator2 = locator2;
        row.presence = presence;
        row.label = label;
        row.picture = BrowserPcieGlow;
        row.x = x;
        row.y = 20;
        row.width = 30;
        row.height = 40;
        return row;
    }

    // Creates the items for the given rows and collects what they would draw as text. The rows are
    // taken by reference because item creation marks losers as removed, and the caller inspects
    // that afterwards.
    std::u16string Walk(std::vector<BoardDeviceRow>& rows)
    {
        // The zeroed row ends the table for CreateBoardItems. It is popped again below, so the
        // caller's indexes and a second walk see just the caller's own rows.
        rows.push_back({});
        // Capturing has to be active before the items draw, and is cleared afterwards so that
        // later drawing is not collected.
        TextDump() = {.active = true, .text = {}};
        SystemBrowserPage page;
        CreateBoardItems(page, rows);
        for (const auto& item : page.items) {
            // The description belongs to the focused item, so each one is focused in turn before
            // it draws.
            item->focus = true;
            item->Draw();
        }
        const std::u16string text = TextDump().text;
        TextDump() = {};
        rows.pop_back();
        return text;
    }
};

TEST_F(BrowserRows, OfRowsThatShareAPlaceTheFirstThatFindsItsDeviceTakesItForTheBoot)
{
    // A card in device 5 of bus 0: three functions, an Intel display controller first.
    chipset_.SetConfig32(0, 5, 0, 0x00, 0x12348086);
    chipset_.SetConfig32(0, 5, 0, 0x08, 0x03000000);
    // The header type is the third byte of this register, and its top bit, 0x80, announces a
    // multi-function device. That bit is what makes functions 1 and 2 count; with it clear, a card
    // is described by function 0 alone and without the "Function 0" prefix.
    chipset_.SetConfig32(0, 5, 0, 0x0C, 0x00800000);
    chipset_.SetConfig32(0, 5, 0, 0x2C, 0xAAAA8086);
    // Functions 1 and 2 get no subsystem register, which therefore reads as all ones and is
    // printed as SID=FFFFFFFF.
    chipset_.SetConfig32(0, 5, 1, 0x00, 0x56788086);
    chipset_.SetConfig32(0, 5, 1, 0x08, 0x04030000);
    chipset_.SetConfig32(0, 5, 2, 0x00, 0x9ABC10EC);
    chipset_.SetConfig32(0, 5, 2, 0x08, 0x0C033000);
    std::vector<BoardDeviceRow> rows{
        Row(BrowserItemType::PcieSlot, 0x0600),                   // Nothing in device 6: gives way.
        Row(BrowserItemType::PcieSlot, 0x0500),                   // The card.
        Row(BrowserItemType::PcieSlot, 0x0500),                   // Removed: the place is taken.
        Row(BrowserItemType::PcieSlot, 0x0500, 0, 1u << 20, 50),  // Never present.
        Row(BrowserItemType::PcieSlot, 0x0700, 0, 0, 90),         // Alone and empty: stays, with no line.
    };
    const std::u16string first = Walk(rows);
    EXPECT_EQ(first,
              u"PCIE1: Function 0 Intel Corporation VGA Controller, ID=12348086 SID=AAAA8086 Class=03000000\n"
              u"       Function 1 Intel Corporation HD Audio Device, ID=56788086 SID=FFFFFFFF Class=04030000\n"
              u"       Function 2 Realtek Semiconductor USB Controller, ID=9ABC10EC SID=FFFFFFFF "
              u"Class=0C033000\n");
    // A row that finds no device gives way without being removed, so it keeps its type. Removal is
    // for rows whose place is already taken and for rows that are not present.
    EXPECT_EQ(rows[0].type, BrowserItemType::PcieSlot);
    EXPECT_EQ(rows[2].type, BrowserItemType::Removed);
    EXPECT_EQ(rows[3].type, BrowserItemType::Removed);
    EXPECT_EQ(rows[4].type, BrowserItemType::PcieSlot);
    EXPECT_EQ(Walk(rows), first) << "a second opening skips the removed rows";
}

TEST_F(BrowserRows, PresenceConditionsFollowTheStrapPads)
{
    // A presence value holds a pad selector in its low bits; bit 14 asks for a high level instead
    // of a low one, and bit 20 rules the row out whatever the pads read.
    struct Case {
        u64 presence;
        u32 padA;  // Selector 11.
        u32 padB;  // Selector 0.
        bool present;
    };
    const Case cases[] = {
        {0, 0, 0, true},
        {1u << 20, 0x2, 0x2, false},
        {11, 0x0, 0x2, true},              // Present while pad A reads 0...
        {11, 0x2, 0x0, false},             // ...not while it reads 1.
        {0 | (1u << 14), 0x0, 0x2, true},  // Pad B high is wanted.
        {0 | (1u << 14), 0x0, 0x0, false},
        {5 | (1u << 14), 0x2, 0x2, false},  // An unknown pad is never high...
        {5, 0x2, 0x2, true},                // ...and counts as present when low is wanted.
    };
    for (const Case& c : cases) {
        // Both pads are written for every case, so no level is carried over from the fixture or
        // the case before.
        chipset_.Set32(0xFDAE0458, c.padA);
        chipset_.Set32(0xFDAE0580, c.padB);
        EXPECT_EQ(RowPresent(c.presence), c.present) << std::hex << c.presence << " " << c.padA << " " << c.padB;
    }
}

TEST_F(BrowserRows, ItemKindsThatThisBoardDoesNotUseDescribeTheirDevices)
{
    // A second, legacy-wired LAN controller (kind 0) and a master/slave SATA port, neither of which this board has.
    chipset_.SetConfig32(0, 25, 0, 0x18, 0xFD200000);
    // This kind of controller has its base address at configuration offset 0x18 and its link
    // status at 0x6C, unlike the fixture's controller, which uses 0x10 and 0x08.
    chipset_.Set32(0xFD200000 + 0x6C, 0x2 | 0x8);      // Up, 100 Mb/s.
    chipset_.SetConfig32(0, 26, 0, 0x10, 0xFFFFFFFF);  // An absent controller: never touched.
    std::vector<BoardDeviceRow> rows{
        Row(BrowserItemType::LanPort, 0x1900, 0, 0, 10, Str::BrowserLan1),
        Row(BrowserItemType::LanPort, 0x01001A00, 0, 0, 50, Str::BrowserLan2),
        Row(BrowserItemType::SataPort, 0x1700, 0x00F3, 0, 90, Str::BrowserSata3_0),
        Row(BrowserItemType::SuperIo, 0x7, 0, 0, 130, Str::BrowserPs2),
        Row(BrowserItemType::SuperIo, 0x1, 0, 0, 170, Str::BrowserPs2),
    };
    // The items are created from a copy that carries its own terminating row.
    std::vector<BoardDeviceRow> polled = rows;
    polled.push_back({});
    TextDump() = {.active = true, .text = {}};
    SystemBrowserPage page;
    CreateBoardItems(page, polled);
    auto tick = ActionObject::Create();
    ASSERT_TRUE(tick);
    for (const auto& item : page.items) {
        (*tick)->kind = ActionKind::Ticks;
        // With one tick left, the single action below triggers the refresh, so each item reads its
        // device again before drawing without the clock being advanced.
        item->refreshCountdown = 1;
        item->HandleAction(**tick);
        item->focus = true;
        item->Draw();
    }
    EXPECT_EQ(TextDump().text,
              u"LAN 1: Connected at link speed 100Mbps\n"
              u"LAN 2: Disconnected\n"
              u"SATA3_0: Master:WDC WD10EZEX, SN:WD-123, Size:1000 GB, UDMA:6\n"
              u"         Slave: Empty\n"
              u"PS2_KEYBOARD/MOUSE: Keyboard and Mouse Disconnected\n"
              u"PS2_KEYBOARD/MOUSE: Disabled\n");
    TextDump() = {};
    // An all-ones base address with its flag bits stripped is still 0xFFFFFFF0, so an access made
    // through it would show up in this range.
    for (const u64 address : chipset_.writes)
        EXPECT_FALSE(address >= 0xFFFF0000u) << "a write to an absent controller at " << std::hex << address;
}

TEST(BrowserArithmetic, TimingsSizesAndNamesAreThoseOfTheModulesAndVendors)
{
    // Times are in picoseconds. A cycle of 833 gives 1000000 / 833 = 1200 MHz; 13750 / 833 = 16.5
    // rounds up to 17 clocks, and 32000 / 833 = 38.4 to 39.
    const DramTimings ddr2400 = ComputeDramTimings(833, 13750, 13750, 13750, 32000);
    EXPECT_EQ(ddr2400.mhz, 1200u);
    EXPECT_EQ(ddr2400.rate, 2400u);
    EXPECT_EQ(ddr2400.cl, 17u);
    EXPECT_EQ(ddr2400.tras, 39u);
    const DramTimings slower = ComputeDramTimings(937, 0, 0, 0, 0);
    EXPECT_EQ(slower.mhz, 1067u);
    // The rate is 2133, not twice the rounded clock of 1067, so the two values cannot be derived
    // from each other.
    EXPECT_EQ(slower.rate, 2133u);
    // A cycle time of zero yields 0 MHz and must not be divided by.
    EXPECT_EQ(ComputeDramTimings(0, 1, 1, 1, 1).mhz, 0u);

    struct SizeCase {
        u8 density, busWidth, ranks, package;
        u32 megabytes;
    };
    // The size is die capacity times devices per rank times ranks times dies per package. In the
    // first case 8 Gbit is 1024 MB and 64 / 8 is 8 devices, giving 8192 MB; in the third 256 MB
    // times 32 / 16 gives 512.
    const SizeCase sizes[] = {
        {0x05, 0x03, 0x01, 0x00, 8192},   // 8 Gbit x8, one rank, 64 bits.
        {0x05, 0x03, 0x00, 0x00, 16384},  // The same of x4 devices: twice the dies.
        {0x03, 0x02, 0x02, 0x00, 512},    // 2 Gbit x16 on 32 bits.
        {0x04, 0x03, 0x09, 0x00, 8192},   // Two ranks of x8, 4 Gbit.
        {0x05, 0x03, 0x01, 0x92, 16384},  // Stacked: two dies a package.
        {0x05, 0x03, 0x01, 0x83, 0},      // A loading this board does not take.
    };
    for (const SizeCase& c : sizes) {
        // Everything else in the module data stays zero, so the result depends on these four bytes
        // alone. Their offsets do not follow the order of the struct's fields.
        std::array<u8, 512> spd{};
        spd[4] = c.density;
        spd[13] = c.busWidth;
        spd[12] = c.ranks;
        spd[6] = c.package;
        EXPECT_EQ(ComputeDramSize(spd), c.megabytes) << int(c.density) << " " << int(c.ranks);
    }

    EXPECT_EQ(std::u16string(GetUsbVendorName(0x8087)), u"Intel Corp.");
    EXPECT_EQ(std::u16string(GetUsbVendorName(0x1234)), u"");
    EXPECT_EQ(std::u16string(GetPciVendorName(0xA727)), u"3com Corporation");
    EXPECT_EQ(std::u16string(GetPciClassName(0x0C032000)), u"EHCI USB");
    // A programming interface without a name of its own falls back to the name of its subclass,
    // while an unknown class or vendor gives an empty string and not a null pointer.
    EXPECT_EQ(std::u16string(GetPciClassName(0x0C03FE00)), u"USB");
    EXPECT_EQ(std::u16string(GetPciClassName(0xFF000000)), u"");
}

TEST_F(SystemBrowser, TheUserPointsTabsOutlinesOpensARegionAndLeaves)
{
    EFI_STATUS status = EFI_NOT_STARTED;
    // The status is written only when the browser returns, so it keeps EFI_NOT_STARTED while the
    // page is open.
    Open([&] { status = RunSystemBrowser(); });
    ASSERT_FALSE(Finished());
    SystemBrowserPage* page = CurrentBrowserPage();
    ASSERT_NE(page, nullptr);
    // Returns the labels of all focused items, so comparing with a one-element list also proves
    // that nothing else has the focus.
    const auto focused = [&] {
        std::vector<StringId> labels;
        for (const auto& item : page->items)
            if (item->focus)
                labels.push_back(item->label);
        return labels;
    };
    EXPECT_TRUE(focused().empty()) << "nothing is described before the user points or tabs";
    Press({k::Tab});
    EXPECT_EQ(focused(), std::vector<StringId>{Str::BrowserChipset});
    Press({k::F1});
    EXPECT_TRUE(page->showAll);
    Press({k::Tab});
    EXPECT_FALSE(page->showAll) << "TAB ends the outlines";
    EXPECT_EQ(focused(), std::vector<StringId>{Str::BrowserAtxPower});

    // Enter on the rear panel's link opens its region, whose own items alone react; Escape closes it.
    while (focused() != std::vector<StringId>{Str::BrowserRearIo})
        Press({k::Tab});
    Press({k::Enter});
    EXPECT_EQ(page->currentPage, 1);
    Press({k::Tab});
    ASSERT_EQ(focused().size(), 1u);
    // Escape works one level at a time: inside a region it goes back to the board, and on the
    // board it ends the browser.
    Press({k::Escape});
    EXPECT_EQ(page->currentPage, 0);
    EXPECT_FALSE(Finished());
    Press({k::Escape});
    ASSERT_TRUE(Finished());
    EXPECT_EQ(status, EFI_SUCCESS);
    EXPECT_EQ(CurrentBrowserPage(), nullptr);
}

TEST_F(SystemBrowser, AJackAndAUsbDeviceThatArePluggedInShowAtTheNextRefresh)
{
    // Replaces the fixture's plugged jack with none, so that the jack can be plugged in while the
    // page is open.
    chipset_.SetAudio(AudioBase, {});
    EFI_STATUS status = EFI_NOT_STARTED;
    Open([&] { status = RunSystemBrowser(); });
    SystemBrowserPage* page = CurrentBrowserPage();
    ASSERT_NE(page, nullptr);
    // Looks an item up afresh by its label. A missing label is recorded as a failure, and the
    // first item is returned because the lambda must yield a reference.
    const auto item = [&](StringId label) -> BrowserItem& {
        for (const auto& candidate : page->items)
            if (candidate->label == label)
                return *candidate;
        ADD_FAILURE() << "no item " << label;
        return *page->items.front();
    };
    // The rear panel's items look at their devices while their region is open.
    while (!item(Str::BrowserRearIo).focus)
        Press({k::Tab});
    Press({k::Enter});
    ASSERT_EQ(page->currentPage, 1);
    EXPECT_FALSE(item(Str::BrowserUsb2).present) << "a USB item is empty until its first refresh";
    // Long enough for the open region's items to refresh at least once; nothing is re-read until
    // the machine's clock moves.
    machine_.Advance(std::chrono::milliseconds(900));
    EXPECT_TRUE(item(Str::BrowserUsb1).present);
    EXPECT_FALSE(item(Str::BrowserUsb2).present);
    EXPECT_FALSE(item(Str::BrowserAudioLineIn).present);

    // Port 4 belongs to the USB2 connector, which was empty until now.
    usb_.Put(4, {.port = 4, .type = 2, .vendor = 0x046D, .product = "M90", .interfaceClass = 2});
    chipset_.SetAudio(AudioBase, {LineInVerb});
    machine_.Advance(std::chrono::milliseconds(900));
    EXPECT_TRUE(item(Str::BrowserUsb2).present);
    EXPECT_TRUE(item(Str::BrowserAudioLineIn).present);
    usb_.Unplug(1);
    machine_.Advance(std::chrono::milliseconds(900));
    EXPECT_FALSE(item(Str::BrowserUsb1).present);
    Press({k::Escape, k::Escape});
    ASSERT_TRUE(Finished());
}

// Runs the same devices in display mode 3, 1920 x 1080, where the browser picks its larger layout.
class SystemBrowserLarge : public SystemBrowser {
protected:
    SystemBrowserLarge() : SystemBrowser(3) {}
};

TEST_F(SystemBrowserLarge, TheBoardIsCentredAndTheLargeLayoutIsChosen)
{
    Open([&] { RunSystemBrowser(); });
    SystemBrowserPage* page = CurrentBrowserPage();
    ASSERT_NE(page, nullptr);
    const Rect board = page->BoardPicture();
    // Equal margins on both sides: the space left over from the screen's width is halved, and
    // likewise for the height.
    EXPECT_EQ(board.x, (1920 - board.width) / 2);
    EXPECT_EQ(board.y, (1080 - board.height) / 2);
    EXPECT_EQ(CurrentBrowserLayout().lineSpacing, 32);
    EXPECT_EQ(CurrentBrowserLayout().textFontHeight, 20);
    Press({k::Escape});
    EXPECT_TRUE(Finished());
}

// The board's own chipset: its HD Audio codec senses what is plugged into each jack, its network controller has no
// cable, and the browser reads both through their registers.
TEST(SystemBrowserOnTheBoard, TheChipsetsAudioAndNetworkControllersAnswerTheBrowser)
{
    Machine machine;
    machine.Boot();
    constexpr u8 LineOut = 0x14;
    // The chipset is reached through a global accessor and not through this machine, so the jack
    // is set before the dump and put back after it to keep the change out of other tests.
    BoardChipset().audioJacks[LineOut] = true;
    std::u16string text;
    // The dump uses firmware services such as the pool, so it runs inside the machine; the string
    // it returns is an independent copy that can be checked outside.
    machine.Run([&] { text = Dump(); });
    BoardChipset().audioJacks[LineOut] = false;
    EXPECT_NE(text.find(u"\nAudio Line-Out: Connected\n"), std::u16string::npos) << hosted::Narrow(text);
    EXPECT_EQ(text.find(u"Audio Line-In"), std::u16string::npos) << "an empty jack adds no line";
    EXPECT_NE(text.find(u"\nLAN 1: Disconnected\n"), std::u16string::npos);
}

}  // namespace
