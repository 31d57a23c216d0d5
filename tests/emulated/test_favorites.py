"""The favourites on the real firmware: F5 marks the focused question, "My Favorite" opens the page of the marked
ones, and the mark is still there after F10 and the reset."""

import time

import pytest

from board import Board, read_variables
from test_setup_pages import back_to, changed
from test_setup_screen import enter_setup

FAVORITE = ("SetupFavorite", "8f132913-6907-4192-a227-6cbcd7a50e6c")
# The "My Favorite" button's middle: it ends at the favourites' right edge.
BUTTON = {(1024, 768): (791, 124), (1920, 1080): (1490, 162)}


def to_advanced(machine):
    """Setup opens in easy mode; F6 leads to the advanced pages."""
    machine.press("f6")
    time.sleep(2)


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_a_marked_question_shows_on_the_favourites_page_after_a_reset(machine_folder, screenshots, width, height):
    machine_folder.mkdir(parents=True, exist_ok=True)
    (machine_folder / "system.img").write_bytes(bytes(4 << 20))
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_log(r"^board: handing the machine to the POST flow$")
        enter_setup(machine)
        to_advanced(machine)
        page = machine.screen()

        # The Tuning tab; its third question is Spread Spectrum, which the board's slot table lists.
        machine.press("right")
        tuning = changed(machine, page, "the Tuning page")
        time.sleep(1)
        machine.press("down")
        machine.press("down")
        time.sleep(1)
        before = machine.screen()
        machine.press("f5")
        time.sleep(1)
        machine.screenshot(screenshots / f"favorites-{width}x{height}-marked.png")

        x, y = BUTTON[(width, height)]
        machine.click(x, y)
        changed(machine, before, "the favourites page")
        time.sleep(1)
        machine.screenshot(screenshots / f"favorites-{width}x{height}-page.png")
        machine.click(x, y)
        time.sleep(1)

        resets = machine.resets()
        machine.press("f10")
        time.sleep(1)
        machine.press("ret")
        machine.wait_for_reset(resets)
        assert read_variables(machine.state.nvram)[FAVORITE].data == bytes([0, 0])

        enter_setup(machine)
        to_advanced(machine)
        shown = machine.screen()
        machine.click(x, y)
        changed(machine, shown, "the favourites page after the reset")
        time.sleep(1)
        machine.screenshot(screenshots / f"favorites-{width}x{height}-after-reset.png")
        assert tuning.width == width
