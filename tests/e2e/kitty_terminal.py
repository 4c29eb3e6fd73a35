"""Plays the user's terminal for nelmo, one that speaks the kitty keyboard protocol:
`kitty_terminal.py NELMO WORK LIMIT WAY_OUT`. It answers the query for the keyboard flags,
types Esc and r together as raw bytes (which only the Esc key and then r can send once the
flags are on), checks that the program on the line got both, ends nelmo by WAY_OUT (quit,
term or segv) and checks that the flags were popped before the alternate screen was left."""
import fcntl, os, pty, signal, struct, subprocess, sys, termios, time

nelmo, work, limit, way_out = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
deadline = time.monotonic() + limit
master, slave = pty.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
got = os.path.join(work, "got")
ready = os.path.join(work, "ready")
line = f"exec:stty raw -echo; touch {ready}; head -c 2 >{got}; exec sleep 600"
proc = subprocess.Popen([nelmo, "--com1", line], stdin=slave, stdout=slave, stderr=slave,
                        start_new_session=True)
os.close(slave)
os.set_blocking(master, False)
seen = b""


def fail(why):
    proc.kill()
    sys.exit(f"{why}; nelmo wrote {seen[-400:]!r}")


def drain():
    """Reads what nelmo wrote, so that its writes never wait for this terminal."""
    global seen
    try:
        seen += os.read(master, 65536)
    except BlockingIOError:
        time.sleep(0.01)
    except OSError:
        fail("the terminal closed")


def read_until(what):
    while what not in seen:
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what!r}")
        drain()


def wait_for_file(path, size, why):
    while not (os.path.exists(path) and os.path.getsize(path) >= size):
        if time.monotonic() > deadline:
            fail(why)
        drain()


read_until(b"\033[?u")
if seen.index(b"\033[>1u") > seen.index(b"\033[?u"):
    fail("the flags were queried before they were pushed")
os.write(master, b"\033[?1u")
read_until(b"continue....")  # the notice is painted at once, before any key is read
os.write(master, b"\033OP")
wait_for_file(ready, 0, "the line's program did not start")
os.write(master, b"\033r")
wait_for_file(got, 2, "the program got nothing")
with open(got, "rb") as f:
    received = f.read()
if received != b"\033r":
    fail(f"the program got {received!r}, not Esc and r")

if way_out == "quit":
    os.write(master, b"\035\033[19~")  # Ctrl-] F8
else:
    os.kill(proc.pid, signal.SIGTERM if way_out == "term" else signal.SIGSEGV)
ended = False
while True:
    try:
        chunk = os.read(master, 65536)
        if not chunk:
            break
        seen += chunk
    except BlockingIOError:
        if ended:
            break
        # Once nelmo has ended, everything it wrote is in the terminal: one more pass reads it.
        ended = proc.poll() is not None
        if not ended:
            time.sleep(0.01)
    except OSError:
        break
    if time.monotonic() > deadline:
        fail("nelmo did not end")
proc.wait()
end = seen.rfind(b"\033[?1049l")
if end < 0:
    fail("the alternate screen was not left")
if seen.rfind(b"\033[<u", 0, end) < 0 or seen.rfind(b"\033[>4m", 0, end) < 0:
    fail("the key reports were not switched off before the alternate screen was left")
