#pragma once
// The SMTP client's TCP socket: IPv4, reaching its server directly or through a SOCKS4, SOCKS5 or
// HTTP proxy. Every failure throws CWSocketException with a Windows Sockets number. Every wait
// (connecting, proxy replies, sending, receiving) ends after the time-out, with WSAETIMEDOUT, and
// never goes past the deadline when one is set.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <chrono>
#include <optional>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;

class CSmtpSocket {
public:
    static constexpr DWORD kDefaultTimeout = 60000;

    CSmtpSocket() = default;
    virtual ~CSmtpSocket();
    CSmtpSocket(const CSmtpSocket&) = delete;
    CSmtpSocket& operator=(const CSmtpSocket&) = delete;

    // An AF_INET socket, stream unless datagram is set.
    void Create(BOOL datagram = FALSE);
    // address nullptr or empty: any address. An address that cannot be resolved throws WSAEINVAL.
    void Bind(UINT port, LPCTSTR address = nullptr);
    // The longest wait of every later call, in milliseconds (a proxy connect sets its own).
    void SetTimeout(DWORD timeoutMs) { m_dwTimeout = timeoutMs; }
    DWORD GetTimeout() const { return m_dwTimeout; }
    // The end of the whole conversation: a server that answers each wait just in time must not
    // hold its caller for ever. Kept across Create and Close.
    void SetDeadline(std::chrono::steady_clock::time_point deadline) { m_deadline = deadline; }
    void ClearDeadline() { m_deadline.reset(); }
    bool IsPastDeadline() const { return m_deadline && std::chrono::steady_clock::now() >= *m_deadline; }
    void Connect(LPCTSTR host, UINT port);

    // Sends all of the bytes, continuing short sends; returns length.
    int Send(const void* bytes, int length, int flags = 0);
    // One read; 0 when the peer closed. Waits up to the time-out for data to arrive.
    int Receive(void* buffer, int length, int flags = 0);
    // True when data (or the peer's close) is waiting within timeoutMs.
    BOOL IsReadable(DWORD timeoutMs);
    // True when a send can go out within timeoutMs.
    BOOL IsWritable(DWORD timeoutMs);
    void Close();

    // Each connects to the proxy and asks it for host:port; on any failure the socket is closed
    // and the error thrown. timeoutMs bounds every wait of the handshake.
    void ConnectViaSocks4(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort, DWORD timeoutMs);
    void ConnectViaSocks5(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort, LPCTSTR user,
                          LPCTSTR password, DWORD timeoutMs, BOOL udp = FALSE);
    void ConnectViaHttpProxy(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort, CString& proxyReply,
                             LPCTSTR user, LPCTSTR password, DWORD timeoutMs, LPCTSTR userAgent = nullptr);

    SOCKET GetHandle() const { return m_hSocket; }

private:
    // Waits up to timeoutMs, and no later than the deadline, for the events; false when the time passed.
    bool WaitFor(short events, DWORD timeoutMs);
    void ReadExactly(void* buffer, int length, DWORD timeoutMs);
    void Socks4Handshake(LPCTSTR host, UINT port, DWORD timeoutMs);
    void Socks5Handshake(LPCTSTR host, UINT port, LPCTSTR user, LPCTSTR password, DWORD timeoutMs, BOOL udp);
    void HttpProxyHandshake(LPCTSTR host, UINT port, CString& proxyReply, LPCTSTR user, LPCTSTR password,
                            DWORD timeoutMs, LPCTSTR userAgent);

    SOCKET m_hSocket = INVALID_SOCKET;
    DWORD m_dwTimeout = kDefaultTimeout;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
};
