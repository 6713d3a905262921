/*
 * Keeps the installed mail sender in an atomic pointer and sends a request through it, with the
 * calling thread's log turned to the given list meanwhile.
 */
#include "Common/Settings/MailSendService.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"

#include <atomic>

namespace {
std::atomic<CMailSendService*> g_pMailSendService{nullptr};
const ErrorTitle kMailSendServiceTitle("TestSend Error");
} // namespace

CMailSendService* CMailSendService::Install(CMailSendService* service) {
    return g_pMailSendService.exchange(service);
}

CMailSendService* CMailSendService::Installed() {
    return g_pMailSendService.load();
}

int CMailSendService::SendToList(CRunListBox* listBox, const MailSendRequest& request) {
    CLogFile::ScopedListBox toList(g_Log, listBox);
    // The test mail shows its failures only as lines of the list: nothing of it may wait.
    CLogFile::ScopedSilent silent(g_Log, true);
    CLogFile::ScopedUnattended unattended(g_Log);
    // Remains the answer both when no service is installed and when Send throws: RunReported
    // catches the exception before result is assigned.
    int result = kNotAvailable;
    RunReported(kMailSendServiceTitle, [&] {
        CMailSendService* service = Installed();
        if (!service) {
            g_Log.AddLine("Warning: sending e-mail is not available in this program");
            return;
        }
        result = service->Send(request);
    });
    return result;
}
