// The widgets of every screen on the real firmware: buttons in each look, a scroll bar over a list of rows and two
// progress bars, on the setup screen's background with the theme of the build's volume. Down scrolls the list and
// Right moves the progress on, each drawn again as a loop of the screens draws them; test_widgets.py looks at it.
#include "board/EmbeddedVolume.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/Pool.h"
#include "render/GraphicsScreen.h"
#include "render/Layer.h"
#include "render/layout/LayoutTable.h"
#include "runtime/Hardware.h"
#include "tests/emulated/CheckSupport.h"
#include "uefi/DxeServices.h"
#include "uefi/SimpleTextIn.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ProgressBar.h"
#include "ui/widgets/ScrollBar.h"

namespace {

using check::AddThemeVolume;
using check::Say;

constexpr i16 Rows = 40;
constexpr i16 ShownRows = 10;

struct Widgets {
    std::array<std::unique_ptr<ButtonControl>, 5> buttons;
    std::unique_ptr<ScrollBarControl> scrollBar;
    std::array<std::unique_ptr<ProgressBarControl>, 2> progress;
};

EFI_STATUS MakeWidgets(Widgets& widgets)
{
    const LayoutTable& layout = *Graphics()->layout;
    const u16 width = layout.messageBox.buttonWidth;
    const u16 gap = 16;
    static constexpr std::array<const char16_t*, 4> Labels = {u"Normal", u"Focused", u"Selected", u"Disabled"};
    const std::array images = {layout.images.dialogButton, layout.images.dialogButtonFocused,
                               layout.images.dialogButtonSelected};
    u16 x = 40;
    for (usize k = 0; k < Labels.size(); ++k) {
        auto button = TRY(CreateButton(nullptr, x, 220, Labels[k]));
        button->SetDimensions(width, layout.button.height);
        button->SetImage(ButtonImageMode::ThreeStates, images);
        x = u16(x + button->width + gap);
        widgets.buttons[k] = std::move(button);
    }
    widgets.buttons[1]->SetFocus(true);
    widgets.buttons[2]->SetState(ButtonState::All, ButtonState::Selected);
    widgets.buttons[3]->SetState(ButtonState::All, ButtonState::Disabled);
    // A drawn box with a glyph, as the boxes of the board's tools have them.
    auto glyph = TRY(CreateButton(nullptr, x, 220));
    glyph->SetDimensions(layout.button.height, layout.button.height);
    glyph->SetFillColors(0x3F3F3F, 0xB2EFFF, 0x00FCFF, 0x260003, 0x14778A, 0x0C4652, 0x122730, 0xC8C8C8, 0xF0F0F0);
    TRY(glyph->SetImage(ButtonImageMode::DownArrow));
    widgets.buttons[4] = std::move(glyph);

    widgets.scrollBar = TRY(ScrollBarControl::Create());
    TRY(widgets.scrollBar->Initialize(nullptr));
    widgets.scrollBar->SetPosition(u16(x + 3 * layout.button.height), 220);
    widgets.scrollBar->SetDimensions(layout.popup.scrollBarWidth, 300);
    widgets.scrollBar->firstVisible = 0;
    widgets.scrollBar->lastVisible = ShownRows - 1;
    widgets.scrollBar->total = Rows;

    const u16 barWidth = u16(3 * width);
    for (usize k = 0; k < widgets.progress.size(); ++k) {
        auto bar = TRY(TryMake<ProgressBarControl>());
        TRY(bar->Initialize(nullptr));
        bar->SetPosition(40, u16(320 + k * 2 * layout.messageBox.progressBarHeight));
        bar->SetDimensions(barWidth, layout.messageBox.progressBarHeight);
        bar->SetProgress(3, u32(k + 1));
        widgets.progress[k] = std::move(bar);
    }
    return EFI_SUCCESS;
}

void DrawWidgets(Widgets& widgets)
{
    // What the widgets left transparent shows the background as it is, not their pixels of the last turn.
    static_cast<void>(ShowBackgroundLayer());
    for (auto& button : widgets.buttons)
        static_cast<void>(button->Draw());
    static_cast<void>(widgets.scrollBar->Draw());
    for (auto& bar : widgets.progress)
        static_cast<void>(bar->Draw());
    FlushLayers();
}

}  // namespace

extern "C" EFI_STATUS EFIAPI WidgetCheckEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
    if (const EFI_STATUS added = AddThemeVolume(); Failed(added)) {
        Say("widgets: no volume: %r", added);
        return added;
    }
    if (const EFI_STATUS opened = OpenGraphicsScreen(); Failed(opened)) {
        Say("widgets: not opened: %r", opened);
        return opened;
    }
    Widgets widgets;
    if (const EFI_STATUS made = MakeWidgets(widgets); Failed(made)) {
        Say("widgets: not made: %r", made);
        return made;
    }
    DrawWidgets(widgets);
    const GraphicsContext& context = *Graphics();
    const Rect thumb = widgets.scrollBar->Thumb();
    Say("widgets: shown %dx%d thumb %d %d %d %d", context.width, context.height, thumb.x, thumb.y, thumb.width,
        thumb.height);
    // The firmware's own keyboard: the board's key service, which the loops read, is not there without the board.
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    for (;;) {
        usize index = 0;
        BootServices().WaitForEvent(1, &in->waitForKey, &index);
        EfiInputKey key{};
        if (Failed(in->ReadKeyStroke(in, &key)))
            continue;
        switch (key.scanCode) {
        case ScanCode::Down: {
            ScrollBarControl& bar = *widgets.scrollBar;
            bar.firstVisible = i16(std::min<i32>(bar.firstVisible + ShownRows, Rows - ShownRows));
            bar.lastVisible = i16(bar.firstVisible + ShownRows - 1);
            break;
        }
        case ScanCode::Right:
            for (auto& bar : widgets.progress)
                bar->SetProgress(bar->Total(), bar->Done() + 1);
            break;
        default:
            continue;
        }
        DrawWidgets(widgets);
        const Rect moved = widgets.scrollBar->Thumb();
        Say("widgets: drawn thumb %d %d %d %d progress %d %d", moved.x, moved.y, moved.width, moved.height,
            widgets.progress[0]->Done(), widgets.progress[1]->Done());
    }
}
