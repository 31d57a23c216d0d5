"""The page header and the RTC alarm's line on the real firmware: the tabs, the back button and the breadcrumb of a
nested page, and the alarm set in its dialog, whose day and time F10 stores and the line then shows."""

import datetime
import os
import time

import pytest

from board import Board, read_variables
from test_setup_screen import enter_setup

SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
RTC_ALARM = 10  # Enable, day, hour, minute, second.
KEY_GAP = 1.0
# A language to see the screens in, as the board's condition names it (docs/board.md); English when not given.
LANGUAGE = os.environ.get("TORVEX_CHECK_LANGUAGE", "")


def stored_alarm(machine) -> tuple[int, ...]:
    return tuple(read_variables(machine.state.nvram)[("Setup", SETUP_GUID)].data[RTC_ALARM:RTC_ALARM + 5])


def body(screen) -> bytes:
    """The page under the header, which changes when another page or row shows."""
    row = screen.width * 3
    return screen.rgb[int(screen.height * 0.25) * row:int(screen.height * 0.85) * row]


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_header_leads_back_and_the_alarm_is_stored_from_its_dialog(machine_folder, screenshots, width, height):
    machine_folder.mkdir(parents=True, exist_ok=True)
    (machine_folder / "system.img").write_bytes(bytes(4 << 20))
    conditions = (f"language={LANGUAGE}",) if LANGUAGE else ()
    suffix = f"{width}x{height}" + (f"-{LANGUAGE}" if LANGUAGE else "")

    def shoot(name):
        machine.screenshot(screenshots / f"alarm-header-{suffix}-{name}.png")

    with Board(machine_folder, (width, height), conditions=conditions) as machine:
        machine.wait_for_hand_over(1)
        enter_setup(machine)
        time.sleep(2)
        shoot("main")

        # Advanced opens on a submenu row: its page has the back button and the path to it.
        machine.press_apart("right", gap=KEY_GAP)
        advanced = machine.settle()
        machine.press("ret")
        machine.wait_for_screen(lambda shown: body(shown) != body(advanced), 20, "the nested page")
        time.sleep(1.5)
        shoot("nested")
        machine.press("esc")
        machine.wait_for_screen(lambda shown: body(shown) == body(advanced), 20, "the Advanced page again")

        # Tools: the alarm's line stands above the last row. Enabling it opens its dialog, where the day stays
        # today's and the time is typed.
        machine.press_apart("right", "end", "up", gap=KEY_GAP)
        time.sleep(1)
        shoot("alarm-off")
        machine.press_apart("ret", "down", "ret", gap=KEY_GAP)
        time.sleep(1.5)
        shoot("alarm-dialog")
        machine.press_apart("tab", "0", "6", "tab", "4", "5", "tab", "1", "2", gap=KEY_GAP)
        time.sleep(1)
        shoot("alarm-typed")
        today = datetime.datetime.now(datetime.timezone.utc).day
        machine.press_apart("tab", "ret", gap=KEY_GAP)
        time.sleep(1.5)
        shoot("alarm-on")
        resets = machine.resets()
        machine.press_apart("f10", "ret", gap=KEY_GAP)
        machine.wait_for_reset(resets)
        enable, day, hour, minute, second = stored_alarm(machine)
        assert (enable, hour, minute, second) == (1, 6, 45, 12)
        yesterday = (datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(days=1)).day
        assert day in (today, yesterday), "the day that the dialog showed"

        # After the restart the line shows the stored day and time beside the option.
        machine.wait_for_hand_over(2)
        enter_setup(machine)
        time.sleep(2)
        machine.press_apart("right", "right", "end", "up", gap=KEY_GAP)
        time.sleep(1.5)
        shoot("alarm-stored")
