"""FTP server on 127.0.0.1 for tests whose file grows on the server: once the file named by --grow
has been sent, the text of --more is appended to it, as a shop adds the orders that came in while
the first ones were being fetched. One user, a root folder, a log of the commands it got."""
import argparse
import logging
import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
import loopback

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--port-file", required=True)
parser.add_argument("--command-log", required=True)
parser.add_argument("--grow", required=True, help="the file's path under the root")
parser.add_argument("--more", required=True, help="a local file whose bytes are appended, once")
args = parser.parse_args()
logging.basicConfig(level=logging.WARNING)

grown = False


class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        with open(args.command_log, "a") as log:
            log.write(cmd + ("" if cmd == "PASS" or not arg else " " + arg) + "\n")
        return super().pre_process_command(line, cmd, arg)

    def on_file_sent(self, file):
        global grown
        target = os.path.realpath(os.path.join(args.root, args.grow.lstrip("/")))
        if grown or os.path.realpath(file) != target:
            return
        grown = True
        with open(args.more, "rb") as more, open(target, "ab") as out:
            out.write(more.read())


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmw")
Handler.authorizer = authorizer
Handler.passive_ports = None
Handler.auth_failed_timeout = 0.1
server = FTPServer(("127.0.0.1", 0), Handler)
loopback.report_port(args.port_file, server.socket.getsockname()[1])
server.serve_forever()
