#include "easymode/EasyModeState.h"

#include "core/support/AccessLevel.h"
#include "core/support/EarlierLoad.h"
#include "core/support/HiiStrings.h"
#include "core/support/PostState.h"
#include "easymode/BoardSettings.h"
#include "easymode/EasyModePage.h"
#include "easymode/EasyPageLayout.h"
#include "render/GraphicsContext.h"
#include "render/text/TextMeasure.h"
#include "strings/EasyMode.h"

namespace {

struct StateHolder {
    std::unique_ptr<EasyModeState> state;
};
constinit StateHolder holder;

constexpr u8 UserLevel = 1;

u8 ReadAccessByte()
{
    u8 level = UserLevel;  // A failed read counts as the user level.
    static_cast<void>(ReadVariableInto(Nv::SystemAccess, MutableBytesOf(level)));
    return level;
}

// A state image of the switch: the theme's picture blended over the background under the button.
void ComposeOverBackground(PixelImage& target, const Guid& file, i32 x, i32 y)
{
    const LoadedImage image = LoadImageByGuid(file).value_or(LoadedImage{});
    if (image.pixels.Empty())
        return;
    Result<PixelImage> composed = PixelImage::Allocate(image.pixels.Width(), image.pixels.Height());
    if (!composed)
        return;
    if (const GraphicsContext* graphics = Graphics(); graphics && graphics->backgroundLayer)
        GetBufferRect(graphics->backgroundLayer->Pixels(), x, y, composed->View());
    BlendBufferRect(image.pixels.View(), image.hasAlpha, composed->View(), 0, 0);
    target = *std::move(composed);
}

void PlaceSwitchText(EasyModeState& state, const EasyPageLayout& layout)
{
    ButtonControl& button = *state.switchButton;
    const TileRect& box = layout.switchTextBox;
    const i32 textWidth = GetStringPixelWidth(state.switchText, layout.switchFont.width, layout.switchFont.height);
    button.textX = static_cast<u16>((box.width - textWidth) / 2 + box.x);
    button.textY = static_cast<u16>((box.height - layout.switchFont.height) / 2 + box.y);
}

EFI_STATUS BuildSwitchButton(EasyModeState& state, const EasyPageLayout& layout)
{
    state.switchButton = TRY(TryMake<ButtonControl>());
    ButtonControl& button = *state.switchButton;
    TRY(button.Initialize(nullptr));
    button.SetPosition(layout.switchPosition.x, layout.switchPosition.y);
    button.SetCallback([](ButtonControl&, ActionObject&) { ToggleEasyMode(); });
    button.SetTextColors(ButtonStyle::Normal | ButtonStyle::TextAtOrigin,
                         ButtonStyle::Highlighted | ButtonStyle::TextAtOrigin,
                         ButtonStyle::Normal | ButtonStyle::TextAtOrigin);
    button.fontWidth = layout.switchFont.width;
    button.fontHeight = layout.switchFont.height;
    state.switchText = LoadHiiString(Str::EasyModeSwitch);
    button.SetText(state.switchText.c_str());

    const LoadedImage normal = LoadImageByGuid(layout.switchImage).value_or(LoadedImage{});
    TRY(button.SetImage(ButtonImageMode::TwoStatesSized, static_cast<u16>(normal.pixels.Width()),
                        static_cast<u16>(normal.pixels.Height())));
    ComposeOverBackground(button.StateImage(0), layout.switchImage, button.x, button.y);
    ComposeOverBackground(button.StateImage(1), layout.switchImageFocused, button.x, button.y);
    button.SetFillColors(0, 0, 0, 0, 0, 0, 0, 0xDCDCDC, 0xFAFAFA);
    if (Layer* layer = button.GetLayer()) {
        layer->composition.perPixelAlpha = false;
        layer->composition.keyEnabled = false;
    }
    return EFI_SUCCESS;
}

}  // namespace

EasyModeState* EasyMode()
{
    return holder.state.get();
}

bool IsEasyModeActive()
{
    return Post().state == PostState::InSetup && holder.state && holder.state->on;
}

bool IsUserAccessLevel()
{
    if (holder.state)
        return holder.state->accessLevel == UserLevel;
    return ReadAccessByte() == UserLevel;
}

EFI_STATUS InitEasyModeState()
{
    holder.state.reset();
    holder.state = TRY(TryMake<EasyModeState>());
    EasyModeState& state = *holder.state;
    u8 wanted = 0;
    // A missing "TorvexEasySetup" means on; setup never writes it.
    const bool read = ReadVariableInto(Nv::TorvexEasySetup, MutableBytesOf(wanted)).has_value();
    state.on = !read || wanted != 0;
    state.accessLevel = ReadAccessByte();
    if (state.accessLevel == UserLevel)
        state.on = false;
    FillFirstDynamicString();
    RefreshDynamicStrings();
    return EFI_SUCCESS;
}

void FreeEasyModeState()
{
    holder.state.reset();
}

void ForgetEasyModeState()
{
    ForgetLeftByEarlierLoad(holder.state);
    ForgetEasyModePage();
    ForgetFilledStrings();
}

EFI_STATUS CreateEasyModeSwitchButton()
{
    EasyModeState* state = holder.state.get();
    if (!state || state->on)
        return EFI_SUCCESS;
    const EasyPageLayout& layout = GetEasyPageLayout();
    if (!state->switchButton) {
        TRY(BuildSwitchButton(*state, layout));
    } else if (state->switchButton->Text()) {
        // The language may have changed since the last draw.
        state->switchText = LoadHiiString(Str::EasyModeSwitch);
        state->switchButton->SetText(state->switchText.c_str());
    }
    PlaceSwitchText(*state, layout);
    state->switchButton->drawn = false;
    return state->switchButton->Draw();
}

EFI_STATUS OfferActionToEasyModeSwitch(ActionObject& action)
{
    EasyModeState* state = holder.state.get();
    if (!state || state->on || !state->switchButton || IsUserAccessLevel())
        return EFI_UNSUPPORTED;
    return state->switchButton->HandleAction(action);
}

void ToggleEasyMode()
{
    EasyModeState* state = holder.state.get();
    if (!state)
        return;
    if (Post().state == PostState::InSetup && state->on) {
        state->on = false;
        RefreshEasyPage();
        return;
    }
    // A user-level login never enters easy mode.
    if (!IsUserAccessLevel())
        state->on = true;
}

void ToggleEasyModeHandler(ApplicationObject&, HotkeyObject&)
{
    ToggleEasyMode();
}
