"""The reference board's forms on the emulated machine: published on the stock firmware, with "Setup" and its default
stores made on the first boot and kept across a reset."""

import re

from board import Board, read_variables

SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
DEFAULTS_GUID = "4599d26f-1a11-49b8-b91f-858745cff824"
SETUP_SIZE = 4327
START_PAGE = 4309
FAN_MODES = range(4149, 4149 + 6 * 14, 14)


def default_store_value(store: bytes) -> bytes:
    """The data of the one record of a default store: a valid record with its GUID and an ASCII name inline."""
    assert store[:4] == b"NVAR"
    size = int.from_bytes(store[4:6], "little")
    assert store[9] & 0x80 and store[9] & 0x04 and store[9] & 0x02
    name_end = store.index(b"\0", 10 + 16)
    assert store[10 + 16:name_end] == b"Setup"
    return store[name_end + 1:size]


def test_the_first_boot_stores_the_defaults_and_a_reset_keeps_them(machine_folder):
    with Board(machine_folder) as machine:
        machine.wait_for_log(r"^board: setup forms: ")
        machine.wait_for_hand_over(1)
        first = machine.log()
        machine.qmp.execute("system_reset")
        machine.wait_for_reset()
        machine.wait_for_log(r"(?s)boot phase starts.*boot phase starts.*board: setup forms: ")
        log = machine.log()
    assert "board: setup forms: EFI_SUCCESS" in first.splitlines()
    assert first.count('stored the defaults of "Setup"') == 1
    second = log[log.rindex("boot phase starts"):]
    assert "stored the defaults" not in second
    assert re.search(r"^board: setup forms: EFI_SUCCESS$", second, re.M)

    variables = read_variables(machine.state.nvram)
    setup = variables[("Setup", SETUP_GUID)].data
    assert len(setup) == SETUP_SIZE
    assert setup[START_PAGE] == 9
    assert [setup[at] for at in FAN_MODES] == [2] * 6
    standard = default_store_value(variables[("StdDefaults", DEFAULTS_GUID)].data)
    manufacturing = default_store_value(variables[("MfgDefaults", DEFAULTS_GUID)].data)
    assert standard == setup
    assert len(manufacturing) == SETUP_SIZE and manufacturing != standard
    assert [manufacturing[at] for at in FAN_MODES] == [4] * 6
