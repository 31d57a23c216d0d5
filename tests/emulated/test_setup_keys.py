"""Setup's keys on the real firmware, as a person at the keyboard meets them: the clock is set from its dialog, a
typed number out of range is brought into it with a bubble that says so, another language applies at once, F12
captures the screen and F10 stores only what was changed. How soon a key shows, and whether keys sent 100 ms apart
all count, is measured by ./bench."""

import time

import pytest

from board import GLOBAL_VARIABLE, Board, changed_offsets, list_files, read_variables
from test_setup_screen import empty_system_disk, enter_setup

SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
REFERENCE_TEMPERATURE = 4148  # A byte of 0 to 90 on the Monitor page.

# Where the bottom strip's buttons stand in each layout.
CLOCK_BUTTON = {1024: (840, 748), 1920: (1590, 1044)}
LANGUAGE_BUTTON = {1024: (636, 748), 1920: (1208, 1044)}


def band(screen, top: float, bottom: float) -> bytes:
    """The rows of the screen between two fractions of its height, as bytes."""
    row = screen.width * 3
    return screen.rgb[int(screen.height * top) * row:int(screen.height * bottom) * row]


def controls(screen) -> bytes:
    # The rows' prompts with the focus bar behind them: the header's clock and the help panel change by themselves,
    # and so does the caret that blinks in a focused number's field to the right of the prompts.
    rows = band(screen, 0.2, 0.6)
    return b"".join(rows[at:at + screen.width * 3 * 45 // 100] for at in range(0, len(rows), screen.width * 3))


def settle(machine, seconds: float = 0.5):
    """Waits until the control list has stood still for a moment, and returns that screen."""
    earlier = machine.screen()
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        time.sleep(seconds)
        now = machine.screen()
        if controls(now) == controls(earlier):
            return now
        earlier = now
    return earlier


def key_latency(machine, key: str) -> float:
    """For the benchmark of how soon a key shows: at most the seconds from sending the key until a screenshot shows the control list changed: the end of the
    first screenshot that shows it."""
    before = controls(machine.screen())
    sent = time.monotonic()
    machine.press(key)
    while controls(machine.screen()) == before:
        if time.monotonic() - sent > 10:
            raise TimeoutError(f"{key} changed nothing on the screen")
    return time.monotonic() - sent


def rtc_hour(machine) -> int:
    """The hour that the machine's real-time clock holds now."""
    return machine.qmp.execute("qom-get", path="/machine", property="rtc-time")["tm_hour"]


def open_setup(machine_folder, width, height):
    """A machine with nothing to boot, which opens setup; its advanced pages, on the Tuning page."""
    empty_system_disk(machine_folder)
    machine = Board(machine_folder, (width, height)).start()
    machine.wait_for_hand_over(1)
    enter_setup(machine)
    settle(machine)
    return machine


def count_down_keys_in_the_clock(machine, keys: int, gap: float, screenshots=None) -> int:
    """Opens the clock's dialog, sends Down keys to its hour `gap` seconds apart, and sets the clock with Ok: how
    many of the keys the clock took, from the hour of the machine's real-time clock. Each Down takes the hour back by
    one, round the day."""
    machine.click(*CLOCK_BUTTON[1024])
    time.sleep(2)
    if screenshots:
        machine.screenshot(screenshots / "setup-keys-1024x768-clock.png")
    for key in ("tab",) * 3:
        machine.press(key)
        time.sleep(1)
    hour = rtc_hour(machine)
    for _ in range(keys):
        machine.press("down")
        time.sleep(gap)
    time.sleep(1)
    if screenshots:
        machine.screenshot(screenshots / "setup-keys-1024x768-clock-hour.png")
    for key in ("tab",) * 3 + ("ret",):
        machine.press(key)
        time.sleep(1)
    time.sleep(1)
    return (hour - rtc_hour(machine)) % 24


def test_ok_in_the_clocks_dialog_sets_the_clock_by_the_keys(machine_folder, screenshots):
    machine = open_setup(machine_folder, 1024, 768)
    try:
        # At a person's pace; how many of 30 keys sent 100 ms apart count is measured by ./bench.
        assert count_down_keys_in_the_clock(machine, 5, 0.5, screenshots) in (5, 4), "Ok did not set the clock"
    finally:
        machine.stop()


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_a_number_out_of_range_is_adjusted_and_f10_stores_only_that_field(machine_folder, screenshots, width,
                                                                        height):
    machine = open_setup(machine_folder, width, height)
    try:
        stored = read_variables(machine.state.nvram)[("Setup", SETUP_GUID)].data
        for _ in range(3):
            machine.press("right")
            time.sleep(1)
        page = settle(machine)
        machine.screenshot(screenshots / f"setup-keys-{width}x{height}-monitor.png")
        # 300 typed into a byte of 0 to 90 gives 90, with the bubble that says so.
        for key in ("3", "0", "0", "ret"):
            machine.press(key)
            time.sleep(1)
        time.sleep(0.5)
        machine.screenshot(screenshots / f"setup-keys-{width}x{height}-adjusted.png")
        assert machine.screen().rgb != page.rgb
        machine.save_and_reset()
    finally:
        machine.stop()
    saved = read_variables(machine.state.nvram)[("Setup", SETUP_GUID)].data
    assert saved[REFERENCE_TEMPERATURE] == 90
    changed = changed_offsets(stored, saved)
    assert changed == [REFERENCE_TEMPERATURE], changed


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_another_language_applies_at_once_and_f12_captures_the_screen(machine_folder, screenshots, width, height):
    machine = open_setup(machine_folder, width, height)
    try:
        machine.press("f12")
        time.sleep(3)
        machine.screenshot(screenshots / f"setup-keys-{width}x{height}-capture.png")
        machine.press("ret")
        time.sleep(1)

        # The language list: Deutsch is the third language, and the page speaks it at once.
        header = band(settle(machine), 0.08, 0.14)
        machine.click(*LANGUAGE_BUTTON[width])
        time.sleep(2)
        machine.screenshot(screenshots / f"setup-keys-{width}x{height}-languages.png")
        machine.press_apart("down", "down", "ret", gap=0.5)
        machine.wait_for_screen(lambda shown: band(shown, 0.08, 0.14) != header, 20, "the tabs in German")
        time.sleep(1)
        machine.screenshot(screenshots / f"setup-keys-{width}x{height}-german.png")
    finally:
        machine.stop()
    language = read_variables(machine.state.nvram)[("PlatformLang", GLOBAL_VARIABLE)].data
    assert language.rstrip(b"\0") == b"de-DE", "the language is stored at once"
    captures = [name for name in list_files(machine.state.stick) if name.endswith(".BMP")]
    assert len(captures) == 1, captures
