/*
 * Checks the compositor, which combines queued layers into a screen of its own and sends the
 * changed parts to the display. The graphics context is global, so the fixture frees the old one
 * before it creates another and frees the last one before its machine goes. Layers come from
 * Solid, are queued by reference or handed over, and appear on the display only after a flush
 * composes the dirty ones. The tests then read pixels back from the simulated display. A derived
 * fixture adds a mouse pointer, which a flush draws into what it sends and which moves the view
 * when the display is smaller than the screen.
 */
#include <gtest/gtest.h>

#include "core/support/Event.h"
#include "render/GraphicsContext.h"
#include "tests/firmware/Machine.h"

namespace {

// The values are the mode numbers that the display's SetMode takes.
enum DisplayMode : u32 {
    Mode800x600 = 0,
    Mode1024x768 = 1,
    Mode1280x1024 = 2,
};

class Compositor : public testing::Test {
protected:
    Compositor()
    {
        machine_.Attach();
        Open(Mode1024x768);
    }
    // Runs before machine_ is destroyed, so the context never outlives the display it draws on.
    ~Compositor() override { FreeGraphicsContext(); }

    void Open(DisplayMode mode, GraphicsContext::Shape shape = GraphicsContext::Shape::AtLeast1024x768)
    {
        // Creation is refused with EFI_ALREADY_STARTED while a context exists. Freeing is allowed
        // when there is none, as on the first call.
        FreeGraphicsContext();
        EfiGraphicsOutputProtocol* display = machine_.Screen().Protocol();
        ASSERT_EQ(display->SetMode(display, mode), EFI_SUCCESS);
        ASSERT_EQ(CreateGraphicsContext(shape), EFI_SUCCESS);
    }

    // A kept layer of one colour.
    std::unique_ptr<Layer> Solid(Rect rect, u32 colour, LayerCallback callback = LayerCallback::ClearDirtyAfterBlit)
    {
        std::unique_ptr<Layer> layer;
        EXPECT_EQ(CreateLayer(layer), EFI_SUCCESS);
        layer->x = rect.x;
        layer->y = rect.y;
        layer->SetPixels(std::move(*PixelImage::Allocate(rect.width, rect.height, colour)));
        // The default clears the dirty mark once the layer has been shown, so later flushes pass
        // it over until a test sets the mark again.
        layer->callback = callback;
        return layer;
    }

    // The position is the display's, which differs from the layer's while the view is panned. The
    // result has the form 0xRRGGBB, with the fourth byte left out.
    u32 Shown(u32 x, u32 y)
    {
        const auto pixel = machine_.Screen().Pixel(x, y);
        return u32(pixel.red) << 16 | u32(pixel.green) << 8 | pixel.blue;
    }

    Machine machine_;
};

TEST_F(Compositor, ScreenIsAtLeast1024x768AndPansASmallerDisplay)
{
    struct Case {
        DisplayMode mode;
        GraphicsContext::Shape shape;
        i32 width, height;
        bool panned;
    };
    // A display of 800x600 gets a screen of 1024x768 with panning, unless the shape asks for the
    // display's own size.
    for (const Case& c : {Case{Mode1280x1024, GraphicsContext::Shape::AtLeast1024x768, 1280, 1024, false},
                          Case{Mode800x600, GraphicsContext::Shape::AtLeast1024x768, 1024, 768, true},
                          Case{Mode800x600, GraphicsContext::Shape::DisplaySize, 800, 600, false}}) {
        Open(c.mode, c.shape);
        EXPECT_EQ(Graphics()->width, c.width);
        EXPECT_EQ(Graphics()->height, c.height);
        EXPECT_EQ(Graphics()->panMode, c.panned);
    }
    EXPECT_EQ(CreateGraphicsContext(), EFI_ALREADY_STARTED);

    // The boot picker's screen has no background and no minimum size; it flushes all the same.
    auto corner = Solid({790, 590, 10, 10}, 0x00FF00);
    QueueLayer(*corner);
    FlushLayers();
    EXPECT_EQ(Shown(799, 599), 0x00FF00u);
}

TEST_F(Compositor, ANewBackgroundPutsTheWholeScreenBackWhateverTheDisplayShowedMeanwhile)
{
    auto background = Solid({0, 0, 1024, 768}, 0x202020);
    auto panel = Solid({100, 100, 50, 50}, 0x00FF00);
    // Registering the background here, besides queueing it, is what sets this test apart from
    // those where equal pixels are not sent again.
    Graphics()->backgroundLayer = background.get();
    QueueLayer(*background);
    QueueLayer(*panel);
    FlushLayers();
    // The text console clears the display, which the compositor does not see.
    EfiGraphicsOutputProtocol* display = machine_.Screen().Protocol();
    EfiGraphicsOutputBltPixel blue{.blue = 0x98, .green = 0, .red = 0, .reserved = 0};
    display->Blt(display, &blue, BltOperation::VideoFill, 0, 0, 0, 0, 1024, 768, 0);
    ASSERT_EQ(Shown(10, 10), 0x000098u);

    // The screen is drawn again as it was: each layer is dirty, and none looks other than the display was last sent.
    background->dirty = true;
    panel->dirty = true;
    FlushLayers();
    // The composed pixels equal those sent before, so a plain comparison would send nothing and
    // leave the blue in place. A dirty background has to bring the whole screen back.
    EXPECT_EQ(Shown(10, 10), 0x202020u);
    EXPECT_EQ(Shown(120, 120), 0x00FF00u);
}

TEST_F(Compositor, FailedCreationLeavesNoContext)
{
    // The fixture's context has to go first, or the creation would stop at EFI_ALREADY_STARTED and
    // never allocate.
    FreeGraphicsContext();
    // A screen of 1024 * 768 pixels at 4 bytes takes 3 MiB, which is over this limit of 1 MiB.
    machine_.Pool().FailAbove(1024 * 1024);
    EXPECT_EQ(CreateGraphicsContext(), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(Graphics(), nullptr);
    FreeGraphicsContext();
}

TEST_F(Compositor, FlushShowsDirtyLayersAndSendsOnlyWhatChanged)
{
    auto bottom = Solid({10, 10, 40, 40}, 0x0000FF);
    auto top = Solid({30, 30, 40, 40}, 0xFF0000);
    QueueLayer(*bottom);
    QueueLayer(*top);
    FlushLayers();
    EXPECT_EQ(Shown(15, 15), 0x0000FFu);
    // Both layers cover this pixel, and the one queued later lies on top.
    EXPECT_EQ(Shown(35, 35), 0xFF0000u);
    EXPECT_EQ(Shown(5, 5), 0u);
    EXPECT_FALSE(top->dirty);

    // The same pixels again: composed and called back, but nothing goes to the display.
    const usize writes = machine_.Screen().Writes();
    top->dirty = true;
    FlushLayers();
    EXPECT_EQ(machine_.Screen().Writes(), writes);
    EXPECT_FALSE(top->dirty);
}

TEST_F(Compositor, CleanLayersAreNotRecomposed)
{
    auto bottom = Solid({0, 0, 100, 100}, 0x0000FF);
    auto top = Solid({50, 50, 20, 20}, 0x00FF00);
    QueueLayer(*bottom);
    QueueLayer(*top);
    FlushLayers();
    bottom->OwnPixels().Fill(0x123456);
    bottom->dirty = true;
    FlushLayers();
    // Only the bottom layer is dirty, so its new colour is composed over the whole of its area,
    // including where the clean top layer was shown. The top layer returns once it is dirty again.
    EXPECT_EQ(Shown(55, 55), 0x123456u) << "the layer above keeps what was composed last";
    top->dirty = true;
    FlushLayers();
    EXPECT_EQ(Shown(55, 55), 0x00FF00u);
}

TEST_F(Compositor, OneShotLayerPutsTheScreenBackAndGoes)
{
    auto kept = Solid({0, 0, 64, 64}, 0x336699);
    QueueLayer(*kept);
    FlushLayers();
    // The copy must be taken before the popup is flushed, since it is what later covers the
    // popup's place.
    auto saved = CreateLayerFromScreen({0, 0, 32, 32});
    ASSERT_TRUE(saved.has_value());
    auto popup = Solid({8, 8, 16, 16}, 0xFFFFFF);
    QueueLayer(*popup);
    FlushLayers();
    EXPECT_EQ(Shown(10, 10), 0xFFFFFFu);

    // The popup leaves the list before the saved pixels are queued. Unlinking alone does not
    // change the display.
    UnlinkLayer(*popup);
    // Moving the layer in hands it to the context. It counts as the second layer until the flush
    // has shown it, and is then freed, leaving one.
    QueueLayer(std::move(*saved));
    EXPECT_EQ(Graphics()->Layers().size(), 2u);
    FlushLayers();
    EXPECT_EQ(Shown(10, 10), 0x336699u);
    EXPECT_EQ(Graphics()->Layers().size(), 1u);
}

TEST_F(Compositor, FlushInARectangleTakesTheLayersInsideIt)
{
    auto inside = Solid({10, 10, 20, 20}, 0xFF0000);
    // Starts one pixel left of the rectangle, so it is not wholly inside and stays dirty, although
    // most of it overlaps.
    auto outside = Solid({9, 10, 20, 20}, 0x00FF00);
    QueueLayer(*inside);
    QueueLayer(*outside);
    FlushLayersInRect({10, 10, 20, 20});
    EXPECT_FALSE(inside->dirty) << "edges may touch";
    EXPECT_TRUE(outside->dirty);
    EXPECT_EQ(Shown(20, 20), 0xFF0000u);
    FlushLayers();
    // The full flush takes the remaining layer, which was queued later and so covers the first one
    // here.
    EXPECT_EQ(Shown(20, 20), 0x00FF00u);
}

// A flush composes again only where the layers differ from the last flush's. Flushed in a rectangle of the whole
// screen, every dirty layer is composed whole; the display must show the same either way, step after step, with
// layers that blend over opaque ones and over nothing, keyed ones, one-shot ones, moves and bands that change.
TEST(CompositorChanges, ComposingWhereLayersChangedShowsWhatComposingThemWholeShows)
{
    // Plays the same twelve steps on a machine of its own and returns the display after each one;
    // the flag only chooses the kind of flush.
    const auto run = [](bool whole) {
        std::vector<std::vector<u32>> frames;
        Machine machine;
        machine.Attach();
        EXPECT_EQ(CreateGraphicsContext(), EFI_SUCCESS);
        const auto layerOf = [](Rect rect, Composition how, u32 seed) {
            std::unique_ptr<Layer> layer;
            EXPECT_EQ(CreateLayer(layer), EFI_SUCCESS);
            layer->x = rect.x;
            layer->y = rect.y;
            layer->composition = how;
            layer->callback = LayerCallback::ClearDirtyAfterBlit;
            PixelImage pixels = std::move(*PixelImage::Allocate(rect.width, rect.height));
            u32 noise = seed;
            for (u32& pixel : pixels.Pixels()) {
                // A fixed recurrence, so both runs get the same pixels from the same seed.
                noise = noise * 1103515245 + 12345;
                // About one pixel in seven becomes the key colour. The low four bits are shifted
                // out first because they repeat after a few steps in this kind of generator.
                pixel = (noise >> 4) % 7 == 0 ? KeyColour : noise;
            }
            layer->SetPixels(std::move(pixels));
            return layer;
        };
        const Composition opaque{.keyEnabled = false};
        const Composition ownAlpha{.perPixelAlpha = true};
        const Composition keyed{};
        const Composition faded{.alphaEnabled = true, .alpha = 120};
        auto base = layerOf({0, 0, 400, 300}, opaque, 1);
        auto panel = layerOf({50, 40, 200, 150}, ownAlpha, 2);
        // Reaches past the base, which ends at 400 by 300, so a part of it blends over nothing.
        auto loose = layerOf({350, 250, 120, 100}, ownAlpha, 3);
        auto tag = layerOf({100, 100, 80, 40}, keyed, 4);
        auto glass = layerOf({20, 200, 100, 60}, faded, 5);
        for (Layer* layer : {base.get(), panel.get(), loose.get(), tag.get(), glass.get()})
            QueueLayer(*layer);
        for (u32 step = 0; step < 12; ++step) {
            // As a page is drawn: its kept layers made dirty each time, some of them changed, and rows of text that
            // come as layers of their own and go after the flush.
            for (Layer* layer : {base.get(), panel.get(), loose.get(), tag.get(), glass.get()})
                layer->dirty = true;
            // On steps 1, 4, 7 and 10 one column of a band 12 rows high changes. The highest band
            // ends at row 102 of 150, within the panel. The mask flips the top bit of the alpha,
            // and all of red and blue.
            if (step % 3 == 1) {
                const Surface band = panel->Pixels().Sub({0, i32(step) * 9, 200, 12});
                for (i32 row = 0; row < band.height; ++row)
                    band.Row(row)[step * 5] ^= 0x80FF00FF;
            }
            // The tag moves on steps 2, 6 and 10, so its old place has to be composed again as
            // well as the new one.
            if (step % 4 == 2)
                tag->x += 13;
            // Step 3 sets the alpha to 70 and step 8 to 120, changing the layer's look without
            // touching its pixels.
            if (step % 5 == 3)
                glass->composition.alpha = 40 + step * 10;
            if (step == 6)
                MoveLayerToTop(*panel);
            for (u32 row = 0; row < 3; ++row) {
                // One of the three rows gets new noise in each step, while the other two use seed
                // 7 again and so look alike from step to step.
                auto text = layerOf({60, 60 + i32(row) * 40, 300, 30}, ownAlpha, row == step % 3 ? 100 + step : 7);
                // These layers belong to the context and are gone after the flush, so the next
                // step brings new objects with partly equal content.
                text->callback = LayerCallback::FreeLayerAfterBlit;
                QueueLayer(std::move(text));
            }
            if (whole)
                FlushLayersInRect(Graphics()->Bounds());
            else
                FlushLayers();
            std::vector<u32> frame;
            for (const EfiGraphicsOutputBltPixel& pixel : machine.Screen().Pixels())
                frame.push_back(u32(pixel.red) << 16 | u32(pixel.green) << 8 | pixel.blue);
            frames.push_back(std::move(frame));
        }
        // Needed before the second run creates its own context, and while this run's machine still
        // exists.
        FreeGraphicsContext();
        return frames;
    };
    const auto changed = run(false);
    const auto whole = run(true);
    ASSERT_EQ(changed.size(), whole.size());
    for (usize step = 0; step < changed.size(); ++step)
        EXPECT_TRUE(changed[step] == whole[step]) << "step " << step;
}

TEST_F(Compositor, LayersPastTheScreenEdgeShowTheirInside)
{
    // Covers columns -10 to 19 and rows 760 to 789, of which columns 0 to 19 and rows 760 to 767
    // are on the screen.
    auto layer = Solid({-10, 760, 30, 30}, 0xABCDEF);
    QueueLayer(*layer);
    FlushLayers();
    EXPECT_EQ(Shown(0, 767), 0xABCDEFu);
    EXPECT_EQ(Shown(19, 760), 0xABCDEFu);
    EXPECT_EQ(Shown(20, 760), 0u);
}

TEST_F(Compositor, SingleLayerGoesToTheDisplayAtOnce)
{
    auto layer = Solid({100, 100, 10, 10}, 0x445566, LayerCallback::None);
    // The layer is composed and sent without entering the list, so no later flush will draw it
    // again.
    FlushSingleLayer(*layer);
    EXPECT_EQ(Shown(105, 105), 0x445566u);
    EXPECT_FALSE(layer->Queued());
}

TEST_F(Compositor, LayersOutliveTheContextThatListedThem)
{
    auto layer = Solid({0, 0, 10, 10}, 0xFFFFFF);
    QueueLayer(*layer);
    // Handed over, so the context has to free this one itself, while the layer above still belongs
    // to the test.
    QueueLayer(Solid({0, 0, 5, 5}, 0x111111, LayerCallback::FreeLayerAfterBlit));
    FreeGraphicsContext();
    // Freeing the context takes the borrowed layer off its list, so destroying the layer
    // afterwards finds no list to leave.
    EXPECT_FALSE(layer->Queued());
    layer.reset();
}

TEST_F(Compositor, FreeingTheContextGivesTheFirmwareItsSlowTickBack)
{
    // Any value other than the expected one would do. The firmware counts the period in units of
    // 100 ns, so this is about 1 ms and the value below about 55 ms.
    machine_.CurrentBoot().timerPeriod = 9999;
    FreeGraphicsContext();
    EXPECT_EQ(machine_.CurrentBoot().timerPeriod, 549183u);
}

class PointerOnScreen : public Compositor {
protected:
    PointerOnScreen()
    {
        timer_ = std::move(*Event::CreateTimer([this] { ++ticks_; }));
        sprite_.fill(0xFFFFFF);
        // The top left pixel of the 2x2 sprite is transparent and the other three are white.
        sprite_[0] = KeyColour;
    }

    void Link(u32 x, u32 y)
    {
        x_ = x;
        y_ = y;
        PointerScreenLink& link = Graphics()->pointerLink;
        // The link keeps the addresses, not the values, so a later change of x_ or y_ moves the
        // pointer without another call. A new context needs a new Link.
        link.x = &x_;
        link.y = &y_;
        link.sprite = sprite_.data();
        link.spriteWidth = 2;
        link.spriteHeight = 2;
        link.timer = timer_.Handle();
    }

    Event timer_;
    int ticks_ = 0;
    u32 x_ = 0;
    u32 y_ = 0;
    std::array<u32, 4> sprite_{};
};

TEST_F(PointerOnScreen, FlushDrawsThePointerIntoWhatItSendsAndRestartsItsTimer)
{
    Link(20, 20);
    auto layer = Solid({0, 0, 64, 64}, 0x000080);
    QueueLayer(*layer);
    FlushLayers();
    EXPECT_EQ(Shown(20, 20), 0x000080u) << "the sprite's transparent pixel";
    EXPECT_EQ(Shown(21, 21), 0xFFFFFFu);
    EXPECT_EQ(Graphics()->pointerLink.paused, 0);
    machine_.Advance(std::chrono::milliseconds(100));
    // 100 ms hold four periods of 25 ms; one less is accepted.
    EXPECT_GE(ticks_, 3) << "periodic again, every 25 ms";

    // Inside a flush that holds the pointer already, the timer stays with the outer one.
    Graphics()->pointerLink.paused = 1;
    timer_.CancelTimer();
    // Moves the pointer through the linked variable, from column 20 to 40.
    x_ = 40;
    layer->dirty = true;
    layer->OwnPixels().Fill(0x008000);
    FlushLayers();
    EXPECT_EQ(Shown(21, 21), 0x008000u) << "where the pointer was, the composed pixels are sent";
    EXPECT_EQ(Shown(41, 21), 0xFFFFFFu);
    ticks_ = 0;
    machine_.Advance(std::chrono::milliseconds(100));
    EXPECT_EQ(ticks_, 0);
    EXPECT_EQ(Graphics()->pointerLink.paused, 1);
}

TEST_F(PointerOnScreen, NothingIsReadThroughALinkThatIsNotFilled)
{
    // Only the sprite and its width are filled in. The flush has to notice the gaps before it
    // follows the position pointers, and then draws the layer alone.
    Graphics()->pointerLink.sprite = sprite_.data();
    Graphics()->pointerLink.spriteWidth = 2;
    auto layer = Solid({0, 0, 8, 8}, 0x000080);
    QueueLayer(*layer);
    FlushLayers();
    EXPECT_EQ(Shown(1, 1), 0x000080u);
}

TEST_F(PointerOnScreen, ViewJumpsToTheFarSideNearAnEdge)
{
    // The screen stays 1024x768 behind an 800x600 display, so the view can move 1024 - 800 = 224
    // pixels to the right.
    Open(Mode800x600);
    auto background = Solid({0, 0, 1024, 768}, 0x202020);
    auto right = Solid({900, 10, 10, 10}, 0xFF0000);
    Graphics()->backgroundLayer = background.get();
    QueueLayer(*background);
    QueueLayer(*right);
    FlushLayers();
    EXPECT_EQ(Shown(10, 10), 0x202020u);

    struct Step {
        u32 pointerX;
        u32 panX;
    };
    // At pan 0 the pointer at 790 is 10 pixels from the right edge, and the view jumps to 224.
    // There, 250 is 26 pixels from the left edge and nothing moves, while 243 is 19 away and jumps
    // back. 781 is again 19 from the right edge.
    for (const auto [pointerX, panX] : {Step{790, 224}, Step{250, 224}, Step{243, 0}, Step{781, 224}}) {
        Link(pointerX, 300);
        FlushLayers();
        EXPECT_EQ(Graphics()->panX, panX) << pointerX;
        // Row 300 is far from the upper and lower edges, so the view does not move vertically.
        EXPECT_EQ(Graphics()->panY, 0u);
    }
    // Makes the whole sprite transparent, so the pointer cannot hide a pixel that is checked
    // below.
    sprite_.fill(KeyColour);
    FlushLayers();
    EXPECT_EQ(Shown(900 - 224, 10), 0xFF0000u) << "the layer that was composed before the view moved";
    EXPECT_TRUE(right->Queued());

    // A single layer lands in the view too.
    auto late = Solid({1000, 590, 10, 20}, 0x00FF00, LayerCallback::None);
    FlushSingleLayer(*late);
    EXPECT_EQ(Shown(1000 - 224, 599), 0x00FF00u) << "its lower rows are below the view";
}

}  // namespace
