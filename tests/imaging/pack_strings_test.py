"""The string and font packers refuse texts that the screens could not show as the English does."""

import json
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

IMAGING = Path(__file__).resolve().parents[2] / "imaging"
LANGUAGES = ["en-US", "es-ES", "de-DE", "ru-RU", "ko-KR", "ja-JP", "zh-chs", "zh-cht"]
FONT_FOLDER = Path(sys.argv[1]) if len(sys.argv) > 1 else Path("/usr/share/fonts")


def entry(english, **others):
    """A string source of one text, `english` in every language but those given."""
    texts = {language: others.get(language.replace("-", "_"), english) for language in LANGUAGES}
    lines = "".join(f'"{language}" = {json.dumps(text, ensure_ascii=False)}\n' for language, text in texts.items() if text)
    return f"[Text]\nid = 800\n{lines}"


def run(program, *arguments):
    """The message of a packer that refused, or None."""
    packer = subprocess.run([sys.executable, IMAGING / program, *arguments], capture_output=True, text=True)
    return packer.stderr if packer.returncode != 0 else None


class PackStrings(unittest.TestCase):
    def pack(self, source):
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            (folder / "Texts.toml").write_text(source, encoding="utf-8")
            arguments = ["--package-list", folder / "strings.hii", "--headers", folder, folder / "Texts.toml"]
            return run("pack_strings.py", *arguments)

    def test_texts_that_print_as_the_english_does_are_packed(self):
        for english, other in [
            ("%d of %d", "%d von %d"),
            ("%-8s: %08lX", "%-8s : %08lX"),
            ("100%% done", "100%% fertig"),
            ("Size %*d", "Größe %*d"),
        ]:
            with self.subTest(english=english):
                self.assertIsNone(self.pack(entry(english, de_DE=other)))

    def test_a_missing_translation_or_differing_directives_are_refused(self):
        for english, other, refusal in [
            ("Retry", None, "no de-DE text"),
            ("%d of %d", "%d von", "format directives"),
            ("%d of %s", "%s von %d", "format directives"),
            ("%-5d", "%-5s", "format directives"),
            ("%lx", "%x", "format directives"),
            ("%*d", "%d", "format directives"),
            ("100%% done", "100% fertig", "format directives"),
        ]:
            with self.subTest(english=english, other=other):
                said = self.pack(entry(english, de_DE=other)) or ""
                self.assertIn(refusal, said)
                self.assertIn("Texts.toml", said, "the refusal names the file")


CONSOLE_FONTS = (
    '[[console]]\nname = "DejaVu Sans Mono"\npackage = "fonts-dejavu-core"\n'
    'file = "truetype/dejavu/DejaVuSansMono.ttf"\nsize = 14\n'
)
WIDE_CONSOLE_FONT = (
    '[[console]]\nname = "Nanum Gothic"\npackage = "fonts-nanum"\nfile = "truetype/nanum/NanumGothic.ttf"\n'
    'size = 16\nwide = true\n'
)


def simple_font_package(package_list):
    """{character: (width, rows)} of the list's simple font package."""
    glyphs, at = {}, 20
    while at < len(package_list):
        (head,) = struct.unpack_from("<I", package_list, at)
        if head >> 24 == 0x07:
            narrow, wide = struct.unpack_from("<HH", package_list, at + 4)
            record = at + 8
            for _ in range(narrow):
                glyphs[chr(struct.unpack_from("<H", package_list, record)[0])] = (8, package_list[record + 3:record + 22])
                record += 22
            for _ in range(wide):
                glyphs[chr(struct.unpack_from("<H", package_list, record)[0])] = (16, package_list[record + 3:record + 41])
                record += 44
        at += head & 0xFFFFFF
    return glyphs


class PackConsoleGlyphs(unittest.TestCase):
    def pack(self, source, fonts):
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            (folder / "Texts.toml").write_text(source, encoding="utf-8")
            (folder / "fonts.toml").write_text(fonts)
            refusal = run("pack_strings.py", "--package-list", folder / "strings.hii", "--headers", folder,
                          "--font-list", folder / "fonts.toml", "--font-folder", FONT_FOLDER, folder / "Texts.toml")
            return refusal, (folder / "strings.hii").read_bytes() if refusal is None else b""

    def test_a_console_text_brings_a_glyph_of_its_width_for_each_letter_beyond_latin_1(self):
        source = entry("Reboot", ru_RU="Перезагрузка", ko_KR="재부팅", de_DE="Neu starten, öffnen").replace(
            "id = 800\n", "id = 800\nconsole = true\n")
        refusal, package_list = self.pack(source, CONSOLE_FONTS + WIDE_CONSOLE_FONT)
        self.assertIsNone(refusal)
        glyphs = simple_font_package(package_list)
        self.assertEqual(set(glyphs), set("Перезагрузка재부팅"), "neither ASCII nor Latin-1, which the firmware has")
        self.assertEqual({glyphs[c][0] for c in "Перзагук"}, {8})
        self.assertEqual({glyphs[c][0] for c in "재부팅"}, {16})
        self.assertTrue(all(any(glyph[1]) for glyph in glyphs.values()), "every glyph has ink")
        # A text that the console does not show brings none.
        refusal, package_list = self.pack(entry("Reboot", ru_RU="Перезагрузка"), CONSOLE_FONTS)
        self.assertEqual(simple_font_package(package_list), {})

    def test_a_console_letter_that_no_console_font_of_its_width_has_is_refused(self):
        source = entry("Reboot", ko_KR="재부팅").replace("id = 800\n", "id = 800\nconsole = true\n")
        refusal, _ = self.pack(source, CONSOLE_FONTS)
        self.assertIn("no console font has U+BD80", refusal or "")


class PackFonts(unittest.TestCase):
    def test_a_character_that_no_font_has_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            (folder / "fonts.toml").write_text(
                '[[font]]\nname = "Noto Sans Display"\npackage = "fonts-noto-core"\n'
                'file = "truetype/noto/NotoSansDisplay-Regular.ttf"\n'
            )
            (folder / "Texts.toml").write_text(entry("Save", ko_KR="저장"), encoding="utf-8")
            refusal = run("pack_fonts.py", "--list", folder / "fonts.toml", "--font-folder", FONT_FOLDER,
                          folder / "fonts.bin", folder / "Texts.toml")
            self.assertIn("no font has U+C7A5", refusal or "")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
