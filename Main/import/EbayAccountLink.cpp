/*
 * Links an account in two steps, each a call that Send runs on a detached thread. Start sends the
 * first, Collect picks up its answer and opens the sign-in page, and AskForToken then sends the
 * second as often as needed until Collect finds a token. The state and m_pending belong to the
 * caller's thread and have no lock; workers touch just the answer slot and the call counter.
 */
#include "Main/import/EbayAccountLink.h"

#include "Common/Settings/LogFile.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Atomic because the calling thread raises it and the workers lower it, across all links.
std::atomic<int> g_callsOut{0};

CString ServiceName(const EbayApiSettings& settings) {
    return settings.live ? "the live eBay service" : "the eBay sandbox";
}

} // namespace

struct CEbayAccountLink::Answer {
    std::mutex lock;
    bool arrived = false;
    bool tokenCame = false;
    CString sessionId;
    CString token;
    CString expiry;
};

CEbayAccountLink::CEbayAccountLink(const EbayApiSettings& settings, const CString& ruName, bool sandbox,
                                   Opener opener)
    : m_settings(settings), m_ruName(ruName), m_bSandbox(sandbox), m_opener(std::move(opener)) {}

CEbayAccountLink::~CEbayAccountLink() = default;

int CEbayAccountLink::CallsOut() {
    return g_callsOut;
}

// Puts a new slot in m_pending, so an answer not yet collected from an earlier call is dropped.
void CEbayAccountLink::Send(std::function<void(CEbayAccountLinkClient&, Answer&)> call) {
    auto answer = std::make_shared<Answer>();
    m_pending = answer;
    // Counted before the thread exists, so CallsOut cannot read 0 while a call is about to begin.
    ++g_callsOut;
    // The worker owns its client and its copy of the settings; it shares only the answer slot.
    std::thread([answer, settings = m_settings, call = std::move(call)] {
        // Filled without the lock, which is taken just for the copying below, so Collect never
        // waits for the network. If no client can be made, the blank result still arrives and
        // Collect can move on.
        Answer result;
        if (std::unique_ptr<CEbayAccountLinkClient> client = MakeEbayAccountLinkClient(settings))
            call(*client, result);
        std::lock_guard lock(answer->lock);
        answer->tokenCame = result.tokenCame;
        answer->sessionId = result.sessionId;
        answer->token = result.token;
        answer->expiry = result.expiry;
        answer->arrived = true;
        --g_callsOut;
    }).detach();
}

void CEbayAccountLink::Start() {
    m_state = State::AskingSession;
    m_sSessionId.Empty();
    // The window shows nothing when the link ends before the sign-in page: the log says why.
    if (m_settings.applicationId.IsEmpty() || m_settings.developerId.IsEmpty() ||
        m_settings.certificateId.IsEmpty() || m_ruName.IsEmpty()) {
        g_Log.AddLine("Ebay: The developer keys of " + ServiceName(m_settings) +
                      " are not set, so the eBay account cannot be linked.");
        // Start returns nothing: the caller learns of this end when Collect next returns false.
        m_state = State::Ended;
        return;
    }
    Send([ruName = m_ruName](CEbayAccountLinkClient& client, Answer& answer) {
        answer.sessionId = client.GetSessionID(ruName);
    });
}

void CEbayAccountLink::AskForToken() {
    // m_pending stays set until Collect has taken the answer, so one that has arrived but is
    // uncollected also holds back the next call.
    if (m_state != State::WaitingForSignIn || m_pending)
        return;
    Send([sessionId = m_sSessionId](CEbayAccountLinkClient& client, Answer& answer) {
        answer.tokenCame = client.FetchToken(sessionId, answer.token, answer.expiry);
    });
}

bool CEbayAccountLink::Collect() {
    if (m_state == State::Linked || m_state == State::Ended)
        return false;
    // Between two token calls nothing is out, yet the link goes on.
    if (!m_pending)
        return true;
    Answer answer;
    {
        std::lock_guard lock(m_pending->lock);
        if (!m_pending->arrived)
            return true;
        answer.tokenCame = m_pending->tokenCame;
        answer.sessionId = m_pending->sessionId;
        answer.token = m_pending->token;
        answer.expiry = m_pending->expiry;
    }
    // Frees the way for the next AskForToken; the worker's own reference keeps the slot alive
    // while it unlocks.
    m_pending.reset();
    if (m_state == State::AskingSession) {
        m_sSessionId = answer.sessionId;
        m_sAddress = EbaySignInAddress(m_bSandbox, m_ruName, m_sSessionId);
        // The order matters: with an empty session id the opener is not run.
        if (m_sSessionId.IsEmpty() || !m_opener || !m_opener(m_sAddress)) {
            g_Log.AddLine(
                m_sSessionId.IsEmpty()
                    ? "Ebay: " + ServiceName(m_settings) +
                          " gave no sign-in session, so the eBay account cannot be linked."
                    : CString("Ebay: The eBay sign-in page could not be opened in a browser, so the "
                              "eBay account cannot be linked."));
            m_state = State::Ended;
            return false;
        }
        m_state = State::WaitingForSignIn;
        return true;
    }
    // Until the seller has signed in, each answer is an error without a token: ask again later.
    if (!answer.tokenCame || answer.token.IsEmpty())
        return true;
    m_sToken = answer.token;
    m_sExpiry = answer.expiry;
    m_state = State::Linked;
    return false;
}

void CEbayAccountLink::Cancel() {
    // A finished link stays Linked, so cancelling late does not disown its token.
    if (m_state != State::Linked)
        m_state = State::Ended;
    // An answer still to come goes to a slot nobody reads.
    m_pending.reset();
}
