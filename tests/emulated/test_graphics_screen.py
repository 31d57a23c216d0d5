"""The graphical screen on the real firmware: it opens at the display's size, or pans a display smaller than 1024x768
over a screen of that size, and shows what its layers compose. screen-check.efi draws the scene."""

import pytest

from board import BUILD, Board

SCREEN_CHECK = BUILD / "screen-check.efi"
MARKER = 48
RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)


def open_screen(machine, screen, view, panned):
    (width, height), (view_width, view_height) = screen, view
    machine.wait_for_log(rf"^screen: open {width}x{height} view {view_width}x{view_height} pan {int(panned)}$")
    machine.wait_for_log(r"^screen: drawn$")


@pytest.mark.parametrize("width, height", [(1024, 768), (1280, 1024), (1920, 1080)])
def test_the_screen_opens_at_the_displays_size_and_blurs_behind_a_popup(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height), image=SCREEN_CHECK) as machine:
        open_screen(machine, (width, height), (width, height), False)
        screen = machine.wait_for_screen(lambda screen: screen.pixel(2, 2) == RED, what="the corner markers")
        assert (screen.width, screen.height) == (width, height)
        corners = [screen.pixel(x, y) for x, y in ((2, 2), (width - 3, 2), (2, height - 3), (width - 3, height - 3))]
        assert corners == [RED, GREEN, BLUE, WHITE]
        machine.screenshot(screenshots / f"graphics-{width}x{height}.png")

        # The marker's edge is sharp; behind the popup it is blurred into the background.
        inside, outside = screen.pixel(MARKER - 1, MARKER // 2), screen.pixel(MARKER, MARKER // 2)
        assert inside == RED and outside != RED
        machine.press("ret")
        machine.wait_for_log(r"^screen: blurred with the screen saved$")
        blurred = machine.wait_for_screen(lambda screen: screen.pixel(MARKER - 1, MARKER // 2) != RED,
                                          what="the blurred backdrop")
        edge = blurred.pixel(MARKER - 1, MARKER // 2)
        assert outside[0] < edge[0] < 255
        machine.screenshot(screenshots / f"graphics-{width}x{height}-popup.png")

        machine.press("ret")
        machine.wait_for_log(r"^screen: restored$")
        restored = machine.wait_for_screen(lambda screen: screen.pixel(MARKER - 1, MARKER // 2) == RED,
                                           what="the screen put back")
        assert restored.rgb == screen.rgb


def test_a_small_display_pans_over_a_screen_of_1024x768(machine_folder, screenshots):
    with Board(machine_folder, (800, 600), image=SCREEN_CHECK) as machine:
        open_screen(machine, (1024, 768), (800, 600), True)
        screen = machine.wait_for_screen(lambda screen: screen.pixel(2, 2) == RED, what="the top-left marker")
        assert (screen.width, screen.height) == (800, 600)
        assert screen.pixel(797, 2) != GREEN
        machine.screenshot(screenshots / "graphics-800x600-left.png")

        machine.press("right")
        machine.wait_for_log(r"^screen: pan 224 168$")
        panned = machine.wait_for_screen(lambda screen: screen.pixel(797, 597) == WHITE, what="the view at the far end")
        assert panned.pixel(2, 2) != RED and panned.pixel(797, 2) != GREEN
        machine.screenshot(screenshots / "graphics-800x600-right.png")

        machine.press("left")
        machine.wait_for_log(r"^screen: pan 0 0$")
        machine.wait_for_screen(lambda screen: screen.pixel(2, 2) == RED, what="the view back at the start")
