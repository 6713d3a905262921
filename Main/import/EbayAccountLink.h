#pragma once
// The eBay account link as the type window runs it: GetSessionID, the seller signs in on eBay's
// page in the browser, then FetchToken until a token comes or the user stops. Every call runs on
// a worker thread of its own that hands its answer back through a shared slot, so the window's
// timers only start calls and collect answers and never wait for the network.
#include "Main/import/MarketplaceClients.h"

#include <functional>
#include <memory>

class CEbayAccountLink {
public:
    enum class State { AskingSession, WaitingForSignIn, Linked, Ended };
    // Opens the sign-in page; false when it could not.
    using Opener = std::function<bool(const CString& address)>;

    CEbayAccountLink(const EbayApiSettings& settings, const CString& ruName, bool sandbox, Opener opener);
    // Leaves a call that is still out to end on its own.
    ~CEbayAccountLink();

    // Sends GetSessionID.
    void Start();
    // The 5-second timer: sends FetchToken unless the sign-in has not begun or a call is out.
    void AskForToken();
    // The short timer: takes an answer that has come; false once the link is over.
    bool Collect();
    void Cancel();

    // The calls of every link still out, the abandoned ones included (a test waits for 0 before
    // it takes the service and the settings away).
    static int CallsOut();

    State GetState() const { return m_state; }
    const CString& SessionId() const { return m_sSessionId; }
    const CString& SignInAddress() const { return m_sAddress; }
    const CString& Token() const { return m_sToken; }
    const CString& Expiry() const { return m_sExpiry; }

private:
    struct Answer;
    void Send(std::function<void(CEbayAccountLinkClient&, Answer&)> call);

    EbayApiSettings m_settings;
    CString m_ruName;
    bool m_bSandbox;
    Opener m_opener;
    State m_state = State::AskingSession;
    std::shared_ptr<Answer> m_pending;
    CString m_sSessionId;
    CString m_sAddress;
    CString m_sToken;
    CString m_sExpiry;
};
