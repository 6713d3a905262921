#pragma once
// The scheduler's application: one scheduler per user, the main window run modally, the process
// ending when it closes.
#include "Common/Ui/BaseWinApp.h"

#include <functional>

class CAutomationApp : public CBaseWinApp {
public:
    static constexpr const char* kAppName = "Automation for Fennick Order Processing";
    static constexpr const char* kMutexName = "FNKDPKQMUTEX";
    static constexpr int kStorefrontVersion = 30;
    static constexpr int kAlreadyRunningExitCode = 1;

    // Builds the main window, runs it modally and deletes it. hideFromTaskBar asks for a tool
    // window without a task-bar button ("PutInTaskBar").
    using MainWindowRunner = std::function<void(CAutomationApp& app, bool hideFromTaskBar)>;

    explicit CAutomationApp(MainWindowRunner runMainWindow);

    // The whole start-up; always FALSE, so the process ends when it returns.
    BOOL InitInstance() override;

private:
    MainWindowRunner m_runMainWindow;
};
