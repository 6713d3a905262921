#pragma once
// The application base of both programs: the framework's application with the shared help
// (F1 and the Help command open the window's help page).
#include "Common/Transfers/HelpFileCheck.h"
#include "Platform/Ui/WinApp.h"

#include <memory>

class CProgressWindow;

class CBaseWinApp : public CWinApp {
public:
    explicit CBaseWinApp(const char* appName = nullptr);
    ~CBaseWinApp() override;

    // data carries the window or command id in its low 16 bits.
    void WinHelp(DWORD data, UINT command = HELP_CONTEXT) override;
    CHelpFileCheck& GetHelpCheck() { return m_HelpCheck; }

private:
    CHelpFileCheck m_HelpCheck;
    // The download's progress window, made when help is first asked for.
    std::unique_ptr<CProgressWindow> m_pHelpProgress;
};
