#pragma once
// Serves a run list box to other programs under a handle number (see CRemoteRunListBox).
#include "Common/Settings/RunListBox.h"
#include "Platform/Win/ListWindowServer.h"

class CRunListBoxServer {
public:
    // The box must outlive the server. A window passes a dispatcher that runs each call on its
    // own thread; it must not wait for a window thread that is itself stopping the server.
    explicit CRunListBoxServer(CRunListBox& listBox, CListWindowServer::Dispatcher dispatcher = {});

    bool Start() { return m_server.Start(); }
    void Stop() { m_server.Stop(); }
    long GetHandle() const { return m_server.GetHandle(); }

    static ListWindowReply Apply(CRunListBox& listBox, const ListWindowCall& call);

private:
    CListWindowServer m_server;
};
