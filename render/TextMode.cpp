#include "render/TextMode.h"

#include <cstring>

#include "SetupVariable.h"
#include "core/support/Firmware.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "uefi/SimpleTextOut.h"

namespace {

constexpr NvVariable SetupSettings{u"Setup", SetupVariableGuid};

// The platform's text-output driver keeps, right behind its protocol's function table, a signature and, 24 bytes
// after it, a pointer to its table of modes: packed 25-byte records with the mode number and the pixel size.
constexpr u32 PlatformConsoleSignature = 'H' | ('S' << 8) | ('D' << 16) | (u32('T') << 24);
constexpr usize SignatureOffset = sizeof(EfiSimpleTextOutputProtocol);
constexpr usize ModeTableOffset = SignatureOffset + 24;
constexpr usize ModeRecordSize = 25;
constexpr usize ModeNumberOffset = 0;
constexpr usize ModeWidthOffset = 12;
constexpr usize ModeHeightOffset = 16;

template <typename T>
T ReadAt(const u8* base, usize offset)
{
    T value;
    std::memcpy(&value, base + offset, sizeof(T));
    return value;
}

i32 MaxMode()
{
    const EfiSimpleTextOutputProtocol* out = SystemTable().conOut;
    return out && out->mode ? out->mode->maxMode : 0;
}

// The last text output of the platform's own driver, whose signature follows its function table.
const u8* FindPlatformConsole()
{
    const u8* found = nullptr;
    for (const EfiHandle handle : HandlesWith<EfiSimpleTextOutputProtocol>()) {
        const auto* instance = reinterpret_cast<const u8*>(FindProtocol<EfiSimpleTextOutputProtocol>(handle));
        if (instance && ReadAt<u32>(instance, SignatureOffset) == PlatformConsoleSignature)
            found = instance;
    }
    return found;
}

// The first mode of the platform console's table that fills a 1920-wide screen.
i32 FindFullHdMode()
{
    const u8* console = FindPlatformConsole();
    if (!console)
        return -1;
    const auto* table = ReadAt<const u8*>(console, ModeTableOffset);
    if (!table)
        return -1;
    for (i32 index = 0; index < MaxMode(); ++index) {
        const u8* record = table + usize(index) * ModeRecordSize;
        const u32 width = ReadAt<u32>(record, ModeWidthOffset);
        const u32 height = ReadAt<u32>(record, ModeHeightOffset);
        if (width == 1920 && (height == 1080 || height == 1200))
            return i32(ReadAt<u32>(record, ModeNumberOffset));
    }
    return -1;
}

bool WantsFullHdConsole()
{
    const auto settings = ReadVariableRecord<SetupVariable>(SetupSettings);
    return settings && (*settings)->highResolutionConsole != 0;
}

// Mode 0 is the 80 x 25 mode of every console, so it never counts as found.
bool UsableMode(i32 mode)
{
    return mode > 0 && mode < MaxMode();
}

}  // namespace

i32 FindTextMode(usize columns, usize rows)
{
    EfiSimpleTextOutputProtocol* out = SystemTable().conOut;
    for (i32 mode = 0; out && mode < MaxMode(); ++mode) {
        usize modeColumns = 0;
        usize modeRows = 0;
        if (Succeeded(out->QueryMode(out, usize(mode), &modeColumns, &modeRows)) && modeColumns == columns &&
            modeRows == rows)
            return mode;
    }
    return -1;
}

i32 ChooseTextMode(usize rows, usize columns)
{
    if (WantsFullHdConsole()) {
        if (const i32 mode = FindFullHdMode(); mode >= 0)
            return mode;
    }
    for (const auto& [wantedColumns, wantedRows] : {std::pair{columns, rows}, {usize(100), usize(31)}}) {
        if (const i32 mode = FindTextMode(wantedColumns, wantedRows); UsableMode(mode))
            return mode;
    }
    const i32 standard = FindTextMode(80, 25);
    return UsableMode(standard) ? standard : 0;
}
