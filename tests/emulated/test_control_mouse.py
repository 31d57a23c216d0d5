"""The fields, the password row and the scroll bar by mouse on the real firmware, as a person with a mouse meets
them: a click in a number's field starts editing it and a click elsewhere stores what was typed, a click on a
password row opens its window and a right click closes it, and the list's scroll bar steps with its arrow as the
Down key does, pages with a click in its track and follows its thumb when it is dragged."""


from board import changed_offsets, read_variables
from test_setup_keys import REFERENCE_TEMPERATURE, SETUP_GUID, open_setup
from test_setup_mouse import click, rows, settled

MONITOR_TAB = (579, 93)
SECURITY_TAB = (695, 93)
TOOLS_TAB = (457, 93)
REFERENCE_ROW = (110, 174)
REFERENCE_FIELD = (577, 176)
QUIET_FANS_ROW = (64, 406)
SUPERVISOR_ROW = (100, 174)
# The list's scroll bar: the middle of its lane, its arrows and its track.
BAR_X = 684
UP_ARROW_Y = 177
DOWN_ARROW_Y = 717
THUMB = (24, 151, 163)


def thumb_span(screen) -> tuple[int, int]:
    """The first and last row of the bar's thumb, by its colour down the middle of the lane."""
    found = [y for y in range(UP_ARROW_Y, DOWN_ARROW_Y)
             if all(abs(a - b) <= 12 for a, b in zip(screen.pixel(BAR_X, y), THUMB))]
    assert found, "no thumb in the bar"
    return found[0], found[-1]


def is_prompt(screen) -> bool:
    """The password window in the middle of the screen: its teal title bar over its light entry field."""
    red, green, blue = screen.pixel(screen.width // 2, screen.height // 2 - 24)
    field = screen.pixel(screen.width // 2, screen.height // 2)
    return red < 20 and 40 < green < 100 and blue > green - 20 and min(field) > 200


def test_fields_passwords_and_the_scroll_bar_take_the_pointer(machine_folder, screenshots):
    machine = open_setup(machine_folder, 1024, 768)
    try:
        stored = read_variables(machine.state.nvram)[("Setup", SETUP_GUID)].data

        # A click in the field starts editing at the caret; a click on another row stores the number.
        click(machine, *MONITOR_TAB)
        click(machine, *REFERENCE_ROW)
        click(machine, *REFERENCE_FIELD)
        machine.press_apart("end", "backspace", "backspace", "backspace", "4", "5")
        click(machine, *QUIET_FANS_ROW)
        settled(machine)
        machine.screenshot(screenshots / "control-mouse-number-1024x768.png")

        # The password row opens its window; a right click closes it and leaves the password unset.
        click(machine, *SECURITY_TAB)
        click(machine, *SUPERVISOR_ROW)
        machine.wait_for_screen(is_prompt, 20, "the password window")
        machine.screenshot(screenshots / "control-mouse-password-1024x768.png")
        machine.click(*SUPERVISOR_ROW, button="right")
        machine.wait_for_screen(lambda screen: not is_prompt(screen), 20, "the password window to close")

        # The scroll bar of the Tools page: its arrow steps as Down does.
        click(machine, *TOOLS_TAB)
        top = settled(machine)
        click(machine, BAR_X, DOWN_ARROW_Y)
        by_arrow = settled(machine)
        machine.press_apart("up", "down")
        by_key = settled(machine)
        assert rows(by_arrow) != rows(top), "the arrow did not move the focus"
        assert rows(by_arrow) == rows(by_key), "the arrow did not step as the Down key does"

        # A click in the track below the thumb pages down, and the thumb follows.
        first, last = thumb_span(by_key)
        click(machine, BAR_X, (last + DOWN_ARROW_Y) // 2)
        paged = settled(machine)
        machine.screenshot(screenshots / "control-mouse-paged-1024x768.png")
        assert rows(paged) != rows(by_key), "the track did not page"
        assert thumb_span(paged)[0] > first, "the thumb did not follow"

        # The thumb dragged back to the top of its track brings the page's top back.
        down_first, down_last = thumb_span(paged)
        machine.drag((BAR_X, (down_first + down_last) // 2), (BAR_X, UP_ARROW_Y))
        dragged = settled(machine)
        machine.screenshot(screenshots / "control-mouse-dragged-1024x768.png")
        assert thumb_span(dragged)[0] == first, "the thumb is not at the top"
        assert rows(dragged) != rows(paged), "the page did not follow the thumb"

        machine.save_and_reset()
    finally:
        machine.stop()
    saved = read_variables(machine.state.nvram)[("Setup", SETUP_GUID)].data
    assert saved[REFERENCE_TEMPERATURE] == 45
    changed = changed_offsets(stored, saved)
    assert changed == [REFERENCE_TEMPERATURE], changed
