/*
 * Runs a TLS session on a borrowed socket by repeating each OpenSSL call until it succeeds, fails
 * for good or the wait runs out. Create comes first and ties session and socket together; a
 * connect operation or StartTls then goes through Handshake, and Send and Receive carry the data.
 * All three loops ask SSL_get_error which way to wait, since a TLS read may need the socket
 * writable and a write may need it readable. Close undoes Create, so another connection starts
 * with a new Create.
 */
#include "email/lib/TlsSocket.h"

#include "email/lib/OpenSSLBinding.h"
#include "email/lib/SigPipeBlock.h"
#include "email/lib/TlsContext.h"

#include <arpa/inet.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Clamped because DWORD is unsigned: a deadline that passed 5 ms ago gives 0 instead of wrapping
// to 4294967291.
DWORD MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

bool IsAddressLiteral(const char* host) {
    unsigned char address[16];
    return inet_pton(AF_INET, host, address) == 1 || inet_pton(AF_INET6, host, address) == 1;
}

} // namespace

CTlsSocket::~CTlsSocket() {
    Close();
}

bool CTlsSocket::Create(CTlsContext& context, CSmtpSocket& socket) {
    if (!context.Get())
        return false;
    SSL* session = g_OpenSSL.SSL_new(context);
    if (!session)
        return false;
    // From here m_session owns the session, so the failure path below frees it through Close.
    m_session.Attach(session);
    if (g_OpenSSL.SSL_set_fd(session, socket.GetHandle()) != 1) {
        m_session.Close();
        return false;
    }
    // Only borrowed: the socket must outlive this object or the call of Close, which still uses
    // the pointer.
    m_pSocket = &socket;
    return true;
}

// Needs a successful Create, which sets m_pSocket. A failed TCP connect leaves as the socket's
// exception, so false speaks of the handshake alone.
bool CTlsSocket::Connect(LPCTSTR host, UINT port) {
    m_pSocket->Connect(host, port);
    return Handshake(host);
}

bool CTlsSocket::ConnectViaSocks4(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort, DWORD timeoutMs) {
    m_pSocket->ConnectViaSocks4(host, port, proxy, proxyPort, timeoutMs);
    return Handshake(host);
}

bool CTlsSocket::ConnectViaSocks5(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort, LPCTSTR user,
                                  LPCTSTR password, DWORD timeoutMs, BOOL udp) {
    m_pSocket->ConnectViaSocks5(host, port, proxy, proxyPort, user, password, timeoutMs, udp);
    return Handshake(host);
}

bool CTlsSocket::ConnectViaHttpProxy(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort,
                                     CString& proxyReply, LPCTSTR user, LPCTSTR password, DWORD timeoutMs,
                                     LPCTSTR userAgent) {
    m_pSocket->ConnectViaHttpProxy(host, port, proxy, proxyPort, proxyReply, user, password, timeoutMs,
                                   userAgent);
    return Handshake(host);
}

bool CTlsSocket::StartTls(LPCTSTR host) {
    return Handshake(host);
}

bool CTlsSocket::Handshake(LPCTSTR host) {
    m_strFailure.Empty();
    m_bTimedOut = false;
    SSL* ssl = m_session.Get();
    if (!ssl || !m_pSocket)
        return false;
    if (!host || !*host) {
        m_strFailure = "No server name to check the certificate against";
        return false;
    }
    // The certificate must name the server asked for; an address literal is checked as an
    // address and, as the standard says, not sent as the server name.
    X509_VERIFY_PARAM* check = g_OpenSSL.SSL_get0_param(ssl);
    if (IsAddressLiteral(host)) {
        if (g_OpenSSL.X509_VERIFY_PARAM_set1_ip_asc(check, host) != 1)
            return false;
    } else {
        // Length 0 lets OpenSSL measure the zero-terminated name itself.
        if (g_OpenSSL.X509_VERIFY_PARAM_set1_host(check, host, 0) != 1)
            return false;
        g_OpenSSL.SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                           const_cast<char*>(host));
    }

    // One deadline covers all rounds of the handshake: with a time-out of 30 s, a first wait of 20
    // s leaves 10 s for the rest.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_pSocket->GetTimeout());
    CSigPipeBlock noSigPipe;
    for (;;) {
        int result = g_OpenSSL.SSL_connect(ssl);
        if (result == 1)
            return true;
        int error = g_OpenSSL.SSL_get_error(ssl, result);
        bool ready = false;
        if (error == SSL_ERROR_WANT_READ)
            ready = m_pSocket->IsReadable(MillisecondsLeft(deadline));
        else if (error == SSL_ERROR_WANT_WRITE)
            ready = m_pSocket->IsWritable(MillisecondsLeft(deadline));
        else {
            // A handshake that broke for another reason, such as a dropped connection, leaves
            // X509_V_OK here and the failure text empty.
            long verify = g_OpenSSL.SSL_get_verify_result(ssl);
            if (verify != X509_V_OK)
                m_strFailure = g_OpenSSL.X509_verify_cert_error_string(verify);
            return false;
        }
        if (!ready) {
            m_strFailure = "The server did not complete the TLS handshake in time";
            m_bTimedOut = true;
            return false;
        }
    }
}

// Each wait gets the full time-out anew, so a long send may go on for as long as the peer keeps
// taking data, while Receive has one deadline for the whole call.
int CTlsSocket::Send(const void* bytes, int length) {
    SSL* ssl = m_session.Get();
    if (!ssl)
        return -1;
    CSigPipeBlock noSigPipe;
    const auto* next = static_cast<const char*>(bytes);
    int left = length;
    while (left > 0) {
        int written = g_OpenSSL.SSL_write(ssl, next, left);
        if (written > 0) {
            next += written;
            left -= written;
            continue;
        }
        // A write that must wait is repeated with the same bytes, as OpenSSL requires.
        int error = g_OpenSSL.SSL_get_error(ssl, written);
        bool ready = false;
        if (error == SSL_ERROR_WANT_WRITE)
            ready = m_pSocket->IsWritable(m_pSocket->GetTimeout());
        else if (error == SSL_ERROR_WANT_READ)
            ready = m_pSocket->IsReadable(m_pSocket->GetTimeout());
        // An error other than the two waits also leaves ready false, so it ends the call like a
        // time-out. No further SSL call follows, and the caller can still pass the result to
        // SSL_get_error.
        if (!ready)
            return written;
    }
    return length;
}

int CTlsSocket::Receive(void* buffer, int length) {
    SSL* ssl = m_session.Get();
    if (!ssl)
        return -1;
    CSigPipeBlock noSigPipe;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_pSocket->GetTimeout());
    for (;;) {
        int received = g_OpenSSL.SSL_read(ssl, buffer, length);
        if (received > 0)
            return received;
        // Records without data (a TLS 1.3 ticket) are taken in and the wait goes on, up to the
        // time-out; then SSL_get_error still says SSL_ERROR_WANT_READ.
        int error = g_OpenSSL.SSL_get_error(ssl, received);
        bool ready = false;
        if (error == SSL_ERROR_WANT_READ)
            ready = m_pSocket->IsReadable(MillisecondsLeft(deadline));
        else if (error == SSL_ERROR_WANT_WRITE)
            ready = m_pSocket->IsWritable(MillisecondsLeft(deadline));
        if (!ready)
            return received;
    }
}

BOOL CTlsSocket::IsReadable(DWORD timeoutMs) {
    // Bytes OpenSSL has already decrypted are gone from the socket, so waiting on the socket alone
    // could time out with data at hand.
    if (m_session.Get() && g_OpenSSL.SSL_pending(m_session) > 0)
        return TRUE;
    return m_pSocket ? m_pSocket->IsReadable(timeoutMs) : FALSE;
}

// The session goes first because its goodbye is written through the socket's handle. With the
// pointer cleared, a second call, such as the destructor's, does nothing.
void CTlsSocket::Close() {
    m_session.Close();
    if (m_pSocket) {
        m_pSocket->Close();
        m_pSocket = nullptr;
    }
}
