#include "Common/Ui/CommandLineHelpDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/HyperLink.h"
#include "Platform/Ui/QtText.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

CCommandLineHelpDlg::CCommandLineHelpDlg(CWnd* parent)
    : CResizableDialog(CommonDialogTemplate(IDD_COMMAND_LINE_HELP), parent, true) {}

CString CCommandLineHelpDlg::GetHelpPagePath() {
    return ToSystemPath(GetProgramPath("Help\\FennickOrdersCL.html"));
}

BOOL CCommandLineHelpDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    InitLayout({{IDC_HELP_BROWSER, 0x0180}, {IDOK, 0x000A}});
    // The template's browser control is an empty frame here; the page shows in a text browser
    // that fills it, so the frame's anchoring sizes the page too.
    if (CWnd* frame = GetDlgItem(IDC_HELP_BROWSER); frame && frame->GetWidget()) {
        auto* layout = new QVBoxLayout(frame->GetWidget());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* browser = new QTextBrowser(frame->GetWidget());
        browser->setOpenLinks(false);
        QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl& url) {
            if (url.isLocalFile() || url.isRelative())
                browser->setSource(browser->source().resolved(url));
            else
                CHyperLink::OpenURL(FromQt(url.toString()));
        });
        layout->addWidget(browser);
        browser->setSource(QUrl::fromLocalFile(ToQt(GetHelpPagePath())));
    }
    return TRUE;
}
