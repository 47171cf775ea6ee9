"""Floods a program's command channel: for SECONDS, opens connections and holds them until HOLD
are open (a full queue is retried; a vanished or refusing socket ends the flood), then closes
them, sends the command "1" until a receipt comes, and then sends it AFTER more times, one after
another, each of which must get its receipt at once. Exit 0 when all receipts came, 1 when the
channel did not answer."""
import resource
import socket
import struct
import sys
import time

path, hold, seconds, after = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, hold + 64), hard))

held = []
deadline = time.monotonic() + seconds
while len(held) < hold and time.monotonic() < deadline:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setblocking(False)
    try:
        s.connect(path)
        held.append(s)
    except BlockingIOError:
        # The server's queue is full: try again shortly.
        s.close()
        time.sleep(0.002)
    except (ConnectionRefusedError, FileNotFoundError):
        s.close()
        break
print(f"held {len(held)} connections", flush=True)
for s in held:
    s.close()


def command():
    """Sends "1" on a fresh connection; True when the receipt came."""
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.settimeout(5)
        s.connect(path)
        s.sendall(struct.pack(">I", 1) + b"1")
        return s.recv(1) == b"\x06"
    except OSError:
        return False
    finally:
        s.close()


deadline = time.monotonic() + 20
while not command():
    if time.monotonic() > deadline:
        sys.exit(1)
    time.sleep(0.5)
for i in range(after):
    if not command():
        print(f"command {i + 1} after the flood got no receipt", flush=True)
        sys.exit(1)
sys.exit(0)
