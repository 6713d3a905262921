#pragma once
// CSitesDlg: the sites of this installation, to create, rename and delete, or those of another
// installation's data folder, found by browsing. The caller sets the choices before showing it
// and reads them back after OK.
#include "Common/Sites/Sites.h"
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ComboBox.h"

#include <utility>
#include <vector>

class CSitesDlg : public CResizableDialog {
public:
    explicit CSitesDlg(CWnd* parent = nullptr);

    // kLocalSites or kOtherInstallation.
    int m_nWhere = kLocalSites;
    CString m_strLocalSite;
    // The other installation's data folder.
    CString m_strLocation;
    CString m_strRemoteSite;
    // The folder last picked with the folder browser.
    CString m_strBrowseResult;

    // The open site, the backup folder and what else needs a site, for Delete.
    SiteDeletion m_deletion;

    CComboBox m_cbLocalSites;
    CComboBox m_cbRemoteSites;

    // Old and new name of each rename made in the window, in order.
    const std::vector<std::pair<CString, CString>>& GetRenames() const { return m_renames; }

    void OnCreateSite();
    void OnRenameSite();
    void OnDeleteSite();
    void OnBrowseLocation();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void UpdateControls();
    void FillLocalSiteList(const CString& select);
    void FillRemoteSiteList();
    void FindDataFolder();

    // Old and new name of each rename, in order.
    std::vector<std::pair<CString, CString>> m_renames;
};
