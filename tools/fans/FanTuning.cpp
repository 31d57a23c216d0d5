#include "tools/fans/FanTuning.h"

#include <algorithm>

#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "platform/MousePointer.h"
#include "render/Frames.h"
#include "render/GraphicsContext.h"
#include "render/Shapes.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "strings/FanTuning.h"
#include "tools/ToolLoop.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/MessageBox.h"

namespace {

constexpr u32 SelectedText = 0x00FFFB;
constexpr u32 OtherText = 0x00918F;
constexpr u32 LitText = 0xFAFAFA;
constexpr u32 ActionText = 0xC0C0C0;
constexpr u32 InactiveText = 0x909090;
// Below the window's title and its line.
constexpr i32 TitleBandGap = 8;
constexpr u32 CustomCurve = 0x72FF00;
constexpr u32 PresetCurve = 0xFF6A00;
constexpr u32 SavedCurve = 0xFAFAFA;
// What the row of Discard, Apply and Exit leaves free at the screen's right edge at least.
constexpr i32 ActionRowMargin = 20;
// The faces of the tabs, the sources, the modes and the point boxes: outline and fill, and the bevel's light.
constexpr u32 FaceOutline = 0x085F72;
constexpr u32 HighlightedOutline = 0xFAFAFA;
constexpr u32 FaceFill = 0x081C2C;
constexpr u32 HighlightedFill = 0x0B3346;
constexpr u32 SelectedFill = 0x0E4F63;
constexpr u32 BevelHighlight = 0x8FB3BE;
constexpr i32 FaceCornerRadius = 4;
// A selected face's line along its bottom: this far in from each side, and above the bottom.
constexpr i32 SelectedLineInset = 4;
constexpr i32 SelectedLineRise = 3;
// The chosen mode's glow ends this far below its label; the separator is half the button less this, and stands this
// far above the middle.
constexpr i32 GlowBelowLabel = 10;
constexpr i32 SeparatorShortening = 8;
constexpr i32 SeparatorRise = 3;
// A highlighted mode's label stands this much higher.
constexpr i32 LitLabelRise = 3;
// A painted handle's ring, in the curve's colour, round its dark fill.
constexpr i32 HandleRingWidth = 2;
constexpr u32 HandleFill = 0x0A3A1A;
// A painted handle in its three looks; the band that a held point is best kept in is framed as the held handle is.
constexpr u32 FocusedHandle = 0xFAFAFA;
constexpr u32 HeldColour = 0xFFFF00;
// Fonts are fitted down to this size and no smaller.
constexpr u16 SmallestFont = 8;
// The tabs stand at least this far apart, and are never lower than this.
constexpr i32 MinTabSpacing = 2;
constexpr i32 MinTabHeight = 8;
constexpr i32 ModeButtons = static_cast<i32>(FanModeCount);
constexpr i32 ModeGaps = ModeButtons - 1;
// The source buttons stand this far above the topmost handle, and the two leave this much of the graph's width.
constexpr i32 SourceRowGap = 3;
constexpr i32 SourceRowSlack = 10;
// The action buttons are two lines of their font high, and this much more.
constexpr i32 ActionPadY = 8;
// Without a graphics context the page takes the smaller screen; from the larger one on, handles are larger.
constexpr u32 NoScreenWidth = 1024;
constexpr u32 NoScreenHeight = 768;
constexpr u32 LargeScreenWidth = 1920;
constexpr u16 LargeHandle = 26;
constexpr u16 SmallHandle = 18;
// The tab panel's gradient, from its edges to its middle.
constexpr u32 TabPanelEdge = 0x050723;
constexpr u32 TabPanelMiddle = 0x002267;
// The graph: its gradient from the bottom to the top, its two outlines, which make a frame this wide, and its grid, a
// line every 10 % and every 5 °C.
constexpr u32 PlotTop = 0x085F72;
constexpr u32 PlotBottom = 0x28474E;
constexpr u32 PlotOutline = 0x3A3A3A;
constexpr u32 PlotInnerOutline = 0x1F1F1F;
constexpr i32 PlotFrameWidth = 2;
constexpr u32 PercentGridLine = 0x085F72;
constexpr u32 DegreeGridLine = 0x00AACF;
constexpr i32 GridPercentStep = 10;
constexpr i32 GridDegreeStep = 5;
// Labels and values: a line is this much taller than its font. The axes' labels stand this far from the graph, the
// percent labels' right edge this far left of it.
constexpr u32 LabelText = 0xFAFAFA;
constexpr i32 LineLeading = 6;
constexpr i32 AxisLabelGap = 4;
constexpr i32 PercentLabelGap = 6;
// A point's box: three lines (its title, temperature and duty) below this margin and above as much, this far apart in
// their row, the values indented this far; a held point's box stands this far beside its handle.
constexpr i32 PointBoxLines = 3;
constexpr i32 PointBoxTextTop = 3;
constexpr i32 PointBoxGap = 8;
constexpr i32 PointBoxValueX = 4;
constexpr i32 HeldBoxGap = 5;
// The key hint in the graph's corner: this far inside its right and bottom edges, its text this far inside the hint's
// left and top, and its gradient from the top to the bottom.
constexpr i32 HintInset = 4;
constexpr i32 HintTextX = 4;
constexpr i32 HintTextY = 2;
constexpr u32 HintTop = 0x00C1BE;
constexpr u32 HintBottom = 0x89DFDD;
constexpr u32 HintText = 0x1E1E1E;
// Where the pointer stands on a focused part: this far above the bottom of a tab or a source and of a mode, and this
// far inside the right edge of a handle and of an action button.
constexpr i32 PointerAboveBottom = 8;
constexpr i32 PointerAboveModeBottom = 16;
constexpr i32 PointerInsideHandle = 3;
constexpr i32 PointerInsideAction = 10;
// The handle that the keys reach first, and the last, which stays at full duty.
constexpr u16 MiddleHandle = FanHandleCount / 2;
constexpr u16 LastHandle = FanHandleCount - 1;

// On the screen, from left to right: Silent, Standard, Performance, Full Speed, then Customize.
usize ModePlace(FanMode mode)
{
    return mode == FanMode::Customize ? FanModeCount - 1 : usize(mode) - 1;
}

void BlendText(Surface into, const Rect& box, StringView text, u16 font, u32 colour,
               TextFlags flags = TextFlags::Centred)
{
    if (text.empty() || box.Empty())
        return;
    auto image = RenderTextBuffer(text, font, font, flags, KeyColour, colour, box.width, box.height);
    if (image)
        BlendBufferRect(image->View(), true, into, box.x, box.y);
}

// The largest font, from `start` down, in which every text fits `room`.
u16 FitFont(u16 start, std::span<const String> texts, i32 room)
{
    u16 font = static_cast<u16>(start + 1);
    i32 widest = 0;
    do {
        --font;
        widest = 0;
        for (const String& text : texts)
            widest = std::max(widest, GetStringPixelWidth(text, font, font));
    } while (widest > room && font > SmallestFont);
    return font;
}

i32 WidestOf(std::span<const String> texts, u16 font)
{
    i32 widest = 0;
    for (const String& text : texts)
        widest = std::max(widest, GetStringPixelWidth(text, font, font));
    return widest;
}

// The face of a tab, a source or an action button in one of its looks; its label is the button's.
void PaintFace(Surface pixels, bool selected, bool highlighted)
{
    FillRect(pixels, KeyColour);
    // A bevelled panel with a drop shadow; a button too small for one is drawn flat.
    static constexpr u16 InnerSteps[] = {90, 50, 25, 0};
    static constexpr u16 ShadowSteps[] = {110, 50, 0};
    const PanelStyle bevel{.flags = PanelFlags::Fill | PanelFlags::Bevel,
                           .innerSteps = InnerSteps,
                           .shadowSteps = ShadowSteps,
                           .outline = highlighted ? HighlightedOutline : FaceOutline,
                           .highlight = BevelHighlight,
                           .fill = selected      ? SelectedFill
                                   : highlighted ? HighlightedFill
                                                 : FaceFill,
                           .shade = 0x000000};
    if (Failed(DrawBeveledPanel(pixels, {0, 0, pixels.width, pixels.height}, bevel))) {
        FillRect(pixels, bevel.fill);
        DrawRoundedRect(pixels, {0, 0, pixels.width, pixels.height}, FaceCornerRadius, bevel.outline);
    }
    if (selected)
        DrawHLine(pixels, SelectedLineInset, pixels.height - SelectedLineRise, pixels.width - 2 * SelectedLineInset,
                  SelectedText);
}

// A mode button's face: the chosen mode glows under its label, and every button but the row's last ends in a
// separator that fades towards the next one.
void PaintModeFace(Surface pixels, const FanPageLayout& l, u16 font, bool last, bool selected, bool highlighted)
{
    FillRect(pixels, selected ? SelectedFill : highlighted ? HighlightedFill : FaceFill);
    DrawRoundedRect(pixels, {0, 0, pixels.width, pixels.height}, FaceCornerRadius,
                    highlighted ? HighlightedOutline : FaceOutline);
    if (selected) {
        // Brightest in its second row from the bottom.
        constexpr std::array<u32, 7> GlowAlphas{50, 230, 120, 50, 20, 10, 5};
        const i32 lowest = std::min<i32>((pixels.height - font) / 2 + font + GlowBelowLabel, pixels.height - 1);
        const i32 glowWidth = pixels.width - 2 * l.modeGlowInset - l.modeExtra;
        for (usize r = 0; r < GlowAlphas.size(); ++r) {
            const i32 row = lowest - static_cast<i32>(r);
            for (i32 column = 0; row >= 0 && column < glowWidth; ++column) {
                u32& pixel = pixels.At(l.modeGlowInset + column, row);
                pixel = AlphaBlendPixel(SelectedText, pixel, GlowAlphas[r]);
            }
        }
    }
    if (last)
        return;
    constexpr std::array<u32, 10> SeparatorAlphas{255, 255, 180, 120, 60, 60, 40, 30, 20, 10};
    const i32 separatorHeight = (l.modeButtonHeight - SeparatorShortening) / 2;
    const i32 top = (pixels.height - separatorHeight) / 2 - SeparatorRise;
    const i32 left = pixels.width - 1 - l.modeExtra;
    for (i32 column = 0; column < l.modeExtra && column < static_cast<i32>(SeparatorAlphas.size()); ++column)
        for (i32 row = top; row < top + separatorHeight; ++row) {
            u32& pixel = pixels.At(left + column, row);
            pixel = AlphaBlendPixel(column == 0 ? OtherText : 0, pixel, SeparatorAlphas[usize(column)]);
        }
}

// A handle drawn in the images' colours, for when the firmware volumes do not hold the images.
void PaintHandle(Surface pixels, u16 k, u32 colour)
{
    FillRect(pixels, KeyColour);
    const i32 centre = pixels.width / 2;
    const i32 radius = pixels.width / 2 - 1;
    for (i32 r = radius; r >= 0; --r)
        DrawArc(pixels, centre, pixels.height / 2, r, Quadrants::All,
                r > radius - HandleRingWidth ? colour : HandleFill);
    BlendText(pixels, {centre - radius, pixels.height / 2 - radius, 2 * radius + 1, 2 * radius + 1},
              String(1, char16_t(u'1' + k)), static_cast<u16>(pixels.width * 2 / 3), colour);
}

// What a button's faces show, kept in its tag, so that they are painted again only when that changes.
constexpr u32 FaceSelected = 1;
constexpr u32 FaceLastOfRow = 2;
constexpr u32 FaceInactive = 4;
constexpr u32 FacesPainted = 8;

// A button of the page with two faces of its size, normal and highlighted, which the page paints with the label on
// them, so that every label of a row stands on one line whatever its letters.
Result<std::unique_ptr<ButtonControl>> MakePageButton(ButtonControl::PressCallback callback, const Rect& rect)
{
    auto button = TRY(CreateButton(std::move(callback), static_cast<u16>(rect.x), static_cast<u16>(rect.y)));
    TRY(button->SetImage(ButtonImageMode::TwoStatesSized, static_cast<u16>(rect.width), static_cast<u16>(rect.height)));
    return button;
}

// Paints the button's faces again when what they show changed, gives it the highlight that the page's state asks,
// and draws it: a look that did not change costs no repaint.
template <typename Paint>
void ShowButton(ButtonControl& button, u32 faces, bool highlighted, Paint paint)
{
    faces |= FacesPainted;
    if (button.tag != faces) {
        paint(button.StateImage(0).View(), false);
        paint(button.StateImage(1).View(), true);
        button.tag = faces;
        button.drawn = false;
    }
    button.SetState(~ButtonState::Highlighted, highlighted ? ButtonState::Highlighted : ButtonState::None);
    button.Draw();
}

// A labelled face: the label centred on it.
void PaintLabelledFace(Surface pixels, StringView label, u16 font, bool selected, bool highlighted, u32 colour)
{
    PaintFace(pixels, selected, highlighted);
    BlendText(pixels, {0, 0, pixels.width, pixels.height}, label, font, colour);
}

bool Under(const ButtonControl* button, i32 px, i32 py)
{
    return button && px >= 0 && py >= 0 && button->Contains(static_cast<u32>(px), static_cast<u32>(py));
}

void HideButton(ButtonControl* button)
{
    if (button && button->GetLayer())
        UnlinkLayer(*button->GetLayer());
}

// Darkens every pixel outside the window, as a shade over the picture would.
void DimOutside(Surface pixels, const Rect& window)
{
    constexpr u32 Shade = 0x141414;
    constexpr u32 ShadeAlpha = 204;
    for (i32 row = 0; row < pixels.height; ++row)
        for (i32 column = 0; column < pixels.width; ++column)
            if (!window.Contains(column, row)) {
                u32& pixel = pixels.At(column, row);
                PaintPixel(pixel, AlphaBlendPixel(Shade, pixel, ShadeAlpha));
            }
}

void FillPanelGradient(Surface pixels, u32 from, u32 to)
{
    const i32 half = std::max(pixels.height / 2, 1);
    for (i32 row = 0; row < pixels.height; ++row) {
        const i32 distance = std::min(row, pixels.height - 1 - row);
        const u32 colour = AlphaBlendPixel(to, from, static_cast<u32>(255 * std::min(distance, half) / half));
        DrawHLine(pixels, 0, row, pixels.width, colour);
    }
}

}  // namespace

FanTuningPage::~FanTuningPage()
{
    content_.reset();
}

Rect FanTuningPage::TabRect(usize tab) const
{
    const FanPageLayout& l = *layout;
    const i32 n = static_cast<i32>(model.entries.size());
    const i32 spacing = std::max((l.tabPanelHeight - n * tabHeight_) / (n + 1), MinTabSpacing);
    return {l.tabPanelLeft + (l.tabPanelWidth - tabWidth_) / 2,
            l.tabPanelTop + spacing + static_cast<i32>(tab) * (spacing + tabHeight_), tabWidth_, tabHeight_};
}

Rect FanTuningPage::ModeRect(FanMode mode) const
{
    const FanPageLayout& l = *layout;
    // The row stands beside the divider, after half of what it leaves of the screen beyond the tab panel and the
    // divider.
    const i32 spare = static_cast<i32>(l.screenWidth) - ModeButtons * modeWidth_ - ModeGaps * l.modeGap -
                      l.tabPanelWidth - l.dividerWidth;
    const i32 first = spare / 2 + l.dividerLeft + l.dividerWidth;
    return {first + static_cast<i32>(ModePlace(mode)) * (modeWidth_ + l.modeGap), l.modeRowTop, modeWidth_,
            l.modeButtonHeight};
}

Rect FanTuningPage::SourceRect(usize source) const
{
    const FanPageLayout& l = *layout;
    const i32 right = l.graphLeft + l.axisLabelWidth + l.plotWidth + 2 * l.plotBorder;
    const i32 top = l.graphTop - handleSize_ / 2 - sourceHeight_ - SourceRowGap;
    const i32 second = right - sourceWidth_;
    return {source == 0 ? second - l.sourceGap - sourceWidth_ : second, top, sourceWidth_, sourceHeight_};
}

Rect FanTuningPage::ActionRect(FanFocus button) const
{
    const FanPageLayout& l = *layout;
    const i32 step = actionWidth_ + actionWidth_ / 4;
    const i32 place = button == FanFocus::Discard ? 0 : button == FanFocus::Apply ? 1 : 2;
    // Labels longer than the layout's own push the row left, so that Exit stays on the screen.
    const i32 left =
        std::min<i32>(l.actionLeft, static_cast<i32>(l.screenWidth) - ActionRowMargin - 2 * step - actionWidth_);
    return {left + place * step, l.actionTop, actionWidth_, actionHeight_};
}

void FanTuningPage::Layout()
{
    const FanPageLayout& l = *layout;
    std::vector<String> names;
    for (const FanTuningEntry& entry : model.entries)
        names.push_back(entry.name);
    tabFont_ = FitFont(l.buttonFontWidth, names, l.tabPanelWidth - 2 * l.buttonPadX);
    const i32 widestTab = WidestOf(names, tabFont_);
    tabWidth_ = static_cast<u16>(std::max(widestTab + 2 * l.buttonPadX, l.tabPanelWidth - 2 * l.tabMargin));
    tabHeight_ = static_cast<u16>(2 * l.buttonPadY + tabFont_);
    // Many fans make the tabs lower, so that they all stay in the panel.
    const i32 n = static_cast<i32>(model.entries.size());
    if (n * (tabHeight_ + MinTabSpacing) + MinTabSpacing > l.tabPanelHeight)
        tabHeight_ =
            static_cast<u16>(std::max((l.tabPanelHeight - MinTabSpacing) / n - MinTabSpacing, i32{MinTabHeight}));

    constexpr StringId ModeIds[] = {Str::FanModeCustomize, Str::FanModeSilent, Str::FanModeStandard,
                                    Str::FanModePerformance, Str::FanModeFullSpeed};
    for (usize m = 0; m < FanModeCount; ++m)
        modeLabels_[m] = LoadHiiString(ModeIds[m]);
    const i32 row = static_cast<i32>(l.screenWidth) - ModeGaps * l.modeGap - l.tabPanelWidth - l.dividerWidth;
    modeFont_ = FitFont(l.modeFontWidth, modeLabels_, row / ModeButtons - 2 * l.modePadX - l.modeExtra);
    modeWidth_ = static_cast<u16>(WidestOf(modeLabels_, modeFont_) + 2 * l.modePadX + l.modeExtra);

    sourceLabels_ = {LoadHiiString(Str::FanMonitorCpu), LoadHiiString(Str::FanMonitorBoard)};
    sourceFont_ = FitFont(l.buttonFontWidth, sourceLabels_,
                          (l.plotWidth - l.sourceGap - SourceRowSlack) / 2 - 2 * l.buttonPadX - l.sourceGap);
    sourceWidth_ = static_cast<u16>(WidestOf(sourceLabels_, sourceFont_) + 2 * l.buttonPadX);
    sourceHeight_ = static_cast<u16>(2 * l.buttonPadY + sourceFont_);

    actionLabels_ = {LoadHiiString(Str::FanDiscard), LoadHiiString(Str::FanApply), LoadHiiString(Str::FanExit)};
    actionWidth_ = static_cast<u16>(WidestOf(actionLabels_, l.boxFontWidth) + 3 * l.boxFontWidth);
    actionHeight_ = static_cast<u16>(l.boxFontHeight * 2 + ActionPadY);

    const String temp =
        FormatString(u"%s 999%s", LoadHiiString(Str::FanTemp).c_str(), LoadHiiString(Str::FanDegrees).c_str());
    const String pwm =
        FormatString(u"%s 999%s", LoadHiiString(Str::FanPwm).c_str(), LoadHiiString(Str::FanPercent).c_str());
    boxWidth_ = static_cast<u16>(std::max(GetStringPixelWidth(temp, l.boxFontWidth, l.boxFontHeight),
                                          GetStringPixelWidth(pwm, l.boxFontWidth, l.boxFontHeight)) +
                                 l.boxFontWidth);
}

EFI_STATUS FanTuningPage::Initialize()
{
    TRY(PopupWindow::Initialize(nullptr));
    const GraphicsContext* screen = Graphics();
    layout = &ChooseFanPageLayout(screen ? u32(screen->width) : NoScreenWidth,
                                  screen ? u32(screen->height) : NoScreenHeight);
    const FanPageLayout& l = *layout;
    handleSize_ = l.screenWidth >= LargeScreenWidth ? LargeHandle : SmallHandle;
    editor = FanCurveEditor(MakeFanGraphGeometry(l), handleSize_, handleSize_);
    TRY(model.Load(editor));

    // The tool window lies at the layout's place; the page's own parts keep theirs on the screen.
    SetTitle(LoadHiiString(Str::FanTuningTitle));
    Layout();
    currentFan = 0;
    focusArea = FanFocus::Tabs;
    focusedTab = 0;
    PlaceHandles();
    return EFI_SUCCESS;
}

void FanTuningPage::PlaceHandles()
{
    editor.PlaceHandles(Current().curvePixels[usize(FanMode::Customize)]);
}

EFI_STATUS FanTuningPage::BuildStatic(i32 band)
{
    const FanPageLayout& l = *layout;
    // Once, into the tool window's own layer: on its body and glow, so that the page's texts blend with what shows
    // under them, and with no second copy of the window kept. The window's title band stays as it was.
    const Surface page = WindowLayer()->Pixels();
    const PixelImage title = band > 0 ? TRY(PixelImage::CopyOf(page.Sub({0, 0, page.width, band}))) : PixelImage{};
    staticBuilt_ = true;
    // The tab panel, lightest at its middle, and the divider beside it.
    FillPanelGradient(page.Sub({l.tabPanelLeft - Left(), l.tabPanelTop - Top(), l.tabPanelWidth, l.tabPanelHeight}),
                      TabPanelEdge, TabPanelMiddle);
    for (i32 column = 0; column < l.dividerWidth; ++column)
        if (l.dividerColours[usize(column)] != 0)
            DrawVLine(page, l.dividerLeft - Left() + column, l.dividerTop - Top(), l.dividerHeight,
                      l.dividerColours[usize(column)]);
    // The graph and its grid.
    const FanGraphGeometry& g = editor.geometry;
    const Rect plot{l.graphLeft + l.axisLabelWidth - Left(), l.graphTop - Top(), l.plotWidth + 2 * l.plotBorder,
                    l.plotHeight + 2 * l.plotBorder};
    const Surface plotPixels = page.Sub(plot);
    for (i32 row = 0; row < plot.height; ++row)
        DrawHLine(plotPixels, 0, row, plot.width,
                  AlphaBlendPixel(PlotTop, PlotBottom, static_cast<u32>(255 * row / plot.height)));
    DrawRect(plotPixels, {0, 0, plot.width, plot.height}, PlotOutline);
    DrawRect(plotPixels, {1, 1, plot.width - 2, plot.height - 2}, PlotInnerOutline);
    for (i32 line = 1; line * GridPercentStep * g.pixelsPerPercent < l.plotHeight; ++line)
        DrawHLine(plotPixels, PlotFrameWidth, l.plotBorder + l.plotHeight - line * GridPercentStep * g.pixelsPerPercent,
                  l.plotWidth, PercentGridLine);
    for (i32 line = 1; line * GridDegreeStep * g.pixelsPerDegree < l.plotWidth; ++line)
        DrawVLine(plotPixels, l.plotBorder - 1 + line * GridDegreeStep * g.pixelsPerDegree, PlotFrameWidth,
                  l.plotHeight, DegreeGridLine);
    // The axes' labels.
    const u16 font = l.axisFontWidth;
    const i32 labelRight = plot.x - PercentLabelGap;
    const Rect column{plot.x - l.axisLabelWidth, 0, l.axisLabelWidth - PercentLabelGap, font + LineLeading};
    const auto yLabel = [&](StringId id, i32 centreY) {
        BlendText(page, {column.x, centreY - column.height / 2, labelRight - column.x, column.height},
                  LoadHiiString(id), font, LabelText, TextFlags::Right);
    };
    yLabel(Str::FanAxis100Percent, plot.y + l.plotBorder);
    yLabel(Str::FanAxis50Percent, plot.y + l.plotBorder + l.plotHeight / 2);
    yLabel(Str::FanAxis0Percent, plot.y + l.plotBorder + l.plotHeight);
    yLabel(Str::FanPercent, plot.y - font - AxisLabelGap);
    const auto xLabel = [&](StringId id, i32 centreX) {
        BlendText(page, {centreX - 2 * font, plot.y + plot.height + AxisLabelGap, 4 * font, font + LineLeading},
                  LoadHiiString(id), font, LabelText);
    };
    xLabel(Str::FanAxis25Degrees, plot.x + l.plotBorder + l.plotWidth / 4);
    xLabel(Str::FanAxis50Degrees, plot.x + l.plotBorder + l.plotWidth / 2);
    xLabel(Str::FanAxis75Degrees, plot.x + l.plotBorder + l.plotWidth * 3 / 4);
    xLabel(Str::FanAxis100Degrees, plot.x + l.plotBorder + l.plotWidth);
    xLabel(Str::FanDegrees, plot.x + l.plotBorder + l.plotWidth + 3 * font);
    // The help text.
    if (auto help = RenderTextBuffer(LoadHiiString(Str::FanTuningHelp), l.helpFontWidth, l.helpFontHeight,
                                     TextFlags::Wrap | TextFlags::Top | TextFlags::Left, KeyColour, LabelText,
                                     l.helpWidth, l.helpHeight))
        BlendBufferRect(help->View(), true, page, l.helpLeft - Left(), l.helpTop - Top());
    if (!title.Empty())
        PutBufferRect(title.View(), page, 0, 0);
    return EFI_SUCCESS;
}

void FanTuningPage::DrawCurve(Surface graph, const FanCurvePixels& pixels, u32 colour) const
{
    const FanPageLayout& l = *layout;
    for (usize i = 0; i + 1 < pixels.size() && pixels[i + 1] != CurveEndMark; ++i) {
        const auto at = [&](const FanPixel& p) {
            return std::pair{p.x + l.plotBorder - 1, l.plotHeight - p.y + l.plotBorder};
        };
        const auto [x0, y0] = at(pixels[i]);
        const auto [x1, y1] = at(pixels[i + 1]);
        DrawAALine(graph, x0, y0, x1, y1, colour);
        DrawAALine(graph, x0, y0 - 1, x1, y1 - 1, colour);
    }
}

Rect FanTuningPage::PlotRect() const
{
    const FanPageLayout& l = *layout;
    return {l.graphLeft + l.axisLabelWidth - Left(), l.graphTop - Top(), l.plotWidth + 2 * l.plotBorder,
            l.plotHeight + 2 * l.plotBorder};
}

i32 FanTuningPage::PointBoxHeight() const
{
    return PointBoxLines * (layout->boxFontWidth + LineLeading) + 2 * PointBoxTextTop;
}

Rect FanTuningPage::ChangingRows(i32 band) const
{
    // The graph, with a held point's box beside its handle, which may stand out over the graph's edges by the
    // box's and the handle's height, and the row of point boxes under it.
    const Rect plot = PlotRect();
    const i32 reach = PointBoxHeight() + handleSize_;
    const i32 top = std::clamp<i32>(plot.y - reach, band, height);
    const i32 bottom = std::clamp<i32>(
        std::max(static_cast<i32>(plot.Bottom()) + reach, layout->pointBoxesTop - Top() + PointBoxHeight()), top,
        height);
    return {0, top, width, bottom - top};
}

void FanTuningPage::DrawDynamic(Surface page, i32 top)
{
    const FanPageLayout& l = *layout;
    FanTuningEntry& entry = Current();
    // The graph: in Customize the saved curve under the edited one, else the mode's own.
    Rect plot = PlotRect();
    plot.y -= top;
    const Surface graph = page.Sub(plot);
    const bool customize = entry.Mode() == FanMode::Customize;
    if (customize) {
        DrawCurve(graph, entry.savedPixels, SavedCurve);
        DrawCurve(graph, entry.curvePixels[0], CustomCurve);
    } else {
        const usize shown = entry.mode < FanModeCount ? entry.mode : usize(FanMode::Silent);
        DrawCurve(graph, entry.curvePixels[shown], PresetCurve);
    }
    if (customize) {
        if (focusArea == FanFocus::Held && heldPoint < FanHandleCount) {
            // The band that the held point is best kept in: a clear window in the dimmed graph, framed.
            const Rect band = editor.DragBand(entry.points, entry.limits, heldPoint, l.plotBorder);
            DimOutside(graph, band);
            DrawRect(graph, band, HeldColour);
        }
        // A box of values for each point.
        const u16 font = l.boxFontWidth;
        const i32 boxHeight = PointBoxHeight();
        for (usize k = 0; k < FanHandleCount; ++k) {
            Rect box{plot.x + static_cast<i32>(k) * (boxWidth_ + PointBoxGap), l.pointBoxesTop - Top() - top, boxWidth_,
                     boxHeight};
            if (focusArea == FanFocus::Held && k == heldPoint) {
                const Rect& handle = editor.handles[k];
                box.x = handle.x + handle.width + HeldBoxGap - Left();
                if (box.x + box.width > plot.x + plot.width)
                    box.x = handle.x - HeldBoxGap - box.width - Left();
                box.y = std::max(handle.y - Top() - top - boxHeight / 2, -top);
            }
            const bool focused = k == focusedPoint;
            const Surface pixels = page.Sub(box);
            FillRect(pixels, focused ? SelectedFill : FaceFill);
            DrawRect(pixels, {0, 0, box.width, box.height}, FaceOutline);
            const FanPoint point = entry.points[HandlePoint[k]];
            const StringId titles[] = {Str::FanPoint1, Str::FanPoint2, Str::FanPoint3, Str::FanPoint4, Str::FanPoint5};
            BlendText(page, {box.x, box.y + PointBoxTextTop, box.width, font + LineLeading}, LoadHiiString(titles[k]),
                      font, focused ? SelectedText : LabelText);
            BlendText(page,
                      {box.x + PointBoxValueX, box.y + PointBoxTextTop + font + LineLeading, box.width - PointBoxValueX,
                       font + LineLeading},
                      FormatString(u"%s %d%s", LoadHiiString(Str::FanTemp).c_str(), int(point.temperature),
                                   LoadHiiString(Str::FanDegrees).c_str()),
                      font, LabelText, TextFlags::Left);
            if (k < LastHandle)
                BlendText(page,
                          {box.x + PointBoxValueX, box.y + PointBoxTextTop + 2 * (font + LineLeading),
                           box.width - PointBoxValueX, font + LineLeading},
                          FormatString(u"%s  %d%s", LoadHiiString(Str::FanPwm).c_str(), int(point.duty),
                                       LoadHiiString(Str::FanPercent).c_str()),
                          font, LabelText, TextFlags::Left);
        }
        if (focusArea == FanFocus::Points && focusedPoint < FanHandleCount) {
            const String lines = LoadHiiString(Str::FanKeyHintEnter) + u"\n" + LoadHiiString(Str::FanKeyHintArrows);
            const i32 hintWidth = std::max(GetStringPixelWidth(LoadHiiString(Str::FanKeyHintEnter), font, font),
                                           GetStringPixelWidth(LoadHiiString(Str::FanKeyHintArrows), font, font)) +
                                  font;
            const Rect hint{plot.x + plot.width - hintWidth - HintInset,
                            plot.y + plot.height - 2 * (font + LineLeading) - 2 * HintTextY - HintInset, hintWidth,
                            2 * (font + LineLeading) + 2 * HintTextY};
            const Surface pixels = page.Sub(hint);
            for (i32 row = 0; row < hint.height; ++row)
                DrawHLine(pixels, 0, row, hint.width,
                          AlphaBlendPixel(HintBottom, HintTop, static_cast<u32>(255 * row / hint.height)));
            if (auto text = RenderTextBuffer(lines, font, font, TextFlags::Wrap | TextFlags::Top, KeyColour, HintText,
                                             hint.width - HintTextX, hint.height - 2 * HintTextY))
                BlendBufferRect(text->View(), true, page, hint.x + HintTextX, hint.y + HintTextY);
        }
    }
}

EFI_STATUS FanTuningPage::Draw()
{
    // A tick draws what changed with time, the clock of the setup page under this one; the page itself only
    // after an action, so that a tick costs no full repaint and the keys keep coming.
    if (content_ && painted_)
        return EFI_SUCCESS;
    painted_ = true;
    TRY(PopupWindow::Draw());
    // The window's title, its line and the close button stay the window's; the page draws below them.
    const i32 band = std::clamp<i32>(titleY + titleFontHeight + TitleBandGap - y, 0, height);
    if (!staticBuilt_)
        TRY(BuildStatic(band));
    // Only the rows that change with the page's state have a layer of their own over the window's.
    const Rect rows = ChangingRows(band);
    if (!content_) {
        PixelImage pixels = TRY(PixelImage::Allocate(width, rows.height, 0));
        TRY(CreateLayer(content_));
        content_->SetPixels(std::move(pixels));
        content_->callback = LayerCallback::ClearDirtyAfterBlit;
        content_->composition.keyEnabled = false;
        content_->x = x;
        content_->y = y + rows.y;
    }
    GetBufferRect(WindowLayer()->Pixels(), 0, rows.y, content_->Pixels());
    DrawDynamic(content_->Pixels(), rows.y);
    content_->dirty = true;
    QueueLayer(*content_);
    if (tabButtons_.empty()) {
        CreateControls();
        // The pointer starts on the focused tab, as it follows the keys from there.
        PointAtFocus();
    }
    ShowControls();
    return EFI_SUCCESS;
}

void FanTuningPage::CreateControls()
{
    for (usize tab = 0; tab < model.entries.size(); ++tab) {
        auto button = MakePageButton([this, tab](ButtonControl&, ActionObject&) { SwitchFanTab(tab); }, TabRect(tab));
        tabButtons_.push_back(button ? std::move(*button) : nullptr);
    }
    for (usize m = 0; m < FanModeCount; ++m) {
        const FanMode mode = static_cast<FanMode>(m);
        auto button = MakePageButton([this, mode](ButtonControl&, ActionObject&) { ChooseMode(mode); }, ModeRect(mode));
        if (button)
            modeButtons_[m] = std::move(*button);
    }
    for (u16 source = 0; source < sourceButtons_.size(); ++source) {
        auto button = MakePageButton(
            [this, source](ButtonControl& pressed, ActionObject&) {
                pressed.pressedMark = true;
                ChooseSource(source);
            },
            SourceRect(source));
        if (button)
            sourceButtons_[source] = std::move(*button);
    }
    constexpr FanFocus Actions[] = {FanFocus::Discard, FanFocus::Apply, FanFocus::Exit};
    for (usize k = 0; k < actionButtons_.size(); ++k) {
        const FanFocus which = Actions[k];
        auto button = MakePageButton(
            [this, which](ButtonControl& pressed, ActionObject&) {
                pressed.pressedMark = true;
                if (which == FanFocus::Exit)
                    exitRequested_ = true;
                else if (Changed() && which == FanFocus::Discard)
                    Discard();
                else if (Changed())
                    ApplyCurrent();
            },
            ActionRect(which));
        if (button)
            actionButtons_[k] = std::move(*button);
    }
    for (u16 k = 0; k < FanHandleCount; ++k)
        CreateHandle(k);
}

void FanTuningPage::CreateHandle(u16 k)
{
    const FanPageLayout& l = *layout;
    // Normal, focused and held, as the button shows them; the layout lists the normal, the pressed and the focused.
    const std::array<Guid, 3> files{l.handleImages[k], l.handleImages[2 * FanHandleCount + k],
                                    l.handleImages[FanHandleCount + k]};
    auto made = CreateButton(nullptr, static_cast<u16>(editor.handles[k].x), static_cast<u16>(editor.handles[k].y));
    if (!made || Failed((*made)->SetImage(ButtonImageMode::ThreeStatesSized, handleSize_, handleSize_)))
        return;
    ButtonControl& handle = **made;
    bool hasAlpha = false;
    for (usize look = 0; look < files.size(); ++look) {
        auto image = LoadImageByGuid(files[look]);
        // An image of another size would not sit on its point: the handle is drawn instead.
        if (image && image->pixels.Width() == handleSize_ && image->pixels.Height() == handleSize_) {
            PutBufferRect(image->pixels.View(), handle.StateImage(look).View(), 0, 0);
            hasAlpha = image->hasAlpha;
        } else {
            constexpr u32 Colours[] = {CustomCurve, FocusedHandle, HeldColour};
            PaintHandle(handle.StateImage(look).View(), k, Colours[look]);
        }
    }
    handle.GetLayer()->composition.perPixelAlpha = hasAlpha;
    handle.GetLayer()->composition.keyEnabled = !hasAlpha;
    handleButtons_[k] = std::move(*made);
}

void FanTuningPage::ShowControls()
{
    const FanPageLayout& l = *layout;
    FanTuningEntry& entry = Current();
    for (usize tab = 0; tab < tabButtons_.size(); ++tab) {
        if (!tabButtons_[tab])
            continue;
        const bool current = tab == currentFan;
        ShowButton(*tabButtons_[tab], current ? FaceSelected : 0, focusArea == FanFocus::Tabs && tab == focusedTab,
                   [&](Surface pixels, bool lit) {
                       PaintLabelledFace(pixels, model.entries[tab].name, tabFont_, current, lit,
                                         current ? SelectedText
                                         : lit   ? LitText
                                                 : OtherText);
                   });
    }
    // The modes of the entry; "All Fans Setting" has no curve of its own to customise, and its Full Speed ends the
    // row. A highlighted label is larger and stands a little higher.
    const u16 smallModeFont = static_cast<u16>(modeFont_ - (l.modeFontWidth - l.modeFontSmallWidth));
    for (usize m = 0; m < FanModeCount; ++m) {
        ButtonControl* button = modeButtons_[m].get();
        const FanMode mode = static_cast<FanMode>(m);
        if (!button)
            continue;
        if (!ModeShown(mode)) {
            HideButton(button);
            continue;
        }
        const bool selected = entry.mode == m;
        const bool last = mode == FanMode::Customize || (mode == FanMode::FullSpeed && currentFan == 0);
        ShowButton(*button, (selected ? FaceSelected : 0) | (last ? FaceLastOfRow : 0),
                   focusArea == FanFocus::Modes && entry.focusedMode == static_cast<i16>(m),
                   [&](Surface pixels, bool lit) {
                       const u16 font = lit ? modeFont_ : smallModeFont;
                       PaintModeFace(pixels, l, font, last, selected, lit);
                       const i32 labelY =
                           (l.modeButtonHeight - l.modeFontSmallHeight - LineLeading) / 2 - (lit ? LitLabelRise : 0);
                       BlendText(pixels, {0, labelY, pixels.width, font + LineLeading}, modeLabels_[m], font,
                                 selected ? SelectedText
                                 : lit    ? LitText
                                          : OtherText);
                   });
    }
    for (usize s = 0; s < sourceButtons_.size(); ++s) {
        ButtonControl* button = sourceButtons_[s].get();
        if (!button)
            continue;
        if (!SourcesShown() || s >= entry.sourceCount) {
            HideButton(button);
            continue;
        }
        const bool selected = entry.source == s;
        ShowButton(*button, selected ? FaceSelected : 0, focusArea == FanFocus::Sources && entry.focusedSource == s,
                   [&](Surface pixels, bool lit) {
                       PaintLabelledFace(pixels, sourceLabels_[s], sourceFont_, selected, lit,
                                         selected ? SelectedText
                                         : lit    ? LitText
                                                  : OtherText);
                   });
    }
    SyncHandles();
    const bool customize = entry.Mode() == FanMode::Customize && currentFan != 0;
    for (const u8 k : ranks) {
        ButtonControl* handle = handleButtons_[k].get();
        if (!handle)
            continue;
        if (!customize) {
            HideButton(handle);
            continue;
        }
        // Drawn from the lowest rank up: the last is on top.
        handle->SetState(~(ButtonState::Selected | ButtonState::Highlighted), k == heldPoint ? ButtonState::Selected
                                                                              : k == focusedPoint
                                                                                  ? ButtonState::Highlighted
                                                                                  : ButtonState::None);
        handle->Draw();
    }
    // Discard and Apply mean something only while there is a change to apply; they then keep the selected look.
    constexpr FanFocus Actions[] = {FanFocus::Discard, FanFocus::Apply, FanFocus::Exit};
    for (usize k = 0; k < actionButtons_.size(); ++k) {
        ButtonControl* button = actionButtons_[k].get();
        if (!button)
            continue;
        const bool active = Actions[k] == FanFocus::Exit || entry.changed;
        ShowButton(*button, active ? 0 : FaceInactive,
                   active && (focusArea == Actions[k] || Under(button, pointerX_, pointerY_)),
                   [&](Surface pixels, bool lit) {
                       PaintLabelledFace(pixels, actionLabels_[k], l.boxFontWidth, !active, active && lit,
                                         !active ? InactiveText
                                         : lit   ? LitText
                                                 : ActionText);
                   });
    }
}

void FanTuningPage::SyncHandles()
{
    for (usize k = 0; k < FanHandleCount; ++k)
        if (ButtonControl* handle = handleButtons_[k].get();
            handle && (handle->x != editor.handles[k].x || handle->y != editor.handles[k].y))
            handle->SetPosition(static_cast<u16>(editor.handles[k].x), static_cast<u16>(editor.handles[k].y));
}

bool FanTuningPage::OnHandle(u16 k, i32 px, i32 py) const
{
    const ButtonControl* handle = handleButtons_[k].get();
    return handle ? Under(handle, px, py) : editor.handles[k].Contains(px, py);
}

void FanTuningPage::ChooseMode(FanMode mode)
{
    Current().mode = static_cast<u8>(mode);
    RecomputeChanged();
    PlaceHandles();
}

void FanTuningPage::ChooseSource(u16 source)
{
    FanTuningEntry& entry = Current();
    focusArea = FanFocus::Sources;
    entry.focusedSource = source;
    // "All Fans Setting" takes a source only once it has a mode.
    if (entry.mode != NoFanChoice && source < entry.sourceCount)
        entry.source = static_cast<u8>(source);
    RecomputeChanged();
}

void FanTuningPage::RaiseHandle(u16 k)
{
    // Drawn last, and the first to take the pointer.
    const auto handle = std::ranges::find(ranks, static_cast<u8>(k));
    if (handle != ranks.end())
        std::rotate(handle, handle + 1, ranks.end());
}

void FanTuningPage::UpRule()
{
    FanTuningEntry& entry = Current();
    if (entry.Mode() == FanMode::Customize && currentFan != 0) {
        EnterPoints();
    } else if (!SourcesShown() || entry.mode == NoFanChoice) {
        focusArea = FanFocus::Modes;
        entry.focusedMode = entry.mode == NoFanChoice ? i16(FanMode::Performance) : i16(entry.mode);
    } else {
        focusArea = FanFocus::Sources;
        entry.focusedSource = entry.source == NoFanChoice ? 1 : entry.source;
    }
}

void FanTuningPage::DownRule()
{
    focusArea = Changed() ? FanFocus::Discard : FanFocus::Exit;
}

void FanTuningPage::EnterPoints()
{
    focusArea = FanFocus::Points;
    if (heldPoint == NoFanIndex)
        focusedPoint = MiddleHandle;
    else
        focusedPoint = heldPoint == LastHandle ? LastHandle - 1 : static_cast<u16>(heldPoint + 1);
    heldPoint = NoFanIndex;
}

void FanTuningPage::Discard()
{
    model.Revert(currentFan);
    PlaceHandles();
}

void FanTuningPage::ApplyCurrent()
{
    model.Apply(currentFan);
}

void FanTuningPage::SwitchFanTab(usize tab)
{
    if (tab >= model.entries.size())
        return;
    if (tab != currentFan && Changed()) {
        u8 answer = SecondButton;
        // Esc is No, as the second button is.
        ShowMessageBox(Title(), LoadHiiString(Str::FanSaveChange), u8(MessageBoxType::YesNo), &answer);
        if (answer == FirstButton)
            ApplyCurrent();
        else
            Discard();
    }
    currentFan = tab;
    focusedTab = static_cast<u16>(tab);
    focusedPoint = heldPoint = draggedPoint = NoFanIndex;
    PlaceHandles();
}

EFI_STATUS FanTuningPage::ConfirmFanPageExit()
{
    usize changed = model.entries.size();
    for (usize index = 0; index < model.entries.size(); ++index) {
        model.entries[index].changed = model.IsChanged(index);
        if (changed == model.entries.size() && model.entries[index].changed)
            changed = index;
    }
    if (changed < model.entries.size()) {
        u8 answer = SecondButton;
        ShowMessageBox(Title(), LoadHiiString(Str::FanDiscardAndExit), u8(MessageBoxType::YesNo), &answer);
        if (answer != FirstButton) {
            currentFan = changed;
            focusedTab = static_cast<u16>(changed);
            PlaceHandles();
            return EFI_SUCCESS;
        }
    }
    if (Failed(model.Store()))
        ShowMessageBoxByIds(Str::FanTuningTitle, Str::FanStoreFailed, u8(MessageBoxType::Ok));
    return EFI_ABORTED;
}

EFI_STATUS FanTuningPage::MoveHeld(ActionCode code)
{
    if (heldPoint >= FanHandleCount)
        return EFI_UNSUPPORTED;
    const FanGraphGeometry& g = editor.geometry;
    i32 targetX = editor.CentreX(heldPoint);
    i32 targetY = editor.CentreY(heldPoint);
    switch (code) {
    case ActionCode::Left:
        targetX -= g.pixelsPerDegree;
        break;
    case ActionCode::Right:
        targetX += g.pixelsPerDegree;
        break;
    case ActionCode::Up:
    case ActionCode::Down:
        if (heldPoint == LastHandle)
            return EFI_UNSUPPORTED;  // The last point stays at full duty.
        targetY += code == ActionCode::Up ? -i32(g.pixelsPerPercent) : i32(g.pixelsPerPercent);
        break;
    default:
        return EFI_UNSUPPORTED;
    }
    FanTuningEntry& entry = Current();
    const bool downward = code == ActionCode::Down || code == ActionCode::Left;
    const EFI_STATUS moved =
        editor.Move(entry.points, entry.curvePixels[0], entry.limits, heldPoint, targetX, targetY, downward);
    RecomputeChanged();
    return moved == EFI_UNSUPPORTED ? EFI_SUCCESS : moved;
}

EFI_STATUS FanTuningPage::HandleKey(ActionCode code)
{
    FanTuningEntry& entry = Current();
    const usize last = model.entries.size() - 1;
    switch (focusArea) {
    case FanFocus::Tabs:
        if (code == ActionCode::Down && focusedTab < last)
            ++focusedTab;
        else if (code == ActionCode::Up && focusedTab > 0)
            --focusedTab;
        else if (code == ActionCode::Right) {
            focusArea = FanFocus::Modes;
            entry.focusedMode = i16(FanMode::Silent);
        } else if (code == ActionCode::Enter)
            SwitchFanTab(focusedTab);
        else
            return EFI_UNSUPPORTED;
        return EFI_SUCCESS;
    case FanFocus::Modes: {
        const i16 mode = entry.focusedMode;
        if (code == ActionCode::Right) {
            if (mode >= i16(FanMode::Silent) && mode < i16(FanMode::FullSpeed))
                entry.focusedMode = static_cast<i16>(mode + 1);
            else if (mode == i16(FanMode::FullSpeed) && currentFan != 0)
                entry.focusedMode = i16(FanMode::Customize);
            else
                return EFI_UNSUPPORTED;
        } else if (code == ActionCode::Left) {
            if (mode == i16(FanMode::Customize))
                entry.focusedMode = i16(FanMode::FullSpeed);
            else if (mode > i16(FanMode::Silent))
                entry.focusedMode = static_cast<i16>(mode - 1);
            else {
                focusArea = FanFocus::Tabs;
                focusedTab = static_cast<u16>(currentFan);
                entry.focusedMode = -1;
            }
        } else if (code == ActionCode::Down) {
            entry.focusedMode = -1;
            RecomputeChanged();
            // Down the page: the sources when the mode has them, then the points of a Customize curve.
            if (SourcesShown() && entry.mode != NoFanChoice) {
                focusArea = FanFocus::Sources;
                entry.focusedSource = entry.source == NoFanChoice ? 1 : entry.source;
            } else if (entry.Mode() == FanMode::Customize && currentFan != 0)
                EnterPoints();
            else
                DownRule();
        } else if (code == ActionCode::Up) {
            return EFI_UNSUPPORTED;
        } else if (code == ActionCode::Enter && mode >= 0) {
            ChooseMode(static_cast<FanMode>(mode));
        } else
            return EFI_UNSUPPORTED;
        return EFI_SUCCESS;
    }
    case FanFocus::Sources:
        if (code == ActionCode::Right && entry.focusedSource == 0 && entry.sourceCount > 1)
            entry.focusedSource = 1;
        else if (code == ActionCode::Left && entry.focusedSource == 1)
            entry.focusedSource = 0;
        else if (code == ActionCode::Left) {
            focusArea = FanFocus::Tabs;
            focusedTab = static_cast<u16>(currentFan);
            entry.focusedSource = NoFanIndex;
        } else if (code == ActionCode::Up) {
            focusArea = FanFocus::Modes;
            entry.focusedSource = NoFanIndex;
            entry.focusedMode = entry.mode == NoFanChoice ? i16(FanMode::Performance) : i16(entry.mode);
        } else if (code == ActionCode::Down) {
            RecomputeChanged();
            entry.focusedSource = NoFanIndex;
            if (entry.Mode() == FanMode::Customize && currentFan != 0)
                EnterPoints();
            else
                DownRule();
        } else if (code == ActionCode::Enter) {
            ChooseSource(entry.focusedSource);
        } else
            return EFI_UNSUPPORTED;
        return EFI_SUCCESS;
    case FanFocus::Points:
        if (code == ActionCode::Left && focusedPoint > 0 && focusedPoint < FanHandleCount)
            --focusedPoint;
        else if (code == ActionCode::Right && usize{focusedPoint} + 1 < FanHandleCount)
            ++focusedPoint;
        else if (code == ActionCode::Up) {
            focusedPoint = NoFanIndex;
            if (SourcesShown()) {
                focusArea = FanFocus::Sources;
                entry.focusedSource = entry.source;
            } else {
                focusArea = FanFocus::Modes;
                entry.focusedMode = i16(entry.mode);
            }
        } else if (code == ActionCode::Down) {
            focusedPoint = NoFanIndex;
            DownRule();
        } else if (code == ActionCode::Enter && focusedPoint < FanHandleCount) {
            heldPoint = focusedPoint;
            RaiseHandle(heldPoint);
            focusArea = FanFocus::Held;
        } else
            return EFI_UNSUPPORTED;
        return EFI_SUCCESS;
    case FanFocus::Held:
        if (code == ActionCode::Enter || code == ActionCode::Escape) {
            focusArea = FanFocus::Points;
            focusedPoint = heldPoint;
            heldPoint = NoFanIndex;
            return EFI_SUCCESS;
        }
        return MoveHeld(code);
    case FanFocus::Discard:
    case FanFocus::Apply:
    case FanFocus::Exit:
        if (code == ActionCode::Up)
            UpRule();
        else if (code == ActionCode::Enter && focusArea == FanFocus::Exit)
            return ConfirmFanPageExit();
        else if (code == ActionCode::Enter) {
            if (focusArea == FanFocus::Discard)
                Discard();
            else
                ApplyCurrent();
            focusArea = FanFocus::Exit;
        } else if (code == ActionCode::Right && focusArea != FanFocus::Exit)
            focusArea = focusArea == FanFocus::Discard ? FanFocus::Apply : FanFocus::Exit;
        else if (code == ActionCode::Left && focusArea == FanFocus::Apply)
            focusArea = FanFocus::Discard;
        else if (code == ActionCode::Left && focusArea == FanFocus::Exit && Changed())
            focusArea = FanFocus::Apply;
        else if (code == ActionCode::Left) {
            focusArea = FanFocus::Tabs;
            focusedTab = static_cast<u16>(currentFan);
        } else
            return EFI_UNSUPPORTED;
        return EFI_SUCCESS;
    case FanFocus::None:
        break;
    }
    return EFI_UNSUPPORTED;
}

EFI_STATUS FanTuningPage::HandleHandles(ActionObject& action, ActionCode code)
{
    FanTuningEntry& entry = Current();
    if (entry.Mode() != FanMode::Customize || currentFan == 0)
        return EFI_UNSUPPORTED;
    SyncHandles();
    const i32 px = static_cast<i32>(action.pointer.x);
    const i32 py = static_cast<i32>(action.pointer.y);
    if (code == ActionCode::ButtonHeld) {
        if (draggedPoint == NoFanIndex) {
            // The handle on top takes the press.
            for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank)
                if (OnHandle(*rank, px, py)) {
                    draggedPoint = heldPoint = focusedPoint = *rank;
                    RaiseHandle(*rank);
                    focusArea = FanFocus::Held;
                    break;
                }
            if (draggedPoint == NoFanIndex)
                return EFI_UNSUPPORTED;
        }
        const EFI_STATUS moved =
            editor.Move(entry.points, entry.curvePixels[0], entry.limits, draggedPoint, px, py, false);
        RecomputeChanged();
        return moved == EFI_UNSUPPORTED ? EFI_SUCCESS : moved;
    }
    if (draggedPoint != NoFanIndex) {
        // The drag ends: the handles settle on the exact places of their values.
        editor.SettleAfterDrag(entry.points, entry.curvePixels[0], draggedPoint);
        focusedPoint = draggedPoint;
        draggedPoint = heldPoint = NoFanIndex;
        focusArea = FanFocus::Points;
        return EFI_SUCCESS;
    }
    for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank)
        if (OnHandle(*rank, px, py)) {
            focusedPoint = *rank;
            if (focusArea != FanFocus::Held || code == ActionCode::Click) {
                heldPoint = NoFanIndex;
                focusArea = FanFocus::Points;
            }
            return EFI_SUCCESS;
        }
    if (focusArea == FanFocus::Points && focusedPoint != NoFanIndex && code == ActionCode::PointerMoved) {
        focusedPoint = NoFanIndex;
        return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
}

EFI_STATUS FanTuningPage::HandlePointer(ActionObject& action, ActionCode code)
{
    const i32 px = static_cast<i32>(action.pointer.x);
    const i32 py = static_cast<i32>(action.pointer.y);
    const bool wasOverAction = std::ranges::any_of(
        actionButtons_, [&](const auto& button) { return Under(button.get(), pointerX_, pointerY_); });
    pointerX_ = px;
    pointerY_ = py;
    if (HandleHandles(action, code) == EFI_SUCCESS)
        return EFI_SUCCESS;
    const auto under = [&](const std::unique_ptr<ButtonControl>& button) { return Under(button.get(), px, py); };
    // A tab or a mode that the pointer is on takes the focus; a click runs its callback.
    for (usize tab = 0; tab < tabButtons_.size(); ++tab)
        if (under(tabButtons_[tab])) {
            focusArea = FanFocus::Tabs;
            focusedTab = static_cast<u16>(tab);
            tabButtons_[tab]->HandleAction(action);
            return EFI_SUCCESS;
        }
    FanTuningEntry& entry = Current();
    for (usize m = 0; m < FanModeCount; ++m)
        if (ModeShown(FanMode(m)) && under(modeButtons_[m])) {
            focusArea = FanFocus::Modes;
            entry.focusedMode = static_cast<i16>(m);
            modeButtons_[m]->HandleAction(action);
            return EFI_SUCCESS;
        }
    // A source takes only a click; the pointer passing over it changes nothing.
    if (SourcesShown())
        for (usize s = 0; s < entry.sourceCount && s < sourceButtons_.size(); ++s)
            if (under(sourceButtons_[s]) && sourceButtons_[s]->HandleAction(action) == EFI_SUCCESS &&
                sourceButtons_[s]->pressedMark)
                return EFI_SUCCESS;
    // Discard, Apply and Exit light up under the pointer and keep the focus where it is.
    for (const auto& button : actionButtons_)
        if (under(button)) {
            button->HandleAction(action);
            if (std::exchange(exitRequested_, false))
                return ConfirmFanPageExit();
            return EFI_SUCCESS;
        }
    return wasOverAction ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

void FanTuningPage::PointTo(const Rect& rect, i32 dx, i32 dy)
{
    if (rect.Empty())
        return;
    if (auto* pointer = FindProtocol<MousePointerProtocol>())
        pointer->MoveTo(pointer, static_cast<u32>(std::max(rect.x + dx, 0)),
                        static_cast<u32>(std::max(rect.y + dy, 0)));
}

void FanTuningPage::PointAtFocus()
{
    FanTuningEntry& entry = Current();
    switch (focusArea) {
    case FanFocus::Tabs:
        if (focusedTab < model.entries.size()) {
            const Rect tab = TabRect(focusedTab);
            PointTo(tab, tab.width / 2, tab.height - PointerAboveBottom);
        }
        break;
    case FanFocus::Modes:
        if (entry.focusedMode >= 0 && entry.focusedMode < i16(FanModeCount)) {
            const Rect mode = ModeRect(static_cast<FanMode>(entry.focusedMode));
            PointTo(mode, mode.width / 2, mode.height - PointerAboveModeBottom);
        }
        break;
    case FanFocus::Sources:
        if (entry.focusedSource < sourceButtons_.size()) {
            const Rect source = SourceRect(entry.focusedSource);
            PointTo(source, source.width / 2, source.height - PointerAboveBottom);
        }
        break;
    case FanFocus::Points:
    case FanFocus::Held: {
        const u16 point = focusArea == FanFocus::Held ? heldPoint : focusedPoint;
        if (point < FanHandleCount) {
            const Rect& handle = editor.handles[point];
            PointTo(handle, handle.width - PointerInsideHandle, handle.height / 2);
        }
        break;
    }
    case FanFocus::Discard:
    case FanFocus::Apply:
    case FanFocus::Exit: {
        const Rect button = ActionRect(focusArea);
        PointTo(button, button.width - PointerInsideAction, button.height / 2);
        break;
    }
    case FanFocus::None:
        break;
    }
}

EFI_STATUS FanTuningPage::HandleAction(ActionObject& action)
{
    if (model.entries.empty())
        return EFI_ABORTED;
    if (action.IsTicks())
        return EFI_SUCCESS;
    painted_ = false;
    // Mapped first: a box that a handler opens shares the screen's action object.
    const ActionCode code = action.IsPointer() ? MapPointerToAction(action.pointer)
                            : action.IsKey()   ? MapKeyToAction(action.key)
                                               : ActionCode::None;
    RecomputeChanged();
    const EFI_STATUS window = PopupWindow::HandleAction(action);
    if (window == EFI_SUCCESS)
        return EFI_SUCCESS;
    if (window == EFI_ABORTED)
        return ConfirmFanPageExit();
    EFI_STATUS status = EFI_UNSUPPORTED;
    if (action.IsKey()) {
        status = HandleKey(code);
        // The pointer follows the keys, so that the next move of the mouse starts from what they chose.
        if (status == EFI_SUCCESS)
            PointAtFocus();
    } else if (action.IsPointer())
        status = HandlePointer(action, code);
    if (status == EFI_SUCCESS || status == EFI_ABORTED)
        return status;
    if (code == ActionCode::Escape && focusArea != FanFocus::Held)
        return ConfirmFanPageExit();
    return EFI_UNSUPPORTED;
}

EFI_STATUS RunFanTuningPage()
{
    auto page = TRY(TryMake<FanTuningPage>());
    const EFI_STATUS status = page->Initialize();
    if (Failed(status)) {
        if (status != EFI_NOT_FOUND)
            ShowMessageBoxByIds(Str::FanTuningTitle, Str::FanReadFailed, u8(MessageBoxType::Ok));
        return status;
    }
    const EFI_STATUS run = RunToolLoop(*page);
    page.reset();
    FlushLayers();
    return run;
}

namespace {

EFI_STATUS EFIAPI RunFanTuningForPeer()
{
    return RunFanTuningPage();
}

constinit const FanTuningToolProtocol FanTuningTool{RunFanTuningForPeer};

}  // namespace

EFI_STATUS InstallFanTuningTool()
{
    if (FindProtocol<FanTuningToolProtocol>())
        return EFI_SUCCESS;
    return StatusOf(InstallProtocol(FanTuningTool));
}
