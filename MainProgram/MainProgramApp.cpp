#include "MainProgram/MainProgramApp.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/ProgramServices.h"
#include "Main/Ui/orderlist/WendleOrdersWnd.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Win/ScratchFolder.h"

#include <QTimer>

CMainProgramApp::CMainProgramApp() : CBaseWinApp(kAppName) {}

BOOL CMainProgramApp::InitInstance() {
    SetStorefrontVersion(kStorefrontVersion, true);
    m_pszAppName = kAppName;
    // What a killed run left in the temporary folder (order file copies, renderer profiles).
    CScratchFolder::RemoveLeftovers();
    RunReported(ErrorTitle("Fennick Order Processing Error"), [&] {
        InstallProgramServices();
        // Another site, or restored settings: the window opens again and loads them afresh.
        INT_PTR result = 0;
        do
            result = RunOrdersWindow();
        while (result == CWendleOrdersWnd::kSiteChangedResult ||
               result == CWendleOrdersWnd::kSettingsRestoredResult);
    });
    return FALSE;
}

INT_PTR CMainProgramApp::RunOrdersWindow() {
    CWendleOrdersDlg orders;
    orders.LoadSettings(0);
    // The field catalogue and the views: the window builds its columns from them.
    orders.LoadViewsChecked();
    CWendleOrdersWnd window(orders);
    CWinApp* app = AfxGetApp();
    if (app)
        app->m_pMainWnd = &window;
    // Once the window has found or made the site's data source and made the site current: the
    // document pages follow the site, the company details and text macros come from its database.
    QTimer::singleShot(0, [&window, &orders] {
        if (window.IsSiteAccessible())
            orders.ReloadOptionPages();
    });
    const INT_PTR result = window.DoModal();
    if (app)
        app->m_pMainWnd = nullptr;
    return result;
}
