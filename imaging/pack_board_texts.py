"""Turns the texts of the reference board's forms into a C++ header: each English text with its translations, in
the languages of setup, for the board's string packages. The board's forms are written in English; a text that
the table lacks stays English in every language."""

import argparse
import sys
import tomllib
from pathlib import Path

from build_files import write_if_changed
from pack_strings import LANGUAGES, BadString, translations


def literal(text):
    escaped = "".join(c if c.isprintable() and c not in '\\"' else f"\\u{ord(c):04x}" for c in text)
    return f'u"{escaped}"'


def header(entries):
    seen = set()
    rows = []
    for name, entry in entries.items():
        texts = translations(name, {"id": 0, **entry})
        if texts["en-US"] in seen:
            raise BadString(f"{name}: the English text {texts['en-US']!r} is there twice")
        seen.add(texts["en-US"])
        rows.append("    {" + literal(texts["en-US"]) + ", {" +
                    ", ".join(literal(texts[language]) for language in LANGUAGES[1:]) + "}},")
    languages = ", ".join(f'"{language}"' for language in LANGUAGES)
    return "\n".join([
        "// Generated from the board's form texts; do not edit.",
        "#pragma once",
        "",
        "#include <array>",
        "#include <string_view>",
        "",
        "struct BoardFormText {",
        "    std::u16string_view english;",
        f"    std::array<std::u16string_view, {len(LANGUAGES) - 1}> translations;  // In the order of the languages.",
        "};",
        "",
        f"inline constexpr std::string_view BoardFormLanguages[] = {{{languages}}};",
        "",
        "inline constexpr BoardFormText BoardFormTexts[] = {",
        *rows,
        "};",
        "",
    ]).encode("utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("source", type=Path)
    parser.add_argument("output", type=Path)
    arguments = parser.parse_args()
    try:
        write_if_changed(arguments.output, header(tomllib.loads(arguments.source.read_text(encoding="utf-8"))))
    except (BadString, tomllib.TOMLDecodeError) as error:
        sys.exit(f"{arguments.source}: {error}")


if __name__ == "__main__":
    main()
