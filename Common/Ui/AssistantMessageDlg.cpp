/*
 * Shows a message, or a question with two answers, in a box sized to its text, and keeps the state
 * of the don't-show-again tick box. The constructor stores text and mode; OnInitDialog styles the
 * label, lets FitToText resize the window, then sets up the buttons. Both ways of closing copy the
 * tick box into m_nDontShowAgain before the dialog ends.
 */
#include "Common/Ui/AssistantMessageDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/ServiceDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"

#include <QLabel>

namespace {

const ErrorTitle kAssistantMessageTitle("Quarl Message Processing Error");

} // namespace

CAssistantMessageDlg::CAssistantMessageDlg(const CString& message, bool question, CWnd* parent)
    : CDialog(UseServiceDialogTemplate(IDD_ASSISTANT_MESSAGE), parent), m_strMessage(message),
      m_bQuestion(question) {}

void CAssistantMessageDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_MESSAGE_TEXT, m_lblText);
    DDX_Check(pDX, IDC_DONT_SHOW_AGAIN, m_nDontShowAgain);
}

BOOL CAssistantMessageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kAssistantMessageTitle, [&] {
        SetErrorStep(-1);
        SetWindowText(AfxGetAppName());
        m_lblText.SetWindowText(m_strMessage);
        if (auto* label = qobject_cast<QLabel*>(m_lblText.GetWidget())) {
            // Without this the label would not paint the white Window colour set below.
            label->setAutoFillBackground(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, Qt::white);
            palette.setColor(QPalette::WindowText, Qt::black);
            label->setPalette(palette);
            label->setFont(QFont("Arial", 10));
            label->setContentsMargins(15, 7, 4, 4);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            // Comes last because font, margins and word wrap all decide the height measured.
            FitToText(*label);
        }
        if (m_bQuestion) {
            // In a question IDOK means No, and IDCANCEL is the other answer.
            SetDlgItemText(IDOK, "&No");
        } else {
            if (CWnd* yes = GetDlgItem(IDCANCEL))
                yes->ShowWindow(SW_HIDE);
            SetDlgItemText(IDOK, "&Close");
        }
    });
    return TRUE;
}

void CAssistantMessageDlg::FitToText(QLabel& label) {
    // The template leaves room for a long message; a short one would sit in an empty box.
    QWidget* window = GetWidget();
    const int wanted = label.heightForWidth(label.width()) + label.contentsMargins().top();
    // Negative shrinks: a text height of 60 plus top margin 7 against a label of 200 gives -133,
    // so controls move up and the window loses 133.
    const int change = wanted - label.height();
    if (!window || change == 0)
        return;
    label.resize(label.width(), wanted);
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control != &label)
            control->move(control->x(), control->y() + change);
    window->setFixedSize(window->width(), window->height() + change);
    CenterWindow();
}

void CAssistantMessageDlg::OnOK() {
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CAssistantMessageDlg::OnCancel() {
    // Saved here too, since IDCANCEL can be a real answer.
    UpdateData(TRUE);
    EndDialog(IDCANCEL);
}
