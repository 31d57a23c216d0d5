#include <gtest/gtest.h>

#include "render/GraphicsScreen.h"
#include "render/layout/LayoutTable.h"
#include "render/layout/ThemeImages.h"
#include "tests/firmware-tests/VolumeBuilder.h"
#include "tests/firmware/Machine.h"
#include "tests/render/images/ImageFixtures.h"
#include "uefi/DxeServices.h"

namespace {

constexpr Guid BackgroundImage = "D1E5A0B7-3C2F-4E8A-9B61-7F0C2D4E5A10"_guid;
constexpr Guid OverlayImage = "D1E5A0B7-3C2F-4E8A-9B61-7F0C2D4E5A11"_guid;
constexpr Guid MissingImage = "D1E5A0B7-3C2F-4E8A-9B61-7F0C2D4E5A12"_guid;

// A theme of two small images: a BMP background of 13 x 11 and a PNG with alpha, drawn onto the background and
// used as the help panel.
class GraphicsScreen : public testing::Test {
protected:
    GraphicsScreen()
    {
        machine_.Attach();
        EfiGraphicsOutputProtocol* display = machine_.Screen().Protocol();
        display->SetMode(display, 1);  // 1024 x 768
        volume_ = VolumeBuilder()
                      .File(BackgroundImage, FvFileType::Freeform,
                            {VolumeBuilder::Section(SectionType::Raw, ReadFixture("bmp-24.bmp"))})
                      .File(OverlayImage, FvFileType::Freeform,
                            {VolumeBuilder::Section(SectionType::Raw, ReadFixture("png-rgba8.png"))})
                      .Build();
        EfiHandle handle = nullptr;
        EXPECT_EQ(Dxe().ProcessFirmwareVolume(volume_.data(), volume_.size(), &handle), EFI_SUCCESS);
        layout_.images.background = BackgroundImage;
        layout_.images.firstOverlay = OverlayImage;
        layout_.screen.firstOverlayX = 5;
        layout_.screen.firstOverlayY = 0;
        layout_.images.secondOverlay = MissingImage;
        layout_.images.bottomStrip = OverlayImage;
        layout_.images.helpPanel = OverlayImage;
        layout_.screen.helpPanelX = 100;
        layout_.screen.helpPanelY = 200;
    }
    ~GraphicsScreen() override { CloseGraphicsScreen(); }

    EfiDxeServices& Dxe()
    {
        const EfiSystemTable& table = machine_.SystemTable();
        for (usize i = 0; i < table.configurationTableCount; ++i) {
            if (table.configurationTables[i].vendor == EfiDxeServices::Id)
                return *static_cast<EfiDxeServices*>(table.configurationTables[i].table);
        }
        std::abort();
    }

    // The screen as the layout selectors leave it, before the fixed layers.
    void OpenWithLayout()
    {
        ASSERT_EQ(CreateGraphicsContext(), EFI_SUCCESS);
        Graphics()->layout = &layout_;
    }

    u32 Shown(u32 x, u32 y)
    {
        const auto pixel = machine_.Screen().Pixel(x, y);
        return u32(pixel.red) << 16 | u32(pixel.green) << 8 | pixel.blue;
    }

    static u32 Expected(const ExpectedImage& image, u32 x, u32 y)
    {
        const BltPixel pixel = image.pixels[usize(y) * image.width + x];
        return u32(pixel.red) << 16 | u32(pixel.green) << 8 | pixel.blue;
    }

    Machine machine_;
    std::vector<u8> volume_;
    LayoutTable layout_ = LayoutTable1024;
};

TEST_F(GraphicsScreen, OpeningAndClosingTwiceIsHarmlessAndLeavesNothing)
{
    ASSERT_EQ(OpenGraphicsScreen(), EFI_SUCCESS);
    GraphicsContext* context = Graphics();
    EXPECT_EQ(OpenGraphicsScreen(), EFI_SUCCESS);
    EXPECT_EQ(Graphics(), context);
    EXPECT_EQ(context->lineHeight, context->fontHeight + 6);
    CloseGraphicsScreen();
    CloseGraphicsScreen();
    EXPECT_EQ(Graphics(), nullptr);
    ASSERT_EQ(OpenGraphicsScreen(), EFI_SUCCESS);
    EXPECT_EQ(Graphics()->Layers().size(), 1u) << "the backdrop, as the theme has no images";

    // A screen whose context someone else freed opens with layers of its own again.
    FreeGraphicsContext();
    ASSERT_EQ(OpenGraphicsScreen(), EFI_SUCCESS);
    EXPECT_EQ(Graphics()->Layers().size(), 1u);
    CloseGraphicsScreen();
}

TEST_F(GraphicsScreen, FailedOpeningIsReported)
{
    machine_.Pool().FailAbove(1024 * 1024);
    EXPECT_EQ(OpenGraphicsScreen(), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(Graphics(), nullptr);
    machine_.Pool().StopFailing();
}

TEST_F(GraphicsScreen, BackgroundShowsTheThemeImageWithItsOverlays)
{
    OpenWithLayout();
    ASSERT_EQ(ShowBackgroundLayer(), EFI_SUCCESS);
    FlushLayers();
    const ExpectedImage background = ReadExpectedPixels("bmp-24.bmp");
    const ExpectedImage overlay = ReadExpectedPixels("png-rgba8.png");
    EXPECT_EQ(Shown(2, 3), Expected(background, 2, 3));
    // The overlay is blended by its own alpha; a pixel of it that is opaque shows as it is.
    for (u32 y = 0; y < overlay.height; ++y) {
        for (u32 x = 0; x + 5 < background.width; ++x) {
            const BltPixel pixel = overlay.pixels[usize(y) * overlay.width + x];
            if (pixel.reserved == 255)
                EXPECT_EQ(Shown(x + 5, y), Expected(overlay, x, y)) << x << "," << y;
            if (pixel.reserved == 0)
                EXPECT_EQ(Shown(x + 5, y), Expected(background, x + 5, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(Shown(500, 500), 0u) << "the image covers only its own size";
}

TEST_F(GraphicsScreen, ImagesThatAreMissingDrawNothing)
{
    layout_.images.background = MissingImage;
    layout_.images.bottomStrip = MissingImage;
    layout_.images.helpPanel = MissingImage;
    OpenWithLayout();
    EXPECT_EQ(ShowBackgroundLayer(), EFI_SUCCESS);
    EXPECT_EQ(ShowBottomStripLayer(), EFI_SUCCESS);
    EXPECT_EQ(ShowHelpFrameBackground(), EFI_SUCCESS);
    FlushLayers();
    EXPECT_EQ(Shown(2, 3), 0u);
    auto saved = ShowBlurredBackdrop();
    ASSERT_NE(saved, nullptr) << "the backdrop needs no image";
    ReleaseBlurredBackdrop();
    QueueLayer(std::move(saved));
    FlushLayers();
}

TEST_F(GraphicsScreen, FrameSnapshotErasesWhatTheFrameDrew)
{
    OpenWithLayout();
    ASSERT_EQ(ShowBackgroundLayer(), EFI_SUCCESS);
    ASSERT_EQ(ShowMainFrameBackground({0, 0, 10, 10}), EFI_SUCCESS);
    FlushLayers();
    const u32 bare = Shown(3, 3);

    std::unique_ptr<Layer> control;
    ASSERT_EQ(CreateLayer(control), EFI_SUCCESS);
    control->SetPixels(*PixelImage::Allocate(4, 4, 0xFF00FF));
    control->x = 2;
    control->y = 2;
    control->callback = LayerCallback::ClearDirtyAfterBlit;
    QueueLayer(*control);
    FlushLayers();
    EXPECT_EQ(Shown(3, 3), 0xFF00FFu);

    ASSERT_EQ(ShowMainFrameBackground({0, 0, 10, 10}), EFI_SUCCESS);
    FlushLayers();
    EXPECT_EQ(Shown(3, 3), bare);
    EXPECT_EQ(Shown(3, 3), Expected(ReadExpectedPixels("bmp-24.bmp"), 3, 3));
}

TEST_F(GraphicsScreen, OnlyTheOutermostPopupBlursAndTheScreenComesBack)
{
    OpenWithLayout();
    ASSERT_EQ(ShowBackgroundLayer(), EFI_SUCCESS);
    std::unique_ptr<Layer> square;
    ASSERT_EQ(CreateLayer(square), EFI_SUCCESS);
    square->SetPixels(*PixelImage::Allocate(40, 40, 0xFFFFFF));
    square->x = 300;
    square->y = 300;
    square->callback = LayerCallback::ClearDirtyAfterBlit;
    QueueLayer(*square);
    FlushLayers();
    ASSERT_EQ(Shown(300, 300), 0xFFFFFFu);

    auto saved = ShowBlurredBackdrop();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Shown(300, 300), 0x5B5B5Bu) << "nine of the 25 pixels of its window are white";
    EXPECT_EQ(Shown(320, 320), 0xFFFFFFu);
    EXPECT_EQ(Graphics()->backdropLayer->Width(), 0) << "the blur is on the screen, and its pixels are gone";
    EXPECT_EQ(ShowBlurredBackdrop(), nullptr);
    EXPECT_EQ(Graphics()->backdropPopupCount, 2u);

    ReleaseBlurredBackdrop();
    ReleaseBlurredBackdrop();
    QueueLayer(std::move(saved));
    FlushLayers();
    EXPECT_EQ(Shown(300, 300), 0xFFFFFFu);
    EXPECT_EQ(Shown(299, 300), 0u);
    EXPECT_EQ(Graphics()->backdropPopupCount, 0u);
    EXPECT_EQ(Graphics()->backdropLayer->Width(), 0) << "a screen of pixels is held only while a popup shows";
}

// The backdrop is blurred where the screen is composed: beside the copy that puts the screen back, opening it holds
// no second screen's worth of pixels, which took setup's pool over its budget at 1920 x 1080.
TEST_F(GraphicsScreen, TheBackdropHoldsOnlyTheCopyThatPutsTheScreenBack)
{
    OpenWithLayout();
    ASSERT_EQ(ShowBackgroundLayer(), EFI_SUCCESS);
    FlushLayers();
    const usize screenBytes = usize(Graphics()->width) * usize(Graphics()->height) * sizeof(u32);
    const usize held = machine_.Pool().OutstandingBytes();
    machine_.Pool().ResetPeak();
    auto saved = ShowBlurredBackdrop();
    ASSERT_NE(saved, nullptr);
    EXPECT_LT(machine_.Pool().PeakBytes() - held, screenBytes + screenBytes / 4);
    ReleaseBlurredBackdrop();
    QueueLayer(std::move(saved));
    FlushLayers();
}

}  // namespace

namespace {

// What the backdrop shows in the middle of the help panel, with a layer of the page's text over the panel or not.
class HelpPanelUnderBackdrop : public GraphicsScreen {
protected:
    u32 BlurredPanel(bool withText, bool panelEnabled)
    {
        OpenWithLayout();
        SetHelpPanelEnabled(panelEnabled);
        EXPECT_EQ(ShowBackgroundLayer(), EFI_SUCCESS);
        EXPECT_EQ(ShowHelpFrameBackground(), EFI_SUCCESS);
        FlushLayers();
        std::unique_ptr<Layer> text;
        if (withText) {
            EXPECT_EQ(CreateLayer(text), EFI_SUCCESS);
            text->SetPixels(*PixelImage::Allocate(5, 5, 0xFFFFFF));
            text->x = 104;
            text->y = 203;
            text->callback = LayerCallback::ClearDirtyAfterBlit;
            QueueLayer(*text);
            FlushLayers();
        }
        auto saved = ShowBlurredBackdrop();
        const u32 shown = Shown(106, 205);
        ReleaseBlurredBackdrop();
        CloseGraphicsScreen();
        SetHelpPanelEnabled(true);
        return shown;
    }
};

TEST_F(HelpPanelUnderBackdrop, TheBackdropShowsThePanelWithoutThePagesText)
{
    const u32 bare = BlurredPanel(false, true);
    EXPECT_EQ(BlurredPanel(true, true), bare);
    EXPECT_NE(BlurredPanel(true, false), bare) << "a board tool's page keeps its own look behind the popup";
}

}  // namespace

namespace {

// The page's help text of the focused control, as the help frame draws it again over a backdrop.
void QueueHelpText()
{
    std::unique_ptr<Layer> text;
    ASSERT_EQ(CreateLayer(text), EFI_SUCCESS);
    text->SetPixels(*PixelImage::Allocate(5, 5, 0xFFFFFF));
    text->x = 104;
    text->y = 203;
    text->callback = LayerCallback::FreeLayerAfterBlit;
    QueueLayer(std::move(text));
}

class HelpOverBackdrop : public GraphicsScreen {
protected:
    HelpOverBackdrop()
    {
        qrVolume_ = VolumeBuilder()
                        .File(ThemeQrCode, FvFileType::Freeform,
                              {VolumeBuilder::Section(SectionType::Raw, ReadFixture("bmp-24.bmp"))})
                        .Build();
        EfiHandle handle = nullptr;
        EXPECT_EQ(Dxe().ProcessFirmwareVolume(qrVolume_.data(), qrVolume_.size(), &handle), EFI_SUCCESS);
    }
    ~HelpOverBackdrop() override { SetBackdropHelpTextRedraw(nullptr); }

    std::vector<u8> qrVolume_;
};

TEST_F(HelpOverBackdrop, TheHelpTextAndTheQrCodeStaySharpBehindAPopup)
{
    OpenWithLayout();
    SetBackdropHelpTextRedraw(&QueueHelpText);
    ASSERT_EQ(ShowBackgroundLayer(), EFI_SUCCESS);
    ASSERT_EQ(ShowHelpFrameBackground(), EFI_SUCCESS);
    FlushLayers();

    auto saved = ShowBlurredBackdrop();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Shown(104, 203), 0xFFFFFFu) << "the focused control's help text is drawn again, unblurred";
    EXPECT_EQ(Shown(108, 207), 0xFFFFFFu);
    // The code is an image without alpha: each of its pixels shows as it is.
    const ExpectedImage qr = ReadExpectedPixels("bmp-24.bmp");
    const QrHintLayout& hint = layout_.qrHint;
    for (u32 y = 0; y < qr.height; ++y) {
        for (u32 x = 0; x < qr.width; ++x)
            EXPECT_EQ(Shown(hint.imageX + x, hint.imageY + y), Expected(qr, x, y)) << x << "," << y;
    }
    ReleaseBlurredBackdrop();
    QueueLayer(std::move(saved));
    FlushLayers();
}

}  // namespace
