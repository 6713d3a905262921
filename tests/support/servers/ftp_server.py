"""FTP server on 127.0.0.1 for tests: one user, a root folder, a log of the commands it got."""
import argparse
import logging
import time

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
parser.add_argument("--slow-command", default="")
parser.add_argument("--slow-seconds", type=float, default=0)
args = parser.parse_args()
logging.basicConfig(level=logging.WARNING)


class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        with open(args.command_log, "a") as log:
            # The password never reaches the log, like in the programs.
            log.write(cmd + ("" if cmd == "PASS" or not arg else " " + arg) + "\n")
        if cmd == args.slow_command:
            time.sleep(args.slow_seconds)
        return super().pre_process_command(line, cmd, arg)


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmw")
Handler.authorizer = authorizer
Handler.passive_ports = None
Handler.auth_failed_timeout = 0.1
server = FTPServer(("127.0.0.1", 0), Handler)
port = server.socket.getsockname()[1]
loopback.report_port(args.port_file, port)
server.serve_forever()
