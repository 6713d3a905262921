"""SMTP server that refuses every login, for the mailer's connection attempts.

Takes any number of connections one after another. EHLO offers PLAIN, LOGIN, CRAM-MD5 and NTLM;
every AUTH is refused with 535. HELO is accepted unless --refuse-helo is given. Each command is
appended to the command log as its verb, and for AUTH the mechanism (never what follows it)."""
import argparse
import socket
import loopback

parser = argparse.ArgumentParser()
parser.add_argument("--port-file", required=True)
parser.add_argument("--command-log", required=True)
parser.add_argument("--refuse-helo", action="store_true")
args = parser.parse_args()

listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(8)
loopback.report_port(args.port_file, listener.getsockname()[1])


def log(text):
    with open(args.command_log, "a") as f:
        f.write(text + "\n")


def serve(connection):
    connection.sendall(b"220 refusing.test ESMTP\r\n")
    pending = b""
    while True:
        while b"\r\n" not in pending:
            data = connection.recv(65536)
            if not data:
                return
            pending += data
        line, _, pending = pending.partition(b"\r\n")
        words = line.decode("latin-1").split(" ")
        verb = words[0].upper()
        if verb == "AUTH":
            log("AUTH " + (words[1].upper() if len(words) > 1 else ""))
            connection.sendall(b"535 5.7.8 Authentication credentials invalid\r\n")
        elif verb == "EHLO":
            log(verb)
            connection.sendall(b"250-refusing.test\r\n250 AUTH PLAIN LOGIN CRAM-MD5 NTLM\r\n")
        elif verb == "HELO":
            log(verb)
            connection.sendall(b"550 5.7.1 Log in first\r\n" if args.refuse_helo else b"250 refusing.test\r\n")
        elif verb == "QUIT":
            log(verb)
            connection.sendall(b"221 Bye\r\n")
            return
        elif verb:
            log(verb)
            connection.sendall(b"530 5.7.0 Authentication required\r\n")


while True:
    connection, _ = listener.accept()
    try:
        serve(connection)
    except OSError:
        pass
    finally:
        connection.close()
