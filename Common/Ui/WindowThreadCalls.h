#pragma once
// Calls of other threads run on the window thread, each caller waiting for its call: a list
// server's calls reach a window's list this way. Once closed, a call not yet started is given up
// and nobody waits any more: the window thread may itself be stopping the calling thread.
#include "Platform/Win/ListWindowServer.h"

#include <memory>

class QObject;

class CWindowThreadCalls {
public:
    // The calls run as events of the receiver; none run once it is gone.
    explicit CWindowThreadCalls(QObject* receiver);

    // For a list server; it may outlive this object. A call made on the window thread runs at once.
    CListWindowServer::Dispatcher Dispatcher() const;
    void Close();

private:
    struct State;
    std::shared_ptr<State> m_pState;
};
