// A boot program that returns, as a shell or a tool does when its user leaves it: it says on the debug console that
// it ran, writes over the screen in text, and gives the machine back to the boot manager. The emulated tests boot it
// to see that what started it (the boot menu, the boot order) comes back whole afterwards.
#include "uefi/BootServices.h"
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

extern "C" EFI_STATUS EFIAPI ReturningLoaderEntry(EfiHandle, EfiSystemTable* systemTable)
{
    Log("returning-loader: started\n");
    if (EfiSimpleTextOutputProtocol* out = systemTable->conOut) {
        out->SetAttribute(out, 0x1F);
        out->ClearScreen(out);
        out->OutputString(out, u"Torvex test tool\r\n\r\nDone; back to the firmware.\r\n");
    }
    // Long enough for the screen to show the program's own text before the firmware draws again.
    systemTable->bootServices->Stall(500'000);
    Log("returning-loader: returning\n");
    return EFI_SUCCESS;
}
