#include "tools/fans/FanCurve.h"

#include <algorithm>

#include "tools/fans/FanPageLayout.h"

namespace {

constexpr u16 MaxValue = 100;

bool Holds(std::span<const u16> list, u16 value)
{
    return std::ranges::find(list, value) != list.end();
}

}  // namespace

FanGraphGeometry MakeFanGraphGeometry(const FanPageLayout& layout)
{
    FanGraphGeometry geometry;
    geometry.originX = static_cast<u16>(layout.graphLeft + layout.axisLabelWidth + layout.plotBorder);
    geometry.originY = static_cast<u16>(layout.plotBorder + layout.plotHeight + layout.graphTop - 1);
    geometry.pixelsPerDegree = static_cast<u16>(std::max(layout.plotWidth / 100, 1));
    geometry.pixelsPerPercent = static_cast<u16>(std::max(layout.plotHeight / 100, 1));
    geometry.plotLeft = geometry.originX;
    geometry.plotRight = static_cast<u16>(geometry.originX + layout.plotWidth - 1);
    geometry.plotTop = static_cast<u16>(layout.plotBorder + layout.graphTop);
    geometry.plotBottom = geometry.originY;
    geometry.plotWidth = layout.plotWidth;
    geometry.plotHeight = layout.plotHeight;
    return geometry;
}

u8 SnapToAllowedValue(u8 value, std::span<const u16> excluded, bool upward)
{
    if (!Holds(excluded, value))
        return value;
    if (!upward) {
        for (i32 lower = value - 1; lower >= 0; --lower)
            if (!Holds(excluded, static_cast<u16>(lower)))
                return static_cast<u8>(lower);
    }
    // Upward, or nothing is free below: the lists are short, and every value above them is free.
    for (u16 higher = u16(value) + 1; higher <= 0xFF; ++higher)
        if (!Holds(excluded, higher))
            return static_cast<u8>(higher);
    return value;
}

FanCurveEditor::FanCurveEditor(const FanGraphGeometry& graph, u16 handleWidth, u16 handleHeight) : geometry(graph)
{
    for (Rect& handle : handles)
        handle = {0, 0, handleWidth, handleHeight};
}

FanPixel FanCurveEditor::ValueToPixel(u16 temperature, u16 duty) const
{
    // The products are taken in 16 bits, as the slots hold them.
    const u16 x = static_cast<u16>(geometry.pixelsPerDegree * temperature + 1);
    const u16 y = static_cast<u16>(geometry.pixelsPerPercent * duty + 1);
    return {std::min<u16>(x, static_cast<u16>(geometry.plotWidth + 1)),
            std::min<u16>(y, static_cast<u16>(geometry.plotHeight + 1))};
}

FanCurveValues FanCurveEditor::ValuesOf(const FanCurveShape& shape)
{
    const auto& t = shape.temperatures;
    const auto& d = shape.duties;
    FanCurveValues values{};
    values[0] = {0, d[0]};
    values[1] = {t[0], d[0]};
    values[2] = {t[1], d[1]};
    values[3] = {t[2], d[2]};
    values[4] = {t[3], d[3]};
    values[5] = {t[4], d[3]};
    values[6] = {t[4], 100};
    values[7] = {100, 100};
    return values;
}

FanCurvePixels FanCurveEditor::PixelsOf(const FanCurveShape& shape) const
{
    const FanCurveValues values = ValuesOf(shape);
    FanCurvePixels pixels{};
    for (usize i = 0; i < FanCurvePoints; ++i)
        pixels[i] = ValueToPixel(values[i].temperature, values[i].duty);
    pixels[FanCurvePoints] = CurveEndMark;
    return pixels;
}

void FanCurveEditor::PlaceHandle(usize k, const FanCurvePixels& pixels)
{
    const FanPixel pixel = pixels[HandlePoint[k]];
    Rect& handle = handles[k];
    handle.x = geometry.originX + pixel.x - handle.width / 2 - 1;
    handle.y = geometry.originY - handle.height / 2 - pixel.y + 1;
}

void FanCurveEditor::PlaceHandles(const FanCurvePixels& pixels)
{
    for (usize k = 0; k < FanHandleCount; ++k)
        PlaceHandle(k, pixels);
}

i32 FanCurveEditor::RightLimit(const FanLimits& limits) const
{
    const i32 span = (std::min<i32>(limits.maxTemperature, MaxValue) + 1) * geometry.pixelsPerDegree;
    return span > geometry.plotWidth ? geometry.originX + geometry.plotWidth : geometry.originX + span - 1;
}

void FanCurveEditor::Store(FanCurveValues& values, FanCurvePixels& pixels, usize k, FanPoint value,
                           FanPixel pixel) const
{
    const usize point = HandlePoint[k];
    if (k == 4) {
        // P5 is the step to full duty: its temperature is that of both of the step's points.
        for (const usize step : {usize{5}, usize{6}}) {
            values[step].temperature = value.temperature;
            pixels[step].x = pixel.x;
        }
        return;
    }
    values[point] = value;
    pixels[point] = pixel;
    if (k == 0) {  // The flat start of the curve.
        values[0].duty = value.duty;
        pixels[0].y = pixel.y;
    }
    if (k == 3) {  // The flat part before the step.
        values[5].duty = value.duty;
        pixels[5].y = pixel.y;
    }
}

EFI_STATUS FanCurveEditor::Move(FanCurveValues& values, FanCurvePixels& pixels, const FanLimits& limits, usize k,
                                i32 targetX, i32 targetY, bool downward)
{
    if (k >= FanHandleCount)
        return EFI_INVALID_PARAMETER;
    const bool last = k == 4;
    const i32 xMin = last ? geometry.originX + limits.minTemperatureP5 * geometry.pixelsPerDegree : geometry.plotLeft;
    const i32 xMax = std::max(RightLimit(limits), xMin);
    const i32 yMin = geometry.plotTop - 1;
    const i32 yMax = last ? yMin : geometry.plotBottom;
    const i32 x = std::clamp(targetX, xMin, xMax);
    const i32 y = std::clamp(targetY, yMin, yMax);
    const i32 oldX = CentreX(k);
    const i32 oldY = CentreY(k);
    if (x == oldX && y == oldY)
        return EFI_UNSUPPORTED;

    // Whole steps from the origin, rounded down.
    const i32 dx = std::max(x - geometry.originX + 1, 1);
    const i32 dy = std::max(geometry.originY - y + 1, 1);
    u8 temperature = static_cast<u8>(std::min<i32>((dx - 1) / geometry.pixelsPerDegree, MaxValue));
    u8 duty = static_cast<u8>(std::min<i32>((dy - 1) / geometry.pixelsPerPercent, MaxValue));
    FanPixel pixel{static_cast<u16>(dx), static_cast<u16>(dy)};
    if (!last) {
        const u8 snappedTemperature = SnapToAllowedValue(temperature, limits.excludedTemperatures, !downward);
        const u8 snappedDuty = SnapToAllowedValue(duty, limits.excludedDuties, !downward);
        // A snap must not leave the range that the clamp gave: then the value goes the other way, and stays in.
        const auto inRange = [](u8 snapped, u8 value, std::span<const u16> excluded, bool up, u16 high) {
            if (snapped <= high)
                return snapped;
            return std::min<u8>(SnapToAllowedValue(value, excluded, !up), static_cast<u8>(high));
        };
        const u16 maxTemperature = std::min<u16>(limits.maxTemperature, MaxValue);
        const u8 newTemperature =
            inRange(snappedTemperature, temperature, limits.excludedTemperatures, !downward, maxTemperature);
        const u8 newDuty = inRange(snappedDuty, duty, limits.excludedDuties, !downward, MaxValue);
        if (newTemperature != temperature || newDuty != duty) {
            temperature = newTemperature;
            duty = newDuty;
            pixel = ValueToPixel(temperature, duty);
        }
    } else {
        temperature = static_cast<u8>(std::max<u16>(temperature, limits.minTemperatureP5));
        duty = static_cast<u8>(MaxValue);
    }
    Store(values, pixels, k, {temperature, duty}, pixel);
    PlaceHandle(k, pixels);

    const i32 newX = CentreX(k);
    const i32 newY = CentreY(k);
    if ((newX < oldX || newY > oldY) && k > 0)
        Push(values, pixels, k, true);
    if (newX > oldX || newY < oldY)
        Push(values, pixels, k, false);
    return EFI_SUCCESS;
}

void FanCurveEditor::Push(FanCurveValues& values, FanCurvePixels& pixels, usize k, bool lower)
{
    const Rect& moved = handles[k];
    const FanPoint value = values[HandlePoint[k]];
    const FanPixel pixel = pixels[HandlePoint[k]];
    const auto push = [&](usize j) {
        const Rect& other = handles[j];
        // In its place already: so are all further ones.
        if (lower ? (other.x <= moved.x && other.y >= moved.y) : (other.x >= moved.x && other.y <= moved.y))
            return false;
        FanPoint newValue = values[HandlePoint[j]];
        FanPixel newPixel = pixels[HandlePoint[j]];
        if (lower ? other.x > moved.x : other.x < moved.x) {
            newValue.temperature = value.temperature;
            newPixel.x = pixel.x;
        }
        if (j != 4 && (lower ? other.y < moved.y : other.y > moved.y)) {
            newValue.duty = value.duty;
            newPixel.y = pixel.y;
        }
        Store(values, pixels, j, newValue, newPixel);
        PlaceHandle(j, pixels);
        return true;
    };
    if (lower) {
        for (usize j = k; j-- > 0;)
            if (!push(j))
                break;
    } else {
        for (usize j = k + 1; j < FanHandleCount; ++j)
            if (!push(j))
                break;
    }
}

void FanCurveEditor::SettleAfterDrag(const FanCurveValues& values, FanCurvePixels& pixels, usize k)
{
    const FanPoint dragged = values[HandlePoint[k]];
    for (usize j = 0; j < FanHandleCount; ++j) {
        const FanPoint value = values[HandlePoint[j]];
        if (j != k && value.temperature != dragged.temperature && value.duty != dragged.duty)
            continue;
        const FanPixel exact = ValueToPixel(value.temperature, value.duty);
        FanCurveValues unused = values;
        Store(unused, pixels, j, value, exact);
        PlaceHandle(j, pixels);
    }
}

Rect FanCurveEditor::DragBand(const FanCurveValues& values, const FanLimits& limits, usize k, u16 plotBorder) const
{
    static_cast<void>(values);
    const i32 step = 5 * geometry.pixelsPerDegree;
    i32 left = 0;
    i32 right = 0;
    i32 top = 0;
    i32 bottom = 0;
    if (k == 4) {
        left = std::max<i32>(geometry.originX + limits.minTemperatureP5 * geometry.pixelsPerDegree, CentreX(3) + step);
        right = RightLimit(limits);
        top = bottom = geometry.plotTop - 1;
    } else {
        if (k == 0)
            left = limits.excludedTemperatures.empty()
                       ? geometry.plotLeft
                       : geometry.originX + geometry.pixelsPerDegree * (limits.excludedTemperatures.back() + 1);
        else
            left = CentreX(k - 1) + step;
        right = CentreX(k + 1) - step + 1;
        top = CentreY(k + 1);
        if (k == 0)
            bottom = limits.excludedDuties.empty()
                         ? geometry.plotBottom + 1
                         : geometry.originY - geometry.pixelsPerPercent * (limits.excludedDuties.back() + 1) + 1;
        else
            bottom = CentreY(k - 1) + 1;
    }
    Rect band{plotBorder + left - geometry.originX, plotBorder + top - geometry.plotTop, right - left, bottom - top};
    band.width = std::clamp<i32>(band.width, 2, geometry.plotWidth);
    band.height = std::clamp<i32>(band.height, 2, geometry.plotHeight);
    return band;
}
