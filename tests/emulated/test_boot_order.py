"""Which option boots on the real firmware, told by the loader's BootCurrent: with a second bootable disk, the order
of the boot options; BootNext once, then the order again, each image given its option's optional data; an order
changed in setup at the next boot; Shift+F3 as a Key#### for the second option, unless its CRC is stale; and bit 0 of
"OsIndications", which opens setup instead and is cleared."""

import re
import time

import disks
from board import (BOOT_TIMEOUT, GLOBAL_VARIABLE, NON_VOLATILE_BOOT_RUNTIME, OS_LOADER, Board, boot_options,
                   boot_order, poll, read_variables, store_variable)
from test_setup_screen import enter_setup, is_easy_page

BOOT_CURRENT = r"^os-loader: BootCurrent ([0-9A-F]{4})$"
LOAD_OPTIONS = r"^os-loader: (no load options|load options [0-9A-F]+)$"
KEY_GAP = 1.0


def boots(machine) -> list[int]:
    return [int(number, 16) for number in re.findall(BOOT_CURRENT, machine.log(), re.M)]


def wait_for_boots(machine, count: int) -> list[int]:
    poll(lambda: len(boots(machine)) >= count, BOOT_TIMEOUT, f"boot number {count}")
    return boots(machine)



def with_bootable_stick(machine_folder):
    """A machine whose USB stick carries the loader as its removable-media default path too."""
    machine_folder.mkdir(parents=True, exist_ok=True)
    stick = machine_folder / "stick.img"
    disks.make_stick(stick)
    disks.copy_into(str(stick), OS_LOADER, "/EFI/BOOT/BOOTX64.EFI")


def test_the_order_bootnext_and_an_order_changed_in_setup_choose_what_boots(machine_folder, screenshots):
    with_bootable_stick(machine_folder)
    with Board(machine_folder) as machine:
        first = wait_for_boots(machine, 1)[0]
    variables = read_variables(machine.state.nvram)
    order = boot_order(variables)
    assert len(boot_options(variables)) == 2 and first == order[0], (order, first)
    second = order[1]

    # BootNext boots once; the boot after it follows the order again. The second option carries optional data, which
    # its image is given, and the first none.
    name = f"Boot{second:04X}"
    store_variable(machine.state.nvram, name, GLOBAL_VARIABLE, NON_VOLATILE_BOOT_RUNTIME,
                   variables[(name, GLOBAL_VARIABLE)].data + bytes.fromhex("DEADBEEF"))
    store_variable(machine.state.nvram, "BootNext", GLOBAL_VARIABLE, NON_VOLATILE_BOOT_RUNTIME,
                   second.to_bytes(2, "little"))
    with Board(machine_folder) as machine:
        assert wait_for_boots(machine, 1) == [second]
        machine.qmp.execute("system_reset")
        assert wait_for_boots(machine, 2) == [second, first]
        assert ("BootNext", GLOBAL_VARIABLE) not in read_variables(machine.state.nvram)
        assert re.findall(LOAD_OPTIONS, machine.log(), re.M) == ["load options DEADBEEF", "no load options"]

        # Setup's Boot page: the first place of the order takes the other option, and the next boot starts it.
        machine.qmp.execute("system_reset")
        machine.wait_for_hand_over(3, BOOT_TIMEOUT)
        machine.press("delete")
        enter_setup(machine)
        time.sleep(2)
        # The Boot page, five tabs on from Tuning; its first place comes after seven rows of settings.
        machine.press_apart(*["right"] * 5, gap=KEY_GAP)
        machine.press_apart(*["down"] * 7, gap=KEY_GAP)
        machine.screenshot(screenshots / "boot-order-page-1024x768.png")
        machine.press_apart("ret", gap=KEY_GAP)
        machine.screenshot(screenshots / "boot-order-choices-1024x768.png")
        machine.press_apart("down", "ret", gap=KEY_GAP)
        resets = machine.resets()
        machine.press_apart("f10", "ret", gap=KEY_GAP)
        machine.wait_for_reset(resets)
        assert wait_for_boots(machine, 3) == [second, first, second]
    assert boot_order(read_variables(machine.state.nvram))[0] == second


def test_a_request_for_the_firmware_interface_opens_setup_once(machine_folder, screenshots):
    with Board(machine_folder) as machine:
        wait_for_boots(machine, 1)
    store_variable(machine.state.nvram, "OsIndications", GLOBAL_VARIABLE, NON_VOLATILE_BOOT_RUNTIME,
                   (1).to_bytes(8, "little"))
    with Board(machine_folder) as machine:
        machine.wait_for_screen(is_easy_page, 180, "setup, asked for by the operating system")
        machine.screenshot(screenshots / "boot-os-indications-setup-1024x768.png")
        assert boots(machine) == []
        indications = read_variables(machine.state.nvram).get(("OsIndications", GLOBAL_VARIABLE))
    assert indications is None or int.from_bytes(indications.data, "little") & 1 == 0


def key_option(target: int, crc: int) -> bytes:
    """Key####: Shift+F3 for the option `target`, whose data has the CRC."""
    shift_pressed, one_key, f3 = 1 << 8, 1 << 30, 0x0D
    return (shift_pressed | one_key).to_bytes(4, "little") + crc.to_bytes(4, "little") + \
        target.to_bytes(2, "little") + f3.to_bytes(2, "little") + bytes(2)


def test_shift_f3_as_a_key_option_boots_its_option_unless_its_crc_is_stale(machine_folder):
    import zlib

    with_bootable_stick(machine_folder)
    with Board(machine_folder) as machine:
        wait_for_boots(machine, 1)
    variables = read_variables(machine.state.nvram)
    first, second = boot_order(variables)[:2]
    option = variables[(f"Boot{second:04X}", GLOBAL_VARIABLE)].data

    for crc, booted in ((zlib.crc32(option), second), (zlib.crc32(option) ^ 1, first)):
        store_variable(machine.state.nvram, "Key0000", GLOBAL_VARIABLE, NON_VOLATILE_BOOT_RUNTIME,
                       key_option(second, crc))
        with Board(machine_folder, conditions=("post-wait-10",)) as machine:
            machine.wait_for_hand_over(1)
            time.sleep(2)
            machine.chord("shift", "f3")
            assert wait_for_boots(machine, 1) == [booted], f"CRC {crc:08x}"
