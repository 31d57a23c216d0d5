"""Every screen in another language on the real firmware, for people to look at: the POST logo and its text screen,
the boot menu, each tab of the advanced pages with a page or list below it, the option lists, the help box, the
date and time dialog, the password entry, the exit questions, every tool of the Tools tab, the update from disk
with a damaged image on the stick (its list, question and refusal) and the internet update without a network, the
support form and the favourites page. The platform is left in the language (docs/board.md) and setup speaks it from
the start. Here in German at 1024x768; the other test_languages_*.py files take the same tour at 1920x1080 and in
Russian and Japanese, one machine each, so that they run side by side.

The checks are only that each screen opened: what the shots show is for the eye."""

import time

from board import GLOBAL_VARIABLE, OS_LOADER, Board, read_variables
from disks import copy_into
from test_disk_update import make_image
from test_setup_screen import is_easy_page, is_setup_background

# Buttons by layout: the clock in the bottom strip and "My Favorite" under the tabs.
CLOCK_BUTTON = {1024: (840, 748), 1920: (1590, 1044)}
MY_FAVORITE = {1024: (811, 130), 1920: (1514, 160)}
# The tabs from the one setup opens on (Tuning) rightwards, after Main at the left.
TABS = ("tuning", "advanced", "tools", "monitor", "security", "boot", "exit")
# The Tools tab's rows: the two updates, then the board's tools, the profiles, the driver copy and the support form.
TOOL_ROWS = 11
DISK_UPDATE = 1


def page(screen) -> list:
    """The part of the screen that a page, list or dialog changes: not the clock, nor the help panel's corner."""
    return [screen.pixel(x, y) for y in range(screen.height // 6, screen.height * 17 // 20, 4)
            for x in range(0, screen.width * 13 // 20, 4)]


def alike(shown: list, earlier: list) -> bool:
    """Whether the page is back as it was, but for a row that closing a dialog may have left changed."""
    return sum(a == b for a, b in zip(shown, earlier)) >= len(earlier) * 0.98


class Tour:
    def __init__(self, machine, screenshots, language, width):
        self.machine = machine
        self.folder = screenshots
        self.name = f"languages-{language}-{width}x{machine.resolution[1]}"
        self.width = width

    def shot(self, what: str) -> None:
        self.machine.settle()
        self.machine.screenshot(self.folder / f"{self.name}-{what}.png")

    def opens(self, action, what: str, timeout: float = 20, again: bool = False):
        """Does the action (a key's name or a callable) and waits until the page has changed: what it opened. With
        `again`, a key that changed nothing in half the time is pressed once more: setup drops a key that comes while
        it is still drawing, as it drops keys typed ahead."""
        before = page(self.machine.settle())
        for last in ((False, True) if again else (True,)):
            action() if callable(action) else self.machine.press_apart(action, gap=0)
            try:
                self.machine.wait_for_screen(lambda shown: page(shown) != before, timeout / (1 if last else 2), what)
                break
            except TimeoutError:
                if last:
                    raise
        time.sleep(1)

    def still(self, quiet: float = 8, timeout: float = 120) -> None:
        """Waits until the screen has not changed for `quiet` seconds: what was being searched for stands."""
        deadline = time.monotonic() + timeout
        last = page(self.machine.screen())
        while time.monotonic() < deadline:
            time.sleep(quiet)
            now = page(self.machine.screen())
            if now == last:
                return
            last = now
        raise TimeoutError("the screen kept changing")

    def back(self, to, what: str) -> None:
        """Esc until the page is as it was before something was opened over it: once more when the first only closed
        what the opened screen showed over itself. No further, since Esc on the page itself asks to leave setup."""
        try:
            self.machine.wait_for_screen(lambda shown: alike(page(shown), to), 3, what)
            return
        except TimeoutError:
            pass
        for _ in range(2):
            self.machine.press_apart("esc", gap=0)
            try:
                self.machine.wait_for_screen(lambda shown: alike(page(shown), to), 10, what)
                time.sleep(0.5)
                return
            except TimeoutError:
                self.shot(f"{what}-stuck")
        raise TimeoutError(f"gave up waiting for {what}")

    def open_and_shoot(self, key, what: str, timeout: float = 20, again: bool = False) -> None:
        """Opens what the key opens from the page, shoots it and goes back to the page."""
        before = page(self.machine.settle())
        self.opens(key, what, timeout, again)
        self.shot(what)
        self.back(before, f"the page after {what}")

    def open_below(self, what: str, rows: int = 5) -> None:
        """Enter on the first of the page's rows that opens something: a page, a list or a dialog."""
        for _ in range(rows):
            try:
                self.open_and_shoot("ret", what, 5)
                return
            except TimeoutError:
                self.machine.press_apart("down", gap=1)
        raise TimeoutError(f"no row of the page opened {what}")


def update_from_disk(tour: Tour, tools) -> None:
    """The update from disk finds the stick's damaged image, asks whether to program it, and says why it refuses."""
    tour.opens("ret", "the update's search")
    tour.still()
    tour.shot("disk-update-list")
    tour.opens("ret", "the update's question")
    tour.shot("disk-update-confirm")
    tour.machine.press_apart("left", "ret")
    tour.machine.wait_for_log(r"^board: flash engine: image refused$", timeout=120)
    time.sleep(2)
    tour.shot("disk-update-refused")
    tour.machine.press_apart("ret", gap=0)
    tour.back(tools, "the tools after the update")


def take_the_tour(machine_folder, screenshots, language: str, width: int, height: int) -> None:
    board = Board(machine_folder, (width, height), conditions=("post-wait-10", f"language={language}"))
    board.state.prepare(OS_LOADER)
    damaged = make_image(machine_folder.parent, "K3390BAD.ROM", "--version", "P1.50", "--damage")
    copy_into(str(board.state.stick), damaged, "/" + damaged.name)
    with board as machine:
        tour = Tour(machine, screenshots, language, width)
        machine.wait_for_hand_over(1)
        machine.wait_for_screen(lambda shown: not shown.is_blank(), 60, "the POST logo")
        tour.shot("post")
        # POST reads its keys without waiting for them, so they are pressed as they are.
        tour.opens(lambda: machine.press("tab"), "the text POST screen")
        tour.shot("post-text")
        tour.opens(lambda: machine.press("f11"), "the boot menu")
        tour.shot("boot-menu")
        # The menu's first button enters setup, on its easy page.
        machine.press_apart("tab", "ret")
        machine.wait_for_screen(is_easy_page, 60, "the easy page")
        tour.shot("easy")
        machine.press("f6")
        machine.wait_for_screen(is_setup_background, 60, "the advanced pages")

        # Main, left of the page setup opens on, then every tab; Enter on each one's first row that opens something
        # opens a page, a list or a dialog below it (the Tools tab's rows come after). Main has none.
        tour.opens("left", "the Main tab", again=True)
        tour.shot("main")
        for tab in TABS:
            tour.opens("right", f"the {tab} tab", again=True)
            tour.shot(tab)
            if tab == "tools":
                tools = page(machine.settle())
                opened = []
                for row in range(TOOL_ROWS):
                    if row == DISK_UPDATE:
                        update_from_disk(tour, tools)
                        opened.append(row)
                    else:
                        try:
                            tour.open_and_shoot("ret", f"tools-{row}", 15)
                            opened.append(row)
                        except TimeoutError:
                            pass
                    if row + 1 == TOOL_ROWS:
                        break
                    machine.press_apart("down", gap=0)
                    machine.wait_for_screen(lambda shown: page(shown) != tools, 20, f"the tools' row {row + 1}")
                    tools = page(machine.settle())
                machine.press_apart("home", gap=0)
            elif tab != "boot":  # Enter on the boot page's rows boots.
                tour.open_below(f"{tab}-below")

        # The help box, the clock's date and time dialog, the default and exit questions, and Esc's question.
        settled = page(machine.settle())
        for key, what in (("f1", "help"), (lambda: machine.click(*CLOCK_BUTTON[width]), "date-time"),
                          ("f9", "load-defaults"), ("f10", "save-and-exit"), ("esc", "discard-and-exit")):
            tour.open_and_shoot(key, what, again=True)
        assert alike(page(machine.settle()), settled), "each box left the page as it was"

        tour.opens(lambda: machine.click(*MY_FAVORITE[width]), "the favourites page")
        tour.shot("favourites")
    stored = read_variables(machine.state.nvram).get(("PlatformLang", GLOBAL_VARIABLE))
    assert stored and stored.data.rstrip(b"\0") == language.encode(), "the platform kept the language"


def test_every_screen_in_german_at_1024x768(machine_folder, screenshots):
    take_the_tour(machine_folder, screenshots, "de-DE", 1024, 768)
