"""The internet update on the real firmware: from the Tools page it asks the HTTP server which firmware is the latest
for the board over the firmware's TCP, offers a newer one, downloads its archive from the default download server,
saves a copy on the USB stick and programs it, and the machine resets with the flash holding the image; an offer that
is not newer, and a cut body, end with nothing downloaded whole. The servers are the test's, reached through QEMU's
restricted user network."""

import io
import subprocess
import sys
import time
import zipfile

import pytest

from board import OS_LOADER, ROOT, Board, read_file
from disks import SYSTEM_PARTITION_OFFSET
from network import HttpPeer, network_card, start_http_server
from test_setup_pages import open_tools_tab
from test_setup_screen import empty_system_disk

INFO_PATH = "/support/JexaUpdate.asp?Model=Torvex%20TX-1%20Reference"
ARCHIVE_PATH = "/downloadsite/TX1/TX1%20%281.30%29.zip"


def descriptor(version: str) -> bytes:
    return (f'<Update><Bios Version="P{version}" Type="Normal"><Description>Adds support for new processors'
            f'</Description><File OS="BIOS">/TX1/TX1 ({version}).zip</File></Bios></Update>').encode()


def sealed_image(folder) -> bytes:
    """A ROM image of the board's, sealed as the flash engine wants it, by the imaging program."""
    path = folder / "K3390P130.ROM"
    subprocess.run([sys.executable, str(ROOT / "imaging" / "make_update_image.py"), "--version", "P1.30", str(path)],
                   check=True)
    return path.read_bytes()


def archive(image: bytes = bytes((i * 7 + (i >> 12)) & 0xFF for i in range(1 << 20))) -> bytes:
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as packed:
        packed.writestr("TX1.ROM", image)
    return out.getvalue()


def open_internet_update(machine):
    """The Tools tab, whose first row starts the update."""
    open_tools_tab(machine)
    machine.press("ret")


def wait_for_requests(peer, count, timeout=120):
    deadline = time.monotonic() + timeout
    while len(peer.requests) < count and time.monotonic() < deadline:
        time.sleep(0.2)
    return peer.requests


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_offers_the_newer_firmware_and_programs_it(machine_folder, tmp_path, screenshots, width, height):
    image = sealed_image(tmp_path)
    peer = HttpPeer({INFO_PATH: descriptor("1.30"), ARCHIVE_PATH: archive(image)})
    server = start_http_server(peer)
    board = Board(machine_folder, (width, height), network=network_card(server.server_port))
    # The system disk keeps its file system, for the flash part, but loses its loader: with nothing to boot, setup
    # opens by itself.
    board.state.prepare(OS_LOADER)
    subprocess.run(["mdel", "-i", f"{board.state.system_disk}@@{SYSTEM_PARTITION_OFFSET}", "::/EFI/BOOT/BOOTX64.EFI"],
                   check=True)
    try:
        with board as machine:
            machine.wait_for_hand_over(1)
            open_internet_update(machine)
            requests = wait_for_requests(peer, 1)
            assert requests[0] == ("GET", INFO_PATH, "update.torvex.example")
            machine.wait_until_still(quiet=3, timeout=120)
            machine.screenshot(screenshots / f"internet-update-{width}x{height}-offer.png")
            # "Cancel" has the focus first.
            machine.press("left", "ret")
            requests = wait_for_requests(peer, 3)
            assert requests[1:] == [("HEAD", ARCHIVE_PATH, "download.torvex.example"),
                                    ("GET", ARCHIVE_PATH, "download.torvex.example")]
            machine.wait_for_log(r"^board: flash engine: image accepted$", timeout=180)
            machine.wait_for_log(r"^board: flash engine: writing the part$", timeout=180)
            machine.screenshot(screenshots / f"internet-update-{width}x{height}-progress.png")
            machine.wait_for_log(r"^board: flash engine: programmed JexaUpdate$", timeout=240)
            time.sleep(3)
            machine.screenshot(screenshots / f"internet-update-{width}x{height}-success.png")
            assert machine.resets() == 0, "the reset waits for Enter"
            machine.press("ret")
            machine.wait_for_reset(0, timeout=60)
    finally:
        server.shutdown()
    assert read_file(board.state.system_disk, "/FLASH.ROM", SYSTEM_PARTITION_OFFSET) == image
    assert read_file(board.state.stick, "/K3390.ROM") == image, "the copy on the stick is exactly the image"


@pytest.mark.parametrize("case", ["same version", "cut body"])
def test_an_older_offer_or_a_cut_download_gets_no_further(machine_folder, screenshots, case):
    peer = HttpPeer({INFO_PATH: descriptor("1.20" if case == "same version" else "1.30"), ARCHIVE_PATH: archive()},
                    cut=1 if case == "cut body" else 0, cut_path=ARCHIVE_PATH)
    server = start_http_server(peer)
    empty_system_disk(machine_folder)
    name = case.replace(" ", "-")
    try:
        with Board(machine_folder, network=network_card(server.server_port)) as machine:
            machine.wait_for_hand_over(1)
            open_internet_update(machine)
            wait_for_requests(peer, 1)
            machine.wait_until_still(quiet=3, timeout=120)
            if case == "cut body":
                machine.press("left", "ret")
                assert [r[0] for r in wait_for_requests(peer, 3)] == ["GET", "HEAD", "GET"]
                machine.wait_until_still(quiet=5, timeout=120)
            machine.screenshot(screenshots / f"internet-update-{name}.png")
            if case == "same version":
                assert [r[0] for r in peer.requests] == ["GET"], "nothing is downloaded"
            assert "flash engine: image" not in machine.log(), "nothing reached the flash engine"
    finally:
        server.shutdown()


def test_without_a_network_card_it_says_so(machine_folder, screenshots):
    empty_system_disk(machine_folder)
    with Board(machine_folder) as machine:
        machine.wait_for_hand_over(1)
        open_internet_update(machine)
        time.sleep(4)
        machine.screenshot(screenshots / "internet-update-no-network.png")
