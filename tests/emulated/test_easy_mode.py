"""The easy page on the real firmware: setup opens on it, F6 switches to the advanced pages and back, and it fills
the screen at both layouts and at a resolution that has no layout of its own; the hardware monitor follows the
board's sensors without input."""

import time

import pytest

from board import Board
from test_setup_screen import empty_system_disk, is_easy_page, is_setup_background, open_easy_page


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080), (1280, 1024)])
def test_setup_opens_on_the_easy_page_and_f6_switches_both_ways(machine_folder, screenshots, width, height):
    empty_system_disk(machine_folder)
    with Board(machine_folder, (width, height)) as machine:
        open_easy_page(machine)
        machine.screenshot(screenshots / f"easy-{width}x{height}.png")

        machine.press("f6")
        machine.wait_for_screen(is_setup_background, 30, "the advanced pages")
        time.sleep(1)
        machine.screenshot(screenshots / f"easy-{width}x{height}-advanced.png")
        machine.press("f6")
        shown = machine.wait_for_screen(is_easy_page, 30, "the easy page again")
        assert (shown.width, shown.height) == (width, height)

# The hardware monitor's values, right of its icons, by layout.
MONITOR_VALUES = {(1024, 768): (930, 55, 1005, 165), (1920, 1080): (1740, 75, 1890, 230)}


def region(screen, box) -> bytes:
    left, top, right, bottom = box
    row = screen.width * 3
    return b"".join(screen.rgb[y * row + left * 3:y * row + right * 3] for y in range(top, bottom))


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_hardware_monitor_follows_its_sensors_without_input(machine_folder, screenshots, width, height):
    # The board's sensors move a little every second; one of the three readings changes each time.
    empty_system_disk(machine_folder)
    with Board(machine_folder, (width, height)) as machine:
        open_easy_page(machine)
        box = MONITOR_VALUES[(width, height)]
        before = region(machine.screen(), box)
        machine.wait_for_screen(lambda shown: region(shown, box) != before, 3, "a new reading")
        machine.screenshot(screenshots / f"easy-{width}x{height}-monitor.png")
