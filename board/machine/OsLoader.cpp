// The operating system of the emulated machine's system disk: a loader that only says that it was booted, on the
// screen and on the debug console, and then keeps the machine as it is. Tests and people watching ./run can tell
// from it that the firmware got as far as booting the disk.
#include "uefi/SimpleTextOut.h"
#include "uefi/SystemTable.h"

namespace {

constexpr u16 DebugConsolePort = 0x402;

void Log(const char* text)
{
    for (; *text; ++text)
        __asm__ volatile("outb %0, %1" : : "a"(*text), "Nd"(DebugConsolePort));
}

}  // namespace

extern "C" EFI_STATUS EFIAPI OsLoaderEntry(EfiHandle, EfiSystemTable* systemTable)
{
    Log("os-loader: the system disk was booted\n");
    if (EfiSimpleTextOutputProtocol* out = systemTable->conOut) {
        out->SetAttribute(out, 0x0F);
        out->ClearScreen(out);
        out->OutputString(out, u"Torvex test system\r\n\r\nThe system disk was booted.\r\n");
    }
    for (;;)
        __asm__ volatile("hlt");
}
