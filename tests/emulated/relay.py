"""Joins a connection of the emulated machine to a server of the test: QEMU runs this for each connection that the
guest opens to a forwarded address (guestfwd=...-cmd:), with the connection as standard input and output.

Usage: relay.py PORT   (the server listens on 127.0.0.1:PORT)
"""

import os
import selectors
import socket
import sys


def main() -> None:
    server = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
    inbound, outbound = sys.stdin.fileno(), sys.stdout.fileno()
    selector = selectors.DefaultSelector()
    selector.register(inbound, selectors.EVENT_READ)
    selector.register(server, selectors.EVENT_READ)
    while True:
        for key, _ in selector.select():
            if key.fileobj == inbound:
                data = os.read(inbound, 65536)
                if not data:
                    server.shutdown(socket.SHUT_WR)
                    selector.unregister(inbound)
                    continue
                server.sendall(data)
            else:
                data = server.recv(65536)
                if not data:
                    return
                os.write(outbound, data)


if __name__ == "__main__":
    main()
