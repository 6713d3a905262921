/*
 * Starts the program in one of two ways and does all its work inside InitInstance. The switches
 * are read into m_Options first; they decide between RunBatch, which sets the exit code, and the
 * main window's runner. In a batch run the log may write into a list box that m_pRemoteList owns,
 * so the log has to release it before it is destroyed.
 */
#include "OrderProcessor/OrderProcessorApp.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/RemoteRunListBox.h"
#include "OrderProcessor/OrderProcessorSettings.h"
#include "OrderProcessor/OrderRulesRun.h"
#include "OrderProcessor/RuleCatalogue.h"
#include "Platform/Win/SwitchCommandLineInfo.h"
#include "Platform/Win/System.h"

namespace {
constexpr char kOrderProcessorAppTitle[] = "Delivery Checker Error";
}

COrderProcessorApp::COrderProcessorApp(std::vector<CString> arguments, MainWindowRunner runMainWindow)
    : CBaseWinApp(kAppName), m_Arguments(std::move(arguments)), m_runMainWindow(std::move(runMainWindow)) {}

COrderProcessorApp::~COrderProcessorApp() {
    // Still set only if RunBatch was left before its own release.
    if (m_pRemoteList)
        g_Log.ReleaseListBox(m_pRemoteList.get());
}

bool COrderProcessorApp::IsBatchCommandLine(const std::vector<CString>& arguments) {
    CSwitchCommandLineInfo info;
    info.ParseArguments(arguments);
    return info.HasSwitch("B");
}

BOOL COrderProcessorApp::InitInstance() {
    // The value of every "P" stays out of the program log's first line, which is the command line.
    for (size_t i = 0; i + 1 < m_Arguments.size(); ++i) {
        const CString& argument = m_Arguments[i];
        const CString& next = m_Arguments[i + 1];
        const bool nextIsFlag = !next.IsEmpty() && (next[0] == '-' || next[0] == '/');
        // m_Arguments lacks the program's name, so the value at i + 1 is argument i + 2 when that
        // name counts as 0: for "-P" at i = 0 it is argument 2. In "-P -B" the second is a switch
        // of its own and stays visible.
        if ((argument == "-P" || argument == "/P") && !nextIsFlag)
            HideCommandLineArgument(i + 2);
    }
    SetStorefrontVersion(kStorefrontVersion, true);
    m_pszAppName = kAppName;

    CSwitchCommandLineInfo info;
    info.ParseArguments(m_Arguments);
    CStringArray refusals;
    m_Options.ReadSwitches(info, refusals);

    if (m_Options.m_bBatch) {
        m_nExitCode = RunBatch(refusals);
        return FALSE;
    }
    if (m_runMainWindow)
        RunReported(ErrorTitle(kOrderProcessorAppTitle), [&] { m_runMainWindow(*this); });
    return FALSE;
}

int COrderProcessorApp::RunBatch(const CStringArray& refusals) {
    // Reports become list lines, and no box of the run waits for an answer.
    g_Log.SetSilent(true);
    CLogFile::ScopedUnattended unattended(g_Log);
    if (m_Options.m_nListHandle != 0) {
        m_pRemoteList = std::make_unique<CRemoteRunListBox>(m_Options.m_nListHandle);
        g_Log.SetListBox(m_pRemoteList.get());
    }
    g_Log.Indent(m_Options.m_nIndent);

    bool failed = refusals.GetSize() > 0;
    for (int i = 0; i < refusals.GetSize(); ++i)
        g_Log.AddLine(refusals[i]);
    // A refused switch stops the run before any settings are loaded.
    if (!failed) {
        long result = 0;
        const bool ran = RunReported(ErrorTitle(kOrderProcessorAppTitle), [&] {
            COrderProcessorSettings settings;
            settings.Load();
            CRuleCatalogue catalogue;
            catalogue.Load();
            result = RunOrderRules(m_Options, settings, catalogue, nullptr);
        });
        // An error caught by RunReported and a result other than 0 count alike: a result of 3 logs
        // kFailedLine, then "Exiting", and returns 1.
        failed = !ran || result != 0;
    }
    if (failed)
        g_Log.AddLine(kFailedLine);
    g_Log.AddLine("Exiting");

    if (m_pRemoteList) {
        // Released only after the last line is written, and before reset destroys the box the log
        // points to.
        g_Log.ReleaseListBox(m_pRemoteList.get());
        m_pRemoteList.reset();
    }
    return failed ? kFailedExitCode : 0;
}
