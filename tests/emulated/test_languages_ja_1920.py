"""The tour of every screen (test_languages.py) in Japanese at 1920x1080."""

from test_languages import take_the_tour


def test_every_screen_in_japanese_at_1920x1080(machine_folder, screenshots):
    take_the_tour(machine_folder, screenshots, "ja-JP", 1920, 1080)
