#include "ui/dialogs/DateTimeDialog.h"

#include <algorithm>
#include <limits>

#include "ActionCode.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "render/Shapes.h"
#include "render/layout/LayoutTable.h"
#include "render/text/LayerHelpers.h"
#include "render/text/TextRendering.h"
#include "strings/Clock.h"
#include "strings/Dialogs.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/Calendar.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/widgets/Button.h"

namespace {

constexpr u8 TicksPerRefresh = 10;
constexpr u16 FontGrowth = 2;

// The parts' boxes and texts.
constexpr BoxColours PartBox{.outline = 0x3F3F3F, .innerOutline = 0x969696, .fill = 0x2A2A2A};
constexpr BoxStyle PartBoxStyle = BoxStyle::Fill | BoxStyle::Outline;
constexpr u32 FieldColour = 0x56DDFF;
constexpr u32 HoveredColour = 0xFFFFFF;
constexpr u32 SelectedFieldText = 0x083F4D;
constexpr u32 SelectedFieldBox = 0x56DDFF;
constexpr u32 DayColour = 0x808080;
constexpr u32 ChosenDayText = 0xFFFFFF;
constexpr u32 ChosenDayBox = 0x085A6E;
constexpr u32 WeekdayColour = 0xFFFFFF;
constexpr u32 HandColour = 0x000000;
constexpr u32 SecondHandColour = 0x787878;
// The arrow buttons of the month and of the clock: outline, inner outline and glyph, and a fill while highlighted
// and while normal.
constexpr u32 ArrowOutline = 0x3F3F3F;
constexpr u32 ArrowInnerOutline = 0x666565;
constexpr u32 ArrowGlyph = 0x9B9B9B;
constexpr u32 ArrowHighlightedFill = 0x015267;
constexpr u32 ArrowNormalFill = 0x2A2A2A;
// The month arrows show only their glyph until highlighted; the clock's have square boxes, filled, or with a
// gradient, with an inner outline while highlighted.
constexpr ButtonStyle CentredGlyph(BoxStyle box)
{
    return ButtonStyle::ImageCentred | static_cast<ButtonStyle>(box);
}
constexpr ButtonStyle ClockArrowNormal = CentredGlyph(BoxStyle::Fill | BoxStyle::Outline);
constexpr ButtonStyle ClockArrowHighlighted =
    CentredGlyph(BoxStyle::GradientDown | BoxStyle::InnerOutline | BoxStyle::Outline);
constexpr ButtonStyle ClockArrowSelected = CentredGlyph(BoxStyle::GradientDown | BoxStyle::Outline);

void SetArrowColours(ButtonControl& arrow)
{
    arrow.SetFillColors(ArrowOutline, ArrowInnerOutline, ArrowGlyph, 0, ArrowHighlightedFill, 0, ArrowNormalFill, 0, 0);
}

constexpr i32 ArrowInset = 4;
constexpr i32 ButtonGap = 16;
constexpr i32 TitleGap = 2;
constexpr i32 DialogEdge = 10;
constexpr i32 DigitalPadding = 8;
// The time's box stands this far above the foot of its part, whose frame would otherwise cut its bottom edge.
constexpr i32 DigitalBottomGap = 8;
constexpr i32 HandBase = 5;
constexpr i32 HandTipRoom = 4;
// A colon of the time has this much room on either side; the time's arrows stand this far beside its box.
constexpr i32 ColonSpace = 2;
constexpr i32 ClockArrowGap = 1;
// The calendar's lines: the title, the weekdays' names and six weeks of days, a week to a row.
constexpr i32 CalendarLines = 8;
constexpr i32 DaysPerWeek = 7;
// A day's box reaches this far beyond its digits on either side.
constexpr i32 DayBoxOutset = 1;
// The alarm's grid offers every day that a month can have, after "Every day", which is day 0.
constexpr u8 MaxDaysInMonth = 31;
constexpr i32 AlarmDayChoices = MaxDaysInMonth + 1;
// A year is typed in four digits.
constexpr u8 YearDigits = 4;

const DateDialogLayout& Metrics()
{
    return Graphics()->layout->dateDialog;
}

i32 LineHeight()
{
    return Graphics()->lineHeight;
}

String TwoDigits(u32 value)
{
    return FormatString(u"%02d", value);
}

u16 Width(StringView text, u16 fontWidth, u16 fontHeight)
{
    return static_cast<u16>(
        std::clamp(GetStringPixelWidth(text, fontWidth, fontHeight), 0, i32{std::numeric_limits<u16>::max()}));
}

// A field's text in its colours: selected on a box of its own, hovered brighter.
EFI_STATUS DrawField(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight, bool selected,
                     bool hovered)
{
    if (selected)
        return CreateTextLayer(x, y, width, height, text, fontWidth, fontHeight, SelectedFieldBox, SelectedFieldText,
                               TextFlags::Centred | TextFlags::BoxRect);
    return CreateTextLayer(x, y, width, height, text, fontWidth, fontHeight, KeyColour,
                           hovered ? HoveredColour : FieldColour, TextFlags::Centred);
}

// The four lines beside the hand's course that give it its width, by where it points.
struct HandSpread {
    u8 lastIndex;
    std::array<HandPoint, 4> offsets;
};
constexpr std::array HandSpreads{
    HandSpread{9, {{{-2, 2}, {-1, 1}, {1, 1}, {2, 2}}}},      HandSpread{20, {{{-3, -2}, {-2, -1}, {-2, 1}, {-3, 2}}}},
    HandSpread{39, {{{-2, -3}, {-1, -2}, {1, -2}, {2, -3}}}}, HandSpread{50, {{{2, -2}, {1, -1}, {1, 1}, {2, 2}}}},
    HandSpread{59, {{{-2, 2}, {-1, 1}, {1, 1}, {2, 2}}}},
};

void DrawHand(Surface face, i32 cx, i32 cy, u8 index, i32 length)
{
    const HandPoint tip = PointOnHand(cx, cy, index, length);
    const HandPoint base = PointOnHand(cx, cy, index, HandBase);
    DrawAALine(face, tip.x, tip.y, base.x, base.y, HandColour);
    const HandPoint near = PointOnHand(cx, cy, index, length - HandTipRoom);
    const auto spread = std::ranges::find_if(HandSpreads, [&](const HandSpread& s) { return index <= s.lastIndex; });
    for (const HandPoint offset : spread->offsets)
        DrawAALine(face, near.x, near.y, base.x + offset.x, base.y + offset.y, HandColour);
}

void DrawThinHand(Surface face, i32 cx, i32 cy, u8 index, i32 length)
{
    const HandPoint tip = PointOnHand(cx, cy, index, length);
    const HandPoint base = PointOnHand(cx, cy, index, HandBase);
    DrawAALine(face, tip.x, tip.y, base.x, base.y, SecondHandColour);
    DrawAALine(face, tip.x + 1, tip.y, base.x + 1, base.y, SecondHandColour);
}

void ReadClock(EfiTime& now)
{
    EfiTime read{};
    if (Succeeded(RuntimeServices().GetTime(&read, nullptr)))
        now = read;
}

bool IsDigit(const ActionObject& action)
{
    return action.key.character >= u'0' && action.key.character <= u'9';
}

}  // namespace

CalendarPart::CalendarPart() = default;
CalendarPart::~CalendarPart() = default;
ClockPart::ClockPart() = default;
ClockPart::~ClockPart() = default;

DateTimeDialog::~DateTimeDialog() = default;

EFI_STATUS DateTimeDialog::Initialize(const SetupControlRecord* record)
{
    TRY(WindowBase::Initialize(record));
    tickCountdown = TicksPerRefresh;
    calendar.hoverDay = NoDay;
    if (const GraphicsContext* context = Graphics()) {
        calendar.fontWidth = clock.fontWidth = static_cast<u16>(context->fontWidth + FontGrowth);
        calendar.fontHeight = clock.fontHeight = static_cast<u16>(context->fontHeight + FontGrowth);
    }
    return EFI_SUCCESS;
}

EFI_STATUS DateTimeDialog::OpenDialog()
{
    const GraphicsContext* context = Graphics();
    if (!context || !context->layout)
        return EFI_NOT_READY;
    const DateDialogLayout& layout = Metrics();
    savedRect = Bounds();
    focusIndex = DateTimeFocus::Days;
    ReadClock(time);
    calendar.now = clock.now = time;
    calendar.flags = CalendarFlags::Active | CalendarFlags::DaysSelected;
    clock.flags = ClockFlags::None;
    calendar.digitCount = clock.digitCount = 0;
    calendar.pendingYear = 0;
    classFlag = ControlExpanded;
    expanded = true;
    Hide();

    okText_ = LoadHiiString(Str::Ok);
    cancelText_ = LoadHiiString(Str::Cancel);
    applyText_ = LoadHiiString(Str::Apply);
    TRY(SizeCalendar());
    if (!clock.faceLoaded) {
        // Without its face the clock shows its hands and digits alone.
        if (auto face = LoadImageByGuid(context->layout->images.clockFace))
            clock.face = {std::move(face->pixels), face->hasAlpha};
        clock.faceLoaded = true;
    }
    clock.colonWidth = Width(u":", clock.fontWidth, clock.fontHeight);
    clock.hourWidth = Width(TwoDigits(time.hour), clock.fontWidth, clock.fontHeight);
    clock.minuteWidth = Width(TwoDigits(time.minute), clock.fontWidth, clock.fontHeight);
    clock.secondWidth = Width(TwoDigits(time.second), clock.fontWidth, clock.fontHeight);
    clock.digitalWidth = static_cast<u16>(2 * (layout.digitalInset + clock.colonWidth + 2 * ColonSpace) +
                                          clock.hourWidth + clock.minuteWidth + clock.secondWidth);

    const i32 partHeight = std::max<i32>(calendar.rect.height, LineHeight() + DigitalPadding);
    const i32 dialogWidth = (layout.paddingX + DialogEdge) * 2 + calendar.rect.width + clock.digitalWidth +
                            layout.clockGap + layout.arrowWidth + 2;
    const i32 dialogHeight = 2 * layout.paddingY + partHeight;
    SetDimensions(static_cast<u16>(dialogWidth), static_cast<u16>(dialogHeight));
    SetPosition(static_cast<u16>(std::max(0, (context->width - dialogWidth) / 2)),
                static_cast<u16>(std::max(0, (context->height - dialogHeight) / 2)));
    calendar.rect.x = x + layout.paddingX;
    calendar.rect.y = y + layout.paddingY;
    clock.rect = {calendar.rect.x + calendar.rect.width, y + layout.paddingY,
                  x + width - context->layout->window.panelInsetRight - (calendar.rect.x + calendar.rect.width),
                  partHeight};
    return EFI_SUCCESS;
}

EFI_STATUS DateTimeDialog::SizeCalendar()
{
    const DateDialogLayout& layout = Metrics();
    CalendarPart& part = calendar;
    if (alarmMode) {
        part.cellWidth = static_cast<u16>(layout.calendarPaddingX / 2 + 2 * part.fontWidth);
        part.rect.width = DaysPerWeek * part.cellWidth + layout.calendarPaddingX;
    } else {
        const String wednesday = FindHiiString(OwnStrings(), Str::Wednesday, "en-US").value_or(String());
        part.cellWidth = Width(wednesday, part.fontWidth, part.fontHeight);
        for (usize day = 0; day < part.weekdayNames.size(); ++day) {
            part.weekdayNames[day] = LoadHiiString(static_cast<StringId>(Str::Sunday + day));
            part.cellWidth = std::max(part.cellWidth, Width(part.weekdayNames[day], part.fontWidth, part.fontHeight));
        }
        part.spaceWidth = Width(u" ", part.fontWidth, part.fontHeight);
        part.rect.width = DaysPerWeek * part.cellWidth + (DaysPerWeek - 1) * part.spaceWidth + layout.calendarPaddingX;
    }
    part.rect.height =
        (CalendarLines - 1) * layout.calendarRowGap + CalendarLines * part.fontHeight + layout.calendarPaddingY;
    part.dayNumberWidth = Width(u"00", part.fontWidth, part.fontHeight);
    part.separatorWidth = Width(u"/", part.fontWidth, part.fontHeight);
    return EFI_SUCCESS;
}

EFI_STATUS DateTimeDialog::CloseDialog()
{
    for (String& name : calendar.weekdayNames)
        name.clear();
    classFlag = 0;
    expanded = false;
    SetPosition(static_cast<u16>(savedRect.x), static_cast<u16>(savedRect.y));
    SetDimensions(static_cast<u16>(savedRect.width), static_cast<u16>(savedRect.height));
    Hide();
    return EFI_SUCCESS;
}

EFI_STATUS DateTimeDialog::DrawClock(u16, u16, u16, u16)
{
    return EFI_SUCCESS;
}

EFI_STATUS DateTimeDialog::Draw()
{
    if (!expanded)
        return EFI_SUCCESS;
    TRY(WindowBase::Draw());
    TRY(DrawCalendar());
    TRY(DrawClockFace());
    TRY(DrawDigitalClock());
    TRY(DrawButtons());
    if (alarmMode || (clock.flags & ClockFlags::Edited) != ClockFlags::None)
        return EFI_SUCCESS;
    return DrawClock(static_cast<u16>(savedRect.x), static_cast<u16>(savedRect.y), static_cast<u16>(savedRect.width),
                     static_cast<u16>(savedRect.height));
}

EFI_STATUS DateTimeDialog::DrawCalendar()
{
    CalendarPart& part = calendar;
    const DateDialogLayout& layout = Metrics();
    if ((part.flags & CalendarFlags::Changed) == CalendarFlags::None) {
        ReadClock(part.now);
        time.year = part.now.year;
        time.month = part.now.month;
        time.day = part.now.day;
    }
    const Rect& r = part.rect;
    TRY(CreateBoxLayer(r.x, r.y, r.width, r.height, PartBox, 0, PartBoxStyle));
    if (alarmMode) {
        const bool chosen = time.day == EveryDay;
        const String everyDay = LoadHiiString(Str::EveryDay);
        const i32 textWidth = GetStringPixelWidth(everyDay, part.fontWidth, part.fontHeight);
        part.everyDayRect = {r.x + layout.calendarPaddingX / 2, r.y + part.fontHeight, textWidth, part.fontHeight};
        const bool selected = chosen && (part.flags & CalendarFlags::DaysSelected) != CalendarFlags::None;
        const u32 colour = selected                    ? SelectedFieldText
                           : chosen                    ? ChosenDayText
                           : part.hoverDay == EveryDay ? HoveredColour
                                                       : DayColour;
        const u32 box = selected ? SelectedFieldBox : chosen ? ChosenDayBox : KeyColour;
        TRY(CreateTextLayer(part.everyDayRect.x, part.everyDayRect.y, textWidth + 2 * DayBoxOutset, part.fontHeight,
                            everyDay, part.fontWidth, part.fontHeight, box, colour,
                            box == KeyColour ? TextFlags::Left : TextFlags::Left | TextFlags::BoxRect));
        part.daysInMonth = MaxDaysInMonth;
        part.firstWeekday = 0;
    } else {
        if (!part.previousMonth) {
            TRY(MakeButton(part.previousMonth, [this] {
                StepMonth(time, -1);
                calendar.flags |= CalendarFlags::Active | CalendarFlags::Changed;
            }));
            TRY(MakeButton(part.nextMonth, [this] {
                StepMonth(time, 1);
                calendar.flags |= CalendarFlags::Active | CalendarFlags::Changed;
            }));
            for (auto* arrow : {part.previousMonth.get(), part.nextMonth.get()}) {
                SetArrowColours(*arrow);
                arrow->SetTextColors(ButtonStyle::ImageCentred, ButtonStyle::Highlighted, ButtonStyle::Normal);
                arrow->SetDimensions(layout.monthArrowWidth, layout.monthArrowHeight);
            }
            TRY(part.previousMonth->SetImage(ButtonImageMode::LeftArrow));
            TRY(part.nextMonth->SetImage(ButtonImageMode::RightArrow));
        }
        part.previousMonth->SetPosition(static_cast<u16>(r.x + ArrowInset), static_cast<u16>(r.y + ArrowInset));
        part.nextMonth->SetPosition(static_cast<u16>(r.x + r.width - layout.monthArrowWidth - ArrowInset),
                                    static_cast<u16>(r.y + ArrowInset));
        TRY(part.previousMonth->Draw());
        TRY(part.nextMonth->Draw());
        const i32 weekdayY = r.y + 2 * (layout.calendarPaddingY / 4) + part.fontHeight;
        for (usize day = 0; day < part.weekdayNames.size(); ++day) {
            const i32 cellX = r.x + layout.calendarPaddingX / 2 + i32(day) * (part.cellWidth + part.spaceWidth);
            TRY(CreateTextLayer(cellX, weekdayY, part.cellWidth, part.fontHeight, part.weekdayNames[day],
                                part.fontWidth, part.fontHeight, KeyColour, WeekdayColour, TextFlags::Centred));
        }
        TRY(DrawCalendarTitle());
        part.daysInMonth = GetDaysInMonth(time.year, time.month);
        part.firstWeekday = GetFirstWeekday(time.year, time.month);
    }
    return DrawDays();
}

EFI_STATUS DateTimeDialog::DrawCalendarTitle()
{
    CalendarPart& part = calendar;
    const DateDialogLayout& layout = Metrics();
    const Rect& r = part.rect;
    const String year = FormatString(u"%d", part.pendingYear != 0 ? part.pendingYear : time.year);
    const String month = TwoDigits(time.month);
    part.yearWidth = Width(year, part.fontWidth, part.fontHeight);
    part.monthWidth = Width(month, part.fontWidth, part.fontHeight);
    part.titleX =
        static_cast<u16>(r.x + (r.width - part.separatorWidth - part.yearWidth - part.monthWidth - 2 * TitleGap) / 2);
    const i32 titleY = r.y + layout.calendarPaddingY / 4;
    TRY(DrawField(part.titleX, titleY, part.yearWidth, part.fontHeight, year, part.fontWidth, part.fontHeight,
                  (part.flags & CalendarFlags::YearSelected) != CalendarFlags::None,
                  (part.flags & CalendarFlags::OverYear) != CalendarFlags::None));
    TRY(CreateTextLayer(part.titleX + part.yearWidth + TitleGap, titleY, part.separatorWidth, part.fontHeight, u"/",
                        part.fontWidth, part.fontHeight, KeyColour, FieldColour, TextFlags::Centred));
    return DrawField(part.titleX + part.yearWidth + part.separatorWidth + 2 * TitleGap, titleY, part.monthWidth,
                     part.fontHeight, month, part.fontWidth, part.fontHeight,
                     (part.flags & CalendarFlags::MonthSelected) != CalendarFlags::None,
                     (part.flags & CalendarFlags::OverMonth) != CalendarFlags::None);
}

EFI_STATUS DateTimeDialog::DrawDays()
{
    CalendarPart& part = calendar;
    const DateDialogLayout& layout = Metrics();
    const Rect& r = part.rect;
    part.gridTop = static_cast<u16>(2 * (layout.calendarPaddingY / 4 + part.fontHeight) + layout.calendarRowGap);
    const bool gridSelected = (part.flags & CalendarFlags::DaysSelected) != CalendarFlags::None;
    for (u8 day = 1; day <= part.daysInMonth; ++day) {
        const i32 cell = part.firstWeekday + day - 1;
        const i32 column = cell % DaysPerWeek;
        const i32 row = cell / DaysPerWeek;
        const i32 dayX = r.x + layout.calendarPaddingX / 2 + column * (part.cellWidth + part.spaceWidth) +
                         (part.cellWidth - part.dayNumberWidth) / 2;
        const i32 dayY = r.y + part.gridTop + row * (layout.calendarRowGap + part.fontHeight);
        const bool chosen = day == time.day;
        const u32 colour = chosen                 ? (gridSelected ? SelectedFieldText : ChosenDayText)
                           : day == part.hoverDay ? HoveredColour
                                                  : DayColour;
        const u32 box = chosen ? (gridSelected ? SelectedFieldBox : ChosenDayBox) : KeyColour;
        TRY(CreateTextLayer(dayX - DayBoxOutset, dayY, part.dayNumberWidth + 2 * DayBoxOutset, part.fontHeight,
                            TwoDigits(day), part.fontWidth, part.fontHeight, box, colour,
                            box == KeyColour ? TextFlags::Centred : TextFlags::Centred | TextFlags::BoxRect));
    }
    return EFI_SUCCESS;
}

EFI_STATUS DateTimeDialog::DrawClockFace()
{
    ClockPart& part = clock;
    const DateDialogLayout& layout = Metrics();
    if ((part.flags & ClockFlags::Edited) == ClockFlags::None) {
        ReadClock(part.now);
        time.hour = part.now.hour;
        time.minute = part.now.minute;
        time.second = part.now.second;
    }
    TRY(CreateBoxLayer(part.rect.x, part.rect.y, part.rect.width, part.rect.height, PartBox, 0, PartBoxStyle));
    if (part.face.pixels.Empty())
        return EFI_SUCCESS;
    auto pixels = TRY(PixelImage::CopyOf(part.face.pixels.View()));
    const i32 cx = pixels.Width() / 2;
    const i32 cy = pixels.Height() / 2;
    Surface face = pixels.View();
    DrawHand(face, cx, cy, HourHandIndex(time.hour, time.minute), layout.hourHandLength);
    DrawHand(face, cx, cy, static_cast<u8>(time.minute % 60), layout.minuteHandLength);
    DrawThinHand(face, cx, cy, static_cast<u8>(time.second % 60), layout.secondHandLength);
    auto layer = TRY(TryMake<Layer>());
    layer->x = part.rect.x + (part.rect.width - pixels.Width()) / 2;
    layer->y = part.rect.y;
    layer->composition.perPixelAlpha = part.face.hasAlpha;
    layer->composition.keyEnabled = !part.face.hasAlpha;
    layer->callback = LayerCallback::FreeLayerAfterBlit;
    layer->SetPixels(std::move(pixels));
    QueueLayer(std::move(layer));
    return EFI_SUCCESS;
}

EFI_STATUS DateTimeDialog::DrawDigitalClock()
{
    ClockPart& part = clock;
    const DateDialogLayout& layout = Metrics();
    const i32 boxHeight = LineHeight() + DigitalPadding;
    Rect& box = part.digitalRect;
    box = {part.rect.x + (part.rect.width - layout.arrowWidth - part.digitalWidth - ClockArrowGap) / 2,
           part.rect.y + part.rect.height - boxHeight - DigitalBottomGap, part.digitalWidth, boxHeight};
    TRY(CreateBoxLayer(box.x, box.y, box.width, box.height, PartBox, 0, PartBoxStyle));
    const i32 fieldY = box.y + DigitalPadding / 2;
    part.hourRect = {box.x + layout.digitalInset, fieldY, part.hourWidth, LineHeight()};
    part.minuteRect = {part.hourRect.x + part.hourWidth + part.colonWidth + 2 * ColonSpace, fieldY, part.minuteWidth,
                       LineHeight()};
    part.secondRect = {part.minuteRect.x + part.minuteWidth + part.colonWidth + 2 * ColonSpace, fieldY,
                       part.secondWidth, LineHeight()};
    const struct {
        const Rect& rect;
        u8 value;
        ClockFlags selected;
        ClockFlags hover;
    } fields[] = {
        {part.hourRect, time.hour, ClockFlags::HourSelected, ClockFlags::OverHour},
        {part.minuteRect, time.minute, ClockFlags::MinuteSelected, ClockFlags::OverMinute},
        {part.secondRect, time.second, ClockFlags::SecondSelected, ClockFlags::OverSecond},
    };
    for (const auto& field : fields)
        TRY(DrawField(field.rect.x, field.rect.y, field.rect.width, field.rect.height, TwoDigits(field.value),
                      part.fontWidth, part.fontHeight, (part.flags & field.selected) != ClockFlags::None,
                      (part.flags & field.hover) != ClockFlags::None));
    for (const Rect* before : {&part.hourRect, &part.minuteRect})
        TRY(CreateTextLayer(before->x + before->width + ColonSpace, fieldY, part.colonWidth, LineHeight(), u":",
                            part.fontWidth, part.fontHeight, KeyColour, FieldColour, TextFlags::Centred));

    if (!part.up) {
        TRY(MakeButton(part.up, [this] { ClockStep(1); }));
        TRY(MakeButton(part.down, [this] { ClockStep(-1); }));
        for (auto* arrow : {part.up.get(), part.down.get()}) {
            SetArrowColours(*arrow);
            arrow->SetTextColors(ClockArrowNormal, ClockArrowHighlighted, ClockArrowSelected);
        }
        TRY(part.up->SetImage(ButtonImageMode::UpArrow));
        TRY(part.down->SetImage(ButtonImageMode::DownArrow));
    }
    const i32 gap = part.rect.height % 2;
    const i32 arrowHeight = (box.height - gap) / 2;
    for (auto* arrow : {part.up.get(), part.down.get()})
        arrow->SetDimensions(layout.arrowWidth, static_cast<u16>(arrowHeight));
    part.up->SetPosition(static_cast<u16>(box.x + box.width + ClockArrowGap), static_cast<u16>(box.y));
    part.down->SetPosition(static_cast<u16>(box.x + box.width + ClockArrowGap),
                           static_cast<u16>(box.y + arrowHeight + gap));
    TRY(part.up->Draw());
    return part.down->Draw();
}

EFI_STATUS DateTimeDialog::MakeButton(std::unique_ptr<ButtonControl>& button, std::function<void()> pressed)
{
    button = TRY(CreateButton([pressed = std::move(pressed)](ButtonControl&, ActionObject&) { pressed(); }, 0, 0));
    return EFI_SUCCESS;
}

EFI_STATUS DateTimeDialog::DrawButtons()
{
    const GraphicsContext& context = *Graphics();
    const DateDialogLayout& layout = Metrics();
    const std::array images{context.layout->images.dialogButton, context.layout->images.dialogButtonFocused};
    struct Slot {
        std::unique_ptr<ButtonControl>& button;
        DateTimeFocus focus;
        const String& text;
    };
    std::array<Slot, 3> slots{
        Slot{applyButton_, DateTimeFocus::Apply, applyText_},
        Slot{cancelButton_, DateTimeFocus::Cancel, cancelText_},
        Slot{okButton_, DateTimeFocus::Ok, okText_},
    };
    const Rect& part = calendar.rect;
    const i32 buttonY =
        part.y + part.height +
        (y + height - context.layout->window.panelInsetBottom - layout.buttonHeight - part.y - part.height) / 2;
    i32 buttonX = x + width - layout.buttonWidth - ButtonGap;
    if (alarmMode)
        buttonX -= ButtonGap;
    for (Slot& slot : slots) {
        if (alarmMode && slot.focus == DateTimeFocus::Apply)
            continue;
        if (!slot.button) {
            TRY(MakeButton(slot.button, [this, focus = slot.focus] { Press(focus); }));
            TRY(slot.button->SetImage(ButtonImageMode::TwoStates, images));
        }
        ButtonControl& button = *slot.button;
        button.SetPosition(static_cast<u16>(buttonX), static_cast<u16>(buttonY));
        button.SetText(slot.text.c_str());
        static_cast<void>(button.SetFocus(focusIndex == slot.focus));
        button.SetState(~ButtonState::Highlighted, ButtonState::None);
        TRY(button.Draw());
        buttonX -= layout.buttonWidth + ButtonGap;
    }
    return EFI_SUCCESS;
}

void DateTimeDialog::Press(DateTimeFocus button)
{
    switch (button) {
    case DateTimeFocus::Ok:
        if (timeCallback_ && Failed(timeCallback_(*this, &time))) {
            ReportTimeNotSet();
            break;
        }
        CloseDialog();
        break;
    case DateTimeFocus::Cancel:
        if (timeCallback_)
            timeCallback_(*this, nullptr);
        CloseDialog();
        break;
    case DateTimeFocus::Apply:
        ApplyTime();
        break;
    default:
        break;
    }
}

// A clock that refuses the time keeps the user's edit, so that it can be tried again or cancelled.
void DateTimeDialog::ApplyTime()
{
    if (Failed(RuntimeServices().SetTime(&time))) {
        ReportTimeNotSet();
        return;
    }
    clock.flags &= ~(ClockFlags::Active | ClockFlags::Edited);
    calendar.flags &= ~(CalendarFlags::Active | CalendarFlags::Changed);
}

void DateTimeDialog::ReportTimeNotSet()
{
    static_cast<void>(ShowMessageBoxByIds(NoString, Str::ClockNotSet, u8(MessageBoxType::Ok)));
}

void DateTimeDialog::ClockStep(i32 step)
{
    ClockPart& part = clock;
    if ((part.flags & ClockFlags::Selection) == ClockFlags::None)
        part.flags |= ClockFlags::HourSelected;
    if ((part.flags & ClockFlags::HourSelected) != ClockFlags::None)
        time.hour = static_cast<u8>((time.hour + 24 + step) % 24);
    else if ((part.flags & ClockFlags::MinuteSelected) != ClockFlags::None)
        time.minute = static_cast<u8>((time.minute + 60 + step) % 60);
    else
        time.second = static_cast<u8>((time.second + 60 + step) % 60);
    part.flags |= ClockFlags::Active | ClockFlags::Edited;
}

void DateTimeDialog::MoveFocus(DateTimeFocus next)
{
    focusIndex = next;
    calendar.flags &= ~(CalendarFlags::Active | CalendarFlags::Selection);
    calendar.digitCount = 0;
    calendar.pendingYear = 0;
    clock.flags &= ~(ClockFlags::Active | ClockFlags::Selection);
    clock.digitCount = 0;
    switch (next) {
    case DateTimeFocus::Days:
        calendar.flags |= CalendarFlags::Active | CalendarFlags::DaysSelected;
        break;
    case DateTimeFocus::Month:
        calendar.flags |= CalendarFlags::Active | CalendarFlags::MonthSelected;
        break;
    case DateTimeFocus::Year:
        calendar.flags |= CalendarFlags::Active | CalendarFlags::YearSelected;
        break;
    case DateTimeFocus::Hour:
        clock.flags |= ClockFlags::Active | ClockFlags::HourSelected;
        break;
    case DateTimeFocus::Minute:
        clock.flags |= ClockFlags::Active | ClockFlags::MinuteSelected;
        break;
    case DateTimeFocus::Second:
        clock.flags |= ClockFlags::Active | ClockFlags::SecondSelected;
        break;
    default:
        break;
    }
}

void DateTimeDialog::TakeTypedYear()
{
    CalendarPart& part = calendar;
    if ((part.flags & CalendarFlags::YearSelected) == CalendarFlags::None && part.pendingYear != 0) {
        if (part.pendingYear >= FirstYear) {
            SetYear(time, part.pendingYear);
            part.flags |= CalendarFlags::Changed;
        }
        part.pendingYear = 0;
        part.digitCount = 0;
    }
}

EFI_STATUS DateTimeDialog::HandleCalendarAction(ActionObject& action)
{
    CalendarPart& part = calendar;
    TakeTypedYear();
    if (!alarmMode) {
        for (ButtonControl* arrow : {part.previousMonth.get(), part.nextMonth.get()}) {
            if (arrow && Succeeded(arrow->HandleAction(action)))
                return EFI_SUCCESS;
        }
    }
    if (action.IsPointer()) {
        const ActionCode code = action.Code();
        if (code == ActionCode::Escape)
            return EFI_ABORTED;
        const u32 px = action.pointer.x;
        const u32 py = action.pointer.y;
        const bool click = code == ActionCode::Click;
        EFI_STATUS result = EFI_UNSUPPORTED;
        if (!alarmMode) {
            const i32 titleY = part.rect.y + Metrics().calendarPaddingY / 4;
            const Rect year{part.titleX, titleY, part.yearWidth, part.fontHeight};
            const Rect month{part.titleX + part.yearWidth + part.separatorWidth + 2 * TitleGap, titleY, part.monthWidth,
                             part.fontHeight};
            const struct {
                Rect rect;
                CalendarFlags select;
                CalendarFlags hover;
                DateTimeFocus focus;
            } fields[] = {{month, CalendarFlags::MonthSelected, CalendarFlags::OverMonth, DateTimeFocus::Month},
                          {year, CalendarFlags::YearSelected, CalendarFlags::OverYear, DateTimeFocus::Year}};
            for (const auto& field : fields) {
                if (!field.rect.Contains(px, py)) {
                    if ((part.flags & field.hover) != CalendarFlags::None) {
                        part.flags &= ~field.hover;
                        result = EFI_SUCCESS;
                    }
                    continue;
                }
                if (click) {
                    MoveFocus(field.focus);
                } else {
                    part.flags |= field.hover;
                }
                return EFI_SUCCESS;
            }
        } else if (part.everyDayRect.Contains(px, py)) {
            if (click) {
                MoveFocus(DateTimeFocus::Days);
                if (time.day != EveryDay)
                    part.flags |= CalendarFlags::Changed;
                time.day = EveryDay;
            }
            part.hoverDay = EveryDay;
            return EFI_SUCCESS;
        }
        const DateDialogLayout& layout = Metrics();
        for (u8 day = 1; day <= part.daysInMonth; ++day) {
            const i32 cell = part.firstWeekday + day - 1;
            const Rect box{
                part.rect.x + layout.calendarPaddingX / 2 + (cell % DaysPerWeek) * (part.cellWidth + part.spaceWidth) +
                    (part.cellWidth - part.dayNumberWidth) / 2 - DayBoxOutset,
                part.rect.y + part.gridTop + (cell / DaysPerWeek) * (layout.calendarRowGap + part.fontHeight),
                part.dayNumberWidth + 2 * DayBoxOutset, part.fontHeight};
            if (!box.Contains(px, py))
                continue;
            if (click) {
                MoveFocus(DateTimeFocus::Days);
                if (time.day != day)
                    part.flags |= CalendarFlags::Changed;
                time.day = day;
            }
            part.hoverDay = day;
            return EFI_SUCCESS;
        }
        if (part.hoverDay != NoDay) {
            part.hoverDay = NoDay;
            result = EFI_SUCCESS;
        }
        return result;
    }
    if (!action.IsKey() || (part.flags & CalendarFlags::Active) == CalendarFlags::None)
        return EFI_UNSUPPORTED;
    return CalendarKey(action) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

bool DateTimeDialog::CalendarKey(ActionObject& action)
{
    CalendarPart& part = calendar;
    const bool year = (part.flags & CalendarFlags::YearSelected) != CalendarFlags::None;
    const bool month = (part.flags & CalendarFlags::MonthSelected) != CalendarFlags::None;
    const bool days = (part.flags & CalendarFlags::DaysSelected) != CalendarFlags::None;
    const EfiTime before = time;
    switch (action.Code()) {
    case ActionCode::Left:
    case ActionCode::Right: {
        if (!days)
            return false;
        const i32 step = action.Code() == ActionCode::Left ? -1 : 1;
        if (alarmMode)
            time.day = static_cast<u8>((time.day + AlarmDayChoices + step) % AlarmDayChoices);
        else
            StepDay(time, step);
        break;
    }
    case ActionCode::Up:
        if (year)
            StepYear(time, 1);
        else if (month)
            SetMonth(time, static_cast<u8>(time.month % 12 + 1));
        else if (days && time.day > DaysPerWeek)
            time.day = static_cast<u8>(time.day - DaysPerWeek);
        break;
    case ActionCode::Down:
        if (year)
            StepYear(time, -1);
        else if (month)
            SetMonth(time, static_cast<u8>(time.month <= 1 ? 12 : time.month - 1));
        else if (days && time.day + DaysPerWeek <= part.daysInMonth && time.day != EveryDay)
            time.day = static_cast<u8>(time.day + DaysPerWeek);
        break;
    case ActionCode::Digit: {
        if (!IsDigit(action) || (!year && !month))
            return false;
        const u16 digit = static_cast<u16>(action.key.character - u'0');
        if (year) {
            part.digits[part.digitCount++] = action.key.character;
            const u16 value = static_cast<u16>((part.pendingYear * 10) + digit);
            if (part.digitCount >= YearDigits) {
                if (value >= FirstYear)
                    SetYear(time, value);
                part.digitCount = 0;
                part.pendingYear = 0;
            } else {
                part.pendingYear = value;
            }
        } else {
            const u16 value = part.digitCount == 0 ? digit : static_cast<u16>((part.digits[0] - u'0') * 10 + digit);
            part.digits[0] = action.key.character;
            part.digitCount = part.digitCount == 0 ? 1 : 0;
            if (value >= 1 && value <= 12)
                SetMonth(time, static_cast<u8>(value));
        }
        part.flags |= CalendarFlags::Changed;
        return true;
    }
    default:
        return false;
    }
    if (time.year != before.year || time.month != before.month || time.day != before.day)
        part.flags |= CalendarFlags::Changed;
    return true;
}

EFI_STATUS DateTimeDialog::HandleClockAction(ActionObject& action)
{
    ClockPart& part = clock;
    for (ButtonControl* arrow : {part.up.get(), part.down.get()}) {
        if (arrow && Succeeded(arrow->HandleAction(action)))
            return EFI_SUCCESS;
    }
    if (action.IsPointer()) {
        const bool click = action.Code() == ActionCode::Click;
        const struct {
            const Rect& rect;
            ClockFlags hover;
            DateTimeFocus focus;
        } fields[] = {{part.hourRect, ClockFlags::OverHour, DateTimeFocus::Hour},
                      {part.minuteRect, ClockFlags::OverMinute, DateTimeFocus::Minute},
                      {part.secondRect, ClockFlags::OverSecond, DateTimeFocus::Second}};
        EFI_STATUS result = EFI_UNSUPPORTED;
        for (const auto& field : fields) {
            if (field.rect.Contains(action.pointer.x, action.pointer.y)) {
                if (click)
                    MoveFocus(field.focus);
                else
                    part.flags |= field.hover;
                return EFI_SUCCESS;
            }
            if ((part.flags & field.hover) != ClockFlags::None) {
                part.flags &= ~field.hover;
                result = EFI_SUCCESS;
            }
        }
        return result;
    }
    if (!action.IsKey() || (part.flags & ClockFlags::Active) == ClockFlags::None)
        return EFI_UNSUPPORTED;
    return ClockKey(action) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

bool DateTimeDialog::ClockKey(ActionObject& action)
{
    ClockPart& part = clock;
    static constexpr std::array Fields{DateTimeFocus::Hour, DateTimeFocus::Minute, DateTimeFocus::Second};
    const usize current = (part.flags & ClockFlags::MinuteSelected) != ClockFlags::None   ? 1
                          : (part.flags & ClockFlags::SecondSelected) != ClockFlags::None ? 2
                                                                                          : 0;
    switch (action.Code()) {
    case ActionCode::Left:
        MoveFocus(Fields[(current + Fields.size() - 1) % Fields.size()]);
        return true;
    case ActionCode::Right:
        MoveFocus(Fields[(current + 1) % Fields.size()]);
        return true;
    case ActionCode::Up:
        ClockStep(1);
        return true;
    case ActionCode::Down:
        ClockStep(-1);
        return true;
    case ActionCode::Digit: {
        if (!IsDigit(action))
            return false;
        const u32 digit = action.key.character - u'0';
        const u32 value = part.digitCount == 0 ? digit : (part.digits[0] - u'0') * 10 + digit;
        part.digits[0] = action.key.character;
        part.digitCount = part.digitCount == 0 ? 1 : 0;
        u8* field = current == 0 ? &time.hour : current == 1 ? &time.minute : &time.second;
        if (value < (current == 0 ? 24u : 60u))
            *field = static_cast<u8>(value);
        part.flags |= ClockFlags::Edited;
        if ((part.flags & ClockFlags::Selection) == ClockFlags::None)
            part.flags |= ClockFlags::HourSelected;
        return true;
    }
    default:
        return false;
    }
}

EFI_STATUS DateTimeDialog::HandleAction(ActionObject& action)
{
    if (!expanded)
        return EFI_UNSUPPORTED;
    EFI_STATUS result = WindowBase::HandleAction(action);
    if (result == EFI_ABORTED) {
        CloseDialog();
        return EFI_SUCCESS;
    }
    if (Failed(result)) {
        const bool calendarWasActive = (calendar.flags & CalendarFlags::Active) != CalendarFlags::None;
        const bool clockWasActive = (clock.flags & ClockFlags::Active) != ClockFlags::None;
        result = HandleCalendarAction(action);
        if (result == EFI_ABORTED) {
            CloseDialog();
            return EFI_SUCCESS;
        }
        if (Succeeded(result)) {
            if (!calendarWasActive && (calendar.flags & CalendarFlags::Active) != CalendarFlags::None)
                clock.flags &= ~ClockFlags::Active;
        } else {
            result = HandleClockAction(action);
            if (Succeeded(result) && !clockWasActive && (clock.flags & ClockFlags::Active) != ClockFlags::None)
                calendar.flags &= ~CalendarFlags::Active;
        }
    }
    if (Failed(result)) {
        for (const auto& [button, focus] :
             {std::pair{applyButton_.get(), DateTimeFocus::Apply},
              std::pair{cancelButton_.get(), DateTimeFocus::Cancel}, std::pair{okButton_.get(), DateTimeFocus::Ok}}) {
            if (!button || !expanded || (alarmMode && focus == DateTimeFocus::Apply))
                continue;
            if (Succeeded(button->HandleAction(action))) {
                focusIndex = focus;
                result = EFI_SUCCESS;
                break;
            }
        }
    }
    if (Failed(result) && action.IsKey() && expanded) {
        result = EFI_SUCCESS;  // The open dialog takes every key.
        switch (action.Code()) {
        case ActionCode::Escape:
            CloseDialog();
            break;
        case ActionCode::Tab: {
            u8 next = static_cast<u8>(focusIndex);
            do {
                next = static_cast<u8>((next + 1) % (u8(DateTimeFocus::Apply) + 1));
            } while (alarmMode && (next == u8(DateTimeFocus::Month) || next == u8(DateTimeFocus::Year) ||
                                   next == u8(DateTimeFocus::Apply)));
            MoveFocus(static_cast<DateTimeFocus>(next));
            break;
        }
        default:
            break;
        }
    }
    if (action.IsTicks() && (clock.flags & ClockFlags::Edited) == ClockFlags::None && --tickCountdown == 0) {
        tickCountdown = TicksPerRefresh;
        result = EFI_SUCCESS;
    }
    return result;
}
