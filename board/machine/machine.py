"""The emulated machine that the reference board runs on: QEMU's q35 with the stock firmware, a system disk, a USB
stick and a USB tablet. ./run starts it for people and tests/emulated for tests, with the same command.

A machine's state (NVRAM, disks, logs) lives in one folder and persists from run to run.
"""

import argparse
import os
import shutil
import socket
import sys
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import disks  # noqa: E402

FIRMWARE_CODE = Path("/usr/share/OVMF/OVMF_CODE_4M.fd")
FIRMWARE_VARIABLES = Path("/usr/share/OVMF/OVMF_VARS_4M.fd")
DEBUG_CONSOLE_PORT = 0x402


@dataclass
class State:
    """The files of one machine."""

    folder: Path

    @property
    def nvram(self) -> Path:
        return self.folder / "nvram.fd"

    @property
    def system_disk(self) -> Path:
        return self.folder / "system.img"

    @property
    def stick(self) -> Path:
        return self.folder / "stick.img"

    @property
    def disc(self) -> Path:
        """A disc in the optical drive, when there is one: nothing makes it but a test or a person."""
        return self.folder / "disc.iso"

    @property
    def debug_log(self) -> Path:
        return self.folder / "debug.log"

    @property
    def serial_log(self) -> Path:
        return self.folder / "serial.log"

    @property
    def qmp_socket(self) -> Path:
        return self.folder / "qmp.sock"

    def prepare(self, os_loader: Path, reset: bool = False, stick_files: tuple[Path, ...] = ()) -> None:
        """Creates what is missing; `reset` starts again with fresh NVRAM and disks. A new stick gets the files."""
        if reset and self.folder.exists():
            shutil.rmtree(self.folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        if not self.nvram.exists():
            shutil.copyfile(FIRMWARE_VARIABLES, self.nvram)
        if not self.system_disk.exists():
            disks.make_system_disk(self.system_disk, os_loader)
        if not self.stick.exists():
            disks.make_stick(self.stick, stick_files)


def parse_resolution(text: str) -> tuple[int, int]:
    width, _, height = text.lower().partition("x")
    if not (width.isdigit() and height.isdigit()) or int(width) < 640 or int(height) < 480:
        raise argparse.ArgumentTypeError(f"not a resolution of at least 640x480: {text}")
    return int(width), int(height)


def command(state: State, board: Path, resolution: tuple[int, int], display: list[str],
            devices: bool = True, network: list[str] | None = None,
            conditions: tuple[str, ...] = ()) -> list[str]:
    """The QEMU command line. No KVM, so that every machine runs alike. Without `devices`, a plain q35 machine with
    only its default display and no disks. `network` gives the options of a network card; by default there is none."""
    width, height = resolution
    plain = [
        "qemu-system-x86_64",
        "-machine", "q35", "-accel", "tcg", "-m", "1024", "-smp", "1",
        "-drive", f"if=pflash,format=raw,unit=0,readonly=on,file={FIRMWARE_CODE}",
        "-drive", f"if=pflash,format=raw,unit=1,file={state.nvram}",
        "-kernel", str(board),
        "-debugcon", f"file:{state.debug_log}", "-global", f"isa-debugcon.iobase={DEBUG_CONSOLE_PORT:#x}",
        "-serial", f"file:{state.serial_log}",
        "-qmp", f"unix:{state.qmp_socket},server=on,wait=off",
    ] + display
    if conditions:
        # What the board's stand-ins report at this boot (docs/board.md), handed over as a firmware configuration file.
        plain += ["-fw_cfg", f"name=opt/torvex/conditions,string={' '.join(conditions)}"]
    if not devices:
        return plain
    return plain + [
        # The display's EDID announces this size as its preferred timing.
        "-vga", "none", "-device", f"VGA,edid=on,xres={width},yres={height}",
        "-drive", f"if=none,id=system,format=raw,file={state.system_disk}",
        "-device", "ide-hd,drive=system,bus=ide.0,bootindex=1",
        "-device", "qemu-xhci,id=usb",
        "-drive", f"if=none,id=stick,format=raw,file={state.stick}",
        "-device", "usb-storage,bus=usb.0,drive=stick,removable=on",
        "-device", "usb-tablet,bus=usb.0",
        # A root port where the board's slot table puts PCIE1, with a sound card in that slot.
        "-device", "pcie-root-port,id=pcie1,bus=pcie.0,addr=0x1c.0,chassis=1,slot=1",
        "-device", "ich9-intel-hda,bus=pcie1",
    ] + (network or ["-nic", "none"]) + ([
        "-drive", f"if=none,id=disc,format=raw,media=cdrom,readonly=on,file={state.disc}",
        "-device", "ide-cd,drive=disc,bus=ide.1",
    ] if state.disc.exists() else [])


def free_vnc_display() -> int:
    for number in range(0, 100):
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", 5900 + number)) != 0:
                return number
    raise SystemExit("no free VNC port on the loopback interface")


def has_display() -> bool:
    return bool(os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--state", type=Path, required=True)
    parser.add_argument("--board", type=Path, required=True)
    parser.add_argument("--os-loader", type=Path, required=True)
    parser.add_argument("--resolution", type=parse_resolution, default=(1024, 768))
    parser.add_argument("--reset", action="store_true")
    parser.add_argument("--stick-file", type=Path, action="append", default=[],
                        help="a file for the root of the stick, when the stick is made")
    arguments = parser.parse_args()

    state = State(arguments.state.resolve())
    state.prepare(arguments.os_loader, arguments.reset, tuple(arguments.stick_file))
    state.debug_log.unlink(missing_ok=True)
    if has_display():
        display = ["-display", "gtk"]
    else:
        number = free_vnc_display()
        display = ["-display", "none", "-vnc", f"127.0.0.1:{number}"]
        print(f"No display here: connect a VNC viewer to 127.0.0.1:{5900 + number} (display :{number}).")
    print(f"Machine state in {state.folder}; the board's debug log is {state.debug_log}.")
    run = command(state, arguments.board.resolve(), arguments.resolution, display)
    os.execvp(run[0], run)


if __name__ == "__main__":
    main()
