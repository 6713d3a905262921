#pragma once
// CCustomNumberDlg: picks the custom value column (1 to 50) that takes a named field. The creator
// sets the number and the field's name before showing it and reads the number back after OK.
#include "Platform/Afx/String.h"
#include "Platform/Ui/Dialog.h"

class CCustomNumberDlg : public CDialog {
public:
    explicit CCustomNumberDlg(CWnd* parent = nullptr);

    long m_nNumber = 0;
    CString m_sLabel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
