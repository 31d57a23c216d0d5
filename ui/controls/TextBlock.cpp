#include "ui/controls/TextBlock.h"

#include <algorithm>

#include "ActionCode.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "render/GraphicsContext.h"
#include "render/text/LayerHelpers.h"
#include "render/text/TextRendering.h"
#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"
#include "ui/widgets/ScrollBar.h"

namespace {

constexpr StringView SeparatorText = u"STR_LINE";
constexpr StringView IconPrefix = u"TVXGUID:";
constexpr usize IconPrefixLength = 45;  // The prefix, the icon's name and the separator after it.
constexpr i32 ImageOffsetY = 19;
constexpr i32 MinimumScrolledHeight = 19;

constexpr u32 HighlightedText = 0x00FCFF;
constexpr u32 PlainText = 0xFFFFFF;

// Lines first to last of a line list, as a line list again.
String LinesInRange(const LineList& lines, u16 first, u16 last)
{
    String visible;
    const StringView list = lines.text;
    usize at = 0;
    for (u16 line = 0; line <= last && at < list.size() && line < lines.count; ++line) {
        const StringView text = LineAt(list, at);
        if (line >= first) {
            visible += text;
            visible += u'\0';
        }
        at += text.size() + 1;
    }
    visible += u'\0';
    return visible;
}

}  // namespace

TextBlockControl::TextBlockControl() = default;
TextBlockControl::~TextBlockControl() = default;

EFI_STATUS TextBlockControl::Initialize(const SetupControlRecord* source)
{
    TRY(SetupControl::Initialize(source));
    const auto op = Opcode();
    subtitle_ = op && op->Is(IfrOpcode::Subtitle);
    return EFI_SUCCESS;
}

EFI_STATUS TextBlockControl::SetFocus(bool)
{
    return EFI_UNSUPPORTED;
}

void TextBlockControl::SetText(StringView text)
{
    text_ = String(text);
    drawn = false;
}

void TextBlockControl::SetText(HiiHandle package, StringId id)
{
    SetText(id == 0 ? String() : LoadHiiString(package, id));
}

TextBlockControl::Kind TextBlockControl::BlockKind() const
{
    if (frameType != FrameType::ControlList)
        return Kind::Scrolled;
    if (text_)
        return Kind::Message;
    return subtitle_ ? Kind::Subtitle : Kind::Scrolled;
}

String TextBlockControl::LoadText() const
{
    if (text_)
        return *text_;
    const auto op = Opcode();
    const StringId title = op ? GetTitleStringId(*op) : 0;
    return title == 0 ? String() : LoadHiiString(record.package, title);
}

u16 TextBlockControl::LineHeight() const
{
    return static_cast<u16>(ResolveFontHeight(fontHeight) + 6);
}

u16 TextBlockControl::FirstLine() const
{
    return scrollBar_ && scrolling_ ? static_cast<u16>(scrollBar_->firstVisible) : 0;
}

u16 TextBlockControl::LastLine() const
{
    if (scrollBar_ && scrolling_)
        return static_cast<u16>(scrollBar_->lastVisible);
    return lines_.count == 0 ? 0 : static_cast<u16>(lines_.count - 1);
}

EFI_STATUS TextBlockControl::SetDimensions(u16 newWidth, u16 newHeight)
{
    const u16 lineHeight = LineHeight();
    visibleLines_ = static_cast<u16>(newHeight / lineHeight);
    u16 blockHeight = newHeight;
    const Kind kind = BlockKind();
    if (kind != Kind::Scrolled) {
        u16 count = 1;
        if (kind == Kind::Message) {
            lines_ = WrapTextByPixels(LoadText(), fontWidth, fontHeight, newWidth);
            count = std::max<u16>(lines_.count, 1);
        }
        blockHeight = static_cast<u16>(std::min<u32>((u32{newHeight} + Layout().controls.rowSpacing) * count, 0xFFFF));
        visibleLines_ = count;
    }
    wrapWidth_ = newWidth;
    return ControlBase::SetDimensions(newWidth, blockHeight);
}

Result<u16> TextBlockControl::GetControlHeight(const FrameLayoutEntry& frame) const
{
    const String text = LoadText();
    if (text.empty())
        return Error(EFI_OUT_OF_RESOURCES);
    constexpr u16 FrameMargin = 2;
    const u16 blockWidth = frame.width > FrameMargin ? static_cast<u16>(frame.width - FrameMargin) : frame.width;
    const u16 count = CountPixelWrappedLines(text, fontWidth, fontHeight, blockWidth);
    return static_cast<u16>(std::min<u32>(u32{count} * LineHeight(), 0xFFFF));
}

void TextBlockControl::SetVisibleRange(i32 first)
{
    const i32 count = lines_.count;
    const i32 visible = std::max<i32>(visibleLines_, 1);
    first = std::clamp(first, 0, std::max(count - visible, 0));
    scrollBar_->firstVisible = static_cast<i16>(first);
    scrollBar_->lastVisible = static_cast<i16>(std::min(count - 1, first + visible - 1));
    scrollBar_->total = static_cast<i16>(std::max(count, 1));
}

EFI_STATUS TextBlockControl::WrapForScroll(StringView text)
{
    if (height <= MinimumScrolledHeight)
        return EFI_SUCCESS;
    const u16 before = lines_.count;
    lines_ = WrapTextByPixels(text, fontWidth, fontHeight, wrapWidth_);
    if (lines_.count <= visibleLines_) {
        scrolling_ = false;
        wrapWidth_ = width;
        return EFI_SUCCESS;
    }

    const u16 barWidth = Layout().popup.scrollBarWidth;
    wrapWidth_ = width > barWidth ? static_cast<u16>(width - barWidth) : width;
    lines_ = WrapTextByPixels(text, fontWidth, fontHeight, wrapWidth_);
    if (!scrollBar_) {
        scrollBar_ = TRY(ScrollBarControl::Create());
        TRY(scrollBar_->Initialize(nullptr));
        scrollBar_->SetCallback([this](ScrollBarControl&, const ScrollReport& report) { OnScroll(report); });
        scrollBar_->firstVisible = 0;
        scrollBar_->lastVisible = static_cast<i16>(visibleLines_ - 1);
    }
    scrollBar_->SetPosition(static_cast<u16>(x + width - barWidth), y);
    scrollBar_->SetDimensions(barWidth, height);
    const bool wasScrolling = scrolling_;
    scrolling_ = true;
    SetVisibleRange(!wasScrolling || lines_.count < before ? 0 : scrollBar_->firstVisible);
    return EFI_SUCCESS;
}

EFI_STATUS TextBlockControl::Draw()
{
    const ConditionState state = Condition();
    if (!Shown(state))
        return EFI_UNSUPPORTED;
    String text = LoadText();
    if (text.empty())
        return EFI_OUT_OF_RESOURCES;
    drawn = true;
    if (text == SeparatorText)
        return CreateSeparatorLayer(x, y, width, height);
    if (CreateImageLayerFromGuidText(x, y + ImageOffsetY, text) == EFI_SUCCESS)
        return EFI_SUCCESS;
    if (text.starts_with(IconPrefix))
        text.erase(0, std::min(IconPrefixLength, text.size()));

    TextFlags flags = TextFlags::Left | TextFlags::Wrap;
    switch (BlockKind()) {
    case Kind::Subtitle:
        flags = flags | TextFlags::SingleLine;
        break;
    case Kind::Message:
        scrolling_ = false;
        break;
    case Kind::Scrolled:
        TRY(WrapForScroll(text));
        if (frameType == FrameType::Help)
            flags = flags | TextFlags::Top;
        break;
    }

    const ApplicationObject* application = Application();
    const bool helpActive = application && application->activeHeaderArea == HeaderArea::HelpText;
    const u32 colour = textColour_                          ? *textColour_
                       : helpActive || hovered_             ? HighlightedText
                       : state == ConditionState::GrayedOut ? GrayedTextColour
                                                            : PlainText;
    if (!scrolling_)
        return DrawText(x, y, width, height, text, fontWidth, fontHeight, flags, colour, KeyColour);
    scrollBar_->Draw();
    return DrawText(x, y, wrapWidth_, height, ShownLines(), fontWidth, fontHeight, flags | TextFlags::LineList, colour,
                    KeyColour);
}

String TextBlockControl::ShownLines() const
{
    return LinesInRange(lines_, FirstLine(), LastLine());
}

EFI_STATUS TextBlockControl::HandleAction(ActionObject& action)
{
    if (action.IsTicks())
        return CountRefreshTick(action.ticks) ? EFI_SUCCESS : EFI_UNSUPPORTED;
    if (!action.IsPointer() || frameType != FrameType::Help || !scrolling_ || !scrollBar_)
        return EFI_UNSUPPORTED;

    const Rect area{x, y, width, Layout().frameMetrics.helpTextHeight};
    const bool inside = action.pointer.x >= u32(area.x) && action.pointer.x < u32(area.x + area.width) &&
                        action.pointer.y >= u32(area.y) && action.pointer.y < u32(area.y + area.height);
    if (inside || scrollBar_->Dragging()) {
        const EFI_STATUS status = scrollBar_->HandleAction(action);
        hovered_ = inside || scrollBar_->Dragging();
        drawn = false;
        return inside ? EFI_SUCCESS : status;
    }
    if (!hovered_)
        return EFI_UNSUPPORTED;
    hovered_ = false;
    drawn = false;
    return EFI_SUCCESS;
}

EFI_STATUS TextBlockControl::ScrollKey(ActionObject& action)
{
    if (!scrollBar_ || !scrolling_)
        return EFI_UNSUPPORTED;
    const ActionCode code = action.Code();
    if (code == ActionCode::Up && FirstLine() > 0)
        SetVisibleRange(FirstLine() - 1);
    else if (code == ActionCode::Down && LastLine() + 1 < lines_.count)
        SetVisibleRange(FirstLine() + 1);
    drawn = false;
    return EFI_SUCCESS;
}

void TextBlockControl::OnScroll(const ScrollReport& report)
{
    const i32 track = std::max<i32>(scrollBar_->TrackLength(), 1);
    const i32 total = std::max<i32>(scrollBar_->total, 1);
    const i32 thumb = scrollBar_->Thumb().height;
    const i32 visible = std::max<i32>(visibleLines_, 1);
    switch (report.code) {
    case ScrollCode::ArrowUp:
        SetVisibleRange(FirstLine() - 1);
        break;
    case ScrollCode::ArrowDown:
        if (LastLine() + 1 < lines_.count)
            SetVisibleRange(FirstLine() + 1);
        break;
    case ScrollCode::Up:
        SetVisibleRange(total * report.value / track);
        break;
    case ScrollCode::Down:
        // The thumb's bottom row: the line that it stands for, after the thumb's own height.
        SetVisibleRange((i32{report.value} - thumb) * total / track + 1);
        break;
    case ScrollCode::AtEnd:
        SetVisibleRange(std::min(total * report.value / track, i32{lines_.count} - 1) - visible + 1);
        break;
    }
    drawn = false;
}
