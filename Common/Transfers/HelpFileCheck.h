#pragma once
// The help handling of the programs' application base: F1 opens the window's help page from the
// folder Help beside the programs in the user's browser (the desktop's opener), and at most once
// a day, when the user has given the help's two addresses, it first asks that site whether newer
// help is there and offers to download it: a zip of the pages, unpacked into Help.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <functional>
#include <vector>

class CProgressSink;

// Set by the program's main dialog when it opens; help does nothing before that.
extern HWND g_hMainWindow;

// Settings under RegKeyUtilities: the address of the version text and the base address of the
// help's zip. No address is built in: while either is empty, help never asks the network.
constexpr const char* kSettingHelpVersionUrl = "Help Version URL";
constexpr const char* kSettingHelpFileUrl = "Help File URL";

class CHelpFileCheck {
public:
    // Opens the page (a full path); false with the reason in problem when it could not.
    using Opener = std::function<bool(const CString& page, CString& problem)>;

    // The folder of the pages in the program folder, and its contents page (the default topic):
    // help whose folder lacks that page is missing.
    static constexpr const char* kHelpFolder = "Help";
    static constexpr const char* kContentsPage = "Contents.html";
    // The version of the help on this machine (the leading number of its text), and the zip as
    // last downloaded, whose size the next download expects.
    static constexpr const char* kVersionFile = "VQ_FNKDHelp.txt";
    static constexpr const char* kDownloadedZip = "VQ_FNKDHelp.zip";
    static constexpr long kDefaultExpectedSize = 8000000;

    // data carries the window or command id in its low 16 bits; command is not used.
    void WinHelp(DWORD data, UINT command);

    // The topic of a window or command id, or 0 (the contents) when the table has none.
    static int FindHelpTopic(UINT id);
    // The file name of a topic's page in the help folder; the contents page for 0 or an unknown
    // topic.
    static CString FindHelpPage(int topic);
    // Every topic's page, the contents page first.
    static std::vector<CString> AllHelpPages();
    // The full path of a page of the help folder in the program folder.
    static CString HelpPagePath(const CString& page);

    // Starts xdg-open with the page as its one argument.
    static bool OpenWithDesktop(const CString& page, CString& problem);

    void SetOpener(Opener opener) { m_opener = std::move(opener); }
    void SetProgressSink(CProgressSink* progress) { m_pProgress = progress; }
    // The process-wide day of the last check, for tests that start a new day.
    static void ResetDay();

private:
    void CheckForNewerHelp();
    // Unpacks the downloaded zip into the help folder: every entry lands directly in it, and
    // nothing is changed unless the whole zip unpacked and holds a contents page.
    static bool InstallHelpZip(const CString& zipPath, CString& problem);
    void OpenPage(int topic);

    Opener m_opener = &CHelpFileCheck::OpenWithDesktop;
    CProgressSink* m_pProgress = nullptr;
};
