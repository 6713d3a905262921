"""SMTP stand-in for wire tests: answers one connection from a script and records what it got.

The script file holds one step per line: "S <bytes>" sends the bytes (\\r, \\n and \\xNN escapes
understood), "R" waits for one line from the client, "D"
reads message lines up to the lone period, "P" pauses a moment so that the next bytes
come in a read of their own ("P <seconds>" that long), "C" closes the connection, "W" waits for the
client to close. Every line the client sends is appended to the record file as it arrives."""
import argparse
import socket
import time
import loopback

parser = argparse.ArgumentParser()
parser.add_argument("--port-file", required=True)
parser.add_argument("--script", required=True)
parser.add_argument("--record", required=True)
args = parser.parse_args()

steps = []
with open(args.script, "rb") as f:
    for raw in f.read().split(b"\n"):
        if not raw:
            continue
        kind, _, rest = raw.partition(b" ")
        steps.append((kind.decode(), rest.decode("unicode_escape").encode("latin-1")))

listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(1)
loopback.report_port(args.port_file, listener.getsockname()[1])

connection, _ = listener.accept()
pending = b""
record = open(args.record, "ab", buffering=0)


def read_line():
    global pending
    while b"\r\n" not in pending:
        data = connection.recv(65536)
        if not data:
            return None
        pending += data
    line, _, pending = pending.partition(b"\r\n")
    record.write(line + b"\r\n")
    return line


data_mode = False
for kind, payload in steps:
    if kind == "S":
        connection.sendall(payload)
    elif kind == "R":
        if read_line() is None:
            break
    elif kind == "D":
        # the whole message after DATA, up to the lone period
        while True:
            line = read_line()
            if line is None or line == b".":
                break
    elif kind == "P":
        time.sleep(float(payload) if payload else 0.2)
    elif kind == "C":
        connection.close()
        break
    elif kind == "W":
        while read_line() is not None:
            pass
        break
# Whatever else arrives is still recorded until the client goes.
try:
    while read_line() is not None:
        pass
except OSError:
    pass
