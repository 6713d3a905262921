/*
 * Makes a non-blocking IPv4 socket behave like a blocking one with time limits. Create must come
 * first; then Connect reaches the server directly, or a ConnectVia call connects to the proxy and
 * runs its handshake over the same handle. Socket calls that would block go through WaitFor, which
 * applies both the given time-out and the optional deadline. Errors become Windows Sockets numbers
 * and are thrown. After a failed ConnectVia call the handle is closed, and Create is needed before
 * another attempt.
 */
#include "email/lib/SmtpSocket.h"

#include "Platform/Afx/WhileWaiting.h"
#include "Platform/Win/Registry.h"
#include "Platform/Win/SocketErrors.h"
#include "email/lib/SmtpCoding.h"
#include "email/lib/WSocketException.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void RaiseErrno(int errnoValue) {
    RaiseSocketError(WsaErrorFromErrno(errnoValue));
}

// A dotted IPv4 address as it is, else the first IPv4 address the resolver gives.
bool Resolve(LPCTSTR host, in_addr& address, DWORD& error) {
    if (inet_pton(AF_INET, host, &address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int result = getaddrinfo(host, nullptr, &hints, &found);
    if (result != 0 || !found) {
        error = WsaErrorFromResolver(result);
        return false;
    }
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

in_addr ResolveOrRaise(LPCTSTR host) {
    in_addr address{};
    DWORD error = 0;
    if (!Resolve(host ? host : "", address, error))
        RaiseSocketError(error);
    return address;
}

// High byte first, as the SOCKS requests want it: port 587 becomes 2, 75, because 2 * 256 + 75 =
// 587.
void PutPort(std::vector<unsigned char>& bytes, UINT port) {
    bytes.push_back(static_cast<unsigned char>((port >> 8) & 0xFF));
    bytes.push_back(static_cast<unsigned char>(port & 0xFF));
}

void PutAddress(std::vector<unsigned char>& bytes, const in_addr& address) {
    const auto* raw = reinterpret_cast<const unsigned char*>(&address.s_addr);
    bytes.insert(bytes.end(), raw, raw + 4);
}

} // namespace

// The earlier of the two limits wins: with a time-out of 60000 ms and a deadline 5 s away, the
// wait ends after 5 s. The time left is counted from that fixed end, so interrupted polls do not
// lengthen it.
bool CSmtpSocket::WaitFor(short events, DWORD timeoutMs) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (m_deadline && *m_deadline < deadline)
        deadline = *m_deadline;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        int ready = afx::PollOneSlice(m_hSocket, events, left);
        if (ready > 0)
            return true;
        // Nothing ready in the last slice ends the wait; with more than kWaitSliceMs left, only a
        // slice has passed and polling goes on.
        if (ready == 0 && left <= afx::kWaitSliceMs)
            return false;
        if (ready == 0)
            continue;
        if (errno != EINTR)
            RaiseErrno(errno);
    }
}

CSmtpSocket::~CSmtpSocket() {
    Close();
}

void CSmtpSocket::Create(BOOL datagram) {
    Close();
    // Non-blocking underneath, so that every wait below can end at the time-out.
    m_hSocket = socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_hSocket == INVALID_SOCKET)
        RaiseErrno(errno);
}

void CSmtpSocket::Bind(UINT port, LPCTSTR address) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address && *address) {
        DWORD unused = 0;
        if (!Resolve(address, local.sin_addr, unused))
            RaiseSocketError(WSAEINVAL);
    }
    if (bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        RaiseErrno(errno);
}

void CSmtpSocket::Connect(LPCTSTR host, UINT port) {
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr = ResolveOrRaise(host);
    if (connect(m_hSocket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0)
        return;
    if (errno != EINPROGRESS)
        RaiseErrno(errno);
    if (!WaitFor(POLLOUT, m_dwTimeout))
        RaiseSocketError(WSAETIMEDOUT);
    int error = 0;
    socklen_t size = sizeof error;
    // Writable means only that the attempt has ended, well or badly; SO_ERROR tells which, and
    // without it a refused connection would look established.
    if (getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        RaiseErrno(errno);
    if (error != 0)
        RaiseErrno(error);
}

int CSmtpSocket::Send(const void* bytes, int length, int flags) {
    const auto* next = static_cast<const char*>(bytes);
    int left = length;
    while (left > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; otherwise SIGPIPE would by
        // default end the process.
        ssize_t sent = send(m_hSocket, next, static_cast<size_t>(left), flags | MSG_NOSIGNAL);
        if (sent > 0) {
            next += sent;
            left -= static_cast<int>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The send buffer is full. Each such wait gets the full time-out again, so a long
            // message may take longer than m_dwTimeout in all; only the deadline bounds the whole.
            if (!WaitFor(POLLOUT, m_dwTimeout))
                RaiseSocketError(WSAETIMEDOUT);
            continue;
        }
        RaiseErrno(sent < 0 ? errno : EPIPE);
    }
    return length;
}

int CSmtpSocket::Receive(void* buffer, int length, int flags) {
    for (;;) {
        ssize_t received = recv(m_hSocket, buffer, static_cast<size_t>(length), flags);
        if (received >= 0)
            return static_cast<int>(received);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseErrno(errno);
        if (!WaitFor(POLLIN, m_dwTimeout))
            RaiseSocketError(WSAETIMEDOUT);
    }
}

BOOL CSmtpSocket::IsReadable(DWORD timeoutMs) {
    return WaitFor(POLLIN, timeoutMs) ? TRUE : FALSE;
}

BOOL CSmtpSocket::IsWritable(DWORD timeoutMs) {
    return WaitFor(POLLOUT, timeoutMs) ? TRUE : FALSE;
}

void CSmtpSocket::Close() {
    if (m_hSocket != INVALID_SOCKET) {
        ::close(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
}

// Loops because a stream may deliver a reply in pieces: of 8 bytes, 3 may come first and 5 later.
// timeoutMs applies to each wait, not to the whole read.
void CSmtpSocket::ReadExactly(void* buffer, int length, DWORD timeoutMs) {
    auto* next = static_cast<char*>(buffer);
    while (length > 0) {
        if (!IsReadable(timeoutMs))
            RaiseSocketError(WSAETIMEDOUT);
        ssize_t received = recv(m_hSocket, next, static_cast<size_t>(length), 0);
        if (received < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (received < 0)
            RaiseErrno(errno);
        // The proxy hung up before its reply was complete.
        if (received == 0)
            RaiseSocketError(WSAECONNRESET);
        next += received;
        length -= static_cast<int>(received);
    }
}

void CSmtpSocket::ConnectViaSocks4(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort, DWORD timeoutMs) {
    try {
        // Set before Connect, because Connect and Send take their limit from the member while
        // ReadExactly gets it as an argument. It stays in force after the handshake.
        m_dwTimeout = timeoutMs;
        Connect(proxy, proxyPort);
        Socks4Handshake(host, port, timeoutMs);
    } catch (CWSocketException&) {
        Close();
        throw;
    }
}

void CSmtpSocket::Socks4Handshake(LPCTSTR host, UINT port, DWORD timeoutMs) {
    // Version 4, command 1 (connect), port, address, then a zero-terminated user id. For port 25
    // that is 4, 1, 0, 25, four address bytes and 0: nine in all.
    std::vector<unsigned char> request = {4, 1};
    PutPort(request, port);
    // This request carries only an IPv4 address, so the name is resolved here, not by the proxy.
    PutAddress(request, ResolveOrRaise(host));
    request.push_back(0); // an empty user id
    Send(request.data(), static_cast<int>(request.size()));
    unsigned char reply[8];
    ReadExactly(reply, sizeof reply, timeoutMs);
    // A granted request is answered by 0 and 90. The other six bytes are unused, but had to be
    // read so that they do not end up in the SMTP stream.
    if (reply[0] != 0 || reply[1] != 90)
        RaiseSocketError(ERROR_BAD_NET_RESP);
}

void CSmtpSocket::ConnectViaSocks5(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort, LPCTSTR user,
                                   LPCTSTR password, DWORD timeoutMs, BOOL udp) {
    try {
        m_dwTimeout = timeoutMs;
        Connect(proxy, proxyPort);
        Socks5Handshake(host, port, user, password, timeoutMs, udp);
    } catch (CWSocketException&) {
        Close();
        throw;
    }
}

void CSmtpSocket::Socks5Handshake(LPCTSTR host, UINT port, LPCTSTR user, LPCTSTR password, DWORD timeoutMs,
                                  BOOL udp) {
    const bool withLogin = user != nullptr;
    // Version 5, the number of methods, then the methods: 0 is no login, 2 is user name and
    // password.
    std::vector<unsigned char> offer =
        withLogin ? std::vector<unsigned char>{5, 2, 0, 2} : std::vector<unsigned char>{5, 1, 0};
    Send(offer.data(), static_cast<int>(offer.size()));
    unsigned char chosen[2];
    ReadExactly(chosen, sizeof chosen, timeoutMs);
    // The proxy must pick a method that was offered. Choice 2 without a user is refused here, so
    // user is never null in the login below.
    if (!(chosen[1] == 0 || (withLogin && chosen[1] == 2)))
        RaiseSocketError(WSAECONNREFUSED);

    if (chosen[1] == 2) {
        const size_t userLength = std::strlen(user);
        const size_t passwordLength = password ? std::strlen(password) : 0;
        // Each length goes out as one byte. User "bob" with password "xy" gives 1, 3, b, o, b, 2,
        // x, y.
        if (userLength > 255 || passwordLength > 255)
            RaiseSocketError(ERROR_INVALID_PARAMETER);
        std::vector<unsigned char> login = {1, static_cast<unsigned char>(userLength)};
        login.insert(login.end(), user, user + userLength);
        login.push_back(static_cast<unsigned char>(passwordLength));
        if (password)
            login.insert(login.end(), password, password + passwordLength);
        Send(login.data(), static_cast<int>(login.size()));
        unsigned char status[2];
        ReadExactly(status, sizeof status, timeoutMs);
        if (status[1] != 0)
            RaiseSocketError(ERROR_ACCESS_DENIED);
    }

    std::vector<unsigned char> request;
    in_addr dotted{};
    // A dotted address goes as address type 1; anything else goes as a name, type 3, which the
    // proxy resolves, so no lookup happens on this computer.
    if (inet_pton(AF_INET, host, &dotted) == 1) {
        request = {5, 1, 0, 1};
        PutAddress(request, dotted);
    } else {
        const size_t hostLength = std::strlen(host);
        if (hostLength > 255)
            RaiseSocketError(ERROR_INVALID_PARAMETER);
        request = {5, static_cast<unsigned char>(udp ? 3 : 1), 0, 3, static_cast<unsigned char>(hostLength)};
        request.insert(request.end(), host, host + hostLength);
    }
    PutPort(request, port);
    Send(request.data(), static_cast<int>(request.size()));

    // The longest reply: 4 fixed bytes, 1 for the length, a name of 255 and 2 for the port make
    // 262.
    unsigned char reply[262];
    ReadExactly(reply, 4, timeoutMs);
    int length = 0;
    if (reply[3] == 1) {
        length = 10;
    } else if (reply[3] == 3) {
        ReadExactly(reply + 4, 1, timeoutMs);
        length = 7 + reply[4];
    } else {
        // Other address types, such as IPv6 (4), are refused: the length of the rest is worked out
        // only for types 1 and 3.
        RaiseSocketError(ERROR_INVALID_PARAMETER);
    }
    // A name's length byte has been read already, so a 12-byte name gives length 19 and leaves 14
    // to read. These bytes are unused but must be taken, or they would be read as the start of the
    // SMTP greeting.
    const int have = reply[3] == 3 ? 5 : 4;
    ReadExactly(reply + have, length - have, timeoutMs);
    if (reply[1] != 0)
        RaiseSocketError(ERROR_BAD_NET_RESP);
}

void CSmtpSocket::ConnectViaHttpProxy(LPCTSTR host, UINT port, LPCTSTR proxy, UINT proxyPort,
                                      CString& proxyReply, LPCTSTR user, LPCTSTR password, DWORD timeoutMs,
                                      LPCTSTR userAgent) {
    try {
        m_dwTimeout = timeoutMs;
        Connect(proxy, proxyPort);
        HttpProxyHandshake(host, port, proxyReply, user, password, timeoutMs, userAgent);
    } catch (CWSocketException&) {
        Close();
        throw;
    }
}

void CSmtpSocket::HttpProxyHandshake(LPCTSTR host, UINT port, CString& proxyReply, LPCTSTR user,
                                     LPCTSTR password, DWORD timeoutMs, LPCTSTR userAgent) {
    CString request;
    request.Format("CONNECT %s:%d HTTP/1.0\r\n", host, static_cast<int>(port));
    if (user) {
        CString credentials;
        credentials.Format("%s:%s", user, password ? password : "");
        request += "Proxy-authorization: Basic " +
                   EncodeBase64Text(std::string_view(credentials.GetString(), credentials.GetLength())) +
                   "\r\n";
    }
    if (userAgent) {
        CString agent;
        agent.Format("User-Agent: %s\r\n", userAgent);
        request += agent;
    }
    request += "\r\n";
    Send(request.GetString(), request.GetLength());

    // Byte by byte, so that nothing after the proxy's header (the SMTP greeting) is taken.
    constexpr size_t kLongestReply = 65536;
    std::string reply;
    while (reply.size() < 4 || reply.compare(reply.size() - 4, 4, "\r\n\r\n") != 0) {
        if (reply.size() >= kLongestReply)
            RaiseSocketError(ERROR_BAD_NET_RESP);
        char byte = 0;
        ReadExactly(&byte, 1, timeoutMs);
        reply += byte;
    }
    // Stored before the status check, so the caller has the proxy's text even when the request is
    // refused.
    proxyReply = CString(reply.c_str(), static_cast<int>(reply.size()));
    const size_t blank = reply.find(' ');
    // The number after the first blank is the status: "HTTP/1.0 200 OK" yields 200 and passes,
    // while a 407 raises.
    if (blank != std::string::npos && std::atoi(reply.c_str() + blank + 1) != 200)
        RaiseSocketError(ERROR_CONNECTION_REFUSED);
}
