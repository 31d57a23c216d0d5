#include "post/BootMenuPopup.h"

#include <algorithm>

#include "ActionCode.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/PostState.h"
#include "post/BootMenuState.h"
#include "post/PostScreen.h"
#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "render/text/LayerHelpers.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "strings/PostScreen.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/BoxScreen.h"
#include "ui/dialogs/ModalLoop.h"

namespace {

constexpr i32 LeastListWidth = 272;
constexpr i32 ListMargin = 32;
constexpr i32 ScrolledListMargin = 56;
constexpr i32 ScrollBarRoom = 24;
constexpr i32 LeastLineHeight = 19;
constexpr i32 ButtonTextMargin = 16;
constexpr i32 ButtonGap = 16;
constexpr i32 ButtonBottomGap = 16;
constexpr i32 RuleGap = 32;
constexpr u32 RuleColour = 0xACADB1;
constexpr i32 MessageInsetX = 8;
constexpr i32 MessageInsetY = 24;
constexpr u8 MessageAttribute = 0xFF;

// The theme's button face at the width of a button: its rounded ends as drawn, the column between them repeated.
void StretchFace(ConstSurface face, Surface into)
{
    if (face.Empty() || into.Empty())
        return;
    const i32 ends = std::min(face.width / 2, into.width / 2);
    const i32 middle = face.width / 2;
    for (i32 y = 0; y < std::min(face.height, into.height); ++y) {
        for (i32 x = 0; x < into.width; ++x) {
            i32 from = middle;
            if (x < ends)
                from = x;
            else if (x >= into.width - ends)
                from = face.width - (into.width - x);
            into.At(x, y) = face.At(from, y);
        }
    }
}

// Both looks of a menu button from the theme, at the button's size, blended over the window by their alpha.
EFI_STATUS ApplyThemeFace(ButtonControl& button, const LayoutTable& layout)
{
    TRY(button.SetImage(ButtonImageMode::TwoStatesSized, static_cast<u16>(button.width),
                        static_cast<u16>(button.height)));
    const Guid looks[] = {layout.images.bootMenuButton, layout.images.bootMenuButtonFocused};
    for (usize look = 0; look < std::size(looks); ++look) {
        // A face that cannot be read leaves that look empty: the label still shows.
        if (const auto face = LoadImageOnce(looks[look]))
            StretchFace(face->pixels.View(), button.StateImage(look).View());
    }
    if (Layer* layer = button.GetLayer()) {
        layer->composition.perPixelAlpha = true;
        layer->composition.keyEnabled = false;
    }
    return EFI_SUCCESS;
}

// Both labels on one baseline, each centred across its button: a label with letters that reach below the line would
// otherwise stand higher than one without.
void AlignLabels(ButtonControl& first, ButtonControl& second)
{
    const auto label = [](ButtonControl& button) {
        return RenderStringImage(button.Text() ? button.Text() : u"", button.fontWidth, button.fontHeight, KeyColour,
                                 0);
    };
    const auto one = label(first);
    const auto two = label(second);
    if (!one || !two)
        return;
    const i32 baseline =
        ((first.height - one->Height()) / 2 + one->ascent + (second.height - two->Height()) / 2 + two->ascent) / 2;
    const std::pair<ButtonControl*, const TextImage*> buttons[] = {{&first, &*one}, {&second, &*two}};
    for (const auto& [button, text] : buttons) {
        button->textX = static_cast<u16>(std::max(0, (button->width - text->Width()) / 2));
        button->textY = static_cast<u16>(std::max(0, baseline - text->ascent));
        button->SetTextColors(ButtonStyle::Normal | ButtonStyle::TextAtOrigin,
                              ButtonStyle::Highlighted | ButtonStyle::TextAtOrigin,
                              ButtonStyle::Normal | ButtonStyle::TextAtOrigin);
    }
}

}  // namespace

BootMenuPopup::BootMenuPopup() = default;
BootMenuPopup::~BootMenuPopup() = default;

EFI_STATUS BootMenuPopup::Initialize()
{
    const GraphicsContext* context = Graphics();
    if (!context || !context->layout)
        return EFI_NOT_READY;
    fontWidth = context->fontWidth;
    fontHeight = context->fontHeight;
    TRY(WindowBase::Initialize(nullptr));
    focus = true;
    package = OwnStrings();
    stringIds.clear();
    rowIndex_.clear();
    i32 widest = LeastListWidth;
    const auto& names = BootMenu().names;
    for (usize index = 0; index < names.size(); ++index) {
        if (!names[index])
            continue;
        stringIds.push_back(TRY(NewStringAllLanguages(package, *names[index])));
        optionIndex.push_back(static_cast<u16>(rowIndex_.size()));
        rowIndex_.push_back(static_cast<u16>(index));
        widest = std::max(widest, GetStringPixelWidth(*names[index], fontWidth, fontHeight));
    }
    if (Empty()) {
        title = LoadHiiString(Str::Information);
        message_ = LoadHiiString(Str::NoBootDevice);
        if (title.empty() || message_.empty())
            return EFI_OUT_OF_RESOURCES;
        widest = GetStringPixelWidth(message_, fontWidth, fontHeight);
    } else {
        title = LoadHiiString(Str::BootMenuTitle);
        if (title.empty())
            return EFI_OUT_OF_RESOURCES;
    }
    TRY(Layout(widest));
    // The clock only refreshes itself: the menu's own keys pass it by.
    clock_ = TRY(TryMake<ClockDisplay>());
    TRY(clock_->Initialize(nullptr));
    clock_->readOnly = true;
    const Rect& place = context->layout->bootMenu.clock;
    clock_->SetPosition(static_cast<u16>(place.x), static_cast<u16>(place.y));
    clock_->SetDimensions(static_cast<u16>(place.width), static_cast<u16>(place.height));
    return EFI_SUCCESS;
}

EFI_STATUS BootMenuPopup::Layout(i32 widest)
{
    const GraphicsContext& context = *Graphics();
    const LayoutTable& layout = *context.layout;
    const i32 lineHeight = std::max<i32>(context.lineHeight, LeastLineHeight);
    const u16 rows = Empty() ? u16{2} : Count();
    visibleRows = std::min<u16>(rows, ListVisibleRows);
    scrollShown = rows > ListVisibleRows;
    i32 width = widest + (scrollShown ? ScrolledListMargin : ListMargin);
    i32 listWidth = scrollShown ? -ScrollBarRoom : 0;
    first = 0;
    last = static_cast<u16>(visibleRows - 1);
    selected = 0;

    const i32 blockWidth = TRY(InitializeButtons(width));
    width = std::max(width, blockWidth);
    listWidth += width;
    rowWidth = static_cast<u16>(listWidth);
    rowHeight = static_cast<u16>(layout.controls.rowPadding + lineHeight);
    width += 2 * layout.popup.insetX;
    const i32 height = rowHeight * visibleRows + layout.popup.titleHeight + lineHeight + layout.popup.bottomMargin +
                       buttonHeight_ + ButtonBottomGap + RuleGap;
    const i32 left = std::max(0, (context.width - width) / 2);
    const i32 top = std::max(0, (context.height - height) / 2);
    SetPosition(static_cast<u16>(left), static_cast<u16>(top));
    SetDimensions(static_cast<u16>(width), static_cast<u16>(height));
    listX = static_cast<u16>(left + layout.popup.insetX);
    listY = static_cast<u16>(top + layout.popup.titleHeight + lineHeight);

    // Both buttons side by side in the middle, their bottom a little above the window's.
    const i32 buttonsTop = top + height - layout.popup.bottomMargin - buttonHeight_ - ButtonBottomGap;
    const i32 buttonWidth = enterSetup_->width;
    const i32 firstX = left + (width - (2 * buttonWidth + ButtonGap)) / 2;
    enterSetup_->SetPosition(static_cast<u16>(std::max(0, firstX)), static_cast<u16>(buttonsTop));
    second_->SetPosition(static_cast<u16>(std::max(0, firstX + buttonWidth + ButtonGap)), static_cast<u16>(buttonsTop));

    if (!scrollShown)
        return EFI_SUCCESS;
    scrollBar = TRY(ScrollBarControl::Create());
    TRY(scrollBar->Initialize(nullptr));
    scrollBar->SetCallback([this](ScrollBarControl&, const ScrollReport& report) { OnScroll(report); });
    scrollBar->SetPosition(static_cast<u16>(listX + rowWidth - layout.popup.scrollBarWidth + ScrollBarRoom + 4), listY);
    scrollBar->SetDimensions(layout.popup.scrollBarWidth, static_cast<u16>(rowHeight * ListVisibleRows));
    return EFI_SUCCESS;
}

// Both buttons are as wide as the wider label; when two of them would not fit below the list, they share what
// there is and their labels are cut. The width of the block that they take.
Result<i32> BootMenuPopup::InitializeButtons(i32 width)
{
    const LayoutTable& layout = *Graphics()->layout;
    enterSetupText_ = LoadHiiString(Str::EnterSetup);
    secondText_ = LoadHiiString(Empty() ? Str::Reboot : Str::BootDefault);
    enterSetup_ = TRY(CreateButton(
        [this](ButtonControl&, ActionObject&) {
            Post().setupRequested = true;
            closed = true;
        },
        0, 0));
    second_ = TRY(CreateButton(
        [this](ButtonControl&, ActionObject&) {
            if (Empty())
                ResetSystem(ResetType::Cold);
            closed = true;  // No choice: the boot goes on with the boot order.
        },
        0, 0));
    buttonHeight_ = layout.button.height;
    const i32 textMargin = std::max<i32>(ButtonTextMargin, 2 * layout.button.textMarginX);
    i32 buttonWidth = std::max(GetStringPixelWidth(enterSetupText_, fontWidth, fontHeight),
                               GetStringPixelWidth(secondText_, fontWidth, fontHeight)) +
                      textMargin;
    i32 block = 2 * (buttonWidth + ButtonGap / 2);
    // The window may grow by this many columns of 8 pixels for its buttons, and no more.
    const i32 growth = 8 * layout.bootMenu.columnUnit;
    if (block > width + growth + ButtonGap) {
        buttonWidth = (width + growth) / 2;
        enterSetupText_ = CutToWidthWithDots(enterSetupText_, fontWidth, fontHeight, buttonWidth - textMargin);
        secondText_ = CutToWidthWithDots(secondText_, fontWidth, fontHeight, buttonWidth - textMargin);
        block = (layout.bootMenu.columnUnit + 2) * 8 + width;
    }
    enterSetup_->SetText(enterSetupText_.c_str());
    second_->SetText(secondText_.c_str());
    enterSetup_->SetDimensions(static_cast<u16>(buttonWidth), static_cast<u16>(buttonHeight_));
    second_->SetDimensions(static_cast<u16>(buttonWidth), static_cast<u16>(buttonHeight_));
    TRY(ApplyThemeFace(*enterSetup_, layout));
    TRY(ApplyThemeFace(*second_, layout));
    AlignLabels(*enterSetup_, *second_);
    return block;
}

EFI_STATUS BootMenuPopup::Draw()
{
    if (Empty()) {
        TRY(WindowBase::Draw());
        TRY(DrawTextWithAttribute(listX + MessageInsetX, listY + MessageInsetY, message_, fontWidth, fontHeight,
                                  MessageAttribute));
    } else {
        TRY(ListBoxBase::Draw());
    }
    TRY(enterSetup_->Draw());
    TRY(second_->Draw());
    if (clock_)
        TRY(clock_->Draw());
    const i32 ruleY = enterSetup_->y - RuleGap / 2;
    return CreateLineLayer(x + 24, ruleY, x + width - 32, ruleY, RuleColour);
}

void BootMenuPopup::MoveFocus()
{
    focusCycle_ = static_cast<u8>((focusCycle_ + 1) % 3);
    focus = focusCycle_ == 0;
    enterSetup_->SetFocus(focusCycle_ == 1);
    second_->SetFocus(focusCycle_ == 2);
}

EFI_STATUS BootMenuPopup::HandleAction(ActionObject& action)
{
    for (ButtonControl* button : {enterSetup_.get(), second_.get()}) {
        if (const EFI_STATUS status = button->HandleAction(action); status != EFI_UNSUPPORTED)
            return status;
    }
    if (action.IsKey() && action.Code() == ActionCode::Tab) {
        MoveFocus();
        return EFI_SUCCESS;
    }
    if (action.IsKey() && action.Code() == ActionCode::Escape) {
        closed = true;
        return EFI_SUCCESS;
    }
    // The buttons keep their own keys while one of them has the focus.
    EFI_STATUS status = EFI_UNSUPPORTED;
    if (focusCycle_ == 0) {
        status = Empty() ? WindowBase::HandleAction(action) : ListBoxBase::HandleAction(action);
        if (status == EFI_ABORTED) {
            closed = true;
            return EFI_SUCCESS;
        }
        if (Succeeded(status) && focus) {
            enterSetup_->SetFocus(false);
            second_->SetFocus(false);
        }
    }
    // What no one took goes to the clock, whose timer actions keep it running.
    if (status == EFI_UNSUPPORTED && clock_)
        return clock_->HandleAction(action);
    return status;
}

EFI_STATUS ShowBootMenuPopup()
{
    const BoxScreen screen;
    if (Failed(screen.Status()))
        return EFI_SUCCESS;
    auto window = TryMake<BootMenuPopup>();
    if (!window || Failed((*window)->Initialize()))
        return EFI_SUCCESS;
    BootMenuPopup& popup = **window;
    popup.SetCallback([&popup](ListBoxBase&, std::optional<u16> row) {
        if (row)
            BootMenu().selection = popup.IndexOfRow(*row);
        popup.closed = true;
    });
    RunModalLoop({.window = popup, .done = [&popup] { return popup.closed; }});
    return EFI_SUCCESS;
}
