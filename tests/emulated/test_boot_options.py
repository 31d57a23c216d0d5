"""The boot options and the NVRAM that the reference board keeps on the emulated machine."""

import board
from board import Board, boot_options, boot_order, list_files, read_file, read_variables
from disks import SYSTEM_PARTITION_OFFSET

FIRMWARE_VOLUME, FIRMWARE_FILE, FILE_PATH = (4, 7), (4, 6), (4, 4)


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
