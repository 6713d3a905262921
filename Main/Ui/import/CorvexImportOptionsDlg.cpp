/*
 * Edits the sites, date window and switches of a storefront import. The constructor loads
 * m_settings, OnInitDialog fills the lists, and OnOK saves. In between, the browse, version and
 * site list handlers read the controls into m_settings, refill the row's site list and write the
 * result back to the controls. A row's version decides whether its folder box holds a disk folder
 * or a text made from its SQL Server login, and whether its site list shows folders or databases.
 * Row controls are addressed as first id plus row, so their ids must be consecutive.
 */
#include "Main/Ui/import/CorvexImportOptionsDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Sites/StorefrontFolders.h"
#include "Common/Ui/FolderBrowser.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/ProgressWindow.h"
#include "Main/Ui/import/CorvexSQLLoginDlg.h"
#include "Main/Ui/import/ImportDialogTemplates.h"
#include "Main/import/CorvexImport.h"
#include "Main/import/CorvexSqlServer.h"
#include "Main/import/NativeImportOptions.h"
#include "Platform/Ui/DataExchange.h"

#include <memory>

namespace {
const ErrorTitle kCorvexImportOptionsTitle("Corvex Import Options Error");
// The main program has no please-wait window: the window object is made and does nothing.
constexpr UINT kPleaseWaitTemplate = 158;

// The position in this array is the value that is stored, from 0 for "Today" to 11 for "All".
// Reordering the texts would change the meaning of saved settings.
constexpr const char* kDateWindows[] = {"Today",       "Yesterday",    "This Week",  "Last Week",
                                        "Last 7 days", "Last 10 days", "This Month", "Last 30 days",
                                        "Last Month",  "This Year",    "Last Year",  "All"};

// Both the database listing and the text in the folder box are made from this copy, so they use
// the same four values of the row.
CorvexSqlLogin RowLogin(const CorvexSiteRow& row) {
    CorvexSqlLogin login;
    login.server = row.sqlServer;
    login.user = row.sqlUser;
    login.password = row.sqlPassword;
    login.auth = row.sqlAuth;
    return login;
}

} // namespace

CStringArray CCorvexImportOptionsDlg::VersionTexts() {
    CStringArray texts;
    // The 0 stands for "7 MU", which has no plain number. Numbers from 8 up give two texts each,
    // so 8 adds "8" and "8 Enterprise". That makes four plain texts, "7 MU" and five pairs:
    // fifteen in all.
    const long numbers[] = {4, 5, 6, 7, 0, 8, 9, 10, 11, 2013};
    for (long number : numbers) {
        if (number == 0) {
            texts.Add("7 MU");
            continue;
        }
        const CString plain = AppendLongNumber(CString(), number);
        texts.Add(plain);
        if (number >= 8)
            texts.Add(plain + " Enterprise");
    }
    return texts;
}

CCorvexImportOptionsDlg::CCorvexImportOptionsDlg(long settingsNumber, CWnd* parent)
    : CResizableDialog(ImportDialogTemplate(IDD_CORVEX_IMPORT_OPTIONS), parent),
      m_nSettingsNumber(settingsNumber) {
    RunReported(kCorvexImportOptionsTitle, [&] {
        SetErrorStep(-1);
        CString folder, site;
        FindDefaultStorefrontSite(folder, site);
        m_settings.LoadForWindow(settingsNumber, folder, site);
        // An int copy for DDX_CBIndex to work on; OnOK copies it back.
        m_nOrdersToImport = static_cast<int>(m_settings.ordersToImport);
    });
    for (int row = 0; row < kCorvexSiteRows; ++row) {
        On(BN_CLICKED, IDC_CRVOPT_INCLUDE_FIRST + row, [this] { OnIncludeOrUniqueIdClicked(); });
        // The row is captured by value, because the handler runs long after this loop has ended
        // and must still know which row it belongs to.
        On(BN_CLICKED, IDC_CRVOPT_BROWSE_FIRST + row, [this, row] { OnBrowseOrLogin(row); });
        On(CBN_SELCHANGE, IDC_CRVOPT_VERSION_FIRST + row, [this, row] { OnVersionChanged(row); });
        On(CBN_SETFOCUS, IDC_CRVOPT_SITE_FIRST + row, [this, row] { OnSiteListFocus(row); });
    }
    On(BN_CLICKED, IDC_CRVOPT_UNIQUE_ID, [this] { OnIncludeOrUniqueIdClicked(); });
}

void CCorvexImportOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    for (int row = 0; row < kCorvexSiteRows; ++row) {
        CorvexSiteRow& site = m_settings.rows[row];
        DDX_Control(pDX, IDC_CRVOPT_VERSION_FIRST + row, m_versionLists[row]);
        DDX_Control(pDX, IDC_CRVOPT_SITE_FIRST + row, m_siteLists[row]);
        DDX_Text(pDX, IDC_CRVOPT_FOLDER_FIRST + row, site.folder);
        // An empty list (a folder or server out of reach just now) leaves the stored site as it was.
        if (!pDX->m_bSaveAndValidate || m_siteLists[row].GetCount() > 0)
            DDX_CBStringExact(pDX, IDC_CRVOPT_SITE_FIRST + row, site.site);
        DDX_CBStringExact(pDX, IDC_CRVOPT_VERSION_FIRST + row, site.version);
        DDX_Check(pDX, IDC_CRVOPT_INCLUDE_FIRST + row, site.include);
    }
    DDX_Control(pDX, IDC_CRVOPT_ORDERS_TO_IMPORT, m_ordersToImportList);
    DDX_CBIndex(pDX, IDC_CRVOPT_ORDERS_TO_IMPORT, m_nOrdersToImport);
    DDX_Check(pDX, IDC_CRVOPT_REPORT_DESC, m_settings.useReportDescription);
    DDX_Check(pDX, IDC_CRVOPT_PSP_ORDERS, m_settings.importPspOrders);
    DDX_Check(pDX, IDC_CRVOPT_SAME_SITE, m_settings.useSameSite);
    DDX_Check(pDX, IDC_CRVOPT_UNIQUE_ID, m_settings.createUniqueId);
    DDX_Check(pDX, IDC_CRVOPT_OPTION_NAMES, m_settings.includeOptionNames);
    DDX_Text(pDX, IDC_CRVOPT_SEPARATOR, m_settings.uniqueIdSeparator);
}

BOOL CCorvexImportOptionsDlg::OnInitDialog() {
    // The base call comes first because it runs the first data exchange, which attaches the combo
    // boxes that are filled below.
    CResizableDialog::OnInitDialog();
    RunReported(kCorvexImportOptionsTitle, [&] {
        SetErrorStep(-2);
        // Spans the loop below, where each row may search a folder or connect to a server.
        std::unique_ptr<CProgressWindow> wait(OpenProgressWindow(
            this, kPleaseWaitTemplate, "Please wait while we search for Tovrane/Corvex sites", false,
            "Fennick Order Processing"));
        const CStringArray versions = VersionTexts();
        for (int row = 0; row < kCorvexSiteRows; ++row) {
            CComboBox& list = m_versionLists[row];
            for (int i = 0; i < versions.GetSize(); ++i)
                list.AddString(versions[i]);
            // Windows combo boxes ignore case in this search, so the entry found is compared again
            // with the stored text. Without an exact match, entry 0 ("4") is selected here.
            const int found = list.FindStringExact(-1, m_settings.rows[row].version);
            list.SetCurSel(found >= 0 && versions[found] == m_settings.rows[row].version ? found : 0);
            FillSiteList(row);
        }
        wait->DestroyWindow();
        wait.reset();

        for (const char* text : kDateWindows)
            m_ordersToImportList.AddString(text);
        // A stored index past 11 selects nothing. The next read of the controls then sets
        // m_nOrdersToImport to -1, which OnOK can tell from a real choice.
        m_ordersToImportList.SetCurSel(m_nOrdersToImport);

        m_info.SubclassDlgItem(IDC_CRVOPT_INFO, this);
        m_info.SetBkColour(RGB(255, 255, 151));
        m_info.SetWindowText(
            "Tick each storefront site to take orders from and choose its version. For an Enterprise "
            "storefront the row's button sets the SQL Server login, and the site is the database "
            "on that server. Orders are read from the chosen date window each time the import runs.");

        constexpr UINT kDown = ANCHOR_DOWN, kRight = ANCHOR_RIGHT, kWiden = ANCHOR_WIDEN;
        std::vector<ResizeAnchor> anchors = {{IDC_CRVOPT_FOLDER_LABEL, kWiden},
                                             {IDC_CRVOPT_SITE_LABEL, kRight},
                                             {IDC_CRVOPT_ORDERS_LABEL, kDown},
                                             {IDC_CRVOPT_ORDERS_TO_IMPORT, kDown},
                                             {IDC_CRVOPT_REPORT_DESC, kDown},
                                             {IDC_CRVOPT_PSP_ORDERS, kDown},
                                             {IDC_CRVOPT_SAME_SITE, kDown},
                                             {IDC_CRVOPT_UNIQUE_ID, kDown},
                                             {IDC_CRVOPT_OPTION_NAMES, kDown},
                                             {IDC_CRVOPT_SEPARATOR_LABEL, kDown},
                                             {IDC_CRVOPT_SEPARATOR, kDown},
                                             {IDC_CRVOPT_INFO, kDown | kWiden},
                                             {IDOK, kDown | kRight},
                                             {IDCANCEL, kDown | kRight}};
        // The folder box takes up the extra width, and the button and site list move right so that
        // it does not grow over them.
        for (int row = 0; row < kCorvexSiteRows; ++row) {
            anchors.push_back({static_cast<UINT>(IDC_CRVOPT_FOLDER_FIRST + row), kWiden});
            anchors.push_back({static_cast<UINT>(IDC_CRVOPT_BROWSE_FIRST + row), kRight});
            anchors.push_back({static_cast<UINT>(IDC_CRVOPT_SITE_FIRST + row), kRight});
        }
        InitLayout(anchors.data(), static_cast<UINT>(anchors.size()));
        // The order matters: UpdateControls begins by reading the controls into m_settings, so
        // they must already show the loaded values.
        UpdateData(FALSE);
        UpdateControls();

        CString title;
        title.Format("%s Options", static_cast<const char*>(GetOrderTypeName(kCorvexOrderType)));
        SetWindowText(title);
    });
    return TRUE;
}

bool CCorvexImportOptionsDlg::AnyEnterpriseRow() const {
    for (const CorvexSiteRow& row : m_settings.rows) {
        if (IsEnterpriseVersion(row.version))
            return true;
    }
    return false;
}

// Works from the row in m_settings, so a handler has to read the controls in first. With no server
// or no folder set, the list stays empty and DoDataExchange keeps the stored site.
void CCorvexImportOptionsDlg::FillSiteList(int row) {
    CComboBox& list = m_siteLists[row];
    list.ResetContent();
    const CorvexSiteRow& site = m_settings.rows[row];
    CStringArray names;
    if (IsEnterpriseVersion(site.version)) {
        if (site.sqlServer.IsEmpty())
            return;
        // A failing connection is reported; the list stays empty.
        RunReported(kCorvexImportOptionsTitle, [&] {
            SetErrorStep(-3);
            ListSqlServerDatabases(RowLogin(site), names);
        });
    } else {
        if (site.folder.IsEmpty())
            return;
        // BackslashIfMissing supplies only the part to append, so "C:\Sites" and "C:\Sites\" both
        // search in "C:\Sites\".
        FindFiles(site.folder + BackslashIfMissing(site.folder), names, true, false);
    }
    // Stays 0 when the stored site is not among the names, which selects the first one. With names
    // "alpha" and "shop" and "shop" stored, it becomes 1. Only the control is set here, not the
    // row in m_settings.
    int selected = 0;
    for (int i = 0; i < names.GetSize(); ++i) {
        list.AddString(names[i]);
        if (names[i] == site.site)
            selected = i;
    }
    list.SetCurSel(names.IsEmpty() ? -1 : selected);
}

void CCorvexImportOptionsDlg::UpdateControls() {
    RunReported(kCorvexImportOptionsTitle, [&] {
        SetErrorStep(-4);
        // Reads the controls first, so that the click which led here already counts in the
        // decisions below.
        UpdateData(TRUE);
        auto enable = [&](int id, bool on) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(on);
        };
        for (int row = 0; row < kCorvexSiteRows; ++row) {
            const CorvexSiteRow& site = m_settings.rows[row];
            enable(IDC_CRVOPT_VERSION_FIRST + row, site.include);
            enable(IDC_CRVOPT_BROWSE_FIRST + row, site.include);
            enable(IDC_CRVOPT_SITE_FIRST + row, site.include);
            // For an Enterprise row this box shows a text made from the login, so it is not open
            // for typing; the row's button changes it.
            enable(IDC_CRVOPT_FOLDER_FIRST + row, site.include && !IsEnterpriseVersion(site.version));
        }
        // One label serves all the rows, so a single Enterprise row is enough to change it, even
        // one that is not ticked.
        SetDlgItemText(IDC_CRVOPT_FOLDER_LABEL, AnyEnterpriseRow() ? "&Folder/Server:" : "&Folder:");
        const bool unique = m_settings.createUniqueId;
        enable(IDC_CRVOPT_OPTION_NAMES, unique);
        enable(IDC_CRVOPT_SEPARATOR, unique);
        enable(IDC_CRVOPT_SEPARATOR_LABEL, unique);
    });
}

void CCorvexImportOptionsDlg::OnIncludeOrUniqueIdClicked() {
    UpdateControls();
}

void CCorvexImportOptionsDlg::OnBrowseOrLogin(int row) {
    RunReported(kCorvexImportOptionsTitle, [&] {
        SetErrorStep(-5);
        UpdateData(TRUE);
        CorvexSiteRow& site = m_settings.rows[row];
        if (IsEnterpriseVersion(site.version)) {
            CCorvexSQLLoginDlg login(this);
            // The login window works on its own copies, so Cancel leaves the row as it was.
            login.m_strServer = site.sqlServer;
            login.m_strUser = site.sqlUser;
            login.m_strPassword = site.sqlPassword;
            login.m_nAuth = static_cast<int>(site.sqlAuth);
            if (login.DoModal() != IDOK)
                return;
            site.sqlServer = login.m_strServer;
            site.sqlUser = login.m_strUser;
            site.sqlPassword = login.m_strPassword;
            site.sqlAuth = login.m_nAuth;
            // Must follow the four assignments above, because RowLogin reads the new values from
            // the row.
            site.folder = CorvexLoginDisplayText(RowLogin(site));
        } else {
            CFolderBrowser browser(site.folder, BIF_RETURNONLYFSDIRS, this);
            if (browser.DoModal() != IDOK)
                return;
            site.folder = browser.GetFolder();
        }
        // The list is refilled before the values go back to the window, because the exchange finds
        // the site by its text in the list.
        FillSiteList(row);
        UpdateData(FALSE);
    });
}

void CCorvexImportOptionsDlg::OnVersionChanged(int row) {
    RunReported(kCorvexImportOptionsTitle, [&] {
        SetErrorStep(-6);
        UpdateData(TRUE);
        CorvexSiteRow& site = m_settings.rows[row];
        // The folder is looked up anew for the site and the new version, so one chosen by hand is
        // replaced. For an Enterprise version the login text then takes its place.
        site.folder = GetStorefrontSitesFolder(site.site, StorefrontVersionNumber(site.version));
        const bool enterprise = IsEnterpriseVersion(site.version);
        if (enterprise) {
            SetDlgItemText(IDC_CRVOPT_FOLDER_LABEL, "&Folder/Server:");
            site.folder = CorvexLoginDisplayText(RowLogin(site));
        }
        // The include box need not be asked here: UpdateControls disables the version list of a
        // row that is not ticked, so the change comes from a ticked one.
        if (CWnd* folder = GetDlgItem(IDC_CRVOPT_FOLDER_FIRST + row))
            folder->EnableWindow(!enterprise);
        FillSiteList(row);
        UpdateData(FALSE);
    });
}

// Refills on every focus, so sites or databases added since the last look appear. For an
// Enterprise row with a server set, this asks the server each time.
void CCorvexImportOptionsDlg::OnSiteListFocus(int row) {
    RunReported(kCorvexImportOptionsTitle, [&] {
        SetErrorStep(-7);
        UpdateData(TRUE);
        FillSiteList(row);
        UpdateData(FALSE);
    });
}

void CCorvexImportOptionsDlg::OnOK() {
    RunReported(kCorvexImportOptionsTitle, [&] {
        SetErrorStep(-8);
        if (!UpdateData(TRUE))
            return;
        // A stored index the list has no entry for stays as it was.
        if (m_nOrdersToImport >= 0)
            m_settings.ordersToImport = m_nOrdersToImport;
        m_settings.Save(m_nSettingsNumber);
        EndDialog(IDOK);
    });
}
