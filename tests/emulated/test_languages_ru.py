"""The tour of every screen (test_languages.py) in Russian at 1024x768."""

from test_languages import take_the_tour


def test_every_screen_in_russian_at_1024x768(machine_folder, screenshots):
    take_the_tour(machine_folder, screenshots, "ru-RU", 1024, 768)
