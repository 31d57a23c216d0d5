"""Turns the texts of assets/strings into an HII package list and one C++ header of ids for each source file.

The list also carries a simple font package: glyphs for the firmware's text console, which draws Latin letters only,
of every other character that a text marked `console = true` uses in any language. The glyphs are rendered from the
fonts that the font list names for the console, into the console's cells of 8 x 19 pixels, 16 x 19 for the wide
characters of East Asian scripts.
"""

import argparse
import re
import struct
import sys
import tomllib
import uuid
from pathlib import Path

from build_files import write_if_changed

LANGUAGES = ["en-US", "es-ES", "de-DE", "ru-RU", "ko-KR", "ja-JP", "zh-chs", "zh-cht"]
PACKAGE_LIST_GUID = uuid.UUID("6f0c5e52-7d1b-4b8e-9a44-3c1e0d7a91b6")
LANGUAGE_NAME_ID = 1
LAST_RESERVED_ID = 703  # Ids up to here are ours even when unused: strings made at run time come after them.

STRINGS_PACKAGE, SIMPLE_FONTS_PACKAGE, END_PACKAGE = 0x04, 0x07, 0xDF
END_BLOCK, UCS2_BLOCK, SKIP_BLOCK = 0x00, 0x14, 0x21
# As the driver's formatter reads a directive: padding, flags that it skips, a width, `l`, and whatever character
# follows, which it takes as the letter even when it prints it as itself.
DIRECTIVE = re.compile(r"%0?[-+ \t]*(?:\*|\d+)?l?(?:.|$)", re.DOTALL)


class BadString(Exception):
    pass


def translations(name, entry):
    """The text in each language. `all` stands for every language that has no text of its own."""
    if unknown := set(entry) - {"id", "all", "console", *LANGUAGES}:
        raise BadString(f"{name}: unknown keys {sorted(unknown)}")
    texts = {language: entry.get(language, entry.get("all")) for language in LANGUAGES}
    for language, text in texts.items():
        if text is None:
            raise BadString(f"{name}: no {language} text")
        if any(ord(character) > 0xFFFF for character in text):
            raise BadString(f"{name}: the {language} text is not UCS-2")
        if DIRECTIVE.findall(text) != DIRECTIVE.findall(texts["en-US"]):
            raise BadString(f"{name}: the format directives of {language} differ from the English")
    return texts


def read_source(path):
    """{name: (id, {language: text})} of one source file."""
    entries = tomllib.loads(path.read_text(encoding="utf-8"))
    try:
        return {name: (entry["id"], translations(name, entry)) for name, entry in entries.items()}
    except BadString as error:
        raise BadString(f"{path.name}: {error}") from None


def console_characters(paths):
    """{character: the first text that uses it} of the texts shown on the text console, beyond Latin-1, whose glyphs
    the console has."""
    users = {}
    for path in paths:
        for name, entry in tomllib.loads(path.read_text(encoding="utf-8")).items():
            if entry.get("console"):
                for language, text in translations(name, entry).items():
                    for character in text:
                        if ord(character) > 0xFF:
                            users.setdefault(character, f"{path.name}: {name} ({language})")
    return users


def merge(sources):
    """{id: {language: text}} of all sources, in which no name and no id may occur twice."""
    by_id, names = {}, set()
    for strings in sources:
        for name, (string_id, texts) in strings.items():
            if name in names or string_id in by_id:
                raise BadString(f"{name}: the name or the id {string_id} is taken")
            names.add(name)
            by_id[string_id] = texts
    return by_id


def package(kind, body):
    return struct.pack("<I", (len(body) + 4) | kind << 24) + body


def string_package(language, by_id):
    blocks, next_id = b"", 1
    for string_id in sorted({*by_id, LAST_RESERVED_ID}):
        if string_id > next_id:
            blocks += struct.pack("<BH", SKIP_BLOCK, string_id - next_id)
        text = by_id[string_id][language] if string_id in by_id else ""
        blocks += bytes([UCS2_BLOCK]) + (text + "\0").encode("utf-16-le")
        next_id = string_id + 1
    code = language.encode("ascii") + b"\0"
    header_size = 46 + len(code)
    header = struct.pack("<II32xH", header_size, header_size, LANGUAGE_NAME_ID) + code
    return package(STRINGS_PACKAGE, header + blocks + bytes([END_BLOCK]))


def package_list(by_id, glyphs=b""):
    packages = b"".join(string_package(language, by_id) for language in LANGUAGES) + glyphs + package(END_PACKAGE, b"")
    return PACKAGE_LIST_GUID.bytes_le + struct.pack("<I", len(packages) + 20) + packages


# The console's cell, and the glyph records of the simple font package.
CELL_HEIGHT, BASELINE, NARROW, WIDE = 19, 15, 8, 16
WIDE_GLYPH = 0x02
# Coverage at or above this level sets a pixel: the console draws one colour on another, without shades.
INK = 96
WIDE_RANGES = [(0x1100, 0x115F), (0x2E80, 0x303E), (0x3041, 0x33FF), (0x3400, 0x4DBF), (0x4E00, 0x9FFF),
               (0xA000, 0xA4CF), (0xAC00, 0xD7A3), (0xF900, 0xFAFF), (0xFE30, 0xFE4F), (0xFF00, 0xFF60),
               (0xFFE0, 0xFFE6)]


def is_wide(character):
    return any(first <= ord(character) <= last for first, last in WIDE_RANGES)


def glyph_rows(font, character, width):
    """The glyph's rows, one byte for each eight pixels, the leftmost pixel in the high bit."""
    from PIL import Image, ImageDraw

    image = Image.new("L", (width, CELL_HEIGHT), 0)
    left, _, right, _ = font.getbbox(character, anchor="ls")
    ImageDraw.Draw(image).text(((width - (right - left)) // 2 - left, BASELINE), character, font=font, fill=255,
                               anchor="ls")
    rows = []
    for y in range(CELL_HEIGHT):
        row = 0
        for x in range(width):
            row = row << 1 | (image.getpixel((x, y)) >= INK)
        rows.append(row)
    return rows


def console_glyphs(characters, fonts):
    """The simple font package for the characters, each drawn with the first console font of its width that has it
    (within the font's `ranges`, when it names some)."""
    from fontTools.ttLib import TTFont
    from PIL import ImageFont

    loaded = []
    for font in fonts:
        if not font["path"].exists():
            raise BadString(f"{font['path']} is missing: install {font['package']}")
        cmap = set(TTFont(font["path"], lazy=True).getBestCmap())
        if "ranges" in font:
            cmap = {c for c in cmap if any(first <= c <= last for first, last in font["ranges"])}
        loaded.append((cmap, ImageFont.truetype(str(font["path"]), font["size"]), font.get("wide", False)))
    narrow, wide = b"", b""
    for character in sorted(characters):
        wanted = is_wide(character)
        having = [font for cmap, font, for_wide in loaded if ord(character) in cmap and for_wide == wanted]
        if not having:
            raise BadString(f"no console font has U+{ord(character):04X}, which {characters[character]} uses")
        if wanted:
            rows = glyph_rows(having[0], character, WIDE)
            wide += struct.pack("<HB", ord(character), WIDE_GLYPH) + bytes(r >> 8 for r in rows) + bytes(
                r & 0xFF for r in rows) + bytes(3)
        else:
            narrow += struct.pack("<HB", ord(character), 0) + bytes(glyph_rows(having[0], character, NARROW))
    counts = struct.pack("<HH", len(narrow) // 22, len(wide) // 44)
    return package(SIMPLE_FONTS_PACKAGE, counts + narrow + wide)


def header(source, strings):
    ids = "".join(f"inline constexpr StringId {name} = {entry[0]};\n" for name, entry in strings.items())
    preamble = f'// Generated from {source.name}.\n#pragma once\n\n#include "uefi/Types.h"\n\n'
    return f"{preamble}namespace Str {{\n{ids}}}\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--package-list", type=Path, required=True)
    parser.add_argument("--headers", type=Path, required=True)
    parser.add_argument("--font-list", type=Path, help="the font list, which names the console's fonts")
    parser.add_argument("--font-folder", type=Path, help="where the fonts' files lie")
    parser.add_argument("sources", type=Path, nargs="+")
    options = parser.parse_args()
    try:
        sources = {path: read_source(path) for path in options.sources}
        by_id = merge(sources.values())
        glyphs = b""
        if options.font_list:
            fonts = tomllib.loads(options.font_list.read_text(encoding="utf-8"))["console"]
            for font in fonts:
                font["path"] = options.font_folder / font["file"]
            glyphs = console_glyphs(console_characters(options.sources), fonts)
    except BadString as error:
        sys.exit(f"strings: {error}")
    for path, strings in sources.items():
        write_if_changed(options.headers / f"{path.stem}.h", header(path, strings).encode())
    options.package_list.write_bytes(package_list(by_id, glyphs))


if __name__ == "__main__":
    main()
