"""HTTP(S) server on 127.0.0.1 for tests: serves a folder; /broken promises more than it sends;
GET /drip sends a byte every tenth of a second for ever and, once the client hangs up, writes
"gone" to the --drip-record file. --answer-after makes every GET wait that many seconds first.

POST /echo answers with what arrived (JSON: version, headers in order, body); POST /status/<n>
answers status n with a short body; POST /bytes/<n> answers n bytes; POST /hang sends half a body
and never ends it. GET /loop redirects to itself; GET /redirect?to=<address> redirects there."""
import argparse
import functools
import json
import time
import urllib.parse
import http.server
import ssl
import loopback

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--port-file", required=True)
parser.add_argument("--cert", default="")
parser.add_argument("--key", default="")
parser.add_argument("--answer-after", type=float, default=0)
parser.add_argument("--drip-record", default="")
args = parser.parse_args()


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if args.answer_after:
            time.sleep(args.answer_after)
        if self.path == "/drip":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                while True:
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                if args.drip_record:
                    with open(args.drip_record, "w") as f:
                        f.write("gone")
            self.close_connection = True
            return
        if self.path == "/loop" or self.path.startswith("/redirect?"):
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
            self.send_response(302)
            self.send_header("Location", "/loop" if self.path == "/loop" else query["to"][0])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path == "/broken":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
            return
        super().do_GET()

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path == "/echo":
            content = json.dumps({"version": self.request_version, "method": self.command,
                                  "headers": [[k, v] for k, v in self.headers.items()],
                                  "body": body.decode("latin-1")}).encode()
            status = 200
        elif self.path.startswith("/status/"):
            status = int(self.path[len("/status/"):])
            content = b"<fault>status %d</fault>" % status
        elif self.path.startswith("/bytes/"):
            status = 200
            content = b"x" * int(self.path[len("/bytes/"):])
        elif self.path == "/hang":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"<half")
            self.wfile.flush()
            time.sleep(3600)
            return
        else:
            status, content = 404, b""
        self.send_response(status)
        self.send_header("Content-Length", str(len(content)))
        self.end_headers()
        self.wfile.write(content)

    def log_message(self, *unused):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=args.root))
server.daemon_threads = True
if args.cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
port = server.socket.getsockname()[1]
loopback.report_port(args.port_file, port)
server.serve_forever()
