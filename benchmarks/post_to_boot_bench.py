#!/usr/bin/env python3
"""How long the driver takes from its entry to the start of the boot option, with no POST wait, on the emulated
machine: its entry in the board's dispatch and the POST flow from the board's hand-over to the loader's first word,
against the time that the stock firmware takes from the start of the machine to the board. The board's own steps
between the two (connecting devices among them) are left out. Prints one line: name, figure, limit."""

import os
import re
import struct
import sys
import tempfile
import time
import uuid
from pathlib import Path

# The build puts in its folders when it copies this program.
ROOT = Path("@TORVEX_ROOT@")
os.environ["TORVEX_BUILD"] = "@CMAKE_BINARY_DIR@"
sys.path.insert(0, str(ROOT / "tests" / "emulated"))

import board  # noqa: E402

GLOBAL_VARIABLE = uuid.UUID("8be4df61-93ca-11d2-aa0d-00e098032b8c")
# The board keeps the timeout that setup wrote under its own GUID, since the stock firmware sets its own "Timeout" at
# every boot.
KEPT_TIMEOUT_GUID = uuid.UUID("c811fa38-42c8-4579-a9bb-60e94eddfb34")
NON_VOLATILE_BOOT_RUNTIME = 7
LIMIT = 0.10

MARKS = {
    "board": r"^board: boot phase starts",
    "entry": r"^board: setup volume: \d+ bytes handed to the dispatcher",
    "entered": r"^board: setup volume: dispatch: ",
    "handed": r"^board: handing the machine to the POST flow$",
    "booted": r"^os-loader: the system disk was booted$",
}


def store_variable(nvram: Path, name: str, guid: uuid.UUID, attributes: int, value: bytes) -> None:
    """Adds the variable at the end of the stock firmware's authenticated variable store, as the firmware would."""
    data = bytearray(nvram.read_bytes())
    store = struct.unpack_from("<H", data, 0x30)[0]
    assert str(uuid.UUID(bytes_le=bytes(data[store:store + 16]))) == "aaf32c78-947b-439a-a180-2e144ec37792"
    at, end = store + 28, store + struct.unpack_from("<I", data, store + 16)[0]
    encoded = (name + "\0").encode("utf-16-le")
    while struct.unpack_from("<H", data, at)[0] == 0x55AA:
        name_size, data_size = struct.unpack_from("<II", data, at + 36)
        if data[at + 2] == 0x3F and data[at + 60:at + 60 + name_size] == encoded and data[at + 44:at + 60] == guid.bytes_le:
            data[at + 2] &= 0xFD  # deleted
        at = (at + 60 + name_size + data_size + 3) & ~3
    record = struct.pack("<HBBIQ16sIII16s", 0x55AA, 0x3F, 0, attributes, 0, bytes(16), 0, len(encoded), len(value),
                         guid.bytes_le) + encoded + value
    assert at + len(record) <= end
    data[at:at + len(record)] = record
    nvram.write_bytes(bytes(data))


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        machine = board.Board(Path(folder) / "machine")
        machine.state.prepare(board.OS_LOADER)
        store_variable(machine.state.nvram, "Timeout", GLOBAL_VARIABLE, NON_VOLATILE_BOOT_RUNTIME, bytes(2))
        store_variable(machine.state.nvram, "TvxBootTimeout", KEPT_TIMEOUT_GUID, NON_VOLATILE_BOOT_RUNTIME, bytes(2))
        seen = {}
        with machine:
            started = time.monotonic()
            deadline = started + board.BOOT_TIMEOUT
            while len(seen) < len(MARKS) and time.monotonic() < deadline:
                log = machine.log()
                now = time.monotonic()
                for mark, pattern in MARKS.items():
                    if mark not in seen and re.search(pattern, log, re.M):
                        seen[mark] = now
                time.sleep(0.002)
    if len(seen) < len(MARKS):
        print(f"post_to_boot_timeout_0_vs_firmware_to_board unmeasured {LIMIT:.2f}")
        return
    firmware = seen["board"] - started
    driver = (seen["entered"] - seen["entry"]) + (seen["booted"] - seen["handed"])
    print(f"post_to_boot_timeout_0_vs_firmware_to_board {driver / firmware:.3f} {LIMIT:.2f}")


if __name__ == "__main__":
    main()
