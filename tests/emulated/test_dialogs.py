"""The windows, boxes and dialogs on the real firmware: dialog-check.efi shows each in turn over the theme's screen,
a message box during POST first, and says on the debug console what the keys chose."""

import time

import pytest

from board import BUILD, Board

DIALOG_CHECK = BUILD / "dialog-check.efi"
# Keys that come faster than a box redraws are dropped, as a person's held key would be.
KEY_GAP = 0.6


def keys(machine, *names):
    for name in names:
        machine.press(name)
        time.sleep(KEY_GAP)


def settle(machine):
    """Waits until two screenshots a moment apart agree: the box has been drawn."""
    earlier = machine.screen()
    for _ in range(40):
        time.sleep(0.3)
        now = machine.screen()
        if now.rgb == earlier.rgb:
            return now
        earlier = now
    return earlier


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_each_box_and_dialog_shows_and_answers_its_keys(machine_folder, screenshots, width, height):
    def shot(name):
        settle(machine)
        machine.screenshot(screenshots / f"dialogs-{width}x{height}-{name}.png")

    with Board(machine_folder, (width, height), image=DIALOG_CHECK) as machine:
        machine.wait_for_log(r"^dialogs: post box$")
        shot("post")
        keys(machine, "right", "ret")
        machine.wait_for_log(r"^dialogs: post box EFI_SUCCESS 1 screen 0$")
        shot("post-after")
        keys(machine, "ret")

        machine.wait_for_log(rf"^dialogs: screen {width}x{height}$")
        machine.wait_for_log(r"^dialogs: question$")
        shot("question")
        keys(machine, "right", "left", "ret")
        machine.wait_for_log(r"^dialogs: question 0$")

        machine.wait_for_log(r"^dialogs: choice$")
        keys(machine, "right")
        shot("choice")
        keys(machine, "right", "ret")
        machine.wait_for_log(r"^dialogs: choice 2$")

        machine.wait_for_log(r"^dialogs: string$")
        keys(machine, "right", "spc", "2")
        shot("string")
        keys(machine, "ret")
        machine.wait_for_log(r"^dialogs: string EFI_SUCCESS Disk 2$")

        machine.wait_for_log(r"^dialogs: popup list$")
        shot("popup-list")
        keys(machine, "down", "down")
        shot("popup-list-moved")
        keys(machine, "ret")
        # The second item is hidden: the third row is the caller's item 3.
        machine.wait_for_log(r"^dialogs: popup list EFI_SUCCESS 3$")

        machine.wait_for_log(r"^dialogs: empty popup list$")
        shot("popup-list-empty")
        keys(machine, "esc")
        machine.wait_for_log(r"^dialogs: empty popup list EFI_ABORTED$")

        machine.wait_for_log(r"^dialogs: date and time$")
        shot("date-time")
        keys(machine, "tab", "up")
        shot("date-time-month")
        keys(machine, "esc")
        machine.wait_for_log(r"^dialogs: date and time closed 0$")

        machine.wait_for_log(r"^dialogs: date and time alarm$")
        shot("date-time-alarm")
        keys(machine, "esc")
        machine.wait_for_log(r"^dialogs: date and time closed 0$")

        machine.wait_for_log(r"^dialogs: help bubble$")
        shot("help-bubble")
        keys(machine, "ret")

        machine.wait_for_log(r"^dialogs: progress$")
        shot("progress")
        keys(machine, "ret")

        machine.wait_for_log(r"^dialogs: timed box$")
        machine.screenshot(screenshots / f"dialogs-{width}x{height}-timed.png")
        machine.wait_for_log(r"^dialogs: timed box closed$", timeout=30)
        shot("timed-closed")
        keys(machine, "ret")
        machine.wait_for_log(r"^dialogs: done$")
