"""The internet update on the real firmware: from the Tools page it asks the HTTP server which firmware is the latest
for the board over the firmware's TCP, offers a newer one, and downloads its archive from the default download
server; an offer that is not newer, and a cut body, end with nothing downloaded whole. The servers are the test's,
reached through QEMU's restricted user network."""

import io
import time
import zipfile

import pytest

from board import Board
from network import HttpPeer, network_card, start_http_server
from test_setup_pages import list_pixels
from test_setup_screen import enter_setup

INFO_PATH = "/support/JexaUpdate.asp?Model=Torvex%20TX-1%20Reference"
ARCHIVE_PATH = "/downloadsite/TX1/TX1%20%281.30%29.zip"


def descriptor(version: str) -> bytes:
    return (f'<Update><Bios Version="P{version}" Type="Normal"><Description>Adds support for new processors'
            f'</Description><File OS="BIOS">/TX1/TX1 ({version}).zip</File></Bios></Update>').encode()


def archive() -> bytes:
    image = bytes((i * 7 + (i >> 12)) & 0xFF for i in range(1 << 20))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as packed:
        packed.writestr("TX1.ROM", image)
    return out.getvalue()


def open_internet_update(machine):
    """From the page that setup opens with (Tuning) to the Tools tab, whose first row starts the update: each key
    once the page before it stands."""
    enter_setup(machine)
    time.sleep(2)
    for _ in range(2):
        before = list_pixels(machine.screen())
        machine.press("right")
        machine.wait_for_screen(lambda shown: list_pixels(shown) != before, 20, "the next tab's page")
        time.sleep(1)
    machine.press("ret")


def wait_for_requests(peer, count, timeout=120):
    deadline = time.monotonic() + timeout
    while len(peer.requests) < count and time.monotonic() < deadline:
        time.sleep(0.2)
    return peer.requests


@pytest.mark.parametrize("width, height", [(1024, 768), (1920, 1080)])
def test_offers_the_newer_firmware_and_downloads_it(machine_folder, screenshots, width, height):
    peer = HttpPeer({INFO_PATH: descriptor("1.30"), ARCHIVE_PATH: archive()})
    server = start_http_server(peer)
    machine_folder.mkdir(parents=True, exist_ok=True)
    (machine_folder / "system.img").write_bytes(bytes(4 << 20))
    try:
        with Board(machine_folder, (width, height), network=network_card(server.server_port)) as machine:
            machine.wait_for_log(r"^board: handing the machine to the POST flow$")
            open_internet_update(machine)
            requests = wait_for_requests(peer, 1)
            assert requests[0] == ("GET", INFO_PATH, "update.torvex.example")
            time.sleep(3)
            machine.screenshot(screenshots / f"internet-update-{width}x{height}-offer.png")
            machine.press("ret")
            requests = wait_for_requests(peer, 3)
            assert requests[1:] == [("HEAD", ARCHIVE_PATH, "download.torvex.example"),
                                    ("GET", ARCHIVE_PATH, "download.torvex.example")]
            machine.wait_for_log(r"^board: network: connect to 192\.0\.2\.81:80: EFI_SUCCESS$")
            time.sleep(3)
            machine.screenshot(screenshots / f"internet-update-{width}x{height}-after.png")
    finally:
        server.shutdown()


@pytest.mark.parametrize("case", ["same version", "cut body"])
def test_an_older_offer_or_a_cut_download_gets_no_further(machine_folder, screenshots, case):
    peer = HttpPeer({INFO_PATH: descriptor("1.20" if case == "same version" else "1.30"), ARCHIVE_PATH: archive()},
                    cut=1 if case == "cut body" else 0)
    server = start_http_server(peer)
    machine_folder.mkdir(parents=True, exist_ok=True)
    (machine_folder / "system.img").write_bytes(bytes(4 << 20))
    name = case.replace(" ", "-")
    try:
        with Board(machine_folder, network=network_card(server.server_port)) as machine:
            machine.wait_for_log(r"^board: handing the machine to the POST flow$")
            open_internet_update(machine)
            wait_for_requests(peer, 1)
            if case == "cut body":
                time.sleep(3)
                machine.press("ret")
                wait_for_requests(peer, 3)
            time.sleep(25 if case == "cut body" else 3)
            machine.screenshot(screenshots / f"internet-update-{name}.png")
            if case == "same version":
                assert [r[0] for r in peer.requests] == ["GET"], "nothing is downloaded"
    finally:
        server.shutdown()


def test_without_a_network_card_it_says_so(machine_folder, screenshots):
    machine_folder.mkdir(parents=True, exist_ok=True)
    (machine_folder / "system.img").write_bytes(bytes(4 << 20))
    with Board(machine_folder) as machine:
        machine.wait_for_log(r"^board: handing the machine to the POST flow$")
        open_internet_update(machine)
        time.sleep(4)
        machine.screenshot(screenshots / "internet-update-no-network.png")
