#include <chrono>
#include <gtest/gtest.h>

#include "board/services/MousePointer.h"
#include "core/support/Protocols.h"
#include "render/GraphicsContext.h"
#include "render/Layer.h"
#include "render/Pointer.h"
#include "tests/firmware/Machine.h"
#include "tests/firmware/Pointers.h"

namespace {

using namespace std::chrono_literals;
using hosted::WheelMouse;

constexpr u32 Mode800x600 = 0;
constexpr u32 Mode1024x768 = 1;
constexpr u32 White = 0xFFFFFF;

// The driver's side and the board's side of the pointer together, over the machine's mouse.
class Pointer : public testing::Test {
protected:
    Pointer() { machine_.Attach(); }
    ~Pointer() override
    {
        StopPointer();
        FreeGraphicsContext();
    }

    // A white screen, with the pointer started and linked to it.
    void Open(u32 mode = Mode1024x768)
    {
        EfiGraphicsOutputProtocol* display = machine_.Screen().Protocol();
        ASSERT_EQ(display->SetMode(display, mode), EFI_SUCCESS);
        ASSERT_EQ(InstallMousePointer(), EFI_SUCCESS);
        ASSERT_EQ(CreateGraphicsContext(), EFI_SUCCESS);
        std::unique_ptr<Layer> white;
        ASSERT_EQ(CreateLayer(white), EFI_SUCCESS);
        white->SetPixels(std::move(*PixelImage::Allocate(Graphics()->width, Graphics()->height, White)));
        white->callback = LayerCallback::FreeLayerAfterBlit;
        QueueLayer(std::move(white));
        FlushLayers();
        StartPointer();
        ASSERT_TRUE(RunningPointer());
        ASSERT_EQ(LinkMousePosition(Graphics()->pointerLink), EFI_SUCCESS);
    }

    // The mouse moves, and the pointer's timer has run since.
    void Move(i32 dx, i32 dy, bool left = false, bool right = false)
    {
        machine_.MoveMouse(dx, dy, left, right);
        machine_.Advance(30ms);
    }

    u32 Shown(u32 x, u32 y)
    {
        const auto pixel = machine_.Screen().Pixel(x, y);
        return u32(pixel.red) << 16 | u32(pixel.green) << 8 | pixel.blue;
    }

    // The arrow's tip is black, and the pixel right of it transparent.
    bool PointerAt(u32 x, u32 y) { return Shown(x, y) == 0 && Shown(x + 1, y) == White && Shown(x, y + 5) == 0; }

    PointerState Read()
    {
        EXPECT_EQ(ReadPointerState(state_), EFI_SUCCESS);
        return state_;
    }

    Machine machine_{{.mouse = true}};
    PointerState state_;
};

TEST_F(Pointer, RunsWithAFastTickInsideTheVirtualScreenAndStopsWithASlowOne)
{
    Open(Mode800x600);
    EXPECT_EQ(machine_.CurrentBoot().timerPeriod, 9999u);
    Move(5000, 5000);
    const PointerState state = Read();
    EXPECT_EQ(state.x, 1023u) << "an 800 x 600 display pans over 1024 x 768";
    EXPECT_EQ(state.y, 767u);
    EXPECT_EQ(state.moved, 1u);
    EXPECT_EQ(Read().moved, 0u) << "a second read without movement";
    EXPECT_EQ(Read().x, 1023u);

    StopPointer();
    EXPECT_EQ(machine_.CurrentBoot().timerPeriod, 549183u);
    EXPECT_FALSE(RunningPointer());
    EXPECT_FALSE(Graphics()->pointerLink.Filled()) << "the service empties the link that it filled";
    EXPECT_EQ(ReadPointerState(state_), EFI_UNSUPPORTED);
    StopPointer();
    EXPECT_FALSE(RunningPointer());
}

TEST_F(Pointer, WithoutTheServiceNothingRuns)
{
    ASSERT_EQ(CreateGraphicsContext(), EFI_SUCCESS);
    StartPointer();
    EXPECT_FALSE(RunningPointer());
    EXPECT_EQ(LinkMousePosition(Graphics()->pointerLink), EFI_UNSUPPORTED);
    EXPECT_EQ(ReadPointerState(state_), EFI_UNSUPPORTED);
}

TEST_F(Pointer, ClicksDoubleClicksRightClicksAndDrags)
{
    Open();
    Move(100, 100);
    Read();
    Move(0, 0, true);
    Move(0, 0, false);
    EXPECT_EQ(Read().event, PointerEvent::Click);
    EXPECT_EQ(Read().event, PointerEvent::None) << "an event is reported once";
    Move(0, 0, true);
    Move(0, 0, false);
    EXPECT_EQ(Read().event, PointerEvent::DoubleClick);

    machine_.Advance(1s);
    Move(0, 0, true);
    machine_.Advance(1s);
    Move(0, 0, false);
    Move(0, 0, true);
    EXPECT_EQ(Read().event, PointerEvent::Click);
    EXPECT_EQ(Read().event, PointerEvent::Click) << "presses a second apart are two clicks";

    Move(20, 0, true);
    PointerState state = Read();
    EXPECT_EQ(state.event, PointerEvent::Dragging);
    EXPECT_EQ(state.moved, 1u);
    Move(0, 0, false);
    EXPECT_EQ(Read().event, PointerEvent::Released);

    Move(0, 0, false, true);
    EXPECT_EQ(Read().event, PointerEvent::RightClick);
}

TEST_F(Pointer, TheWheelCountsWithoutMovingThePointer)
{
    WheelMouse wheel;
    ASSERT_TRUE(InstallProtocol(wheel.protocol));
    Open();
    Read();
    WheelMouse::turned = 1;
    machine_.Advance(30ms);
    PointerState state = Read();
    EXPECT_EQ(state.event, PointerEvent::WheelUp);
    EXPECT_EQ(state.wheel, 1u);
    EXPECT_EQ(state.moved, 0u);
    WheelMouse::turned = -2;
    machine_.Advance(30ms);
    state = Read();
    EXPECT_EQ(state.event, PointerEvent::WheelDown);
    EXPECT_EQ(state.wheel, u32(-1));
}

TEST_F(Pointer, FollowsTheMouseWithoutTrailsAndHidesForDrawingOutsideTheCompositor)
{
    Open();
    Move(200, 100);
    ASSERT_TRUE(PointerAt(200, 100));
    Move(30, 40);
    EXPECT_TRUE(PointerAt(230, 140));
    for (u32 y = 100; y < 119; ++y)
        EXPECT_EQ(Shown(200, y), White) << "where the pointer was, row " << y;

    // A flush draws the pointer into what it sends; the next move takes it away from there too.
    std::unique_ptr<Layer> grey;
    ASSERT_EQ(CreateLayer(grey), EFI_SUCCESS);
    grey->x = 220;
    grey->y = 130;
    grey->SetPixels(std::move(*PixelImage::Allocate(40, 40, 0x808080)));
    grey->callback = LayerCallback::FreeLayerAfterBlit;
    QueueLayer(std::move(grey));
    FlushLayers();
    EXPECT_TRUE(Shown(230, 140) == 0) << "the flush drew the pointer in";
    Move(100, 100);
    EXPECT_TRUE(PointerAt(330, 240));
    EXPECT_EQ(Shown(230, 140), 0x808080u);
    EXPECT_EQ(Shown(231, 150), 0x808080u);

    HidePointer();
    EXPECT_EQ(Shown(330, 240), White);
    Move(5, 5);
    EXPECT_EQ(Shown(335, 245), White) << "a hidden pointer is not drawn";
    ShowPointer();
    EXPECT_TRUE(PointerAt(335, 245));
}

}  // namespace
