"""Drives the reference board in QEMU for the emulated tests: the machine of ./run, with its state in a folder of
the test's own, and QMP for keys, the pointer, screenshots and resets.

Nothing here sleeps for a fixed time: every wait polls for what it waits for, until a deadline.
"""

import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "board" / "machine"))
import machine  # noqa: E402

BUILD = Path(os.environ.get("TORVEX_BUILD", ROOT / "build"))
BOARD = BUILD / "board.efi"
OS_LOADER = BUILD / "os-loader.efi"
# A boot program that returns to the firmware.
RETURNING_LOADER = BUILD / "returning-loader.efi"

# Under emulation without KVM the stock firmware alone takes some seconds; CI machines may be slower still.
# The line with which the board hands the machine to the POST flow, once a boot.
HANDED_OVER = "board: handing the machine to the POST flow"
# The lines of the board's key service: a key handed to a reader, and the first wait for a key after it.
KEY_READ = "board: key code input: a key was read"
KEY_WAIT = "board: key code input: waiting for a key"
# The lines that boot programs of the tests start with.
STARTED_PROGRAM = "os-loader: "
# How long a key may wait to be read, and until the driver is done with it.
KEY_READ_TIMEOUT = 10.0
KEY_DONE_TIMEOUT = 60.0
BOOT_TIMEOUT = float(os.environ.get("TORVEX_BOOT_TIMEOUT", "90"))
POLL_INTERVAL = 0.1


def poll(condition, timeout: float, what: str):
    """Returns the first true value of `condition()`, or fails the test once `timeout` seconds have passed."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"gave up after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL_INTERVAL)


@dataclass
class Screen:
    """One screenshot: its size and its pixels as RGB bytes, rows top to bottom."""

    width: int
    height: int
    rgb: bytes

    def pixel(self, x: int, y: int) -> tuple[int, int, int]:
        at = (y * self.width + x) * 3
        return self.rgb[at], self.rgb[at + 1], self.rgb[at + 2]

    def is_blank(self) -> bool:
        return self.rgb.count(self.rgb[:3]) * 3 == len(self.rgb) if self.rgb else True

    def colours(self) -> set[tuple[int, int, int]]:
        return {tuple(self.rgb[at:at + 3]) for at in range(0, len(self.rgb), 3 * 97)}


def read_ppm(data: bytes) -> Screen:
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not fields:
        raise ValueError("not a binary PPM image")
    width, height = int(fields[1]), int(fields[2])
    return Screen(width, height, data[fields.end():fields.end() + width * height * 3])


def middle(screen: Screen) -> bytes:
    """The middle rows of the screen, where pages, boxes and dialogs stand: the header's clock is not among them."""
    row = screen.width * 3
    return screen.rgb[row * (screen.height // 5):row * (screen.height * 4 // 5)]


class Qmp:
    """A QMP connection. Events are kept in arrival order; commands wait for their own reply."""

    def __init__(self, path: Path, timeout: float, alive=lambda: True):
        self.events: list[dict] = []
        self._replies: list[dict] = []
        self._lock = threading.Condition()
        self._socket = poll(lambda: alive() and self._connect(path), timeout, f"QMP at {path}")
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.execute("qmp_capabilities")

    @staticmethod
    def _connect(path: Path):
        if not path.exists():
            return None
        connection = socket.socket(socket.AF_UNIX)
        try:
            connection.connect(str(path))
        except OSError:
            connection.close()
            return None
        return connection

    def _read(self) -> None:
        try:
            for line in self._socket.makefile("rb"):
                message = json.loads(line)
                with self._lock:
                    if "event" in message:
                        self.events.append(message)
                    elif "return" in message or "error" in message:
                        self._replies.append(message)
                    self._lock.notify_all()
        except OSError:
            pass  # QEMU has quit.
        with self._lock:
            self._replies.append({"error": {"desc": "QEMU closed the connection"}})
            self._lock.notify_all()

    def execute(self, command: str, **arguments) -> dict:
        request = {"execute": command}
        if arguments:
            request["arguments"] = arguments
        with self._lock:
            self._socket.sendall(json.dumps(request).encode() + b"\n")
            if not self._lock.wait_for(lambda: self._replies, timeout=30):
                raise TimeoutError(f"QMP did not answer {command}")
            reply = self._replies.pop(0)
        if "error" in reply:
            raise RuntimeError(f"QMP {command}: {reply['error'].get('desc')}")
        return reply["return"]

    def count(self, event: str) -> int:
        with self._lock:
            return sum(1 for message in self.events if message["event"] == event)

    def close(self) -> None:
        self._socket.close()


class Board:
    """One machine with the reference board. Use it as a context manager, or call start() and stop()."""

    def __init__(self, state_folder: Path, resolution: tuple[int, int] = (1024, 768), devices: bool = True,
                 image: Path = BOARD, network: list[str] | None = None, conditions: tuple[str, ...] = ()):
        """`devices` False leaves out the disks, the USB devices and the display's size: a plain q35 machine. `image`
        is what the firmware starts in place of the board. `network` gives the QEMU options of a network card.
        `conditions` are what the board's stand-ins report at each boot of this run (docs/board.md)."""
        self.conditions = conditions
        self.state = machine.State(Path(state_folder))
        self.image = image
        self.resolution = resolution
        self.devices = devices
        self.network = network
        self.process: subprocess.Popen | None = None
        self.qmp: Qmp | None = None

    def __enter__(self) -> "Board":
        return self.start()

    def __exit__(self, *error) -> None:
        self.stop()

    def start(self) -> "Board":
        """Starts the machine, with the NVRAM and disks that its folder holds (made fresh when missing)."""
        for image in (self.image, OS_LOADER):
            if not image.exists():
                raise FileNotFoundError(f"{image} has not been built: ./run --build-only builds it")
        self.state.prepare(OS_LOADER)
        for old in (self.state.debug_log, self.state.serial_log, self.state.qmp_socket):
            old.unlink(missing_ok=True)
        self.process = subprocess.Popen(
            machine.command(self.state, self.image, self.resolution, ["-display", "none"], self.devices,
                            self.network, self.conditions),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=open(self.state.folder / "qemu.log", "wb"))
        self.qmp = Qmp(self.state.qmp_socket, 30, alive=self._check_running)
        return self

    def stop(self) -> None:
        """Ends QEMU, which leaves the NVRAM and disk files as the machine last wrote them."""
        if self.process and self.process.poll() is None:
            try:
                self.qmp.execute("quit")
            except (RuntimeError, OSError, TimeoutError):
                self.process.kill()
            self.process.wait(timeout=30)
        if self.qmp:
            self.qmp.close()
        self.process = self.qmp = None

    # The debug log.

    def log(self) -> str:
        try:
            return self.state.debug_log.read_text(errors="replace")
        except FileNotFoundError:
            return ""

    def log_lines(self, line: str) -> int:
        """How many lines of the debug log read exactly `line`."""
        return len(re.findall(rf"^{re.escape(line)}$", self.log(), re.M))

    def wait_for_hand_over(self, number: int, timeout: float = 120) -> None:
        """Waits until the board has handed the machine to the POST flow for the `number`th time in this run."""
        try:
            poll(lambda: self._check_running() and self.log_lines(HANDED_OVER) >= number, timeout,
                 f"hand-over number {number}")
        except TimeoutError as error:
            raise TimeoutError(f"{error}\n--- debug log ---\n{self.log()}") from None

    def wait_for_log(self, pattern: str, timeout: float = BOOT_TIMEOUT) -> re.Match:
        """Waits for a line of the debug log that matches the regular expression."""
        expression = re.compile(pattern, re.MULTILINE)

        def found():
            self._check_running()
            return expression.search(self.log())

        try:
            return poll(found, timeout, f"/{pattern}/ on the debug log")
        except TimeoutError as error:
            raise TimeoutError(f"{error}\n--- debug log ---\n{self.log()}") from None

    def _check_running(self) -> bool:
        if self.process.poll() is not None:
            stderr = (self.state.folder / "qemu.log").read_text(errors="replace")
            raise RuntimeError(f"QEMU ended with {self.process.returncode}: {stderr}\n--- debug log ---\n{self.log()}")
        return True

    # The screen.

    def screen(self) -> Screen:
        with tempfile.TemporaryDirectory() as scratch:
            path = Path(scratch) / "screen.ppm"
            self.qmp.execute("screendump", filename=str(path))
            return read_ppm(path.read_bytes())

    def screenshot(self, path: Path) -> Path:
        """Saves what the display shows as a PNG."""
        path.parent.mkdir(parents=True, exist_ok=True)
        self.qmp.execute("screendump", filename=str(path), format="png")
        return path

    def settle(self) -> Screen:
        """Waits until two screenshots a moment apart agree, so that what was asked for has been drawn."""
        earlier = self.screen()
        for _ in range(40):
            time.sleep(0.3)
            now = self.screen()
            if now.rgb == earlier.rgb:
                return now
            earlier = now
        return earlier

    def wait_until_still(self, quiet: float = 2.0, timeout: float = 60.0) -> Screen:
        """Waits until the middle of the screen has stopped changing for `quiet` seconds, so that a box or dialog
        stands and takes keys; the header's clock above it ticks on."""
        deadline = time.monotonic() + timeout
        earlier = self.screen()
        while time.monotonic() < deadline:
            time.sleep(quiet)
            now = self.screen()
            if middle(now) == middle(earlier):
                return now
            earlier = now
        raise TimeoutError(f"the middle of the screen kept changing for {timeout} s")

    def wait_for_change(self, before: Screen, what: str, timeout: float = 30.0) -> Screen:
        """Waits until the middle of the screen differs from `before` (the clock's tick is no change), then until it
        stands still, so that the box or dialog that a key opened has been drawn whole and takes keys."""
        earlier = middle(before)
        self.wait_for_screen(lambda shown: middle(shown) != earlier, timeout, what)
        return self.wait_until_still(quiet=1.0, timeout=timeout)

    def press_and_wait(self, key: str, what: str) -> Screen:
        """A key that opens or closes a box, and the wait until the screen shows it done: keys that come while a box
        is being drawn are discarded."""
        before = self.settle()
        self.press_apart(key, gap=0)
        return self.wait_for_change(before, what)

    def wait_for_screen(self, condition, timeout: float = BOOT_TIMEOUT, what: str = "a state of the screen") -> Screen:
        """Waits until `condition(screen)` holds for a screenshot, and returns that one."""

        def matches():
            self._check_running()
            screen = self.screen()
            return screen if condition(screen) else None

        return poll(matches, timeout, what)

    # Input.

    def press(self, *keys: str) -> None:
        """Presses and releases keys one after the other, by QEMU's key names: "delete", "f2", "ret", "a"."""
        for key in keys:
            self.qmp.execute("send-key", keys=[{"type": "qcode", "data": key}])

    def keys_taken(self) -> tuple[int, bool]:
        """How many keys the board's key service has handed out in this run, and whether a reader has waited for a
        key since the last one: then the driver is done with what that key asked for."""
        lines = [line for line in self.log().splitlines() if line in (KEY_READ, KEY_WAIT)]
        return sum(line == KEY_READ for line in lines), bool(lines) and lines[-1] == KEY_WAIT

    def press_apart(self, *keys: str, gap: float = 0.6, read: bool = True) -> None:
        """Presses keys one after another. After each it waits until the driver has taken the key and waits for the
        next one, and at least `gap` seconds: a key that queues behind another while setup is busy is dropped as
        typed ahead, as a person's held key would be. Where no reader takes keys through the board's service (the
        text screens of POST), `read` False leaves only the gap."""
        for key in keys:
            sent = time.monotonic()
            before, _ = self.keys_taken() if read else (0, False)
            resets, started = self.resets(), self.log().count(STARTED_PROGRAM)
            self.press(key)
            if read and self._wait_for_keys(lambda taken, _: taken > before, sent + KEY_READ_TIMEOUT):
                # A key that reset the machine or started a boot program leaves no reader to wait for it.
                self._wait_for_keys(lambda taken, waiting: waiting or self.resets() > resets or
                                    self.log().count(STARTED_PROGRAM) > started, sent + KEY_DONE_TIMEOUT)
            time.sleep(max(0.0, sent + gap - time.monotonic()))

    def _wait_for_keys(self, condition, deadline: float) -> bool:
        """Polls the key service's lines until `condition(taken, waiting)` holds, or gives up at the deadline: a test
        that typed where nothing reads keys fails on what it checks next."""
        while not condition(*self.keys_taken()):
            if time.monotonic() > deadline:
                return False
            self._check_running()
            time.sleep(0.02)
        return True

    def chord(self, *keys: str) -> None:
        """Holds the keys down together, as in ("ctrl", "alt", "delete")."""
        self.qmp.execute("send-key", keys=[{"type": "qcode", "data": key} for key in keys])

    def move_pointer(self, x: int, y: int) -> None:
        """Moves the tablet's pointer to a pixel of the current screen."""
        screen = self.screen()
        scale = lambda value, size: max(0, min(0x7FFF, value * 0x7FFF // max(1, size - 1)))  # noqa: E731
        self.qmp.execute("input-send-event", events=[
            {"type": "abs", "data": {"axis": "x", "value": scale(x, screen.width)}},
            {"type": "abs", "data": {"axis": "y", "value": scale(y, screen.height)}},
        ])

    def click(self, x: int, y: int, button: str = "left") -> None:
        self.move_pointer(x, y)
        for down in (True, False):
            self.button(button, down)

    def button(self, button: str, down: bool) -> None:
        """Presses or lets go of a button of the tablet: "left", "right", "wheel-up" or "wheel-down"."""
        self.qmp.execute("input-send-event", events=[{"type": "btn", "data": {"down": down, "button": button}}])

    def drag(self, start: tuple[int, int], end: tuple[int, int], steps: int = 8) -> None:
        """Presses the left button at `start`, moves to `end` in steps with it held, and lets go there."""
        button = lambda down: self.qmp.execute(  # noqa: E731
            "input-send-event", events=[{"type": "btn", "data": {"down": down, "button": "left"}}])
        self.move_pointer(*start)
        time.sleep(0.5)
        button(True)
        for step in range(1, steps + 1):
            time.sleep(0.2)
            self.move_pointer(start[0] + (end[0] - start[0]) * step // steps,
                              start[1] + (end[1] - start[1]) * step // steps)
        time.sleep(0.5)
        button(False)

    # Resets.

    def save_and_reset(self) -> None:
        """F10, the save question's Yes, and the reset that saving ends in."""
        resets = self.resets()
        before = self.settle()
        self.press_apart("f10", gap=0)
        self.wait_for_change(before, "the save question")
        self.press("ret")
        self.wait_for_reset(resets)

    def resets(self) -> int:
        return self.qmp.count("RESET")

    def wait_for_reset(self, earlier: int = 0, timeout: float = BOOT_TIMEOUT) -> None:
        """Waits until the machine has been reset more than `earlier` times."""
        poll(lambda: self.resets() > earlier, timeout, "a reset")


# After the run: variables and disks.

VARIABLE_STORE_GUIDS = {"aaf32c78-947b-439a-a180-2e144ec37792", "ddcf3616-3275-4164-98b6-fe85707ffe7d"}
VARIABLE_ADDED = 0x3F
VARIABLE_IN_DELETED_TRANSITION = 0xFE


@dataclass
class Variable:
    name: str
    guid: str
    attributes: int
    data: bytes


def guid_text(raw: bytes) -> str:
    import uuid

    return str(uuid.UUID(bytes_le=bytes(raw)))


def changed_offsets(earlier: bytes, later: bytes) -> list[int]:
    """The offsets at which two values of one variable differ."""
    return [at for at in range(min(len(earlier), len(later))) if earlier[at] != later[at]]


def read_variables(nvram: Path) -> dict[tuple[str, str], Variable]:
    """The live variables of the stock firmware's NVRAM file, by (name, lowercase GUID)."""
    import struct

    data = nvram.read_bytes()
    header_length = struct.unpack_from("<H", data, 0x30)[0]
    store = header_length
    store_guid = guid_text(data[store:store + 16])
    if store_guid not in VARIABLE_STORE_GUIDS:
        raise ValueError(f"no variable store in {nvram}")
    authenticated = store_guid == "aaf32c78-947b-439a-a180-2e144ec37792"
    store_size = struct.unpack_from("<I", data, store + 16)[0]
    at, end = store + 28, store + store_size
    variables = {}
    while at + 32 <= end and struct.unpack_from("<H", data, at)[0] == 0x55AA:
        if authenticated:
            state, attributes = data[at + 2], struct.unpack_from("<I", data, at + 4)[0]
            name_size, data_size = struct.unpack_from("<II", data, at + 36)
            guid, header = data[at + 44:at + 60], 60
        else:
            state, attributes = data[at + 2], struct.unpack_from("<I", data, at + 4)[0]
            name_size, data_size = struct.unpack_from("<II", data, at + 8)
            guid, header = data[at + 16:at + 32], 32
        name_at = at + header
        if state in (VARIABLE_ADDED, VARIABLE_ADDED & VARIABLE_IN_DELETED_TRANSITION):
            name = data[name_at:name_at + name_size].decode("utf-16-le").rstrip("\0")
            value = data[name_at + name_size:name_at + name_size + data_size]
            variables[(name, guid_text(guid))] = Variable(name, guid_text(guid), attributes, value)
        at = (name_at + name_size + data_size + 3) & ~3
    return variables


GLOBAL_VARIABLE = "8be4df61-93ca-11d2-aa0d-00e098032b8c"
NON_VOLATILE_BOOT_RUNTIME = 7


def store_variable(nvram: Path, name: str, guid: str, attributes: int, value: bytes) -> None:
    """Adds the variable at the end of the stock firmware's authenticated variable store, as the firmware would, while
    the machine is off; an earlier one of that name is marked deleted."""
    import struct
    import uuid

    vendor = uuid.UUID(guid).bytes_le
    data = bytearray(nvram.read_bytes())
    store = struct.unpack_from("<H", data, 0x30)[0]
    if guid_text(data[store:store + 16]) != "aaf32c78-947b-439a-a180-2e144ec37792":
        raise ValueError(f"no authenticated variable store in {nvram}")
    at, end = store + 28, store + struct.unpack_from("<I", data, store + 16)[0]
    encoded = (name + "\0").encode("utf-16-le")
    while struct.unpack_from("<H", data, at)[0] == 0x55AA:
        name_size, data_size = struct.unpack_from("<II", data, at + 36)
        if data[at + 2] == VARIABLE_ADDED and data[at + 60:at + 60 + name_size] == encoded and \
                data[at + 44:at + 60] == vendor:
            data[at + 2] &= 0xFD  # Deleted.
        at = (at + 60 + name_size + data_size + 3) & ~3
    record = struct.pack("<HBBIQ16sIII16s", 0x55AA, VARIABLE_ADDED, 0, attributes, 0, bytes(16), 0, len(encoded),
                         len(value), vendor) + encoded + value
    if at + len(record) > end:
        raise ValueError(f"the variable store of {nvram} is full")
    data[at:at + len(record)] = record
    nvram.write_bytes(bytes(data))


@dataclass
class LoadOption:
    attributes: int
    description: str
    device_path: bytes

    def nodes(self) -> list[tuple[int, int, bytes]]:
        """(type, subtype, data) of each node up to the end of the first instance."""
        found, at = [], 0
        while at + 4 <= len(self.device_path):
            kind, subtype = self.device_path[at], self.device_path[at + 1]
            length = int.from_bytes(self.device_path[at + 2:at + 4], "little")
            if kind == 0x7F or length < 4:
                break
            found.append((kind, subtype, self.device_path[at + 4:at + length]))
            at += length
        return found


def parse_load_option(data: bytes) -> LoadOption:
    attributes = int.from_bytes(data[0:4], "little")
    path_length = int.from_bytes(data[4:6], "little")
    end = 6
    while data[end:end + 2] != b"\0\0":
        end += 2
    description = data[6:end].decode("utf-16-le")
    return LoadOption(attributes, description, data[end + 2:end + 2 + path_length])


def boot_options(variables: dict[tuple[str, str], Variable]) -> dict[int, LoadOption]:
    return {int(name[4:], 16): parse_load_option(variable.data)
            for (name, guid), variable in variables.items()
            if guid == GLOBAL_VARIABLE and re.fullmatch(r"Boot[0-9A-F]{4}", name)}


def boot_order(variables: dict[tuple[str, str], Variable]) -> list[int]:
    variable = variables.get(("BootOrder", GLOBAL_VARIABLE))
    data = variable.data if variable else b""
    return [int.from_bytes(data[at:at + 2], "little") for at in range(0, len(data) - 1, 2)]


def list_files(image: Path, folder: str = "/", offset: int = 0) -> list[str]:
    """The names in a folder of a FAT file system in a disk image, read by mtools."""
    target = f"{image}@@{offset}" if offset else str(image)
    listing = subprocess.run(["mdir", "-b", "-i", target, "::" + folder], check=True, capture_output=True, text=True)
    return [line.rstrip("/").rsplit("/", 1)[-1] for line in listing.stdout.splitlines() if line.strip()]


def read_file(image: Path, path: str, offset: int = 0) -> bytes:
    target = f"{image}@@{offset}" if offset else str(image)
    return subprocess.run(["mtype", "-i", target, "::" + path], check=True, capture_output=True).stdout
