"""The update from disk on the emulated machine: F6 at POST lists the stick's images for this board, newest first;
a refused image leaves the flash as it was, and a chosen one is programmed with progress and the machine resets."""

import subprocess
import sys
import time

from board import OS_LOADER, ROOT, Board, read_file
from disks import SYSTEM_PARTITION_OFFSET, copy_into

MAKE_IMAGE = ROOT / "imaging" / "make_update_image.py"


def make_image(folder, name, *options):
    path = folder / name
    subprocess.run([sys.executable, str(MAKE_IMAGE), *options, str(path)], check=True)
    return path


def press_f6_and_wait_for_the_list(machine, quiet: float = 8.0, timeout: float = 300.0):
    """F6, then a wait until the screen has changed and stopped changing: the search is over and the list stands."""
    before = machine.screen().rgb
    machine.press("f6")
    machine.wait_for_screen(lambda screen: screen.rgb != before, what="the search's box")
    deadline = time.monotonic() + timeout
    last = machine.screen().rgb
    while time.monotonic() < deadline:
        time.sleep(quiet)
        now = machine.screen().rgb
        if now == last:
            return
        last = now
    raise TimeoutError("the screen kept changing")


def start_with_stick(machine_folder, resolution, images):
    """A machine whose stick holds the images when it starts."""
    machine = Board(machine_folder, resolution)
    machine.state.prepare(OS_LOADER)
    for image in images:
        copy_into(str(machine.state.stick), image, "/" + image.name)
    return machine.start()


def test_f6_lists_the_boards_images_and_a_refused_one_leaves_the_flash_alone(machine_folder, tmp_path, screenshots):
    images = [
        make_image(tmp_path, "K3390P130.ROM", "--version", "P1.30"),
        make_image(tmp_path, "K3390BAD.ROM", "--version", "P1.50", "--damage"),
        make_image(tmp_path, "K3390OLD.CAP", "--version", "P1.10", "--shape", "capsule"),
        make_image(tmp_path, "K3390OTH.ROM", "--version", "P1.60", "--board-tag", "OTHERBRD"),
    ]
    machine = start_with_stick(machine_folder, (1024, 768), images)
    try:
        machine.wait_for_hand_over(1)
        press_f6_and_wait_for_the_list(machine)
        machine.screenshot(screenshots / "disk-update-list-1024x768.png")
        # The damaged image is the newest: it stands first.
        machine.press("ret")
        time.sleep(3)
        machine.screenshot(screenshots / "disk-update-confirm-1024x768.png")
        machine.press("left", "ret")
        machine.wait_for_log(r"^board: flash engine: image refused$", timeout=120)
        time.sleep(3)
        machine.screenshot(screenshots / "disk-update-refused-1024x768.png")
        machine.press("ret")
        time.sleep(3)
        assert machine.resets() == 0
    finally:
        machine.stop()
    assert "flash engine: programmed" not in machine.log()
    listing = subprocess.run(["mdir", "-b", "-i", f"{machine.state.system_disk}@@{SYSTEM_PARTITION_OFFSET}", "::/"],
                             capture_output=True, text=True).stdout
    assert "FLASH.ROM" not in listing


def test_yes_programs_the_chosen_image_with_progress_and_resets(machine_folder, tmp_path, screenshots):
    images = [
        make_image(tmp_path, "K3390P130.ROM", "--version", "P1.30"),
        make_image(tmp_path, "K3390P140.BIN", "--version", "P1.40", "--shape", "packed"),
    ]
    machine = start_with_stick(machine_folder, (1920, 1080), images)
    try:
        machine.wait_for_hand_over(1)
        press_f6_and_wait_for_the_list(machine)
        machine.screenshot(screenshots / "disk-update-list-1920x1080.png")
        # No keeps the list; then the second entry, the older image, is chosen.
        machine.press("ret")
        time.sleep(3)
        machine.screenshot(screenshots / "disk-update-confirm-1920x1080.png")
        machine.press("ret")
        time.sleep(2)
        machine.press("down", "ret")
        time.sleep(3)
        machine.press("left", "ret")
        machine.wait_for_log(r"^board: flash engine: image accepted$", timeout=120)
        # The engine shows its progress in our popup while it writes.
        machine.wait_for_log(r"^board: flash engine: writing the part$", timeout=120)
        machine.screenshot(screenshots / "disk-update-progress-1920x1080.png")
        machine.wait_for_log(r"^board: flash engine: programmed \\K3390P130\.ROM$", timeout=240)
        time.sleep(3)
        machine.screenshot(screenshots / "disk-update-success-1920x1080.png")
        assert machine.resets() == 0
        machine.press("ret")
        machine.wait_for_reset(0, timeout=60)
    finally:
        machine.stop()
    flash = read_file(machine.state.system_disk, "/FLASH.ROM", SYSTEM_PARTITION_OFFSET)
    assert flash == images[0].read_bytes()
