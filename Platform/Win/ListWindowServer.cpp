#include "Platform/Win/ListWindowServer.h"

#include "Platform/Win/NamedMutex.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {
using SteadyClock = std::chrono::steady_clock;

// Operation byte, value (4 bytes), text length (4 bytes); the text follows.
constexpr size_t kHeaderSize = 9;
// A few bytes past the limit are kept, so that the cut can end on a whole character.
constexpr size_t kKeptText = kListWindowMaxText + 3;
// A peer that stops half-way through a message must not hold the other side for ever.
constexpr int kIoTimeoutSeconds = 10;
// More connections wait in the listen queue until one of these closes.
constexpr size_t kMaxConnections = 64;

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t done = send(fd, bytes, size, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t done = recv(fd, bytes, size, 0);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// value (4 bytes), text length (4 bytes), text; a call puts its operation byte first.
std::string ValueAndText(int value, const CString& text) {
    const CString cut = CutText(text, kListWindowMaxText);
    const int32_t v = value;
    const uint32_t length = static_cast<uint32_t>(cut.GetLength());
    std::string message(reinterpret_cast<const char*>(&v), sizeof v);
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(cut.GetString(), length);
    return message;
}

bool ReadValueAndText(int fd, int& value, CString& text) {
    int32_t v = 0;
    uint32_t length = 0;
    if (!ReadAll(fd, &v, sizeof v) || !ReadAll(fd, &length, sizeof length) || length > kListWindowMaxText)
        return false;
    std::string bytes(length, '\0');
    if (length > 0 && !ReadAll(fd, bytes.data(), length))
        return false;
    value = v;
    text = CString(bytes.c_str(), static_cast<int>(length));
    return true;
}

void SetTimeouts(int fd) {
    timeval limit = {kIoTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool MakeAddress(const CString& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.IsEmpty() || static_cast<size_t>(path.GetLength()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.GetString(), static_cast<size_t>(path.GetLength()));
    return true;
}

std::atomic<long> g_nextList{0};
} // namespace

// One client of the server and the call it is in the middle of.
struct CListWindowServer::Connection {
    int fd = -1;
    // Bytes not yet taken into a call start at receivedStart: taking a call moves the start, and
    // the taken bytes go once a whole chunk is taken, not with each call.
    std::string received;
    size_t receivedStart = 0;
    std::string header;   // of the call being read
    uint32_t textLength = 0;
    uint32_t textTaken = 0;
    std::string text;  // what is kept of the call's text
    std::string reply; // bytes not yet sent
    std::optional<SteadyClock::time_point> deadline;

    bool IsBusy() const { return received.size() > receivedStart || !header.empty() || !reply.empty(); }

    void Receive(const char* bytes, size_t count) {
        received.erase(0, receivedStart);
        receivedStart = 0;
        received.append(bytes, count);
    }

    enum class Taken { Incomplete, Complete, Bad };
    // Takes the received bytes into the call being read.
    Taken Take(ListWindowCall& call) {
        size_t used = receivedStart;
        if (header.size() < kHeaderSize) {
            const size_t take = std::min(kHeaderSize - header.size(), received.size() - used);
            header.append(received, used, take);
            used += take;
            if (header.size() == kHeaderSize) {
                const auto op = static_cast<unsigned char>(header[0]);
                if (op < static_cast<unsigned char>(ListWindowOp::GetCount) ||
                    op > static_cast<unsigned char>(ListWindowOp::PostLogLine))
                    return Taken::Bad;
                std::memcpy(&textLength, header.data() + 5, sizeof textLength);
                textTaken = 0;
                text.clear();
            }
        }
        if (header.size() == kHeaderSize) {
            const size_t take = std::min<size_t>(textLength - textTaken, received.size() - used);
            const size_t keep = std::min(take, kKeptText - std::min(kKeptText, text.size()));
            text.append(received, used, keep);
            textTaken += static_cast<uint32_t>(take);
            used += take;
        }
        receivedStart = used;
        if (receivedStart == received.size()) {
            received.clear();
            receivedStart = 0;
        }
        if (header.size() < kHeaderSize || textTaken < textLength)
            return Taken::Incomplete;
        int32_t value = 0;
        std::memcpy(&value, header.data() + 1, sizeof value);
        call.op = static_cast<ListWindowOp>(static_cast<unsigned char>(header[0]));
        call.value = value;
        call.text = CutText(CString(text.data(), static_cast<int>(text.size())), kListWindowMaxText);
        header.clear();
        text.clear();
        return Taken::Complete;
    }

    // Sends what the socket takes now; false when the peer is gone.
    bool SendReply() {
        while (!reply.empty()) {
            const ssize_t done = send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (done < 0 && errno == EINTR)
                continue;
            if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (done <= 0)
                return false;
            reply.erase(0, static_cast<size_t>(done));
        }
        return true;
    }
};

CString ListWindowSocketPath(long handle) {
    const CString folder = GetRuntimeLockFolder();
    if (folder.IsEmpty() || handle <= 0)
        return CString();
    CString path;
    path.Format("%s/list%ld.sock", folder.GetString(), handle);
    return path;
}

CListWindowServer::CListWindowServer(Handler handler, Dispatcher dispatcher)
    : m_handler(std::move(handler)), m_dispatcher(std::move(dispatcher)) {}

CListWindowServer::~CListWindowServer() {
    Stop();
}

bool CListWindowServer::Start() {
    if (m_listenFd >= 0)
        return true;
    // The process id makes the number unique among the user's living programs; the low byte
    // tells this process's lists apart.
    const long handle = (static_cast<long>(getpid()) << 8) | (g_nextList++ & 0xFF);
    const CString path = ListWindowSocketPath(handle);
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A socket under this number can only be left by a dead process that had our id.
    unlink(path.GetString());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
        pipe2(m_wakeFds, O_CLOEXEC) != 0) {
        close(fd);
        unlink(path.GetString());
        return false;
    }
    m_listenFd = fd;
    m_sPath = path;
    m_nHandle = handle;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void CListWindowServer::Stop() {
    if (m_listenFd < 0)
        return;
    const char wake = 1;
    (void)!write(m_wakeFds[1], &wake, 1);
    if (m_thread.joinable())
        m_thread.join();
    close(m_listenFd);
    close(m_wakeFds[0]);
    close(m_wakeFds[1]);
    unlink(m_sPath.GetString());
    m_listenFd = -1;
    m_wakeFds[0] = m_wakeFds[1] = -1;
    m_nHandle = 0;
}

void CListWindowServer::Serve() {
    std::vector<Connection> connections;
    std::vector<pollfd> watched;
    while (true) {
        watched.assign(
            {{m_wakeFds[0], POLLIN, 0},
             {m_listenFd, static_cast<short>(connections.size() < kMaxConnections ? POLLIN : 0), 0}});
        int timeoutMs = -1;
        const auto now = SteadyClock::now();
        for (const Connection& connection : connections) {
            // A reply not yet taken is sent before the next call is read.
            watched.push_back(
                {connection.fd, static_cast<short>(connection.reply.empty() ? POLLIN : POLLOUT), 0});
            if (connection.deadline) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(*connection.deadline - now).count();
                const int ms = static_cast<int>(std::max<long long>(0, left));
                timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
            }
        }
        if (poll(watched.data(), watched.size(), timeoutMs) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[0].revents)
            break;

        std::vector<bool> keep(connections.size(), true);
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection& connection = connections[i];
            const short events = watched[i + 2].revents;
            if (!events)
                continue;
            if (connection.reply.empty()) {
                char chunk[65536];
                const ssize_t count = recv(connection.fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    keep[i] = false;
                    continue;
                }
                if (count > 0)
                    connection.Receive(chunk, static_cast<size_t>(count));
            }
            keep[i] = Advance(connection);
        }

        const auto after = SteadyClock::now();
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection& connection = connections[i];
            if (keep[i] && !connection.IsBusy())
                connection.deadline.reset();
            else if (keep[i] && !connection.deadline)
                connection.deadline = after + std::chrono::seconds(kIoTimeoutSeconds);
            else if (keep[i] && after >= *connection.deadline)
                keep[i] = false;
            if (!keep[i])
                close(connection.fd);
        }
        size_t kept = 0;
        for (size_t i = 0; i < connections.size(); ++i)
            if (keep[i] && kept++ != i)
                connections[kept - 1] = std::move(connections[i]);
        connections.resize(kept);

        if (watched[1].revents & POLLIN) {
            const int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client >= 0) {
                Connection connection;
                connection.fd = client;
                connections.push_back(std::move(connection));
            }
        }
    }
    for (const Connection& connection : connections)
        close(connection.fd);
}

bool CListWindowServer::Advance(Connection& connection) {
    while (true) {
        if (!connection.SendReply())
            return false;
        if (!connection.reply.empty())
            return true;
        // The calls that have all come go to the list together: a writer that does not wait for
        // its lines sends many at once, and a window runs them in one turn of its thread instead
        // of one turn each. A call with a reply ends the batch: its reply goes before the next.
        std::vector<ListWindowCall> calls;
        Connection::Taken taken = Connection::Taken::Incomplete;
        do {
            ListWindowCall call;
            taken = connection.Take(call);
            if (taken == Connection::Taken::Complete)
                calls.push_back(std::move(call));
        } while (taken == Connection::Taken::Complete && !ListWindowOpHasReply(calls.back().op));
        if (!calls.empty()) {
            const ListWindowReply reply = Run(calls);
            if (ListWindowOpHasReply(calls.back().op))
                connection.reply = ValueAndText(reply.value, reply.text);
            // Each answered call earns the connection a new time limit.
            connection.deadline.reset();
        }
        if (taken == Connection::Taken::Bad)
            return false;
        if (taken == Connection::Taken::Incomplete)
            return true;
    }
}

ListWindowReply CListWindowServer::Run(const std::vector<ListWindowCall>& calls) {
    ListWindowReply reply;
    const auto run = [&] {
        for (const ListWindowCall& call : calls)
            reply = m_handler(call);
    };
    if (m_dispatcher)
        m_dispatcher(run);
    else
        run();
    return reply;
}

CListWindowClient::CListWindowClient(long handle) {
    sockaddr_un address;
    if (!MakeAddress(ListWindowSocketPath(handle), address))
        return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return;
    }
    SetTimeouts(fd);
    m_fd = fd;
}

CListWindowClient::~CListWindowClient() {
    // Lines sent without a reply are on the list before this program goes on or ends: the
    // server answers in order.
    if (m_bUnconfirmed)
        Call({ListWindowOp::GetCount, 0, CString()});
    if (m_fd >= 0)
        close(m_fd);
}

std::optional<ListWindowReply> CListWindowClient::Call(const ListWindowCall& call) {
    std::lock_guard guard(m_lock);
    if (m_fd < 0)
        return std::nullopt;
    const auto op = static_cast<unsigned char>(call.op);
    ListWindowReply reply;
    const std::string message = std::string(1, static_cast<char>(op)) + ValueAndText(call.value, call.text);
    const bool hasReply = ListWindowOpHasReply(call.op);
    if (WriteAll(m_fd, message.data(), message.size()) &&
        (!hasReply || ReadValueAndText(m_fd, reply.value, reply.text))) {
        m_bUnconfirmed = !hasReply;
        return reply;
    }
    close(m_fd);
    m_fd = -1;
    return std::nullopt;
}
