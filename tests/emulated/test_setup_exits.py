"""Setup's checks and exits on the real firmware: a value that fails its INCONSISTENT_IF keeps the user on the page
until it is mended, F7 discards an edit, a NO_SUBMIT_IF blocks F10, and F9 loads the defaults, after which F10 saves
them."""

import time

from board import Board, read_variables
from test_setup_screen import empty_system_disk, enter_setup

SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
RTC_ALARM = 10
DEEP_SLEEP = 16
BASE_CLOCK = 4142
CPU_EZ_OVERCLOCK = 4291
KEY_GAP = 1.0


def band(screen, top: float, bottom: float) -> bytes:
    row = screen.width * 3
    return screen.rgb[int(screen.height * top) * row:int(screen.height * bottom) * row]


def tabs(screen) -> bytes:
    return band(screen, 0.09, 0.14)


def stored_setup(machine) -> bytes:
    return read_variables(machine.state.nvram)[("Setup", SETUP_GUID)].data


def test_checks_keep_the_user_on_the_page_and_block_saving_and_the_exits_discard_and_load_defaults(machine_folder,
                                                                                                  screenshots):
    empty_system_disk(machine_folder)
    with Board(machine_folder) as machine:
        machine.wait_for_hand_over(1)
        enter_setup(machine)
        time.sleep(2)
        before = stored_setup(machine)
        tuning = tabs(machine.screen())

        # 300 is in the base clock's range, but it is neither 0 nor from 800 on: the page keeps the user.
        machine.press_apart("down", "3", "0", "0", "ret", gap=KEY_GAP)
        machine.press_apart("right", gap=KEY_GAP)
        time.sleep(1)
        machine.screenshot(screenshots / "exits-inconsistent-1024x768.png")
        machine.press_apart("ret", gap=KEY_GAP)
        time.sleep(1)
        assert tabs(machine.screen()) == tuning, "the tab changed with an inconsistent value"
        machine.press_apart("0", "ret", "right", gap=KEY_GAP)
        time.sleep(1)
        assert tabs(machine.screen()) != tuning, "a consistent value still holds the page"
        machine.press_apart("left", gap=KEY_GAP)

        # F7 discards an edit, and the F10 after it stores nothing of it.
        machine.press_apart("up", "ret", "down", "ret", gap=KEY_GAP)
        time.sleep(1)
        machine.press_apart("f7", gap=KEY_GAP)
        machine.screenshot(screenshots / "exits-discard-1024x768.png")
        machine.press_apart("ret", gap=KEY_GAP)
        time.sleep(1)
        resets = machine.resets()
        machine.press_apart("f10", "ret", gap=KEY_GAP)
        machine.wait_for_reset(resets)
        after = stored_setup(machine)
        assert after[CPU_EZ_OVERCLOCK] == before[CPU_EZ_OVERCLOCK]
        assert after[BASE_CLOCK:BASE_CLOCK + 2] == before[BASE_CLOCK:BASE_CLOCK + 2]

        # Deep sleep and the RTC alarm together fail the NO_SUBMIT_IF: F10 says so and saves nothing.
        machine.wait_for_hand_over(2)
        enter_setup(machine)
        time.sleep(2)
        machine.press_apart("right", "right", "end", "ret", "down", "ret", "up", "ret", "down", "ret", gap=KEY_GAP)
        # The alarm is stored with its day and time, from its dialog: Ok, past the day grid, hour, minute and second.
        machine.press_apart("tab", "tab", "tab", "tab", "ret", gap=KEY_GAP)
        time.sleep(1)
        machine.screenshot(screenshots / "exits-both-on-1024x768.png")
        resets = machine.resets()
        machine.press_apart("f10", "ret", gap=KEY_GAP)
        time.sleep(2)
        machine.screenshot(screenshots / "exits-no-submit-1024x768.png")
        machine.press_apart("ret", gap=KEY_GAP)
        time.sleep(5)
        assert machine.resets() == resets, "F10 saved past the NO_SUBMIT_IF"

        # F9 loads the defaults, both off, and then F10 saves.
        machine.press_apart("f9", gap=KEY_GAP)
        machine.screenshot(screenshots / "exits-defaults-1024x768.png")
        machine.press_apart("ret", gap=KEY_GAP)
        time.sleep(2)
        machine.press_apart("f10", "ret", gap=KEY_GAP)
        machine.wait_for_reset(resets)
        saved = stored_setup(machine)
        assert (saved[RTC_ALARM], saved[DEEP_SLEEP]) == (0, 0)
