#include "render/Capture.h"

#include <algorithm>
#include <cstring>

#include "PostServicesProtocol.h"
#include "core/support/DevicePath.h"
#include "core/support/EarlierLoad.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "render/GraphicsContext.h"
#include "strings/Capture.h"
#include "uefi/SimpleFileSystem.h"
#include "uefi/UsbIo.h"

namespace {

constexpr u32 HeaderSize = 54;
// The rows of the screen that a capture reads at a time.
constexpr u32 CaptureBandRows = 32;
constexpr u8 InformationBox = 1;

// Kept between captures: the stick stays the target while it is there.
struct CaptureState {
    EfiHandle volume = nullptr;
    String volumeName;
    String fileName;
    String lastError;
};

CaptureState& State()
{
    static CaptureState state;
    return state;
}

void PutLittleEndian(u8* at, u32 value, usize bytes)
{
    for (usize i = 0; i < bytes; ++i)
        at[i] = u8(value >> (8 * i));
}

// The remembered volume's handle may be gone with its stick: it is looked for among the volumes, never opened.
bool StillAVolume(EfiHandle volume)
{
    if (!volume)
        return false;
    for (const EfiHandle handle : HandlesWith<EfiSimpleFileSystemProtocol>()) {
        if (handle == volume)
            return true;
    }
    return false;
}

EFI_STATUS FindUsbCaptureVolume()
{
    const auto volumes = TRY(LocateHandles(EfiSimpleFileSystemProtocol::Id));
    for (const EfiHandle volume : volumes) {
        const auto path = DevicePath::OfHandle(volume);
        if (!path || !path->Contains(NodeKind::Usb))
            continue;
        // A stick that does not name itself gets no name of the one before it.
        State().volumeName.clear();
        if (const auto usb = LocateDevicePath(EfiUsbIoProtocol::Id, *path)) {
            if (auto* io = FindProtocol<EfiUsbIoProtocol>(usb->handle))
                State().volumeName = UsbDeviceName(*io);
        }
        State().volume = volume;
        return EFI_SUCCESS;
    }
    return EFI_NOT_FOUND;
}

Result<File> OpenCaptureFile()
{
    CaptureState& state = State();
    EfiTime now{};
    RuntimeServices().GetTime(&now, nullptr);
    state.fileName = FormatString(50, u"%02d%02d%02d%02d%02d%02d.BMP", now.year - 2000, now.month, now.day, now.hour,
                                  now.minute, now.second);
    if (!StillAVolume(state.volume)) {
        state.lastError = LoadHiiString(Str::CaptureNoUsbStorage);
        state.volume = nullptr;
        TRY(FindUsbCaptureVolume());
    }
    auto root = File::OpenVolume(state.volume);
    if (!root) {
        // A stick that is there but cannot be read is no stick to save on.
        state.lastError = LoadHiiString(Str::CaptureNoUsbStorage);
        return Error(root.error());
    }
    if (auto file = root->Create(state.fileName))
        return file;
    // Some sticks refuse the long name.
    state.fileName = FormatString(50, u"%02d%02d%02d%02d.BMP", now.day, now.hour, now.minute, now.second);
    auto file = root->Create(state.fileName);
    if (!file) {
        state.lastError = FormatString(101, u"%s : %s", LoadHiiString(Str::CaptureCannotCreateFile), state.fileName);
        return Error(EFI_NOT_FOUND);
    }
    return file;
}

// The screen as a BMP file's bytes; the error text says what went wrong. The screen is read a band of rows at a
// time straight into the file's rows, so that no screen's worth of pixels is held beside the file.
Result<Buffer> SnapshotScreen()
{
    EfiGraphicsOutputProtocol* display = FindScreenDisplay();
    const EfiGraphicsOutputModeInformation* mode = display && display->mode ? display->mode->info : nullptr;
    const u32 width = mode ? mode->horizontalResolution : 0;
    const u32 height = mode ? mode->verticalResolution : 0;
    EFI_STATUS status = mode ? EFI_SUCCESS : EFI_NOT_READY;
    if (Succeeded(status)) {
        const u32 bandRows = std::min(height, CaptureBandRows);
        auto file = StartCapturedBmp(width, height);
        auto band = PoolArray<u32>::Allocate(usize(width) * bandRows);
        status = !file ? file.error() : band ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
        for (u32 top = 0; Succeeded(status) && top < height; top += bandRows) {
            const u32 rows = std::min(bandRows, height - top);
            status = display->Blt(display, reinterpret_cast<EfiGraphicsOutputBltPixel*>(band->data()),
                                  BltOperation::VideoToBltBuffer, 0, top, 0, 0, width, rows, 0);
            if (Succeeded(status))
                PutCapturedRows(*file, width, height, top, std::span(*band).first(usize(width) * rows));
        }
        if (Succeeded(status))
            return file;
    }
    State().lastError = LoadHiiString(Str::CaptureFailed);
    return Error(status);
}

EFI_STATUS CaptureToFile(const File& file)
{
    const Buffer image = TRY(SnapshotScreen());
    EFI_STATUS written = file.Seek(0);
    if (Succeeded(written))
        written = file.Write(image);
    if (Succeeded(written))
        written = file.Flush();
    if (Failed(written))
        State().lastError = LoadHiiString(Str::CaptureWriteFailed);
    return written;
}

}  // namespace

void ForgetCaptureTarget()
{
    ForgetLeftByEarlierLoad(State());
}

String UsbDeviceName(EfiUsbIoProtocol& usb)
{
    EfiUsbDeviceDescriptor device{};
    if (Failed(usb.UsbGetDeviceDescriptor(&usb, &device)))
        return {};
    u16* languages = nullptr;
    u16 size = 0;
    if (Failed(usb.UsbGetSupportedLanguages(&usb, &languages, &size)) || !languages || size < sizeof(u16))
        return {};
    const u16 language = languages[0];
    const auto read = [&](u8 index) {
        char16_t* text = nullptr;
        if (index == 0 || Failed(usb.UsbGetStringDescriptor(&usb, language, index, &text)) || !text)
            return PoolArray<char16_t>();
        return PoolArray<char16_t>::Adopt(text, StringView(text).size() + 1);
    };
    const auto manufacturer = read(device.strManufacturer);
    const auto product = read(device.strProduct);
    return ConcatWithSpace(manufacturer.empty() ? nullptr : manufacturer.data(),
                           product.empty() ? nullptr : product.data());
}

Result<Buffer> StartCapturedBmp(u32 width, u32 height)
{
    const u64 rowSize = (u64{width} * 3 + 3) & ~u64{3};
    const u64 imageSize = rowSize * height;
    if (HeaderSize + imageSize > 0xFFFFFFFF)
        return Error(EFI_INVALID_PARAMETER);
    Buffer file = TRY(Buffer::Allocate(usize(HeaderSize + imageSize)));
    u8* header = file.data();
    header[0] = 'B';
    header[1] = 'M';
    PutLittleEndian(header + 2, u32(HeaderSize + imageSize), 4);
    PutLittleEndian(header + 10, HeaderSize, 4);
    PutLittleEndian(header + 14, 40, 4);
    PutLittleEndian(header + 18, width, 4);
    PutLittleEndian(header + 22, height, 4);
    PutLittleEndian(header + 26, 1, 2);
    PutLittleEndian(header + 28, 24, 2);
    PutLittleEndian(header + 34, u32(imageSize), 4);
    return file;
}

void PutCapturedRows(Buffer& file, u32 width, u32 height, u32 top, std::span<const u32> pixels)
{
    const usize rowSize = (usize{width} * 3 + 3) & ~usize{3};
    for (u32 row = top; width > 0 && row < height && usize(row - top + 1) * width <= pixels.size(); ++row) {
        const u32* source = pixels.data() + usize(row - top) * width;
        // The bottom row of the screen is the file's first.
        u8* out = file.data() + HeaderSize + usize(height - 1 - row) * rowSize;
        for (u32 x = 0; x < width; ++x) {
            out[3 * x] = u8(source[x]);
            out[3 * x + 1] = u8(source[x] >> 8);
            out[3 * x + 2] = u8(source[x] >> 16);
        }
    }
}

Result<Buffer> EncodeCapturedBmp(std::span<const u32> pixels, u32 width, u32 height)
{
    if (pixels.size() < u64{width} * height)
        return Error(EFI_INVALID_PARAMETER);
    Buffer file = TRY(StartCapturedBmp(width, height));
    PutCapturedRows(file, width, height, 0, pixels);
    return file;
}

String ConcatWithSpace(const char16_t* a, const char16_t* b)
{
    if (!a || !*a)
        return b ? String(b) : String();
    if (!b)
        return String(a);
    return FormatString(u"%s %s", a, b);
}

EFI_STATUS CaptureScreen()
{
    CaptureState& state = State();
    auto* post = FindProtocol<PostServicesProtocol>();
    auto file = OpenCaptureFile();
    const EFI_STATUS result = file ? CaptureToFile(*file) : file.error();
    file = Error(EFI_NOT_FOUND);  // Closed before the box waits for the user.
    if (!post)
        return result;
    const String text = Succeeded(result) ? FormatString(u"%s [%s]:[\\%s]\n", LoadHiiString(Str::CaptureSaved),
                                                         state.volumeName, state.fileName)
                                          : state.lastError;
    u8 choice = 0;
    const EFI_STATUS shown =
        post->ShowPostMessageBox(LoadHiiString(Str::CaptureStatusTitle).c_str(), text.c_str(), InformationBox, &choice);
    // What failed is what the caller hears; a box that could not be shown says nothing of the file.
    return Failed(result) ? result : shown;
}
