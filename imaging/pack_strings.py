"""Turns the texts of assets/strings into an HII package list and one C++ header of ids for each source file."""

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

STRINGS_PACKAGE, END_PACKAGE = 0x04, 0xDF
END_BLOCK, UCS2_BLOCK, SKIP_BLOCK = 0x00, 0x14, 0x21
# As the driver's formatter reads a directive: padding, flags that it skips, a width, `l`, and whatever character
# follows, which it takes as the letter even when it prints it as itself.
DIRECTIVE = re.compile(r"%0?[-+ \t]*(?:\*|\d+)?l?(?:.|$)", re.DOTALL)


class BadString(Exception):
    pass


def translations(name, entry):
    """The text in each language. `all` stands for every language that has no text of its own."""
    if unknown := set(entry) - {"id", "all", *LANGUAGES}:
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
    return {name: (entry["id"], translations(name, entry)) for name, entry in entries.items()}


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


def package_list(by_id):
    packages = b"".join(string_package(language, by_id) for language in LANGUAGES) + package(END_PACKAGE, b"")
    return PACKAGE_LIST_GUID.bytes_le + struct.pack("<I", len(packages) + 20) + packages


def header(source, strings):
    ids = "".join(f"inline constexpr StringId {name} = {entry[0]};\n" for name, entry in strings.items())
    preamble = f'// Generated from {source.name}.\n#pragma once\n\n#include "uefi/Types.h"\n\n'
    return f"{preamble}namespace Str {{\n{ids}}}\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--package-list", type=Path, required=True)
    parser.add_argument("--headers", type=Path, required=True)
    parser.add_argument("sources", type=Path, nargs="+")
    options = parser.parse_args()
    try:
        sources = {path: read_source(path) for path in options.sources}
        by_id = merge(sources.values())
    except BadString as error:
        sys.exit(f"strings: {error}")
    for path, strings in sources.items():
        write_if_changed(options.headers / f"{path.stem}.h", header(path, strings).encode())
    options.package_list.write_bytes(package_list(by_id))


if __name__ == "__main__":
    main()
