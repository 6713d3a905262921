/*
 * Sends help requests through the help check, which reports to one progress window.
 */
#include "Common/Ui/BaseWinApp.h"

#include "Common/Ui/ProgressWindow.h"

CBaseWinApp::CBaseWinApp(const char* appName) : CWinApp(appName) {}

CBaseWinApp::~CBaseWinApp() = default;

void CBaseWinApp::WinHelp(DWORD data, UINT command) {
    // Kept for later requests, so the sink is set only once.
    if (!m_pHelpProgress) {
        m_pHelpProgress = std::make_unique<CProgressWindow>(CString(), CString(), CString(), CString(),
                                                            IDD_DOWNLOAD_PROGRESS);
        m_HelpCheck.SetProgressSink(m_pHelpProgress.get());
    }
    m_HelpCheck.WinHelp(data, command);
}
