"""The setup engine against the forms of the real firmware's own drivers, which nobody here wrote: forms-check.efi
loads every form set of the HII database as setup does and counts them, types an iSCSI initiator name as the string
field would and saves it, resets, and reads it back from the driver; then changes each value that a driver keeps
behind configuration routing, saves it through the engine and puts it back, and names the questions that keep a
value without a store. On the setup screen, the drivers' form sets open from the Advanced page and stay under its
tab, and the RAM disk's and the VLAN's pages follow what their drivers change in their callbacks."""

import re
import time

from board import BUILD, Board, poll
from network import network_card
from test_setup_keys import band, controls, settle
from test_setup_screen import empty_system_disk, enter_setup, is_setup_background

FORMS_CHECK = BUILD / "forms-check.efi"


def test_the_firmwares_own_form_sets_parse_and_their_drivers_take_a_saved_value(machine_folder):
    with Board(machine_folder, image=FORMS_CHECK) as machine:
        machine.wait_for_log(r"^forms: loaded EFI_SUCCESS$")
        counted = machine.wait_for_log(r"^forms: counted (\d+), stored (\d+)$")
        machine.wait_for_log(r"^forms: the initiator name was ")

        # The iSCSI driver answers the CHANGED of its initiator name with a message box of its own.
        def typed():
            if re.search(r"^forms: initiator name typed as ", machine.log(), re.M):
                return True
            machine.press("ret")
            time.sleep(1)
            return False

        poll(typed, 60, "the typed initiator name")
        typed_line = machine.wait_for_log(r"^forms: initiator name typed as (\S+): saved (\S+),")
        assert typed_line[2] == "EFI_SUCCESS", machine.log()
        after_reset = machine.wait_for_log(r"^forms: after the reset the initiator name is (.*)$")
        assert after_reset[1] == typed_line[1]
        machine.wait_for_log(r"^forms: done ")
        log = machine.log()
    form_sets = dict(re.findall(r"^forms: form set (\S+) (.*)$", log, re.M))
    # The stock firmware's Secure Boot, RAM disk, TLS, platform, iSCSI and driver health forms, at the least.
    assert len(form_sets) >= 5, form_sets
    assert int(counted[1]) == int(counted[2]) == len(form_sets)
    saved = re.findall(r"^forms: question \d+ of (\S+) read \d+, set to \d+: saved (\S+)$", log, re.M)
    assert saved and all(form_set in form_sets for form_set, _ in saved), log
    assert ("EFI_SUCCESS" in {status for _, status in saved}), log
    # The stock drivers' questions that name no store (their VarStoreInfo is 0xFFFF) keep their value at the start of
    # a variable of their own.
    own = re.findall(r"^forms: question \d+ of (\S+) keeps its own value at offset (\d+)$", log, re.M)
    assert own and all(form_set in form_sets and offset == "0" for form_set, offset in own), log
    assert "forms: done EFI_SUCCESS" in log.splitlines()


def tab_strip(screen):
    """The tab bar, whose marked tab says under which top page the page on screen hangs; the buttons at its right
    end, which reach into it, are left out."""
    return [screen.pixel(x, y) for y in range(screen.height * 10 // 100, screen.height * 145 // 1000, 2)
            for x in range(0, screen.width * 68 // 100, 3)]


def test_a_drivers_form_set_opens_from_the_advanced_page_under_its_tab(machine_folder, screenshots):
    # A system disk without a file system: nothing boots, and setup opens by itself.
    empty_system_disk(machine_folder)
    with Board(machine_folder) as machine:
        machine.wait_for_hand_over(1)
        first = enter_setup(machine)
        machine.press("right")
        machine.wait_for_screen(lambda shown: tab_strip(shown) != tab_strip(first), 20, "the Advanced tab")
        time.sleep(1)
        advanced = machine.screen()
        # The other drivers' form sets end the page; the fifth from the end is the RAM disk's.
        machine.press("end")
        machine.wait_for_screen(lambda shown: shown.rgb != advanced.rgb, 20, "the end of the list")
        machine.press_apart(*["up"] * 4, gap=0.3)
        time.sleep(1)
        # Its page, and the page behind its first reference, both hang under Advanced.
        for shot in ("forms-driver-page-1024x768.png", "forms-driver-subpage-1024x768.png"):
            listed = machine.screen()
            machine.press("ret")
            machine.wait_for_screen(lambda shown: shown.rgb != listed.rgb, 20, "the driver's page")
            time.sleep(1)
            machine.screenshot(screenshots / shot)
            assert tab_strip(machine.screen()) == tab_strip(advanced), shot
            machine.press("down")
            time.sleep(1)


def breadcrumb(screen) -> bytes:
    """The path to the page under the tabs; the header's buttons to its right are left out."""
    rows = band(screen, 0.15, 0.19)
    return b"".join(rows[at:at + screen.width * 3 // 2] for at in range(0, len(rows), screen.width * 3))


def test_the_ram_disks_page_follows_the_disk_that_its_driver_adds(machine_folder, screenshots):
    empty_system_disk(machine_folder)
    with Board(machine_folder) as machine:
        machine.wait_for_hand_over(1)
        enter_setup(machine)
        for key in ("right", "end", "up", "up", "up", "up", "ret"):
            machine.press(key)
            time.sleep(1)
        page = settle(machine)
        machine.screenshot(screenshots / "forms-ram-disk-1024x768.png")
        # "Create raw", and on its page "Create & Exit": the driver makes the disk, lists it on the page it came from
        # in its callback, and asks to leave.
        for key in ("down", "ret", "down", "ret"):
            machine.press(key)
            time.sleep(1.5)
        listed = settle(machine)
        machine.screenshot(screenshots / "forms-ram-disk-added-1024x768.png")
        # Back on the RAM disk's page, whose breadcrumb is the same, with a row for the new disk in its list.
        assert breadcrumb(listed) == breadcrumb(page)
        assert controls(listed) != controls(page)


def test_the_vlan_page_follows_the_vlan_that_its_driver_adds(machine_folder, screenshots):
    empty_system_disk(machine_folder)
    with Board(machine_folder, network=network_card()) as machine:
        machine.wait_for_hand_over(1)
        enter_setup(machine)
        # With a network card the VLAN's form set is the fifth from the end; its page lists the card.
        for key in ("right", "end", "up", "up", "up", "up", "ret", "ret"):
            machine.press(key)
            time.sleep(1)
        settle(machine)
        # VLAN 12, and "Add VLAN": the driver makes it, which takes a while, and lists it on the page on screen.
        for key in ("1", "2", "ret", "down", "down"):
            machine.press(key)
            time.sleep(1)
        page = settle(machine)
        machine.screenshot(screenshots / "forms-vlan-1024x768.png")
        machine.press("ret")
        machine.wait_for_screen(lambda shown: is_setup_background(shown) and controls(shown) != controls(page), 60,
                                "the VLAN in the list")
        listed = settle(machine)
        machine.screenshot(screenshots / "forms-vlan-added-1024x768.png")
        assert breadcrumb(listed) == breadcrumb(page)
