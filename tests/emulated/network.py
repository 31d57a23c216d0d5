"""The servers that the emulated machine reaches over QEMU's user network: an HTTP/1.1 server for the internet
update and an SMTP server for the support request, both on the loopback interface. The machine's network is
restricted to the forwarded addresses of the build's settings (documentation addresses), so nothing else is reached.
"""

import http.server
import re
import sys
import threading
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
RELAY = Path(__file__).resolve().parent / "relay.py"


def build_setting(name: str, default: str) -> str:
    """A setting of the build, as cmake/Settings.cmake declares its default; the build's cache may override it."""
    import board
    cache = board.BUILD / "CMakeCache.txt"
    if cache.exists():
        match = re.search(rf"^{name}:STRING=(.*)$", cache.read_text(), re.MULTILINE)
        if match:
            return match.group(1)
    return default


UPDATE_INFO_ADDRESS = build_setting("TORVEX_UPDATE_INFO_ADDRESS", "192.0.2.80")
DOWNLOAD_ADDRESS = build_setting("TORVEX_DOWNLOAD_ADDRESS", "192.0.2.81")
MAIL_SERVER_ADDRESS = build_setting("TORVEX_MAIL_SERVER_ADDRESS", "192.0.2.25")


@dataclass
class HttpPeer:
    """What the HTTP server answers, by path; `cut` bytes of a body (of `cut_path` only, when given) are left out
    while the length stays."""
    bodies: dict[str, bytes] = field(default_factory=dict)
    cut: int = 0
    cut_path: str | None = None
    requests: list[tuple[str, str, str]] = field(default_factory=list)  # (method, path, Host)


def start_http_server(peer: HttpPeer) -> http.server.ThreadingHTTPServer:
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *arguments):
            pass

        def answer(self, with_body: bool):
            peer.requests.append((self.command, self.path, self.headers.get("Host", "")))
            body = peer.bodies.get(self.path)
            if body is None:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            cut = peer.cut if peer.cut_path in (None, self.path) else 0
            if with_body:
                self.wfile.write(body[:len(body) - cut])
                if cut:
                    self.close_connection = True

        def do_GET(self):
            self.answer(True)

        def do_HEAD(self):
            self.answer(False)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def forward(address: str, port: int, local_port: int) -> str:
    return f"guestfwd=tcp:{address}:{port}-cmd:{sys.executable} {RELAY} {local_port}"


def network_card(http_port: int | None = None, smtp_port: int | None = None) -> list[str]:
    """QEMU's options for a network card on a restricted user network that reaches only the test's servers."""
    forwards = []
    if http_port:
        forwards += [forward(UPDATE_INFO_ADDRESS, 80, http_port), forward(DOWNLOAD_ADDRESS, 80, http_port)]
    if smtp_port:
        forwards.append(forward(MAIL_SERVER_ADDRESS, 25, smtp_port))
    netdev = ",".join(["user", "id=net", "restrict=on", "net=192.0.2.0/24", "host=192.0.2.2",
                       "dhcpstart=192.0.2.15"] + forwards)
    return ["-netdev", netdev, "-device", "virtio-net-pci,netdev=net,romfile="]


@dataclass
class MailPeer:
    """What the SMTP server received: each message with its envelope."""
    messages: list[tuple[str, list[str], bytes]] = field(default_factory=list)  # (sender, recipients, content)


def start_smtp_server(peer: MailPeer):
    """An SMTP server on loopback that keeps every message; stop() it when done. Its port is `.port`."""
    from aiosmtpd.controller import Controller

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            peer.messages.append((envelope.mail_from, list(envelope.rcpt_tos), envelope.original_content))
            return "250 OK"

    import socket
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    controller = Controller(Handler(), hostname="127.0.0.1", port=port)
    controller.start()
    return controller
