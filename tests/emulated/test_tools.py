"""The DRAM tweaker and the fan tuning page on the real firmware, opened from the Tools tab: a marked timing set
reaches "Setup" with the next save, fan points dragged by the mouse and moved by the keys are stored in their block,
and "All Fans Setting" sets every fan's mode."""

import time

import pytest

from board import Board, read_variables
from test_setup_screen import empty_system_disk, enter_easy_mode, open_setup_pages

SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
FANS = 4149

# Graph metrics of the fan page: the x of 0 °C, the y of 0 %, pixels per degree and per percent.
GRAPHS = {1024: (259, 561, 5, 3), 1920: (449, 761, 9, 4)}
# The easy page's tools tile on the reference board, which offers CPU EZ OC.
TOOLS_TILES = {1024: (746, 606, 266, 150), 1920: (1368, 863, 530, 202)}


def samples(screen):
    """The screen above the bottom strip, whose clock changes by itself. The strip is the last 6 % of the screen at
    either layout; the fan page's Discard, Apply and Exit stand right above it."""
    return [screen.pixel(x, y) for y in range(0, screen.height * 94 // 100, 7) for x in range(0, screen.width, 7)]


def after(machine, keys, what, settle=0.6):
    """Presses the keys one at a time, each once the screen has shown what the one before did."""
    shown = None
    for key in keys:
        before = samples(machine.screen())
        machine.press_apart(key, gap=0)
        shown = machine.wait_for_screen(lambda screen: samples(screen) != before, 30, f"{what} ({key})")
        time.sleep(settle)
    return shown


def u16(data, at):
    return int.from_bytes(data[at:at + 2], "little")


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_dram_tweaker_and_the_fan_page_store_what_the_user_chose(machine_folder, screenshots, width, height):
    empty_system_disk(machine_folder)
    name = f"{width}x{height}"
    with Board(machine_folder, (width, height)) as machine:
        open_setup_pages(machine)
        # Setup opens on the tuning page; the Tools tab is two to the right, the DRAM tweaker after the two updates.
        after(machine, ["right"], "the advanced page")
        after(machine, ["right"], "the tools page", 1)
        after(machine, ["down", "down"], "the DRAM tweaker's row")
        machine.screenshot(screenshots / f"tools-{name}-tab.png")

        after(machine, ["ret"], "the DRAM tweaker", 1.5)
        machine.screenshot(screenshots / f"tools-{name}-dram.png")
        # The slot list opens under the slot button, and Esc closes it on the slot it opened on.
        after(machine, ["ret"], "the slot list", 1)
        machine.screenshot(screenshots / f"tools-{name}-dram-slots.png")
        after(machine, ["esc"], "the slot list closed", 1)
        # Tab to the sets' headers, right to the second set, Enter marks its row.
        after(machine, ["tab", "right", "ret"], "the row marked", 1)
        machine.screenshot(screenshots / f"tools-{name}-dram-marked.png")
        after(machine, ["tab", "tab", "ret"], "the confirmation", 1)
        machine.screenshot(screenshots / f"tools-{name}-dram-confirm.png")
        # Cancel is preselected: left to Ok.
        after(machine, ["left"], "Ok chosen")
        after(machine, ["ret"], "the tools page again", 1.5)

        after(machine, ["down"], "the fan tuning row")
        after(machine, ["ret"], "the fan tuning page", 1.5)
        machine.screenshot(screenshots / f"tools-{name}-fans.png")
        # The first fan, in Customize; down past its source, the points get the keys.
        after(machine, ["down", "ret"], "the first fan")
        after(machine, ["right", "right", "right", "right", "right", "ret"], "Customize", 1)
        after(machine, ["down", "down"], "the points", 1)
        machine.screenshot(screenshots / f"tools-{name}-fans-customize.png")

        # P3 stands at 50 °C and 60 %: dragged to 60 °C and 70 %, halfway into those steps.
        origin_x, origin_y, degree, percent = GRAPHS[width]
        x, y = origin_x + 50 * degree, origin_y - 60 * percent
        machine.move_pointer(x, y)
        time.sleep(0.5)
        machine.button("left", True)
        time.sleep(0.5)
        # A small move first, so that the drag starts on the handle; then on to the target. Each move waits until
        # the graph has shown it: a machine slow to read the tablet would take the press and the moves as one click
        # where the pointer ended.
        steps = [(x + 2, y - 1)]
        steps += [(x + step * (10 * degree + degree // 2) // 4, y - step * (10 * percent + 1) // 4)
                  for step in range(1, 5)]
        for step in steps:
            before = samples(machine.screen())
            machine.move_pointer(*step)
            machine.wait_for_screen(lambda screen, before=before: samples(screen) != before, 30, "the point dragged")
        time.sleep(0.5)
        machine.screenshot(screenshots / f"tools-{name}-fans-drag.png")
        machine.button("left", False)
        time.sleep(1)

        # P4 by the keys: two percent up, past its neighbour's duty.
        after(machine, ["right", "ret"], "P4 held", 1)
        after(machine, ["up", "up"], "P4 moved", 1)
        machine.screenshot(screenshots / f"tools-{name}-fans-held.png")
        after(machine, ["ret", "down", "right", "ret"], "the change applied", 1)
        after(machine, ["ret"], "the tools page again", 1.5)

        # Every fan at full speed from "All Fans Setting", applied and stored.
        after(machine, ["ret"], "the fan tuning page again", 1.5)
        after(machine, ["right", "right", "right", "right", "ret"], "full speed on every fan", 1)
        machine.screenshot(screenshots / f"tools-{name}-fans-all.png")
        after(machine, ["down", "right", "ret"], "applied to every fan", 1)
        after(machine, ["ret"], "the tools page again", 1.5)

        machine.save_and_reset()
        time.sleep(2)

    setup = read_variables(machine.state.nvram)[("Setup", SETUP_GUID)].data
    # The second JEDEC set of the board's modules, held to the board's bounds.
    assert u16(setup, 1759) == 2400
    assert u16(setup, 4274) == 1200
    assert u16(setup, 1740) == 17
    assert u16(setup, 1747) == 17
    assert u16(setup, 1745) == 39
    assert u16(setup, 1751) == 420
    assert u16(setup, 1762) == 4 and u16(setup, 1764) == 6
    assert u16(setup, 1743) == 18
    first = setup[FANS:FANS + 14]
    assert list(first[2:7]) == [30, 40, 60, 60, 70]
    assert list(first[7:11]) == [20, 40, 70, 82]
    assert list(first[11:14]) == [0, 0, 0]
    assert [setup[FANS + 14 * fan] for fan in range(6)] == [4] * 6


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_easy_pages_memory_module_opens_the_dram_tweaker_on_its_slot(machine_folder, screenshots, width, height):
    empty_system_disk(machine_folder)
    name = f"{width}x{height}"
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_hand_over(1)
        enter_easy_mode(machine)
        time.sleep(2)
        # Down to the memory tile, down to its second module, DIMM B1, whose module has two extended profiles.
        after(machine, ["down"], "the memory tile", 1)
        after(machine, ["down"], "the second module", 1)
        after(machine, ["ret"], "the DRAM tweaker", 1.5)
        machine.screenshot(screenshots / f"tools-{name}-easy-dram.png")
        # The second extended profile, marked whole and confirmed.
        after(machine, ["tab", "right", "right", "right", "right", "ret"], "the row marked", 1)
        machine.screenshot(screenshots / f"tools-{name}-easy-dram-marked.png")
        after(machine, ["tab", "tab", "ret"], "the confirmation", 1)
        after(machine, ["left"], "Ok chosen")
        after(machine, ["ret"], "the easy page again", 1.5)
        machine.screenshot(screenshots / f"tools-{name}-easy-dram-closed.png")

        # The tools tile's grid: the fan tuning is its fourth tool, at the lower right; Esc leaves both.
        x, y, w, h = TOOLS_TILES[width]
        before = samples(machine.screen())
        machine.click(x + w // 2, y + h // 2)
        machine.wait_for_screen(lambda screen: samples(screen) != before, 30, "the tools grid")
        time.sleep(1.5)
        machine.screenshot(screenshots / f"tools-{name}-easy-grid.png")
        after(machine, ["right", "down"], "the fan tuning's cell", 1)
        after(machine, ["ret"], "the fan tuning page", 1.5)
        machine.screenshot(screenshots / f"tools-{name}-easy-fans.png")
        after(machine, ["esc"], "the tools grid again", 1.5)
        after(machine, ["esc"], "the easy page again", 1.5)

        machine.save_and_reset()
        time.sleep(2)

    setup = read_variables(machine.state.nvram)[("Setup", SETUP_GUID)].data
    assert u16(setup, 1759) == 3200
    assert u16(setup, 4274) == 1350
