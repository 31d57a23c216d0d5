// The operating system of the emulated machine's system disk: a loader that only says that it was booted, on the
// screen and on the debug console, and then keeps the machine as it is. Tests and people watching ./run can tell
// from it that the firmware got as far as booting the disk. Before it writes on the screen it reports the ACPI boot
// graphics tables that it finds, as an operating system that keeps the logo would read them, and the optional data
// of the option that started it.
#include "uefi/BootServices.h"
#include "uefi/GraphicsOutput.h"
#include "uefi/LoadedImage.h"
#include "uefi/SimpleTextOut.h"
#include "uefi/SystemTable.h"

namespace {

constexpr u16 DebugConsolePort = 0x402;
constexpr Guid Acpi20Table = "8868E871-E4F1-11D3-BC22-0080C73C8881"_guid;
// The widest picture that is compared, one row at a time, on the stack.
constexpr u32 MaxWidth = 1920;

void Log(const char* text)
{
    for (; *text; ++text)
        __asm__ volatile("outb %0, %1" : : "a"(*text), "Nd"(DebugConsolePort));
}

void LogNumber(u64 value)
{
    char digits[21];
    char* at = digits + sizeof(digits) - 1;
    *at = '\0';
    do {
        *--at = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Log(at);
}

template <typename T>
T Read(const u8* at)
{
    T value;
    __builtin_memcpy(&value, at, sizeof(T));
    return value;
}

bool SameBytes(const u8* a, const char* b, usize count)
{
    for (usize i = 0; i < count; ++i)
        if (a[i] != static_cast<u8>(b[i]))
            return false;
    return true;
}

// Whether the 24-bit bitmap equals what the screen shows at the table's place.
bool PictureIsOnScreen(EfiSystemTable& system, const u8* bmp, u32 x, u32 y)
{
    EfiGraphicsOutputProtocol* display = nullptr;
    if (system.bootServices->LocateProtocol(&EfiGraphicsOutputProtocol::Id, nullptr,
                                            reinterpret_cast<void**>(&display)) != EFI_SUCCESS ||
        !bmp || bmp[0] != 'B' || bmp[1] != 'M' || Read<u16>(bmp + 28) != 24)
        return false;
    const u32 width = Read<u32>(bmp + 18);
    const i32 height = Read<i32>(bmp + 22);
    const u32 offset = Read<u32>(bmp + 10);
    const u32 rowSize = (width * 3 + 3) & ~3u;
    if (width == 0 || height <= 0 || width > MaxWidth)
        return false;
    EfiGraphicsOutputBltPixel row[MaxWidth];
    for (i32 line = 0; line < height; ++line) {
        if (display->Blt(display, row, BltOperation::VideoToBltBuffer, x, y + line, 0, 0, width, 1, 0) != EFI_SUCCESS)
            return false;
        const u8* pixels = bmp + offset + rowSize * static_cast<u32>(height - 1 - line);
        for (u32 column = 0; column < width; ++column) {
            const u8* pixel = pixels + 3 * column;
            if (row[column].blue != pixel[0] || row[column].green != pixel[1] || row[column].red != pixel[2])
                return false;
        }
    }
    return true;
}

void ReportBootGraphicsTables(EfiSystemTable& system)
{
    const u8* rsdp = nullptr;
    for (usize i = 0; i < system.configurationTableCount; ++i)
        if (SameBytes(reinterpret_cast<const u8*>(&system.configurationTables[i].vendor),
                      reinterpret_cast<const char*>(&Acpi20Table), sizeof(Guid)))
            rsdp = static_cast<const u8*>(system.configurationTables[i].table);
    if (!rsdp) {
        Log("os-loader: no ACPI tables\n");
        return;
    }
    const auto* xsdt = reinterpret_cast<const u8*>(Read<u64>(rsdp + 24));
    const u32 entries = (Read<u32>(xsdt + 4) - 36) / 8;
    usize found = 0;
    for (u32 i = 0; i < entries; ++i) {
        const auto* table = reinterpret_cast<const u8*>(Read<u64>(xsdt + 36 + 8 * i));
        if (!SameBytes(table, "BGRT", 4))
            continue;
        ++found;
        const u32 length = Read<u32>(table + 4);
        u8 sum = 0;
        for (u32 at = 0; at < length; ++at)
            sum = static_cast<u8>(sum + table[at]);
        const u32 x = Read<u32>(table + 48);
        const u32 y = Read<u32>(table + 52);
        Log("os-loader: boot graphics table: checksum ");
        Log(sum == 0 ? "right" : "wrong");
        Log(", status ");
        LogNumber(table[38]);
        Log(", at ");
        LogNumber(x);
        Log(",");
        LogNumber(y);
        Log(", picture ");
        Log(PictureIsOnScreen(system, reinterpret_cast<const u8*>(Read<u64>(table + 40)), x, y) ? "on the screen"
                                                                                                : "not on the screen");
        Log("\n");
    }
    Log("os-loader: boot graphics tables: ");
    LogNumber(found);
    Log("\n");
}

// Which boot option the firmware says it started, as four hexadecimal digits, so that a test can tell the options
// apart.
void ReportBootCurrent(EfiSystemTable& system)
{
    u16 number = 0;
    usize size = sizeof(number);
    if (system.runtimeServices->GetVariable(u"BootCurrent", &GlobalVariableGuid, nullptr, &size, &number) !=
            EFI_SUCCESS ||
        size != sizeof(number)) {
        Log("os-loader: no BootCurrent\n");
        return;
    }
    char digits[] = "os-loader: BootCurrent 0000\n";
    for (int k = 0; k < 4; ++k)
        digits[23 + k] = "0123456789ABCDEF"[(number >> (12 - 4 * k)) & 0xF];
    Log(digits);
}

// The optional data of the boot option that started it, in hexadecimal (at most its first 32 bytes).
void ReportLoadOptions(EfiHandle image, EfiSystemTable& system)
{
    EfiLoadedImageProtocol* loaded = nullptr;
    if (system.bootServices->HandleProtocol(image, &EfiLoadedImageProtocol::Id, reinterpret_cast<void**>(&loaded)) !=
            EFI_SUCCESS ||
        !loaded || loaded->loadOptionsSize == 0 || !loaded->loadOptions) {
        Log("os-loader: no load options\n");
        return;
    }
    Log("os-loader: load options ");
    const auto* bytes = static_cast<const u8*>(loaded->loadOptions);
    for (u32 i = 0; i < loaded->loadOptionsSize && i < 32; ++i) {
        const char pair[] = {"0123456789ABCDEF"[bytes[i] >> 4], "0123456789ABCDEF"[bytes[i] & 0xF], '\0'};
        Log(pair);
    }
    Log("\n");
}

}  // namespace

extern "C" EFI_STATUS EFIAPI OsLoaderEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    Log("os-loader: the system disk was booted\n");
    ReportBootCurrent(*systemTable);
    ReportLoadOptions(image, *systemTable);
    ReportBootGraphicsTables(*systemTable);
    if (EfiSimpleTextOutputProtocol* out = systemTable->conOut) {
        out->SetAttribute(out, 0x0F);
        out->ClearScreen(out);
        out->OutputString(out, u"Torvex test system\r\n\r\nThe system disk was booted.\r\n");
    }
    for (;;)
        __asm__ volatile("hlt");
}
