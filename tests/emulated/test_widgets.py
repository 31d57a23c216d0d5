"""The widgets on the real firmware's screen: widget-check.efi draws buttons in each look, a scroll bar and two
progress bars on the setup screen's background, and redraws them when a key moves the list or the progress on."""


import pytest

from board import BUILD, Board

WIDGET_CHECK = BUILD / "widget-check.efi"

THUMB = r"thumb (\d+) (\d+) (\d+) (\d+)"

# The bars of the theme: the thumb, and the filled part of a progress bar.
THUMB_COLOUR = (0x18, 0x97, 0xA3)
FILLED = (0x14, 0x77, 0x8A)
EMPTY = (0x34, 0x34, 0x34)


def close(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def thumb_of(match):
    x, y, width, height = map(int, match.groups()[:4])
    return x + width // 2, y + height // 2


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_widgets_show_and_follow_their_numbers(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height), image=WIDGET_CHECK) as machine:
        shown = machine.wait_for_log(rf"^widgets: shown {width}x{height} {THUMB}$")
        centre = thumb_of(shown)
        screen = machine.wait_for_screen(lambda screen: close(screen.pixel(*centre), THUMB_COLOUR), what="the thumb")
        machine.screenshot(screenshots / f"widgets-{width}x{height}.png")
        # Progress bars of 1 and 2 thirds: filled at their left, empty at their right end.
        bar_height = 26 if width == 1024 else 34
        bar_width = 3 * (90 if width == 1024 else 180)
        first_row = 320 + 2
        assert close(screen.pixel(42, first_row), FILLED, 8)
        assert close(screen.pixel(40 + bar_width - 3, first_row), EMPTY, 8)
        second_row = 320 + 2 * bar_height + 2
        assert close(screen.pixel(40 + bar_width // 2 + 10, second_row), FILLED, 8)

        machine.press("down")
        moved = thumb_of(machine.wait_for_log(rf"^widgets: drawn {THUMB} progress 1 2$"))
        assert moved[1] > centre[1]
        screen = machine.wait_for_screen(lambda screen: close(screen.pixel(*moved), THUMB_COLOUR), what="the thumb moved")
        assert not close(screen.pixel(*centre), THUMB_COLOUR), "the old thumb is gone"
        machine.press("right")
        machine.wait_for_log(r"progress 2 3$")
        screen = machine.wait_for_screen(lambda screen: close(screen.pixel(40 + bar_width - 3, second_row), FILLED, 8),
                                         what="a full bar")
        machine.screenshot(screenshots / f"widgets-{width}x{height}-moved.png")
