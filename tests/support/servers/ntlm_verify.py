"""Server side of an NTLMv2 login for the test SMTP server: a CHALLENGE message to send and a
check of the client's AUTHENTICATE message against a known NT hash. Only hmac and md5, so no
MD4 is needed on the Python side.

Run as a program: ntlm_verify.py <nt hash hex> <server challenge hex> <authenticate hex>
exits 0 and prints "domain\\user" when the message proves the hash, else exits 1 with the reason.
"""
import base64
import hashlib
import hmac
import os
import struct
import sys

SIGNATURE = b"NTLMSSP\0"
NEGOTIATE_UNICODE = 0x00000001
NEGOTIATE_OEM = 0x00000002
REQUEST_TARGET = 0x00000004
NEGOTIATE_NTLM = 0x00000200
NEGOTIATE_ALWAYS_SIGN = 0x00008000
TARGET_TYPE_DOMAIN = 0x00010000
NEGOTIATE_EXTENDED_SESSIONSECURITY = 0x00080000
NEGOTIATE_TARGET_INFO = 0x00800000

# NT hash (MD4 of UTF-16LE) of "Password", the password the tests log in with.
PASSWORD_NT_HASH = bytes.fromhex("a4f49c406510bdcab6824ee7c30fd852")


def _av_pair(av_id, value):
    return struct.pack("<HH", av_id, len(value)) + value


def make_challenge(server_challenge, domain="TESTDOMAIN", server="TESTSERVER"):
    """A CHALLENGE message (no version field) carrying the domain and server names."""
    name = domain.encode("utf-16-le")
    info = (_av_pair(2, name) + _av_pair(1, server.encode("utf-16-le")) + _av_pair(0, b""))
    flags = (NEGOTIATE_UNICODE | REQUEST_TARGET | NEGOTIATE_NTLM | NEGOTIATE_ALWAYS_SIGN | TARGET_TYPE_DOMAIN
             | NEGOTIATE_EXTENDED_SESSIONSECURITY | NEGOTIATE_TARGET_INFO)
    header_size = 48
    return (SIGNATURE + struct.pack("<I", 2) + struct.pack("<HHI", len(name), len(name), header_size)
            + struct.pack("<I", flags) + bytes(server_challenge) + bytes(8)
            + struct.pack("<HHI", len(info), len(info), header_size + len(name)) + name + info)


def _field(message, at):
    if at + 8 > len(message):
        raise ValueError("message too short")
    length, _, offset = struct.unpack_from("<HHI", message, at)
    if offset > len(message) or length > len(message) - offset:
        raise ValueError("field outside the message")
    return message[offset:offset + length]


def verify_authenticate(message, server_challenge, nt_hash):
    """(True, user, domain) when the AUTHENTICATE message answers server_challenge with a key made
    from nt_hash; (False, reason, "") otherwise."""
    try:
        if len(message) < 64 or message[:8] != SIGNATURE or struct.unpack_from("<I", message, 8)[0] != 3:
            return False, "not an AUTHENTICATE message", ""
        nt_response = _field(message, 20)
        domain_bytes = _field(message, 28)
        user_bytes = _field(message, 36)
        flags = struct.unpack_from("<I", message, 60)[0]
    except ValueError as error:
        return False, str(error), ""
    encoding = "utf-16-le" if flags & NEGOTIATE_UNICODE else "cp1252"
    user = user_bytes.decode(encoding, "replace")
    domain = domain_bytes.decode(encoding, "replace")
    if len(nt_response) < 16 + 28 or nt_response[16:18] != b"\x01\x01":
        return False, "not an NTLMv2 response", ""
    # Windows upper-cases the user name only, with its own table; ASCII and Latin-1 agree with Python.
    key = hmac.new(nt_hash, (user.upper() + domain).encode("utf-16-le"), hashlib.md5).digest()
    blob = nt_response[16:]
    proof = hmac.new(key, bytes(server_challenge) + blob, hashlib.md5).digest()
    if not hmac.compare_digest(proof, nt_response[:16]):
        return False, "wrong NTProofStr", ""
    return True, user, domain


async def smtp_auth_ntlm(server, args, nt_hash):
    """The body of an aiosmtpd handler's auth_NTLM(self, server, args): takes the NEGOTIATE token of
    "AUTH NTLM <token>" (or asks for it), sends a CHALLENGE in a 334 reply and checks the answer
    against nt_hash. A wrong answer gets aiosmtpd's 535."""
    from aiosmtpd.smtp import MISSING, AuthResult

    if len(args) == 2:
        try:
            negotiate = base64.b64decode(args[1], validate=True)
        except ValueError:
            await server.push("501 5.5.2 Can't decode base64")
            return AuthResult(success=False)
    else:
        negotiate = await server.challenge_auth("")
        if negotiate is MISSING:
            return AuthResult(success=False)
    if negotiate[:8] != SIGNATURE or negotiate[8:12] != struct.pack("<I", 1):
        await server.push("501 5.5.2 Not an NTLM NEGOTIATE message")
        return AuthResult(success=False)
    server_challenge = os.urandom(8)
    answer = await server.challenge_auth(make_challenge(server_challenge))
    if answer is MISSING:
        return AuthResult(success=False)
    ok, user, domain = verify_authenticate(answer, server_challenge, nt_hash)
    return AuthResult(success=ok, handled=False, auth_data=domain + "\\" + user if ok else None)


def main(argv):
    nt_hash, challenge, message = (bytes.fromhex(value) for value in argv[1:4])
    ok, user, domain = verify_authenticate(message, challenge, nt_hash)
    print(domain + "\\" + user if ok else user)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
