"""HTTPS stand-in for the Amazon MWS Reports API (version 2009-01-01) on 127.0.0.1.

Every request is checked as the service checks it: a form-encoded POST to /, the seller's id and
access key, signature version 2 with HmacSHA256 recomputed here with --secret over the parameters
decoded and encoded again the service's way (RFC 3986, "~" kept) and the Host header. A wrong
signature is answered with the service's SignatureDoesNotMatch error (status 403); other faults
are recorded as problems and answered with InvalidParameterValue (400).

The reports workflow is played from --scenario, a JSON file read at every request:
  statuses   ReportProcessingStatus of the n-th GetReportRequestList (the last repeats);
             RequestReport answers _SUBMITTED_, the polls by default _IN_PROGRESS_ three
             times, then _DONE_
  reports    [{"id": ..., "text": ...}] in listing order; default two reports
  pages      1, or 2: the first page lists the first report with a NextToken, the rest follow;
             "endless": every page carries a new NextToken, "same": every page the first one
             again (each up to page 1000, where the list ends)
  token      the NextToken of the first page
  request_infos  more ReportRequestInfo elements after the one of each GetReportRequestList
  count      GetReportCount's Count (default: the number of reports when they became available,
             a second after RequestReport's time stamp, within the dates asked for)
  throttle   actions whose first call is throttled (503, RequestThrottled)
  html503    actions always answered with a proxy's HTML error page, status 503
  hang       actions never answered
  broken     actions whose first answer breaks off half-way (the connection closed)
  corrupt    actions answered without their Result element
  errors     {action: [code, message]}: the service's error (status 400)
Each request is appended to --record as one JSON line: action, number (per action), the decoded
parameters, problems.
"""
import argparse
import base64
import calendar
import hashlib
import hmac
import http.server
import json
import os
import re
import ssl
import threading
import time
import urllib.parse
import loopback

parser = argparse.ArgumentParser()
parser.add_argument("--port-file", required=True)
parser.add_argument("--cert", required=True)
parser.add_argument("--key", required=True)
parser.add_argument("--record", required=True)
parser.add_argument("--scenario", required=True)
parser.add_argument("--secret", required=True)
parser.add_argument("--access-key", required=True)
parser.add_argument("--seller", required=True)
args = parser.parse_args()

NAMESPACE = "http://mws.amazonaws.com/doc/2009-01-01/"
ACTIONS = ("RequestReport", "GetReportRequestList", "GetReportList", "GetReportListByNextToken",
           "GetReportCount", "GetReport", "UpdateReportAcknowledgements")
CONTENT_TYPE = "application/x-www-form-urlencoded; charset=utf-8"
REQUEST_ID = "2291326454"
DEFAULT_REPORTS = [
    {"id": "3092640471", "text": "order-id\torder-item-id\tpurchase-date\n202-0000001-0000001\t1\t2026-12-14\n"},
    {"id": "3092640489", "text": "order-id\torder-item-id\tpurchase-date\n202-0000002-0000002\t2\t2026-12-14\n"},
]
# RequestReport answers _SUBMITTED_; the polls then see these.
DEFAULT_STATUSES = ["_IN_PROGRESS_", "_IN_PROGRESS_", "_IN_PROGRESS_", "_DONE_"]
DEFAULT_TOKEN = "2YgYW55IGNhcm5hbCBwbGVhc3~VyZS4/x+y="
counts = {}
# When the reports of the last request became available (seconds since 1970).
available = [0]
lock = threading.Lock()


def scenario():
    if not os.path.exists(args.scenario):
        return {}
    with open(args.scenario, encoding="utf-8") as f:
        plan = json.load(f)
    # A list of one may come as the text alone.
    for key in ("statuses", "throttle", "html503", "hang", "broken", "corrupt"):
        if isinstance(plan.get(key), str):
            plan[key] = [plan[key]]
    return plan


def metadata():
    return "  <ResponseMetadata>\n    <RequestId>88faca76-b600-46d2-b53c-0c8c4533e43a</RequestId>\n  </ResponseMetadata>\n"


def response(action, result):
    return ('<?xml version="1.0"?>\n<%sResponse xmlns="%s">\n  <%sResult>\n%s  </%sResult>\n%s</%sResponse>\n'
            % (action, NAMESPACE, action, result, action, metadata(), action))


def error_response(kind, code, message):
    return ('<?xml version="1.0"?>\n<ErrorResponse xmlns="%s">\n  <Error>\n    <Type>%s</Type>\n'
            "    <Code>%s</Code>\n    <Message>%s</Message>\n  </Error>\n"
            "  <RequestID>e0ad0b5e-1b4a-4b5a-9c3e-6a0e0e3a2f11</RequestID>\n</ErrorResponse>\n"
            % (NAMESPACE, kind, code, message.replace("&", "&amp;").replace("<", "&lt;")))


def request_info(status, params):
    return ("    <ReportRequestInfo>\n      <ReportRequestId>%s</ReportRequestId>\n"
            "      <ReportType>_GET_FLAT_FILE_ORDERS_DATA_</ReportType>\n"
            "      <StartDate>%s</StartDate>\n      <EndDate>%s</EndDate>\n      <Scheduled>false</Scheduled>\n"
            "      <SubmittedDate>2026-12-15T09:00:02+00:00</SubmittedDate>\n"
            "      <ReportProcessingStatus>%s</ReportProcessingStatus>\n    </ReportRequestInfo>\n"
            % (REQUEST_ID, params.get("StartDate", "2026-12-12T09:00:00+00:00"),
               params.get("EndDate", "2026-12-15T09:00:00+00:00"), status))


def report_info(report, acknowledged):
    return ("    <ReportInfo>\n      <ReportId>%s</ReportId>\n      <ReportType>_GET_FLAT_FILE_ORDERS_DATA_</ReportType>\n"
            "      <ReportRequestId>%s</ReportRequestId>\n      <AvailableDate>%s</AvailableDate>\n"
            "      <Acknowledged>%s</Acknowledged>\n    </ReportInfo>\n"
            % (report["id"], REQUEST_ID, stamp(available[0]), "true" if acknowledged else "false"))


def seconds(text):
    return calendar.timegm(time.strptime(text[:19], "%Y-%m-%dT%H:%M:%S"))


def stamp(value):
    return time.strftime("%Y-%m-%dT%H:%M:%S+00:00", time.gmtime(value))


def counted(params, reports):
    # As the service counts: the reports that became available within the dates given.
    after = seconds(params["AvailableFromDate"]) if "AvailableFromDate" in params else None
    before = seconds(params["AvailableToDate"]) if "AvailableToDate" in params else None
    if (after is not None and available[0] < after) or (before is not None and available[0] > before):
        return 0
    return len(reports)


def paging(token):
    if token:
        return "    <NextToken>%s</NextToken>\n    <HasNext>true</HasNext>\n" % token
    return "    <HasNext>false</HasNext>\n"


def encode(text):
    return urllib.parse.quote(text, safe="-_.~")


def decoded_pairs(body):
    pairs = []
    for piece in body.split("&"):
        name, _, value = piece.partition("=")
        pairs.append((urllib.parse.unquote_plus(name), urllib.parse.unquote_plus(value)))
    return pairs


def expected_signature(host, pairs):
    canonical = "&".join("%s=%s" % (encode(n), encode(v))
                         for n, v in sorted((p for p in pairs if p[0] != "Signature"), key=lambda p: p[0].encode()))
    text = "POST\n%s\n/\n%s" % (host.lower(), canonical)
    return base64.b64encode(hmac.new(args.secret.encode(), text.encode(), hashlib.sha256).digest()).decode()


def problems_of(handler, path, params, pairs):
    problems = []
    if path != "/":
        problems.append("path " + path)
    if handler.headers.get("Content-Type") != CONTENT_TYPE:
        problems.append("content type %r" % handler.headers.get("Content-Type"))
    names = [n for n, _ in pairs]
    if len(names) != len(set(names)):
        problems.append("repeated parameter")
    for name, value in (("AWSAccessKeyId", args.access_key), ("SellerId", args.seller), ("SignatureVersion", "2"),
                        ("SignatureMethod", "HmacSHA256"), ("Version", "2009-01-01")):
        if params.get(name) != value:
            problems.append("%s %r" % (name, params.get(name)))
    if not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", params.get("Timestamp", "")):
        problems.append("Timestamp %r" % params.get("Timestamp"))
    if not any(n in params for n in ("MarketplaceId.Id.1", "MarketplaceIdList.Id.1")):
        problems.append("no marketplace")
    if params.get("Action") not in ACTIONS:
        problems.append("Action %r" % params.get("Action"))
    return problems


def reply_for(action, number, params, plan):
    reports = plan.get("reports", DEFAULT_REPORTS)
    pages = plan.get("pages", 1)
    token = plan.get("token", DEFAULT_TOKEN)
    if action == "RequestReport":
        # The reports of the request are made a second after it.
        available[0] = seconds(params["Timestamp"]) + 1
        return 200, response(action, request_info("_SUBMITTED_", params))
    if action == "GetReportRequestList":
        statuses = plan.get("statuses", DEFAULT_STATUSES)
        status = statuses[min(number, len(statuses)) - 1]
        more = "".join(request_info("_DONE_", params).replace(REQUEST_ID, "9%09d" % n)
                       for n in range(plan.get("request_infos", 0)))
        return 200, response(action, paging("") + request_info(status, params) + more)
    if pages in ("endless", "same") and action in ("GetReportList", "GetReportListByNextToken"):
        page = 1 if action == "GetReportList" else number + 1
        following = "" if page >= 1000 else token if pages == "same" else "%s-%d" % (token, page)
        listed = reports[:1] if page == 1 else []
        return 200, response(action, paging(following) + "".join(report_info(r, False) for r in listed))
    if action == "GetReportCount":
        return 200, response(action, "    <Count>%d</Count>\n" % plan.get("count", counted(params, reports)))
    if action == "GetReportList":
        listed = reports[:1] if pages == 2 else reports
        return 200, response(action, paging(token if pages == 2 else "") +
                             "".join(report_info(r, False) for r in listed))
    if action == "GetReportListByNextToken":
        if params.get("NextToken") != token:
            return 400, error_response("Sender", "InvalidParameterValue", "Invalid NextToken")
        return 200, response(action, paging("") + "".join(report_info(r, False) for r in reports[1:]))
    if action == "GetReport":
        for report in reports:
            if report["id"] == params.get("ReportId"):
                return 200, report["text"]
        return 400, error_response("Sender", "InvalidParameterValue", "Invalid ReportId")
    if action == "UpdateReportAcknowledgements":
        ids = [v for n, v in sorted(params.items()) if n.startswith("ReportIdList.Id.")]
        known = [r for r in reports if r["id"] in ids]
        return 200, response(action, "    <Count>%d</Count>\n" % len(known) +
                             "".join(report_info(r, True) for r in known))
    return 400, error_response("Sender", "InvalidAction", "Invalid action")


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        pairs = decoded_pairs(body)
        params = dict(pairs)
        action = params.get("Action", "")
        problems = problems_of(self, self.path, params, pairs)
        signed = params.get("Signature") == expected_signature(self.headers.get("Host", ""), pairs)
        if not signed:
            problems.append("signature")
        plan = scenario()
        with lock:
            counts[action] = counts.get(action, 0) + 1
            number = counts[action]
            shown = {n: v for n, v in params.items() if n != "Signature"}
            with open(args.record, "a", encoding="utf-8") as record:
                record.write(json.dumps({"action": action, "number": number, "params": shown,
                                         "problems": problems}) + "\n")
        if not signed:
            self.answer(403, error_response(
                "Sender", "SignatureDoesNotMatch",
                "The request signature we calculated does not match the signature you provided. "
                "Check your AWS Secret Access Key and signing method. Consult the service documentation for details."))
            return
        if problems:
            self.answer(400, error_response("Sender", "InvalidParameterValue", "; ".join(problems)))
            return
        if action in plan.get("hang", []):
            time.sleep(3600)
            return
        if action in plan.get("html503", []):
            self.answer(503, "<html><head><title>503 Service Unavailable</title></head>\n<body><h1>Service "
                             "Unavailable</h1><p>The server is temporarily unable to service your request.</p>"
                             "</body></html>\n", "text/html")
            return
        if action in plan.get("throttle", []) and number == 1:
            self.answer(503, error_response("Sender", "RequestThrottled", "Request is throttled"))
            return
        if action in plan.get("errors", {}):
            code, message = plan["errors"][action]
            self.answer(400, error_response("Sender", code, message))
            return
        if action in plan.get("corrupt", []):
            self.answer(200, '<?xml version="1.0"?>\n<%sResponse xmlns="%s">\n%s</%sResponse>\n'
                        % (action, NAMESPACE, metadata(), action))
            return
        status, content = reply_for(action, number, params, plan)
        kind = "text/plain" if action == "GetReport" and status == 200 else "text/xml"
        if action in plan.get("broken", []) and number == 1:
            data = content.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.answer(status, content, kind)

    def answer(self, status, content, kind="text/xml"):
        data = content.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *unused):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(args.cert, args.key)
server.socket = context.wrap_socket(server.socket, server_side=True)
loopback.report_port(args.port_file, server.socket.getsockname()[1])
server.serve_forever()
