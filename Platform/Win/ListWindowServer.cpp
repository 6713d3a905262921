#include "Platform/Win/ListWindowServer.h"

#include "Platform/Win/NamedMutex.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {
// A call's text is a list line: anything longer is not one.
constexpr uint32_t kMaxText = 1 << 20;
// A peer that stops half-way through a message must not hold the other side for ever.
constexpr int kIoTimeoutSeconds = 10;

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

// value (4 bytes), text length (4 bytes), text; the call puts its operation byte first.
bool WriteValueAndText(int fd, int value, const CString& text) {
    const int32_t v = value;
    const uint32_t length = static_cast<uint32_t>(text.GetLength());
    std::string message(reinterpret_cast<const char*>(&v), sizeof v);
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(text.GetString(), length);
    return WriteAll(fd, message.data(), message.size());
}

bool ReadValueAndText(int fd, int& value, CString& text) {
    int32_t v = 0;
    uint32_t length = 0;
    if (!ReadAll(fd, &v, sizeof v) || !ReadAll(fd, &length, sizeof length) || length > kMaxText)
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
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    std::vector<int> clients;
    while (true) {
        std::vector<pollfd> watched = {{m_wakeFds[0], POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        for (int client : clients)
            watched.push_back({client, POLLIN, 0});
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[0].revents)
            break;
        if (watched[1].revents & POLLIN) {
            const int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                SetTimeouts(client);
                clients.push_back(client);
            }
        }
        for (size_t i = 2; i < watched.size(); ++i) {
            if (!watched[i].revents)
                continue;
            if (!Answer(watched[i].fd)) {
                close(watched[i].fd);
                std::erase(clients, watched[i].fd);
            }
        }
    }
    for (int client : clients)
        close(client);
}

bool CListWindowServer::Answer(int fd) {
    unsigned char op = 0;
    ListWindowCall call;
    if (!ReadAll(fd, &op, 1) || op < static_cast<unsigned char>(ListWindowOp::GetCount) ||
        op > static_cast<unsigned char>(ListWindowOp::GetTextWidth) ||
        !ReadValueAndText(fd, call.value, call.text))
        return false;
    call.op = static_cast<ListWindowOp>(op);
    ListWindowReply reply;
    const auto run = [&] { reply = m_handler(call); };
    if (m_dispatcher)
        m_dispatcher(run);
    else
        run();
    return WriteValueAndText(fd, reply.value, reply.text);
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
    if (m_fd >= 0)
        close(m_fd);
}

std::optional<ListWindowReply> CListWindowClient::Call(const ListWindowCall& call) {
    std::lock_guard guard(m_lock);
    if (m_fd < 0)
        return std::nullopt;
    const auto op = static_cast<unsigned char>(call.op);
    ListWindowReply reply;
    if (WriteAll(m_fd, &op, 1) && WriteValueAndText(m_fd, call.value, call.text) &&
        ReadValueAndText(m_fd, reply.value, reply.text))
        return reply;
    close(m_fd);
    m_fd = -1;
    return std::nullopt;
}
