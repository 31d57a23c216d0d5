"""The reference board on the emulated machine: its boot phase, the driver that it loads, and the NVRAM it keeps."""

import re

import board
from board import Board, boot_options, boot_order, list_files, read_file, read_variables
from disks import SYSTEM_PARTITION_OFFSET

FIRMWARE_VOLUME, FIRMWARE_FILE, FILE_PATH = (4, 7), (4, 6), (4, 4)


def test_the_dispatcher_loads_the_driver_from_its_volume_and_its_protocols_answer(machine_folder):
    with Board(machine_folder) as machine:
        machine.wait_for_log(r"^board: setup driver (is up|did not come up)")
        lines = machine.log().splitlines()
    assert re.search(r"setup volume: \d+ bytes handed to the dispatcher: EFI_SUCCESS", machine.log())
    assert "board: setup volume: dispatch: EFI_SUCCESS" in lines
    # Nothing has been pressed, so the driver reports no request.
    assert "board: setup driver: engine status answers EFI_NOT_READY (setup requested 0, boot flow 0)" in lines
    assert "board: setup driver: POST services answer, POST state 0" in lines
    assert "board: setup driver: its form browser is installed" in lines
    assert "board: setup driver is up" in lines


def test_a_plain_machine_without_disks_is_enough_for_the_board(machine_folder):
    with Board(machine_folder, devices=False) as machine:
        machine.wait_for_log(r"^board: setup driver (is up|did not come up)")
        log = machine.log()
    assert "board: setup driver is up" in log
    assert "added Boot" not in log
    assert boot_options(read_variables(machine.state.nvram)) == {}


def test_the_stock_firmwares_options_give_way_to_one_for_the_system_disk(machine_folder):
    with Board(machine_folder) as machine:
        machine.wait_for_log(r"^board: boot options for disks: EFI_SUCCESS$")
    variables = read_variables(machine.state.nvram)
    options = boot_options(variables)
    assert not [name for name, _ in variables if name.startswith("Key")]
    assert not [option for option in options.values()
                if any(node[:2] in (FIRMWARE_VOLUME, FIRMWARE_FILE) for node in option.nodes())]
    (number, disk), = options.items()
    assert disk.description == "SATA disk 0" and disk.attributes & 1
    assert disk.nodes()[-1][:2] == FILE_PATH
    assert disk.nodes()[-1][2].decode("utf-16-le").rstrip("\0") == "\\EFI\\BOOT\\BOOTX64.EFI"
    assert boot_order(variables) == [number]
    # The option leads to the loader that the machine's system disk was made with.
    loader = read_file(machine.state.system_disk, "/EFI/BOOT/BOOTX64.EFI", SYSTEM_PARTITION_OFFSET)
    assert loader == board.OS_LOADER.read_bytes()
    assert list_files(machine.state.stick) == []


def test_nvram_persists_from_run_to_run_and_the_disk_option_is_made_once(machine_folder):
    with Board(machine_folder) as machine:
        machine.wait_for_log(r"^board: boot options for disks: EFI_SUCCESS$")
        assert "added Boot" in machine.log()
    first = read_variables(machine.state.nvram)

    with Board(machine_folder) as machine:
        machine.wait_for_log(r"^board: boot options for disks: EFI_SUCCESS$")
        assert "added Boot" not in machine.log()
    second = read_variables(machine.state.nvram)
    assert boot_options(second) == boot_options(first)
    assert boot_order(second) == boot_order(first)


def test_the_board_announces_the_displays_size_and_the_screen_has_it(machine_folder, screenshots):
    for width, height in ((1024, 768), (1920, 1080)):
        with Board(machine_folder, (width, height)) as machine:
            machine.wait_for_log(rf"^board: display: EDID of \d+ bytes, preferred timing {width}x{height}$")
            machine.wait_for_log(r"press a key to restart")
            screen = machine.wait_for_screen(lambda screen: not screen.is_blank(), what="text on the screen")
            assert (screen.width, screen.height) == (width, height)
            machine.screenshot(screenshots / f"board-{width}x{height}.png")


def test_a_key_restarts_a_board_that_nothing_took_over(machine_folder):
    with Board(machine_folder) as machine:
        machine.wait_for_log(r"press a key to restart")
        machine.press("ret")
        machine.wait_for_reset()
        machine.wait_for_log(r"^board: restarting$")
        machine.wait_for_log(r"(?s)boot phase starts.*boot phase starts")
