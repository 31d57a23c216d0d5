/*
 * Runs the image decoders over fixture files and compares the outcome with stored pixels or with
 * an expected status. The two parameterised suites take their fixture names from tables and pass
 * the bytes through Decode, which picks the decoder. The other tests call the converters directly
 * where the point is type detection, a buffer offered by the caller, a size limit, an empty image
 * or a failing pool. Each fixture class also derives from OnFirmware, because the decoders need an
 * attached machine before they can allocate.
 */
#include <gtest/gtest.h>

#include "render/images/BmpDecoder.h"
#include "render/images/ImageDecoder.h"
#include "render/images/JpegDecoder.h"
#include "render/images/PngDecoder.h"
#include "tests/firmware/Machine.h"
#include "tests/render/images/ImageFixtures.h"

namespace {

// The decoders allocate from the pool of a machine of their own, which finds any block that they leave behind.
class OnFirmware {
protected:
    // Attaching in the constructor means that the pool is in place before a test body runs. The
    // machine is a member of the fixture, so it also outlives every BltImage that is local to a
    // test body.
    OnFirmware() { machine_.Attach(); }
    Machine machine_;
};

// BMP has no image type of its own here: whatever GetImageType calls Other goes to the BMP
// decoder, which then accepts or refuses it. Bytes of an unknown format are therefore reported
// with the BMP decoder's status.
EFI_STATUS Decode(const std::vector<u8>& data, BltImage& image)
{
    if (GetImageType(data) == ImageType::Other)
        return ConvertBmpToBlt(data, image);
    return ConvertImageToBlt(data, image);
}

struct AcceptedCase {
    const char* name;
    int tolerance;  // Only JPEG's fixed-point arithmetic differs from the reference decoder's.
};

class AcceptedImage : public testing::TestWithParam<AcceptedCase>, protected OnFirmware {};

TEST_P(AcceptedImage, DecodesToTheEncodersPixels)
{
    // ReadFixture gives an empty vector when the file cannot be opened, so the check below
    // separates a missing fixture from a decoder that refuses its input.
    const auto data = ReadFixture(GetParam().name);
    ASSERT_FALSE(data.empty());
    BltImage image;
    ASSERT_EQ(Decode(data, image), EFI_SUCCESS);
    // LargestDifference gives 256 when the sizes differ or the expected pixels are missing. That
    // is above both tolerances in use, 0 and 10, so neither case can pass as a close match.
    EXPECT_LE(LargestDifference(image, ReadExpectedPixels(GetParam().name)), GetParam().tolerance);
}

constexpr int JpegTolerance = 10;

INSTANTIATE_TEST_SUITE_P(
    EveryVariant, AcceptedImage,
    testing::Values(
        AcceptedCase{"png-rgba8.png", 0}, AcceptedCase{"png-rgb8.png", 0}, AcceptedCase{"png-grey8.png", 0},
        AcceptedCase{"png-greyalpha8.png", 0}, AcceptedCase{"png-grey1.png", 0}, AcceptedCase{"png-grey8-key.png", 0},
        AcceptedCase{"png-palette8.png", 0}, AcceptedCase{"png-palette4.png", 0},
        AcceptedCase{"png-palette-short.png", 0}, AcceptedCase{"png-rgb16.png", 0},
        AcceptedCase{"png-rgb8-filter0.png", 0}, AcceptedCase{"png-rgb8-filter1.png", 0},
        AcceptedCase{"png-rgb8-filter2.png", 0}, AcceptedCase{"png-rgb8-filter3.png", 0},
        AcceptedCase{"png-rgb8-filter4.png", 0}, AcceptedCase{"png-rgba8-stored.png", 0},
        AcceptedCase{"png-rgba8-fixed.png", 0}, AcceptedCase{"png-rgba8-split.png", 0},
        AcceptedCase{"png-stored-then-copied.png", 0}, AcceptedCase{"png-rgba8-adam7.png", 0},
        AcceptedCase{"png-rgb8-adam7.png", 0}, AcceptedCase{"png-rgba8-adam7-3x2.png", 0},
        AcceptedCase{"png-rgba8-adam7-1x1.png", 0}, AcceptedCase{"png-rgb16-adam7.png", 0},
        AcceptedCase{"gif-still.gif", 0}, AcceptedCase{"gif-interlaced.gif", 0}, AcceptedCase{"gif-clipped.gif", 0},
        AcceptedCase{"gif-undelayed.gif", 0}, AcceptedCase{"gif-transparent.gif", 0},
        AcceptedCase{"jpeg-420-100x75.jpg", JpegTolerance}, AcceptedCase{"jpeg-420-64x48.jpg", JpegTolerance},
        AcceptedCase{"jpeg-444-37x21.jpg", JpegTolerance}, AcceptedCase{"jpeg-420-restart.jpg", JpegTolerance},
        AcceptedCase{"jpeg-444-restart.jpg", JpegTolerance}, AcceptedCase{"jpeg-420-merged-tables.jpg", JpegTolerance},
        AcceptedCase{"bmp-24.bmp", 0}, AcceptedCase{"bmp-24-1x5.bmp", 0}, AcceptedCase{"bmp-32.bmp", 0},
        AcceptedCase{"bmp-8.bmp", 0}, AcceptedCase{"bmp-8-v5.bmp", 0}, AcceptedCase{"bmp-4-odd.bmp", 0},
        AcceptedCase{"bmp-1-10x3.bmp", 0}, AcceptedCase{"pcx-8-odd.pcx", 0}, AcceptedCase{"pcx-8-even.pcx", 0},
        AcceptedCase{"pcx-4.pcx", 0}),
    [](const auto& info) {
        // GoogleTest wants parameter names of letters, digits and underscores: "png-rgba8.png"
        // becomes "png_rgba8_png". Two fixtures whose names differ just in punctuation would
        // collide here. The cast is needed because isalnum is undefined for negative char values.
        std::string name = info.param.name;
        std::ranges::replace_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

struct RefusedCase {
    const char* name;
    EFI_STATUS status;
};

class RefusedImage : public testing::TestWithParam<RefusedCase>, protected OnFirmware {};

// The status is checked in the body; a buffer kept after the refusal is left for the machine to
// find when the fixture is torn down, after the image has been destroyed.
TEST_P(RefusedImage, FailsWithTheFormatsStatusAndKeepsNoBuffer)
{
    const auto data = ReadFixture(GetParam().name);
    ASSERT_FALSE(data.empty());
    BltImage image;
    EXPECT_EQ(Decode(data, image), GetParam().status);
}

// The expected status depends on the format: the PNG rows give EFI_ABORTED, the GIF, JPEG, BMP and
// PCX rows EFI_UNSUPPORTED. A new row has to follow its decoder's convention.
INSTANTIATE_TEST_SUITE_P(
    EveryVariant, RefusedImage,
    testing::Values(
        RefusedCase{"refused-png-grey2.png", EFI_ABORTED}, RefusedCase{"refused-png-rgb4.png", EFI_ABORTED},
        RefusedCase{"refused-png-grey1-adam7.png", EFI_ABORTED},
        RefusedCase{"refused-png-palette4-adam7.png", EFI_ABORTED},
        RefusedCase{"refused-png-dictionary.png", EFI_ABORTED},
        RefusedCase{"refused-png-short-stream.png", EFI_ABORTED},
        RefusedCase{"refused-png-long-stream.png", EFI_ABORTED}, RefusedCase{"refused-png-rgba-key.png", EFI_ABORTED},
        RefusedCase{"cut-png-rgba8.png", EFI_ABORTED}, RefusedCase{"refused-gif-codesize1.gif", EFI_UNSUPPORTED},
        RefusedCase{"refused-gif-codesize10.gif", EFI_UNSUPPORTED}, RefusedCase{"cut-gif-still.gif", EFI_UNSUPPORTED},
        RefusedCase{"refused-jpeg-three-dqt.jpg", EFI_UNSUPPORTED},
        RefusedCase{"refused-jpeg-two-dht.jpg", EFI_UNSUPPORTED},
        RefusedCase{"refused-jpeg-progressive.jpg", EFI_UNSUPPORTED},
        RefusedCase{"refused-jpeg-422.jpg", EFI_UNSUPPORTED}, RefusedCase{"refused-jpeg-grey.jpg", EFI_UNSUPPORTED},
        RefusedCase{"refused-jpeg-arithmetic.jpg", EFI_UNSUPPORTED}, RefusedCase{"cut-jpeg-420.jpg", EFI_UNSUPPORTED},
        RefusedCase{"refused-bmp-topdown.bmp", EFI_UNSUPPORTED}, RefusedCase{"refused-bmp-rle8.bmp", EFI_UNSUPPORTED},
        RefusedCase{"refused-bmp-16.bmp", EFI_UNSUPPORTED}, RefusedCase{"cut-bmp-24.bmp", EFI_UNSUPPORTED},
        RefusedCase{"refused-pcx-rgb.pcx", EFI_UNSUPPORTED}, RefusedCase{"refused-pcx-1bit.pcx", EFI_UNSUPPORTED},
        RefusedCase{"refused-pcx-version3.pcx", EFI_UNSUPPORTED}, RefusedCase{"refused-pcx-empty.pcx", EFI_UNSUPPORTED},
        RefusedCase{"cut-pcx-8.pcx", EFI_UNSUPPORTED}, RefusedCase{"fuzzed-png-empty-data.png", EFI_ABORTED},
        RefusedCase{"fuzzed-jpeg-oversubscribed.jpg", EFI_UNSUPPORTED}),
    [](const auto& info) {
        // The same renaming as for the accepted images, so names must stay distinct once their
        // punctuation has become underscores.
        std::string name = info.param.name;
        std::ranges::replace_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

class ImageDecoding : public testing::Test, protected OnFirmware {};

TEST_F(ImageDecoding, TypeComesFromTheFirstBytesAlone)
{
    const auto type = [](std::string_view text) { return GetImageType(ElementBytes(text)); };
    EXPECT_EQ(type("GIF87a"), ImageType::Gif);
    EXPECT_EQ(type("GIF89a..."), ImageType::Gif);
    // The version is part of the GIF signature: 87a and 89a are known, and 88a is not taken for a
    // GIF despite its first three letters.
    EXPECT_EQ(type("GIF88a"), ImageType::Other);
    EXPECT_EQ(type("\xFF\xD8"), ImageType::Jpeg);
    EXPECT_EQ(type(std::string_view("\x0A\x05\x01", 3)), ImageType::Pcx);
    EXPECT_EQ(type("\x89PNG\r\n\x1A\n"), ImageType::Png);
    // Six of the eight signature bytes are not enough for a PNG, so a short input ends as Other.
    EXPECT_EQ(type("\x89PNG\r\n"), ImageType::Other);
    EXPECT_EQ(type("BM"), ImageType::Other);
    EXPECT_EQ(type(""), ImageType::Other);

    BltImage image;
    // ConvertImageToBlt does not fall back to the BMP decoder by itself, which is why Decode has
    // to choose between the two.
    EXPECT_EQ(ConvertImageToBlt(ReadFixture("bmp-24.bmp"), image), EFI_UNSUPPORTED);
}

TEST_F(ImageDecoding, AnOfferedBufferIsUsedWhenLargeEnoughAndItsSizeToldWhenNot)
{
    const auto pcx = ReadFixture("pcx-8-odd.pcx");
    // The image has 13 x 11 = 143 pixels and this buffer holds 142, one too few.
    std::vector<BltPixel> small(13 * 11 - 1);
    BltImage tooSmall{.offered = small};
    EXPECT_EQ(ConvertImageToBlt(pcx, tooSmall), EFI_BUFFER_TOO_SMALL);
    // The size is set although the call failed, so a caller can offer a buffer of 572 bytes the
    // next time.
    EXPECT_EQ(tooSmall.ByteSize(), 13u * 11 * 4);

    // Five pixels more than the image needs, filled with a value other than zero so that the
    // clearing of the surplus shows in the last one.
    std::vector<BltPixel> large(13 * 11 + 5, BltPixel{1, 2, 3, 4});
    BltImage offered{.offered = large};
    ASSERT_EQ(ConvertImageToBlt(pcx, offered), EFI_SUCCESS);
    // An empty owned buffer together with the same data pointer shows that the decoder wrote into
    // the caller's memory and made no copy.
    EXPECT_TRUE(offered.owned.empty());
    EXPECT_EQ(offered.Pixels().data(), large.data());
    EXPECT_EQ(LargestDifference(offered, ReadExpectedPixels("pcx-8-odd.pcx")), 0);
    EXPECT_EQ(large.back(), BltPixel{});  // The whole buffer was cleared.

    // A JPEG needs room for its padding, and is cut to its size in the caller's buffer.
    const auto jpeg = ReadFixture("jpeg-420-100x75.jpg");
    // Enough for the visible 7500 pixels but not for whole 16 x 16 blocks of 4:2:0 data: 100
    // rounds up to 112 and 75 to 80, so the decoder asks for 112 x 80 x 4 = 35840 bytes.
    std::vector<BltPixel> unpadded(100 * 75);
    BltImage noRoom{.offered = unpadded};
    EXPECT_EQ(ConvertImageToBlt(jpeg, noRoom), EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(noRoom.ByteSize(), 112u * 80 * 4);
    std::vector<BltPixel> padded(112 * 80);
    BltImage room{.offered = padded};
    ASSERT_EQ(ConvertImageToBlt(jpeg, room), EFI_SUCCESS);
    EXPECT_EQ(room.width, 100u);
    EXPECT_EQ(room.height, 75u);
    // The comparison walks the pixels without a stride, so it also fails if the rows still lie 112
    // pixels apart instead of 100.
    EXPECT_LE(LargestDifference(room, ReadExpectedPixels("jpeg-420-100x75.jpg")), JpegTolerance);

    // A PNG always comes in a buffer of its own.
    std::vector<BltPixel> ignored(13 * 11);
    BltImage png{.offered = ignored};
    ASSERT_EQ(ConvertImageToBlt(ReadFixture("png-rgba8.png"), png), EFI_SUCCESS);
    EXPECT_NE(png.Pixels().data(), ignored.data());
    EXPECT_EQ(LargestDifference(png, ReadExpectedPixels("png-rgba8.png")), 0);
}

TEST_F(ImageDecoding, ImagesOfTooManyPixelsAreRefusedBeforeAnyAllocation)
{
    auto bmp = ReadFixture("bmp-24.bmp");
    const u32 side = 0x8000;  // side x side is exactly the limit.
    // Bytes 18 and 22 of a BMP file hold its width and height, little-endian. 0x8000 x 0x8000 is
    // 2^30 pixels, or 2^32 bytes at four each, which no longer fits 32 bits.
    std::memcpy(bmp.data() + 18, &side, 4);
    std::memcpy(bmp.data() + 22, &side, 4);
    BltImage image;
    EXPECT_EQ(ConvertBmpToBlt(bmp, image), EFI_UNSUPPORTED);

    auto png = ReadFixture("png-rgba8.png");
    // PNG stores its numbers big-endian, so the side is swapped first. Width and height lie at 16
    // and 20, after the 8-byte signature and the length and type of the IHDR chunk.
    const u32 bigEndianSide = std::byteswap(side);
    std::memcpy(png.data() + 16, &bigEndianSide, 4);
    std::memcpy(png.data() + 20, &bigEndianSide, 4);
    EXPECT_EQ(ConvertPngToBlt(png, image), EFI_ABORTED);
}

TEST_F(ImageDecoding, ABmpWithoutRowsOrColumnsIsAnEmptySuccess)
{
    auto bmp = ReadFixture("bmp-24.bmp");
    // Clears the height alone. The width of 13 must still be reported, so an empty image keeps the
    // dimension that it has.
    std::memset(bmp.data() + 22, 0, 4);
    BltImage image;
    EXPECT_EQ(ConvertBmpToBlt(bmp, image), EFI_SUCCESS);
    EXPECT_EQ(image.width, 13u);
    EXPECT_EQ(image.height, 0u);

    // Nor do rows without columns hold anything to read; the fuzzers once found this reading through nothing.
    BltImage narrow;
    EXPECT_EQ(ConvertBmpToBlt(ReadFixture("fuzzed-bmp-no-columns.bmp"), narrow), EFI_SUCCESS);
    EXPECT_EQ(narrow.width, 0u);
    EXPECT_TRUE(narrow.Pixels().empty());
}

TEST_F(ImageDecoding, RunningOutOfPoolIsReportedAndLeavesNothingBehind)
{
    for (const char* name :
         {"png-rgba8-adam7.png", "gif-animated.gif", "jpeg-420-100x75.jpg", "pcx-8-odd.pcx", "bmp-8.bmp"}) {
        const auto data = ReadFixture(name);
        // Each round lets one more allocation through before one fails. A decoder that makes three
        // allocations fails with after at 0, 1 and 2 and succeeds at 3, where the loop ends, so
        // each of its failure paths is taken once.
        for (usize after = 0;; ++after) {
            const usize before = machine_.Pool().Outstanding();
            machine_.Pool().FailNext(1, after);
            EFI_STATUS status = EFI_SUCCESS;
            {
                // The image lives in a block of its own so that its buffer is released before the
                // pool is counted again; otherwise a successful decode would look like a leak.
                BltImage image;
                status = Decode(data, image);
            }
            // In the last round the requested failure is never reached, and it must not carry over
            // to the next fixture.
            machine_.Pool().StopFailing();
            EXPECT_EQ(machine_.Pool().Outstanding(), before) << name;
            if (status == EFI_SUCCESS)
                break;
            // This has to be an ASSERT: a decoder that kept returning some other error would never
            // succeed, and the loop has no other end.
            ASSERT_EQ(status, EFI_OUT_OF_RESOURCES) << name << " with allocation " << after << " failing";
        }
    }
}

}  // namespace
