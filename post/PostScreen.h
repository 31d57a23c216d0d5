// The POST screen: what the user sees from the arrival of the consoles to setup or the boot. In quiet boot it is the
// board maker's logo on the graphics screen, otherwise the text POST screen. Here are the graphics operations that
// the logo drawing and the later screens share: the display and its mode, images placed by placement codes, the
// area that the logo covers and its capture for the boot graphics table, and copies of the whole screen.
#pragma once

#include <optional>
#include <vector>

#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "platform/ConsoleScreenMode.h"
#include "render/images/BltImage.h"
#include "render/images/GifDecoder.h"
#include "uefi/GraphicsOutput.h"

// Where an image stands on the screen, counted from the edge that the code names by the given x and y.
enum class Placement : u32 {
    TopLeft = 0,
    TopCentre = 1,
    TopRight = 2,
    RightCentre = 3,
    BottomRight = 4,
    BottomCentre = 5,
    BottomLeft = 6,
    LeftCentre = 7,
    // Centred; a small image stands on the golden line, 38.2 % down, where a logo looks centred to the eye.
    Centre = 8,
};

struct ScreenPlace {
    Placement placement;
    usize x = 0;
    usize y = 0;
};

struct ScreenRect {
    usize x;
    usize y;
    usize width;
    usize height;

    friend constexpr bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The POST screen's state, for the life of the driver.
struct PostScreenState {
    bool initialized = false;  // The consoles have arrived and the POST screen was put up.
    EfiGraphicsOutputProtocol* display = nullptr;
    ConsoleScreenModeProtocol* screenMode = nullptr;
    // While the logo screen is up, or is to be put up.
    bool quietBoot = false;
    // The area drawn since tracking was turned on: what the boot graphics table describes.
    bool tracking = false;
    std::optional<ScreenRect> drawn;
    // The logo drawn while tracking is animated, so the table must not claim that it is shown as captured.
    bool animatedLogo = false;
    // The screen's size when the engine's own logo drawing finished, which an image that starts is given again; 0 x 0
    // while that drawing has not run (a board maker's drawing keeps its own mode).
    usize logoWidth = 0;
    usize logoHeight = 0;
};

PostScreenState& PostScreen();

// Keeps the first graphics output when some handle carries one with a device path (a real display, not only the
// console splitter), and none otherwise.
EfiGraphicsOutputProtocol* LocateGopWithDevicePath();
// The kept display's size; 0 x 0 without one.
void GetScreenResolution(usize& width, usize& height);

// The monitor's preferred mode from its EDID, or 1024 x 768 without an EDID. EFI_UNSUPPORTED for an EDID that names
// no preferred timing.
EFI_STATUS SetPreferredGraphicsMode();
// The first mode of exactly that size. EFI_NOT_FOUND when no mode of the size can be set.
EFI_STATUS SetGopModeByResolution(u32 width, u32 height);
// The mode nearest to that size, the later of two at the same distance. EFI_UNSUPPORTED without a display.
EFI_STATUS ChooseClosestGopMode(usize width, usize height);

// The top-left corner on the screen of an image of that size at that place; it may lie off the screen.
struct ScreenPoint {
    i64 x;
    i64 y;
};
ScreenPoint PlaceOnScreen(const ScreenPlace& where, usize width, usize height);

// Draws `width` x `height` pixels of a buffer whose rows are `stride` pixels apart, at that place, clipped to the
// screen. With `frame`, only that rectangle of the buffer is drawn, at its offset from where the whole buffer stands.
void BltAtPosition(const EfiGraphicsOutputBltPixel* pixels, const ScreenPlace& where, usize width, usize height,
                   usize stride, const std::optional<FrameRect>& frame = std::nullopt);

// Tracking of the drawn area, turned on around the logo's drawing.
void StartTrackingDrawnArea();
void StopTrackingDrawnArea();
std::optional<ScreenRect> GetDrawnArea();
void AddDrawnArea(const ScreenRect& rect);

// A 24-bit BMP file of the tracked area read back from the screen. Fails without a display, an area or memory.
Result<Buffer> CaptureDrawnAreaAsBmp();

struct DrawnImage {
    u32 width;
    u32 height;
    bool animated;  // The image is an animated GIF, which goes on running and now owns the file's buffer.
};
// Any image of the firmware volumes, BMP among them, into pixels.
EFI_STATUS DecodeImage(Bytes data, BltImage& image, bool* animated = nullptr);
// Decodes an image (BMP, GIF, JPEG, PCX, PNG) and draws it at that place. With `fitMode` a screen too small for the
// image changes to the mode nearest the image's size first. An animated GIF keeps running and takes `image` over.
// EFI_UNSUPPORTED without a display; a decoder's error as it is.
Result<DrawnImage> DrawImageAtPosition(Buffer& image, const ScreenPlace& where, bool fitMode);

// One video fill of the whole screen with black.
void FillScreenBlack();
// Stops every animation, blanks the screen, and tells the boot graphics table that the logo is gone.
EFI_STATUS ClearLogoScreen();

// A copy of the whole screen while the logo screen is up; nothing in text mode or without a display.
struct ScreenCopy {
    PoolArray<EfiGraphicsOutputBltPixel> pixels;
    usize width = 0;
    usize height = 0;
};
ScreenCopy SaveGraphicsScreen();
// Puts the copy back, in the mode nearest its size when the mode changed since. Without a copy, or with the text
// POST screen up, the text screen is drawn anew.
void RestoreGraphicsScreen(ScreenCopy copy);

// The whole screen, kept while a message box stands on the text POST screen.
void SavePostScreenImage();
void RestorePostScreenImage();

// Switches the console's screen to graphics or text, when the board has the service.
void SetConsoleScreenMode(ScreenMode mode);

// Drops what an earlier load of the driver kept of the screen: it was that load's firmware's.
void ForgetPostScreen();

// Sets the POST screen up once the consoles have arrived: the logo in quiet boot, else the text POST screen with its
// sign-on line.
void InitPostScreen();
// Leaves the logo for the text POST screen.
void SwitchToTextPostScreen();
// Writes every cell of the text shadow screen to the console again, as after the console was cleared under it.
void RepaintTextScreen();
// The lines that the text POST screen opens with: the board's sign-on record, or our version line when the board has
// none; nothing for a record that is not valid.
std::vector<String> SignOnLines();
