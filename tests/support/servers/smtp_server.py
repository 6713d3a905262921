"""SMTP server on 127.0.0.1 for the mail tests, on aiosmtpd.

Modes: "plain" (no TLS offered), "starttls" (STARTTLS offered and required before AUTH and MAIL),
"implicit" (TLS from the first byte), "greet554" (refuses service in its greeting), "silent"
(accepts and never says a word, nor answers a TLS handshake). Each delivered message is written
to the mail folder as <n>.eml with its envelope in <n>.env ("MAIL FROM:" and "RCPT TO:" lines);
the command log gets the verb of every command (never its arguments, which may carry secrets)."""
import argparse
import asyncio
import binascii
import hashlib
import hmac
import os
import ssl
import sys
import warnings
import logging

warnings.simplefilter("ignore")
logging.disable(logging.CRITICAL)

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, MISSING
import loopback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

parser = argparse.ArgumentParser()
parser.add_argument("--port-file", required=True)
parser.add_argument("--mode", default="plain")
parser.add_argument("--cert", default="")
parser.add_argument("--key", default="")
parser.add_argument("--user", default="")
parser.add_argument("--password", default="")
parser.add_argument("--nt-hash", default="")
parser.add_argument("--mail-folder", default="")
parser.add_argument("--command-log", default="")
parser.add_argument("--refuse", action="append", default=[])
# The login mechanisms to offer (all when none is named), for a server that knows fewer.
parser.add_argument("--only-auth", action="append", default=[])
args = parser.parse_args()


def log_command(verb):
    if args.command_log:
        with open(args.command_log, "a") as f:
            f.write(verb + "\n")


def check_login(login, password):
    return bool(args.user) and login == args.user.encode() and password == args.password.encode()


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and check_login(auth_data.login, auth_data.password)
    return AuthResult(success=ok, auth_data=auth_data)


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuse:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if args.mail_folder:
            self.count += 1
            base = os.path.join(args.mail_folder, str(self.count))
            with open(base + ".env.tmp", "w") as f:
                f.write("MAIL FROM:%s %s\n" % (envelope.mail_from, " ".join(envelope.mail_options)))
                for rcpt in envelope.rcpt_tos:
                    f.write("RCPT TO:%s\n" % rcpt)
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content)
            os.rename(base + ".env.tmp", base + ".env")
        return "250 Message accepted for delivery"

    async def auth_CRAM__MD5(self, server, args_):
        challenge = b"<%s.%d@loopback.test>" % (binascii.hexlify(os.urandom(8)), os.getpid())
        answer = await server.challenge_auth(challenge)
        if answer is MISSING:
            return AuthResult(success=False, handled=False)
        login, _, digest = answer.rpartition(b" ")
        expected = hmac.new(args.password.encode(), challenge, hashlib.md5).hexdigest().encode()
        ok = bool(args.user) and login == args.user.encode() and hmac.compare_digest(digest, expected)
        return AuthResult(success=ok, handled=False)

    async def auth_NTLM(self, server, args_):
        import ntlm_verify
        if len(args_) < 2:
            return AuthResult(success=False, handled=False)
        server_challenge = os.urandom(8)
        authenticate = await server.challenge_auth(ntlm_verify.make_challenge(server_challenge))
        if authenticate is MISSING:
            return AuthResult(success=False, handled=False)
        result = ntlm_verify.verify_authenticate(authenticate, server_challenge, bytes.fromhex(args.nt_hash))
        ok = bool(result[0]) and result[1] == args.user
        return AuthResult(success=ok, handled=False)


class LoggingSMTP(SMTP):
    # Standard prompts (aiosmtpd's own are "User Name\0" and "Password\0").
    AuthLoginUsernameChallenge = "Username:"
    AuthLoginPasswordChallenge = "Password:"


def wrap(verb):
    original = getattr(SMTP, "smtp_" + verb)

    async def logged(self, arg):
        log_command(verb)
        return await original(self, arg)

    setattr(LoggingSMTP, "smtp_" + verb, logged)


for verb in ("HELO", "EHLO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "QUIT", "RSET", "NOOP"):
    wrap(verb)


def tls_context():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    return context


class Greet554(asyncio.Protocol):
    def connection_made(self, transport):
        self.transport = transport
        self.pending = b""
        transport.write(b"554 5.3.2 No service here\r\n")

    def data_received(self, data):
        self.pending += data
        while b"\r\n" in self.pending:
            line, _, self.pending = self.pending.partition(b"\r\n")
            verb = line.split(b" ")[0].decode("latin-1").upper()
            log_command(verb)
            if verb == "QUIT":
                self.transport.write(b"221 Bye\r\n")
                self.transport.close()
            else:
                self.transport.write(b"503 No service\r\n")


class Silent(asyncio.Protocol):
    def connection_made(self, transport):
        self.transport = transport

    def data_received(self, data):
        pass


async def main():
    loop = asyncio.get_running_loop()
    handler = Handler()
    login_wanted = bool(args.user)

    def factory():
        options = dict(authenticator=authenticator, auth_required=login_wanted, hostname="loopback.test")
        if args.only_auth:
            known = {"LOGIN", "PLAIN", "CRAM-MD5", "NTLM"}
            options.update(auth_exclude_mechanism=sorted(known - set(args.only_auth)))
        if args.mode == "starttls":
            options.update(tls_context=tls_context(), require_starttls=True)
        else:
            # The plain mode takes logins in clear; implicit TLS is encrypted from the start.
            options.update(auth_require_tls=False)
        return LoggingSMTP(handler, **options)

    if args.mode == "greet554":
        server = await loop.create_server(Greet554, "127.0.0.1", 0)
    elif args.mode == "silent":
        server = await loop.create_server(Silent, "127.0.0.1", 0)
    elif args.mode == "implicit":
        server = await loop.create_server(factory, "127.0.0.1", 0, ssl=tls_context())
    else:
        server = await loop.create_server(factory, "127.0.0.1", 0)
    port = server.sockets[0].getsockname()[1]
    loopback.report_port(args.port_file, port)
    await server.serve_forever()


asyncio.run(main())
