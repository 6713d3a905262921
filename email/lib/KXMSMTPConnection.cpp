/*
 * Sends mail over SMTP, directly or through a proxy, in clear text or over TLS. Connect opens the
 * transport, reads the greeting, upgrades with STARTTLS where needed and logs in; SendMessage then
 * runs the envelope and DATA, and Disconnect says QUIT. Commands go out through SendData, and
 * ReadResponse cuts the replies out of the bytes held in m_Reader. Failures meet in
 * ReportSmtpStatus, which logs them, sets m_bSmtpFailed and keeps the first in m_Failure. Sending
 * and reading clear m_bSmtpFailed, so it speaks only for the latest step, while m_Failure lasts
 * until the next Connect or SendMessage.
 */
#include "email/lib/KXMSMTPConnection.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/SocketErrors.h"
#include "Platform/Win/Uuid.h"
#include "email/lib/OpenSSLBinding.h"
#include "email/lib/SmtpAddress.h"
#include "email/lib/SmtpBodyPart.h"
#include "email/lib/SmtpCoding.h"
#include "email/lib/SmtpMessage.h"
#include "email/lib/TlsContext.h"
#include "email/lib/TlsSocket.h"
#include "email/lib/WSocketException.h"

#include <algorithm>
#include <cstring>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

namespace {

constexpr DWORD kErrorInternal = 1359; // ERROR_INTERNAL_ERROR
// The failure NtlmReadChallenge hands back after it has reported 538 itself.
constexpr LONG kNtlmReplyStatus = static_cast<LONG>(0x80000000u | (SMTP_FACILITY_ITF << 16) | SMTP_ERR_NTLM);
// What the last reply text keeps of a reply that grew past the reader's limit.
constexpr int kKeptOverflow = 512;

// Serves two tables with different keys: kCodeTexts is searched by the low 16 bits of a status,
// kSecurityTexts by the whole 32-bit status.
struct CodeText {
    DWORD code;
    const char* text;
};

// GetCodeText searches these for statuses of SMTP_FACILITY_ITF only. The same numbers under
// another facility are system errors and get their text elsewhere.
constexpr CodeText kCodeTexts[] = {
    {512, "Unexpected SMTP Login response"},
    {513, "Failed to get header of body part"},
    {514, "Failed to get body of body part"},
    {515, "Failed to ger footer of body part"},
    {516, "Unexpected EHLO response"},
    {517, "Unexpected HELO response"},
    {518, "Unexpected QUIT response"},
    {519, "Unexpected MAIL FROM response"},
    {520, "Unexpected DATA response"},
    {521, "Unexpected End of Message response"},
    {522, "File too large to mail"},
    {523, "Cannot mail 0 byte length file"},
    {524, "Unexpected RCPT TO response"},
    {525, "Unexpected AUTH LOGIN response"},
    {526, "Unexpected AUTH LOGIN username request"},
    {527, "Unexpected AUTH LOGIN username response"},
    {528, "Unexpected AUTH LOGIN password request"},
    {529, "Unexpected AUTH LOGIN password response"},
    {530, "Unexpected AUTH PLAIN response"},
    {531, "Unexpected AUTH PLAIN username request"},
    {532, "Unexpected AUTH PLAIN username response"},
    {533, "Unexpected AUTH PLAIN password request"},
    {534, "Unexpected AUTH PLAIN password response"},
    {535, "Unexpected CRAM-MD5 response"},
    {536, "Unexpected CRAM-MD5 digest response"},
    {537, "Failed to perform NTLM authentication"},
    {538, "Unexpected AUTH NTLM response"},
    {539, "Failed to base64 decode data"},
    {540, "Failed to base64 encode data"},
    {541, "Failed to create SSL socket."},
    {542, "Failed to connect to Socks 4 proxy via SSL."},
    {543, "Failed to connect to Socks 5 proxy via SSL"},
    {544, "Failed to connect to HTTP proxy via SSL"},
    {545, "Failed to connect via SSL"},
    {546, "Failed to send data via SSL"},
    {547, "Failed to receive data via SSL"},
    {548, "Server refused to start TLS"},
};

// The security statuses an NTLM login can end with; their low 16 bits alone name no Windows error.
constexpr CodeText kSecurityTexts[] = {
    {0x80090300, "Not enough memory is available to complete this request"},
    {0x80090302, "The function requested is not supported"},
    {0x80090304, "The Local Security Authority cannot be contacted"},
    {0x80090308, "The token supplied to the function is invalid"},
    {0x8009030C, "The logon attempt failed"},
    {0x80090321, "The buffers supplied to a function was too small."},
    {0x80090331, "The client and server cannot communicate, because they do not possess a common algorithm."},
};

// The first line of a server's reply, short enough for a log line, without control bytes.
CString FirstReplyLine(const CString& reply) {
    // The cut at the first line end comes before the loop, which would otherwise turn CR and LF
    // into spaces and run the lines together. Trim follows the loop, so control bytes at either
    // end disappear altogether.
    CString line = reply;
    const int end = line.FindOneOf("\r\n");
    if (end >= 0)
        line = line.Left(end);
    for (int i = 0; i < line.GetLength(); ++i) {
        auto byte = static_cast<unsigned char>(line.GetAt(i));
        if (byte < 0x20 || byte == 0x7F)
            line.SetAt(i, ' ');
    }
    line.Trim();
    return line.Left(200);
}

// Packs a code the way Windows packs an HRESULT: failure bit, facility from bit 16, code in the
// low 16 bits. Code 538 (0x21A) with facility 4 gives 0x8004021A. Higher bits of the code are cut
// off so that they cannot spill into the facility.
LONG MakeStatus(DWORD code, DWORD facility) {
    return static_cast<LONG>(0x80000000u | (facility << 16) | (code & 0xFFFF));
}

// An envelope address goes between angle brackets on a command line: no line breaks, no control
// bytes, and nothing that closes the brackets early.
bool IsSafeEnvelopeAddress(const CString& address) {
    return IsSafeHeaderText(address) && address.FindOneOf("<>") < 0;
}

// A text sent as a line of its own (the prompted AUTH PLAIN) must not end the line early.
bool IsSafeLine(const CString& text) {
    return text.FindOneOf("\r\n") < 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------

CKXMSMTPException::CKXMSMTPException(LONG status, const CString& replyText)
    : m_hr(status), m_sReplyText(replyText) {}

// Takes the code and facility apart, for callers that have no finished status; a status that
// already is one, such as a security status, goes through the other constructor unchanged.
CKXMSMTPException::CKXMSMTPException(DWORD code, DWORD facility, const CString& replyText)
    : m_hr(MakeStatus(code, facility)), m_sReplyText(replyText) {}

// Returns null for a code without an entry, so the caller has to test the result before using it
// as text.
const char* CKXMSMTPException::GetCodeText(DWORD code) {
    for (const auto& entry : kCodeTexts)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}

// Writes the text for m_hr into the caller's buffer, cut to fit and NUL-terminated. A null or
// zero-sized buffer returns FALSE untouched; otherwise the buffer holds at least an empty string,
// even when no text is found.
BOOL CKXMSMTPException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext) const {
    if (helpContext)
        *helpContext = 0;
    if (!error || maxError == 0)
        return FALSE;
    error[0] = '\0';
    DWORD status = static_cast<DWORD>(m_hr);
    const char* text = nullptr;
    BOOL result = TRUE;
    // The mask drops the failure bit and keeps the facility: 0x8004021A gives 0x40000, so its low
    // half, 538, is looked up among the SMTP codes.
    if ((status & 0x1FFF0000) == 0x40000) {
        text = GetCodeText(status & 0xFFFF);
    } else {
        for (const auto& entry : kSecurityTexts)
            if (entry.code == status)
                text = entry.text;
        // Whatever the security table does not name is read as a socket or system error by its low
        // 16 bits, which is where MakeStatus put the code.
        if (!text)
            text = GetSocketErrorText(status & 0xFFFF);
        result = text != nullptr;
    }
    if (text) {
        std::string copy(text);
        // The system texts end in CR LF, which has no place inside a log line.
        while (!copy.empty() && (copy.back() == '\n' || copy.back() == '\r'))
            copy.pop_back();
        // One byte is held back for the NUL: a 512-byte buffer takes at most 511 characters of
        // text.
        size_t length = std::min<size_t>(copy.size(), maxError - 1);
        std::memcpy(error, copy.data(), length);
        error[length] = '\0';
    }
    return result;
}

// ---------------------------------------------------------------------------------------------

void CKXMSMTPConnection::ReportSmtpError(DWORD code, DWORD facility, const CString& replyText) {
    // Zero means the caller has no code of its own, so the thread's last socket error stands in.
    // It has to be read before any other call can change it.
    if (code == 0)
        code = WSAGetLastError();
    ReportSmtpStatus(MakeStatus(code, facility), replyText);
}

// Every failure report ends here. The log gets the text and the status but not the server's reply,
// and m_Failure gets the kind and, for two kinds, one line of detail.
void CKXMSMTPConnection::ReportSmtpStatus(LONG status, const CString& replyText) {
    // The reply text stays inside the exception: it may echo what was sent.
    CKXMSMTPException error(status, replyText);
    char text[512];
    error.GetErrorMessage(text, sizeof text);
    CString line;
    line.Format("Warning: %s error %x", text, static_cast<unsigned>(status));
    // Only the first failure since the last reset is kept. A dropped socket is often followed by
    // the report of the command that was waiting for its reply, and the first of the two names the
    // cause.
    if (m_Failure.kind == SmtpFailureKind::None) {
        m_Failure.kind = KindOf(status);
        m_Failure.status = status;
        // For a refused certificate the reason is taken from m_sLastCommandResponse, where
        // NoteHandshakeFailure has put it; replyText begins with OpenSSL's own error lines, if
        // there are any.
        if (m_Failure.kind == SmtpFailureKind::CertificateRefused)
            m_Failure.detail = FirstReplyLine(m_sLastCommandResponse);
        else if (m_Failure.kind == SmtpFailureKind::ServerRefused)
            m_Failure.detail = FirstReplyLine(replyText);
    }
    // A quiet report still goes to the log, through WriteFileLine instead of AddLine.
    if (m_bQuietReports)
        g_Log.WriteFileLine(line, false);
    else
        g_Log.AddLine(line);
    m_bSmtpFailed = true;
}

// Sorts a status into the kinds the caller tells apart. The order of the tests matters: one
// command code can stand for a time-out, a lost connection or a refusal, and m_eReadEnd, left by
// the latest read, decides before the code itself is looked at.
SmtpFailureKind CKXMSMTPConnection::KindOf(LONG status) const {
    const auto value = static_cast<DWORD>(status);
    // The mask leaves the failure bit out: 0x8007274D gives facility 7 and code 0x274D, which is
    // 10061, connection refused.
    const DWORD facility = (value >> 16) & 0x1FFF;
    const DWORD code = value & 0xFFFF;
    if (facility == SMTP_FACILITY_WIN32) {
        switch (code) {
        case WSAECONNREFUSED:
        case ERROR_CONNECTION_REFUSED:
            return SmtpFailureKind::Refused;
        case WSAETIMEDOUT:
            return SmtpFailureKind::TimedOut;
        case WSAHOST_NOT_FOUND:
        case WSATRY_AGAIN:
        case WSANO_RECOVERY:
        case WSANO_DATA:
            return SmtpFailureKind::NotFound;
        case WSAENETDOWN:
        case WSAENETUNREACH:
        case WSAEHOSTDOWN:
        case WSAEHOSTUNREACH:
            return SmtpFailureKind::Unreachable;
        case WSAECONNRESET:
        case WSAECONNABORTED:
        case WSAENETRESET:
        case WSAESHUTDOWN:
        case WSAENOTCONN:
            return SmtpFailureKind::Lost;
        default:
            return SmtpFailureKind::Other;
        }
    }
    // Only the NTLM login ends with a security status.
    if (facility != SMTP_FACILITY_ITF)
        return (value & 0xFFFF0000) == 0x80090000 ? SmtpFailureKind::LoginRefused : SmtpFailureKind::Other;
    // The handshake codes do not tell a slow server from a bad certificate; m_bHandshakeTimedOut
    // does, so NoteHandshakeFailure has to run before the report.
    if (code >= SMTP_ERR_TLS_SOCKS4 && code <= SMTP_ERR_TLS_CONNECT)
        return m_bHandshakeTimedOut ? SmtpFailureKind::TimedOut : SmtpFailureKind::CertificateRefused;
    // The command's reply never came: the code names the command, not what went wrong.
    if (m_eReadEnd == ReadEnd::TimedOut)
        return SmtpFailureKind::TimedOut;
    // Tested before the login range: a connection that drops in the middle of AUTH is reported
    // with the login step's code, yet it was lost and the login was not refused.
    if (m_eReadEnd == ReadEnd::Closed || code == SMTP_ERR_TLS_SEND || code == SMTP_ERR_TLS_RECEIVE)
        return SmtpFailureKind::Lost;
    // A range test, so a login code added to the header has to get a number between these two to
    // count as a refused login.
    if (code >= SMTP_ERR_LOGIN && code <= SMTP_ERR_NTLM)
        return SmtpFailureKind::LoginRefused;
    if (code == SMTP_ERR_STARTTLS)
        return SmtpFailureKind::NoTls;
    // These arise on this side, in OpenSSL's set-up, in the coding or in building a body part, so
    // the server must not be blamed for them.
    if (code == SMTP_ERR_TLS_CREATE || code == SMTP_ERR_BASE64_DECODE || code == SMTP_ERR_BASE64_ENCODE ||
        code == SMTP_ERR_PART_HEADER || code == SMTP_ERR_PART_BODY || code == SMTP_ERR_PART_FOOTER ||
        code == SMTP_ERR_FILE_TOO_LARGE || code == SMTP_ERR_EMPTY_FILE)
        return SmtpFailureKind::Other;
    // What is left are commands that got a complete reply with the wrong code, such as MAIL FROM
    // or DATA.
    return SmtpFailureKind::ServerRefused;
}

// Call this before reporting a handshake failure: ReportSmtpStatus reads both the text and the
// time-out flag set here. A handshake that timed out also marks the connection broken, so
// Disconnect does not wait for a reply to QUIT.
void CKXMSMTPConnection::NoteHandshakeFailure(const CString& failure) {
    m_sLastCommandResponse = failure;
    m_bHandshakeTimedOut = m_pTlsSocket && m_pTlsSocket->HandshakeTimedOut();
    if (m_bHandshakeTimedOut)
        m_bBroken = true;
}

// Keeps the caller's deadline in m_Deadline as well as in the socket; Connect sees it there and
// does not put its own in its place.
void CKXMSMTPConnection::SetDeadline(std::chrono::steady_clock::time_point deadline) {
    m_Deadline = deadline;
    m_Socket.SetDeadline(deadline);
}

// Builds the user name, a space and the HMAC-MD5 of the challenge, keyed with the password, as 32
// lower-case hex digits. Returns an empty string when the HMAC fails; a good answer always has the
// space, so empty cannot mean anything else.
CString CKXMSMTPConnection::CramMD5Response(const CString& userName, const CString& password,
                                            const std::string& challenge) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC hashes a key longer than the 64-byte block first, as RFC 2104 asks.
    if (!HMAC(EVP_md5(), password.GetString(), password.GetLength(),
              reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest, &length) ||
        length != 16)
        return CString();
    // %02x keeps the leading zero of a small byte: 0x0A must appear as "0a", or the digest would
    // come out shorter than 32 digits.
    CString answer = userName + " ";
    for (unsigned int i = 0; i < length; ++i)
        answer.AppendFormat("%02x", static_cast<unsigned>(digest[i]));
    return answer;
}

// Makes the id that FormatMailFrom puts after ENVID= when the message brings none of its own.
CString CKXMSMTPConnection::MakeEnvelopeId() {
    CString id(NewUuidText());
    id.Remove('-');
    id.MakeUpper();
    return id;
}

// ---------------------------------------------------------------------------------------------

DWORD CKXMSMTPConnection::TimeoutSetting() {
    // The setting is in seconds, the result in milliseconds. Zero stands for the default.
    DWORD seconds =
        CRegistryKey().ReadDword(RegKeyUtilities, kSettingsSubkey, kSettingTimeout, kDefaultTimeoutSeconds);
    if (seconds == 0)
        seconds = kDefaultTimeoutSeconds;
    // The limit of one day is applied before the multiplication, so the product is at most
    // 86,400,000. Without it 4,294,968 seconds would wrap round in 32 bits to 704 milliseconds.
    return std::min<DWORD>(seconds, 86400) * 1000;
}

// Starts with the machine's own name for HELO and EHLO; a caller may set another before Connect.
CKXMSMTPConnection::CKXMSMTPConnection() {
    m_dwTimeout = TimeoutSetting();
    SetHeloHostname("auto");
}

CKXMSMTPConnection::~CKXMSMTPConnection() {
    if (m_bConnected)
        Disconnect(true);
    // The TLS socket holds the TCP socket, so it goes first.
    CloseSockets();
    // The reverse of the order in CreateTlsSession, where the TLS socket is made from the context.
    m_pTlsSocket.reset();
    m_pTlsContext.reset();
}

// "auto" is replaced by the machine's host name at once, not at each Connect. If the system gives
// no name, the word "auto" itself is sent.
void CKXMSMTPConnection::SetHeloHostname(const CString& name) {
    m_bSmtpFailed = false;
    if (name == "auto") {
        // The buffer starts zeroed and its last byte is withheld from gethostname, so a name cut
        // to fit is still NUL-terminated.
        char host[260] = {};
        if (gethostname(host, sizeof host - 1) == 0 && host[0])
            m_sHeloHostname = host;
        else
            m_sHeloHostname = "auto";
    } else {
        m_sHeloHostname = name;
    }
}

// Opens the transport, reads the greeting and logs in; false means a step failed, with the reason
// in m_Failure. The object may stay connected after a refused login, which is why the next Connect
// and the destructor disconnect first. Null strings count as empty.
bool CKXMSMTPConnection::Connect(LPCTSTR host, int loginMethod, LPCTSTR userName, LPCTSTR password, int port,
                                 bool useTls) {
    // A caller may try again on the same object after a failed login.
    if (m_bConnected)
        Disconnect(true);
    CloseSockets();
    m_pTlsSocket.reset();
    // Bytes left from an earlier connection would otherwise be taken for the new server's
    // greeting.
    m_Reader.Clear();
    m_Failure = SmtpFailure();
    m_bBroken = false;
    m_bHandshakeTimedOut = false;
    m_eReadEnd = ReadEnd::Reply;
    // The deadline made here goes to the socket only and m_Deadline stays unset, so a later
    // Connect on the same object counts its time afresh.
    if (!m_Deadline)
        m_Socket.SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(m_dwTimeout));
    m_bSmtpFailed = false;
    m_bSSL = useTls;
    CString server(host ? host : "");
    CString user(userName ? userName : "");
    CString secret(password ? password : "");

    bool clearGreeting = false;
    if (!OpenTransport(server, port, useTls, clearGreeting))
        return false;

    // Set before the greeting is read, because from here on there is an open connection that
    // Disconnect has to end, even if the greeting is wrong.
    m_bConnected = true;
    if (!ReadCommandResponse(220)) {
        ReportSmtpError(SMTP_ERR_GREETING, SMTP_FACILITY_ITF, m_sLastCommandResponse);
        return false;
    }
    // TLS was asked for and the server speaks clear text first: no login before STARTTLS.
    if (clearGreeting && !UpgradeWithStartTls(server, m_sHeloHostname))
        return false;

    // Without a login the plain HELO is enough; with one, EHLO is needed, as AUTH is an SMTP
    // extension.
    if (loginMethod == AUTH_NONE)
        SayHelo(m_sHeloHostname);
    else
        SayEhloAndLogin(m_sHeloHostname, user, secret, loginMethod);
    // Both calls return nothing, so the flag set by their last report is the result.
    return !m_bSmtpFailed;
}

// Connects, with TLS if asked. True with clearGreeting set means the server was reached without
// TLS although TLS was wanted; the caller must then upgrade before it sends a login. False means
// the failure has been reported.
bool CKXMSMTPConnection::OpenTransport(const CString& host, int port, bool tls, bool& clearGreeting) {
    clearGreeting = false;
    if (!CreateSockets(tls))
        return false;
    try {
        // Binding has to come before connecting; port 0 lets the system choose the local port.
        if (!m_sLocalBoundAddress.IsEmpty())
            m_Socket.Bind(0, m_sLocalBoundAddress);
        if (ConnectTransport(host, port, tls))
            return true;

        // A handshake that failed neither on the certificate nor on the time-out met a server
        // that greets in clear text (a submission port): reach it again without TLS and let
        // Connect upgrade with STARTTLS.
        CString failure = m_pTlsSocket ? m_pTlsSocket->GetFailureText() : CString();
        // Reading the OpenSSL errors also empties their queue, so the text is taken once and kept
        // for the report below, and the second attempt starts with an empty queue.
        CString opensslText = GetOpenSSLErrorText();
        if (failure.IsEmpty()) {
            CloseSockets();
            m_pTlsSocket.reset();
            // Without this the failed TLS attempt would leave m_bSSL claiming an encrypted
            // connection on a clear-text one.
            m_bSSL = false;
            if (!CreateSockets(false))
                return false;
            if (!m_sLocalBoundAddress.IsEmpty())
                m_Socket.Bind(0, m_sLocalBoundAddress);
            // The result is not tested because without TLS this call returns true or throws; a
            // failed connection ends in the catch below.
            ConnectTransport(host, port, false);
            clearGreeting = true;
            return true;
        }
        CloseSockets();
        m_bSSL = false;
        static constexpr DWORD kHandshakeCodes[] = {SMTP_ERR_TLS_CONNECT, SMTP_ERR_TLS_SOCKS4,
                                                    SMTP_ERR_TLS_SOCKS5, SMTP_ERR_TLS_HTTP_PROXY};
        // The proxy type is the index, so the array must stay in the order of the PROXY_ values,
        // with the direct connection at 0. A type outside 0 to 3 gets the direct code, matching
        // the default branch in ConnectTransport.
        DWORD code = kHandshakeCodes[(m_nProxyType >= 0 && m_nProxyType <= 3) ? m_nProxyType : 0];
        // The reason (an untrusted certificate, a wrong name) is what the mailer shows of the failure.
        NoteHandshakeFailure(failure);
        ReportSmtpError(code, SMTP_FACILITY_ITF, opensslText + failure);
        return false;
    } catch (CWSocketException& error) {
        m_bBroken = true;
        // When Connect calls, m_bConnected is not set yet, so no QUIT is sent: this closes the
        // sockets and empties the reader before the error is reported.
        Disconnect(true);
        ReportSmtpError(error.m_nError, SMTP_FACILITY_WIN32, CString());
        return false;
    }
}

// Makes the TCP socket and, for TLS, the session on top of it; nothing is connected yet. On false
// the failure has already been reported, so callers just return.
bool CKXMSMTPConnection::CreateSockets(bool tls) {
    try {
        m_Socket.Create(FALSE);
        m_Socket.SetTimeout(m_dwTimeout);
    } catch (CWSocketException& error) {
        ReportSmtpError(error.m_nError, SMTP_FACILITY_WIN32, CString());
        return false;
    }
    if (!tls)
        return true;
    return CreateTlsSession();
}

bool CKXMSMTPConnection::CreateTlsSession() {
    // A fresh context for every TLS connection; without the OpenSSL binding there is none, and
    // the connection fails rather than going on in clear text.
    m_pTlsContext = std::make_unique<CTlsContext>();
    auto socket = std::make_unique<CTlsSocket>();
    if (!g_bOpenSSLReady || !m_pTlsContext->CreateClient(CTlsContext::ConfiguredCaFile()) ||
        !socket->Create(*m_pTlsContext, m_Socket)) {
        ReportSmtpError(SMTP_ERR_TLS_CREATE, SMTP_FACILITY_ITF, GetOpenSSLErrorText());
        return false;
    }
    // Stored only after every step has worked: the other methods take a non-null m_pTlsSocket for
    // one that can be used.
    m_pTlsSocket = std::move(socket);
    return true;
}

// The two halves fail differently. Without TLS a failure comes as a CWSocketException and the
// return value is always true; with TLS, false stands for a failed handshake.
bool CKXMSMTPConnection::ConnectTransport(const CString& host, int port, bool tls) {
    CString proxyReply;
    // Without a proxy user name both pointers are null, and a proxy password that was set is left
    // out too.
    bool login = !m_sProxyUserName.IsEmpty();
    LPCTSTR user = login ? m_sProxyUserName.GetString() : nullptr;
    LPCTSTR password = login ? m_sProxyPassword.GetString() : nullptr;
    LPCTSTR agent = m_sUserAgent.IsEmpty() ? nullptr : m_sUserAgent.GetString();
    UINT proxyPort = static_cast<UINT>(m_nProxyPort);
    if (!tls) {
        switch (m_nProxyType) {
        // SOCKS4 gets no login here; the user name and password go only to the SOCKS5 and HTTP
        // proxies.
        case PROXY_SOCKS4:
            m_Socket.ConnectViaSocks4(host, port, m_sProxyServer, proxyPort, m_dwTimeout);
            break;
        case PROXY_SOCKS5:
            m_Socket.ConnectViaSocks5(host, port, m_sProxyServer, proxyPort, user, password, m_dwTimeout,
                                      FALSE);
            break;
        case PROXY_HTTP:
            m_Socket.ConnectViaHttpProxy(host, port, m_sProxyServer, proxyPort, proxyReply, user, password,
                                         m_dwTimeout, agent);
            break;
        default:
            m_Socket.Connect(host, port);
            break;
        }
        return true;
    }
    switch (m_nProxyType) {
    case PROXY_SOCKS4:
        return m_pTlsSocket->ConnectViaSocks4(host, port, m_sProxyServer, proxyPort, m_dwTimeout);
    case PROXY_SOCKS5:
        return m_pTlsSocket->ConnectViaSocks5(host, port, m_sProxyServer, proxyPort, user, password,
                                              m_dwTimeout, FALSE);
    case PROXY_HTTP:
        return m_pTlsSocket->ConnectViaHttpProxy(host, port, m_sProxyServer, proxyPort, proxyReply, user,
                                                 password, m_dwTimeout, agent);
    default:
        return m_pTlsSocket->Connect(host, port);
    }
}

// Asks for the server's extensions, requires STARTTLS among them and runs the handshake on the
// connection already open. Afterwards the session starts over, so the caller has to say HELO or
// EHLO again, as Connect does.
bool CKXMSMTPConnection::UpgradeWithStartTls(const CString& host, const CString& name) {
    m_bSmtpFailed = false;
    CString ehlo;
    ehlo.Format("EHLO %s\r\n", name);
    if (!SendLine(ehlo))
        return false;
    if (!ReadCommandResponse(250)) {
        ReportSmtpError(SMTP_ERR_EHLO, SMTP_FACILITY_ITF, m_sLastCommandResponse);
        return false;
    }
    bool offered = false;
    int start = 0;
    // The added line end lets the loop find the last line too, whether or not the reply kept its
    // own.
    CString reply = m_sLastCommandResponse + "\r\n";
    for (int end = reply.Find("\r\n"); end >= 0; start = end + 2, end = reply.Find("\r\n", start)) {
        // Drops the three-digit code and the separator: "250-STARTTLS" and "250 STARTTLS" both
        // leave "STARTTLS". The whole remainder is compared, so a longer keyword that merely
        // starts the same does not match.
        CString keyword = reply.Mid(start, end - start).Mid(4);
        keyword.Trim();
        if (keyword.CompareNoCase("STARTTLS") == 0)
            offered = true;
    }
    // TLS was asked for, so a server that does not offer it ends the attempt here, before any
    // login goes out in clear text.
    if (!offered) {
        ReportSmtpError(SMTP_ERR_STARTTLS, SMTP_FACILITY_ITF, m_sLastCommandResponse);
        return false;
    }
    if (!SendLine("STARTTLS\r\n"))
        return false;
    if (!ReadCommandResponse(220)) {
        ReportSmtpError(SMTP_ERR_STARTTLS, SMTP_FACILITY_ITF, m_sLastCommandResponse);
        return false;
    }
    // Bytes sent before the handshake did not come through it: whoever sent them is not trusted.
    if (m_Reader.HasPending()) {
        m_Reader.Clear();
        ReportSmtpError(SMTP_ERR_STARTTLS, SMTP_FACILITY_ITF, m_sLastCommandResponse);
        return false;
    }
    if (!CreateTlsSession())
        return false;
    if (!m_pTlsSocket->StartTls(host)) {
        CString failure = m_pTlsSocket->GetFailureText();
        // Has to come before the report, which takes the kind and detail of the failure from what
        // this stores.
        NoteHandshakeFailure(failure);
        ReportSmtpError(SMTP_ERR_TLS_CONNECT, SMTP_FACILITY_ITF, GetOpenSSLErrorText() + failure);
        return false;
    }
    // Set only after the handshake: until then SendData and ReceiveData must use the plain socket,
    // though m_pTlsSocket already exists.
    m_bSSL = true;
    return true;
}

// ---------------------------------------------------------------------------------------------

void CKXMSMTPConnection::SayHelo(const CString& name) {
    // The outcome is left in m_bSmtpFailed, which Connect reads after the call.
    m_bSmtpFailed = false;
    CString line;
    line.Format("HELO %s\r\n", name);
    if (!SendLine(line))
        return;
    if (!ReadCommandResponse(250))
        ReportSmtpError(SMTP_ERR_HELO, SMTP_FACILITY_ITF, m_sLastCommandResponse);
}

// Says EHLO and runs the chosen login. Nothing is returned: Connect reads m_bSmtpFailed, which the
// login steps leave set when their last reply is wrong.
void CKXMSMTPConnection::SayEhloAndLogin(const CString& name, const CString& userName,
                                         const CString& password, int method) {
    m_bSmtpFailed = false;
    CString line;
    line.Format("EHLO %s\r\n", name);
    if (!SendLine(line))
        return;
    if (!ReadCommandResponse(250)) {
        ReportSmtpError(SMTP_ERR_EHLO, SMTP_FACILITY_ITF, m_sLastCommandResponse);
        return;
    }
    switch (method) {
    case AUTH_CRAM_MD5:
        LoginCramMD5(userName, password);
        break;
    case AUTH_LOGIN:
        LoginAuthLogin(userName, password);
        break;
    case AUTH_PLAIN:
        LoginAuthPlain(userName, password);
        break;
    case AUTH_NTLM: {
        // A negative status is a failure of the NTLM exchange itself, and only that is reported
        // here.
        SECURITY_STATUS status = NtlmAuthenticate(userName, password);
        // A refused challenge has been reported already.
        if (status < 0 && status != kNtlmReplyStatus)
            ReportSmtpStatus(status, m_sLastCommandResponse);
        break;
    }
    // A method without a case sends no login, so a good reply to EHLO counts as success.
    default:
        break;
    }
}

// Skips the code and its separator: "334 VXNlcm5hbWU6" gives "VXNlcm5hbWU6". Use it only after a
// reply with the expected code has been read.
CString CKXMSMTPConnection::ReplyAfterCode() const {
    return m_sLastCommandResponse.Mid(4);
}

// Answers the server's two prompts in turn, each checked before anything is sent for it. Every
// step has a code of its own, so the log tells where the exchange stopped.
void CKXMSMTPConnection::LoginAuthLogin(const CString& userName, const CString& password) {
    m_bSmtpFailed = false;
    if (!SendLine("AUTH LOGIN\r\n"))
        return;
    if (!ReadCommandResponse(334))
        return ReportSmtpError(SMTP_ERR_LOGIN, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    // The prompt comes in base64: "VXNlcm5hbWU6" decodes to "Username:", which matches because the
    // comparison ignores case.
    if (DecodeBase64Text(ReplyAfterCode().view()).CompareNoCase("username:") != 0)
        return ReportSmtpError(SMTP_ERR_LOGIN_USER_PROMPT, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    if (!SendLine(EncodeBase64Text(userName.view()) + "\r\n"))
        return;
    if (!ReadCommandResponse(334))
        return ReportSmtpError(SMTP_ERR_LOGIN_USER, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    if (DecodeBase64Text(ReplyAfterCode().view()).CompareNoCase("password:") != 0)
        return ReportSmtpError(SMTP_ERR_LOGIN_PASSWORD_PROMPT, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    if (!SendLine(EncodeBase64Text(password.view()) + "\r\n"))
        return;
    // 235 is the reply that says the login was accepted; a further 334 at this point counts as a
    // failure.
    if (!ReadCommandResponse(235))
        ReportSmtpError(SMTP_ERR_LOGIN_PASSWORD, SMTP_FACILITY_ITF, m_sLastCommandResponse);
}

// Handles two kinds of server. An empty challenge gets the standard single line; a "username:"
// prompt starts a dialogue with a line for each value. Any other prompt ends the login with an
// error.
void CKXMSMTPConnection::LoginAuthPlain(const CString& userName, const CString& password) {
    m_bSmtpFailed = false;
    if (!SendLine("AUTH PLAIN\r\n"))
        return;
    if (!ReadCommandResponse(334))
        return ReportSmtpError(SMTP_ERR_PLAIN, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    // Unlike the prompts of AUTH LOGIN, this one is compared as it came, without base64 decoding.
    CString prompt = ReplyAfterCode();
    prompt.Trim();
    if (prompt.IsEmpty()) {
        // RFC 4616: an empty challenge asks for NUL, user name, NUL, password in one base64 line.
        std::string credentials;
        // The NULs are pushed as single characters because one inside a C string would end it.
        // User "ann" with password "pw" makes 1 + 3 + 1 + 2 = 7 bytes, sent as "AGFubgBwdw==".
        credentials.push_back('\0');
        credentials += userName.str();
        credentials.push_back('\0');
        credentials += password.str();
        if (!SendLine(EncodeBase64Text(credentials) + "\r\n"))
            return;
        if (!ReadCommandResponse(235))
            ReportSmtpError(SMTP_ERR_PLAIN_PASSWORD, SMTP_FACILITY_ITF, m_sLastCommandResponse);
        return;
    }
    if (prompt.CompareNoCase("username:") != 0)
        return ReportSmtpError(SMTP_ERR_PLAIN_USER_PROMPT, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    // The prompted form sends both as lines of their own: a line break inside would start a command.
    if (!IsSafeLine(userName) || !IsSafeLine(password))
        return ReportSmtpError(SMTP_ERR_PLAIN_USER, SMTP_FACILITY_ITF, CString());
    if (!SendLine(userName + "\r\n"))
        return;
    if (!ReadCommandResponse(334))
        return ReportSmtpError(SMTP_ERR_PLAIN_USER, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    prompt = ReplyAfterCode();
    prompt.Trim();
    if (prompt.CompareNoCase("password:") != 0)
        return ReportSmtpError(SMTP_ERR_PLAIN_PASSWORD_PROMPT, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    if (!SendLine(password + "\r\n"))
        return;
    if (!ReadCommandResponse(235))
        ReportSmtpError(SMTP_ERR_PLAIN_PASSWORD, SMTP_FACILITY_ITF, m_sLastCommandResponse);
}

// Proves knowledge of the password without sending it: only the user name and a digest of the
// server's challenge go out.
void CKXMSMTPConnection::LoginCramMD5(const CString& userName, const CString& password) {
    m_bSmtpFailed = false;
    if (!SendLine("AUTH CRAM-MD5\r\n"))
        return;
    if (!ReadCommandResponse(334))
        return ReportSmtpError(SMTP_ERR_CRAM_MD5, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    // The digest is taken over the decoded challenge; hashing the base64 text would give an answer
    // that the server refuses.
    CString challenge = DecodeBase64Text(ReplyAfterCode().view());
    CString answer = CramMD5Response(userName, password, challenge.str());
    // Empty means the HMAC could not be computed here, so it is reported as an internal error and
    // not as a refusal by the server.
    if (answer.IsEmpty())
        return ReportSmtpError(kErrorInternal, SMTP_FACILITY_WIN32, CString());
    if (!SendLine(EncodeBase64Text(answer.view()) + "\r\n"))
        return;
    if (!ReadCommandResponse(235))
        ReportSmtpError(SMTP_ERR_CRAM_MD5_DIGEST, SMTP_FACILITY_ITF, m_sLastCommandResponse);
}

// Sends the first token on the AUTH line itself, which saves a round trip. The return value is
// SEC_E_OK whatever became of the send.
SECURITY_STATUS CKXMSMTPConnection::NtlmSendFirstToken(const BYTE* token, DWORD length) {
    m_bSmtpFailed = false;
    SendLine("AUTH NTLM " + EncodeBase64Text(std::string_view(reinterpret_cast<const char*>(token), length)) +
             "\r\n");
    return SEC_E_OK;
}

// Reads the server's challenge into the caller's buffer and sets length to its size. A reply other
// than 334 is reported here, and the special status returned tells SayEhloAndLogin not to report
// it again.
SECURITY_STATUS CKXMSMTPConnection::NtlmReadChallenge(BYTE* buffer, DWORD bufferSize, DWORD& length) {
    m_bSmtpFailed = false;
    if (!ReadCommandResponse(334)) {
        ReportSmtpError(SMTP_ERR_NTLM, SMTP_FACILITY_ITF, m_sLastCommandResponse);
        return kNtlmReplyStatus;
    }
    CString challenge = DecodeBase64Text(ReplyAfterCode().view());
    length = static_cast<DWORD>(challenge.GetLength());
    // A challenge that would fill the buffer exactly is refused as well, so at least one byte
    // always stays free. Nothing is copied then, though length is already set.
    if (length >= bufferSize)
        return SEC_E_INSUFFICIENT_MEMORY;
    std::memcpy(buffer, challenge.GetString(), length);
    return SEC_E_OK;
}

// A refused login is reported here and still returns SEC_E_OK, so that SayEhloAndLogin does not
// report it twice; Connect learns of it from m_bSmtpFailed.
SECURITY_STATUS CKXMSMTPConnection::NtlmSendFinalToken(const BYTE* token, DWORD length) {
    m_bSmtpFailed = false;
    if (!SendLine(EncodeBase64Text(std::string_view(reinterpret_cast<const char*>(token), length)) + "\r\n"))
        return SEC_E_OK;
    if (!ReadCommandResponse(235))
        ReportSmtpError(SMTP_ERR_NTLM, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    return SEC_E_OK;
}

// ---------------------------------------------------------------------------------------------

bool CKXMSMTPConnection::SendMessage(CSmtpMessage& message) {
    m_bSmtpFailed = false;
    m_Failure = SmtpFailure();
    // Order data must never become a command or a header line.
    if (!message.HasSafeHeaderText() || !IsSafeEnvelopeAddress(message.m_From.m_sAddress)) {
        ReportSmtpError(SMTP_ERR_MAIL_FROM, SMTP_FACILITY_ITF, CString());
        return false;
    }
    // May fill in m_sEnvelopeId of the message, which is passed by reference.
    CString from = FormatMailFrom(message.m_From.m_sAddress, message.m_nDsnNotify, message.m_bDsnReturnFull,
                                  message.m_sEnvelopeId);
    if (!SendLine(from))
        return false;
    if (!ReadCommandResponse(250)) {
        ReportSmtpError(SMTP_ERR_MAIL_FROM, SMTP_FACILITY_ITF, m_sLastCommandResponse);
        return false;
    }
    // Bcc recipients are named here like the others, since the envelope decides who gets the mail.
    // A refused recipient does not stop the loop: SendRcptTo reports it and the next one is tried.
    for (int type : {CSmtpMessage::TO, CSmtpMessage::CC, CSmtpMessage::BCC})
        for (int i = 0; i < message.GetRecipientCount(type); ++i)
            SendRcptTo(message.m_nDsnNotify, *message.GetRecipient(i, type));

    if (!SendLine("DATA\r\n"))
        return false;
    if (!ReadCommandResponse(354)) {
        ReportSmtpError(SMTP_ERR_DATA, SMTP_FACILITY_ITF, m_sLastCommandResponse);
        return false;
    }
    // The empty line ends the header; what follows is the body.
    if (!SendLine(message.GetHeader()) || !SendLine("\r\n"))
        return false;
    CSmtpBodyPart& root = message.m_RootPart;
    // The body goes one of three ways: plain text from a file, sent piece by piece; plain text
    // held in memory, sent whole; or a tree of MIME parts.
    if (message.HasTextBodyFile() && !message.GetMime()) {
        // A buffer at a time: the text may be larger than the memory a send may take.
        constexpr int kBufferBytes = 1 << 16;
        CString buffer;
        // Every line starts a line of the mail, so each is dot-stuffed on its own.
        const bool sent = message.ForEachPlainBodyLine([&](const CString& line) {
            CString stuffed = line;
            DotStuff(stuffed);
            buffer += stuffed;
            // Lines are collected until there are at least 65,536 bytes, so what is sent at once
            // is less than one line over that.
            if (buffer.GetLength() < kBufferBytes)
                return true;
            const bool ok = SendBytes(buffer.GetString(), buffer.GetLength());
            buffer.Empty();
            return ok;
        });
        // Sends the rest that never filled the buffer. With nothing left over, SendBytes takes the
        // zero length as success.
        if (!sent || !SendBytes(buffer.GetString(), buffer.GetLength()))
            return false;
    } else if (root.GetChildCount() == 0 && !message.GetMime()) {
        CString text = message.GetPlainBody();
        // A line consisting of a single dot would end the message early. Stuffing doubles a dot at
        // the start of a line, and the receiving server takes it off again.
        DotStuff(text);
        if (!SendLine(text))
            return false;
    } else {
        // The true keeps SendBodyPart from sending a header for the root, since the message's
        // header has already gone out.
        SendBodyPart(&root, true);
    }
    // The leading line break puts the dot on a line of its own even when the body does not end
    // with one.
    if (!SendLine("\r\n.\r\n"))
        return false;
    // Only this 250 means that the server has taken the message over.
    if (!ReadCommandResponse(250))
        ReportSmtpError(SMTP_ERR_END_OF_DATA, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    return !m_bSmtpFailed;
}

// Flags of -1 ask for no delivery reports and give the plain command. Any other value adds RET,
// for the whole message or its headers only, and ENVID; a missing id is made here and handed back
// through the reference, so the caller can recognise the reports.
CString CKXMSMTPConnection::FormatMailFrom(const CString& address, int notifyFlags, bool returnFull,
                                           CString& envelopeId) {
    CString line;
    if (notifyFlags == -1) {
        line.Format("MAIL FROM:<%s>\r\n", address);
        return line;
    }
    if (envelopeId.IsEmpty())
        envelopeId = MakeEnvelopeId();
    line.Format(returnFull ? "MAIL FROM:<%s> RET=FULL ENVID=%s\r\n" : "MAIL FROM:<%s> RET=HDRS ENVID=%s\r\n",
                address, envelopeId);
    return line;
}

// Names one recipient to the server. An address that could break out of the command is reported
// without being sent.
void CKXMSMTPConnection::SendRcptTo(int notifyFlags, const CSmtpAddress& recipient) {
    m_bSmtpFailed = false;
    if (!IsSafeEnvelopeAddress(recipient.m_sAddress) || !recipient.IsSafe())
        return ReportSmtpError(SMTP_ERR_RCPT_TO, SMTP_FACILITY_ITF, CString());
    CString line;
    if (notifyFlags == -1) {
        line.Format("RCPT TO:<%s>\r\n", recipient.m_sAddress);
    } else {
        CString notify;
        static constexpr const char* kNotify[] = {"SUCCESS", "FAILURE", "DELAY"};
        // Bit 0 is SUCCESS, bit 1 FAILURE, bit 2 DELAY: flags of 5 give "SUCCESS,DELAY".
        for (int bit = 0; bit < 3; ++bit) {
            if (notifyFlags & (1 << bit)) {
                if (!notify.IsEmpty())
                    notify += ",";
                notify += kNotify[bit];
            }
        }
        // No bit set asks for no reports at all. That has to be said with NEVER, which may not be
        // combined with the other words.
        if (notify.IsEmpty())
            notify = "NEVER";
        line.Format("RCPT TO:<%s> NOTIFY=%s\r\n", recipient.m_sAddress, notify);
    }
    if (!SendLine(line))
        return;
    // 251 means that the server will forward the mail to the recipient, so it counts as accepted
    // too.
    if (!ReadCommandResponseEither(250, 251))
        ReportSmtpError(SMTP_ERR_RCPT_TO, SMTP_FACILITY_ITF, m_sLastCommandResponse);
}

// Sends a part and everything below it, depth first: header, body, each child by the same method,
// then the footer. The root's header is left out.
void CKXMSMTPConnection::SendBodyPart(CSmtpBodyPart* part, bool isRoot) {
    m_bSmtpFailed = false;
    std::unique_ptr<char[]> bytes;
    int length = 0;
    if (!isRoot) {
        if (!part->GetHeader(bytes, length))
            return ReportSmtpError(SMTP_ERR_PART_HEADER, SMTP_FACILITY_ITF, CString());
        if (!SendBytes(bytes.get(), length))
            return;
    }
    if (!part->GetBody(true, bytes, length))
        return ReportSmtpError(SMTP_ERR_PART_BODY, SMTP_FACILITY_ITF, m_sLastCommandResponse);
    if (!SendBytes(bytes.get(), length))
        return;
    for (int i = 0; i < part->GetChildCount(); ++i)
        SendBodyPart(part->GetChild(i), false);
    // Only a part that has children needs a footer to close them off.
    if (part->GetChildCount() > 0) {
        if (!part->GetFooter(bytes, length))
            return ReportSmtpError(SMTP_ERR_PART_FOOTER, SMTP_FACILITY_ITF, m_sLastCommandResponse);
        SendBytes(bytes.get(), length);
    }
}

// ---------------------------------------------------------------------------------------------

bool CKXMSMTPConnection::ReadCommandResponse(int code) {
    // False covers both a reply with another code and no usable reply at all; m_eReadEnd tells
    // KindOf which it was.
    return ReadResponse() && m_nLastCommandResponseCode == code;
}

bool CKXMSMTPConnection::ReadCommandResponseEither(int code1, int code2) {
    return ReadResponse() && (m_nLastCommandResponseCode == code1 || m_nLastCommandResponseCode == code2);
}

// Returns true once a whole reply is in m_sLastCommandResponse and its code in
// m_nLastCommandResponseCode, whatever the code says. Otherwise it reads more bytes and tries
// again, until a reply is complete, the reader overflows, the wait runs out or the connection
// ends.
bool CKXMSMTPConnection::ReadResponse() {
    m_bSmtpFailed = false;
    m_eReadEnd = ReadEnd::Reply;
    char buffer[4096];
    for (;;) {
        CString text;
        int code = 0;
        // Tried before waiting on the socket: one read can bring several replies, and waiting
        // while one is already held could last until the time-out.
        if (m_Reader.TakeReply(text, code)) {
            m_sLastCommandResponse = text;
            m_nLastCommandResponseCode = code;
            return true;
        }
        // A reply that outgrew the reader is neither late nor cut off, so ReadEnd::Reply lets
        // KindOf judge it by the command's code.
        if (m_Reader.Overflowed())
            return ReadFailed(ReadEnd::Reply);
        try {
            if (!IsReadable(m_dwTimeout))
                return ReadFailed(ReadEnd::TimedOut);
            int received = ReceiveData(buffer, sizeof buffer - 1);
            // Below zero: TLS records came in but no data before the time-out.
            if (received < 0)
                return ReadFailed(ReadEnd::TimedOut);
            // Zero is a closed connection, or a TLS failure that ReceiveData has already reported.
            if (received == 0)
                return ReadFailed(ReadEnd::Closed);
            m_Reader.Append(buffer, static_cast<size_t>(received));
        } catch (CWSocketException& error) {
            ReadFailed(ReadEnd::Closed);
            // Reported here, ahead of the caller's own report, so m_Failure keeps the socket error
            // and not the code of the waiting command.
            ReportSmtpError(error.m_nError, SMTP_FACILITY_WIN32, CString());
            return false;
        }
    }
}

// Always returns false, so that ReadResponse can end with it in one statement.
bool CKXMSMTPConnection::ReadFailed(ReadEnd end) {
    // What came of the reply is kept for the caller's report; it starts nothing later.
    m_sLastCommandResponse = m_Reader.Pending().Left(kKeptOverflow);
    // Emptied only after the pending text has been copied out above.
    m_Reader.Clear();
    m_eReadEnd = end;
    // Whatever the server says after this would answer a command of the past.
    m_bBroken = true;
    return false;
}

// Ends the connection, politely if asked and still possible. It may be called when nothing is
// connected; it then only closes the sockets and empties the reader.
void CKXMSMTPConnection::Disconnect(bool sendQuit) {
    m_bSmtpFailed = false;
    // A failure around QUIT is held here and reported last, when the sockets are closed and the
    // object is already disconnected.
    LONG recorded = 0;
    if (m_bConnected) {
        // A connection that broke or ran out of time has nothing more to say: waiting for a
        // reply to QUIT would only hold the caller longer.
        if (sendQuit && !m_bBroken && !m_Socket.IsPastDeadline()) {
            try {
                // A TLS send that fails reports itself and returns 0, so the comparison with 6
                // keeps it from being recorded a second time.
                if (SendData("QUIT\r\n", 6) == 6 && !ReadCommandResponse(221))
                    recorded = MakeStatus(SMTP_ERR_QUIT, SMTP_FACILITY_ITF);
            } catch (CWSocketException& error) {
                recorded = MakeStatus(error.m_nError, SMTP_FACILITY_WIN32);
            }
        }
        m_bConnected = false;
    }
    CloseSockets();
    m_Reader.Clear();
    if (recorded != 0)
        ReportSmtpStatus(recorded, m_sLastCommandResponse);
}

// ---------------------------------------------------------------------------------------------

bool CKXMSMTPConnection::SendLine(const CString& text) {
    return SendBytes(text.GetString(), text.GetLength());
}

// True only if every byte was taken. A socket error marks the connection broken, so that
// Disconnect leaves out QUIT.
bool CKXMSMTPConnection::SendBytes(const char* bytes, int length) {
    // Nothing to send is success; empty bodies and the last, possibly empty, buffer of a text file
    // rely on it.
    if (length <= 0)
        return true;
    try {
        return SendData(bytes, length) == length;
    } catch (CWSocketException& error) {
        m_bBroken = true;
        ReportSmtpError(error.m_nError, SMTP_FACILITY_WIN32, CString());
        return false;
    }
}

// Returns the count sent. The plain socket signals errors by throwing, the TLS side by a report
// and a return of 0, so a caller has to deal with both.
int CKXMSMTPConnection::SendData(const char* bytes, int length) {
    m_bSmtpFailed = false;
    if (!m_bSSL || !m_pTlsSocket)
        return m_Socket.Send(bytes, length, 0);
    int sent = m_pTlsSocket->Send(bytes, length);
    if (sent < 1) {
        ReportSmtpError(SMTP_ERR_TLS_SEND, SMTP_FACILITY_ITF, GetOpenSSLErrorText());
        return 0;
    }
    return sent;
}

// Above zero is the count of bytes read, below zero means that TLS needs more records before it
// has data, and 0 means the end or a failure. ReadResponse treats the three differently.
int CKXMSMTPConnection::ReceiveData(char* buffer, int length) {
    m_bSmtpFailed = false;
    if (!m_bSSL || !m_pTlsSocket)
        return m_Socket.Receive(buffer, length, 0);
    int received = m_pTlsSocket->Receive(buffer, length);
    if (received > 0)
        return received;
    SSL* ssl = m_pTlsSocket->GetSSL();
    // SSL_get_error needs the result of the read just made, and no other OpenSSL call may come
    // between the two.
    if (ssl && g_OpenSSL.SSL_get_error(ssl, received) == SSL_ERROR_WANT_READ)
        return received;
    ReportSmtpError(SMTP_ERR_TLS_RECEIVE, SMTP_FACILITY_ITF, GetOpenSSLErrorText());
    return 0;
}

bool CKXMSMTPConnection::IsReadable(DWORD timeoutMs) {
    // OpenSSL may already hold data that the TCP socket no longer shows as waiting, so under TLS
    // the TLS socket has to be asked.
    if (m_bSSL && m_pTlsSocket)
        return m_pTlsSocket->IsReadable(timeoutMs);
    return m_Socket.IsReadable(timeoutMs);
}

// Closes TLS first, while the TCP socket beneath it is still open. The TLS object itself stays, so
// a switch to clear text also has to reset m_pTlsSocket.
void CKXMSMTPConnection::CloseSockets() {
    if (m_pTlsSocket)
        m_pTlsSocket->Close();
    m_Socket.Close();
}

// Joins the queued OpenSSL errors, one to a line, and empties the queue; a second call returns
// nothing until new errors arise.
CString CKXMSMTPConnection::GetOpenSSLErrorText() {
    CString text;
    if (!g_bOpenSSLReady)
        return text;
    // 256 bytes is the least that ERR_error_string may be given, as it is not told the size.
    char buffer[256];
    for (unsigned long code = g_OpenSSL.ERR_get_error(); code != 0; code = g_OpenSSL.ERR_get_error()) {
        text += g_OpenSSL.ERR_error_string(code, buffer);
        text += "\r\n";
    }
    return text;
}
