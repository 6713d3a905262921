#pragma once
// The help handling of the programs' application base: F1 opens VQ_FNKD.chm from the program
// folder at the window's topic, and at most once a day it first asks the maker's web site
// whether a newer help file is there and offers to download it.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <functional>

class CProgressSink;

// Set by the program's main dialog when it opens; help does nothing before that.
extern HWND g_hMainWindow;

// Settings under RegKeyUtilities, so that a test or a private mirror can move them.
constexpr const char* kSettingHelpVersionUrl = "Help Version URL";
constexpr const char* kSettingHelpFileUrl = "Help File URL";
constexpr const char* kDefaultHelpVersionUrl = "https://www.quarrow.co.uk/help/VQ_FNKDHelp.txt";
constexpr const char* kDefaultHelpFileUrl = "https://www.quarrow.co.uk/help/";

class CHelpFileCheck {
public:
    // Opens the help file at a topic (0 = its default topic); true when it could be started.
    using Opener = std::function<bool(const CString& helpFile, int topic)>;

    static constexpr const char* kHelpFile = "VQ_FNKD.chm";
    static constexpr const char* kVersionFile = "VQ_FNKDHelp.txt";
    static constexpr long kDefaultExpectedSize = 8000000;

    // data carries the window or command id in its low 16 bits; command is not used.
    void WinHelp(DWORD data, UINT command);

    // The topic of a window or command id, or 0 when the table has none.
    static int FindHelpTopic(UINT id);
    // Starts xdg-open with the file as its one argument.
    static bool OpenWithDesktop(const CString& helpFile, int topic);

    void SetOpener(Opener opener) { m_opener = std::move(opener); }
    void SetProgressSink(CProgressSink* progress) { m_pProgress = progress; }
    // The process-wide day of the last check, for tests that start a new day.
    static void ResetDay();

private:
    void CheckForNewerHelp();

    Opener m_opener = &CHelpFileCheck::OpenWithDesktop;
    CProgressSink* m_pProgress = nullptr;
};
