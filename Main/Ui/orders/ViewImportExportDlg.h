#pragma once
// CViewImportExportDlg: the path of a view file (".zvv") to export a view to or import one from.
// The last path is kept under "ImportExportViewFile" and offered next time.
#include "Common/Ui/ResizableDialog.h"

class CViewImportExportDlg : public CResizableDialog {
public:
    explicit CViewImportExportDlg(bool import, CWnd* parent = nullptr);

    // After OK: the chosen path.
    CString m_strPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnBrowse();

    bool m_bImport;
};
