#!/usr/bin/env python3
"""How long the driver takes from its entry to the start of the boot option, with no POST wait, on the emulated
machine: its entry in the board's dispatch and the POST flow from the board's hand-over to the loader's first word,
against the time that the stock firmware takes from the start of the machine to the board. The board's own steps
between the two (connecting devices among them) are left out. Prints one line: name, figure, limit."""

import os
import re
import sys
import tempfile
import time
from pathlib import Path

# The build puts in its folders when it copies this program.
ROOT = Path("@TORVEX_ROOT@")
os.environ["TORVEX_BUILD"] = "@CMAKE_BINARY_DIR@"
sys.path.insert(0, str(ROOT / "tests" / "emulated"))

import board  # noqa: E402

# The board keeps the timeout that setup wrote under its own GUID, since the stock firmware sets its own "Timeout" at
# every boot.
KEPT_TIMEOUT_GUID = "c811fa38-42c8-4579-a9bb-60e94eddfb34"
LIMIT = 0.10

MARKS = {
    "board": r"^board: boot phase starts",
    "entry": r"^board: setup volume: \d+ bytes handed to the dispatcher",
    "entered": r"^board: setup volume: dispatch: ",
    "handed": r"^board: handing the machine to the POST flow$",
    "booted": r"^os-loader: the system disk was booted$",
}


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        machine = board.Board(Path(folder) / "machine")
        machine.state.prepare(board.OS_LOADER)
        board.store_variable(machine.state.nvram, "Timeout", board.GLOBAL_VARIABLE, board.NON_VOLATILE_BOOT_RUNTIME,
                             bytes(2))
        board.store_variable(machine.state.nvram, "TvxBootTimeout", KEPT_TIMEOUT_GUID, board.NON_VOLATILE_BOOT_RUNTIME,
                             bytes(2))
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
