"""The pages of setup on the real firmware: the focus moves with the keys, Home and End reach the ends of the list,
and a submenu row opens its page, which Esc leaves for its parent."""

import time

import pytest

from board import Board
from test_setup_screen import empty_system_disk, enter_setup, open_setup_pages


def list_pixels(screen):
    """The control list's part of the screen: the clock and the header beside it change by themselves."""
    return [screen.pixel(x, y) for y in range(screen.height // 5, screen.height * 17 // 20, 3)
            for x in range(0, screen.width * 13 // 20, 3)]


def open_tools_tab(machine):
    """From the page that setup opens with (Tuning) to the Tools tab, two tabs on: each key once the page before it
    stands."""
    enter_setup(machine)
    time.sleep(2)
    for _ in range(2):
        before = list_pixels(machine.screen())
        machine.press("right")
        machine.wait_for_screen(lambda shown: list_pixels(shown) != before, 20, "the next tab's page")
        time.sleep(1)


def changed(machine, before, what):
    earlier = list_pixels(before)
    return machine.wait_for_screen(lambda shown: list_pixels(shown) != earlier, 20, what)


def back_to(machine, before, what):
    earlier = list_pixels(before)
    return machine.wait_for_screen(lambda shown: list_pixels(shown) == earlier, 20, what)


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_focus_moves_and_a_submenu_opens_its_page(machine_folder, screenshots, width, height):
    empty_system_disk(machine_folder)
    with Board(machine_folder, (width, height)) as machine:
        open_setup_pages(machine)
        page = machine.screen()

        machine.press("down")
        focused = changed(machine, page, "the focus on the next row")
        machine.press("up")
        back_to(machine, page, "the focus back on the first row")

        machine.press("right")
        advanced = changed(machine, focused, "the next tab's page")
        time.sleep(1)
        advanced = machine.screen()
        machine.screenshot(screenshots / f"setup-pages-{width}x{height}-advanced.png")
        machine.press("end")
        end = changed(machine, advanced, "the end of the list")
        time.sleep(1)
        machine.screenshot(screenshots / f"setup-pages-{width}x{height}-end.png")
        machine.press("home")
        changed(machine, end, "the top of the list again")

        # Advanced starts with a submenu row: it opens its page, and Esc leaves that for the page it came from.
        machine.press("ret")
        changed(machine, advanced, "the submenu's page")
        time.sleep(1)
        machine.screenshot(screenshots / f"setup-pages-{width}x{height}-nested.png")
        machine.press("esc")
        back_to(machine, advanced, "the parent page as it was")
