#pragma once
// CCustomValueEntryDlg: the new caption of one custom value; the opener fills the text and reads
// it back after OK.
#include "Platform/Ui/Dialog.h"

class CCustomValueEntryDlg : public CDialog {
public:
    static constexpr int kTextLength = 100;
    explicit CCustomValueEntryDlg(CWnd* parent = nullptr);

    CString m_sText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
