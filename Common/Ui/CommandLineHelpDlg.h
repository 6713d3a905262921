#pragma once
// CCommandLineHelpDlg: shows the program's command-line help page (Help/FennickOrdersCL.html in
// the program folder) in a browser that grows with the window.
#include "Common/Ui/ResizableDialog.h"

class QTextBrowser;

class CCommandLineHelpDlg : public CResizableDialog {
public:
    explicit CCommandLineHelpDlg(CWnd* parent = nullptr);

    // The page the window shows.
    static CString GetHelpPagePath();

protected:
    BOOL OnInitDialog() override;
};
