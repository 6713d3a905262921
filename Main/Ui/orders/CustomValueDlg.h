#pragma once
// CCustomValueDlg: a saved filter of the order list, its SQL and its name; the opener fills both
// and reads them back after OK.
#include "Common/Ui/ColourLabel.h"
#include "Platform/Ui/Dialog.h"

class CCustomValueDlg : public CDialog {
public:
    static constexpr int kNameLength = 40;
    explicit CCustomValueDlg(CWnd* parent = nullptr);

    CString m_sFilterSql;
    CString m_sFilterName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CColourLabel m_lblNote;
};
