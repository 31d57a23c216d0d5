#include "post/PostServices.h"

#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "core/support/TextColumns.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "uefi/SimpleTextOut.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/PopupList.h"

namespace {

constexpr u8 ContinueMode = 1;
constexpr usize BorderWidth = 2;

bool HasTextOutput()
{
    return SystemTable().conOut != nullptr;
}

EFI_STATUS PrintMessage(const char16_t* text, bool lineMode)
{
    if (!Post().postMessagesOn)
        return EFI_UNSUPPORTED;
    if (!HasTextOutput())
        return EFI_NOT_READY;
    PrintPostMessage(text ? StringView(text) : StringView(), lineMode);
    return EFI_SUCCESS;
}

// The logo screen is up while quiet boot holds it and a display is known.
EfiGraphicsOutputProtocol* LogoScreenDisplay()
{
    const PostScreenState& screen = PostScreen();
    return screen.quietBoot ? screen.display : nullptr;
}

void FillScreenRect(usize x, usize y, usize width, usize height, EfiGraphicsOutputBltPixel pixel)
{
    EfiGraphicsOutputProtocol* display = LogoScreenDisplay();
    if (!display || width == 0 || height == 0)
        return;
    display->Blt(display, &pixel, BltOperation::VideoFill, 0, 0, x, y, width, height, 0);
}

void DrawPostProgressBar()
{
    PostProgressBarState& bar = PostProgressBar();
    bar.filledWidth += bar.stepWidth;
    if (!bar.shown || bar.filledWidth > bar.width)
        return;
    FillScreenRect(bar.x, bar.y, bar.width, bar.height, bar.background);
    FillScreenRect(bar.x, bar.y, bar.filledWidth, bar.height, bar.fill);
    if (bar.height < BorderWidth || bar.width < BorderWidth)
        return;
    FillScreenRect(bar.x, bar.y, bar.width, BorderWidth, bar.border);
    FillScreenRect(bar.x, bar.y + bar.height - BorderWidth, bar.width, BorderWidth, bar.border);
    FillScreenRect(bar.x, bar.y, BorderWidth, bar.height, bar.border);
    FillScreenRect(bar.x + bar.width - BorderWidth, bar.y, BorderWidth, bar.height, bar.border);
}

}  // namespace

PostProgressBarState& PostProgressBar()
{
    static constinit PostProgressBarState bar;
    return bar;
}

void ShowPostProgressBar()
{
    PostProgressBarState& bar = PostProgressBar();
    bar.shown = true;
    if (bar.configured)
        DrawPostProgressBar();
}

EFI_STATUS EFIAPI PrintPostMessageLine(const char16_t* text)
{
    return PrintMessage(text, true);
}

EFI_STATUS EFIAPI PrintPostMessageLineEx(const char16_t* text, u8 mode)
{
    if (!Post().postMessagesOn)
        return EFI_UNSUPPORTED;
    if (!HasTextOutput())
        return EFI_NOT_READY;
    if (mode != ContinueMode)
        return EFI_UNSUPPORTED;
    return PrintMessage(text, false);
}

EFI_STATUS EFIAPI DrawPostString(const char16_t* text, usize x, usize y, u32 placement, u32 foreground, u32 background)
{
    if (!HasTextOutput())
        return EFI_NOT_READY;
    EfiGraphicsOutputProtocol* display = LocateGopWithDevicePath();
    if (Failed(LocateHiiProtocols()) || !display || !LogoScreenDisplay())
        return EFI_UNSUPPORTED;
    if (!text || !*text)
        return EFI_SUCCESS;
    const auto bitmap = RenderStringToBitmap(String(text), foreground, background);
    if (!bitmap)
        return bitmap.error();
    // Our pixels are 0x00RRGGBB, which is the display's blue, green, red, reserved in memory. The bitmap is one line of
    // the font service's, which need not be as high as the firmware's own font.
    BltAtPosition(reinterpret_cast<const EfiGraphicsOutputBltPixel*>(bitmap->pixels.data()),
                  {.placement = static_cast<Placement>(placement), .x = x, .y = y}, bitmap->width,
                  std::min<usize>(bitmap->height, FirmwareFontHeight), bitmap->width);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SwitchLogoToTextScreen()
{
    if (!Post().postMessagesOn)
        return EFI_UNSUPPORTED;
    SignalProtocolEvent(Events::TextPostScreen);
    if (!LogoScreenDisplay() || !LocateGopWithDevicePath())
        return EFI_UNSUPPORTED;
    PostScreen().quietBoot = false;
    ClearLogoScreen();
    MarkShadowRowsDirty(0, TextSize().rows - 1);
    SwitchToTextPostScreen();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetPostCursor(usize column, usize row)
{
    const TextScreenSize size = TextSize();
    if (column >= size.columns || row >= size.rows)
        return EFI_UNSUPPORTED;
    PostMessageArea& messages = ShadowScreen().messages;
    messages.cursorColumn = column;
    messages.cursorRow = row;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetPostCursor(usize* column, usize* row)
{
    if (!column || !row)
        return EFI_INVALID_PARAMETER;
    const TextScreenSize size = TextSize();
    const PostMessageArea& messages = ShadowScreen().messages;
    *column = std::min(messages.cursorColumn, size.columns - 1);
    *row = std::min(messages.cursorRow, size.rows - 1);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ConfigurePostProgressBar(usize x, usize y, usize width, usize height, usize steps)
{
    if (steps == 0)
        return EFI_UNSUPPORTED;
    constexpr EfiGraphicsOutputBltPixel LightGrey{.blue = 0xC0, .green = 0xC0, .red = 0xC0, .reserved = 0};
    PostProgressBarState& bar = PostProgressBar();
    bar.background = {};
    bar.border = LightGrey;
    bar.fill = LightGrey;
    bar.stepWidth = width / steps;
    bar.width = bar.stepWidth * steps;
    bar.x = x;
    bar.y = y;
    bar.height = height;
    bar.shown = false;
    bar.configured = true;
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI StepPostProgressBar()
{
    if (PostProgressBar().configured)
        DrawPostProgressBar();
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI ShowPostMessageBox(const char16_t* title, const char16_t* message, u8 type, u8* result)
{
    if (!HasTextOutput())
        return EFI_NOT_READY;
    const bool textScreen = Post().state.load() == PostState::TextScreen;
    if (textScreen)
        SavePostScreenImage();
    const EFI_STATUS status = ShowMessageBox(title ? title : u"", message ? message : u"", type, result);
    if (textScreen)
        RestorePostScreenImage();
    return status;
}

EFI_STATUS EFIAPI ShowPostInfoBox(const char16_t* title, const char16_t* message, usize seconds, EfiEvent* closeTimer)
{
    if (!HasTextOutput())
        return EFI_NOT_READY;
    return ShowTimedInfoBox(title, message, seconds, closeTimer);
}

EFI_STATUS EFIAPI RunPostPopupList(HiiHandle package, StringId title, usize, const void* items, u16 count,
                                   u16* selection)
{
    if (!HasTextOutput() || Post().state.load() < PostState::WaitingForKeys)
        return EFI_NOT_READY;
    return RunPopupList(package, title, static_cast<const PopupItem*>(items), count, selection);
}

EFI_STATUS EFIAPI ShowPostMessageBoxEx(const char16_t* title, const char16_t* message, const char16_t* legend,
                                       u32 style, u8 type, const StringId* options, u16 optionCount, const void* keys,
                                       u16 keyCount, u8* result, void* pressedKey)
{
    if (!HasTextOutput())
        return EFI_NOT_READY;
    return ShowMessageBoxEx(title, message, legend, style, type, options, optionCount,
                            static_cast<const KeyBinding*>(keys), keyCount, result,
                            static_cast<KeyBinding*>(pressedKey));
}

EFI_STATUS EFIAPI ShowPostProgressBox(u8 action, const char16_t* title, const char16_t* message, usize legendOrValue,
                                      usize percent, void** box, void* pressedKey)
{
    if (!HasTextOutput())
        return EFI_NOT_READY;
    return ShowProgressBox(action, title, message, legendOrValue, percent, reinterpret_cast<MessageBoxWindow**>(box),
                           static_cast<KeyBinding*>(pressedKey));
}

EFI_STATUS EFIAPI SetPostMessageAttribute(u8 attribute)
{
    ShadowScreen().messages.attribute = attribute;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetPostMessageAttribute(u8* attribute)
{
    if (!attribute)
        return EFI_INVALID_PARAMETER;
    *attribute = ShadowScreen().messages.attribute;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ReservedPostService()
{
    return HasTextOutput() ? EFI_UNSUPPORTED : EFI_NOT_READY;
}
