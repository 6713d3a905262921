#pragma once
// TLS over a CSmtpSocket the caller owns. The connect operations build the TCP path (directly or
// through a proxy) and then run the handshake; StartTls runs it on a socket that is already
// connected (SMTP's STARTTLS). The handshake, reads and writes wait no longer than the socket's
// time-out. The server's certificate must chain to a trusted CA and name the host asked for
// (the SMTP server's own name, also when a proxy carries the connection).
#include "email/lib/SmtpSocket.h"
#include "email/lib/TlsSession.h"

class CTlsContext;

class CTlsSocket {
public:
    CTlsSocket() = default;
    virtual ~CTlsSocket();
    CTlsSocket(const CTlsSocket&) = delete;
    CTlsSocket& operator=(const CTlsSocket&) = delete;

    // A session from the context on the socket (connected or not yet); false when OpenSSL cannot
    // make one.
    bool Create(CTlsContext& context, CSmtpSocket& socket);

    // The socket's operation (which throws CWSocketException) and then the handshake: false when
    // the handshake fails, the peer is not trusted or the time-out passes.
    bool Connect(LPCTSTR host, UINT port);
    bool ConnectViaSocks4(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort, DWORD timeoutMs);
    bool ConnectViaSocks5(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort, LPCTSTR user,
                          LPCTSTR password, DWORD timeoutMs, BOOL udp = FALSE);
    bool ConnectViaHttpProxy(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort, CString& proxyReply,
                             LPCTSTR user, LPCTSTR password, DWORD timeoutMs, LPCTSTR userAgent = nullptr);
    // The handshake alone, on the connected socket; host is the name the certificate must carry.
    bool StartTls(LPCTSTR host);

    // Writes all of the bytes: length, or SSL_write's failing result (<= 0; see GetSSL), also when
    // the time-out passes.
    int Send(const void* bytes, int length);
    // SSL_read's result: the count read, or <= 0 (SSL_ERROR_WANT_READ when nothing came in time).
    int Receive(void* buffer, int length);
    // True at once when OpenSSL holds decrypted data, else the socket's wait.
    BOOL IsReadable(DWORD timeoutMs);
    // Closes the session, then the socket, and forgets the socket.
    void Close();

    SSL* GetSSL() const { return m_session.Get(); }
    // Why the last handshake failed, beyond OpenSSL's error queue: the certificate check's text
    // ("certificate has expired", "hostname mismatch", ...) or the time-out; empty otherwise.
    const CString& GetFailureText() const { return m_strFailure; }
    // The last handshake failed because the server took too long.
    bool HandshakeTimedOut() const { return m_bTimedOut; }

private:
    bool Handshake(LPCTSTR host);

    CTlsSession m_session;
    CSmtpSocket* m_pSocket = nullptr;
    CString m_strFailure;
    bool m_bTimedOut = false;
};
