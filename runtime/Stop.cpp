#include "runtime/Stop.h"

#include "core/support/Firmware.h"
#include "uefi/SimpleTextOut.h"

namespace {

void Say(EfiSimpleTextOutputProtocol& console, const char* text)
{
    // Small pieces, because the memory may be what ran out and the stack is small.
    char16_t piece[64];
    while (*text) {
        usize length = 0;
        while (text[length] && length < std::size(piece) - 1) {
            piece[length] = static_cast<u8>(text[length]);
            ++length;
        }
        piece[length] = u'\0';
        console.OutputString(&console, piece);
        text += length;
    }
}

}  // namespace

void Stop(const char16_t* reason, const char* detail)
{
    if (EfiSimpleTextOutputProtocol* console = SystemTable().conOut) {
        console->OutputString(console, u"\r\nThe machine has stopped: ");
        console->OutputString(console, reason);
        if (detail) {
            console->OutputString(console, u" (");
            Say(*console, detail);
            console->OutputString(console, u")");
        }
        console->OutputString(console, u".\r\n");
    }
    // With interrupts off no timer callback of ours or of the firmware's runs any more, and the message stays.
    for (;;)
        __asm__ volatile("cli; hlt");
}
