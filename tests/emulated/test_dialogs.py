"""The windows, boxes and dialogs on the real firmware: dialog-check.efi shows each in turn over the theme's screen,
a message box during POST first, and says on the debug console what the keys chose."""

import pytest

from board import BUILD, Board

DIALOG_CHECK = BUILD / "dialog-check.efi"


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_each_box_and_dialog_shows_and_answers_its_keys(machine_folder, screenshots, width, height):
    def shot(name):
        machine.settle()
        machine.screenshot(screenshots / f"dialogs-{width}x{height}-{name}.png")

    def opened(name):
        # The check says that it opens a box before the box is drawn; keys that come meanwhile are dropped as typed
        # ahead, and at 1920 x 1080 the emulated machine takes most of a second to blur the screen behind it.
        machine.wait_for_log(rf"^dialogs: {name}$")
        machine.wait_until_still(quiet=1.0)

    with Board(machine_folder, (width, height), image=DIALOG_CHECK) as machine:
        opened("post box")
        shot("post")
        machine.press_apart("right", "ret")
        machine.wait_for_log(r"^dialogs: post box EFI_SUCCESS 1 screen 0$")
        shot("post-after")
        machine.press_apart("ret")

        machine.wait_for_log(rf"^dialogs: screen {width}x{height}$")
        opened("question")
        shot("question")
        machine.press_apart("right", "left", "ret")
        machine.wait_for_log(r"^dialogs: question 0$")

        opened("choice")
        machine.press_apart("right")
        shot("choice")
        machine.press_apart("right", "ret")
        machine.wait_for_log(r"^dialogs: choice 2$")

        opened("string")
        machine.press_apart("right", "spc", "2")
        shot("string")
        machine.press_apart("ret")
        machine.wait_for_log(r"^dialogs: string EFI_SUCCESS Disk 2$")

        opened("popup list")
        shot("popup-list")
        machine.press_apart("down", "down")
        shot("popup-list-moved")
        machine.press_apart("ret")
        # The second item is hidden: the third row is the caller's item 3.
        machine.wait_for_log(r"^dialogs: popup list EFI_SUCCESS 3$")

        opened("empty popup list")
        shot("popup-list-empty")
        machine.press_apart("esc")
        machine.wait_for_log(r"^dialogs: empty popup list EFI_ABORTED$")

        machine.wait_for_log(r"^dialogs: date and time$")
        shot("date-time")
        machine.press_apart("tab", "up")
        shot("date-time-month")
        machine.press_apart("esc")
        machine.wait_for_log(r"^dialogs: date and time closed 0$")

        machine.wait_for_log(r"^dialogs: date and time alarm$")
        shot("date-time-alarm")
        machine.press_apart("esc")
        machine.wait_for_log(r"^dialogs: date and time closed 0$")

        opened("help bubble")
        shot("help-bubble")
        machine.press_apart("ret")

        opened("progress")
        shot("progress")
        machine.press_apart("ret")

        machine.wait_for_log(r"^dialogs: timed box$")
        machine.screenshot(screenshots / f"dialogs-{width}x{height}-timed.png")
        machine.wait_for_log(r"^dialogs: timed box closed$", timeout=30)
        shot("timed-closed")
        machine.press_apart("ret")
        machine.wait_for_log(r"^dialogs: done$")
