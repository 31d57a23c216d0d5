"""Subsets the screens' fonts to the characters that the strings need and packs them into the font package.

The package is little-endian: six bytes of signature and version, a u16 count N, N records of {u32 offset, u32 size,
u16 first, u16 last} and the TrueType files, each at a multiple of four. A character is drawn with the first record
whose range holds it, and with font 0 when none does.
"""

import argparse
import io
import logging
import struct
import sys
import tomllib
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

from build_files import write_if_changed

SIGNATURE = b"TVXF\x01\x00"
MAX_FILE = 16 << 20  # One firmware file holds at most 16 MiB.
# Characters that never reach a font: line ends, the escape that starts colour codes and the string package's width
# marks.
NOT_DRAWN = {0x0A, 0x0D, 0x1B, 0xFFF0, 0xFFF1}


class BadFonts(Exception):
    pass


def string_characters(paths):
    """{character: the first string that uses it} of every text of the string sources."""
    users = {}
    for path in paths:
        for name, entry in tomllib.loads(path.read_text(encoding="utf-8")).items():
            for language, text in entry.items():
                if isinstance(text, str):
                    for character in map(ord, text):
                        users.setdefault(character, f"{path.name}: {name} ({language})")
    return {c: user for c, user in users.items() if c not in NOT_DRAWN and c >= 0x20}


def in_ranges(character, ranges):
    return any(first <= character <= last for first, last in ranges)


def assign(fonts, needed, always):
    """{font index: set of characters}; fails on a string's character that no font has."""
    chosen = {index: set() for index in range(len(fonts))}
    candidates = set(needed) | {c for first, last in always for c in range(first, last + 1)}
    for character in sorted(candidates):
        having = [index for index, font in enumerate(fonts) if character in font["cmap"]]
        if not having:
            if character in needed:
                raise BadFonts(f"no font has U+{character:04X}, which {needed[character]} uses")
            continue
        preferred = [index for index in having if in_ranges(character, fonts[index].get("prefer", []))]
        chosen[(preferred or having)[0]].add(character)
    return chosen


def ranges_of(characters, others):
    """Runs of the characters that step over no character given to another font."""
    runs = []
    for character in sorted(characters):
        if runs and not any(c in others for c in range(runs[-1][1] + 1, character)):
            runs[-1][1] = character
        else:
            runs.append([character, character])
    return runs


def subset_font(path, characters):
    options = subset.Options()
    options.layout_features = []  # The screens draw glyph by glyph, without shaping.
    options.notdef_outline = True
    options.name_IDs = ["*"]  # The names carry the copyright and licence notices.
    options.name_languages = ["*"]
    font = TTFont(path)
    if "glyf" not in font:
        raise BadFonts(f"{path} has no TrueType outlines")
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(characters))
    subsetter.subset(font)
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def package(fonts, chosen):
    """The package's bytes: font 0's record covers ASCII, the others cover the runs of their characters."""
    records = [(0, [[0x0000, 0x007F]])]
    for index in range(1, len(fonts)):
        others = set().union(*(chosen[i] for i in chosen if i != index))
        records += [(index, [run]) for run in ranges_of(chosen[index], others)]
    files = [subset_font(font["path"], chosen[index] | {0x20}) for index, font in enumerate(fonts)]
    offsets, at = [], 8 + 12 * len(records)
    for data in files:
        at = -(-at // 4) * 4
        offsets.append(at)
        at += len(data)
    out = bytearray(SIGNATURE + struct.pack("<H", len(records)))
    for index, [[first, last]] in records:
        out += struct.pack("<IIHH", offsets[index], len(files[index]), first, last)
    for offset, data in zip(offsets, files):
        out += bytes(offset - len(out)) + data
    if len(out) > MAX_FILE:
        raise BadFonts(f"the package takes {len(out)} bytes, more than one firmware file holds")
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--list", type=Path, required=True, help="the font list")
    parser.add_argument("--font-folder", type=Path, required=True, help="where the fonts' files lie")
    parser.add_argument("--depfile", type=Path)
    parser.add_argument("output", type=Path)
    parser.add_argument("strings", type=Path, nargs="+", help="the string sources")
    args = parser.parse_args()
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # It names every table of tools' own that it drops.
    try:
        listing = tomllib.loads(args.list.read_text(encoding="utf-8"))
        fonts = listing["font"]
        for font in fonts:
            font["path"] = args.font_folder / font["file"]
            if not font["path"].exists():
                raise BadFonts(f"{font['path']} is missing: install {font['package']}")
            font["cmap"] = set(TTFont(font["path"], lazy=True).getBestCmap())
        chosen = assign(fonts, string_characters(args.strings), listing.get("always", []))
        write_if_changed(args.output, package(fonts, chosen))
    except BadFonts as error:
        sys.exit(f"{args.list}: {error}")
    if args.depfile:
        inputs = " ".join(str(font["path"]) for font in fonts)
        write_if_changed(args.depfile, f"{args.output}: {inputs}\n".encode())


if __name__ == "__main__":
    main()
