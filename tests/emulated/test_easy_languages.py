"""The easy page in other languages on the real firmware: German, Russian and Japanese, chosen on its language
button, apply at once to the page, its help box, the tips of its buttons and the favourites page after F6, at both
layouts."""

import time

import pytest

from board import Board
from test_setup_screen import empty_system_disk, is_setup_background, open_easy_page

# The language button, and the "My Favorite" button of the advanced pages, by layout.
LANGUAGE = {(1024, 768): (783, 22), (1920, 1080): (1455, 28)}
MY_FAVORITE = {(1024, 768): (811, 130), (1920, 1080): (1514, 160)}
# Each language's place in the board's list, English first.
LANGUAGES = (("de", 2), ("ru", 3), ("ja", 5))


def header(screen) -> bytes:
    """The page's top band, where the language button names the language."""
    row = screen.width * 3
    return screen.rgb[:int(screen.height * 0.05) * row]


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_other_languages_apply_at_once_on_the_easy_page(machine_folder, screenshots, width, height):
    empty_system_disk(machine_folder)
    with Board(machine_folder, (width, height)) as machine:
        page = open_easy_page(machine)

        def shoot(name):
            machine.screenshot(screenshots / f"easy-languages-{width}x{height}-{name}.png")

        place = 0
        for language, wanted in LANGUAGES:
            before = header(machine.screen())
            machine.click(*LANGUAGE[(width, height)])
            machine.wait_for_screen(lambda shown: shown.pixel(width // 4, height // 4) !=
                                    page.pixel(width // 4, height // 4), 20, "the language list")
            time.sleep(1)
            machine.press_apart(*["down"] * (wanted - place), gap=0.3)
            machine.press("ret")
            machine.wait_for_screen(lambda shown: header(shown) != before, 20, f"the page in {language}")
            place = wanted
            time.sleep(2)
            shoot(language)

            # The advanced-mode button, next after the language button, shows its tip.
            machine.press("tab")
            time.sleep(1.5)
            shoot(f"{language}-tip")
            shown = machine.screen()
            machine.press("f1")
            machine.wait_for_screen(lambda now: now.pixel(width // 2, height // 2) !=
                                    shown.pixel(width // 2, height // 2), 20, "the help box")
            time.sleep(1)
            shoot(f"{language}-help")
            machine.press("ret")
            time.sleep(2)

        # The advanced pages and the favourites page speak the last language too.
        machine.press("f6")
        machine.wait_for_screen(is_setup_background, 30, "the advanced pages")
        time.sleep(1.5)
        shoot("ja-advanced")
        before = machine.screen()
        machine.click(*MY_FAVORITE[(width, height)])
        machine.wait_for_screen(lambda shown: shown.rgb != before.rgb, 20, "the favourites page")
        time.sleep(1.5)
        shoot("ja-favorites")
