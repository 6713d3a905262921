/*
 * Runs a form whose text travels between member strings and controls through a single exchange
 * function. The constructor takes two switches: one picks the dialog template, the other decides
 * whether the subject may be typed into. OnInitDialog applies both to the edit boxes and lays out
 * the controls. The caller fills the public strings beforehand and reads them back after OK, which
 * OnOK refuses while the address is empty.
 */
#include "Main/Ui/mail/EnterNameDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/mail/MailDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <QFont>
#include <QWidget>

namespace {
const ErrorTitle kEnterNameTitle("Email Details Dialog Error");
} // namespace

CEnterNameDlg::CEnterNameDlg(bool subjectEditable, bool withMessage, CWnd* parent)
    : CResizableDialog(MailDialogTemplate(withMessage ? IDD_ENTER_NAME_MESSAGE : IDD_ENTER_NAME), parent,
                       true),
      m_bSubjectEditable(subjectEditable), m_bWithMessage(withMessage) {}

void CEnterNameDlg::DoDataExchange(CDataExchange* pDX) {
    // The message box is bound in both forms, since OnInitDialog works on it either way and hides
    // it where no message is wanted.
    DDX_Control(pDX, IDC_ENTER_MESSAGE, m_messageEdit);
    DDX_Control(pDX, IDC_ENTER_SUBJECT, m_subjectEdit);
    DDX_Text(pDX, IDC_ENTER_CUSTOMER, m_sCustomer);
    DDX_Text(pDX, IDC_ENTER_ORDER, m_sOrder);
    DDX_Text(pDX, IDC_ENTER_ADDRESS, m_sAddress);
    DDX_Text(pDX, IDC_ENTER_SUBJECT, m_sSubject);
    DDX_Text(pDX, IDC_ENTER_MESSAGE, m_sMessage);
}

BOOL CEnterNameDlg::OnInitDialog() {
    // The base call must come first: it runs the exchange that binds the two edit boxes used
    // below.
    CResizableDialog::OnInitDialog();
    RunReported(kEnterNameTitle, [&] {
        m_messageEdit.ShowWindow(m_bWithMessage ? SW_SHOW : SW_HIDE);
        m_messageEdit.SetReadOnly(!m_bWithMessage);
        m_subjectEdit.SetReadOnly(!m_bSubjectEditable);
        if (m_bWithMessage) {
            InitLayout({{IDC_ENTER_HINT, ANCHOR_WIDEN},
                        {IDC_ENTER_CUSTOMER, ANCHOR_WIDEN},
                        {IDC_ENTER_ORDER, ANCHOR_WIDEN},
                        {IDC_ENTER_ADDRESS, ANCHOR_WIDEN},
                        {IDC_ENTER_SUBJECT, ANCHOR_WIDEN},
                        {IDC_ENTER_MESSAGE, ANCHOR_WIDEN | ANCHOR_TALLER},
                        {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                        {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
            // A fixed-pitch font keeps text messages laid out as they will be read.
            QFont font("Courier New");
            font.setStyleHint(QFont::Monospace);
            font.setPixelSize(16);
            m_messageEdit.GetWidget()->setFont(font);
        } else {
            // Without a message no field grows in height; extra height only moves the buttons
            // down.
            InitLayout({{IDC_ENTER_HINT, ANCHOR_WIDEN},
                        {IDC_ENTER_CUSTOMER, ANCHOR_WIDEN},
                        {IDC_ENTER_ORDER, ANCHOR_WIDEN},
                        {IDC_ENTER_ADDRESS, ANCHOR_WIDEN},
                        {IDC_ENTER_SUBJECT, ANCHOR_WIDEN},
                        {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                        {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
        }
    });
    return TRUE;
}

void CEnterNameDlg::OnOK() {
    RunReported(kEnterNameTitle, [&] {
        // Both returns leave just this block, so EndDialog is skipped and the form stays open with
        // what was typed.
        if (!UpdateData(TRUE))
            return;
        // Only an empty address is refused: what it holds is the mailer's to judge.
        if (m_sAddress.IsEmpty()) {
            MessageBoxA(GetSafeHwnd(), "You must enter an email address", AfxGetAppName(), MB_OK);
            return;
        }
        EndDialog(IDOK);
    });
}
