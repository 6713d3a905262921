"""A line server on 127.0.0.1 for socket tests, in clear or (with --cert and --key) TLS.

Greets with "220 ready"; "ECHO <text>" is answered "250 <text>"; "SINK <n>" reads n bytes, after
a pause that lets the client's sends fill the buffers, and answers "250 <sha256 of them>";
"STARTTLS" is answered "220 go ahead" and the connection turns to TLS. --silent accepts and never
says a word, also during a TLS handshake.
"""
import argparse
import hashlib
import socket
import socketserver
import ssl
import time
import loopback

parser = argparse.ArgumentParser()
parser.add_argument("--port-file", required=True)
parser.add_argument("--cert", default="")
parser.add_argument("--key", default="")
parser.add_argument("--starttls", action="store_true", help="start in clear; TLS after STARTTLS")
parser.add_argument("--silent", action="store_true")
args = parser.parse_args()

context = None
if args.cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)


def read_exactly(stream, count):
    data = b""
    while len(data) < count:
        chunk = stream.read(count - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        try:
            if args.silent:
                while sock.recv(4096):
                    pass
                return
            if context and not args.starttls:
                sock = context.wrap_socket(sock, server_side=True)
            self.serve(sock)
        except (ConnectionError, OSError, ssl.SSLError):
            pass

    def serve(self, sock):
        stream = sock.makefile("rb")
        sock.sendall(b"220 ready\r\n")
        while True:
            line = stream.readline()
            if not line:
                return
            command, _, rest = line.rstrip(b"\r\n").partition(b" ")
            if command == b"ECHO":
                sock.sendall(b"250 " + rest + b"\r\n")
            elif command == b"SINK":
                time.sleep(0.3)
                data = read_exactly(stream, int(rest))
                sock.sendall(b"250 " + hashlib.sha256(data).hexdigest().encode() + b"\r\n")
            elif command == b"STARTTLS" and context:
                sock.sendall(b"220 go ahead\r\n")
                sock = context.wrap_socket(sock, server_side=True)
                stream = sock.makefile("rb")
            else:
                sock.sendall(b"221 bye\r\n")
                return


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
loopback.report_port(args.port_file, server.server_address[1])
server.serve_forever()
