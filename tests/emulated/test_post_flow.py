"""The POST-to-boot flow on the emulated machine: the wait for the POST hotkeys, setup's keys and the boot of the
system disk."""

import time

import pytest

from board import Board

HANDED_OVER = r"^board: handing the machine to the POST flow$"
BOOTED = "os-loader: the system disk was booted"
# The board's POST wait until setup stores another.
WAIT = 3


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_machine_waits_at_post_and_then_boots_the_system_disk(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_log(HANDED_OVER)
        started = time.monotonic()
        machine.wait_for_screen(lambda screen: not screen.is_blank(), what="the POST screen")
        machine.screenshot(screenshots / f"post-wait-{width}x{height}.png")
        assert BOOTED not in machine.log()
        machine.wait_for_log(rf"^{BOOTED}$")
        waited = time.monotonic() - started
        machine.wait_for_screen(lambda screen: not screen.is_blank(), what="the booted system's screen")
        machine.screenshot(screenshots / f"post-booted-{width}x{height}.png")
    # It waited out the timeout; the loader's own start comes on top.
    assert waited > WAIT - 1


@pytest.mark.parametrize("key", ["delete", "f2"])
def test_setups_keys_during_the_wait_keep_the_machine_from_booting(machine_folder, key):
    with Board(machine_folder) as machine:
        machine.wait_for_log(HANDED_OVER)
        machine.press(key)
        time.sleep(WAIT + 5)
        assert BOOTED not in machine.log()


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_f11_shows_the_boot_menu_and_boots_the_choice(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_log(HANDED_OVER)
        machine.press("f11")
        time.sleep(WAIT + 3)
        assert BOOTED not in machine.log()
        machine.screenshot(screenshots / f"post-boot-menu-{width}x{height}.png")
        machine.press("ret")
        machine.wait_for_log(rf"^{BOOTED}$", timeout=30)
