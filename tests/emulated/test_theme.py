"""The theme on the real firmware's screen: theme-check.efi opens the setup screen with the images of the build's
volume, and what shows is compared with the images that the build rendered."""

import pytest
from PIL import Image

from board import BUILD, Board

THEME_CHECK = BUILD / "theme-check.efi"

# Where each layout puts the logo and the help panel.
LAYOUTS = {
    (1024, 768): ("1024", (421, 14), (698, 191)),
    (1920, 1080): ("1920", (838, 18), (1332, 293)),
}


def rendered(layout, name):
    return Image.open(BUILD / "theme" / layout / f"{name}.png").convert("RGBA")


def close(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


@pytest.mark.parametrize("width, height", LAYOUTS)
def test_the_screen_shows_the_themes_background_logo_and_help_panel(machine_folder, screenshots, width, height):
    layout, logo, panel = LAYOUTS[(width, height)]
    with Board(machine_folder, (width, height), image=THEME_CHECK) as machine:
        machine.wait_for_log(rf"^theme: shown {width}x{height} strip EFI_SUCCESS help EFI_SUCCESS$")
        screen = machine.wait_for_screen(lambda screen: screen.pixel(width // 4, height // 2) != (0, 0, 0),
                                         what="the background")
        machine.screenshot(screenshots / f"theme-{width}x{height}.png")

        background = rendered(layout, "Background")
        for x, y in ((width // 4, height // 2), (width // 2, height * 3 // 4), (10, 10)):
            assert close(screen.pixel(x, y), background.getpixel((x, y))[:3]), (x, y)

        # The logo's name is light on the dark band; the help panel's glass sets it apart from the background.
        mark = rendered(layout, "FirstOverlay")
        brightest = max((mark.getpixel((x, y)) for x in range(mark.width) for y in range(mark.height)), key=sum)
        assert any(close(screen.pixel(logo[0] + x, logo[1] + y), brightest[:3], 40)
                   for x in range(mark.width) for y in range(mark.height))
        inside = (panel[0] + 40, panel[1] + 200)
        assert not close(screen.pixel(*inside), background.getpixel(inside)[:3])
