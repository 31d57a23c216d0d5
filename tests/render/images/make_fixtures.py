#!/usr/bin/python3
"""Makes the image fixtures of the decoder tests with other encoders: Pillow, ImageMagick, libjpeg's cjpeg, zlib.

Each accepted image NAME.EXT comes with NAME.bgra: its width and height (u32, little-endian), then the pixels that
a decoder must give, blue, green, red and alpha (0 where the format has none), rows from the top. For lossless
formats these are the pixels handed to the encoder; for JPEG those of libjpeg's decoder with the same upsampling.
Refused images (refused-*) and cut ones (cut-*) have no pixels. Run it from anywhere; it rewrites fixtures/.
"""

import io
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")


def pattern(width, height, alpha=False):
    """A picture with every channel changing in both directions, so that each filter and offset shows."""
    image = Image.new("RGBA" if alpha else "RGB", (width, height))
    for y in range(height):
        for x in range(width):
            pixel = ((x * 37 + y * 11) % 256, (x * 5 + y * 53 + 200) % 256, (x * y * 7 + 90) % 256)
            if alpha:
                pixel += ((x * 29 + y * 71) % 256,)
            image.putpixel((x, y), pixel)
    return image


def smooth(width, height):
    """A picture of gentle gradients, as a logo or theme photo is, on which JPEG's errors stay small."""
    image = Image.new("RGB", (width, height))
    for y in range(height):
        for x in range(width):
            image.putpixel((x, y), (40 + x * 150 // width, 60 + y * 120 // height, 200 - (x + y) * 100 // (width + height)))
    return image


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as file:
        file.write(data)


def expect(name, image, alpha=True):
    """NAME.bgra from a Pillow image; without `alpha` the fourth byte is 0."""
    rgba = image.convert("RGBA")
    out = bytearray(struct.pack("<II", *rgba.size))
    for r, g, b, a in rgba.getdata():
        out += bytes((b, g, r, a if alpha else 0))
    write(os.path.splitext(name)[0] + ".bgra", bytes(out))


def saved(image, format, **options):
    buffer = io.BytesIO()
    image.save(buffer, format, **options)
    return buffer.getvalue()


def magick(data, *arguments):
    """Runs ImageMagick's convert on `data` (any format it reads) and returns what it writes."""
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "in.png")
        with open(source, "wb") as file:
            file.write(data)
        target = arguments[-1].split(":")[0] + ":" + os.path.join(folder, "out")
        # Without the time chunks the files come out the same on every run.
        subprocess.run(["convert", source, *arguments[:-1], "-define", "png:exclude-chunks=date,time", target],
                       check=True)
        with open(os.path.join(folder, "out"), "rb") as file:
            return file.read()


# PNG written by hand, for the variants that no encoder makes on request.

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, rows, interlace=0, compress=zlib.compress, extra=b"", split=None):
    """A PNG of the given raw scan lines (each with its filter byte) and chunks."""
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    stream = compress(rows)
    parts = [stream] if split is None else [stream[i:i + split] for i in range(0, len(stream), split)]
    body = chunk(b"IHDR", header) + extra + b"".join(chunk(b"IDAT", part) for part in parts)
    return b"\x89PNG\r\n\x1a\n" + body + chunk(b"IEND", b"")


def raw_rows(image):
    """The unfiltered scan lines of an RGBA image."""
    width, height = image.size
    data = image.tobytes()
    return b"".join(b"\x00" + data[y * width * 4:(y + 1) * width * 4] for y in range(height))


class BitWriter:
    """The bit order of DEFLATE: values least significant bit first, Huffman codes most significant first."""

    def __init__(self):
        self.bits = []

    def value(self, number, count):
        self.bits += [(number >> i) & 1 for i in range(count)]

    def code(self, number, count):
        self.bits += [(number >> i) & 1 for i in reversed(range(count))]

    def align(self):
        while len(self.bits) % 8:
            self.bits.append(0)

    def bytes(self):
        self.align()
        return bytes(sum(bit << i for i, bit in enumerate(self.bits[n:n + 8])) for n in range(0, len(self.bits), 8))


def stored_then_copied(data):
    """A zlib stream of a stored block with the first half of `data`, then a fixed block whose one match copies it."""
    half = len(data) // 2
    assert len(data) - half == half and 3 <= half <= 258
    out = BitWriter()
    out.value(0, 1)
    out.value(0, 2)
    out.align()
    stream = bytearray(b"\x78\x01") + out.bytes() + struct.pack("<HH", half, half ^ 0xFFFF) + data[:half]
    out = BitWriter()
    out.value(1, 1)
    out.value(1, 2)
    # The length and distance codes of RFC 1951 for a match of `half` bytes from `half` back.
    lengths = [(3, 0), (4, 0), (5, 0), (6, 0), (7, 0), (8, 0), (9, 0), (10, 0), (11, 1), (13, 1), (15, 1), (17, 1),
               (19, 2), (23, 2), (27, 2), (31, 2), (35, 3), (43, 3), (51, 3), (59, 3), (67, 4), (83, 4), (99, 4),
               (115, 4), (131, 5), (163, 5), (195, 5), (227, 5), (258, 0)]
    symbol = max(i for i, (base, _) in enumerate(lengths) if base <= half)
    base, extra = lengths[symbol]
    symbol += 257
    if symbol < 280:
        out.code(symbol - 256, 7)
    else:
        out.code(symbol - 280 + 0xC0, 8)
    out.value(half - base, extra)
    distances = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769]
    code = max(i for i, start in enumerate(distances) if start <= half)
    out.code(code, 5)
    out.value(half - distances[code], max(0, (code - 2) // 2))
    out.code(0, 7)  # End of block.
    stream += out.bytes()
    return bytes(stream) + struct.pack(">I", zlib.adler32(data))


def make_png():
    rgba = pattern(13, 11, alpha=True)
    rgb = pattern(13, 11)
    for name, image in [("png-rgba8.png", rgba), ("png-rgb8.png", rgb), ("png-grey8.png", rgb.convert("L")),
                        ("png-greyalpha8.png", rgba.convert("LA")), ("png-grey1.png", rgb.convert("1"))]:
        write(name, saved(image, "PNG"))
        expect(name, image)

    grey = rgb.convert("L")
    key = grey.getpixel((3, 2))
    write("png-grey8-key.png", saved(grey, "PNG", transparency=key))
    keyed = grey.convert("RGBA")
    keyed.putdata([(v, v, v, 0 if v == key else 255) for v, *_ in keyed.getdata()])
    expect("png-grey8-key.png", keyed)

    palette8 = rgb.quantize(200)
    write("png-palette8.png", saved(palette8, "PNG"))
    expect("png-palette8.png", palette8)
    palette4 = rgb.quantize(16)
    write("png-palette4.png", saved(palette4, "PNG", bits=4))
    expect("png-palette4.png", palette4)

    # Each filter type alone, and zlib's stored and fixed blocks.
    for filter in range(5):
        name = f"png-rgb8-filter{filter}.png"
        write(name, magick(saved(rgb, "PNG"), "-quality", str(90 + filter), "PNG24:"))
        expect(name, rgb)
    write("png-rgba8-stored.png", png(13, 11, 8, 6, raw_rows(rgba), compress=lambda d: zlib.compress(d, 0)))
    expect("png-rgba8-stored.png", rgba)

    def fixed(data):
        packer = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_FIXED)
        return packer.compress(data) + packer.flush()

    write("png-rgba8-fixed.png", png(13, 11, 8, 6, raw_rows(rgba), compress=fixed))
    expect("png-rgba8-fixed.png", rgba)
    # Data in many chunks, with empty ones among them.
    empty = chunk(b"tEXt", b"") + chunk(b"IDAT", b"")
    write("png-rgba8-split.png", png(13, 11, 8, 6, raw_rows(rgba), extra=empty, split=7))
    expect("png-rgba8-split.png", rgba)
    # One grey line whose second half (with the filter byte, 16 bytes) is a copy of a stored first half.
    half = bytes(range(10, 160, 10))
    rows = b"\x00" + half + b"\x00" + half
    write("png-stored-then-copied.png", png(31, 1, 8, 0, rows, compress=stored_then_copied))
    expect("png-stored-then-copied.png", Image.frombytes("L", (31, 1), rows[1:]))

    # A palette shorter than its indices: those pixels stay transparent black.
    indices = bytes([0, 1, 2, 3, 4, 5, 1, 0])
    plte = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7])
    write("png-palette-short.png", png(8, 1, 8, 3, b"\x00" + indices, extra=chunk(b"PLTE", plte)))
    short = Image.new("RGBA", (8, 1))
    short.putdata([tuple(plte[3 * i:3 * i + 3]) + (255,) if i < 4 else (0, 0, 0, 0) for i in indices])
    expect("png-palette-short.png", short)

    # Adam7, from ImageMagick; the small ones have empty passes.
    for name, image, kind in [("png-rgba8-adam7.png", rgba, "PNG32:"), ("png-rgb8-adam7.png", rgb, "PNG24:"),
                              ("png-rgba8-adam7-3x2.png", pattern(3, 2, alpha=True), "PNG32:"),
                              ("png-rgba8-adam7-1x1.png", pattern(1, 1, alpha=True), "PNG32:")]:
        write(name, magick(saved(image, "PNG"), "-interlace", "PNG", kind))
        expect(name, image)
    grey16 = subprocess.run(["convert", "-size", "13x11", "gradient:#0000ff-#ff8000", "-depth", "16", "-define",
                             "png:exclude-chunks=date,time", "PNG48:-"],
                            check=True, capture_output=True).stdout
    high = Image.open(io.BytesIO(grey16)).convert("RGB")  # Pillow reduces the samples to their high bytes.
    write("png-rgb16.png", grey16)
    expect("png-rgb16.png", high)
    write("png-rgb16-adam7.png", magick(grey16, "-interlace", "PNG", "PNG48:"))
    expect("png-rgb16-adam7.png", high)

    # Refused.
    write("refused-png-grey2.png", png(4, 1, 2, 0, b"\x00\x1b"))
    write("refused-png-rgb4.png", png(2, 1, 4, 2, b"\x00\x12\x34\x56"))
    write("refused-png-grey1-adam7.png", png(8, 1, 1, 0, b"\x00\xaa", interlace=1))
    write("refused-png-palette4-adam7.png", png(2, 1, 4, 3, b"\x00\x01", interlace=1, extra=chunk(b"PLTE", plte)))
    write("refused-png-dictionary.png",
          png(1, 1, 8, 0, b"\x00\x07", compress=lambda d: b"\x78\x20" + struct.pack(">I", 1) + zlib.compress(d)[2:]))
    write("refused-png-short-stream.png", png(13, 11, 8, 6, raw_rows(rgba)[:-53]))
    write("refused-png-long-stream.png", png(13, 11, 8, 6, raw_rows(rgba) + b"\x00"))
    write("refused-png-rgba-key.png", png(1, 1, 8, 6, b"\x00\x01\x02\x03\x04", extra=chunk(b"tRNS", b"\x00\x01")))
    whole = saved(rgba, "PNG")
    write("cut-png-rgba8.png", whole[:len(whole) * 2 // 3])


def gif_code_size_offset(data):
    """Where the first frame's minimum code size is: behind the first image descriptor and its colour table."""
    at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    while data[at] == 0x21:
        at += 2
        while data[at]:
            at += data[at] + 1
        at += 1
    assert data[at] == 0x2C
    flags = data[at + 9]
    return at + 10 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)


def gif_frame(left, top, width, height, indices, transparent=None):
    """A frame of a four-colour GIF, its LZW codes written as literals with a clear code after every two, so that
    the code width stays at 3 bits; with a graphic control extension when it has a transparent index."""
    out = b""
    if transparent is not None:
        out += b"\x21\xf9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
    out += b"\x2c" + struct.pack("<HHHHB", left, top, width, height, 0)
    codes = []
    for i in range(0, len(indices), 2):
        codes += [4] + list(indices[i:i + 2])
    codes.append(5)
    bits = BitWriter()
    for code in codes:
        bits.value(code, 3)
    data = bits.bytes()
    return out + b"\x02" + bytes([len(data)]) + data + b"\x00"


def make_gif():
    still = pattern(13, 11).quantize(64)
    write("gif-still.gif", saved(still, "GIF"))
    expect("gif-still.gif", still, alpha=False)
    tall = pattern(20, 17).quantize(64)
    write("gif-interlaced.gif", magick(saved(tall, "PNG"), "-interlace", "GIF", "GIF:"))
    expect("gif-interlaced.gif", tall, alpha=False)
    # A logical screen smaller than its frame: the frame is cut to it.
    clipped = bytearray(saved(still, "GIF"))
    clipped[6:10] = struct.pack("<HH", 9, 7)
    write("gif-clipped.gif", bytes(clipped))
    expect("gif-clipped.gif", still.crop((0, 0, 9, 7)), alpha=False)

    # Three frames of their own palettes; Pillow stores the later ones as the rectangles that change.
    frames = [pattern(16, 12).quantize(32)]
    for shift in (1, 2):
        frame = frames[0].convert("RGB").copy()
        for y in range(3 * shift, 3 * shift + 4):
            for x in range(2 * shift, 2 * shift + 6):
                frame.putpixel((x, y), (255 - 90 * shift, 40 * shift, 200))
        frames.append(frame.quantize(32))
    write("gif-animated.gif", saved(frames[0], "GIF", save_all=True, append_images=frames[1:], duration=[200, 30, 300],
                                    loop=0, disposal=1))
    for index, frame in enumerate(frames):
        expect(f"gif-animated-frame{index + 1}.gif", frame, alpha=False)
    # Delays of 0 compose every frame in one step.
    write("gif-undelayed.gif", saved(frames[0], "GIF", save_all=True, append_images=frames[1:], duration=0,
                                     disposal=1))
    expect("gif-undelayed.gif", frames[2], alpha=False)

    # A transparent index leaves what the frame before drew; a later frame without one draws that index.
    colours = [(0, 0, 0), (200, 30, 30), (30, 200, 30), (30, 30, 200)]
    screen = b"GIF89a" + struct.pack("<HHBBB", 4, 2, 0x81, 0, 0) + b"".join(bytes(c) for c in colours)
    frames = (gif_frame(0, 0, 4, 2, [1] * 8) + gif_frame(0, 0, 4, 2, [2, 3, 2, 3, 0, 2, 2, 2], transparent=2) +
              gif_frame(2, 1, 2, 1, [2, 2]))
    write("gif-transparent.gif", screen + frames + b"\x3b")
    composed = Image.new("RGB", (4, 2))
    composed.putdata([colours[i] for i in [1, 3, 1, 3, 0, 1, 2, 2]])
    expect("gif-transparent.gif", composed, alpha=False)

    data = saved(still, "GIF")
    at = gif_code_size_offset(data)
    for size in (1, 10):
        bad = bytearray(data)
        bad[at] = size
        write(f"refused-gif-codesize{size}.gif", bytes(bad))
    write("cut-gif-still.gif", data[:len(data) - 20])


def make_jpeg():
    def cjpeg(image, *options):
        return subprocess.run(["cjpeg", "-quality", "90", *options], input=saved(image, "PPM"), check=True,
                              capture_output=True).stdout

    def reference(name, data):
        decoded = subprocess.run(["djpeg", "-nosmooth", "-dct", "int", "-ppm"], input=data, check=True,
                                 capture_output=True).stdout
        expect(name, Image.open(io.BytesIO(decoded)), alpha=False)

    cases = [("jpeg-420-100x75.jpg", smooth(100, 75), ["-sample", "2x2"]),
             ("jpeg-420-64x48.jpg", smooth(64, 48), ["-sample", "2x2"]),
             ("jpeg-444-37x21.jpg", smooth(37, 21), ["-sample", "1x1"]),
             ("jpeg-420-restart.jpg", smooth(50, 40), ["-sample", "2x2", "-restart", "2B"]),
             ("jpeg-444-restart.jpg", smooth(50, 40), ["-sample", "1x1", "-restart", "1"])]
    for name, image, options in cases:
        data = cjpeg(image, *options)
        write(name, data)
        reference(name, data)

    # The same image with both quantisation tables in one segment and all four Huffman tables in another.
    data = cjpeg(smooth(64, 48), "-sample", "2x2")
    segments, at = [], 2
    while data[at + 1] != 0xDA:
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        segments.append(data[at:at + 2 + length])
        at += 2 + length
    scan = data[at:]

    def merged(marker, parts):
        body = b"".join(part[4:] for part in parts)
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body

    dqt = [s for s in segments if s[1] == 0xDB]
    dht = [s for s in segments if s[1] == 0xC4]
    rest = [s for s in segments if s[1] not in (0xDB, 0xC4)]
    assert len(dqt) == 2 and len(dht) == 4
    write("jpeg-420-merged-tables.jpg", b"\xff\xd8" + b"".join(rest) + merged(0xDB, dqt) + merged(0xC4, dht) + scan)
    reference("jpeg-420-merged-tables.jpg", data)

    write("refused-jpeg-three-dqt.jpg", b"\xff\xd8" + b"".join(rest) + b"".join(dqt) + dqt[0] + b"".join(dht) + scan)
    write("refused-jpeg-two-dht.jpg",
          b"\xff\xd8" + b"".join(rest) + b"".join(dqt) + merged(0xC4, dht[:2]) + merged(0xC4, dht[2:]) + scan)
    write("refused-jpeg-progressive.jpg", cjpeg(smooth(32, 32), "-progressive"))
    write("refused-jpeg-422.jpg", cjpeg(smooth(32, 32), "-sample", "2x1"))
    write("refused-jpeg-grey.jpg", cjpeg(smooth(32, 32), "-grayscale"))
    write("refused-jpeg-arithmetic.jpg", cjpeg(smooth(32, 32), "-arithmetic"))
    write("cut-jpeg-420.jpg", data[:len(data) * 2 // 3])


def make_bmp():
    rgb = pattern(13, 11)
    for name, image in [("bmp-24.bmp", rgb), ("bmp-24-1x5.bmp", pattern(1, 5)), ("bmp-32.bmp", pattern(13, 11, True)),
                        ("bmp-8.bmp", rgb.quantize(200)), ("bmp-1-10x3.bmp", pattern(10, 3).convert("1"))]:
        write(name, saved(image, "BMP"))
        expect(name, image, alpha=False)
    sixteen = rgb.quantize(16)
    write("bmp-4-odd.bmp", magick(saved(sixteen, "PNG"), "-type", "Palette", "BMP3:"))
    expect("bmp-4-odd.bmp", sixteen, alpha=False)
    # ImageMagick's own BMP has the long information header, with the colour table behind it.
    write("bmp-8-v5.bmp", magick(saved(rgb.quantize(100), "PNG"), "-type", "Palette", "-compress", "None", "BMP:"))
    expect("bmp-8-v5.bmp", rgb.quantize(100), alpha=False)

    data = saved(rgb, "BMP")
    topdown = bytearray(data)
    topdown[22:26] = struct.pack("<i", -11)
    write("refused-bmp-topdown.bmp", bytes(topdown))
    write("refused-bmp-rle8.bmp", magick(saved(rgb.quantize(100), "PNG"), "-type", "Palette", "-compress", "RLE", "BMP3:"))
    sixteen_bits = bytearray(data)
    sixteen_bits[28:30] = struct.pack("<H", 16)
    write("refused-bmp-16.bmp", bytes(sixteen_bits))
    write("cut-bmp-24.bmp", data[:len(data) - 40])


def pcx4(image):
    """A 4-bit PCX of one plane, which no encoder here writes: pixels two a byte, rows run-length encoded."""
    width, height = image.size
    per_line = (width + 1) // 2 + ((width + 1) // 2) % 2
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, 4])
    header[4:12] = struct.pack("<HHHH", 0, 0, width - 1, height - 1)
    palette = image.getpalette()[:48]
    header[16:16 + len(palette)] = bytes(palette)
    header[65] = 1
    header[66:68] = struct.pack("<H", per_line)
    body = bytearray()
    for y in range(height):
        indices = [image.getpixel((x, y)) for x in range(width)] + [0] * (2 * per_line - width)
        line = bytes(indices[i] << 4 | indices[i + 1] for i in range(0, len(indices), 2))
        i = 0
        while i < len(line):
            run = 1
            while i + run < len(line) and line[i + run] == line[i] and run < 63:
                run += 1
            if run > 1 or line[i] >= 0xC0:
                body += bytes([0xC0 | run, line[i]])
            else:
                body.append(line[i])
            i += run
    return bytes(header + body)


def make_pcx():
    for name, image in [("pcx-8-odd.pcx", pattern(13, 11).quantize(200)),
                        ("pcx-8-even.pcx", pattern(12, 5).quantize(100))]:
        write(name, saved(image, "PCX"))
        expect(name, image, alpha=False)
    sixteen = pattern(11, 6).quantize(16)
    write("pcx-4.pcx", pcx4(sixteen))
    expect("pcx-4.pcx", sixteen, alpha=False)

    data = saved(pattern(13, 11).quantize(200), "PCX")
    write("refused-pcx-rgb.pcx", saved(pattern(13, 11), "PCX"))
    write("refused-pcx-1bit.pcx", saved(pattern(13, 11).convert("1"), "PCX"))
    version3 = bytearray(data)
    version3[1] = 3
    write("refused-pcx-version3.pcx", bytes(version3))
    empty = bytearray(data)
    empty[8:10] = struct.pack("<H", 0xFFFF)  # xmax one below xmin: no columns.
    write("refused-pcx-empty.pcx", bytes(empty))
    write("cut-pcx-8.pcx", data[:128 + 768 + 20])  # Its rows end early; its last bytes are taken as palette.


def make_fuzzer_findings():
    """Inputs that the fuzz targets once found faults with, kept so that the faults stay mended."""
    import base64
    # A PNG whose only image data chunk is empty.
    write("fuzzed-png-empty-data.png", base64.b64decode(
        "iVBORw0KGgoAAAANSUhEUgAAAA0AAAALAQAAAAAHAAAAAAAAAElEQVR4nGPI+8AkIsGopcaik8S+gXEvNAODBmOWGdMHC8bVRxoZ"
        "/jIAAHo+CFNTJMTEvoFxLzcDgwZjlhnTBwvG1UcaGf4yAAB6PghTUyQHzgAAAABJRU5EroVggg=="))
    # A JPEG whose Huffman table has more codes of one length than there are.
    write("fuzzed-jpeg-oversubscribed.jpg", base64.b64decode(
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDAsKCwsNDhIQDQ4RDgsLEBYQERMU"
        "FRUVDA8XGBYUGBIUFRT/2wBDAQMEBAUEBQkFBQkUDQsNFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQU"
        "FBQUFBQUFBT/wAARCABLAGQDASIAAhEBAxEB/8QAHwEFAAABAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUF"
        "BAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSpxADY3ODk6Q0RFRkdISUpTVFVW"
        "V1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp9CpqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi"
        "4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAEC"
        "AxEEBSEyBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVm"
        "Z2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk5ebn6Onq"
        "8vP09fb3+Pn6/9oADAMBAAIRAxEAPwD5vS3qzHb+1Wkt/arCW/tX9VVcQfE0KxVjt6sJb1ajt89qsJb+1eRVrn0VCsVUt6sJb1bS"
        "39qsJb+1eRVrn0VCsVEt6spb1aS39qsR2/tXkVcQfRUKxVS3qwlvVpLf2qylv7V5FWufRUKxUS3qwlvVtLf2qwlv7V49WufRUKxT"
        "FvxRWmLbjpRXB7c9hVtDzFLerCW9Wkt/arEdv7V+wVa5/EdCKlUt6sJb+1W47f2qxHb+1eRVrn0VCsVEt6sJb1bjt/arEdv7V5FW"
        "ufRUKxVS3qxHb1ajt/arMdv7V5FWufRUKxUS3qwlP1tLf2qwlvXkVa59FQrFRLerEdvVuO39qsR2/tXkVa59FQrFMW/FFaYt+KK8"
        "/wFueuqx5ilvViO39qtpb1Yjt6/YKuIP4joVipHb+1WEt6tx29WEt68iriD6KhWKqW/tViO39qtJb1Yjt68iriD6KhWKsdv7VYjt"
        "/araW9WEt68irXPoqFYqR2/tViO39qtpb1YS3ryKuIPoqFYqpb+1WI7f2q0lvVlLevIq4g+ioVimLfiitIW/FFcH1g9dVjzFLf2q"
        "wlv7VbS39qsJb12v1cQfxJQrFVLf2qwlv7VaS3qwlvXkVa59FQrFVLf2qxHb+1W0t6sJb15FWufRUKxUS39qsJb+1W0t6sJb15FW"
        "ufRUKxVS39qsR2/tVpLerEdvXkVa59FQrFVLf2qwlv7Vbjt6sR2/tXkVa59FQrFMW3HSitIW/FFef7c9dVtDzKO39qsJb+1TRqPS"
        "rCKPSv2OrVZ/EtCoyFLf2qwlv7VMij0qwij0ryKtVn0VCoyGO39qsJb+1Too9KsIo9K8erVZ9DQqMhS3qwlv7VMij0qwij0ryKtZ"
        "n0dCoyFLf2qwlv7VNGo9KsRqPSvJq1WfRUKjIUt/arCW/tU8aj0qxGo9K8erWZ9Fh6jIBb8UVdCjFFef7Znrqoz/2Q=="))

    # A BMP of rows without pixels.
    write("fuzzed-bmp-no-columns.bmp", base64.b64decode(
        "Qk3OAAAAACAAAHYAAAAoAAANAAAAAAsAAAABAAQAAAAAAFgAAAAAAAAAAAAAABAAAAAQAAAAe+DXAIXlkwCRtbgAZJyyAG3nVgBi"
        "6xcAZLwzAHuTPwB6d8IAeEvJAJ8AAAAAGgAAjxXWALcboAB+Hl0Acx8iAEEgVRTdz/AAciMGdhIgUAB6ozd6MyKwAOrdn7qjiLAA"
        "/t3M/q3ZkABkESBVQd3QAGdyIkIxEAAAt6qIK2MzMAD/6pmbuq0wAF/uzM/+3dAAVkQQBVRBwAA="))


if __name__ == "__main__":
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    make_png()
    make_gif()
    make_jpeg()
    make_bmp()
    make_pcx()
    make_fuzzer_findings()
