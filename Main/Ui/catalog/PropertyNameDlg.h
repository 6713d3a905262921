#pragma once
// CPropertyNameDlg: asks for one name (a custom value's label). The caller sets m_strName before
// the run and reads it after OK; OK needs a name.
#include "Platform/Ui/Dialog.h"

class CPropertyNameDlg : public CDialog {
public:
    explicit CPropertyNameDlg(CWnd* parent = nullptr);

    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
