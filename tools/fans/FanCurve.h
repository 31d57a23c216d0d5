// The curve graph of the fan tuning page as numbers: where a temperature and a duty lie in the plot, the pixels of
// each mode's curve, and the five handles P1..P5 that stand on the Customize curve, moved by the mouse or the keys
// past the values that a fan may not take, each pushing its neighbours so that the curve never folds back.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "SetupVariable.h"
#include "render/Pixels.h"

struct FanPageLayout;

enum class FanMode : u8 {
    Customize = 0,
    Silent = 1,
    Standard = 2,
    Performance = 3,
    FullSpeed = 4,
};
inline constexpr usize FanModeCount = 5;
inline constexpr u8 NoFanChoice = 255;  // Of "All Fans Setting" before a mode or a source is chosen.

// (0, D1), (T1, D1), (T2, D2), (T3, D3), (T4, D4), (T5, D4), (T5, 100), (100, 100).
inline constexpr usize FanCurvePoints = 8;
inline constexpr usize FanCurveSlots = 12;
inline constexpr usize FanHandleCount = 5;
// The curve point that each handle stands on: P5 on the top of the step at T5.
inline constexpr std::array<usize, FanHandleCount> HandlePoint{1, 2, 3, 4, 6};

struct FanPoint {
    u8 temperature = 0;
    u8 duty = 0;
    friend constexpr bool operator==(const FanPoint&, const FanPoint&) = default;
};

// Offsets from the graph's origin; the slot after (100, 100) holds the end mark.
struct FanPixel {
    u16 x = 0;
    u16 y = 0;
    friend constexpr bool operator==(const FanPixel&, const FanPixel&) = default;
};
inline constexpr FanPixel CurveEndMark{0xFFFF, 0xFFFF};
using FanCurvePixels = std::array<FanPixel, FanCurveSlots>;
using FanCurveValues = std::array<FanPoint, FanCurveSlots>;

// The five temperatures and four duties that make a curve.
struct FanCurveShape {
    std::array<u8, 5> temperatures{};
    std::array<u8, 4> duties{};
};

struct FanGraphGeometry {
    u16 originX = 0;  // The x of 0 °C on the screen.
    u16 originY = 0;  // The y of 0 %.
    u16 pixelsPerDegree = 1;
    u16 pixelsPerPercent = 1;
    u16 plotLeft = 0;
    u16 plotRight = 0;
    u16 plotTop = 0;
    u16 plotBottom = 0;
    u16 plotWidth = 0;
    u16 plotHeight = 0;
};
FanGraphGeometry MakeFanGraphGeometry(const FanPageLayout& layout);

// What a moved handle may take, from the fan's descriptor.
struct FanLimits {
    u16 maxTemperature = 100;
    u16 minTemperatureP5 = 0;
    std::vector<u16> excludedTemperatures;  // Ascending.
    std::vector<u16> excludedDuties;
};

// The next value that the list does not hold: downward, or upward when nothing is free below.
u8 SnapToAllowedValue(u8 value, std::span<const u16> excluded, bool upward);

// The curve being edited, with its handles on the screen.
class FanCurveEditor {
public:
    FanCurveEditor() = default;
    FanCurveEditor(const FanGraphGeometry& geometry, u16 handleWidth, u16 handleHeight);

    FanPixel ValueToPixel(u16 temperature, u16 duty) const;
    // The slots of a curve of that shape, with the end mark.
    FanCurvePixels PixelsOf(const FanCurveShape& shape) const;
    static FanCurveValues ValuesOf(const FanCurveShape& shape);

    // The handles stand on the points of the Customize curve.
    void PlaceHandles(const FanCurvePixels& pixels);
    void PlaceHandle(usize k, const FanCurvePixels& pixels);

    // Moves handle k so that its centre goes to the target, clamped to its limits; snaps P1..P4 past excluded
    // values (downward for the Down and Left keys) and pushes the neighbours. EFI_UNSUPPORTED when it is there.
    EFI_STATUS Move(FanCurveValues& values, FanCurvePixels& pixels, const FanLimits& limits, usize k, i32 targetX,
                    i32 targetY, bool downward);
    // After a drag the handles that share a value with the dragged one settle on the exact pixel of their values.
    void SettleAfterDrag(const FanCurveValues& values, FanCurvePixels& pixels, usize k);
    // The band that guides a held point, relative to the graph layer (x from the plot border).
    Rect DragBand(const FanCurveValues& values, const FanLimits& limits, usize k, u16 plotBorder) const;

    i32 CentreX(usize k) const { return handles[k].x + handles[k].width / 2; }
    i32 CentreY(usize k) const { return handles[k].y + handles[k].height / 2; }

    FanGraphGeometry geometry;
    std::array<Rect, FanHandleCount> handles{};

private:
    i32 RightLimit(const FanLimits& limits) const;
    // Stores a handle's values and pixels on its point and on the points that go with it.
    void Store(FanCurveValues& values, FanCurvePixels& pixels, usize k, FanPoint value, FanPixel pixel) const;
    // Moves the handles below k (lower) or above it that the move of k passed.
    void Push(FanCurveValues& values, FanCurvePixels& pixels, usize k, bool lower);
};
