"""Another driver shows its forms through setup's Form Browser2 on the real firmware: send-form-check.efi, booted from
the system disk in place of the loader, sends the firmware's own RAM disk and platform form sets to SendForm one
after the other. Only the sent forms show, without the tabs of setup's own pages; Esc with nothing changed returns at
once; a change makes Esc warn and stay; the platform's value, which its driver does not take, cannot be saved and
setup stays open; F7 and Esc return without a reset; F10 still resets."""

import time

from board import BUILD, Board
from disks import make_system_disk
from test_forms import tab_strip
from test_setup_keys import settle
from test_setup_screen import is_setup_background

SEND_FORM_CHECK = BUILD / "send-form-check.efi"


def shows_tabs(screen) -> bool:
    # The tab titles are the only bright text in that band of setup's own pages.
    return any(min(pixel) > 200 for pixel in tab_strip(screen))


def keys(machine, *names: str, gap: float = 1.5):
    for name in names:
        machine.press(name)
        time.sleep(gap)


def test_a_drivers_forms_show_alone_and_esc_warns_only_while_changes_are_pending(machine_folder, screenshots):
    machine_folder.mkdir(parents=True, exist_ok=True)
    make_system_disk(machine_folder / "system.img", SEND_FORM_CHECK)
    with Board(machine_folder) as machine:
        machine.wait_for_log(r"^sendform: ram disk found, platform found$", 240)

        machine.wait_for_log(r"^sendform: showing unchanged$")
        machine.wait_for_screen(is_setup_background, 60, "the RAM disk's forms")
        shown = settle(machine)
        machine.screenshot(screenshots / "send-form-1024x768-ram-disk.png")
        assert not shows_tabs(shown), "only the sent forms show"
        keys(machine, "esc")
        machine.wait_for_log(r"^sendform: unchanged returned EFI_SUCCESS$", 30)

        # The platform's form: its resolution for the next boot, which its driver does not take through routing.
        machine.wait_for_log(r"^sendform: showing unsaved$")
        machine.wait_for_screen(is_setup_background, 60, "the platform's forms")
        settle(machine)
        keys(machine, "down", "kp_add", "esc")
        machine.screenshot(screenshots / "send-form-1024x768-changes-pending.png")
        keys(machine, "ret", "f10", "ret")
        machine.screenshot(screenshots / "send-form-1024x768-not-saved.png")
        keys(machine, "ret")
        assert "sendform: unsaved returned" not in machine.log(), "a failed save leaves the forms up"
        keys(machine, "f7", "ret", "esc")
        machine.wait_for_log(r"^sendform: unsaved returned EFI_SUCCESS$", 30)
        assert machine.resets() == 0

        machine.wait_for_log(r"^sendform: showing saved$")
        machine.wait_for_screen(is_setup_background, 60, "the RAM disk's forms again")
        settle(machine)
        keys(machine, "f10", "ret", gap=1)
        machine.wait_for_reset(0)
        machine.wait_for_log(r"^sendform: started again after the reset$", 240)
        assert "sendform: saved returned" not in machine.log()
