"""The display of the emulated machine as the reference board announces it."""

import pytest

from board import Board


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_board_announces_the_displays_size_and_the_screen_has_it(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_log(rf"^board: display: EDID of \d+ bytes, preferred timing {width}x{height}$")
        machine.wait_for_hand_over(1)
        screen = machine.wait_for_screen(lambda screen: not screen.is_blank(), what="text on the screen")
        assert (screen.width, screen.height) == (width, height)
        machine.screenshot(screenshots / f"board-{width}x{height}.png")
