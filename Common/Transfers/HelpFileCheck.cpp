#include "Common/Transfers/HelpFileCheck.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Transfers/InternetGeneral.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/Time.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/Process.h"

#include <sys/stat.h>

HWND g_hMainWindow = nullptr;

namespace {

long g_nLastHelpCheckDay = 0;

struct HelpTopic {
    UINT id;
    int topic;
};

// The windows of this system that have a topic of their own; the rest open the default topic.
constexpr HelpTopic kHelpTopics[] = {
    {500, 1002}, // assistant message
    {700, 1002}, // manage messages
    {301, 1015}, // e-mail setup
    {302, 1015}, // e-mail test
    {169, 1029}, // export
    {502, 1145}, // scheduler main window
    {564, 1145}, // scheduler action
    {554, 1147}, // scheduler options
    {563, 1147}, // scheduler task
    {667, 1147}, // scheduler exceptions
};

// The version text names the help file under the base address: it may only be a plain name.
bool IsPlainUrlPart(const CString& text) {
    if (text.IsEmpty() || text.Find("..") >= 0)
        return false;
    for (int i = 0; i < text.GetLength(); ++i) {
        char c = text[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool FileExists(const CString& path, long& size) {
    struct stat info = {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = static_cast<long>(info.st_size);
    return true;
}

} // namespace

void CHelpFileCheck::ResetDay() {
    g_nLastHelpCheckDay = 0;
}

int CHelpFileCheck::FindHelpTopic(UINT id) {
    for (const HelpTopic& entry : kHelpTopics)
        if (entry.id == id)
            return entry.topic;
    return 0;
}

bool CHelpFileCheck::OpenWithDesktop(const CString& helpFile, int) {
    // The desktop's viewer has no way to be told a topic: it opens the file.
    return ::OpenWithDesktop(helpFile, kOpenerTimeLimitMs).Opened();
}

void CHelpFileCheck::CheckForNewerHelp() {
    CRegistryKey key;
    CString versionUrl = key.ReadString(RegKeyUtilities, "", kSettingHelpVersionUrl, kDefaultHelpVersionUrl);
    CString fileUrl = key.ReadString(RegKeyUtilities, "", kSettingHelpFileUrl, kDefaultHelpFileUrl);

    CString webVersionText;
    if (DownloadUrlToFile(webVersionText, versionUrl, false, nullptr, 0) != 0)
        webVersionText.Empty();
    CString fileName = webVersionText;
    int lineEnd = fileName.FindOneOf("\r\n");
    if (lineEnd >= 0)
        fileName = fileName.Left(lineEnd);
    fileName.Trim();
    long webVersion = IsPlainUrlPart(fileName) ? AfxAtol(webVersionText) : 0;

    CString versionPath = GetProgramPath(kVersionFile);
    long localVersion = AfxAtol(ReadFileText(versionPath));
    CString helpPath = GetProgramPath(kHelpFile);
    long helpSize = 0;
    bool helpExists = FileExists(helpPath, helpSize);
    if (webVersion <= localVersion && helpExists)
        return;
    // Without a usable version text there is nothing to fetch.
    if (webVersion <= 0)
        return;

    LPCSTR question = helpExists ? "A newer help file is available. Would you like to download this version?"
                                 : "The help file needs to be downloaded. Would you like to do this now?";
    if (MessageBoxA(g_hMainWindow, question, "Fennick Order Processing", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (fileUrl.Right(1) != "/")
        fileUrl += "/";
    CString target = helpPath;
    int result = DownloadUrlToFile(target, fileUrl + fileName, true, m_pProgress,
                                   helpExists ? helpSize : kDefaultExpectedSize);
    // A version file written after a failed download would stop the next day's offer.
    if (result == 0)
        WriteFileText(versionPath, webVersionText);
}

void CHelpFileCheck::WinHelp(DWORD data, UINT) {
    UINT id = data & 0xFFFF;
    if (!g_hMainWindow)
        return;
    long today = static_cast<long>(static_cast<DATE>(COleDateTime::GetCurrentTime()));
    if (today != g_nLastHelpCheckDay) {
        g_nLastHelpCheckDay = today;
        CheckForNewerHelp();
    }
    if (m_opener)
        m_opener(GetProgramPath(kHelpFile), FindHelpTopic(id));
}
