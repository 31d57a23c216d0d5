#include "update/disk/RomSelectionDialog.h"

#include <algorithm>

#include "ActionCode.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/PostState.h"
#include "render/GraphicsContext.h"
#include "render/Layer.h"
#include "render/Pointer.h"
#include "render/layout/LayoutTable.h"
#include "render/text/LayerHelpers.h"
#include "render/text/TextMeasure.h"
#include "strings/FirmwareUpdate.h"
#include "strings/PostScreen.h"
#include "tools/ToolScreen.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/BoxScreen.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/ModalLoop.h"
#include "update/disk/DiskImageList.h"

namespace {

constexpr i32 LeastNameWidth = 29;
constexpr i32 ListMargin = 32;
constexpr i32 ScrollBarRoom = 24;
constexpr i32 ButtonTextMargin = 16;
constexpr i32 ButtonGap = 8;
constexpr i32 MostButtonGrowth = 488;  // The buttons may make the window this much wider than its list, no more.
constexpr i32 TitleGap = 19;
constexpr i32 HeightExtra = 51;
constexpr i32 ButtonBottomGap = 24;
constexpr i32 StackedButtonGap = 30;
constexpr i32 RuleGap = 32;
constexpr i32 StackedRuleGap = 19;
// The separator over the buttons is inset this much from the dialog's left and right.
constexpr i32 RuleLeftInset = 24;
constexpr i32 RuleRightInset = 32;
// The scroll bar ends this far right of the rows.
constexpr i32 ScrollBarEnd = ScrollBarRoom + 4;
constexpr u32 RuleColour = 0xACADB1;
constexpr u8 TicksPerRedraw = 10;

}  // namespace

RomSelectionDialog::RomSelectionDialog() = default;
RomSelectionDialog::~RomSelectionDialog() = default;

EFI_STATUS RomSelectionDialog::Initialize()
{
    const GraphicsContext* context = Graphics();
    if (!context || !context->layout)
        return EFI_NOT_READY;
    fromPost_ = Post().state == PostState::BootMenu;
    TRY(WindowBase::Initialize(nullptr));
    Post().setupRequested = false;
    fontWidth = context->fontWidth;
    fontHeight = context->fontHeight;
    ListBoxBase::focus = true;
    package = OwnStrings();
    const DiskImageList& list = DiskImages();
    if (list.Count() == 0)
        return EFI_NOT_FOUND;
    title = LoadHiiString(Str::DovraFlash);
    if (title.empty())
        return EFI_OUT_OF_RESOURCES;
    stringIds.clear();
    optionIndex.clear();
    i32 widest = LeastNameWidth;
    for (u16 place = 0; place < list.Count(); ++place) {
        const String& name = list.AtPlace(place).displayName;
        stringIds.push_back(TRY(NewStringAllLanguages(package, name)));
        optionIndex.push_back(place);
        widest = std::max(widest, GetStringPixelWidth(name, fontWidth, fontHeight));
    }
    return Layout(widest + ListMargin);
}

EFI_STATUS RomSelectionDialog::Layout(i32 listWidth)
{
    const GraphicsContext& context = *Graphics();
    const LayoutTable& layout = *context.layout;
    visibleRows = std::min<u16>(Count(), ListVisibleRows);
    scrollShown = Count() > ListVisibleRows;
    i32 rowWidthSum = 0;
    if (scrollShown) {
        listWidth += ScrollBarRoom;
        rowWidthSum = -ScrollBarRoom;
    }
    first = 0;
    last = static_cast<u16>(visibleRows - 1);
    selected = 0;

    const auto press = [this](auto action) {
        return [this, action](ButtonControl&, ActionObject&) {
            action();
            closed = true;
        };
    };
    if (fromPost_) {
        enterSetup_ = TRY(CreateButton(press([] { Post().setupRequested = true; }), 0, 0));
        enterSetupText_ = LoadHiiString(Str::EnterSetup);
    }
    rescan_ = TRY(CreateButton(press([] { DiskImages().rescanRequested = true; }), 0, 0));
    update_ = TRY(CreateButton(press([this] { DiskImages().selected = selected; }), 0, 0));
    rescanText_ = LoadHiiString(Str::RescanDevice);
    updateText_ = LoadHiiString(Str::Update);

    buttonHeight_ = layout.button.height;
    const String& pairedText = fromPost_ ? enterSetupText_ : updateText_;
    i32 buttonWidth = std::max(GetStringPixelWidth(pairedText, fontWidth, fontHeight),
                               GetStringPixelWidth(rescanText_, fontWidth, fontHeight)) +
                      ButtonTextMargin;
    i32 block = 2 * buttonWidth + ButtonGap;
    i32 updateWidth = fromPost_ ? block : buttonWidth;
    if (block > listWidth + MostButtonGrowth) {
        buttonWidth = (listWidth + MostButtonGrowth - ButtonGap) / 2;
        block = listWidth + MostButtonGrowth;
        const i32 room = buttonWidth - ButtonTextMargin;
        enterSetupText_ = CutToWidthWithDots(enterSetupText_, fontWidth, fontHeight, room);
        rescanText_ = CutToWidthWithDots(rescanText_, fontWidth, fontHeight, room);
        updateText_ = CutToWidthWithDots(updateText_, fontWidth, fontHeight,
                                         fromPost_ ? 2 * buttonWidth - ButtonTextMargin : room);
        updateWidth = fromPost_ ? 2 * buttonWidth : buttonWidth;
    }
    for (auto [button, text, buttonSize] :
         {std::tuple{enterSetup_.get(), &enterSetupText_, buttonWidth},
          std::tuple{rescan_.get(), &rescanText_, buttonWidth}, std::tuple{update_.get(), &updateText_, updateWidth}}) {
        if (!button)
            continue;
        button->SetText(text->c_str());
        button->SetDimensions(static_cast<u16>(buttonSize), static_cast<u16>(buttonHeight_));
    }

    const i32 lineHeight = context.lineHeight;
    const i32 contentWidth = std::max(listWidth, block);
    rowWidth = static_cast<u16>(rowWidthSum + contentWidth);
    rowHeight = static_cast<u16>(layout.controls.rowPadding + lineHeight);
    const i32 dialogWidth = contentWidth + 2 * layout.popup.insetX;
    const i32 dialogHeight = rowHeight * visibleRows + layout.popup.bottomMargin + layout.popup.titleHeight +
                             HeightExtra + buttonHeight_ * (fromPost_ ? 2 : 1);
    const i32 left = std::max(0, (context.width - dialogWidth) / 2);
    const i32 top = std::max(0, (context.height - dialogHeight) / 2);
    SetPosition(static_cast<u16>(left), static_cast<u16>(top));
    SetDimensions(static_cast<u16>(dialogWidth), static_cast<u16>(dialogHeight));
    listX = static_cast<u16>(left + layout.popup.insetX);
    listY = static_cast<u16>(top + layout.popup.titleHeight + TitleGap);

    const i32 buttonsLeft = left + (dialogWidth - block) / 2;
    const i32 rowY = top + dialogHeight - buttonHeight_ - ButtonBottomGap;
    ButtonControl& firstInRow = fromPost_ ? *enterSetup_ : *update_;
    firstInRow.SetPosition(static_cast<u16>(std::max(0, buttonsLeft)), static_cast<u16>(rowY));
    rescan_->SetPosition(static_cast<u16>(std::max(0, buttonsLeft + buttonWidth + ButtonGap)), static_cast<u16>(rowY));
    if (fromPost_) {
        update_->SetPosition(static_cast<u16>(std::max(0, buttonsLeft)),
                             static_cast<u16>(top + dialogHeight - 2 * buttonHeight_ - StackedButtonGap));
    }

    if (!scrollShown)
        return EFI_SUCCESS;
    scrollBar = TRY(ScrollBarControl::Create());
    TRY(scrollBar->Initialize(nullptr));
    scrollBar->SetCallback([this](ScrollBarControl&, const ScrollReport& report) { OnScroll(report); });
    scrollBar->SetPosition(static_cast<u16>(listX + rowWidth + ScrollBarEnd - layout.popup.scrollBarWidth), listY);
    scrollBar->SetDimensions(layout.popup.scrollBarWidth, static_cast<u16>(rowHeight * ListVisibleRows));
    return EFI_SUCCESS;
}

EFI_STATUS RomSelectionDialog::Draw()
{
    TRY(ListBoxBase::Draw());
    if (enterSetup_)
        TRY(enterSetup_->Draw());
    TRY(rescan_->Draw());
    TRY(update_->Draw());
    // Inside setup the clock of the page under the dialog goes on.
    RefreshSetupClock(FindSetupClockFrame());
    const i32 ruleY =
        fromPost_ ? y + height - 2 * (buttonHeight_ + StackedRuleGap) : y + height - buttonHeight_ - RuleGap;
    return CreateLineLayer(x + RuleLeftInset, ruleY, x + width - RuleRightInset, ruleY, RuleColour);
}

void RomSelectionDialog::ApplyFocus()
{
    if (enterSetup_)
        enterSetup_->SetFocus(focus_ == Focus::EnterSetup);
    rescan_->SetFocus(focus_ == Focus::Rescan);
    update_->SetFocus(focus_ == Focus::Update);
}

// The buttons' order on the screen: "Update" first, then "Enter Setup" (only from POST), then "Rescan Device".
EFI_STATUS RomSelectionDialog::HandleKey(ActionObject& action)
{
    const auto next = [](Focus from) { return static_cast<Focus>(std::to_underlying(from) + 1); };
    Focus focus = focus_;
    switch (action.Code()) {
    case ActionCode::Left:
        if (focus == Focus::Update)
            focus = fromPost_ ? Focus::Rescan : Focus::Update;
        else if (focus == Focus::EnterSetup)
            focus = Focus::Update;
        else if (focus == Focus::Rescan)
            focus = fromPost_ ? Focus::EnterSetup : Focus::Update;
        break;
    case ActionCode::Right:
        if (focus == Focus::Rescan)
            focus = fromPost_ ? Focus::Update : Focus::Rescan;
        else if (focus != Focus::List)
            focus = next(focus);
        break;
    case ActionCode::Up:
    case ActionCode::Down:
        focus = Focus::List;
        break;
    case ActionCode::Tab:
        focus = focus == Focus::Rescan ? Focus::List : next(focus);
        break;
    case ActionCode::Escape:
        closed = true;
        return EFI_SUCCESS;
    default:
        return EFI_UNSUPPORTED;
    }
    // In setup there is no "Enter Setup": what would reach it goes on to "Rescan Device".
    if (!fromPost_ && focus == Focus::EnterSetup)
        focus = Focus::Rescan;
    focus_ = focus;
    ApplyFocus();
    return EFI_SUCCESS;
}

EFI_STATUS RomSelectionDialog::HandleAction(ActionObject& action)
{
    if (WindowBase::HandleAction(action) == EFI_ABORTED) {
        closed = true;
        return EFI_SUCCESS;
    }
    for (ButtonControl* button : {enterSetup_.get(), rescan_.get(), update_.get()}) {
        if (!button)
            continue;
        if (const EFI_STATUS status = button->HandleAction(action); !Failed(status))
            return status;
    }
    if (Count() > 0) {
        if (action.IsPointer()) {
            const ActionCode code = action.Code();
            for (u16 row = first; row <= last && row < Count(); ++row) {
                if (!RowRect(row).Contains(action.pointer.x, action.pointer.y))
                    continue;
                if (code == ActionCode::Click)
                    selected = row;
                else if (code == ActionCode::PointerMoved)
                    return EFI_SUCCESS;
            }
        }
        const EFI_STATUS list = ListBoxBase::HandleAction(action);
        if (list == EFI_ABORTED) {
            closed = true;
            return EFI_SUCCESS;
        }
        if (Succeeded(list) && ListBoxBase::focus) {
            focus_ = Focus::List;
            ApplyFocus();
            return list;
        }
    }
    if (action.IsKey())
        return HandleKey(action);
    if (action.IsTicks()) {
        // About once a second the dialog is drawn again, for the clock of the screen under it.
        if (--tickPacing_ == 0) {
            tickPacing_ = TicksPerRedraw;
            return EFI_SUCCESS;
        }
    }
    return EFI_UNSUPPORTED;
}

EFI_STATUS RunRomSelectionDialog()
{
    DiskImageList& list = DiskImages();
    if (list.Count() == 0)
        return EFI_NOT_FOUND;
    const BoxScreen screen;
    TRY(screen.Status());
    auto made = TRY(TryMake<RomSelectionDialog>());
    RomSelectionDialog& dialog = *made;
    TRY(dialog.Initialize());
    const bool fromPost = Post().state == PostState::BootMenu;
    if (fromPost) {
        StartPointer();
        if (GraphicsContext* graphics = Graphics())
            LinkMousePosition(graphics->pointerLink);
    }
    dialog.SetCallback([&dialog, &list](ListBoxBase&, std::optional<u16> row) {
        list.selected = row ? *row : NoImageSelected;
        dialog.closed = true;
    });
    for (;;) {
        RunModalLoop({.window = dialog, .done = [&dialog] { return dialog.closed; }});
        if (list.selected >= list.Count())
            break;
        const String question =
            FormatString(LoadHiiString(Str::ConfirmDiskUpdate), list.AtPlace(list.selected).displayName.c_str());
        u8 answer = SecondButton;
        ShowMessageBox(dialog.title, question, u8(MessageBoxType::NoYes), &answer);
        if (answer == FirstButton)
            break;
        list.selected = NoImageSelected;
        dialog.closed = false;
    }
    if (fromPost)
        StopPointer();
    return EFI_SUCCESS;
}
