#pragma once
// A list box of one program that another program writes into: the number standing for the list's
// window handle names a local socket in the user's runtime folder, and each call on the list
// (add, count, text, delete, select, reset, extent) travels over it with its reply. The server
// knows only the calls; what they do to a list is its owner's.
#include "Platform/Afx/String.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

enum class ListWindowOp : unsigned char {
    GetCount = 1,
    GetText,
    AddString,
    DeleteString,
    SetCurSel,
    ResetContent,
    GetHorizontalExtent,
    SetHorizontalExtent,
    GetTextWidth,
    // A run log's line in one call: added, the extent widened, the first line dropped over the
    // limit (the value), the last selected; the reply is 1 when a line was dropped.
    AddLogLine,
    // The same with no reply, for a writer that need not wait for each line.
    PostLogLine,
};

// Calls the server answers with nothing.
inline bool ListWindowOpHasReply(ListWindowOp op) {
    return op != ListWindowOp::PostLogLine;
}

struct ListWindowCall {
    ListWindowOp op = ListWindowOp::GetCount;
    int value = 0;
    CString text;
};

struct ListWindowReply {
    int value = 0;
    CString text;
};

// The longest text a call or a reply carries; a longer one is cut to it (on a whole character).
// A list line is read by a person: 64 KiB is far beyond any line a run writes.
constexpr int kListWindowMaxText = 64 * 1024;

// The socket of a handle number; empty when the runtime folder cannot be used.
CString ListWindowSocketPath(long handle);

class CListWindowServer {
public:
    using Handler = std::function<ListWindowReply(const ListWindowCall&)>;
    // Runs the handler where the list lives (a window hands it to its own thread and waits), for
    // one call or for several that came together; without one the server's thread runs it.
    using Dispatcher = std::function<void(const std::function<void()>& call)>;

    explicit CListWindowServer(Handler handler, Dispatcher dispatcher = {});
    // Stops serving and removes the socket; a client then fails cleanly.
    ~CListWindowServer();
    CListWindowServer(const CListWindowServer&) = delete;
    CListWindowServer& operator=(const CListWindowServer&) = delete;

    // Opens the socket under a number no other list of this user has while this process lives.
    // One thread serves every connection, reading each only as far as its bytes have come, so a
    // client that stops part-way through a call holds up no other; one that leaves a call
    // unfinished (or its reply untaken) for 10 s is hung up on.
    bool Start();
    void Stop();
    // The number given on a command line, 0 before Start succeeded.
    long GetHandle() const { return m_nHandle; }

private:
    struct Connection;
    void Serve();
    // Answers the calls whose bytes have all come, while the replies can be sent; false when the
    // connection is to be closed.
    bool Advance(Connection& connection);
    // Runs the calls in order where the list lives; the reply is the last call's.
    ListWindowReply Run(const std::vector<ListWindowCall>& calls);

    Handler m_handler;
    Dispatcher m_dispatcher;
    long m_nHandle = 0;
    CString m_sPath;
    int m_listenFd = -1;
    int m_wakeFds[2] = {-1, -1};
    std::thread m_thread;
};

// The other end: calls on a served list. Safe to share between threads.
class CListWindowClient {
public:
    explicit CListWindowClient(long handle);
    ~CListWindowClient();
    CListWindowClient(const CListWindowClient&) = delete;
    CListWindowClient& operator=(const CListWindowClient&) = delete;

    bool IsConnected() const { return m_fd >= 0; }
    // Empty once the server cannot be reached (the connection is then given up for good). A call
    // with no reply gives an empty reply once sent.
    std::optional<ListWindowReply> Call(const ListWindowCall& call);

private:
    std::mutex m_lock;
    int m_fd = -1;
    // Calls without a reply sent since the last answered call: the server may still be taking them.
    bool m_bUnconfirmed = false;
};
