"""Favourites on the real firmware: after a click on the Tuning tab and one on a question there, F5 marks the
question, "My Favorite" shows it, and it is still marked after F10 and the reset."""

import time

import pytest

from board import Board, read_variables
from test_setup_screen import empty_system_disk, enter_setup, open_setup_pages

FAVORITES_GUID = "8f132913-6907-4192-a227-6cbcd7a50e6c"

# Where the tabs, the "Spread Spectrum" row and its value, the first row and the "My Favorite" button are, by
# layout.
MAIN = {(1024, 768): (85, 93), (1920, 1080): (160, 117)}
TUNING = {(1024, 768): (205, 93), (1920, 1080): (388, 117)}
SPREAD_SPECTRUM = {(1024, 768): (100, 268), (1920, 1080): (150, 380)}
SPREAD_SPECTRUM_VALUE = {(1024, 768): (520, 268), (1920, 1080): (1000, 380)}
FIRST_ROW = {(1024, 768): (400, 200), (1920, 1080): (600, 281)}
MY_FAVORITE = {(1024, 768): (811, 130), (1920, 1080): (1514, 160)}


def changed_at(before, x, y):
    return lambda shown: shown.pixel(x, y) != before.pixel(x, y)


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_f5_marks_a_question_that_my_favorite_shows_after_a_reset(machine_folder, screenshots, width, height):
    # A system disk without a file system: nothing boots, and setup opens by itself after each reset.
    empty_system_disk(machine_folder)
    with Board(machine_folder, (width, height)) as machine:
        open_setup_pages(machine)

        # Setup shows the Tuning page first; by way of Main, as a user who looked around would come to it.
        x, y = SPREAD_SPECTRUM[(width, height)]
        for tab, page in ((MAIN, "the Main page"), (TUNING, "the Tuning page")):
            before = machine.screen()
            machine.click(*tab[(width, height)])
            machine.wait_for_screen(changed_at(before, x, y), 20, page)
            time.sleep(1)
        time.sleep(1)
        # Down from the tab takes the focus into the page's list; its first question is CPU EZ Overclock, then
        # Base Clock and Spread Spectrum.
        machine.press_apart("down", "down", gap=0.7)
        machine.screenshot(screenshots / f"favorites-{width}x{height}-focused.png")
        machine.press("f5")
        time.sleep(1.5)
        machine.screenshot(screenshots / f"favorites-{width}x{height}-marked.png")

        before = machine.screen()
        machine.click(*MY_FAVORITE[(width, height)])
        machine.wait_for_screen(changed_at(before, *SPREAD_SPECTRUM_VALUE[(width, height)]), 20, "the favourites page")
        time.sleep(1.5)
        machine.screenshot(screenshots / f"favorites-{width}x{height}-page.png")

        resets = machine.resets()
        before = machine.screen()
        machine.press("f10")
        machine.wait_for_screen(changed_at(before, width // 2, height // 2), 20, "the save question")
        time.sleep(1)
        machine.press("ret")
        machine.wait_for_reset(resets)
        enter_setup(machine)
        time.sleep(1)
        before = machine.screen()
        machine.click(*MY_FAVORITE[(width, height)])
        machine.wait_for_screen(changed_at(before, *SPREAD_SPECTRUM_VALUE[(width, height)]), 20,
                                "the favourites page again")
        time.sleep(1.5)
        machine.screenshot(screenshots / f"favorites-{width}x{height}-after-reset.png")
        # The one question that the page shows stands in its first row, focused.
        assert machine.screen().pixel(*FIRST_ROW[(width, height)]) == before.pixel(*FIRST_ROW[(width, height)])

        favorites = read_variables(machine.state.nvram).get(("SetupFavorite", FAVORITES_GUID))
        assert favorites is not None, "F5 marked nothing"
        assert len(favorites.data) == 2
