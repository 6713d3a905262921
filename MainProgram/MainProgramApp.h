#pragma once
// The main program's application: the order-list window over the site the program used last
// ("Last Site"), with every service its windows reach installed. Started without arguments (no
// batch start); the window's close saves the settings and ends the process. Choosing another site
// in the window opens it again on that site.
#include "Common/Ui/BaseWinApp.h"

class CMainProgramApp : public CBaseWinApp {
public:
    static constexpr const char* kAppName = "Fennick Order Processing";
    static constexpr int kStorefrontVersion = 30;

    CMainProgramApp();

    // The whole start-up; always FALSE, so the process ends when it returns.
    BOOL InitInstance() override;

    // One life of the window over the current settings: its result.
    static INT_PTR RunOrdersWindow();
};
