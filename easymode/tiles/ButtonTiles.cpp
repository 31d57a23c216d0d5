// The buttons along the top of the easy page: F1 help, F9 load defaults, F10 save and exit and F7 discard as icons,
// each with its tip while it has the focus, and the text button "Advanced Mode(F6)" that leaves the easy mode. A
// click does what the key does.
#include "easymode/EasyModePage.h"
#include "easymode/EasyModeState.h"
#include "easymode/EasyTiles.h"
#include "easymode/TileDrawing.h"
#include "render/GraphicsContext.h"
#include "render/layout/ThemeImages.h"
#include "render/text/TextMeasure.h"
#include "strings/EasyTiles.h"
#include "ui/ApplicationObject.h"

namespace {

// A tile that is a single button.
class EasyButtonTile : public EasyTile {
public:
    EFI_STATUS Draw() override { return button_ ? button_->Draw() : EFI_SUCCESS; }
    EFI_STATUS HandleAction(ActionObject& action) override
    {
        // Without a button the action is reported as not handled, while Draw treats the same case
        // as success.
        return button_ ? button_->HandleAction(action) : EFI_UNSUPPORTED;
    }
    EFI_STATUS SetFocus(bool on) override
    {
        StoreFocus(on);
        if (button_) {
            button_->SetFocus(on);
            // The highlight is taken off here, as the button may still carry it when the focus
            // moves on to another tile.
            if (!on)
                button_->SetState(~ButtonState::Highlighted, ButtonState::None);
        }
        return EFI_SUCCESS;
    }

protected:
    // Empty until a derived class makes it: the icon tiles do so in Initialize, the text tile at
    // its first Draw. The methods above therefore test it each time.
    std::unique_ptr<ButtonControl> button_;
};

// What tells one icon button from another. The entries are filled by position, so the order of the
// fields matters to the constants below.
struct IconButton {
    StringId tip;
    std::array<Guid, 2> small;  // Normal, highlighted.
    std::array<Guid, 2> wide;
    // A plain function pointer without arguments; an action that needs the application object
    // fetches it itself.
    void (*press)();
};

// The description is a template argument, so the click handler can name it without capturing
// anything. It has to be an object with static storage, as the constants below are.
template <const IconButton& Spec>
class EasyIconButtonTile : public EasyButtonTile {
public:
    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        // A repeated Initialize keeps the button it has and only builds the tip again.
        if (!button_) {
            button_ = TRY(CreateButton([](ButtonControl&, ActionObject&) { Spec.press(); }, x, y));
            const std::array<Guid, 2>& icons = layout->size == EasyLayoutSize::Wide ? Spec.wide : Spec.small;
            // The icons over the page's background: the button takes their size.
            const FontSize size = ComposeButtonImages(*button_, icons[0], icons[1]);
            // The composed faces are set aside while SetImage puts the button into its two-state
            // mode at their size, and are put back afterwards. The button thus ends up with these
            // pixels whatever SetImage does to its state images. Index 0 is the normal face, 1 the
            // highlighted one.
            PixelImage normal = std::move(button_->StateImage(0));
            PixelImage focused = std::move(button_->StateImage(1));
            TRY(button_->SetImage(ButtonImageMode::TwoStatesSized, size.width, size.height));
            button_->StateImage(0) = std::move(normal);
            button_->StateImage(1) = std::move(focused);
        }
        BuildTileTip(Spec.tip);
        return EFI_SUCCESS;
    }
};

// Runs the F1 handler itself, so that key and click cannot drift apart. The handler's signature
// asks for a hotkey, for which a default-made one stands in. Without an application the click does
// nothing.
void PressHelp()
{
    if (ApplicationObject* application = Application()) {
        HotkeyObject none;
        EasyHelpKey(*application, none);
    }
}

// Goes through the discard key's handler in the same way as PressHelp.
void PressDiscard()
{
    if (ApplicationObject* application = Application()) {
        HotkeyObject none;
        EasyDiscardKey(*application, none);
    }
}

constexpr IconButton HelpButton{Str::HelpTip,
                                {Theme1024::EasyHelpButton, Theme1024::EasyHelpButtonFocused},
                                {Theme1920::EasyHelpButton, Theme1920::EasyHelpButtonFocused},
                                PressHelp};
// The load and save actions already take no arguments, so they are entered directly, without a
// wrapper like PressHelp.
constexpr IconButton LoadDefaultButton{Str::LoadDefaultTip,
                                       {Theme1024::EasyLoadDefaultButton, Theme1024::EasyLoadDefaultButtonFocused},
                                       {Theme1920::EasyLoadDefaultButton, Theme1920::EasyLoadDefaultButtonFocused},
                                       LoadDefaultsTileAction};
constexpr IconButton SaveExitButton{Str::SaveExitTip,
                                    {Theme1024::EasySaveExitButton, Theme1024::EasySaveExitButtonFocused},
                                    {Theme1920::EasySaveExitButton, Theme1920::EasySaveExitButtonFocused},
                                    SaveAndExitTileAction};
constexpr IconButton DiscardButton{Str::DiscardTip,
                                   {Theme1024::EasyDiscardButton, Theme1024::EasyDiscardButtonFocused},
                                   {Theme1920::EasyDiscardButton, Theme1920::EasyDiscardButtonFocused},
                                   PressDiscard};

struct AdvancedModeMetrics {
    u16 transparency;  // Of the button's skin over the background, percent.
    FontSize font;
};
// One entry per layout size, smaller first; the two differ only in the font.
constexpr std::array<AdvancedModeMetrics, 2> AdvancedMetrics{{{30, {14, 14}}, {30, {22, 22}}}};

// "Advanced Mode(F6)": its button is made at its first draw, over the background then under it.
class EasyAdvancedModeTile : public EasyButtonTile {
public:
    // Makes no button yet, only the tip and the hook. The hook changes just label_; the next Draw
    // notices the difference and passes the text on to the button.
    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        // The text in the language of the moment, also after a change of language.
        refreshHook = [this] { label_ = LoadHiiString(Str::AdvancedModeButton); };
        BuildTileTip(Str::AdvancedModeTip);
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override
    {
        // A failed build ends this draw with its error. As button_ is then still empty, the next
        // draw tries again.
        if (!button_)
            TRY(BuildButton());
        // Text of another length needs another position, so a new label is followed by Centre. An
        // unchanged one skips the measuring.
        if (button_->Text() != label_.c_str()) {
            button_->SetText(label_.c_str());
            Centre();
        }
        return button_->Draw();
    }

private:
    // Works on a local button and hands it to button_ only after the last step that can fail, so a
    // half-made button is never drawn or given actions.
    EFI_STATUS BuildButton()
    {
        const AdvancedModeMetrics& metrics = layout->Pick(AdvancedMetrics);
        auto button = TRY(CreateButton(
            [](ButtonControl&, ActionObject&) {
                if (ApplicationObject* application = Application()) {
                    HotkeyObject none;
                    ToggleEasyModeHandler(*application, none);
                }
            },
            x, y));
        TRY(button->SetImage(ButtonImageMode::TwoStatesSized, width, height));
        auto background = TRY(PixelImage::Allocate(width, height));
        // Copies what lies under the tile before the skin is applied, because the skin is blended
        // with these pixels. Without graphics or a background layer the copy is skipped and the
        // skin goes over the image as it was allocated.
        if (const Layer* layer = Graphics() ? Graphics()->backgroundLayer : nullptr)
            GetBufferRect(layer->Pixels(), x, y, background.View());
        ApplyEasyButtonSkin(*button, &background, metrics.transparency);
        button->fontWidth = metrics.font.width;
        button->fontHeight = metrics.font.height;
        // Goes into each of the three text styles, to have the text placed by the textX and textY
        // that Centre works out.
        const ButtonStyle atOrigin = ButtonStyle::TextAtOrigin;
        button->SetTextColors(ButtonStyle::Normal | atOrigin, ButtonStyle::Highlighted | atOrigin,
                              ButtonStyle::Normal | atOrigin);
        button->SetFillColors(0, 0, 0, 0, 0, 0, 0, 0xDCDCDC, 0xFAFAFA);
        label_ = LoadHiiString(Str::AdvancedModeButton);
        // Has to come before Centre, which reads the font size from button_ and writes the text
        // position to it.
        button_ = std::move(button);
        button_->SetText(label_.c_str());
        Centre();
        return EFI_SUCCESS;
    }

    // Splits the space left over evenly: a tile 200 wide with text 120 wide gives textX 40. Text
    // 230 wide would give -15, which the cast to u16 would turn into 65521, far outside the
    // button; the lower bound of 0 starts it at the left edge instead.
    void Centre()
    {
        const TextExtent extent = GetStringPixelExtent(label_, button_->fontWidth, button_->fontHeight);
        button_->textX = static_cast<u16>(std::max(0, (width - extent.width) / 2));
        button_->textY = static_cast<u16>(std::max(0, (height - button_->fontHeight) / 2));
        // The moved text shows only once the button is painted again, so it is marked as not
        // drawn.
        button_->drawn = false;
    }

    // The text wanted, which may be newer than the button's own until the next Draw.
    String label_;
};

}  // namespace

// The four icon tiles share one class template; the description and the tile code given here are
// all that sets them apart.
EFI_STATUS ConstructEasyHelpTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyIconButtonTile<HelpButton>, TileCode::Help>(tile, code);
}

EFI_STATUS ConstructEasyLoadDefaultTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyIconButtonTile<LoadDefaultButton>, TileCode::LoadDefault>(tile, code);
}

EFI_STATUS ConstructEasySaveExitTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyIconButtonTile<SaveExitButton>, TileCode::SaveExit>(tile, code);
}

EFI_STATUS ConstructEasyDiscardTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyIconButtonTile<DiscardButton>, TileCode::Discard>(tile, code);
}

// This tile has a class of its own because its face is text: it depends on the language and on the
// background, not on a pair of stored icons.
EFI_STATUS ConstructEasyAdvancedModeTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyAdvancedModeTile, TileCode::AdvancedMode>(tile, code);
}
