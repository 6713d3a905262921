#pragma once
// CRestoreDlg: asks for the file a site's order database is restored from. It only chooses the
// path; the caller does the restoring.
#include "Common/Ui/ColourLabel.h"
#include "Platform/Ui/Dialog.h"

class CRestoreDlg : public CDialog {
public:
    // initialFolder: where browsing starts while no path is given.
    explicit CRestoreDlg(const CString& initialFolder, CWnd* parent = nullptr);

    CString m_strPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnBrowse();

    CColourLabel m_infoLabel;
    CString m_strInitialFolder;
};
