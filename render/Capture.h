// Screen capture: F12 saves what the screen shows as a 24-bit BMP file, named by the date and time, in the root of
// the first USB stick's file system, and says in a message box where it went or why it could not.
#pragma once

struct EfiUsbIoProtocol;

#include "core/support/File.h"

// EFI_NOT_FOUND when no file could be opened; the status of what failed otherwise. The message box comes from the
// POST services, and without them the capture is made and nothing is shown.
EFI_STATUS CaptureScreen();
// At a new load of the image: the stick that an earlier load saved on is no handle of this one's, and could name
// another volume that now has that handle.
void ForgetCaptureTarget();

// The pixels of a screen of width x height, rows top to bottom, as a BMP file: bottom row first, each pixel blue,
// green and red, each row padded to four bytes.
Result<Buffer> EncodeCapturedBmp(std::span<const u32> pixels, u32 width, u32 height);
// The same file built by parts: its header with rows still zero, then the rows of the screen from `top` on, as many
// whole rows as `pixels` holds.
Result<Buffer> StartCapturedBmp(u32 width, u32 height);
void PutCapturedRows(Buffer& file, u32 width, u32 height, u32 top, std::span<const u32> pixels);

// "a b"; only b when a is absent or empty, only a when b is absent.
String ConcatWithSpace(const char16_t* a, const char16_t* b);
// The manufacturer's and the product's names of a USB device, from its string descriptors; empty without them.
String UsbDeviceName(EfiUsbIoProtocol& usb);
