"""User default profiles on the real firmware, from the Tools tab: a profile saved to NVRAM under the proposed name
restores a setting that was changed after it, and a save keeps the restored values."""

import struct
import subprocess
import time

import pytest

from board import Board, read_file, read_variables
from test_setup_screen import empty_system_disk, open_setup_pages

PROFILE_GUID = "8f132913-6907-4192-a227-6cbcd7a50e6c"
SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_a_profile_in_nvram_restores_a_changed_setting(machine_folder, screenshots, width, height):
    def shot(name):
        machine.settle()
        machine.screenshot(screenshots / f"profiles-{width}x{height}-{name}.png")

    empty_system_disk(machine_folder)
    with Board(machine_folder, (width, height)) as machine:
        open_setup_pages(machine)
        # Tools, then its fourth board tool after the two firmware update rows: Save User Profile; the name box
        # proposes "User Default 1".
        machine.press_apart("right", "right", "down", "down", "down", "down", "down")
        before = machine.settle()
        machine.press("ret")
        machine.wait_for_change(before, "the name box")
        shot("name")
        machine.press_apart("ret")
        page = machine.settle()

        # Boot Device Picker, six rows further (past Copy Driver and the support form), is switched over; Load User
        # Profile puts it back.
        machine.press_apart("down", "down", "down", "down", "down", "down", "ret", "down", "ret")
        machine.press_apart("up", "up", "up", "up", "up")
        changed = machine.settle()
        assert changed.rgb != page.rgb
        machine.press("ret")
        machine.wait_for_change(changed, "the restored message")
        shot("restored")
        resets = machine.resets()
        machine.press_apart("ret")
        time.sleep(2)
        assert machine.resets() == resets, "restoring pressed no button of the forms"

        machine.save_and_reset()

    variables = read_variables(machine_folder / "nvram.fd")
    name = variables[("TVX_USER_DEF_NAME00", PROFILE_GUID)].data
    assert len(name) == 42 and name.decode("utf-16-le").rstrip("\0") == "User Default 1"
    blob = variables[("TVX_USER_DEF00", PROFILE_GUID)].data
    size = struct.unpack_from("<I", blob, 0)[0]
    setup = variables[("Setup", SETUP_GUID)].data
    assert size == len(setup)
    assert blob[4:4 + size] == setup, "the saved setup is the profile's"


def save_profile_file(machine, shot):
    """Save Profile to Disk from the Tools tab as "quiet.BIN": the stick is the only volume; the file's name, then
    the profile's."""
    machine.press_apart("right", "right", "down", "down", "down", "down", "down", "down", "down")
    before = machine.settle()
    machine.press("ret")
    machine.wait_for_change(before, "the file dialog")
    shot("file-save")
    # At 1920x1080 the volume list takes longer to open and close than keys come apart: a key pressed while the
    # dialog redraws is dropped, so each one waits for what it changed.
    for key, what in (("ret", "the volume list"), ("ret", "the stick chosen")):
        before = machine.settle()
        machine.press(key)
        machine.wait_for_change(before, what)
    machine.press_apart("tab", "q", "u", "i", "e", "t", gap=1.0)
    for what, name in (("the profile's name box", "file-name"), ("the saved message", "file-saved")):
        before = machine.settle()
        machine.press("ret")
        machine.wait_for_change(before, what)
        shot(name)
    machine.press_apart("ret")
    time.sleep(2)


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_a_profile_file_on_the_stick_restores_a_changed_setting(machine_folder, screenshots, width, height):
    def shot(name):
        machine.settle()
        machine.screenshot(screenshots / f"profiles-{width}x{height}-{name}.png")

    empty_system_disk(machine_folder)
    with Board(machine_folder, (width, height)) as machine:
        open_setup_pages(machine)
        save_profile_file(machine, shot)
        stick = machine.state.stick
        saved = read_file(stick, "/quiet.BIN")
        assert len(saved) == 61525 and sum(saved) % 256 == 0
        assert saved[:21] == b"Torvex TX-1 Reference"

        # Boot Device Picker, four rows on, is switched over; Load Profile from Disk puts it back.
        machine.press_apart("down", "down", "down", "down", "ret", "down", "ret", "up", "up", "up")
        before = machine.settle()
        machine.press("ret")
        machine.wait_for_change(before, "the file dialog")
        shot("file-load")
        # For loading, the system disk's empty partition is offered first, then the stick.
        machine.press_apart("ret", "down", "ret", "ret")
        shot("file-question")
        machine.press_apart("left", "ret")
        shot("file-restored")
        machine.press_apart("ret")
        time.sleep(1)
        machine.save_and_reset()

    variables = read_variables(machine_folder / "nvram.fd")
    setup = variables[("Setup", SETUP_GUID)].data
    length = struct.unpack_from("<H", saved, 58)[0]
    size = struct.unpack_from("<I", saved, 85)[0]
    assert size == len(setup) and length >= size + 4
    assert saved[89:89 + size] == setup, "the saved setup is the file's"


def test_a_damaged_profile_file_is_refused_and_changes_nothing(machine_folder, screenshots):
    def shot(name):
        machine.settle()
        machine.screenshot(screenshots / f"profiles-1024x768-damaged-{name}.png")

    empty_system_disk(machine_folder)
    with Board(machine_folder) as machine:
        open_setup_pages(machine)
        save_profile_file(machine, shot)
    stored = read_variables(machine_folder / "nvram.fd")[("Setup", SETUP_GUID)].data

    # One byte of the saved settings flipped: the file is still listed, as its head is this board's.
    stick = machine.state.stick
    damaged = bytearray(read_file(stick, "/quiet.BIN"))
    damaged[89 + 1000] ^= 0xFF
    copy = machine_folder / "quiet.BIN"
    copy.write_bytes(bytes(damaged))
    subprocess.run(["mcopy", "-o", "-i", str(stick), str(copy), "::/quiet.BIN"], check=True)

    with Board(machine_folder) as machine:
        open_setup_pages(machine)
        # Load Profile from Disk, the stick, its only file: "File Corrupted", and the dialog stays.
        machine.press_apart("right", "right", "down", "down", "down", "down", "down", "down", "down", "down")
        before = machine.settle()
        machine.press("ret")
        machine.wait_for_change(before, "the file dialog")
        machine.press_apart("ret", "down", "ret", "ret")
        shot("refused")
        machine.press_apart("ret", "esc")
        time.sleep(1)
        machine.save_and_reset()

    assert read_variables(machine_folder / "nvram.fd")[("Setup", SETUP_GUID)].data == stored
