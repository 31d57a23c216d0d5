// The "My Favorite" button beside the control frame of the advanced-mode pages, and the small toggle on its left end
// that shows whether the focused question is marked; the toggle is not shown while the focused question cannot be
// marked.

#include <array>
#include <memory>
#include <optional>

#include "core/support/EarlierLoad.h"
#include "core/support/HiiStrings.h"
#include "easymode/favorites/Favorites.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/layout/ThemeImages.h"
#include "render/text/TextMeasure.h"
#include "strings/Favorites.h"
#include "ui/ApplicationObject.h"
#include "ui/widgets/Button.h"

namespace {

struct FavoriteButtonLayout {
    u32 screenWidth;
    u32 screenHeight;
    std::array<Guid, 3> buttonImages;  // Normal, focused, pressed.
    std::array<Guid, 2> toggleImages;  // Not marked, marked.
    u16 buttonY;
    Rect label;  // Inside the button.
    u16 labelFontWidth;
    u16 labelFontHeight;
    u16 toggleOffsetX;  // From the button's x.
    u16 toggleY;
    u16 patchY;
    u16 patchWidth;
    u16 patchHeight;
    // The right edge of the button and of the patch, where the easy-mode page's favourites edge lies.
    u16 rightEdge;
};

constexpr std::array<FavoriteButtonLayout, 2> Layouts{{
    {.screenWidth = 1024,
     .screenHeight = 768,
     .buttonImages = {Theme1024::MyFavoriteButton, Theme1024::MyFavoriteButtonFocused,
                      Theme1024::MyFavoriteButtonPressed},
     .toggleImages = {Theme1024::FavoriteToggleOff, Theme1024::FavoriteToggleOn},
     // Four rows lower than the stored 110, so that the row keeps clear of the tab bar's underline, which ends at
     // 109 on this screen, as it does by six rows at 1920 x 1080.
     .buttonY = 114,
     .label = {47, 2, 107, 24},
     .labelFontWidth = 14,
     .labelFontHeight = 14,
     .toggleOffsetX = 16,
     .toggleY = 114,
     .patchY = 114,
     .patchWidth = 175,
     .patchHeight = 32,
     .rightEdge = 871},
    {.screenWidth = 1920,
     .screenHeight = 1080,
     .buttonImages = {Theme1920::MyFavoriteButton, Theme1920::MyFavoriteButtonFocused,
                      Theme1920::MyFavoriteButtonPressed},
     .toggleImages = {Theme1920::FavoriteToggleOff, Theme1920::FavoriteToggleOn},
     .buttonY = 142,
     .label = {64, 4, 212, 32},
     .labelFontWidth = 22,
     .labelFontHeight = 22,
     .toggleOffsetX = 22,
     .toggleY = 143,
     .patchY = 142,
     .patchWidth = 310,
     .patchHeight = 44,
     .rightEdge = 1635},
}};

// The 1920 record serves both 1920-wide screens; every other screen takes the 1024 one.
const FavoriteButtonLayout& ChooseLayout(const GraphicsContext& context)
{
    if (context.width == 1920 && (context.height == 1080 || context.height == 1200))
        return Layouts[1];
    return Layouts[0];
}

struct FavoriteButtonBlock {
    std::unique_ptr<ButtonControl> myFavorite;
    std::unique_ptr<ButtonControl> toggle;
    // The background under both buttons, composed again under them at every draw: their images are partly
    // transparent, and over their own earlier pixels their edges would grow lighter with every page drawn. It also
    // hides the toggle while the focused question cannot be marked.
    std::unique_ptr<Layer> patch;
    std::optional<String> label;  // The button's text stays ours.
    bool onFavoritesPage = false;
};

FavoriteButtonBlock& Block()
{
    static constinit FavoriteButtonBlock block;
    return block;
}

constexpr u32 NormalLabel = 0xC8C8C8;
constexpr u32 HighlightLabel = 0xF0F0F0;

void SetNormalLook(ButtonControl& button)
{
    button.SetFillColors(0, 0, 0, 0, 0, 0, 0, NormalLabel, HighlightLabel);
}

EFI_STATUS BuildButtons(const FavoriteButtonLayout& layout)
{
    FavoriteButtonBlock& block = Block();
    AtGraphicsScreenClose(ReleaseFavoriteButtons);
    if (!block.myFavorite) {
        auto button = TRY(CreateButton([](ButtonControl&, ActionObject&) { ToggleFavoritesPage(); }, 0, 0));
        button->fontWidth = layout.labelFontWidth;
        button->fontHeight = layout.labelFontHeight;
        TRY(button->SetImage(ButtonImageMode::ThreeStates, layout.buttonImages));
        button->SetPosition(static_cast<u16>(layout.rightEdge - button->width), layout.buttonY);
        const ButtonStyle atOrigin = ButtonStyle::TextAtOrigin;
        button->SetTextColors(ButtonStyle::Normal | atOrigin, ButtonStyle::Highlighted | atOrigin,
                              ButtonStyle::Normal | atOrigin);
        SetNormalLook(*button);
        block.myFavorite = std::move(button);
    }
    if (!block.toggle) {
        auto button = TRY(CreateButton([](ButtonControl&, ActionObject&) { ToggleFavorite(); }, 0, 0));
        TRY(button->SetImage(ButtonImageMode::TwoStates, layout.toggleImages));
        button->SetPosition(static_cast<u16>(block.myFavorite->x + layout.toggleOffsetX), layout.toggleY);
        block.toggle = std::move(button);
    }
    return EFI_SUCCESS;
}

EFI_STATUS ShowPatch(const FavoriteButtonLayout& layout, const GraphicsContext& context)
{
    FavoriteButtonBlock& block = Block();
    if (block.patch) {
        block.patch->dirty = true;
        return EFI_SUCCESS;
    }
    std::unique_ptr<Layer> patch;
    TRY(CreateLayer(patch));
    patch->x = layout.rightEdge - layout.patchWidth;
    patch->y = layout.patchY;
    patch->composition.keyEnabled = false;
    patch->callback = LayerCallback::ClearDirtyAfterBlit;
    patch->SetPixels(TRY(PixelImage::Allocate(layout.patchWidth, layout.patchHeight, 0)));
    if (context.backgroundLayer)
        GetBufferRect(context.backgroundLayer->Pixels(), patch->x, patch->y, patch->Pixels());
    block.patch = std::move(patch);
    QueueLayer(*block.patch);
    return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS DrawFavoriteButtons()
{
    const GraphicsContext* context = Graphics();
    const ApplicationObject* application = Application();
    if (!context || !application)
        return EFI_NOT_READY;
    const FavoriteButtonLayout& layout = ChooseLayout(*context);
    TRY(BuildButtons(layout));
    TRY(ShowPatch(layout, *context));
    FavoriteButtonBlock& block = Block();

    ButtonControl& button = *block.myFavorite;
    const bool onFavorites = application->currentPage == FavoritesPageIndex;
    if (onFavorites != block.onFavoritesPage) {
        block.onFavoritesPage = onFavorites;
        button.SetState(ButtonState::None, onFavorites ? ButtonState::Selected : ButtonState::None);
        if (onFavorites)
            button.SetFillColors(0, 0, 0, 0, 0, 0, 0, HighlightLabel, HighlightLabel);
        else
            SetNormalLook(button);
        button.drawn = false;
    }

    // The label sits in its box of the button, in the current language.
    block.label = LoadHiiString(Str::MyFavorite);
    const TextExtent extent = GetStringPixelExtent(*block.label, layout.labelFontWidth, layout.labelFontHeight);
    const i32 free = layout.label.width - extent.width;
    button.textX = static_cast<u16>(layout.label.x + std::max(0, free / 2));
    button.textY = static_cast<u16>(layout.label.y + std::max(0, (layout.label.height - layout.labelFontHeight) / 2));
    button.SetText(block.label->c_str());
    TRY(button.Draw());

    switch (GetFavoriteState()) {
    case FavoriteState::None:
        break;  // Not drawn: the patch and the button cover it.
    case FavoriteState::Marked:
    case FavoriteState::NotMarked: {
        ButtonControl& toggle = *block.toggle;
        const bool marked = GetFavoriteState() == FavoriteState::Marked;
        toggle.SetState(ButtonState::None, marked ? ButtonState::Highlighted : ButtonState::None);
        toggle.drawn = false;
        TRY(toggle.Draw());
        toggle.SetState(ButtonState::None, ButtonState::None);
        break;
    }
    }
    return EFI_SUCCESS;
}

EFI_STATUS HandleFavoriteButtons(ActionObject& action)
{
    FavoriteButtonBlock& block = Block();
    if (!block.myFavorite || !block.toggle)
        return EFI_UNSUPPORTED;
    if (GetFavoriteState() != FavoriteState::None && block.toggle->HandleAction(action) == EFI_SUCCESS)
        return EFI_SUCCESS;
    return block.myFavorite->HandleAction(action);
}

void ReleaseFavoriteButtons()
{
    Block() = FavoriteButtonBlock{};
}

void ForgetFavoriteButtons()
{
    ForgetLeftByEarlierLoad(Block());
}
