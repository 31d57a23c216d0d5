// Putting the POST screen up: the logo or the text screen, and the sign-on line that the text screen opens with.
#include "PostServicesProtocol.h"
#include "core/setup/BrowserActions.h"
#include "core/setup/DefaultHooks.h"
#include "core/support/ByteReader.h"
#include "core/support/Firmware.h"
#include "core/support/FirmwareVolume.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/support/Languages.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "core/support/TitleStrings.h"
#include "core/variables/VariableCache.h"
#include "post/BgrtTable.h"
#include "post/PostScreen.h"
#include "post/PostServices.h"
#include "post/TextShadowScreen.h"
#include "render/Pointer.h"
#include "strings/Common.h"
#include "uefi/SimpleTextOut.h"

namespace {

// The board's sign-on record: a freeform section of this file, behind this subtype.
constexpr Guid SignOnFile = "A59A0056-3341-44B5-9C9C-6D76F7673817"_guid;
constexpr Guid SignOnSubtype = "2EBE0275-6458-4AF9-91ED-D3F4EDB100AA"_guid;
// The image at the top of the text POST screen.
constexpr Guid TextScreenImageFile = "63819805-67BB-46EF-AA8D-1524A19A01E4"_guid;

constexpr std::string_view SignOnSignature = "$SGN$";
constexpr u8 SignOnMinimumVersion = 2;
constexpr usize SignOnTextOffset = 8;

// The cells of the text POST screen, in pixels of the graphics screen under it.
constexpr usize CellWidth = 8;
constexpr usize CellHeight = 19;

// The record comes from the board's flash, which the operating system may have rewritten: a text without its end
// within the section is none.
std::optional<std::string_view> ReadNulTerminated(Bytes data, usize& offset)
{
    if (offset >= data.size())
        return std::nullopt;
    const Bytes rest = data.subspan(offset);
    const auto end = std::ranges::find(rest, u8{0});
    if (end == rest.end())
        return std::nullopt;
    const usize length = static_cast<usize>(end - rest.begin());
    offset += length + 1;
    return std::string_view(reinterpret_cast<const char*>(rest.data()), length);
}

String FormatSignOn(StringView format)
{
    return FormatString(format.size() + 10, format, MajorVersion, MinorVersion, BuildNumber, BuildYear);
}

// The console's current mode; 24 x 80 when it cannot say.
TextScreenSize CurrentTextMode(EfiSimpleTextOutputProtocol& out)
{
    TextScreenSize mode{.rows = 24, .columns = 80};
    if (Failed(out.QueryMode(&out, static_cast<usize>(out.mode->mode), &mode.columns, &mode.rows)))
        return {.rows = 24, .columns = 80};
    return mode;
}

bool SmallerInBoth(const TextScreenSize& a, const TextScreenSize& b)
{
    return a.rows < b.rows && a.columns < b.columns;
}

// The image above the text POST screen's messages; the messages start below it, in rows of text.
usize DrawTextScreenImage(const TextScreenSize& mode)
{
    if (!LocateGopWithDevicePath())
        return 0;
    auto image = ReadRawSectionFromAnyFv(TextScreenImageFile);
    if (!image)
        return 0;
    usize width = 0;
    usize height = 0;
    GetScreenResolution(width, height);
    const usize areaWidth = mode.columns * CellWidth;
    const usize areaHeight = mode.rows * CellHeight;
    const usize x = width > areaWidth ? (width - areaWidth) / 2 : 0;
    const usize y = height > areaHeight ? (height - areaHeight) / 2 : 0;
    HidePointer();
    const auto drawn = DrawImageAtPosition(*image, {Placement::TopLeft, x, y}, false);
    InvalidateBgrt();
    return drawn ? (drawn->height + CellHeight - 1) / CellHeight : 0;
}

}  // namespace

std::vector<String> SignOnLines()
{
    std::vector<String> lines;
    const auto section = ReadFreeformSectionFromAnyFv(SignOnFile, SignOnSubtype);
    if (!section) {
        lines.push_back(FormatSignOn(LoadConsoleString(Str::VersionLine)));
        return lines;
    }
    const Bytes record = section->AsBytes();
    const auto signature = Slice(record, 0, SignOnSignature.size());
    const auto version = ReadAt<u8>(record, SignOnSignature.size());
    if (!signature || CompareBytes(*signature, ElementBytes(SignOnSignature)) != 0 || !version ||
        *version < SignOnMinimumVersion)
        return lines;
    usize offset = SignOnTextOffset;
    const auto format = ReadNulTerminated(record, offset);
    if (!format)
        return lines;
    lines.push_back(FormatSignOn(AsciiToUnicode(*format)));
    if (const auto second = ReadNulTerminated(record, offset))
        lines.push_back(AsciiToUnicode(*second));
    return lines;
}

void InitPostScreen()
{
    PostScreenState& screen = PostScreen();
    screen = {};
    screen.initialized = true;
    screen.screenMode = FindProtocol<ConsoleScreenModeProtocol>();
    BuildLanguageList();
    if (const auto record = ReadPasswordVariable(); record && record->size() >= PasswordRecordSize)
        screen.quietBoot = (*record)[PasswordRecordSize - 1] != 0;

    if (EfiSimpleTextOutputProtocol* out = SystemTable().conOut) {
        // A console smaller than the text screen that we want makes it narrower; a larger one is switched to it.
        const TextScreenSize mode = CurrentTextMode(*out);
        const TextScreenSize wanted = TextSize();
        if (SmallerInBoth(mode, wanted)) {
            ShrinkShadowScreenWidth(mode.columns);
            SetTextSize(mode.rows, mode.columns);
        } else if (SmallerInBoth(wanted, mode) && !screen.quietBoot) {
            SetConsoleTextMode();
        }
    }
    for (const String& line : SignOnLines())
        PrintPostMessage(line, true);

    if (LocateGopWithDevicePath() && screen.quietBoot) {
        Post().state = PostState::LogoScreen;
        SetConsoleScreenMode(ScreenMode::Graphics);
        CallHook(HookDrawPostLogo, DefaultDrawPostLogo);
        ShowPostProgressBar();
    }

    if (!SystemTable().conOut)
        return;
    if (!screen.quietBoot || !screen.display) {
        ClearLogoScreen();
        SwitchToTextPostScreen();
    }
    CallHook(HookPostScreenDone);
}

void SwitchToTextPostScreen()
{
    EfiSimpleTextOutputProtocol* out = SystemTable().conOut;
    if (!out)
        return;
    PostScreenState& screen = PostScreen();
    screen.quietBoot = false;
    PostState state = Post().state.load();
    // The boot menu and the boot keep their states.
    while (state < PostState::BootMenu && !Post().state.compare_exchange_weak(state, PostState::TextScreen)) {
    }
    SetConsoleScreenMode(ScreenMode::Text);
    if (SmallerInBoth(TextSize(), CurrentTextMode(*out)))
        SetConsoleTextMode();
    const TextScreenSize mode = TextSize();
    out->EnableCursor(out, false);
    out->SetAttribute(out, PlainTextAttribute);
    out->ClearScreen(out);
    if (state >= PostState::BootMenu) {
        InvalidateBgrt();
        return;
    }
    StartPostMessageArea(DrawTextScreenImage(mode));
    RepaintTextScreen();
    CallHook(HookTextPostScreen);
    ShowPointer();
}

void RepaintTextScreen()
{
    TextShadowScreen& shadow = ShadowScreen();
    if (shadow.onScreen)
        *shadow.onScreen = {};
    MarkShadowRowsDirty(0, TextSize().rows - 1);
    FlushShadowScreen();
}
