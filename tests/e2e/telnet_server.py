#!/usr/bin/env python3
"""A scripted telnet server for the e2e tests: `telnet_server.py MODE DIR`.

Binds 127.0.0.1 on a free port, writes the port to DIR/port, serves one connection and
stops by itself after a minute. It logs what the client negotiates and sends to DIR/log,
one line per item, and acts on files the test creates in DIR.

MODE terminal: offers and asks for the options of a terminal session and some unknown
ones, asks for the terminal type, sends data with a doubled IAC, then logs the data bytes
the client sends.
MODE comport: agrees to the COM-PORT-OPTION, logs the client's port commands, reports
modem states and line errors when DIR/cd-drop and DIR/parity exist.
MODE program (`telnet_server.py program DIR -- PROGRAM [ARG...]`): binary mode both ways,
then PROGRAM runs in the current directory with its input and output on the connection,
IAC doubled on the way out and undone on the way in; the server ends with the program.
"""
import os
import select
import socket
import subprocess
import sys
import time

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, ECHO, SGA, TTYPE, NAWS, COMPORT = 0, 1, 3, 24, 31, 44
NAMES = {DONT: "DONT", DO: "DO", WONT: "WONT", WILL: "WILL"}

mode, where = sys.argv[1], sys.argv[2]
log = open(os.path.join(where, "log"), "w", buffering=1)
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(1)
with open(os.path.join(where, "port.tmp"), "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(os.path.join(where, "port.tmp"), os.path.join(where, "port"))
listener.settimeout(30)
conn, _ = listener.accept()
conn.setblocking(False)
end = time.monotonic() + 60


def send(data):
    conn.sendall(bytes(data))


def flag(name):
    return os.path.exists(os.path.join(where, name))


class Parser:
    """Splits the client's stream into negotiations, subnegotiations and data."""

    def __init__(self):
        self.state, self.sb = "data", bytearray()

    def feed(self, data):
        for b in data:
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                else:
                    yield ("data", b)
            elif self.state == "iac":
                if b == IAC:
                    self.state = "data"
                    yield ("data", IAC)
                elif b in NAMES:
                    self.state, self.verb = "option", b
                elif b == SB:
                    self.state, self.sb = "sb", bytearray()
                else:
                    self.state = "data"
            elif self.state == "option":
                self.state = "data"
                yield ("neg", NAMES[self.verb], b)
            elif self.state == "sb":
                if b == IAC:
                    self.state = "sb-iac"
                else:
                    self.sb.append(b)
            elif self.state == "sb-iac":
                if b == SE:
                    self.state = "data"
                    yield ("sb", bytes(self.sb))
                else:
                    self.sb.append(b)
                    self.state = "sb"


def serve_program(argv):
    """Relays between the connection and the program until the program ends."""
    send([IAC, WILL, BINARY, IAC, DO, BINARY, IAC, WILL, SGA])
    agreed, settle = set(), time.monotonic() + 5
    while agreed != {"WILL", "DO"} and time.monotonic() < settle:
        if select.select([conn], [], [], 0.05)[0]:
            for item in parser.feed(conn.recv(4096)):
                if item[0] == "neg" and item[2] == BINARY:
                    agreed.add(item[1])
    child = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=open(os.path.join(where, "program.err"), "wb"))
    out = child.stdout.fileno()
    open_fds = [conn, out]
    while time.monotonic() < end and out in open_fds:
        ready, _, _ = select.select(open_fds, [], [], 0.05)
        if conn in ready:
            data = conn.recv(65536)
            if not data:
                break
            if parser.state == "data" and IAC not in data:
                child.stdin.write(data)
            else:
                child.stdin.write(bytes(item[1] for item in parser.feed(data) if item[0] == "data"))
            child.stdin.flush()
        if out in ready:
            data = os.read(out, 65536)
            if not data:
                open_fds.remove(out)
                continue
            conn.setblocking(True)
            send(data.replace(bytes([IAC]), bytes([IAC, IAC])))
            conn.setblocking(False)
    child.stdin.close()
    log.write("exit %d\n" % child.wait())


parser = Parser()
if mode == "program":
    serve_program(sys.argv[4:])
    sys.exit(0)
if mode == "terminal":
    send([IAC, DO, TTYPE, IAC, DO, NAWS, IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, 99,
          IAC, WILL, 98, IAC, SB, TTYPE, 1, IAC, SE])
    send(b"IAC-IN[" + bytes([IAC, IAC]) + b"]\r\nTELNET-READY\r\n")
else:
    send([IAC, DO, COMPORT, IAC, WILL, BINARY, IAC, DO, BINARY])
sent_cd_drop = sent_parity = False
while time.monotonic() < end and not flag("stop"):
    ready, _, _ = select.select([conn], [], [], 0.05)
    if ready:
        data = conn.recv(4096)
        if not data:
            break
        for item in parser.feed(data):
            if item[0] == "data":
                log.write("data %d\n" % item[1])
            elif item[0] == "neg":
                log.write("%s %d\n" % (item[1], item[2]))
                if item[1] == "WILL" and item[2] in (BINARY, SGA):
                    send([IAC, DO, item[2]])
            else:
                log.write("sb %s\n" % " ".join(str(b) for b in item[1]))
                if mode == "comport" and item[1][:1] == bytes([COMPORT]) and len(item[1]) > 1:
                    send([IAC, SB, COMPORT, item[1][1] + 100] + list(item[1][2:]) + [IAC, SE])
                    if item[1][1] == 11:  # the modem-state mask: report the lines
                        send([IAC, SB, COMPORT, 107, 0xB0, IAC, SE] + list(b"COMPORT-READY\r\n"))
    if mode == "comport" and flag("cd-drop") and not sent_cd_drop:
        sent_cd_drop = True
        send([IAC, SB, COMPORT, 107, 0x38, IAC, SE])
    if mode == "comport" and flag("parity") and not sent_parity:
        sent_parity = True
        send([IAC, SB, COMPORT, 106, 0x04, IAC, SE] + list(b"P") +
             [IAC, SB, COMPORT, 106, 0x10, IAC, SE] + list(b"Q\r\n"))
log.write("closed\n")
