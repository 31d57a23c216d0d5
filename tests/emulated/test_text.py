"""Text on the real firmware: text-check.efi draws a line in each of the eight languages, with the font package that
the build made, on the setup screen at the display's size."""

import pytest

from board import BUILD, Board

TEXT_CHECK = BUILD / "text-check.efi"
BACKGROUND = (0x10, 0x1C, 0x24)


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_every_language_shows_its_line(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height), image=TEXT_CHECK) as machine:
        found = machine.wait_for_log(r"^text: lines (\d+) pitch (\d+) size (\d+) missing (\d+)$")
        lines, pitch, size = int(found[1]), int(found[2]), int(found[3])
        assert int(found[4]) == 0, "characters without a glyph"
        machine.wait_for_log(r"^text: drawn$")
        screen = machine.wait_for_screen(lambda screen: screen.pixel(2, 2) == BACKGROUND, what="the background")
        machine.screenshot(screenshots / f"text-{width}x{height}.png")
        # Each language's line has light pixels of glyphs, past its label too.
        for line in range(lines):
            top = pitch * (line + 1)
            lit = [x for x in range(40, width // 2) for y in range(top, top + pitch)
                   if min(screen.pixel(x, y)) > 0xC0]
            assert lit, f"line {line} shows nothing"
            assert max(lit) - 40 > 8 * size, f"line {line} shows only its label"
