"""The favourite boot devices on the real firmware, as a person sets them up: in setup the picker is switched on with a
countdown, the system disk is chosen for the first favourite, named and made the default; at the next boot the
picker counts down and boots it, and at the one after an arrow key stops the count until Enter."""

import time

import pytest

from board import Board, poll, read_variables
from test_setup_screen import enter_setup

BOOTED = "os-loader: the system disk was booted"
SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
BOARD_GUID = "8f132913-6907-4192-a227-6cbcd7a50e6c"
BOOT_PICKER = 4265


def choose_second_option(machine) -> None:
    """Enter on a Disabled/Enabled row, Down to Enabled, Enter."""
    machine.press_and_wait("ret", "the options")
    machine.press_apart("down")
    machine.press_and_wait("ret", "the options closed")


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_a_favourite_made_the_default_in_setup_is_counted_down_to_and_booted(machine_folder, screenshots, width,
                                                                             height):
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_hand_over(1)
        machine.press("delete")
        enter_setup(machine)
        time.sleep(1)
        # The Tools page: from its last row, Deep Sleep, up past the RTC alarm and the eight favourites to the
        # picker's switch.
        machine.press_apart("right", "right")
        time.sleep(1)
        machine.press_apart("end", *["up"] * 10)
        choose_second_option(machine)
        machine.press_apart("down")
        choose_second_option(machine)
        machine.press_apart("down", "5", "ret")
        time.sleep(1)
        machine.screenshot(screenshots / f"favourites-picker-on-{width}x{height}.png")

        # The first favourite: the only disk, named "work", then made the default. Each box is waited for.
        machine.press_apart("down")
        machine.press_and_wait("ret", "the device list")
        machine.screenshot(screenshots / f"favourites-choose-{width}x{height}.png")
        machine.press_and_wait("ret", "the name box")
        machine.press_apart("w", "o", "r", "k")
        machine.screenshot(screenshots / f"favourites-name-{width}x{height}.png")
        machine.press_and_wait("ret", "the name box closed")
        machine.press_and_wait("ret", "the slot's choices")
        machine.screenshot(screenshots / f"favourites-slot-{width}x{height}.png")
        machine.press_and_wait("ret", "the slot's choices closed")
        machine.screenshot(screenshots / f"favourites-default-{width}x{height}.png")

        machine.save_and_reset()
        variables = read_variables(machine.state.nvram)
        assert variables[("Setup", SETUP_GUID)].data[BOOT_PICKER] == 1
        favourite = variables[("TvxOP00", BOARD_GUID)].data
        assert favourite[2] != 0, "the favourite is the default"
        assert favourite[3:67].decode("utf-16-le").rstrip("\0") == "work"

        # The next boot: the picker counts down and boots the favourite.
        machine.wait_for_hand_over(2)
        time.sleep(6)
        machine.screenshot(screenshots / f"favourites-countdown-{width}x{height}.png")
        assert BOOTED not in machine.log()
        machine.wait_for_log(rf"^{BOOTED}$", timeout=60)

        # The one after: an arrow key stops the count, and Enter boots the choice.
        machine.qmp.execute("system_reset")
        machine.wait_for_hand_over(3)
        time.sleep(6)
        machine.press_apart("right")
        time.sleep(10)
        machine.screenshot(screenshots / f"favourites-stopped-{width}x{height}.png")
        assert machine.log_lines(BOOTED) == 1, "the count was not stopped"
        machine.press_apart("ret")
        poll(lambda: machine.log_lines(BOOTED) == 2, 60, "the choice to boot")
