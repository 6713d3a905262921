#include "MainProgram/MainProgramApp.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Main/Ui/ProgramServices.h"
#include "Main/Ui/orderlist/WendleOrdersWnd.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/ScratchFolder.h"

#include <utility>

CMainProgramApp::CMainProgramApp(MainProgramStartOptions options)
    : CBaseWinApp(kAppName), m_Options(std::move(options)) {}

BOOL CMainProgramApp::InitInstance() {
    SetStorefrontVersion(kStorefrontVersion, true);
    m_pszAppName = kAppName;
    // What a killed run left in the temporary folder (order file copies, renderer profiles).
    CScratchFolder::RemoveLeftovers();
    RunReported(ErrorTitle("Fennick Order Processing Error"), [&] {
        InstallProgramServices();
        m_nExitCode = RunWindows(m_Options);
    });
    return FALSE;
}

int CMainProgramApp::RunWindows(const MainProgramStartOptions& options) {
    ApplyMainProgramStartOptions(options);
    INT_PTR result = RunOrdersWindow(options.strSite);
    // The batch belongs to the start: a window opened again on another site is the user's.
    ApplyMainProgramStartOptions(MainProgramStartOptions());
    // Another site, or restored settings: the window opens again and loads them afresh.
    while (result == CWendleOrdersWnd::kSiteChangedResult ||
           result == CWendleOrdersWnd::kSettingsRestoredResult)
        result = RunOrdersWindow();
    return 0;
}

INT_PTR CMainProgramApp::RunOrdersWindow(const CString& site) {
    CWendleOrdersDlg orders;
    orders.LoadSettings(0);
    CurrentSiteSettings chosen = orders.GetSiteSettings();
    if (!site.IsEmpty()) {
        (chosen.bUseLocalSites ? chosen.strLastSite : chosen.strLastRemoteSite) = site;
        orders.SetSiteSettings(chosen);
    } else if (chosen.bUseLocalSites && !g_bBatchCommand) {
        // A new home over a program folder whose sites another person made, or a site removed
        // since: the window opens on a site that is there. A batch works on the site it names only.
        const CString start = ChooseStartSite(chosen.strLastSite);
        if (start != chosen.strLastSite) {
            const CString stored = CRegistryKey().ReadString(RegKeyOrderProcessing, "", "Last Site", "");
            if (!stored.IsEmpty()) {
                CString text;
                text.Format("The site \"%s\" is not in %s any more. The order list opens on \"%s\".",
                            stored.GetString(), GetSitesFolder().GetString(), start.GetString());
                MessageBoxA(nullptr, text, "Fennick Order Processing", MB_OK | MB_ICONINFORMATION);
            }
            chosen.strLastSite = start;
            orders.LoadSettings(0, &chosen);
        }
    }
    CWendleOrdersWnd window(orders);
    CWinApp* app = AfxGetApp();
    if (app)
        app->m_pMainWnd = &window;
    // Once the window has found or made the site's data source and made the site current: the
    // document pages follow the site, the company details and text macros come from its database.
    window.ReloadOptionPagesAtStart(true);
    const INT_PTR result = window.DoModal();
    if (app)
        app->m_pMainWnd = nullptr;
    return result;
}
