#pragma once
// CSendResultsDlg: shows the run log lines a long operation captured, so that the user can read
// them afterwards and copy them to the clipboard. The caller owns the lines.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ListBox.h"

class CSendResultsDlg : public CResizableDialog {
public:
    // An empty title keeps the template's caption.
    CSendResultsDlg(const CStringArray* lines, const CString& title, CWnd* parent = nullptr);

    // Every line followed by CR LF, filled when the window opens.
    CString m_strClipboardText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCopyResults();

private:
    CListBox m_list;
    const CStringArray* m_pLines;
    CString m_strTitle;
};
