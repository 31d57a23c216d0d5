"""The system browser on the real firmware, started from the Tools tab: the board picture in its window, the
description of what lies under the pointer, the rear panel enlarged, and a USB keyboard that is plugged in while
the browser is open."""

import time

import pytest

from board import Board
from test_setup_screen import empty_system_disk, open_setup_pages

BOARD_WIDTH, BOARD_HEIGHT = 620, 470
REAR_WIDTH, REAR_HEIGHT = 610, 175


def description(screen, origin):
    """The rows under the board picture where the description lines are drawn."""
    x, y = origin
    return [screen.pixel(px, py) for py in range(y + BOARD_HEIGHT + 30, min(screen.height, y + BOARD_HEIGHT + 110), 2)
            for px in range(x + 20, min(screen.width, x + BOARD_WIDTH + 200), 3)]


def hover(machine, origin, point, what):
    before = description(machine.screen(), origin)
    machine.move_pointer(origin[0] + point[0], origin[1] + point[1])
    machine.wait_for_screen(lambda shown: description(shown, origin) != before, 20, what)
    return machine.settle()


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_browser_describes_the_board_and_notices_a_plugged_device(machine_folder, screenshots, width, height):
    def shot(name):
        machine.settle()
        machine.screenshot(screenshots / f"system-browser-{width}x{height}-{name}.png")

    empty_system_disk(machine_folder)
    with Board(machine_folder, (width, height)) as machine:
        open_setup_pages(machine)
        # Setup opens on the tab before Advanced; Tools is two tabs on.
        machine.press_apart("right", "right", gap=0.8)
        # The system browser follows the two firmware update rows and the DRAM and fan tools.
        machine.press_apart(*["down"] * 4)
        tools = machine.settle()
        machine.press("ret")
        machine.wait_for_screen(lambda shown: shown.rgb != tools.rgb, 20, "the system browser")
        shot("board")
        origin = ((width - BOARD_WIDTH) // 2, (height - BOARD_HEIGHT) // 2)

        hover(machine, origin, (400, 372), "the first memory module's description")
        shot("memory")
        hover(machine, origin, (444, 268), "the processor's description")
        shot("processor")
        # PCIE1 holds the machine's sound card, the first SATA connector its system disk.
        hover(machine, origin, (230, 280), "the PCI Express slot's description")
        shot("slot")
        hover(machine, origin, (323, 424), "the first SATA port's description")
        shot("sata")

        # The rear panel opens over the board, and its ports describe themselves.
        machine.click(origin[0] + 396, origin[1] + 100)
        time.sleep(1)
        shot("rear-panel")
        rear = (origin[0] + (BOARD_WIDTH - REAR_WIDTH) // 2, origin[1] + (BOARD_HEIGHT - REAR_HEIGHT) // 2)
        # The firmware counts the machine's USB 3 ports after its four USB 2 ports: the keyboard that goes into the
        # machine's third port shows on port 7, the rear connector USB3_2.
        usb3_2 = (rear[0] - origin[0] + 393, rear[1] - origin[1] + 141)
        hover(machine, origin, usb3_2, "a rear USB port's description")
        shot("usb-empty")
        empty = description(machine.screen(), origin)

        # A keyboard on the port of that connector is noticed while the pointer rests there.
        machine.qmp.execute("device_add", driver="usb-kbd", bus="usb.0", port="3", id="plugged")
        machine.wait_for_log(r"^board: usb: device 3 on port 7, type 1$", 30)
        machine.wait_for_screen(lambda shown: description(shown, origin) != empty, 30, "the plugged keyboard")
        shot("usb-plugged")

        machine.press("esc")
        time.sleep(1)
        shot("closed-region")
        browser = machine.screen()
        machine.press("esc")
        machine.wait_for_screen(lambda shown: shown.rgb != browser.rgb, 20, "setup again")
        shot("left")
