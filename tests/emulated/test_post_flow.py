"""The POST-to-boot flow on the emulated machine: the wait for the POST hotkeys, setup's keys and the boot of the
system disk."""

import re
import time

import pytest

import disks
from board import RETURNING_LOADER, Board
from test_setup_screen import enter_easy_mode

BOOTED = "os-loader: the system disk was booted"
# The board's POST wait until setup stores another.
WAIT = 3


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_machine_waits_at_post_and_then_boots_the_system_disk(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_hand_over(1)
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
        machine.wait_for_hand_over(1)
        machine.press(key)
        time.sleep(WAIT + 5)
        assert BOOTED not in machine.log()


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_f11_shows_the_boot_menu_and_boots_the_choice(machine_folder, screenshots, width, height):
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_hand_over(1)
        machine.press("f11")
        time.sleep(WAIT + 3)
        assert BOOTED not in machine.log()
        machine.screenshot(screenshots / f"post-boot-menu-{width}x{height}.png")
        machine.press("ret")
        machine.wait_for_log(rf"^{BOOTED}$", timeout=30)


RETURNED = "returning-loader: returning"
ADDED = r'^board: boot options: added Boot[0-9A-F]{4} "([^"]*)"'


def menu_window(screen, width, height) -> bytes:
    """The middle of the screen, where the boot menu's window stands, without the clock at the bottom right."""
    top, bottom = height // 3, 2 * height // 3
    return b"".join(screen.rgb[(y * width + width // 4) * 3:(y * width + 3 * width // 4) * 3]
                    for y in range(top, bottom))


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_boot_menu_comes_back_whole_when_the_chosen_program_returns(machine_folder, screenshots, width,
                                                                        height):
    machine_folder.mkdir(parents=True, exist_ok=True)
    stick = machine_folder / "stick.img"
    disks.make_stick(stick)
    disks.copy_into(str(stick), RETURNING_LOADER, "/EFI/BOOT/BOOTX64.EFI")
    with Board(machine_folder, (width, height)) as machine:
        machine.wait_for_hand_over(1)
        machine.press("f11")
        time.sleep(WAIT + 3)
        menu = machine.screen()
        machine.screenshot(screenshots / f"post-boot-menu-two-{width}x{height}.png")
        # The menu lists the options in the order that the board added them.
        added = re.findall(ADDED, machine.log(), re.M)
        usb = next(index for index, name in enumerate(added) if name.startswith("USB"))
        machine.press_apart(*["down"] * usb, gap=0.5)
        machine.press("ret")
        machine.wait_for_log(rf"^{RETURNED}$", timeout=30)
        back = machine.wait_for_screen(lambda shown: menu_window(shown, width, height) ==
                                       menu_window(menu, width, height), 30, "the boot menu as it was")
        machine.screenshot(screenshots / f"post-boot-menu-after-return-{width}x{height}.png")
        assert back.pixel(4, 4) == (0, 0, 0), "nothing of the program's screen is left"
        assert BOOTED not in machine.log()
        # The other entry still boots.
        machine.press_apart(*(["up"] * usb if usb else ["down"]), gap=0.5)
        machine.press("ret")
        machine.wait_for_log(rf"^{BOOTED}$", timeout=30)


def test_setup_opens_when_the_only_boot_program_returns(machine_folder, screenshots):
    machine_folder.mkdir(parents=True, exist_ok=True)
    disks.make_system_disk(machine_folder / "system.img", RETURNING_LOADER)
    with Board(machine_folder) as machine:
        machine.wait_for_log(rf"^{RETURNED}$")
        enter_easy_mode(machine)
        time.sleep(2)
        machine.screenshot(screenshots / "post-setup-after-return-1024x768.png")
        assert machine.log().count("returning-loader: started") == 1, "the order is not tried again"
