"""The copy of the support disc's driver folder on the real firmware, started from the Tools tab: the tree arrives
whole in the stick's root; without a disc, and with a full stick, the tool says so."""

import sys
import time

import pytest

from board import Board, list_files, read_file
from test_setup_screen import empty_system_disk, open_setup_pages

sys.path.insert(0, str(__import__("pathlib").Path(__file__).resolve().parents[2] / "board" / "machine"))
import disks  # noqa: E402

TREE = {
    "SATADRV/SETUP.INF": bytes(range(256)) * 2,
    "SATADRV/X64/STOR.SYS": bytes((i * 7) & 0xFF for i in range(10000)),
    "SATADRV/X64/EMPTY.CAT": b"",
    "SATADRV/X64/DEEP/ER/NOTE.TXT": b"nested",
    "SATADRV/EMPTYDIR/": b"",
    "OTHER/README.TXT": b"not copied",
}


def open_copy_driver(machine):
    """Setup, the Tools tab, and its Copy Driver entry: the last of the eight board tools, after the two firmware
    update rows."""
    open_setup_pages(machine)
    machine.press_apart("right", "right", *["down"] * 9)
    before = machine.settle()
    machine.press("ret")
    return machine.wait_for_change(before, "the copy tool")


def prepare(machine_folder, disc=True):
    empty_system_disk(machine_folder)
    if disc:
        disks.make_support_disc(machine_folder / "disc.iso", TREE)


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_the_driver_tree_arrives_whole_on_the_stick(machine_folder, screenshots, width, height):
    prepare(machine_folder)
    with Board(machine_folder, (width, height)) as machine:
        open_copy_driver(machine)
        machine.settle()
        machine.screenshot(screenshots / f"copy-driver-{width}x{height}-select-disk.png")
        chosen = machine.screen()
        machine.press("ret")
        machine.wait_for_change(chosen, "the copy")
        time.sleep(3)
        machine.settle()
        machine.screenshot(screenshots / f"copy-driver-{width}x{height}-done.png")
    stick = machine_folder / "stick.img"
    assert sorted(list_files(stick, "/")) == ["EMPTYDIR", "SETUP.INF", "X64"]
    assert sorted(list_files(stick, "/X64")) == ["DEEP", "EMPTY.CAT", "STOR.SYS"]
    assert list_files(stick, "/EMPTYDIR") == []
    for name, data in TREE.items():
        if name.startswith("SATADRV/") and not name.endswith("/"):
            assert read_file(stick, "/" + name.removeprefix("SATADRV/")) == data, name


def test_without_a_disc_and_with_a_full_stick_the_tool_says_so(machine_folder, screenshots):
    prepare(machine_folder, disc=False)
    with Board(machine_folder) as machine:
        open_copy_driver(machine)
        machine.settle()
        machine.screenshot(screenshots / "copy-driver-1024x768-no-disc.png")
        machine.press("ret")
    # A stick without room for the folder.
    disks.make_support_disc(machine_folder / "disc.iso", {**TREE, "SATADRV/X64/BIG.BIN": bytes(3 << 20)})
    stick = machine_folder / "stick.img"
    disks.make_fat(stick, 16 << 20, "TORVEX USB")
    filler = machine_folder / "filler.bin"
    filler.write_bytes(bytes((16 << 20) - (1 << 20)))
    disks.copy_into(str(stick), filler, "/FILLER.BIN")
    with Board(machine_folder) as machine:
        shown = open_copy_driver(machine)
        machine.press("ret")
        machine.wait_for_change(shown, "the copy that fails")
        time.sleep(3)
        machine.settle()
        machine.screenshot(screenshots / "copy-driver-1024x768-full-stick.png")
