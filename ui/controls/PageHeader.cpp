#include "ui/controls/PageHeader.h"

#include <algorithm>
#include <vector>

#include "core/forms/ExpressionData.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/EarlierLoad.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/Shapes.h"
#include "render/layout/LayoutTable.h"
#include "render/text/LayerHelpers.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "ui/ApplicationObject.h"
#include "ui/controls/TabBar.h"
#include "ui/widgets/Button.h"

namespace {

// The tags by which a submenu's help text names its icon, in the order of the layout's help icons.
constexpr std::array<Guid, 17> SubmenuIconTags = {
    "753224BD-B04F-4D8A-B31C-4B18B3679342"_guid,  // Processor.
    "027B6581-CBA9-46CD-963E-1E1F82C97140"_guid,  // Memory.
    "B3464525-CB9A-46EA-B381-1BEA41C54338"_guid,  // Storage.
    "D121B1CB-99D2-42D0-94F0-481DD53790AC"_guid,  // USB.
    "A93E0F5E-0D78-4F0A-ADEC-A45C61C7C010"_guid,  // Network.
    "AC10F6C4-C73A-45F5-9844-415886CD01DE"_guid,  // Display.
    "BF8A3C04-6D0E-491F-9497-1AED05776F1F"_guid,  // Audio.
    "BDFD7D5B-9B1E-4ACC-B21A-01F60E7D7729"_guid,  // Fans.
    "FECED9BF-6488-41FC-9F94-C942A97DF372"_guid,  // Temperatures.
    "C1385CDC-138A-4DAA-948E-7C08FFDF9CB8"_guid,  // Power.
    "16C0BD11-22FE-4ABF-8B47-DCFAFF6FB6D2"_guid,  // Security.
    "2E560A7E-A60C-4FA0-9525-A1A8511CAB6F"_guid,  // Clock.
    "0C1357EE-3CE3-4008-8AB6-B4A27CCE6EB8"_guid,  // Boot.
    "88BC98FC-E80A-4EE5-B0B2-75316BE4E03E"_guid,  // Language.
    "C437CA0F-9D02-40F2-B92E-1670EAF3AC6A"_guid,  // Tools.
    "7275B192-C786-4397-A0D6-36C5782C8A86"_guid,  // Battery.
    "3BA35C7F-9AB5-4DE0-965A-6C4CCB6049AF"_guid,  // Information.
};

constexpr u32 FocusFill = 0x14778A;
constexpr u32 FocusText = 0x00FCFF;
constexpr u32 PlainText = 0xFFFFFF;
constexpr u32 LitTabTitle = 0x00EAFF;
constexpr i32 MinimumIconRoom = 28;

struct HeaderState {
    const GraphicsContext* context = nullptr;  // The screen that the header was built on.
    std::vector<std::unique_ptr<ButtonControl>> tabButtons;
    std::vector<std::unique_ptr<ButtonControl>> tabIconButtons;
    u16 tabCount = 0;
    std::unique_ptr<Layer> tabBackdrop;  // The background under the row of tabs.
    std::unique_ptr<ButtonControl> backButton;
    std::unique_ptr<Layer> backdrop;
    std::unique_ptr<Layer> breadcrumb;
    std::optional<ButtonImage> plainIcon;
    std::optional<ButtonImage> taggedIcon;
    std::optional<ButtonImage> exitIcon;
    std::array<std::optional<ButtonImage>, SubmenuIconTags.size()> tagIcons;
};

HeaderState& HeldHeader()
{
    static HeaderState header;
    return header;
}

HeaderState& Header()
{
    HeaderState& header = HeldHeader();
    // What an earlier screen built belongs to it: its layers left the compositor with it.
    if (header.context != Graphics()) {
        header = HeaderState{};
        header.context = Graphics();
        AtGraphicsScreenClose(&FreeHeaderResources);
    }
    return header;
}

u16 LanguageFontWidth()
{
    const GraphicsContext* context = Graphics();
    return context->languageFontWidth ? context->languageFontWidth : context->fontWidth;
}

u16 LanguageFontHeight()
{
    const GraphicsContext* context = Graphics();
    return context->languageFontHeight ? context->languageFontHeight : context->fontHeight;
}

String TabTitle(const TabEntry& tab)
{
    return tab.title == NoString ? String() : LoadHiiString(tab.package, tab.title);
}

ButtonImage LoadIcon(const Guid& file)
{
    LoadedImage loaded = LoadImageByGuid(file).value_or(LoadedImage{});
    return {.pixels = std::move(loaded.pixels), .hasAlpha = loaded.hasAlpha};
}

// The background under a rectangle: what a hidden part of the header shows.
void CopyBackground(Surface into, i32 x, i32 y)
{
    const GraphicsContext* context = Graphics();
    if (context && context->backgroundLayer)
        GetBufferRect(context->backgroundLayer->Pixels(), x, y, into);
    else
        FillRect(into, 0);
}

// A layer of the background under a rectangle. Queued under what the header draws over it at each draw, it takes
// away what was composed there before: the header's images are partly transparent, and would otherwise blend onto
// their own earlier pixels.
EFI_STATUS MakeBackdrop(std::unique_ptr<Layer>& layer, const Rect& rect)
{
    TRY(CreateLayer(layer));
    layer->x = rect.x;
    layer->y = rect.y;
    layer->SetPixels(TRY(PixelImage::Allocate(rect.width, rect.height)));
    CopyBackground(layer->Pixels(), rect.x, rect.y);
    layer->composition.keyEnabled = false;
    layer->callback = LayerCallback::ClearDirtyAfterBlit;
    QueueLayer(*layer);
    return EFI_SUCCESS;
}

void ShowBackdrop(Layer& layer)
{
    MoveLayerToTop(layer);
    layer.dirty = true;
}

EFI_STATUS BuildTabButtons(HeaderState& header, const SetupTabBarControl& bar, const LayoutTable& layout)
{
    header.tabButtons.clear();
    header.tabIconButtons.clear();
    if (layout.firstTabRow.empty() || layout.secondTabRow.empty())
        return EFI_SUCCESS;
    i32 x = bar.x;
    for (u16 tab = 0; tab < header.tabCount; ++tab) {
        // More tabs than the theme has faces repeat its faces.
        const TabImageRecord& face = layout.firstTabRow[tab % layout.firstTabRow.size()];
        auto button = TRY(CreateButton(nullptr, u16(x), bar.y));
        const std::array faces = {face.normal, face.highlighted, face.selected};
        TRY(button->SetImage(ButtonImageMode::ThreeStates, faces));
        if (face.width != 0 && face.height != 0)
            button->SetDimensions(face.width, face.height);
        button->SetTextColors(ButtonStyle(0x428100), ButtonStyle(0x42A100), ButtonStyle(0x428100));
        button->SetFillColors(0, 0, 0, 0, 0, 0, 0, 0xFFFFFF, LitTabTitle);
        button->tag = tab;
        x += layout.header.tabGap + button->width;
        header.tabButtons.push_back(std::move(button));

        const TabImageRecord& icon = layout.secondTabRow[tab % layout.secondTabRow.size()];
        auto iconButton = TRY(CreateButton(nullptr, 0, 0));
        const std::array icons = {icon.normal, icon.highlighted, icon.selected};
        TRY(iconButton->SetImage(ButtonImageMode::ThreeStates, icons));
        header.tabIconButtons.push_back(std::move(iconButton));
    }
    return EFI_SUCCESS;
}

// The name of `page` under `parent`: the prompt of the reference that led there, the focused question of the parent's
// control list. A page that was opened some other way (the favourites page by its button) goes by its own title.
String LeadingPrompt(const PageObject& parent, const PageObject& page)
{
    const FrameObject* frame = parent.FrameOfType(FrameType::ControlList);
    const ControlBase* control = frame ? frame->FocusedControl() : nullptr;
    if (control && control->record.refPageIndex == page.pageData.pageId) {
        const auto op = QuestionOpcodeOf(control->record);
        if (const StringId prompt = op ? GetPromptStringId(*op) : NoString; prompt != NoString)
            return LoadHiiString(control->record.package, prompt);
    }
    const StringId title = page.pageData.title;
    return title == NoString || title == 0 ? String() : LoadHiiString(page.pageData.package, title);
}

void AppendBreadcrumb(const ApplicationObject& application, const PageObject& page, String& buffer, u32 depth,
                      const LayoutTable& layout)
{
    // A walk longer than the list of pages has met a cycle of parents.
    if (page.pageData.parentPageId == 0 || depth > application.PageCount())
        return;
    const PageObject* parent = application.Page(page.pageData.parentPageId);
    if (!parent || parent == &page)
        return;
    const String name = LeadingPrompt(*parent, page);
    AppendBreadcrumb(application, *parent, buffer, depth + 1, layout);
    if (depth == 0) {
        const i32 room = layout.header.breadcrumbWidth - GetStringPixelWidth(name, 0, 0);
        const usize fits = room > 0 ? FitCharsInPixelWidth(buffer, 0, 0, u64(room)) : 0;
        if (fits < buffer.size())
            buffer = buffer.substr(0, fits > 4 ? fits - 4 : 0) + u"...";
    }
    buffer += u'\\';
    buffer += name;
    // The line holds breadcrumbMaxChars characters with its terminator.
    if (layout.header.breadcrumbMaxChars > 0 && buffer.size() >= layout.header.breadcrumbMaxChars)
        buffer.resize(layout.header.breadcrumbMaxChars - 1u);
}

const ButtonImage& CachedIcon(std::optional<ButtonImage>& slot, const Guid& file)
{
    if (!slot)
        slot = LoadIcon(file);
    return *slot;
}

}  // namespace

EFI_STATUS DrawTabBar(SetupTabBarControl& bar)
{
    const LayoutTable* layout = CurrentLayout();
    if (!layout)
        return EFI_NOT_READY;
    HeaderState& header = Header();
    // Tabs come and go with the forms of other drivers: a new count builds the buttons anew.
    if (header.tabButtons.size() != bar.TabCount() || header.tabIconButtons.size() != bar.TabCount()) {
        header.tabCount = bar.TabCount();
        const EFI_STATUS status = BuildTabButtons(header, bar, *layout);
        header.tabBackdrop.reset();
        if (Failed(status)) {
            header.tabButtons.clear();
            header.tabIconButtons.clear();
            return status;
        }
    }
    if (!header.tabBackdrop && !header.tabButtons.empty()) {
        Rect row{bar.x, bar.y, 0, 0};
        for (const auto& button : header.tabButtons) {
            row.width = std::max(row.width, button->x + button->width - row.x);
            row.height = std::max(row.height, button->y + button->height - row.y);
        }
        TRY(MakeBackdrop(header.tabBackdrop, row));
    }
    if (header.tabBackdrop)
        ShowBackdrop(*header.tabBackdrop);
    const ApplicationObject* application = Application();
    const bool framesActive = !application || application->activeHeaderArea == HeaderArea::Frames;
    for (u16 tab = 0; tab < header.tabButtons.size(); ++tab) {
        ButtonControl& button = *header.tabButtons[tab];
        ButtonControl& icon = *header.tabIconButtons[tab];
        button.SetState(ButtonState::All & ~ButtonState::Selected,
                        tab == bar.currentTab && framesActive ? ButtonState::Selected : ButtonState::None);
        icon.SetState(ButtonState::None, button.State());
        icon.drawn = icon.drawn && button.drawn;
        static_cast<void>(button.Draw());

        // A title wider than its tab is cut with dots, so that neither it nor its icon reaches into the next tab.
        const i32 room = button.width - layout->header.tabIconGap - icon.width - 2;
        const String title =
            CutToWidthWithDots(TabTitle(bar.Tabs()[tab]), LanguageFontWidth(), LanguageFontHeight(), room);
        const i32 titleWidth = GetStringPixelWidth(title, LanguageFontWidth(), LanguageFontHeight());
        const i32 iconX = button.x + (button.width - layout->header.tabIconGap - icon.width - titleWidth) / 2 - 1;
        icon.SetPosition(u16(std::max(iconX, 0)), layout->header.tabIconY);
        static_cast<void>(icon.Draw());

        const bool lit = button.Has(ButtonState::Selected) || button.Has(ButtonState::Highlighted);
        const i32 textX = layout->header.tabIconGap + icon.x + icon.width;
        // A title that cannot be drawn leaves its tab without text.
        static_cast<void>(CreateTextLayer(textX, layout->header.tabTitleY, button.x + button.width - textX - 1, 0,
                                          title, LanguageFontWidth(), LanguageFontHeight(), KeyColour,
                                          lit ? LitTabTitle : PlainText, TextFlags::Left));
    }
    return EFI_SUCCESS;
}

EFI_STATUS DrawBackButton(SetupTabBarControl& bar)
{
    const LayoutTable* layout = CurrentLayout();
    if (!layout)
        return EFI_NOT_READY;
    HeaderState& header = Header();
    if (!header.backButton) {
        const u16 x = layout->header.backButtonX;
        const u16 y = layout->header.backButtonY;
        auto button = TRY(CreateButton(nullptr, x, y));
        const std::array images = {layout->images.backButton, layout->images.backButtonFocused};
        TRY(button->SetImage(ButtonImageMode::TwoStates, images));
        button->SetTextColors(ButtonStyle(0x108100), ButtonStyle(0x10A100), ButtonStyle(0x108100));
        header.backButton = std::move(button);
    }
    if (!header.backdrop)
        TRY(MakeBackdrop(header.backdrop, header.backButton->Bounds()));
    // The bar's frame hears of a press through the pointer mapping: a click on the arrow reads as Esc.
    header.backButton->SetCallback(
        [](ButtonControl&, ActionObject& action) { action.pointer.event = PointerEvent::RightClick; });
    // Hidden, the background goes over the place of the button; shown, the button goes over it.
    ShowBackdrop(*header.backdrop);
    return bar.nestedPage ? header.backButton->Draw() : EFI_SUCCESS;
}

EFI_STATUS HandleHeaderButtonsAction(SetupTabBarControl& bar, ActionObject& action)
{
    if (ApplicationObject* application = Application())
        application->activeHeaderArea = HeaderArea::Frames;
    HeaderState& header = Header();
    EFI_STATUS result = EFI_UNSUPPORTED;
    for (const auto& button : header.tabButtons) {
        button->SetCallback([&bar](ButtonControl& pressed, ActionObject&) {
            if (pressed.tag != bar.currentTab)
                bar.SelectMenuTab(u16(pressed.tag));
        });
        const EFI_STATUS status = button->HandleAction(action);
        if (!Failed(status))
            result = status;
    }
    if (!Failed(result))
        return result;
    // A hidden back button takes nothing.
    if (!header.backButton || !bar.nestedPage)
        return EFI_UNSUPPORTED;
    result = header.backButton->HandleAction(action);
    if (!Failed(result) && action.pointer.event == PointerEvent::RightClick)
        return EFI_UNSUPPORTED;
    return result;
}

EFI_STATUS DrawBreadcrumb(SetupTabBarControl& bar)
{
    const LayoutTable* layout = CurrentLayout();
    GraphicsContext* context = Graphics();
    if (!layout || !context)
        return EFI_NOT_READY;
    HeaderState& header = Header();
    if (!header.backButton)
        return EFI_NOT_READY;
    if (!header.breadcrumb) {
        const ButtonControl& back = *header.backButton;
        std::unique_ptr<Layer> line;
        TRY(CreateLayer(line));
        const i32 height = std::max<i32>(context->lineHeight, 1);
        line->x = back.x + back.width + layout->header.breadcrumbGap;
        line->y = back.y + (back.height - height) / 2;
        line->SetPixels(TRY(PixelImage::Allocate(layout->header.breadcrumbWidth, height)));
        line->composition.keyEnabled = false;
        line->callback = LayerCallback::ClearDirtyAfterBlit;
        QueueLayer(*line);
        header.breadcrumb = std::move(line);
    }
    Layer& line = *header.breadcrumb;
    CopyBackground(line.Pixels(), line.x, line.y);
    if (const String text = BreadcrumbText(bar); !text.empty()) {
        // A line that cannot be drawn leaves the background.
        static_cast<void>(RenderTextBuffer(text, 0, 0, TextFlags::Left | TextFlags::BlendOntoBuffer, KeyColour,
                                           PlainText, line.Pixels()));
    }
    MoveLayerToTop(line);
    line.dirty = true;
    return EFI_SUCCESS;
}

String BreadcrumbText(const SetupTabBarControl& bar)
{
    const LayoutTable* layout = CurrentLayout();
    const ApplicationObject* application = Application();
    const PageObject* page = application ? application->CurrentPage() : nullptr;
    if (!layout || !bar.nestedPage || !page || bar.currentTab >= bar.TabCount())
        return {};
    String text = TabTitle(bar.Tabs()[bar.currentTab]);
    AppendBreadcrumb(*application, *page, text, 0, *layout);
    return StripColorEscapes(text, 0, 0);
}

std::optional<u16> FindSubmenuIcon(StringView help)
{
    if (!help.starts_with(SubmenuIconPrefix))
        return std::nullopt;
    const std::optional<Guid> tag = ParseGuidText(help.substr(SubmenuIconPrefix.size(), 36));
    if (!tag)
        return std::nullopt;
    const auto found = std::ranges::find(SubmenuIconTags, *tag);
    if (found == SubmenuIconTags.end())
        return std::nullopt;
    const u16 row = u16(found - SubmenuIconTags.begin());
    const LayoutTable* layout = CurrentLayout();
    if (!layout)
        return std::nullopt;
    const ButtonImage& icon = CachedIcon(Header().tagIcons[row], layout->images.helpIcons[row]);
    if (icon.pixels.Empty())
        return std::nullopt;
    return row;
}

EFI_STATUS DrawSubmenuLink(ControlBase& control)
{
    const LayoutTable* layout = CurrentLayout();
    if (!layout)
        return EFI_NOT_READY;
    const ConditionState state = EvaluateControlCondition(control.record);
    if (state != ConditionState::Active && state != ConditionState::GrayedOut)
        return EFI_UNSUPPORTED;
    const auto op = QuestionOpcodeOf(control.record);
    if (!op)
        return EFI_UNSUPPORTED;
    const std::optional<String> prompt = FindHiiString(control.record.package, GetPromptStringId(*op));
    if (!prompt)
        return EFI_OUT_OF_RESOURCES;
    const String help =
        FindHiiStringIn(control.record.package, GetHelpStringId(*op), EnglishLanguage).value_or(String());

    HeaderState& header = Header();
    const ButtonImage* icon = nullptr;
    const SpecialControlRecord* special = nullptr;
    if (help.starts_with(SubmenuIconPrefix)) {
        const std::optional<u16> row = FindSubmenuIcon(help);
        icon = row ? &*header.tagIcons[*row] : &CachedIcon(header.taggedIcon, layout->images.taggedSubmenuIcon);
    } else if (GetConditionCompareValue(control.record, &special) != NoCompareValue && special &&
               special->kind == SpecialKind::ExitAction && Has(special->flags, SpecialFlags::ByKind)) {
        icon = &CachedIcon(header.exitIcon, layout->images.exitSubmenuIcon);
    } else if (Has(control.record.flags, ControlFlags::CallsDriver)) {
        icon = &CachedIcon(header.taggedIcon, layout->images.taggedSubmenuIcon);
    } else {
        icon = &CachedIcon(header.plainIcon, layout->images.plainSubmenuIcon);
    }

    const i32 rowHeight = layout->controls.rowHeight;
    const i32 iconY = (rowHeight - icon->Height()) / 2;
    u32 colour = state == ConditionState::GrayedOut ? GrayedTextColour : PlainText;
    if (control.focus) {
        std::unique_ptr<Layer> row;
        TRY(CreateLayer(row));
        row->SetPixels(TRY(PixelImage::Allocate(control.width, rowHeight, FocusFill)));
        BlendBufferRect(icon->pixels.View(), icon->hasAlpha, row->Pixels(), 4, iconY);
        row->x = control.x;
        row->y = control.y;
        row->callback = LayerCallback::FreeLayerAfterBlit;
        QueueLayer(std::move(row));
        colour = FocusText;
    } else if (!icon->pixels.Empty()) {
        std::unique_ptr<Layer> row;
        TRY(CreateLayer(row));
        // The icon's pixels are the header's and outlive the flush that shows them.
        row->BorrowPixels(const_cast<PixelImage&>(icon->pixels).View());
        row->composition.perPixelAlpha = icon->hasAlpha;
        row->composition.keyEnabled = !icon->hasAlpha;
        row->x = control.x + 4;
        row->y = control.y + iconY;
        row->callback = LayerCallback::FreeLayerAfterBlit;
        QueueLayer(std::move(row));
    }
    const i32 indent = std::max(icon->Width(), MinimumIconRoom) + 8;
    TRY(DrawText(control.x + indent, control.y, control.width - indent, rowHeight, *prompt, 0, 0,
                 TextFlags::Left | TextFlags::SingleLine, colour, KeyColour));
    return CreateRowIconLayer(layout->controls.rowIconX, control.y + (control.height - rowHeight) / 2, rowHeight);
}

void RebuildHeaderTabs()
{
    HeaderState& header = Header();
    header.tabButtons.clear();
    header.tabIconButtons.clear();
}

void FreeHeaderResources()
{
    HeaderState& header = Header();
    header = HeaderState{};
    header.context = nullptr;
}

void ForgetPageHeader()
{
    ForgetLeftByEarlierLoad(HeldHeader());
}
