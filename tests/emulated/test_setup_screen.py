"""Setup on the real firmware: it opens at the display's size when there is nothing to boot, and its function keys
answer."""

import time

import pytest

from board import Board


def is_setup_background(screen) -> bool:
    # The theme's background is a dark teal, darker than the POST logo's surroundings are bright.
    red, green, blue = screen.pixel(screen.width // 8, screen.height // 2)
    return 0 < green < 90 and red < green and blue >= red


def is_easy_page(screen) -> bool:
    # The copper rule under the easy page's header band, between its logo and its buttons; a screen without a
    # layout of its own shows the 1024 x 768 page at its top left.
    width, height = (1920, 1080) if screen.width == 1920 else (1024, 768)
    red, green, blue = screen.pixel(width // 2 - 40, int(height * 0.049 + 0.5))
    return red > 100 and red > green + 30 and blue < 60


def empty_system_disk(machine_folder):
    """The machine's folder with an empty system disk: nothing boots, so the machine opens setup by itself."""
    machine_folder.mkdir(parents=True, exist_ok=True)
    (machine_folder / "system.img").write_bytes(bytes(4 << 20))


def open_setup_pages(machine):
    """A started machine, once POST hands over: setup's advanced pages, on the tab it opens on."""
    machine.wait_for_hand_over(1)
    enter_setup(machine)
    time.sleep(1)


def open_easy_page(machine):
    """A started machine, once POST hands over: the easy page that setup opens on, drawn whole."""
    machine.wait_for_hand_over(1)
    page = enter_easy_mode(machine)
    time.sleep(2)
    return page


def enter_easy_mode(machine):
    """The stock firmware gives POST no time for DEL; a machine with nothing to boot opens setup by itself, on the
    easy page."""
    return machine.wait_for_screen(is_easy_page, 180, "the easy page")


def enter_setup(machine):
    """Setup's advanced pages: F6 from the easy page that setup opens on."""
    enter_easy_mode(machine)
    machine.press("f6")
    return machine.wait_for_screen(is_setup_background, 60, "the setup screen")


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_del_opens_setup_and_its_keys_answer(machine_folder, screenshots, width, height):
    # A system disk without a file system: its boot option fails, and with it the boot order.
    empty_system_disk(machine_folder)
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_hand_over(1)
        screen = enter_setup(machine)
        assert (screen.width, screen.height) == (width, height)
        time.sleep(1)
        machine.screenshot(screenshots / f"setup-{width}x{height}.png")

        # F1 shows the key help in a box over the page; Enter closes it and the page is back.
        before = machine.screen()
        machine.press("f1")
        box = machine.wait_for_screen(lambda shown: shown.pixel(width // 2, height // 2) !=
                                      before.pixel(width // 2, height // 2), 20, "the help box")
        machine.screenshot(screenshots / f"setup-{width}x{height}-help.png")
        machine.press("ret")
        machine.wait_for_screen(lambda shown: shown.pixel(width // 2, height // 2) ==
                                before.pixel(width // 2, height // 2), 20, "the page again")

        # F10 asks, Enter saves, and the machine resets cold.
        resets = machine.resets()
        machine.press("f10")
        machine.wait_for_screen(lambda shown: shown.pixel(width // 2, height // 2) !=
                                before.pixel(width // 2, height // 2), 20, "the save question")
        machine.screenshot(screenshots / f"setup-{width}x{height}-save.png")
        machine.press("ret")
        machine.wait_for_reset(resets)
        assert box.width == width


def test_a_display_smaller_than_the_screen_pans_over_setup(machine_folder, screenshots):
    empty_system_disk(machine_folder)
    with Board(machine_folder, (800, 600)) as machine:
        open_setup_pages(machine)
        left = machine.screen()
        assert (left.width, left.height) == (800, 600)
        machine.screenshot(screenshots / "setup-800x600.png")

        # The tablet spans the display, which shows a window of the 1024 x 768 screen: near its far corner the view
        # jumps to the screen's right and bottom part, where the clock is, and back at its near corner it returns.
        machine.move_pointer(799, 599)
        machine.wait_for_screen(lambda shown: shown.rgb != left.rgb and is_setup_background(shown), 20,
                                         "the view of the screen's far corner")
        time.sleep(1)
        machine.screenshot(screenshots / "setup-800x600-panned.png")
        machine.move_pointer(0, 0)
        machine.wait_for_screen(lambda shown: shown.pixel(400, 20) == left.pixel(400, 20), 20, "the view back")
