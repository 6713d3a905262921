#pragma once
// CCommandLineFiltersDlg: the ten numbered order filters that the command line can name, each
// with its name and filter text, and the orders window's current filter to assign from.
// The caller loads the filters into the members before showing the window and stores them after OK.
#include "Common/Ui/ResizableDialog.h"

class CCommandLineFiltersDlg : public CResizableDialog {
public:
    static constexpr int kFilterCount = 10;

    explicit CCommandLineFiltersDlg(CWnd* parent = nullptr);

    CString m_strNames[kFilterCount];
    CString m_strFilters[kFilterCount];
    CString m_strCurrentFilter;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void OnAssign(int row);
    void OnFilterClicked(int row);
};
