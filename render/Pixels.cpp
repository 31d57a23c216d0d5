#include "render/Pixels.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/support/FirmwareVolume.h"
#include "render/images/BmpDecoder.h"
#include "render/images/ImageDecoder.h"

namespace {

constexpr u32 Red(u32 pixel)
{
    return (pixel >> 16) & 0xFF;
}

constexpr u32 Green(u32 pixel)
{
    return (pixel >> 8) & 0xFF;
}

constexpr u32 Blue(u32 pixel)
{
    return pixel & 0xFF;
}

constexpr u32 Rgb(u32 red, u32 green, u32 blue)
{
    return (red << 16) | (green << 8) | blue;
}

// Where `source` lands when its top-left pixel is put at (x, y) of `destination`: the part inside both, as a
// rectangle of the destination, and the source pixel of its top-left corner.
struct Overlap {
    Rect destination;
    i32 sourceX;
    i32 sourceY;
};

template <typename D, typename S>
Overlap OverlapOf(const BasicSurface<D>& destination, i32 x, i32 y, const BasicSurface<S>& source)
{
    if (destination.Empty() || source.Empty())
        return {};
    const Rect placed = Rect{x, y, source.width, source.height}.Intersect(destination.Bounds());
    return {placed, placed.x - x, placed.y - y};
}

// Calls `row(destination pixels, source pixels, count)` for each row of the overlap.
template <typename D, typename S, typename RowFunction>
void ForEachRow(const BasicSurface<D>& destination, i32 x, i32 y, const BasicSurface<S>& source, RowFunction row)
{
    const Overlap overlap = OverlapOf(destination, x, y, source);
    for (i32 line = 0; line < overlap.destination.height; ++line)
        row(&destination.At(overlap.destination.x, overlap.destination.y + line),
            &source.At(overlap.sourceX, overlap.sourceY + line), overlap.destination.width);
}

u32 Luma(u32 pixel)
{
    return 299 * Red(pixel) + 587 * Green(pixel) + 114 * Blue(pixel);
}

// x / 255 for x up to 255 x 255, without a division.
constexpr u32 Divide255(u32 x)
{
    return (x + 1 + (x >> 8)) >> 8;
}

// The pixel blended over the destination with an alpha of 0 to 255, keeping the destination's alpha byte: 0 leaves
// the destination and 255 gives the pixel, as the formula of AlphaBlendPixel does at its ends. It has no branches, so
// that loops of it vectorise.
constexpr u32 Blended(u32 destination, u32 pixel, u32 alpha)
{
    const u32 inverse = 255 - alpha;
    const auto channel = [&](u32 shift) {
        return Divide255(((pixel >> shift) & 0xFF) * alpha + ((destination >> shift) & 0xFF) * inverse) << shift;
    };
    return (destination & ~ColourMask) | channel(16) | channel(8) | channel(0);
}

// The softening of ComposeImage: the outermost visible pixels of every row, then of every column, of the image
// placed at (x, y). Pixels that fall outside the buffer are passed over, so the part inside looks as it would
// unclipped.
void SoftenEdges(ConstSurface image, u32 keyColour, Surface buffer, i32 x, i32 y)
{
    const auto soften = [&](i32 column, i32 row) {
        const i64 bx = i64{x} + column;
        const i64 by = i64{y} + row;
        if (!buffer.Bounds().Contains(bx, by))
            return;
        u32& destination = buffer.At(i32(bx), i32(by));
        PaintPixel(destination, EdgeBlendPixel(image.At(column, row), destination));
    };
    const auto visible = [&](i32 column, i32 row) { return ColorsDiffer(image.At(column, row), keyColour); };
    for (i32 row = 0; row < image.height; ++row) {
        i32 first = 0;
        while (first < image.width && !visible(first, row))
            ++first;
        if (first == image.width)
            continue;
        soften(first, row);
        i32 last = image.width - 1;
        while (!visible(last, row))
            --last;
        soften(last, row);
    }
    for (i32 column = 0; column < image.width; ++column) {
        i32 first = 0;
        while (first < image.height && !visible(column, first))
            ++first;
        if (first == image.height)
            continue;
        soften(column, first);
        i32 last = image.height - 1;
        while (!visible(column, last))
            --last;
        soften(column, last);
    }
}

// Divides channel sums by the number of pixels that they add up, with a multiplication where that is exact: a
// reciprocal of 2^40 / count, rounded up, is exact for every sum up to 255 x count while count is at most 2^14.
class WindowDivider {
public:
    static constexpr u64 ExactLimit = 1u << 14;
    static constexpr u32 ReciprocalBits = 40;

    explicit WindowDivider(u64 count)
        : count_(count), reciprocal_(count <= ExactLimit ? (u64{1} << ReciprocalBits) / count + 1 : 0)
    {
    }

    u32 operator()(u32 sum) const { return reciprocal_ ? Exact(sum) : u32(sum / count_); }
    // For a count that is known to be within the limit.
    u32 Exact(u64 sum) const { return u32((sum * reciprocal_) >> ReciprocalBits); }

private:
    u64 count_;
    u64 reciprocal_;
};

// The rows or columns of a window of `length` around `at` (⌊length / 2⌋ before it) that lie in [0, size).
struct Span {
    i32 first;
    i32 last;
};

Span WindowSpan(i32 at, i32 length, i32 size)
{
    const i32 start = at - length / 2;
    return {std::max(start, 0), std::min(start + length - 1, size - 1)};
}

// Sums of red, green and blue, each in a field of 21 bits of one word: one addition adds all three, for windows
// whose sums stay inside the fields.
struct PackedChannels {
    using Sum = u64;
    static constexpr u32 FieldBits = 21;
    static constexpr u64 FieldMask = (u64{1} << FieldBits) - 1;
    // Red in the top field, green in the middle one, blue at the bottom; a pixel's red byte stands at bit 16 and its
    // green byte at bit 8.
    static constexpr u32 RedField = 2 * FieldBits;
    static constexpr u32 GreenField = FieldBits;

    static Sum Of(u32 pixel)
    {
        return (u64(pixel & 0xFF0000) << (RedField - 16)) | (u64(pixel & 0xFF00) << (GreenField - 8)) | (pixel & 0xFF);
    }
    static u32 Mean(Sum sum, const WindowDivider& divide)
    {
        return Rgb(divide.Exact(sum >> RedField), divide.Exact((sum >> GreenField) & FieldMask),
                   divide.Exact(sum & FieldMask));
    }
};

// The same for any window, a word a channel.
struct SeparateChannels {
    struct Sum {
        u32 red = 0;
        u32 green = 0;
        u32 blue = 0;

        Sum& operator+=(const Sum& other)
        {
            red += other.red;
            green += other.green;
            blue += other.blue;
            return *this;
        }
        Sum& operator-=(const Sum& other)
        {
            red -= other.red;
            green -= other.green;
            blue -= other.blue;
            return *this;
        }
    };

    static Sum Of(u32 pixel) { return {Red(pixel), Green(pixel), Blue(pixel)}; }
    static u32 Mean(const Sum& sum, const WindowDivider& divide)
    {
        return Rgb(divide(sum.red), divide(sum.green), divide(sum.blue));
    }
};

// The quotients of every channel sum by one count, for windows of a few pixels.
class QuotientTable {
public:
    static constexpr u64 Largest = 256;

    EFI_STATUS Prepare(u64 count)
    {
        if (count == count_)
            return EFI_SUCCESS;
        if (table_.empty())
            table_ = TRY(PoolArray<u8>::AllocateUninitialized(usize(Largest) * 255 + 1));
        for (u64 sum = 0; sum <= count * 255; ++sum)
            table_[usize(sum)] = u8(sum / count);
        count_ = count;
        return EFI_SUCCESS;
    }

    u32 Mean(u64 sum) const
    {
        return Rgb(table_[usize(sum >> PackedChannels::RedField)],
                   table_[usize((sum >> PackedChannels::GreenField) & PackedChannels::FieldMask)],
                   table_[usize(sum & PackedChannels::FieldMask)]);
    }

private:
    Buffer table_;
    u64 count_ = 0;
};

// Running sums: per column over the rows of the window, then along the row over the window's columns. A row is
// blurred in place once the rows below it that its window needs are summed; the unblurred rows that windows still
// need are kept in a ring, a slot a row.
template <typename Channels>
EFI_STATUS BlurWith(Surface image, i32 windowWidth, i32 windowHeight)
{
    using Sum = typename Channels::Sum;
    const i32 width = image.width;
    const i32 height = image.height;
    const i32 above = windowHeight / 2;
    const i32 before = windowWidth / 2;
    auto ring = TRY(PoolArray<u32>::AllocateUninitialized(usize(width) * usize(windowHeight)));
    auto columns = TRY(PoolArray<Sum>::Allocate(usize(width)));
    Sum* sums = columns.data();
    const auto addRow = [&](const u32* pixels) {
        for (i32 c = 0; c < width; ++c)
            sums[c] += Channels::Of(pixels[c]);
    };
    const auto subtractRow = [&](const u32* pixels) {
        for (i32 c = 0; c < width; ++c)
            sums[c] -= Channels::Of(pixels[c]);
    };
    const Span firstRows = WindowSpan(0, windowHeight, height);
    for (i32 row = firstRows.first; row <= firstRows.last; ++row)
        addRow(image.Row(row));
    QuotientTable quotients;
    for (i32 row = 0; row < height; ++row) {
        if (row > 0) {
            const i32 leaving = row - above - 1;
            const i32 entering = row - above + windowHeight - 1;
            const u32* left = leaving >= 0 ? &ring[usize(leaving % windowHeight) * usize(width)] : nullptr;
            const u32* coming = entering < height ? image.Row(entering) : nullptr;
            if (left && coming) {
                // The row that leaves is part of every sum, so no field of a sum goes below zero on the way.
                for (i32 c = 0; c < width; ++c) {
                    sums[c] += Channels::Of(coming[c]);
                    sums[c] -= Channels::Of(left[c]);
                }
            } else if (left) {
                subtractRow(left);
            } else if (coming) {
                addRow(coming);
            }
        }
        u32* out = image.Row(row);
        std::memcpy(&ring[usize(row % windowHeight) * usize(width)], out, usize(width) * sizeof(u32));
        const Span rows = WindowSpan(row, windowHeight, height);
        const u64 rowCount = u64(rows.last - rows.first + 1);
        Sum window{};
        const Span firstColumns = WindowSpan(0, windowWidth, width);
        for (i32 c = firstColumns.first; c <= firstColumns.last; ++c)
            window += sums[c];
        const auto write = [&](i32 column, const WindowDivider& divide) {
            out[column] = (out[column] & ~ColourMask) | Channels::Mean(window, divide);
        };
        const auto edge = [&](i32 column) {
            if (column > 0) {
                if (const i32 leaving = column - before - 1; leaving >= 0)
                    window -= sums[leaving];
                if (const i32 entering = column - before + windowWidth - 1; entering < width)
                    window += sums[entering];
            }
            const Span clipped = WindowSpan(column, windowWidth, width);
            write(column, WindowDivider(rowCount * u64(clipped.last - clipped.first + 1)));
        };
        // Where the window lies wholly inside the row, one count serves; towards the ends it is clipped.
        const i32 middleFirst = before + 1;
        const i32 middleLast = width - windowWidth + before;
        const WindowDivider whole(rowCount * u64(windowWidth));
        i32 column = 0;
        for (; column < width && column < middleFirst; ++column)
            edge(column);
        if constexpr (std::is_same_v<Channels, PackedChannels>) {
            // Small windows look their quotients up in a table, which is quicker than three multiplications.
            const u64 count = rowCount * u64(windowWidth);
            if (count <= QuotientTable::Largest && Succeeded(quotients.Prepare(count))) {
                for (; column <= middleLast; ++column) {
                    window -= sums[column - before - 1];
                    window += sums[column - before + windowWidth - 1];
                    out[column] = (out[column] & ~ColourMask) | quotients.Mean(window);
                }
            }
        }
        for (; column <= middleLast; ++column) {
            window -= sums[column - before - 1];
            window += sums[column - before + windowWidth - 1];
            write(column, whole);
        }
        for (; column < width; ++column)
            edge(column);
    }
    return EFI_SUCCESS;
}

// The quotients s / count, rounded down, for every s up to 255 x count, as a multiplication by a reciprocal: with
// 2^shift above 255 x count^2 the rounding error of the reciprocal stays below one count, which makes it exact. For a
// count of 2 to 128 the reciprocal fits 16 bits, so that the high half of a 16-bit product gives the quotient.
class SmallQuotient {
public:
    static constexpr u32 MultiplierBits = 16;

    explicit SmallQuotient(u32 count)
    {
        while ((u32{1} << shift_) <= 255 * count * count)
            ++shift_;
        multiplier_ = u16(((u32{1} << shift_) + count - 1) / count);
        shift_ -= MultiplierBits;
    }

    u8 operator()(u16 sum) const { return u8(u16((u32{sum} * multiplier_) >> MultiplierBits) >> shift_); }

private:
    u32 shift_ = MultiplierBits;
    u16 multiplier_ = 0;
};

// Windows of at most SmallWindowLimit pixels, whose sums fit 16 bits: a row's column sums are one array of u16, one
// for each byte of the row's pixels, so that every step is a loop over plain arrays, which vectorises. Columns whose
// window is clipped by the image's sides take their own count; the rest of the row shares one.
constexpr u32 SmallWindowLimit = 128;
// A pixel's bytes, each a lane of the column sums.
constexpr usize BytesPerPixel = sizeof(u32);

// The means of the row's columns whose window lies inside it, a byte for each byte of their pixels. The widths that
// the screens use are constants, which lets the compiler keep the window's sum in registers.
template <i32 Width>
void RowMeans(const u16* sums, usize from, usize to, i32 width, const SmallQuotient& mean, u8* means)
{
    const i32 windowWidth = Width > 0 ? Width : width;
    for (usize i = from; i < to; ++i) {
        u16 sum = 0;
        for (i32 k = 0; k < windowWidth; ++k)
            sum = u16(sum + sums[i + usize(k) * BytesPerPixel]);
        means[i] = mean(sum);
    }
}

EFI_STATUS BlurSmallWindow(Surface image, i32 windowWidth, i32 windowHeight)
{
    const i32 width = image.width;
    const i32 height = image.height;
    const i32 above = windowHeight / 2;
    const i32 before = windowWidth / 2;
    const i32 after = windowWidth - 1 - before;
    const usize lanes = usize(width) * BytesPerPixel;
    auto ring = TRY(PoolArray<u32>::AllocateUninitialized(usize(width) * usize(windowHeight)));
    auto columnSums = TRY(PoolArray<u16>::Allocate(lanes));
    auto means = TRY(PoolArray<u8>::AllocateUninitialized(lanes));
    u16* sums = columnSums.data();
    const auto bytes = [](const u32* pixels) { return reinterpret_cast<const u8*>(pixels); };
    const Span firstRows = WindowSpan(0, windowHeight, height);
    for (i32 row = firstRows.first; row <= firstRows.last; ++row) {
        const u8* coming = bytes(image.Row(row));
        for (usize i = 0; i < lanes; ++i)
            sums[i] = u16(sums[i] + coming[i]);
    }
    const i32 innerFirst = before;
    const i32 innerLast = width - 1 - after;
    for (i32 row = 0; row < height; ++row) {
        if (row > 0) {
            const i32 leaving = row - above - 1;
            const i32 entering = row - above + windowHeight - 1;
            const u8* left = leaving >= 0 ? bytes(&ring[usize(leaving % windowHeight) * usize(width)]) : nullptr;
            const u8* coming = entering < height ? bytes(image.Row(entering)) : nullptr;
            if (left && coming) {
                for (usize i = 0; i < lanes; ++i)
                    sums[i] = u16(sums[i] + coming[i] - left[i]);
            } else if (left) {
                for (usize i = 0; i < lanes; ++i)
                    sums[i] = u16(sums[i] - left[i]);
            } else if (coming) {
                for (usize i = 0; i < lanes; ++i)
                    sums[i] = u16(sums[i] + coming[i]);
            }
        }
        u32* out = image.Row(row);
        std::memcpy(&ring[usize(row % windowHeight) * usize(width)], out, usize(width) * sizeof(u32));
        const Span rows = WindowSpan(row, windowHeight, height);
        const u32 rowCount = u32(rows.last - rows.first + 1);
        if (innerFirst <= innerLast) {
            const usize from = usize(innerFirst) * BytesPerPixel;
            const usize to = usize(innerLast + 1) * BytesPerPixel;
            const u16* first = sums - usize(before) * BytesPerPixel;
            const SmallQuotient mean(std::max(rowCount * u32(windowWidth), u32{2}));
            if (rowCount * u32(windowWidth) == 1) {
                // A window of one pixel: its mean is the pixel, and the reciprocal of 1 does not fit 16 bits.
                for (usize i = from; i < to; ++i)
                    means[i] = u8(first[i]);
            } else if (windowWidth == 5)
                RowMeans<5>(first, from, to, windowWidth, mean, means.data());
            else if (windowWidth == 3)
                RowMeans<3>(first, from, to, windowWidth, mean, means.data());
            else
                RowMeans<0>(first, from, to, windowWidth, mean, means.data());
            for (i32 column = innerFirst; column <= innerLast; ++column) {
                u32 pixel;
                std::memcpy(&pixel, &means[usize(column) * BytesPerPixel], sizeof(pixel));
                out[column] = (out[column] & ~ColourMask) | (pixel & ColourMask);
            }
        }
        for (i32 column = 0; column < width; ++column) {
            if (column == innerFirst && innerFirst <= innerLast)
                column = innerLast + 1;
            if (column >= width)
                break;
            const Span clipped = WindowSpan(column, windowWidth, width);
            const u32 count = rowCount * u32(clipped.last - clipped.first + 1);
            u32 channel[3] = {};
            for (i32 c = clipped.first; c <= clipped.last; ++c) {
                for (usize k = 0; k < 3; ++k)
                    channel[k] += sums[usize(c) * BytesPerPixel + k];
            }
            out[column] = (out[column] & ~ColourMask) | Rgb(channel[2] / count, channel[1] / count, channel[0] / count);
        }
    }
    return EFI_SUCCESS;
}

}  // namespace

u32 EdgeBlendPixel(u32 a, u32 b)
{
    const u32 k = Luma(a) < Luma(b) ? 127 : 128;
    const auto channel = [k](u32 p, u32 q) { return std::min(p, q) + k * (p > q ? p - q : q - p) / 255; };
    return Rgb(channel(Red(a), Red(b)), channel(Green(a), Green(b)), channel(Blue(a), Blue(b)));
}

Rect Rect::Intersect(const Rect& other) const
{
    const i64 left = std::max(x, other.x);
    const i64 top = std::max(y, other.y);
    const i64 right = std::min(Right(), other.Right());
    const i64 bottom = std::min(Bottom(), other.Bottom());
    if (Empty() || other.Empty() || right <= left || bottom <= top)
        return {i32(left), i32(top), 0, 0};
    return {i32(left), i32(top), i32(right - left), i32(bottom - top)};
}

Result<PixelImage> PixelImage::Allocate(i32 width, i32 height, u32 fill)
{
    PixelImage image;
    if (width <= 0 || height <= 0)
        return image;
    image.pixels_ = TRY(PoolArray<u32>::AllocateUninitialized(usize(width) * usize(height)));
    image.width_ = width;
    image.height_ = height;
    image.Fill(fill);
    return image;
}

Result<PixelImage> PixelImage::CopyOf(ConstSurface source)
{
    if (source.Empty())
        return Allocate(source.width, source.height);
    // Every pixel is copied over, so the new pixels need no filling first.
    PixelImage image;
    image.pixels_ = TRY(PoolArray<u32>::AllocateUninitialized(usize(source.width) * usize(source.height)));
    image.width_ = source.width;
    image.height_ = source.height;
    PutBufferRect(source, image.View(), 0, 0);
    return image;
}

PixelImage PixelImage::Adopt(PoolArray<u32> pixels, i32 width, i32 height)
{
    PixelImage image;
    if (width <= 0 || height <= 0 || pixels.size() < usize(width) * usize(height))
        return image;
    image.pixels_ = std::move(pixels);
    image.width_ = width;
    image.height_ = height;
    return image;
}

void PixelImage::Fill(u32 pixel)
{
    std::fill(pixels_.begin(), pixels_.end(), pixel);
}

void GetBufferRect(ConstSurface buffer, i32 x, i32 y, Surface packed)
{
    // The same overlap as putting the packed image there, read the other way.
    const Overlap overlap = OverlapOf(buffer, x, y, packed);
    for (i32 line = 0; line < overlap.destination.height; ++line)
        std::memcpy(&packed.At(overlap.sourceX, overlap.sourceY + line),
                    &buffer.At(overlap.destination.x, overlap.destination.y + line),
                    usize(overlap.destination.width) * sizeof(u32));
}

void AlphaBlendRow(const u32* from, u32* to, i32 count, u32 alpha)
{
    // Four pixels at a time, each byte in a 16-bit lane: the sums reach 255 x 255, where the division by 255 of
    // Divide255 is still exact. Written with vector types, as the compiler would widen the lanes to 32 bits.
    using Bytes = u8 __attribute__((vector_size(16)));
    using Lanes = u16 __attribute__((vector_size(32)));
    const u16 weight = static_cast<u16>(std::min<u32>(alpha, 255));
    const u16 inverse = static_cast<u16>(255 - weight);
    constexpr Bytes colourBytes = {0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0};
    i32 i = 0;
    for (; i + 4 <= count; i += 4) {
        Bytes source;
        Bytes target;
        std::memcpy(&source, from + i, sizeof(source));
        std::memcpy(&target, to + i, sizeof(target));
        const Lanes sum =
            __builtin_convertvector(source, Lanes) * weight + __builtin_convertvector(target, Lanes) * inverse;
        const Bytes blended = __builtin_convertvector((sum + 1 + (sum >> 8)) >> 8, Bytes) & colourBytes;
        std::memcpy(to + i, &blended, sizeof(blended));
    }
    for (; i < count; ++i)
        to[i] = AlphaBlendPixel(from[i], to[i], weight);
}

void PutBufferRect(ConstSurface packed, Surface buffer, i32 x, i32 y)
{
    ForEachRow(buffer, x, y, packed,
               [](u32* to, const u32* from, i32 count) { std::memmove(to, from, usize(count) * sizeof(u32)); });
}

void BlendBufferRect(ConstSurface packed, bool useAlpha, Surface buffer, i32 x, i32 y)
{
    if (!useAlpha) {
        PutBufferRect(packed, buffer, x, y);
        return;
    }
    ForEachRow(buffer, x, y, packed, [](u32* to, const u32* from, i32 count) {
        for (i32 i = 0; i < count; ++i)
            to[i] = Blended(to[i], from[i], AlphaOf(from[i]));
    });
}

void ComposeImage(ConstSurface image, const Composition& how, Surface buffer, i32 x, i32 y)
{
    const u32 key = how.keyColour & ColourMask;
    const u32 alpha = std::min<u32>(how.alpha, 255);
    ForEachRow(buffer, x, y, image, [&](u32* to, const u32* from, i32 count) {
        if (how.perPixelAlpha && how.alphaEnabled) {
            for (i32 i = 0; i < count; ++i)
                to[i] = Blended(to[i], from[i], Divide255(AlphaOf(from[i]) * alpha));
        } else if (how.perPixelAlpha) {
            for (i32 i = 0; i < count; ++i)
                to[i] = Blended(to[i], from[i], AlphaOf(from[i]));
        } else if (how.keyEnabled) {
            const u32 weight = how.alphaEnabled ? alpha : 255;
            for (i32 i = 0; i < count; ++i)
                to[i] = ColorsDiffer(from[i], key) ? Blended(to[i], from[i], weight) : to[i];
        } else if (how.alphaEnabled) {
            for (i32 i = 0; i < count; ++i)
                to[i] = Blended(to[i], from[i], alpha);
        } else {
            for (i32 i = 0; i < count; ++i)
                PaintPixel(to[i], from[i]);
        }
    });
    if (how.smoothEdges)
        SoftenEdges(image, key, buffer, x, y);
}

EFI_STATUS BoxBlur(Surface image, i32 windowWidth, i32 windowHeight)
{
    if (image.Empty() || windowWidth <= 0 || windowHeight <= 0)
        return EFI_SUCCESS;
    if (u64(windowWidth) * u64(windowHeight) <= SmallWindowLimit)
        return BlurSmallWindow(image, windowWidth, windowHeight);
    const u64 largestCount = u64(std::min(windowWidth, image.width)) * u64(std::min(windowHeight, image.height));
    if (largestCount * 255 <= PackedChannels::FieldMask)
        return BlurWith<PackedChannels>(image, windowWidth, windowHeight);
    return BlurWith<SeparateChannels>(image, windowWidth, windowHeight);
}

EFI_STATUS BlurBufferRect(Surface buffer, const Rect& rect)
{
    constexpr i32 Window = 3;
    return BoxBlur(buffer.Sub(rect), Window, Window);
}

EFI_STATUS SmoothImageEdges(Surface image)
{
    if (image.Empty())
        return EFI_SUCCESS;
    const PixelImage original = TRY(PixelImage::CopyOf(image));
    const ConstSurface from = original.View();
    const auto transparent = [](u32 pixel) { return !ColorsDiffer(pixel, KeyColour) || AlphaOf(pixel) == 0; };
    for (i32 row = 0; row < image.height; ++row) {
        for (i32 column = 0; column < image.width; ++column) {
            if (transparent(from.At(column, row)))
                continue;
            u32 red = 0, green = 0, blue = 0, count = 0;
            for (i32 r = std::max(row - 1, 0); r <= std::min(row + 1, image.height - 1); ++r) {
                for (i32 c = std::max(column - 1, 0); c <= std::min(column + 1, image.width - 1); ++c) {
                    const u32 pixel = from.At(c, r);
                    // A transparent neighbour gives a fifth of its colour.
                    const u32 share = transparent(pixel) ? 5 : 1;
                    red += Red(pixel) / share;
                    green += Green(pixel) / share;
                    blue += Blue(pixel) / share;
                    ++count;
                }
            }
            PaintPixel(image.At(column, row), Rgb(red / count, green / count, blue / count));
        }
    }
    return EFI_SUCCESS;
}

Result<LoadedImage> LoadImageByGuid(const Guid& file)
{
    const Buffer data = TRY(ReadRawSectionFromAnyFv(file));
    LoadedImage loaded;
    BltImage decoded;
    const ImageType type = GetImageType(data);
    if (type == ImageType::Other) {
        TRY(ConvertBmpToBlt(data, decoded));
    } else {
        loaded.hasAlpha = type == ImageType::Png;
        TRY(ConvertImageToBlt(data, decoded));
    }
    const usize count = decoded.PixelCount();
    constexpr u32 LargestSide = std::numeric_limits<i16>::max();
    if (decoded.width > LargestSide || decoded.height > LargestSide || decoded.owned.size() < count)
        return Error(EFI_UNSUPPORTED);  // Screens measure in 16 bits.
    auto pixels = PoolArray<u32>::Adopt(reinterpret_cast<u32*>(decoded.owned.Release()), count);
    loaded.pixels = PixelImage::Adopt(std::move(pixels), i32(decoded.width), i32(decoded.height));
    return loaded;
}
