"""The string and font packers refuse texts that the screens could not show as the English does."""

import json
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
                self.assertIn(refusal, self.pack(entry(english, de_DE=other)) or "")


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
