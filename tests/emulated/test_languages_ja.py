"""The tour of every screen (test_languages.py) in Japanese."""

import pytest

from test_languages import LAYOUTS, take_the_tour


@pytest.mark.parametrize("width, height", LAYOUTS)
def test_every_screen_in_japanese(machine_folder, screenshots, width, height):
    take_the_tour(machine_folder, screenshots, "ja-JP", width, height)
