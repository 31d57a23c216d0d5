/*
 * Drives the simulated machine's display, text console, keyboard, mouse and display adapter
 * through their UEFI protocols and compares the result with what the machine shows from outside.
 * Most tests attach and call a protocol directly, while the echo test boots an entry that sleeps
 * until keys arrive. Input goes in through Press, Type and MoveMouse, and output is read back from
 * Screen and Text. Optional hardware, such as the mouse or a monitor of a given size, is chosen
 * when the machine is constructed.
 */
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

#include "tests/firmware/Machine.h"
#include "uefi/AbsolutePointer.h"
#include "uefi/GraphicsOutput.h"
#include "uefi/PciIo.h"
#include "uefi/SimplePointer.h"
#include "uefi/SimpleTextInEx.h"

using namespace hosted::keys;

namespace {

// Uses EXPECT because the ASSERT macros work only in functions that return void. The protocol
// belongs to the current boot, so the reference should not be kept beyond it.
EfiGraphicsOutputProtocol& Gop(Machine& machine)
{
    void* gop = nullptr;
    EXPECT_EQ(machine.SystemTable().bootServices->LocateProtocol(&EfiGraphicsOutputProtocol::Id, nullptr, &gop),
              EFI_SUCCESS);
    return *static_cast<EfiGraphicsOutputProtocol*>(gop);
}

TEST(GraphicsOutput, OffersTheFourModesAndDrawsWhereBltSays)
{
    Machine machine;
    machine.Attach();
    EfiGraphicsOutputProtocol& gop = Gop(machine);
    ASSERT_EQ(gop.mode->maxMode, 4u);
    const std::pair<u32, u32> expected[] = {{800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}};
    for (u32 mode = 0; mode < 4; ++mode) {
        usize size = 0;
        EfiGraphicsOutputModeInformation* info = nullptr;
        ASSERT_EQ(gop.QueryMode(&gop, mode, &size, &info), EFI_SUCCESS);
        EXPECT_EQ(std::pair(info->horizontalResolution, info->verticalResolution), expected[mode]);
        // QueryMode allocates the information from the pool and leaves it to the caller to free.
        machine.SystemTable().bootServices->FreePool(info);
    }
    ASSERT_EQ(gop.SetMode(&gop, 3), EFI_SUCCESS);
    EXPECT_EQ(machine.Screen().Width(), 1920u);
    // Four bytes a pixel: 1920 * 1080 * 4 = 8'294'400.
    EXPECT_EQ(gop.mode->frameBufferSize, 1920u * 1080 * 4);

    // The fields run blue, green, red, reserved, so 0xFF in third place is red.
    EfiGraphicsOutputBltPixel red{0, 0, 0xFF, 0};
    // A fill takes its colour from the one pixel and ignores the source position. The 5 by 5
    // square at (10, 20) covers columns 10 to 14 and rows 20 to 24, so (14, 24) is its last pixel
    // and (15, 24) lies just outside.
    ASSERT_EQ(gop.Blt(&gop, &red, BltOperation::VideoFill, 0, 0, 10, 20, 5, 5, 0), EFI_SUCCESS);
    EXPECT_EQ(machine.Screen().Pixel(10, 20), red);
    EXPECT_EQ(machine.Screen().Pixel(14, 24), red);
    EXPECT_EQ(machine.Screen().Pixel(15, 24), EfiGraphicsOutputBltPixel{});

    std::vector<EfiGraphicsOutputBltPixel> read(4);
    // Reads columns 13 to 16 of row 20 across the right edge of the square: 13 and 14 are red, 15
    // and 16 untouched.
    ASSERT_EQ(gop.Blt(&gop, read.data(), BltOperation::VideoToBltBuffer, 13, 20, 0, 0, 4, 1, 0), EFI_SUCCESS);
    EXPECT_EQ(read, (std::vector<EfiGraphicsOutputBltPixel>{red, red, {}, {}}));
    // Column 1919 is the last one, so a width of 2 reaches one pixel too far.
    EXPECT_EQ(gop.Blt(&gop, &red, BltOperation::VideoFill, 0, 0, 1919, 0, 2, 1, 0), EFI_INVALID_PARAMETER)
        << "a rectangle past the edge";
    EXPECT_EQ(gop.SetMode(&gop, 4), EFI_UNSUPPORTED);

    const std::string shot = testing::TempDir() + "screen.ppm";
    ASSERT_TRUE(machine.Screen().SaveScreenshot(shot));
    std::ifstream saved(shot, std::ios::binary);
    const std::string header = "P6\n1920 1080\n255\n";
    // Just enough of the file to end with pixel (10, 20): 20 full rows and 11 pixels are 38'411
    // pixels, at 3 bytes each, after the header.
    std::string bytes(header.size() + 3 * (20 * 1920 + 11), '\0');
    saved.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    // The length is given because the bytes contain nulls, at which a plain C string would end.
    EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\xFF\0\0", 3)) << "the red square, red first";
    std::remove(shot.c_str());
}

TEST(TextConsole, ShowsWhatWasWrittenAndScrollsAtTheBottom)
{
    Machine machine;
    machine.Attach();
    EfiSimpleTextOutputProtocol& out = *machine.SystemTable().conOut;
    out.SetAttribute(&out, TextAttribute(TextColor::Yellow, TextColor::Blue));
    out.OutputString(&out, u"Press F2 to enter setup\r\nsecond line");
    EXPECT_TRUE(machine.Shows(u"enter setup"));
    EXPECT_EQ(machine.Text().Row(1), u"second line");
    // The background sits in the upper four bits: blue is 1 and yellow 0xE, which gives 0x1E.
    EXPECT_EQ(machine.Text().AttributeAt(0, 0), 0x1Eu);
    // Character cells are 8 pixels wide. Column 1 holds the r of Press, while column 30 lies
    // beyond the 23 characters of the line and shows bare background.
    EXPECT_NE(machine.Screen().Pixel(8 * 1 + 3, 7), machine.Screen().Pixel(8 * 30 + 3, 7))
        << "the text is drawn on the display as well";

    // The cursor starts in row 1, and 30 line breaks would take it to row 31. The last row is 24,
    // so the text scrolls up seven rows and the first line leaves the screen, though not the
    // transcript.
    for (int i = 0; i < 30; ++i)
        out.OutputString(&out, u"\r\nmore");
    EXPECT_FALSE(machine.Shows(u"enter setup"));
    EXPECT_NE(machine.Text().Transcript().find(u"enter setup"), std::u16string::npos);
    EXPECT_EQ(machine.Text().Row(24), u"more");

    usize columns = 0;
    usize rows = 0;
    EXPECT_EQ(out.QueryMode(&out, 0, &columns, &rows), EFI_SUCCESS);
    EXPECT_EQ(columns, 80u);
    EXPECT_EQ(rows, 25u);
    // Columns run from 0 to 79, so 80 is the first one refused.
    EXPECT_EQ(out.SetCursorPosition(&out, 80, 0), EFI_UNSUPPORTED);
}

// A boot that echoes the keys it reads, until Escape.
EFI_STATUS EFIAPI EchoKeys(EfiHandle, EfiSystemTable* systemTable)
{
    void* interface = nullptr;
    systemTable->bootServices->HandleProtocol(systemTable->consoleInHandle, &EfiSimpleTextInputExProtocol::Id,
                                              &interface);
    auto* in = static_cast<EfiSimpleTextInputExProtocol*>(interface);
    EfiSimpleTextOutputProtocol* out = systemTable->conOut;
    for (;;) {
        usize index;
        // The entry sleeps here, and control goes back to the test until a key is pressed.
        systemTable->bootServices->WaitForEvent(1, &in->waitForKeyEx, &index);
        EfiKeyData key;
        // One wake-up can stand for several keys, so the queue is emptied before the next wait.
        while (in->ReadKeyStrokeEx(in, &key) == EFI_SUCCESS) {
            if (key.key.scanCode == ScanCode::Escape)
                return EFI_SUCCESS;
            const bool ctrl = Has(key.keyState.keyShiftState, KeyShiftState::LeftControl);
            // With Ctrl, the c key gives "^c". Without it the second element is a null, which ends
            // the string after the character.
            const char16_t text[] = {ctrl ? u'^' : key.key.unicodeChar, ctrl ? key.key.unicodeChar : u'\0', 0};
            out->OutputString(out, text);
        }
    }
}

TEST(Keyboard, PressedKeysWakeTheWaitAndArriveInOrder)
{
    Machine machine;
    machine.Boot(EchoKeys);
    EXPECT_TRUE(machine.Running());
    // Type and Press let the sleeping entry handle the keys before they return, so the echoed row
    // can be checked without advancing the clock.
    machine.Type(u"ab");
    machine.Press(Ctrl(u'c'));
    EXPECT_EQ(machine.Text().Row(0), u"ab^c");
    machine.Press(Escape);
    EXPECT_EQ(machine.EntryStatus(), EFI_SUCCESS);
}

// A key notification receives just the key and no context pointer, so the count has to live
// outside the test.
constinit int hotkeys = 0;

EFI_STATUS EFIAPI CountHotkey(EfiKeyData*)
{
    ++hotkeys;
    return EFI_SUCCESS;
}

TEST(Keyboard, KeyNotificationsRunForTheirKeyOnly)
{
    Machine machine;
    machine.Attach();
    void* interface = nullptr;
    machine.SystemTable().bootServices->HandleProtocol(machine.SystemTable().consoleInHandle,
                                                       &EfiSimpleTextInputExProtocol::Id, &interface);
    auto* in = static_cast<EfiSimpleTextInputExProtocol*>(interface);
    hotkeys = 0;
    EfiKeyData f2{{ScanCode::F2, 0}, {}};
    void* handle = nullptr;
    ASSERT_EQ(in->RegisterKeyNotify(in, &f2, CountHotkey, &handle), EFI_SUCCESS);
    // F1 does not match. F2 matches with and without shift, which makes two calls.
    machine.Press({F1, F2, Shift(F2)});
    EXPECT_EQ(hotkeys, 2) << "a registration without a shift state takes any";
    EXPECT_EQ(in->UnregisterKeyNotify(in, handle), EFI_SUCCESS);
    machine.Press(F2);
    EXPECT_EQ(hotkeys, 2);
    EfiKeyData key;
    // Empties the queue of the earlier presses, so that the checks below speak of the lone shift
    // alone.
    while (in->ReadKeyStrokeEx(in, &key) == EFI_SUCCESS) {
    }
    EXPECT_EQ(in->ReadKeyStrokeEx(in, &key), EFI_NOT_READY);

    // A lone shift is a key only for whoever asks for such keys.
    const hosted::Key shift{ScanCode::Null, 0, KeyShiftState::LeftShift};
    machine.Press(shift);
    EXPECT_EQ(in->ReadKeyStrokeEx(in, &key), EFI_NOT_READY);
    KeyToggleState exposed = KeyToggleState::Valid | KeyToggleState::KeyStateExposed;
    ASSERT_EQ(in->SetState(in, &exposed), EFI_SUCCESS);
    // Pressed again because the first press was never delivered as a key. With the exposed state
    // set, the same press can be read.
    machine.Press(shift);
    ASSERT_EQ(in->ReadKeyStrokeEx(in, &key), EFI_SUCCESS);
    EXPECT_TRUE(Has(key.keyState.keyShiftState, KeyShiftState::LeftShift));
}

}  // namespace

namespace {

TEST(Pointers, TheMouseReportsTheMovementSinceItWasLastRead)
{
    Machine machine({.mouse = true});
    machine.Attach();
    void* interface = nullptr;
    ASSERT_EQ(machine.SystemTable().bootServices->LocateProtocol(&EfiSimplePointerProtocol::Id, nullptr, &interface),
              EFI_SUCCESS);
    auto* mouse = static_cast<EfiSimplePointerProtocol*>(interface);
    EfiSimplePointerState state{};
    // Nothing has moved yet, so there is no state to report.
    EXPECT_EQ(mouse->GetState(mouse, &state), EFI_NOT_READY);
    machine.MoveMouse(3, -2);
    // Movement adds up until it is read: 3 + 1 across and -2 + 0 down. The button is pressed with
    // the second move. Reading the state clears it, so the next read is not ready again.
    machine.MoveMouse(1, 0, true);
    EXPECT_EQ(machine.SystemTable().bootServices->CheckEvent(mouse->waitForInput), EFI_SUCCESS);
    ASSERT_EQ(mouse->GetState(mouse, &state), EFI_SUCCESS);
    EXPECT_EQ(state.relativeMovementX, 4);
    EXPECT_EQ(state.relativeMovementY, -2);
    EXPECT_TRUE(state.leftButton);
    EXPECT_EQ(mouse->GetState(mouse, &state), EFI_NOT_READY);
}

// Without the mouse option neither the relative nor the absolute pointer protocol is installed, so
// code that looks for one must cope with EFI_NOT_FOUND.
TEST(Pointers, ByDefaultThereIsNone)
{
    Machine machine;
    machine.Attach();
    void* interface = nullptr;
    EXPECT_EQ(machine.SystemTable().bootServices->LocateProtocol(&EfiSimplePointerProtocol::Id, nullptr, &interface),
              EFI_NOT_FOUND);
    EXPECT_EQ(machine.SystemTable().bootServices->LocateProtocol(&EfiAbsolutePointerProtocol::Id, nullptr, &interface),
              EFI_NOT_FOUND);
}

}  // namespace

namespace {

// Goes from the graphics output to the PCI device that carries it by way of the output's device
// path, then reads the monitor's EDID from that device's memory.
TEST(DisplayAdapter, ShowsTheMonitorsEdidInItsThirdBar)
{
    Machine machine({.monitorWidth = 1920, .monitorHeight = 1080});
    machine.Attach();
    EfiBootServices& bs = *machine.SystemTable().bootServices;
    EfiHandle* outputs = nullptr;
    usize count = 0;
    ASSERT_EQ(bs.LocateHandleBuffer(SearchType::ByProtocol, &EfiGraphicsOutputProtocol::Id, nullptr, &count, &outputs),
              EFI_SUCCESS);
    void* path = nullptr;
    bs.HandleProtocol(outputs[0], &EfiDevicePath::Id, &path);
    // Frees just the array of handles. The path belongs to the handle's protocol and stays usable.
    bs.FreePool(outputs);
    const EfiDevicePath* rest = static_cast<const EfiDevicePath*>(path);
    EfiHandle adapter = nullptr;
    // Finds the handle with PCI I/O whose path is the longest leading part of the output's path.
    // The call moves the pointer on to what remains, so it gets a variable of its own.
    ASSERT_EQ(bs.LocateDevicePath(&EfiPciIoProtocol::Id, &rest, &adapter), EFI_SUCCESS);
    void* interface = nullptr;
    bs.HandleProtocol(adapter, &EfiPciIoProtocol::Id, &interface);
    auto* pci = static_cast<EfiPciIoProtocol*>(interface);
    std::array<u8, 128> edid{};
    // Bars count from zero, so index 2 is the third. 32 reads of 4 bytes fill the 128-byte block.
    ASSERT_EQ(pci->Mem.Read(pci, PciIoWidth::Uint32, 2, 0, 32, edid.data()), EFI_SUCCESS);
    EXPECT_EQ(std::vector<u8>(edid.begin(), edid.begin() + 8),
              (std::vector<u8>{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
    // The u8 start value keeps the sum in one byte, so it wraps at 256 just as the EDID checksum
    // requires.
    EXPECT_EQ(std::accumulate(edid.begin(), edid.end(), u8{0}), 0) << "the block sums to zero";
    // The first detailed timing: 1920 across, 1080 down.
    EXPECT_EQ(edid[56] | (edid[58] >> 4) << 8, 1920);
    // The low eight bits and the upper four are stored apart: 1080 is 0x438, so byte 59 holds 0x38
    // and the top half of byte 61 holds 4.
    EXPECT_EQ(edid[59] | (edid[61] >> 4) << 8, 1080);
}

}  // namespace
