#include "Common/Ui/CommandLineHelpDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/HelpBrowser.h"
#include "Platform/Ui/QtText.h"

#include <QFileInfo>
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
    if (QTextBrowser* browser = CreateHelpBrowser(GetDlgItem(IDC_HELP_BROWSER))) {
        const CString page = GetHelpPagePath();
        // A missing page would leave an empty frame that tells the user nothing.
        if (QFileInfo::exists(ToQt(page)))
            browser->setSource(QUrl::fromLocalFile(ToQt(page)));
        else
            browser->setPlainText(ToQt("The command-line help page " + page + " is not installed."));
    }
    return TRUE;
}
