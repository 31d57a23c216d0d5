"""The POST screen on the emulated machine: the board's logo where a logo stands, described to the system that boots
in a boot graphics table, the text POST screen on TAB, and an animated logo that runs until setup is asked for."""

import re
import time

import pytest
from PIL import Image, ImageChops

from board import BUILD, Board

LOGO = BUILD / "board-data" / "post-logo.png"
TABLE_LINE = r"^os-loader: boot graphics table: (.*)$"


def logo_at(screen, x: int, y: int) -> bool:
    """Whether the screen shows the board's logo with its top-left corner at (x, y)."""
    logo = Image.open(LOGO).convert("RGB")
    shown = Image.frombytes("RGB", (screen.width, screen.height), screen.rgb).crop((x, y, x + logo.width,
                                                                                    y + logo.height))
    return ImageChops.difference(shown, logo).getbbox() is None


def test_the_logo_stands_on_the_golden_line_and_the_booted_system_finds_it_in_one_table(machine_folder,
                                                                                         screenshots):
    # At 1024x768 a 400x100 logo stands at (312, 243): 768 x 0.382 = 293, less half its height.
    for (width, height), (x, y) in (((1024, 768), (312, 243)), ((1920, 1080), (760, 362))):
        with Board(machine_folder, resolution=(width, height)) as machine:
            machine.wait_for_screen(lambda screen: screen.width == width and logo_at(screen, x, y),
                                    what=f"the logo at ({x}, {y})")
            machine.screenshot(screenshots / f"post-logo-{width}x{height}.png")
            machine.wait_for_log(r"^os-loader: boot graphics tables: \d+$")
            tables = re.findall(TABLE_LINE, machine.log(), re.MULTILINE)
        assert tables == [f"checksum right, status 1, at {x},{y}, picture on the screen"], tables


def test_tab_shows_the_text_post_screen_with_the_sign_on_and_the_banner(machine_folder, screenshots):
    with Board(machine_folder) as machine:
        machine.wait_for_screen(lambda screen: logo_at(screen, 312, 243), what="the logo")
        machine.press("tab")
        machine.wait_for_screen(lambda screen: not logo_at(screen, 312, 243), what="the logo to go")
        # The text console is mirrored on the serial port.
        serial = lambda: machine.state.serial_log.read_text(errors="replace")  # noqa: E731
        deadline = time.monotonic() + 30
        while "Press F11 for Boot Menu." not in serial() and time.monotonic() < deadline:
            time.sleep(0.1)
        machine.screenshot(screenshots / "post-text-screen-1024x768.png")
        text = serial()
    assert "Torvex reference board, setup 2.17.1249, (C) 2018 Torvex" in text
    assert "Torvex TX-1 Reference UEFI P1.20" in text
    assert "Press F2 or DEL to run Setup." in text and "Press F11 for Boot Menu." in text


# The text console draws Latin letters only; the hint comes in the platform's language all the same, with the glyphs
# that the driver's string package adds. The serial mirror of the console keeps only the low byte of each character
# that is not ASCII, so there the hint's keys stand among other bytes, and the English hint is not there.
@pytest.mark.parametrize("language, width, height", [("de-DE", 1024, 768), ("ru-RU", 1920, 1080),
                                                     ("ja-JP", 1024, 768)])
def test_the_text_post_screen_gives_the_hint_in_the_platforms_language(machine_folder, screenshots, language, width,
                                                                       height):
    with Board(machine_folder, resolution=(width, height), conditions=(f"language={language}",)) as machine:
        logo = (width - 400) // 2, height * 382 // 1000 - 50
        machine.wait_for_screen(lambda screen: screen.width == width and logo_at(screen, *logo), what="the logo")
        machine.press("tab")
        machine.wait_for_screen(lambda screen: not logo_at(screen, *logo), what="the logo to go")
        serial = lambda: machine.state.serial_log.read_text(errors="replace")  # noqa: E731
        hint = re.compile(r"Reference UEFI P1\.20\s+(?:\x1b\[[0-9;]*H)?([^\x1b\r\n]*F2[^\x1b\r\n]*)")
        deadline = time.monotonic() + 30
        while not hint.search(serial()) and time.monotonic() < deadline:
            time.sleep(0.1)
        time.sleep(1)
        machine.screenshot(screenshots / f"post-text-screen-{language}-{width}x{height}.png")
        found = hint.search(serial())
    assert found, "the hint line"
    assert "DEL" in found.group(1) or "ENTF" in found.group(1), found.group(1)
    assert "Press F2 or DEL to run Setup." not in found.group(1), "the hint fell back to English"


def test_an_animated_logo_runs_until_delete_is_pressed(machine_folder, screenshots):
    area = (312, 243, 712, 343)

    def logo_area(screen):
        return Image.frombytes("RGB", (screen.width, screen.height), screen.rgb).crop(area)

    with Board(machine_folder, image=BUILD / "board-animated-logo.efi") as machine:
        first = logo_area(machine.wait_for_screen(lambda screen: logo_area(screen).getbbox() is not None,
                                                  what="the animated logo"))
        machine.wait_for_screen(lambda screen: ImageChops.difference(logo_area(screen), first).getbbox() is not None,
                                timeout=10, what="the next frame")
        machine.screenshot(screenshots / "post-animated-logo-1024x768.png")
        machine.press("delete")
        # The animation stops and the logo screen gives way to setup: what stands there then stays, frame or not.
        still = []

        def settled(screen):
            still.append(logo_area(screen))
            return len(still) >= 6 and all(ImageChops.difference(still[-6], later).getbbox() is None
                                           for later in still[-5:])

        machine.wait_for_screen(settled, timeout=30, what="the animation to stop")
        assert ImageChops.difference(still[-1], first).getbbox() is not None, "the logo is gone"


def test_f11_shows_the_boot_menu_window_and_boots_the_choice(machine_folder, screenshots):
    for width, height in ((1024, 768), (1920, 1080)):
        with Board(machine_folder, resolution=(width, height)) as machine:
            machine.wait_for_screen(lambda screen: screen.width == width and screen.colours() - {(0, 0, 0)},
                                    what="the logo")
            machine.press("f11")

            def window_shown(screen):
                # The window's panel stands in the middle of the screen, where the logo was not.
                return screen.pixel(width // 2, height // 2) != (0, 0, 0) and screen.pixel(width // 2,
                                                                                            height // 2 + 40) != (0, 0, 0)

            machine.wait_for_screen(window_shown, what="the boot menu's window")
            machine.screenshot(screenshots / f"post-boot-menu-{width}x{height}.png")
            machine.press("ret")
            machine.wait_for_log(r"^os-loader: the system disk was booted$")
