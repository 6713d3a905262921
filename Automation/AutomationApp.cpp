#include "Automation/AutomationApp.h"

#include "Common/Files/NamedMutex.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/ScratchFolder.h"
#include "Platform/Win/System.h"

CAutomationApp::CAutomationApp(MainWindowRunner runMainWindow)
    : CBaseWinApp(kAppName), m_runMainWindow(std::move(runMainWindow)) {}

BOOL CAutomationApp::InitInstance() {
    SetStorefrontVersion(kStorefrontVersion, true);
    m_pszAppName = kAppName;
    // Held until start-up returns: the lock goes with the process however it ends, so a new
    // start after a crash is not refused.
    CNamedMutex singleInstance(kMutexName, 0);
    if (singleInstance.Existed()) {
        MessageBoxA(nullptr, "Automation is already running", kAppName, MB_OK);
        m_nExitCode = kAlreadyRunningExitCode;
        return FALSE;
    }
    // What a killed run left in the temporary folder (order file copies, renderer profiles) and in
    // the program folder (the importers' work copies of order files, unpacked zips).
    CScratchFolder::RemoveLeftovers();
    CScratchFolder::RemoveLeftovers(GetProgramFolder());
    const bool hideFromTaskBar =
        CRegistryKey().ReadLong(RegKeyOrderProcessing, CString(), "PutInTaskBar", 0) != 0;
    if (m_runMainWindow)
        RunReported(ErrorTitle("Main Automation Error"), [&] { m_runMainWindow(*this, hideFromTaskBar); });
    return FALSE;
}
