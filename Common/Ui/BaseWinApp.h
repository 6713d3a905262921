#pragma once
// The application base of both programs: the framework's application with the help of the
// shared help file (F1 and the Help command open it at the window's topic).
#include "Common/Transfers/HelpFileCheck.h"
#include "Platform/Ui/WinApp.h"

class CBaseWinApp : public CWinApp {
public:
    explicit CBaseWinApp(const char* appName = nullptr) : CWinApp(appName) {}

    // data carries the window or command id in its low 16 bits.
    void WinHelp(DWORD data, UINT command = HELP_CONTEXT) override { m_HelpCheck.WinHelp(data, command); }
    CHelpFileCheck& GetHelpCheck() { return m_HelpCheck; }

private:
    CHelpFileCheck m_HelpCheck;
};
