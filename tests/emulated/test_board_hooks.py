"""The board maker's hooks on the emulated machine: the POST warnings and their keys, the boot-device picker with its
countdown, and the boot menu's disk names with their slot labels. The board's stand-ins report the conditions that a
test asks for (docs/board.md)."""

import time

import pytest

from board import Board, poll, read_variables

BOOTED = "os-loader: the system disk was booted"
# The board's POST wait until setup stores another.
WAIT = 3


def serial_shows(machine: Board, text: str, timeout: float = 60) -> None:
    """Waits until the firmware's text console, mirrored to the serial port, has shown the text."""
    poll(lambda: text in machine.state.serial_log.read_text(errors="ignore"), timeout, f"{text!r} on the console")


def past_post_wait(machine: Board, settle: float = 3) -> None:
    """Waits until the board has handed the machine to the POST flow and POST's wait is over, and `settle` seconds
    more for what comes next to be drawn."""
    machine.wait_for_hand_over(1)
    time.sleep(WAIT + settle)


def not_booted_after_key(machine: Board, key: str) -> None:
    """The boot waited for the key: it goes on once the key is pressed."""
    assert BOOTED not in machine.log()
    machine.press(key)
    machine.wait_for_log(rf"^{BOOTED}$", timeout=60)


def press_and_see_it_gone(machine: Board, key: str, what: str) -> None:
    """Presses the key that a warning waits for, and waits until the screen shows that it went on."""
    before = machine.screen()
    machine.press(key)
    machine.wait_for_screen(lambda shown: shown.rgb != before.rgb, 30, what)


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_a_lost_clock_stops_post_until_f1(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height), conditions=("cmos-clock-lost",)) as machine:
        machine.wait_for_hand_over(1)
        serial_shows(machine, "CMOS Date/Time Not Set")
        time.sleep(2)
        machine.screenshot(screenshots / f"hooks-cmos-warning-{width}x{height}.png")
        time.sleep(WAIT + 2)
        not_booted_after_key(machine, "f1")


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_failed_boots_count_down_and_f2_enters_setup(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height), conditions=("failed-boots",)) as machine:
        machine.wait_for_hand_over(1)
        serial_shows(machine, "The system failed to boot several times before.")
        time.sleep(3)
        machine.screenshot(screenshots / f"hooks-failed-boot-{width}x{height}.png")
        machine.press("f2")
        time.sleep(WAIT + 12)
        assert BOOTED not in machine.log()
        machine.screenshot(screenshots / f"hooks-failed-boot-setup-{width}x{height}.png")


def test_an_opened_case_is_shown_until_f1(machine_folder, screenshots):
    with Board(machine_folder, conditions=("case-open",)) as machine:
        machine.wait_for_hand_over(1)
        serial_shows(machine, "Warning! Case open detected!")
        time.sleep(2)
        machine.screenshot(screenshots / "hooks-case-open-1024x768.png")
        not_booted_after_key(machine, "f1")


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_picker_counts_down_and_boots_the_default_favourite(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height), conditions=("favourite-picker",)) as machine:
        machine.wait_for_log(r"^board: conditions: Boot0000 is the favourite System Disk$")
        past_post_wait(machine)
        machine.screenshot(screenshots / f"hooks-picker-{width}x{height}.png")
        assert BOOTED not in machine.log()
        machine.wait_for_log(rf"^{BOOTED}$", timeout=30)


def test_an_arrow_key_stops_the_picker_and_enter_boots_the_choice(machine_folder, screenshots):
    with Board(machine_folder, conditions=("favourite-picker",)) as machine:
        past_post_wait(machine)
        machine.press_apart("right", gap=0)
        time.sleep(10)
        machine.screenshot(screenshots / "hooks-picker-stopped-1024x768.png")
        not_booted_after_key(machine, "ret")


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_boot_menu_names_the_disk_by_its_slot_and_model(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_hand_over(1)
        machine.press("f11")
        time.sleep(WAIT + 4)
        machine.screenshot(screenshots / f"hooks-boot-menu-{width}x{height}.png")
        assert BOOTED not in machine.log()


SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
POST_TOGGLE = 4311
SETUP_UP = r"^board: setup driver is up$"


def test_ctrl_p_and_shift_ctrl_f4_act_during_post(machine_folder, screenshots):
    with Board(machine_folder, conditions=("post-wait-10",)) as machine:
        machine.wait_for_hand_over(1)
        before = read_variables(machine.state.nvram)[("Setup", SETUP_GUID)].data[POST_TOGGLE]
        # TAB leaves the logo for the text POST screen, whose messages the console mirrors to the serial port.
        machine.press("tab")
        time.sleep(2)
        machine.chord("ctrl", "p")
        time.sleep(2)
        machine.chord("shift", "ctrl", "f4")
        time.sleep(1)
        machine.press("delete")
        time.sleep(8)
        machine.screenshot(screenshots / "hooks-toggle-setup-1024x768.png")
        assert BOOTED not in machine.log()
        serial_shows(machine, "Entering MEBX setup menu ......", timeout=10)
        # Saving in setup stores the flag that the keys left; the save ends in a reset.
        machine.save_and_reset()
    setup = read_variables(machine.state.nvram)[("Setup", SETUP_GUID)].data
    assert setup[POST_TOGGLE] == (0 if before else 1)


# Languages whose texts are longest, or drawn from other fonts, at one size each: the warnings and the picker speak
# the language that the platform was left in.
@pytest.mark.parametrize("language, width, height", [("de-DE", 1920, 1080), ("ru-RU", 1024, 768),
                                                     ("ja-JP", 1920, 1080)])
def test_the_warnings_and_the_picker_speak_the_platform_language(machine_folder, screenshots, language, width,
                                                                  height):
    conditions = ("cmos-clock-lost", "failed-boots", "case-open", "favourite-picker", f"language={language}")
    board = Board(machine_folder, (width, height), conditions=conditions)

    def shot(name):
        time.sleep(2)
        machine.screenshot(screenshots / f"hooks-{language}-{width}x{height}-{name}.png")

    with board as machine:
        machine.wait_for_hand_over(1)
        serial_shows(machine, "CMOS")
        shot("cmos-warning")
        press_and_see_it_gone(machine, "f1", "the failed-boot warning")
        shot("failed-boot")
        time.sleep(10)  # The failed-boot warning counts down and goes on; the case-open warning waits for F1.
        shot("case-open")
        press_and_see_it_gone(machine, "f1", "the case-open warning gone")
        # The picker counts down from 5 seconds on its grey screen, where the text screen was black.
        machine.wait_for_screen(lambda shown: shown.pixel(8, shown.height - 8) != (0, 0, 0), 30, "the picker")
        time.sleep(1)
        machine.screenshot(screenshots / f"hooks-{language}-{width}x{height}-picker.png")
        machine.press_apart("left", gap=0)
        shot("picker-stopped")
        not_booted_after_key(machine, "ret")
