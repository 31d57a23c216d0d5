"""The theme's renderer: the QR code that the build made reads back as the support address, with a reader of its own,
and a manifest that does not match the header of GUIDs is refused."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

RENDERER = Path(__file__).resolve().parents[2] / "imaging" / "render_theme.py"
BUILT_QR, ADDRESS = None, None

HEADER = """
inline constexpr Guid ThemeQrCode = "94BE4A0E-1292-44F6-9D0C-85F64E6D0FED"_guid;
namespace Small {
inline constexpr Guid Dot = "0A3A1D6C-1D1B-4C6B-8C50-6A2A7E0E0C11"_guid;
inline constexpr std::array<Guid, 2> Pair = {
    "0A3A1D6C-1D1B-4C6B-8C50-6A2A7E0E0C12"_guid, "0A3A1D6C-1D1B-4C6B-8C50-6A2A7E0E0C13"_guid,
};
}  // namespace Small
"""

MANIFEST = """
[layout.small]
namespace = "Small"

[image.Dot]
drawing = "dot.svg"
glyph = "dot"
size = { small = [6, 4] }

[image.Pair]
drawing = "dot.svg"
glyph = ["dot", "dot"]
state = "focused"
size = { small = [3, 3] }

[image.ThemeQrCode]
qr = true
size = [81, 81]
"""

DRAWING = '<svg xmlns="http://www.w3.org/2000/svg" width="6" height="4"><rect data-glyph="dot" width="100%" height="100%"/></svg>'


class RenderTheme(unittest.TestCase):
    def render(self, manifest=MANIFEST, header=HEADER):
        """The volume manifest that the renderer wrote, or its message when it refused."""
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            (folder / "theme.toml").write_text(manifest)
            (folder / "ThemeImages.h").write_text(header)
            (folder / "dot.svg").write_text(DRAWING)
            arguments = ["--manifest", folder / "theme.toml", "--guids", folder / "ThemeImages.h"]
            arguments += ["--qr-address", "https://torvex.example/", "--build-folder", folder]
            arguments += ["--volume-files", folder / "files.toml", "--image-list", folder / "list.h"]
            renderer = subprocess.run([sys.executable, RENDERER, *arguments], capture_output=True, text=True)
            if renderer.returncode != 0:
                return renderer.stderr
            return (folder / "files.toml").read_text()

    def test_each_guid_of_the_header_gets_a_file(self):
        files = self.render()
        for guid in ("94BE4A0E", "0A3A1D6C-1D1B-4C6B-8C50-6A2A7E0E0C11", "0C12", "0C13"):
            self.assertIn(guid, files)
        self.assertIn('built = "theme/small/Pair-1.png"', files)

    def test_refuses_a_manifest_that_does_not_match_the_header(self):
        cases = {
            "an image the header does not declare": MANIFEST + '[image.Extra]\ndrawing = "dot.svg"\nsize = [1, 1]\n',
            "a GUID without an image": MANIFEST.replace("[image.Dot]", "[image.Spot]"),
            "a glyph the drawing lacks": MANIFEST.replace('glyph = "dot"', 'glyph = "star"'),
            "too few glyphs for an array": MANIFEST.replace('["dot", "dot"]', '["dot"]'),
            "an unknown state": MANIFEST.replace('"focused"', '"pressed"'),
            "a layout without its size": MANIFEST.replace("size = { small = [6, 4] }", "size = { large = [6, 4] }"),
            "a margin with no room inside": MANIFEST.replace("size = { small = [6, 4] }",
                                                             "size = { small = [6, 4] }\nmargin = [2, 3, 2, 3]"),
        }
        for case, manifest in cases.items():
            with self.subTest(case):
                self.assertRegex(self.render(manifest), r"^theme: ")

    def test_built_qr_code_reads_as_the_support_address(self):
        if BUILT_QR is None:
            self.skipTest("run by the build, which names its QR code")
        reader = subprocess.run(["zbarimg", "--raw", "-q", BUILT_QR], capture_output=True, text=True, check=True)
        self.assertEqual(reader.stdout.strip(), ADDRESS)


if __name__ == "__main__":
    if len(sys.argv) == 3:
        BUILT_QR, ADDRESS = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
