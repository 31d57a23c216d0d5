"""The tour of every screen (test_languages.py) in German at 1920x1080."""

from test_languages import take_the_tour


def test_every_screen_in_german_at_1920x1080(machine_folder, screenshots):
    take_the_tour(machine_folder, screenshots, "de-DE", 1920, 1080)
