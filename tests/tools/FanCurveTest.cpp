#include <gtest/gtest.h>
#include <vector>

#include "tools/fans/FanCurve.h"
#include "tools/fans/FanPageLayout.h"

namespace {

constexpr u16 HandleSize = 16;

// A fan's Customize curve in the 1024x768 graph, with its handles placed.
struct Curve {
    FanCurveEditor editor{MakeFanGraphGeometry(FanPageLayout1024), HandleSize, HandleSize};
    FanCurveValues values{};
    FanCurvePixels pixels{};
    FanLimits limits{.maxTemperature = 100, .minTemperatureP5 = 60};

    explicit Curve(FanCurveShape shape = {.temperatures = {30, 40, 50, 60, 70}, .duties = {20, 40, 60, 80}})
    {
        values = FanCurveEditor::ValuesOf(shape);
        pixels = editor.PixelsOf(shape);
        editor.PlaceHandles(pixels);
    }

    // Where the handle's centre is for a value.
    i32 X(u16 temperature) const { return editor.geometry.originX + editor.geometry.pixelsPerDegree * temperature; }
    i32 Y(u16 duty) const { return editor.geometry.originY - editor.geometry.pixelsPerPercent * duty; }

    EFI_STATUS Drag(usize k, i32 x, i32 y) { return editor.Move(values, pixels, limits, k, x, y, false); }
    FanPoint Handle(usize k) const { return values[HandlePoint[k]]; }
};

TEST(FanGraph, ADegreeAndAPercentAreWholePixelsOfTheLayout)
{
    const FanGraphGeometry small = MakeFanGraphGeometry(FanPageLayout1024);
    EXPECT_EQ(small.pixelsPerDegree, 5);
    EXPECT_EQ(small.pixelsPerPercent, 3);
    EXPECT_EQ(small.originX, 207 + 50 + 2);
    EXPECT_EQ(small.originY, 2 + 300 + 260 - 1);
    const FanGraphGeometry large = MakeFanGraphGeometry(FanPageLayout1920);
    EXPECT_EQ(large.pixelsPerDegree, 9);
    EXPECT_EQ(large.pixelsPerPercent, 4);
    EXPECT_EQ(&ChooseFanPageLayout(1920, 1200), &FanPageLayout1920);
    EXPECT_EQ(&ChooseFanPageLayout(1280, 1024), &FanPageLayout1024);
}

TEST(FanGraph, ACurveHasEightPointsAndAnEndMarkAndItsHandlesStandOnThem)
{
    Curve curve;
    EXPECT_EQ(curve.values[0], (FanPoint{0, 20}));
    EXPECT_EQ(curve.values[5], (FanPoint{70, 80}));
    EXPECT_EQ(curve.values[6], (FanPoint{70, 100}));
    EXPECT_EQ(curve.values[7], (FanPoint{100, 100}));
    EXPECT_EQ(curve.pixels[7], (FanPixel{501, 301}));
    EXPECT_EQ(curve.pixels[8], CurveEndMark);
    for (usize k = 0; k < FanHandleCount; ++k) {
        EXPECT_EQ(curve.editor.CentreX(k), curve.X(curve.Handle(k).temperature)) << k;
        EXPECT_EQ(curve.editor.CentreY(k), curve.Y(curve.Handle(k).duty)) << k;
    }
}

TEST(FanSnap, AnExcludedValueGoesToTheNextFreeOneInTheDirectionOfTheMove)
{
    const std::vector<u16> low{0, 1, 2, 3, 4, 5};
    const std::vector<u16> middle{40, 41, 42};
    struct Case {
        u8 value;
        const std::vector<u16>* list;
        bool upward;
        u8 snapped;
    };
    for (const Case& test : std::initializer_list<Case>{{3, &low, true, 6},
                                                        {3, &low, false, 6},  // nothing free below
                                                        {41, &middle, false, 39},
                                                        {41, &middle, true, 43},
                                                        {50, &middle, false, 50}})
        EXPECT_EQ(SnapToAllowedValue(test.value, *test.list, test.upward), test.snapped)
            << int(test.value) << (test.upward ? " up" : " down");
}

TEST(FanHandles, DraggingAPointPastItsNeighboursPushesThemAndTheCurveNeverFoldsBack)
{
    Curve curve;
    ASSERT_EQ(curve.Drag(2, curve.X(25), curve.Y(60)), EFI_SUCCESS);  // P3 left past P2 and P1.
    EXPECT_EQ(curve.Handle(2).temperature, 25);
    EXPECT_EQ(curve.Handle(1).temperature, 25);
    EXPECT_EQ(curve.Handle(0).temperature, 25);
    EXPECT_EQ(curve.Handle(3).temperature, 60) << "the points after it stay";

    ASSERT_EQ(curve.Drag(2, curve.X(80), curve.Y(90)), EFI_SUCCESS);  // right and up past P4 and P5
    EXPECT_EQ(curve.Handle(3), (FanPoint{80, 90}));
    EXPECT_EQ(curve.Handle(4), (FanPoint{80, 100})) << "P5 takes the temperature, and stays at full duty";
    EXPECT_EQ(curve.values[5], (FanPoint{80, 90})) << "the flat part before the step follows P4";
    for (usize k = 1; k < FanHandleCount; ++k) {
        EXPECT_LE(curve.Handle(k - 1).temperature, curve.Handle(k).temperature);
        EXPECT_LE(curve.Handle(k - 1).duty, curve.Handle(k).duty);
    }

    ASSERT_EQ(curve.Drag(0, curve.X(20), curve.Y(10)), EFI_SUCCESS);
    EXPECT_EQ(curve.values[0], (FanPoint{0, 10})) << "P1 moves the flat start";
    EXPECT_EQ(curve.Drag(0, curve.X(20), curve.Y(10)), EFI_UNSUPPORTED) << "where it is already";
}

TEST(FanHandles, TheLastPointMovesOnlySidewaysAndNotBelowItsLowestTemperature)
{
    Curve curve;
    ASSERT_EQ(curve.Drag(4, curve.X(10), curve.Y(50)), EFI_SUCCESS);
    EXPECT_EQ(curve.Handle(4), (FanPoint{60, 100}));
    EXPECT_EQ(curve.values[5].temperature, 60);
    EXPECT_EQ(curve.Handle(3).temperature, 60) << "P4 is pushed along";
    EXPECT_EQ(curve.editor.CentreY(4), curve.Y(100));
}

TEST(FanHandles, APointerBetweenTwoValuesShowsTheLowerAndTheHandleSettlesOnItWhenReleased)
{
    Curve curve;
    ASSERT_EQ(curve.Drag(1, curve.X(45) + 3, curve.Y(40) - 1), EFI_SUCCESS);
    EXPECT_EQ(curve.Handle(1), (FanPoint{45, 40}));
    EXPECT_EQ(curve.editor.CentreX(1), curve.X(45) + 3) << "the handle follows the pointer";
    curve.editor.SettleAfterDrag(curve.values, curve.pixels, 1);
    EXPECT_EQ(curve.editor.CentreX(1), curve.X(45));
    EXPECT_EQ(curve.editor.CentreY(1), curve.Y(40));
}

TEST(FanHandles, MovesKeepTheFansLimitsAndSnapPastExcludedValues)
{
    Curve curve;
    curve.limits.maxTemperature = 90;
    curve.limits.excludedDuties = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    curve.limits.excludedTemperatures = {98, 99, 100};
    ASSERT_EQ(curve.Drag(3, curve.X(100) + 40, curve.Y(80)), EFI_SUCCESS);
    EXPECT_EQ(curve.Handle(3).temperature, 90) << "held to the fan's highest temperature";
    ASSERT_EQ(curve.editor.Move(curve.values, curve.pixels, curve.limits, 0, curve.X(30), curve.Y(15), true),
              EFI_SUCCESS);
    EXPECT_EQ(curve.Handle(0).duty, 20) << "no free duty below: upward instead";
    ASSERT_EQ(curve.Drag(0, curve.X(30), curve.Y(0) + 30), EFI_SUCCESS);
    EXPECT_LE(curve.Handle(0).duty, 100);
    EXPECT_GE(curve.Handle(0).duty, 20);

    // Nothing free at the top: the value goes the other way and stays in range.
    curve.limits.maxTemperature = 100;
    ASSERT_EQ(curve.Drag(3, curve.X(99), curve.Y(80)), EFI_SUCCESS);
    EXPECT_EQ(curve.Handle(3).temperature, 97);
}

}  // namespace
