"""SOCKS4, SOCKS5 and HTTP CONNECT proxy on 127.0.0.1 for tests.

Whatever host the client asks for, the proxy connects to 127.0.0.1:--target-port and relays both
ways, so a test can ask for a server's real name. --fail makes it answer as a failing proxy does.
Each request is appended to --log as one JSON line (never the password itself).
"""
import argparse
import base64
import json
import select
import socket
import socketserver
import struct
import threading
import time
import loopback

parser = argparse.ArgumentParser()
parser.add_argument("--port-file", required=True)
parser.add_argument("--mode", choices=["socks4", "socks5", "http"], required=True)
parser.add_argument("--target-port", type=int, default=0)
parser.add_argument("--user", default="")
parser.add_argument("--password", default="")
parser.add_argument("--fail", default="")
parser.add_argument("--log", default="")
args = parser.parse_args()
log_lock = threading.Lock()


def log(entry):
    if args.log:
        with log_lock, open(args.log, "a") as f:
            f.write(json.dumps(entry) + "\n")


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionError("client closed")
        data += chunk
    return data


def hang(sock):
    # Silent: keeps the connection open without a word until the client gives up.
    while sock.recv(4096):
        pass


def relay(client):
    upstream = socket.create_connection(("127.0.0.1", args.target_port))
    pair = {client: upstream, upstream: client}
    try:
        while True:
            ready, _, _ = select.select(list(pair), [], [])
            for sock in ready:
                data = sock.recv(65536)
                if not data:
                    return
                pair[sock].sendall(data)
    finally:
        upstream.close()


def socks4(sock):
    request = read_exactly(sock, 8)
    user = b""
    while not user.endswith(b"\0"):
        user += read_exactly(sock, 1)
    version, command, port = struct.unpack("!BBH", request[:4])
    log({"version": version, "command": command, "port": port, "address": socket.inet_ntoa(request[4:8]),
         "userid": user[:-1].decode()})
    if args.fail == "silent":
        return hang(sock)
    if args.fail == "short":
        sock.sendall(b"\0\x5a\0")
        return
    granted = 91 if args.fail == "reject" else 90
    sock.sendall(bytes([0, granted]) + b"\0" * 6)
    if granted == 90:
        relay(sock)


def socks5(sock):
    version, count = read_exactly(sock, 2)
    methods = list(read_exactly(sock, count))
    entry = {"version": version, "methods": methods}
    if args.fail == "silent":
        log(entry)
        return hang(sock)
    if args.fail == "no-method":
        chosen = 0xFF
    elif args.fail == "pick-login" or args.user:
        chosen = 2
    else:
        chosen = 0
    sock.sendall(bytes([5, chosen]))
    if chosen == 0xFF:
        log(entry)
        return
    if chosen == 2:
        if 2 not in methods:
            log(entry)
            return hang(sock)
        _, length = read_exactly(sock, 2)
        user = read_exactly(sock, length).decode()
        (length,) = read_exactly(sock, 1)
        password = read_exactly(sock, length).decode()
        entry["user"] = user
        entry["login"] = "accepted" if (user, password) == (args.user, args.password) else "refused"
        if entry["login"] == "refused":
            log(entry)
            sock.sendall(b"\x01\x01")
            return
        sock.sendall(b"\x01\x00")
    _, command, _, address_type = read_exactly(sock, 4)
    entry["command"] = command
    entry["address_type"] = address_type
    if address_type == 1:
        entry["host"] = socket.inet_ntoa(read_exactly(sock, 4))
    else:
        (length,) = read_exactly(sock, 1)
        entry["host"] = read_exactly(sock, length).decode()
    (entry["port"],) = struct.unpack("!H", read_exactly(sock, 2))
    log(entry)
    bound = b"\x7f\0\0\x01\x04\xd2"
    if args.fail == "refused":
        sock.sendall(b"\x05\x05\x00\x01" + bound)
        return
    if args.fail == "ipv6-reply":
        sock.sendall(b"\x05\x00\x00\x04" + b"\0" * 18)
        return
    if args.fail == "short":
        sock.sendall(b"\x05\x00\x00\x01\x7f")
        return
    if args.fail == "name-reply":
        sock.sendall(b"\x05\x00\x00\x03\x0bproxy.local\x04\xd2")
    else:
        sock.sendall(b"\x05\x00\x00\x01" + bound)
    relay(sock)


def http(sock):
    header = b""
    while not header.endswith(b"\r\n\r\n"):
        header += read_exactly(sock, 1)
    lines = header.decode().split("\r\n")
    entry = {"request": lines[0], "headers": [line for line in lines[1:] if line]}
    authorization = [line for line in lines if line.lower().startswith("proxy-authorization: basic ")]
    if authorization:
        decoded = base64.b64decode(authorization[0].split(" ", 2)[2]).decode()
        entry["login"] = "accepted" if decoded == args.user + ":" + args.password else "refused"
        entry["headers"] = [line for line in entry["headers"] if line not in authorization] + ["Proxy-authorization"]
    log(entry)
    if args.fail == "silent":
        return hang(sock)
    if args.fail == "status-407" or (args.user and entry.get("login") != "accepted"):
        sock.sendall(b"HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n")
        return
    if args.fail == "no-blank":
        sock.sendall(b"OK\r\n\r\n")
    else:
        sock.sendall(b"HTTP/1.0 200 Connection established\r\nVia: test-proxy\r\nX-Note: two lines\r\n\r\n")
    relay(sock)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        try:
            {"socks4": socks4, "socks5": socks5, "http": http}[args.mode](self.request)
        except (ConnectionError, OSError):
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
loopback.report_port(args.port_file, server.server_address[1])
server.serve_forever()
