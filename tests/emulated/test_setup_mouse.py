"""Setup by mouse on the real firmware: a click on a tab opens its page, a click on a row focuses it and the help
panel follows, the wheel moves through a long page, and a click on a submenu opens its page, from which the
breadcrumb's arrow leads back. The fields, the password row and the scroll bar's arrow, track and thumb by mouse are
test_control_mouse.py's."""

import time

from board import Board
from test_setup_screen import empty_system_disk, enter_setup

MONITOR_TAB = (579, 93)
TOOLS_TAB = (457, 93)
ADVANCED_TAB = (335, 93)
CASE_OPEN_ROW = (97, 468)
CPU_CONFIGURATION_ROW = (126, 171)
BACK_ARROW = (29, 132)


def band(screen, left: float, top: float, right: float, bottom: float) -> bytes:
    row = screen.width * 3
    return b"".join(screen.rgb[y * row + int(screen.width * left) * 3:y * row + int(screen.width * right) * 3]
                    for y in range(int(screen.height * top), int(screen.height * bottom)))


def tabs(screen) -> bytes:
    return band(screen, 0, 0.09, 1, 0.14)


def rows(screen) -> bytes:
    return band(screen, 0, 0.2, 0.65, 0.93)


def help_panel(screen) -> bytes:
    return band(screen, 0.69, 0.3, 0.97, 0.75)


def click(machine, x: int, y: int) -> None:
    """As a person clicks: the pointer comes to the place first, then the button goes down and up."""
    machine.move_pointer(x, y)
    time.sleep(0.7)
    machine.click(x, y)
    time.sleep(0.7)


def settled(machine):
    """The screen once it has drawn, with the pointer parked in the bottom strip, where it hides nothing
    that is compared."""
    machine.move_pointer(300, 755)
    time.sleep(2)
    return machine.screen()


def test_clicks_open_tabs_focus_rows_and_submenus_and_the_wheel_scrolls(machine_folder, screenshots):
    empty_system_disk(machine_folder)
    with Board(machine_folder) as machine:
        machine.wait_for_hand_over(1)
        enter_setup(machine)
        page = settled(machine)

        click(machine, *MONITOR_TAB)
        monitor = settled(machine)
        assert tabs(monitor) != tabs(page) and rows(monitor) != rows(page), "the Monitor tab did not open"
        # A click on an option's row opens its list; Esc closes that, and the row keeps the focus.
        click(machine, *CASE_OPEN_ROW)
        time.sleep(1)
        machine.press("esc")
        focused = settled(machine)
        machine.screenshot(screenshots / "mouse-row-1024x768.png")
        assert rows(focused) != rows(monitor), "the row took no focus"
        assert help_panel(focused) != help_panel(monitor), "the help did not follow the focus"

        click(machine, *TOOLS_TAB)
        tools = settled(machine)
        machine.move_pointer(300, 450)
        for _ in range(3):
            machine.qmp.execute("input-send-event", events=[{"type": "btn", "data": {"down": True, "button": "wheel-down"}}])
            machine.qmp.execute("input-send-event", events=[{"type": "btn", "data": {"down": False, "button": "wheel-down"}}])
            time.sleep(0.5)
        scrolled = settled(machine)
        machine.screenshot(screenshots / "mouse-wheel-1024x768.png")
        assert rows(scrolled) != rows(tools), "the wheel did not move through the page"

        click(machine, *ADVANCED_TAB)
        advanced = settled(machine)
        click(machine, *CPU_CONFIGURATION_ROW)
        nested = settled(machine)
        machine.screenshot(screenshots / "mouse-submenu-1024x768.png")
        assert rows(nested) != rows(advanced), "the submenu did not open"
        # The breadcrumb's arrow leads back to the page the submenu came from.
        click(machine, *BACK_ARROW)
        back = settled(machine)
        machine.screenshot(screenshots / "mouse-back-1024x768.png")
        assert band(back, 0, 0.2, 0.65, 0.5) == band(advanced, 0, 0.2, 0.65, 0.5), "the arrow did not lead back"
