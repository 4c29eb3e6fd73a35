#!/usr/bin/env python3
"""A hostile peer for a tcp: or rfc2217: line: `line_peer.py MODE DIR`.

Binds 127.0.0.1 on a free port, writes the port to DIR/port, serves one connection and stops
by itself after a minute.

MODE sequences: sends ESC [ H without pause, a flood that never displays a character.
MODE modemstate: sends RFC 2217 NOTIFY-MODEMSTATE subnegotiations without pause.
MODE reset: once DIR/go exists, sends 2000 bytes ending in a line RESET-TAIL, then resets the
connection.
DIR/flowing appears once a megabyte has gone out (the reset: once the reset is sent).
"""
import os
import socket
import struct
import sys
import time

mode, where = sys.argv[1], sys.argv[2]
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(1)
with open(os.path.join(where, "port.tmp"), "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(os.path.join(where, "port.tmp"), os.path.join(where, "port"))
listener.settimeout(30)
conn, _ = listener.accept()
listener.close()  # a connection made again is refused
end = time.monotonic() + 60


def flowing():
    open(os.path.join(where, "flowing"), "w").close()


if mode == "reset":
    while not os.path.exists(os.path.join(where, "go")) and time.monotonic() < end:
        time.sleep(0.02)
    conn.sendall(b"x" * 1986 + b"\r\nRESET-TAIL\r\n")
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()
    flowing()
    time.sleep(max(0.0, end - time.monotonic()))
    sys.exit(0)

if mode == "sequences":
    piece = b"\033[H" * 20000
else:
    piece = b"".join(bytes([255, 250, 44, 107, v, 255, 240]) for v in range(255)) * 20
sent = 0
conn.settimeout(1)
while time.monotonic() < end:
    try:
        sent += conn.send(piece)
    except socket.timeout:
        continue
    except OSError:
        break
    if sent >= 1 << 20 and not os.path.exists(os.path.join(where, "flowing")):
        flowing()
