"""The easy page's tiles on the real firmware: the tools grid opens over the page, starts the fan page and shows again
as it was after it, Esc closes it, the language list opens and closes, and a boot option floats while it is dragged."""

import time

import pytest

from board import Board
from test_setup_mouse import band
from test_setup_screen import empty_system_disk, enter_easy_mode, open_easy_page

# Where the tools tile and the language button are, by layout, on this board, which offers CPU EZ OC.
TOOLS = {(1024, 768): (879, 681), (1920, 1080): (1633, 964)}
LANGUAGE = {(1024, 768): (783, 22), (1920, 1080): (1455, 28)}


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_tools_grid_and_the_language_list_open_over_the_page(machine_folder, screenshots, width, height):
    empty_system_disk(machine_folder)
    with Board(machine_folder, (width, height)) as machine:
        page = open_easy_page(machine)

        x, y = TOOLS[(width, height)]
        machine.click(x, y)
        grid = machine.wait_for_screen(lambda shown: shown.pixel(width // 4, height // 4) !=
                                       page.pixel(width // 4, height // 4), 20, "the tools grid")
        time.sleep(1)
        machine.screenshot(screenshots / f"easy-tiles-{width}x{height}-tools.png")
        machine.press("right")
        time.sleep(1)
        machine.screenshot(screenshots / f"easy-tiles-{width}x{height}-tools-right.png")
        # FAN-Vorda Tuning, in the lower right cell, opens its page over the grid; Esc leaves it, and the grid shows
        # again as it was.
        machine.press("down")
        time.sleep(1)
        grid = machine.settle()
        machine.press("ret")
        machine.wait_for_screen(lambda shown: shown.pixel(width // 2, height // 2) !=
                                grid.pixel(width // 2, height // 2), 20, "the fan page")
        time.sleep(1.5)
        machine.screenshot(screenshots / f"easy-tiles-{width}x{height}-fans.png")
        machine.press("esc")
        # The fan page took the pointer to its focus: back where it was, the screen is the grid's as before.
        time.sleep(1)
        machine.move_pointer(x, y)
        machine.wait_for_screen(lambda shown: shown.rgb == grid.rgb, 20, "the grid as before the fan page")
        machine.screenshot(screenshots / f"easy-tiles-{width}x{height}-tools-back.png")
        machine.press("esc")
        machine.wait_for_screen(lambda shown: shown.pixel(width // 4, height // 4) ==
                                page.pixel(width // 4, height // 4), 20, "the page again")

        x, y = LANGUAGE[(width, height)]
        machine.click(x, y)
        machine.wait_for_screen(lambda shown: shown.pixel(width // 4, height // 4) !=
                                page.pixel(width // 4, height // 4), 20, "the language list")
        time.sleep(1)
        machine.screenshot(screenshots / f"easy-tiles-{width}x{height}-language.png")
        machine.press("esc")
        time.sleep(2)
        machine.screenshot(screenshots / f"easy-tiles-{width}x{height}-after.png")
        assert grid.width == width


# The boot priority tile, by layout.
BOOT_PRIORITY = {(1024, 768): (879, 400), (1920, 1080): (1633, 560)}
# The middle of its first option.
FIRST_OPTION = {(1024, 768): (860, 270), (1920, 1080): (1600, 360)}


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_boot_priority_tile_lists_the_system_disk(machine_folder, screenshots, width, height):
    # The machine's own system disk: DEL at POST keeps it from booting.
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_hand_over(1)
        machine.press("delete")
        page = enter_easy_mode(machine)
        time.sleep(2)
        x, y = BOOT_PRIORITY[(width, height)]
        machine.click(x, y)
        machine.wait_for_screen(lambda shown: shown.pixel(x, y) != page.pixel(x, y), 20, "the focused tile")
        time.sleep(1)
        machine.screenshot(screenshots / f"easy-tiles-{width}x{height}-boot-priority.png")

        # Held and moved a little, the option floats over the list with its shadow; let go, it is back in its row.
        ox, oy = FIRST_OPTION[(width, height)]
        focused = machine.screen()
        machine.move_pointer(ox, oy)
        time.sleep(0.5)
        machine.qmp.execute("input-send-event", events=[{"type": "btn", "data": {"down": True, "button": "left"}}])
        time.sleep(0.5)
        machine.move_pointer(ox, oy + 6)
        time.sleep(1)
        dragged = machine.screen()
        machine.screenshot(screenshots / f"easy-tiles-{width}x{height}-boot-priority-drag.png")
        # The option's row right of the pointer: the page's live readings change by themselves.
        def option(screen):
            return band(screen, 0.86, (oy - 20) / height, 0.98, (oy + 20) / height)
        assert option(dragged) != option(focused), "no option floats over the list"
        machine.qmp.execute("input-send-event", events=[{"type": "btn", "data": {"down": False, "button": "left"}}])
        time.sleep(1)
        dropped = machine.settle()
        machine.screenshot(screenshots / f"easy-tiles-{width}x{height}-boot-priority-dropped.png")
        assert option(dropped) == option(focused), "the option is not back in its row"
