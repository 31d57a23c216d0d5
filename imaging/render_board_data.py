"""Makes the reference board's own firmware files: its POST logo with the corner mark, an animated variant of the
logo, its sign-on record and its slot table.

The logo is drawn on black and stored without alpha, as the logo screen shows it. The animated variant is the same
logo with a light that sweeps across it; its first frame is the still logo.
"""

import argparse
import io
import subprocess
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter

from build_files import write_if_changed

# The record's version, and the text that the POST screen prints with the build's numbers.
SIGN_ON_VERSION = 2
SIGN_ON_FORMAT = b"Torvex reference board, setup %x.%02x.%04x, (C) %04x Torvex"
SIGN_ON_SECOND_LINE = b"Board firmware P1.20"

SWEEP_FRAMES = 12
SWEEP_DELAY_MS = 100


def render(svg: Path) -> Image.Image:
    try:
        png = subprocess.run(["rsvg-convert", "--format", "png", str(svg)], check=True, capture_output=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        sys.exit(f"{svg.name}: rsvg-convert failed: {getattr(error, 'stderr', b'').decode() or error}")
    image = Image.open(io.BytesIO(png)).convert("RGBA")
    flat = Image.new("RGBA", image.size, (0, 0, 0, 255))
    flat.alpha_composite(image)
    return flat.convert("RGB")


def png_bytes(image: Image.Image) -> bytes:
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=True)
    return out.getvalue()


def sweep(logo: Image.Image) -> bytes:
    """The logo with a soft band of light that passes over it, in a loop."""
    frames = [logo.convert("P", palette=Image.Palette.ADAPTIVE, colors=255)]
    width, height = logo.size
    for step in range(1, SWEEP_FRAMES):
        band = Image.new("L", logo.size, 0)
        centre = -60 + (width + 120) * step // (SWEEP_FRAMES - 1)
        ImageDraw.Draw(band).polygon(
            [(centre - 30, height), (centre + 10, 0), (centre + 50, 0), (centre + 10, height)], fill=230
        )
        band = band.filter(ImageFilter.GaussianBlur(6))
        lit = Image.composite(Image.new("RGB", logo.size, (230, 250, 255)), logo, band)
        # Only the drawing is lit, not the black around it.
        mask = logo.convert("L").point(lambda value: 255 if value > 24 else 0)
        frame = Image.composite(lit, logo, mask)
        frames.append(frame.convert("P", palette=Image.Palette.ADAPTIVE, colors=255))
    out = io.BytesIO()
    frames[0].save(out, format="GIF", save_all=True, append_images=frames[1:], duration=SWEEP_DELAY_MS, loop=0,
                   disposal=1)
    return out.getvalue()


def sign_on() -> bytes:
    return b"$SGN$" + bytes([SIGN_ON_VERSION, 0, 0]) + SIGN_ON_FORMAT + b"\0" + SIGN_ON_SECOND_LINE + b"\0"


# The firmware's slot table: its signature, then a record of 345 bytes for each PCIe or M.2 slot: the bus, device and
# function of the bridge in front of the slot, and the slot's id at byte 40.
SLOT_RECORD_SIZE = 345
SLOT_BRIDGES = [(1, (0, 0x1C, 0)), (2, (0, 0x1C, 4)), (3, (0, 0x1D, 0))]


def slot_table() -> bytes:
    table = b"$PCIDATA"
    for slot, (bus, device, function) in SLOT_BRIDGES:
        record = bytearray(SLOT_RECORD_SIZE)
        record[0:3] = bytes([bus, device, function])
        record[40] = slot
        table += bytes(record)
    return table


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", type=Path, required=True, help="the folder of the board's drawings")
    parser.add_argument("--output", type=Path, required=True, help="the folder for the files")
    arguments = parser.parse_args()
    logo = render(arguments.source / "post-logo.svg")
    write_if_changed(arguments.output / "post-logo.png", png_bytes(logo))
    write_if_changed(arguments.output / "logo-corner.png", png_bytes(render(arguments.source / "logo-corner.svg")))
    write_if_changed(arguments.output / "post-logo.gif", sweep(logo))
    write_if_changed(arguments.output / "sign-on.bin", sign_on())
    write_if_changed(arguments.output / "slot-table.bin", slot_table())


if __name__ == "__main__":
    main()
