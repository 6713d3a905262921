"""HTTPS stand-in for the eBay Trading API on 127.0.0.1.

Every request is checked as the service's clients must send it: POST over HTTP/1.0 to
/wsapi?callname=<call>&siteid=<n>&appid=<id>&version=849&routing=default, the one header
SOAPAction: "" and no content type, the agent, and a SOAP envelope of LF-only lines carrying the keys (and the user
token, except for GetSessionID and FetchToken) around a well-formed <call>Request. A request that
fails a check is answered with a SOAP fault (status 400) and recorded with its problems.

Replies come from --replies: the n-th call of a name is answered with <call>.<n>.xml, else
<call>.xml. Beside a reply file, <file>.status holds another HTTP status, and <file>.hang makes
the reply stop half-way and never end. Each request is appended to --record as one JSON line
(call, query, problems, body), with the token and keys replaced by <token>, <app-id>, <dev-id>
and <cert-id>.
"""
import argparse
import http.server
import json
import os
import re
import ssl
import threading
import time
import urllib.parse
import xml.etree.ElementTree as ElementTree
import loopback

parser = argparse.ArgumentParser()
parser.add_argument("--port-file", required=True)
parser.add_argument("--cert", required=True)
parser.add_argument("--key", required=True)
parser.add_argument("--replies", required=True)
parser.add_argument("--record", required=True)
parser.add_argument("--app-id", required=True)
parser.add_argument("--dev-id", required=True)
parser.add_argument("--cert-id", required=True)
parser.add_argument("--token", required=True)
args = parser.parse_args()

AGENT = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"
NAMESPACE = "urn:ebay:apis:eBLBaseComponents"
CALLS = ("GetOrders", "GeteBayDetails", "CompleteSale", "GetSessionID", "FetchToken")
TOKENLESS = ("GetSessionID", "FetchToken")
counts = {}
lock = threading.Lock()


def envelope_head(with_token):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
        'xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/" '
        'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
        'xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
        'xmlns:ns1="urn:ebay:apis:eBLBaseComponents">',
        "<SOAP-ENV:Header>",
        "<ns1:RequesterCredentials>",
    ]
    if with_token:
        lines.append("<ns1:eBayAuthToken>%s</ns1:eBayAuthToken>" % args.token)
    lines += [
        "<ns1:Credentials>",
        "<ns1:AppId>%s</ns1:AppId>" % args.app_id,
        "<ns1:DevId>%s</ns1:DevId>" % args.dev_id,
        "<ns1:AuthCert>%s</ns1:AuthCert>" % args.cert_id,
        "</ns1:Credentials>",
        "</ns1:RequesterCredentials>",
        "</SOAP-ENV:Header>",
        "<SOAP-ENV:Body>",
    ]
    return "\n".join(lines)


def problems_of(handler, call, query, body):
    problems = []
    if handler.request_version != "HTTP/1.0":
        problems.append("version " + handler.request_version)
    if handler.headers.get("SOAPAction") != '""':
        problems.append("SOAPAction header %r" % handler.headers.get("SOAPAction"))
    if handler.headers.get("User-Agent") != AGENT:
        problems.append("agent %r" % handler.headers.get("User-Agent"))
    if handler.headers.get("Content-Type") is not None:
        problems.append("content type %r" % handler.headers.get("Content-Type"))
    expected_query = re.compile(r"callname=%s&siteid=\d+&appid=%s&version=849&routing=default\Z" % (
        re.escape(call), re.escape(args.app_id)))
    if not expected_query.match(query):
        problems.append("query " + query)
    if call not in CALLS:
        problems.append("call " + call)
        return problems
    try:
        text = body.decode("utf-8")
    except UnicodeDecodeError:
        return problems + ["body is not UTF-8"]
    if "\r" in text:
        problems.append("carriage return in the envelope")
    head = envelope_head(call not in TOKENLESS)
    if not text.startswith(head):
        problems.append("envelope head")
    if not text.endswith("</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>"):
        problems.append("envelope end")
    try:
        root = ElementTree.fromstring(body)
        found = root.find("{http://schemas.xmlsoap.org/soap/envelope/}Body")
        children = list(found) if found is not None else []
        if len(children) != 1 or children[0].tag != "{%s}%sRequest" % (NAMESPACE, call):
            problems.append("body element " + ",".join(c.tag for c in children))
    except ElementTree.ParseError as error:
        problems.append("not well-formed: %s" % error)
    return problems


def masked(text):
    for secret, name in ((args.token, "<token>"), (args.app_id, "<app-id>"), (args.dev_id, "<dev-id>"),
                         (args.cert_id, "<cert-id>")):
        text = text.replace(secret, name)
    return text


def fault(problems):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/">\n'
            " <soapenv:Body>\n  <soapenv:Fault>\n   <faultcode>soapenv:Client</faultcode>\n"
            "   <faultstring>%s</faultstring>\n  </soapenv:Fault>\n </soapenv:Body>\n"
            "</soapenv:Envelope>\n" % "; ".join(problems).replace("&", "&amp;").replace("<", "&lt;")).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        path, _, query = self.path.partition("?")
        call = urllib.parse.parse_qs(query).get("callname", [""])[0]
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        problems = [] if path == "/wsapi" else ["path " + path]
        problems += problems_of(self, call, query, body)
        with lock:
            counts[call] = counts.get(call, 0) + 1
            number = counts[call]
            with open(args.record, "a", encoding="utf-8") as record:
                record.write(json.dumps({"call": call, "number": number, "query": masked(query),
                                         "problems": [masked(p) for p in problems],
                                         "body": masked(body.decode("utf-8", "replace"))}) + "\n")
        if problems:
            self.answer(400, fault([masked(p) for p in problems]))
            return
        reply = os.path.join(args.replies, "%s.%d.xml" % (call, number))
        if not os.path.exists(reply):
            reply = os.path.join(args.replies, call + ".xml")
        if not os.path.exists(reply):
            self.answer(500, fault(["no reply for %s %d" % (call, number)]))
            return
        with open(reply, "rb") as f:
            content = f.read()
        status = 200
        if os.path.exists(reply + ".status"):
            with open(reply + ".status") as f:
                status = int(f.read().strip())
        if os.path.exists(reply + ".hang"):
            self.send_response(status)
            self.send_header("Content-Type", "text/xml;charset=utf-8")
            self.send_header("Content-Length", str(len(content)))
            self.end_headers()
            self.wfile.write(content[: len(content) // 2])
            self.wfile.flush()
            time.sleep(3600)
            return
        self.answer(status, content)

    def answer(self, status, content):
        self.send_response(status)
        self.send_header("Content-Type", "text/xml;charset=utf-8")
        self.send_header("Content-Length", str(len(content)))
        self.end_headers()
        self.wfile.write(content)

    def log_message(self, *unused):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(args.cert, args.key)
server.socket = context.wrap_socket(server.socket, server_side=True)
loopback.report_port(args.port_file, server.socket.getsockname()[1])
server.serve_forever()
