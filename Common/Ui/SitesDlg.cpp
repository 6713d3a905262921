/*
 * Lets the user pick a site of this installation or of another one, and create, rename or delete
 * local sites. The members hold the choice and the controls show it: handlers call
 * UpdateData(TRUE) before they rely on a member, and refill a list after a change. UpdateControls
 * then enables what suits the chosen side and location. Successful renames collect in m_renames
 * and the state of deletions in m_deletion.
 */
#include "Common/Ui/SitesDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/FolderBrowser.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/SiteNameDlg.h"
#include "Common/Ui/SitesDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kSitesTitle("Sites Error");
} // namespace

CSitesDlg::CSitesDlg(CWnd* parent) : CResizableDialog(SitesDialogTemplate(IDD_SITES), parent) {
    On(BN_CLICKED, IDC_SITES_LOCAL, [this] { UpdateControls(); });
    // The remote list is not filled while the local side is chosen, so switching over has to fill
    // it.
    On(BN_CLICKED, IDC_SITES_OTHER, [this] {
        UpdateControls();
        FillRemoteSiteList();
    });
    // Typing only updates which controls are enabled; the sites are looked up once the focus
    // leaves the box, not at every keystroke.
    On(EN_CHANGE, IDC_SITES_LOCATION, [this] { UpdateControls(); });
    On(EN_KILLFOCUS, IDC_SITES_LOCATION, [this] { FillRemoteSiteList(); });
    On(BN_CLICKED, IDC_SITES_BROWSE, [this] { OnBrowseLocation(); });
    On(BN_CLICKED, IDC_SITES_CREATE, [this] { OnCreateSite(); });
    On(BN_CLICKED, IDC_SITES_RENAME, [this] { OnRenameSite(); });
    On(BN_CLICKED, IDC_SITES_DELETE, [this] { OnDeleteSite(); });
}

void CSitesDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_SITES_LOCAL_LIST, m_cbLocalSites);
    DDX_Control(pDX, IDC_SITES_REMOTE_LIST, m_cbRemoteSites);
    DDX_Radio(pDX, IDC_SITES_LOCAL, m_nWhere);
    DDX_Text(pDX, IDC_SITES_LOCATION, m_strLocation);
    if (pDX->m_bSaveAndValidate) {
        // The two sides differ when nothing is selected: the local name becomes empty, but the
        // remote name is kept, so that FillRemoteSiteList can ask for it again after the list was
        // emptied.
        const int local = m_cbLocalSites.GetCurSel();
        m_strLocalSite = local >= 0 ? m_cbLocalSites.GetLBText(local) : CString();
        const int remote = m_cbRemoteSites.GetCurSel();
        if (remote >= 0)
            m_strRemoteSite = m_cbRemoteSites.GetLBText(remote);
    }
}

BOOL CSitesDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kSitesTitle, [&] {
        InitLayout({{IDC_SITES_LOCAL_LIST, ANCHOR_WIDEN},
                    {IDC_SITES_CREATE, ANCHOR_RIGHT},
                    {IDC_SITES_RENAME, ANCHOR_RIGHT},
                    {IDC_SITES_DELETE, ANCHOR_RIGHT},
                    {IDC_SITES_LOCATION, ANCHOR_WIDEN},
                    {IDC_SITES_BROWSE, ANCHOR_RIGHT},
                    {IDC_SITES_REMOTE_LIST, ANCHOR_WIDEN},
                    {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                    {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
        // Must come before UpdateControls, whose UpdateData(TRUE) takes m_strLocalSite from the
        // list's selection; with the list still empty the name to preselect would be lost.
        FillLocalSiteList(m_strLocalSite);
        UpdateControls();
        FillRemoteSiteList();
    });
    return TRUE;
}

void CSitesDlg::FillLocalSiteList(const CString& select) {
    m_cbLocalSites.ResetContent();
    CStringArray sites;
    ListSites(sites);
    for (int i = 0; i < sites.GetSize(); ++i)
        m_cbLocalSites.AddString(sites[i]);
    // A name that is not listed gives -1, which clears the selection. m_strLocalSite itself
    // changes only at the next UpdateData(TRUE).
    m_cbLocalSites.SetCurSel(m_cbLocalSites.FindStringExact(-1, select));
}

// The states depend only on m_nWhere and m_strLocation, so a change to either must be followed by
// this call.
void CSitesDlg::UpdateControls() {
    UpdateData(TRUE);
    const SiteControlStates states = GetSiteControlStates(m_nWhere, m_strLocation);
    auto enable = [this](int id, bool on) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    enable(IDC_SITES_LOCAL_LIST, states.localList);
    enable(IDC_SITES_CREATE, states.create);
    enable(IDC_SITES_RENAME, states.rename);
    enable(IDC_SITES_DELETE, states.remove);
    enable(IDC_SITES_BROWSE, states.browse);
    enable(IDC_SITES_LOCATION, states.location);
    enable(IDC_SITES_REMOTE_LIST, states.remoteList);
}

void CSitesDlg::FillRemoteSiteList() {
    RunReported(kSitesTitle, [&] {
        UpdateData(TRUE);
        if (m_nWhere == kLocalSites)
            return;
        m_cbRemoteSites.ResetContent();
        CStringArray sites;
        // Stays -1, meaning no selection, unless ListRemoteSites finds an entry to select.
        int selected = -1;
        ListRemoteSites(m_strLocation, m_strRemoteSite, sites, selected);
        for (int i = 0; i < sites.GetSize(); ++i)
            m_cbRemoteSites.AddString(sites[i]);
        m_cbRemoteSites.SetCurSel(selected);
    });
}

void CSitesDlg::OnCreateSite() {
    RunReported(kSitesTitle, [&] {
        CSiteNameDlg name;
        if (name.DoModal() != IDOK)
            return;
        if (CreateSite(name.m_strSiteName) != SiteChange::Done)
            return;
        FillLocalSiteList(name.m_strSiteName);
    });
}

void CSitesDlg::OnRenameSite() {
    RunReported(kSitesTitle, [&] {
        ShowAssistantMessage(
            "You should make sure that other users are not using this site before it is renamed");
        UpdateData(TRUE);
        CSiteNameDlg2 name;
        name.m_strSiteName = m_strLocalSite;
        // An unchanged name ends here. The comparison is case-sensitive, so "shop" to "Shop" still
        // goes on to RenameSite.
        if (name.DoModal() != IDOK || name.m_strSiteName == m_strLocalSite)
            return;
        const SiteChange change = RenameSite(m_strLocalSite, name.m_strSiteName);
        // Renames are kept in order and not merged: A to B and then B to C leaves the pairs (A, B)
        // and (B, C).
        if (change == SiteChange::Done)
            m_renames.emplace_back(m_strLocalSite, name.m_strSiteName);
        // RenameFailed also refills the list, though it records no pair; the other results leave
        // the list alone.
        if (change != SiteChange::Done && change != SiteChange::RenameFailed)
            return;
        FillLocalSiteList(name.m_strSiteName);
    });
}

void CSitesDlg::OnDeleteSite() {
    RunReported(kSitesTitle, [&] {
        ShowAssistantMessage(
            "You should make sure that other users are not using this site before it is deleted");
        UpdateData(TRUE);
        // Checked after UpdateData, so it judges the current selection and not the one from the
        // last exchange.
        if (m_nWhere != kLocalSites || m_strLocalSite.IsEmpty())
            return;
        CString backup;
        if (DeleteSite(m_strLocalSite, m_deletion, backup) == SiteChange::Done)
            FillLocalSiteList(m_deletion.openSite);
    });
}

void CSitesDlg::OnBrowseLocation() {
    RunReported(kSitesTitle, [&] {
        // The last chosen folder is handed to the browser again the next time.
        CFolderBrowser browser(m_strBrowseResult, 0, this);
        if (browser.DoModal() != IDOK)
            return;
        m_strBrowseResult = browser.GetFolder();
        FindDataFolder();
    });
}

void CSitesDlg::FindDataFolder() {
    if (!m_strBrowseResult.IsEmpty()) {
        const CString location = FindInstallationDataFolder(m_strBrowseResult);
        if (!location.IsEmpty()) {
            m_strLocation = location;
            // The box has to be set before UpdateControls, which reads it back into m_strLocation
            // and would otherwise replace the found folder with the old text.
            SetDlgItemText(IDC_SITES_LOCATION, m_strLocation);
            UpdateControls();
            FillRemoteSiteList();
        }
    }
    UpdateControls();
}
