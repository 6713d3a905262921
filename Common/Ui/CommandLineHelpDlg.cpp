#include "Common/Ui/CommandLineHelpDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/HelpBrowser.h"
#include "Platform/Ui/QtText.h"

#include <QTextBrowser>
#include <QUrl>

CCommandLineHelpDlg::CCommandLineHelpDlg(CWnd* parent)
    : CResizableDialog(CommonDialogTemplate(IDD_COMMAND_LINE_HELP), parent, true) {}

CString CCommandLineHelpDlg::GetHelpPagePath() {
    return ToSystemPath(GetProgramPath("Help\\FennickOrdersCL.html"));
}

BOOL CCommandLineHelpDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    InitLayout({{IDC_HELP_BROWSER, 0x0180}, {IDOK, 0x000A}});
    // The template's browser control is an empty frame here; the page shows in a text browser
    // that fills it.
    if (QTextBrowser* browser = CreateHelpBrowser(GetDlgItem(IDC_HELP_BROWSER)))
        browser->setSource(QUrl::fromLocalFile(ToQt(GetHelpPagePath())));
    return TRUE;
}
