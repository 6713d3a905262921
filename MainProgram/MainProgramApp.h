#pragma once
// The main program's application: the order-list window over the site the program used last
// ("Last Site"), or the one the command line names, with every service its windows reach
// installed. The command line may ask for a batch start (MainProgramCommandLine.h); the window's
// close saves the settings and ends the process. Choosing another site in the window opens it
// again on that site.
#include "Common/Ui/BaseWinApp.h"
#include "MainProgram/MainProgramCommandLine.h"

class CMainProgramApp : public CBaseWinApp {
public:
    static constexpr const char* kAppName = "Fennick Order Processing";
    static constexpr int kStorefrontVersion = 30;

    explicit CMainProgramApp(MainProgramStartOptions options = MainProgramStartOptions());

    // The whole start-up; always FALSE, so the process ends when it returns.
    BOOL InitInstance() override;

    // The windows of one run: the batch values set from the options, the first window on their
    // site, then one on each site the user chooses. The process's exit code.
    static int RunWindows(const MainProgramStartOptions& options);
    // One life of the window over the current settings, on `site` when one is given: its result.
    static INT_PTR RunOrdersWindow(const CString& site = CString());

private:
    MainProgramStartOptions m_Options;
};
