// Our PNG and JPEG decoders against the libraries that every desktop uses, on a full-HD image of each: the figure is
// our time over theirs, the best of several runs each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <png.h>
#include <vector>

#include "benchmarks/Benchmark.h"
#include "render/images/JpegDecoder.h"
#include "render/images/PngDecoder.h"

namespace {

constexpr u32 Width = 1920;
constexpr u32 Height = 1080;

// A picture with the smooth areas, edges and fine texture of a logo on a photograph.
std::vector<u8> Picture()
{
    std::vector<u8> rgb(usize(Width) * Height * 3);
    // The seed is fixed, so each start of the benchmark decodes the same picture.
    u32 noise = 12345;
    for (u32 y = 0; y < Height; ++y) {
        for (u32 x = 0; x < Width; ++x) {
            noise = noise * 1103515245 + 12345;
            // The picture is cut into cells of 240 x 180 pixels, 8 across and 6 down, and a cell
            // is flat logo colour when its column and row add up to a multiple of 3. The pixel at
            // (500, 200) is in column 2, row 1, so it is logo.
            const bool inLogo = (x / 240 + y / 180) % 3 == 0;
            u8* pixel = &rgb[(usize(y) * Width + x) * 3];
            pixel[0] = static_cast<u8>(inLogo ? 0xFC : x * 255 / Width);
            // The top three bits of the noise add 0 to 7, and the blue channel's top four add 0 to
            // 15. Sums beyond a byte wrap in the cast: in the last row 254 + 7 = 261 becomes 5.
            pixel[1] = static_cast<u8>(inLogo ? 0x77 : y * 255 / Height + (noise >> 29));
            pixel[2] = static_cast<u8>(inLogo ? 0x8A : (x + y) / 12 + (noise >> 28));
        }
    }
    return rgb;
}

std::vector<u8> EncodePng(const std::vector<u8>& rgb)
{
    std::vector<u8> out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = Width;
    image.height = Height;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // Without a buffer this call only reports the size that the image needs; the second call
    // writes it. A row stride of 0 lets libpng take the rows as packed.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
    out.resize(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr);
    // The second call sets the size to the bytes it wrote, so the vector ends where the PNG does.
    out.resize(size);
    return out;
}

std::vector<u8> EncodeJpeg(const std::vector<u8>& rgb)
{
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    // A null buffer makes jpeg_mem_dest allocate one with malloc and grow it as needed, which is
    // why the caller frees it below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compress, &buffer, &size);
    compress.image_width = Width;
    compress.image_height = Height;
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; they also reset the
    // quality, so that comes after.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, 90, TRUE);
    jpeg_start_compress(&compress, TRUE);
    // The library advances next_scanline by the rows it took. It only reads the row, but its type
    // is not const, hence the cast.
    while (compress.next_scanline < Height) {
        JSAMPROW row = const_cast<u8*>(&rgb[usize(compress.next_scanline) * Width * 3]);
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    // Buffer and size are final only once jpeg_finish_compress has flushed the last bytes, so the
    // copy waits until then.
    std::vector<u8> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void DecodeWithLibpng(const std::vector<u8>& png, std::vector<u8>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, png.data(), png.size());
    // Reading the header fills in the size and the file's own format, so the wanted format is set
    // after it and before the buffer is sized from both.
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
}

void DecodeWithLibjpeg(const std::vector<u8>& jpeg, std::vector<u8>& pixels)
{
    jpeg_decompress_struct decompress{};
    jpeg_error_mgr errors{};
    decompress.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompress);
    jpeg_mem_src(&decompress, jpeg.data(), jpeg.size());
    jpeg_read_header(&decompress, TRUE);
    // jpeg_read_header picks a default output colour space, so this choice must follow it and
    // precede the start. BGRX takes four bytes a pixel, as the buffer's size below assumes.
    decompress.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&decompress);
    pixels.resize(usize(decompress.output_width) * decompress.output_height * 4);
    while (decompress.output_scanline < decompress.output_height) {
        JSAMPROW row = &pixels[usize(decompress.output_scanline) * decompress.output_width * 4];
        jpeg_read_scanlines(&decompress, &row, 1);
    }
    jpeg_finish_decompress(&decompress);
    jpeg_destroy_decompress(&decompress);
}

void Compare(const char* name, double limit, const std::function<void()>& ours, const std::function<void()>& theirs)
{
    const BestPair best = BestSecondsByTurns(15, ours, theirs);
    // Below 1 our decoder is the faster one: 30 ms against 40 ms gives 0.75.
    const double ratio = best.first / best.second;
    std::printf("%s %.2f %.2f\n", name, ratio, limit);
}

}  // namespace

int main()
{
    AttachBenchmarkFirmware();

    const std::vector<u8> rgb = Picture();
    const std::vector<u8> png = EncodePng(rgb);
    const std::vector<u8> jpeg = EncodeJpeg(rgb);
    // Shared by both libraries' decoders, which need the same 1920 x 1080 x 4 bytes, so after the
    // first decode the resize allocates nothing.
    std::vector<u8> pixels;

    Compare(
        "png_decode_1920x1080_vs_libpng", 1.25,
        [&] {
            // A new image in each run, so whatever our decoder allocates for it counts in its
            // time.
            BltImage image;
            // A decode that gave up early would pass for a fast one, so a failure ends the
            // benchmark.
            if (Failed(ConvertPngToBlt(png, image)))
                std::abort();
        },
        [&] { DecodeWithLibpng(png, pixels); });
    Compare(
        "jpeg_decode_1920x1080_vs_libjpeg_turbo", 4.0,
        [&] {
            BltImage image;
            if (Failed(ConvertJpegToBlt(jpeg, image)))
                std::abort();
        },
        [&] { DecodeWithLibjpeg(jpeg, pixels); });
    return 0;
}
