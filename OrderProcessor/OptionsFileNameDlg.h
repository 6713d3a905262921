#pragma once
// COptionsFileNameDlg: asks for the name of an options file (".zvo"), starting from the last name
// that an export or an import used. OK keeps the typed name, unchecked, as the last one used.
// CExportOptionsDlg and CImportOptionsDlg are its two forms.
#include "Platform/Ui/Dialog.h"

class COptionsFileNameDlg : public CDialog {
public:
    CString m_strFileName;

protected:
    // saving: a save dialog behind "...", else an open dialog.
    COptionsFileNameDlg(UINT templateId, bool saving, CWnd* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void OnBrowse();

    bool m_bSaving;
};
