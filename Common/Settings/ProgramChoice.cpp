#include "Common/Settings/ProgramChoice.h"

#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/Process.h"
#include "Platform/Win/System.h"

namespace {

const char kProgramsToRun[] = "\\Programs To Run";
const char kDefaultOpener[] = "xdg-open";
constexpr int kWaitSeconds = 1800;

} // namespace

CProgramChoice::CProgramChoice(const CString& use, const CString& defaultProgram, const CString& appName)
    : m_strUse(use), m_strAppName(appName) {
    CRegistryKey key;
    m_strProgram = key.ReadString(RegKeyUtilities, kProgramsToRun, use, defaultProgram);
    m_nHow = static_cast<int>(key.ReadLong(RegKeyUtilities, kProgramsToRun, use + "How", kOtherProgram));
    m_bDontAsk = CAssistantMessageStore(appName).IsSwitchedOff(DontAskText(use));
}

CString CProgramChoice::DontAskText(const CString& use) {
    CString text;
    text.Format("%s [%s]", "Select a program to run to open files", static_cast<LPCSTR>(use));
    return text;
}

void CProgramChoice::Save() const {
    CRegistryKey key;
    key.WriteString(RegKeyUtilities, kProgramsToRun, m_strUse, m_strProgram);
    key.WriteLong(RegKeyUtilities, kProgramsToRun, m_strUse + "How", m_nHow);
}

void CProgramChoice::SaveDontAsk() const {
    CAssistantMessageStore(m_strAppName).Write(DontAskText(m_strUse), m_bDontAsk);
}

CProgramChoice::Outcome CProgramChoice::Run(const CString& file, HWND owner) const {
    bool chosen = !m_strProgram.IsEmpty() && m_nHow != kDefaultProgram;
    // A chosen program may not know "--", and the desktop's opener does not.
    CString argument = FileNameArgument(file);
    HANDLE process = chosen ? StartProgram(m_strProgram, {argument})
                            : StartProgram(kDefaultOpener, {argument}, GetProgramFolder());
    if (!process) {
        if (chosen) {
            g_Log.Report("Unable to run Program", "Error", MB_OK | MB_ICONEXCLAMATION);
            return Outcome::ProgramNotStarted;
        }
        g_Log.Report("Unable to find a program to open the file", "Error", MB_OK | MB_ICONEXCLAMATION);
        return Outcome::NoProgramForFile;
    }
    WaitForProcess(owner, process, kWaitSeconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    // The desktop's opener says by its exit code that it found nothing to open the file with.
    if (!chosen && code != 0 && code != STILL_ACTIVE) {
        g_Log.Report("Unable to find a program to open the file", "Error", MB_OK | MB_ICONEXCLAMATION);
        return Outcome::NoProgramForFile;
    }
    return Outcome::Ran;
}
