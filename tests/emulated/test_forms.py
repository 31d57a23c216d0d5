"""The setup engine against the forms of the real firmware's own drivers, which nobody here wrote: forms-check.efi
loads every form set of the HII database as setup does and counts them, types an iSCSI initiator name as the string
field would and saves it, resets, and reads it back from the driver; then changes each value that a driver keeps
behind configuration routing, saves it through the engine and puts it back."""

import re
import time

from board import BUILD, Board, poll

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
    assert "forms: done EFI_SUCCESS" in log.splitlines()
