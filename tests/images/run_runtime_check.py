"""Starts runtime-check.efi on the emulated machine's stock firmware and reads what it says on the serial console:
every check passed, and once the pool and the reserve are used up, the runtime says so and stops the machine."""

import argparse
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

FIRMWARE_CODE = Path("/usr/share/OVMF/OVMF_CODE_4M.fd")
FIRMWARE_VARIABLES = Path("/usr/share/OVMF/OVMF_VARS_4M.fd")
STOP_MESSAGE = "The machine has stopped: out of memory."
# Under emulation without KVM the stock firmware alone takes some seconds; CI machines may be slower still.
TIMEOUT = 120
POLL_INTERVAL = 0.2


def run(image, folder):
    """What the machine said on its serial console, once it stopped or the time ran out."""
    variables = folder / "variables.fd"
    shutil.copyfile(FIRMWARE_VARIABLES, variables)
    console = folder / "console.log"
    # Little memory, so that using it up is quick.
    command = ["qemu-system-x86_64", "-machine", "q35", "-m", "128", "-display", "none", "-net", "none",
               "-drive", f"if=pflash,format=raw,readonly=on,file={FIRMWARE_CODE}",
               "-drive", f"if=pflash,format=raw,file={variables}",
               "-kernel", str(image), "-serial", f"file:{console}"]
    machine = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + TIMEOUT
    try:
        while time.monotonic() < deadline and machine.poll() is None:
            said = console.read_text(errors="replace") if console.exists() else ""
            if STOP_MESSAGE in said or "FAILED" in said:
                break
            time.sleep(POLL_INTERVAL)
    finally:
        machine.kill()
        _, errors = machine.communicate()
    said = console.read_text(errors="replace") if console.exists() else ""
    if machine.returncode not in (0, -9):
        said += f"\nQEMU ended with {machine.returncode}: {errors.decode(errors='replace')}"
    # Drop the terminal's escape sequences and line ends.
    return re.sub(r"\x1b\[[0-9;=?]*[A-Za-z]|\r", "", said)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("image")
    image = Path(parser.parse_args().image)
    with tempfile.TemporaryDirectory(prefix="runtime-check-") as folder:
        said = run(image, Path(folder))
    lines = [line for line in said.splitlines() if line.startswith("runtime check") or STOP_MESSAGE in line]
    print("\n".join(lines))
    problems = []
    if any("FAILED" in line for line in lines):
        problems.append("a check failed")
    if "runtime check: all checks passed" not in lines:
        problems.append("the checks did not all run")
    if not any(STOP_MESSAGE in line for line in lines):
        problems.append("the runtime did not stop with its message when the reserve was used up")
    if problems:
        print(f"--- console ---\n{said}\n--- {'; '.join(problems)}")
        sys.exit(1)
    print("the runtime passed on the firmware")


if __name__ == "__main__":
    main()
