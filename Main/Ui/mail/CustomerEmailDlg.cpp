/*
 * Shows one e-mail template for editing and lets OK through only when the entries fit together.
 * The constructor takes the fields in, loads the message file's text and the flag names, and ties
 * the controls to their handlers. DoDataExchange then carries values between members and controls,
 * and UpdateControls reads them back whenever a tick, a report kind or the message file name
 * changes, to decide what is enabled. OnOK reads everything once more and adds the format, which
 * travels outside the exchange. The caller uses CopyTo after IDOK, because the members follow the
 * controls even while the dialog is still open.
 */
#include "Main/Ui/mail/CustomerEmailDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/SelectProgramDlg.h"
#include "Main/Ui/mail/EmailFlagNamesDlg.h"
#include "Main/Ui/mail/MailDialogTemplates.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <vector>

namespace {

const ErrorTitle kCustomerEmailTitle("CustomerEmail Error");

// Label and macro of each line of the default message; an empty label is an empty line.
struct MessageLine {
    const char* label;
    const char* macro;
};
// The order here is the order of the lines in both default messages. A row with an empty label
// gives a blank line in the text message and nothing in the HTML one.
const MessageLine kMessageLines[] = {
    {"Invoice customer name", "[%INV_CUST_NAME%]"},
    {"Delivery customer name", "[%DEL_CUST_NAME%]"},
    {"Order number", "[%ORD_NUM%]"},
    {"Order value", "[%ORD_VAL%]"},
    {"Order value (no currency)", "[%ORD_VAL_SIMPLE%]"},
    {"Order date", "[%ORD_DATE%]"},
    {"Order completed date", "[%COMPLETED_DATE%]"},
    {"", ""},
    {"Invoice company", "[%INV_COMPANY%]"},
    {"Invoice Address line 1", "[%INV_ADD_LINE1%]"},
    {"Invoice Address line 2", "[%INV_ADD_LINE2%]"},
    {"Invoice Address line 3", "[%INV_ADD_LINE3%]"},
    {"Invoice Address line 4", "[%INV_ADD_LINE4%]"},
    {"Invoice postcode/zip", "[%INV_POSTCODE%]"},
    {"Invoice country", "[%INV_COUNTRY%]"},
    {"", ""},
    {"Delivery company", "[%DEL_COMPANY%]"},
    {"Delivery Address line 1", "[%DEL_ADD_LINE1%]"},
    {"Delivery Address line 2", "[%DEL_ADD_LINE2%]"},
    {"Delivery Address line 3", "[%DEL_ADD_LINE3%]"},
    {"Delivery Address line 4", "[%DEL_ADD_LINE4%]"},
    {"Delivery postcode/zip", "[%DEL_POSTCODE%]"},
    {"Delivery country", "[%DEL_COUNTRY%]"},
    {"", ""},
    {"Delivery address", "[%DEL_ADD%]"},
    {"", ""},
    {"Invoice address", "[%INV_ADD%]"},
    {"", ""},
    {"User defined field for invoice", "[%INV_USER_DEFINED%]"},
    {"User defined field for delivery", "[%DEL_USER_DEFINED%]"},
};
// DefaultHtmlMessage adds these after the rows above; the text message goes without them.
const MessageLine kHtmlOnlyLines[] = {
    {"Invoice email address", "[%INV_EMAIL%]"},
    {"Delivery email address", "[%DEL_EMAIL%]"},
};

const int kReportKinds[] = {IDC_CEMAIL_REPORT_INVOICE, IDC_CEMAIL_REPORT_PACKING, IDC_CEMAIL_REPORT_PURCHASE,
                            IDC_CEMAIL_REPORT_OWN};
// Goes in step with m_sFlagNames: ShowFlagNames puts name i on button i, so a change of order here
// moves the captions.
const int kFlagButtons[] = {IDC_CEMAIL_FLAG1, IDC_CEMAIL_FLAG2, IDC_CEMAIL_FLAG3, IDC_CEMAIL_FLAG4};
// The position of IDC_CEMAIL_REPORT_OWN in kReportKinds, counted from 0, and the value
// m_nReportType is compared with.
constexpr int kOwnReport = 3;
// The m_nSendTo choice for which OnOK insists on an address in the CC field.
constexpr int kFixedAddress = 2;

} // namespace

// The ticks are brought to 0 or 1 because a check box also has a third state, 2
// (BST_INDETERMINATE), which a BOOL holding 2 would otherwise ask for.
CCustomerEmailDlg::CCustomerEmailDlg(const CString& name, BOOL includeReport, const CString& reportName,
                                     int format, BOOL zipReport, BOOL includeFile, const CString& fileName,
                                     const CString& cc, const CString& subject, const CString& messageFile,
                                     int reportType, int sendTo, int edit, BOOL addToMemo,
                                     const CString& addToMemoText, BOOL setFlagWhenSent,
                                     BOOL checkEmailBeforeSent, int chckEmailBeforeSentNum, BOOL addToMemo2,
                                     const CString& bcc, CWnd* parent)
    : CResizableDialog(MailDialogTemplate(IDD_CUSTOMER_EMAIL), parent, true), m_sCC(cc), m_sBCC(bcc),
      m_sName(name), m_sSubject(subject), m_sFileName(fileName), m_nFormat(format),
      m_bIncludeFile(includeFile ? 1 : 0), m_bIncludeReport(includeReport ? 1 : 0), m_sReportName(reportName),
      m_bZipReport(zipReport ? 1 : 0), m_sMessageFile(messageFile), m_nReportType(reportType),
      m_nSendTo(sendTo), m_nEdit(edit), m_bAddToMemo(addToMemo ? 1 : 0), m_bAddToMemo2(addToMemo2 ? 1 : 0),
      m_sAddToMemoText(addToMemoText), m_nChckEmailBeforeSentNum(chckEmailBeforeSentNum),
      m_bCheckEmailBeforeSent(checkEmailBeforeSent ? 1 : 0), m_bSetFlagWhenSent(setFlagWhenSent ? 1 : 0) {
    // Runs after the member list because the file name must be in m_sMessageFile first. There is
    // no window yet, so the results wait in the members: the exchange at opening shows the text
    // and ShowFlagNames the names.
    RunReported(kCustomerEmailTitle, [&] {
        m_sMessageText = ReadFileText(m_sMessageFile);
        GetEmailFlagNames(m_sFlagNames[0], m_sFlagNames[1], m_sFlagNames[2], m_sFlagNames[3]);
    });
    On(BN_CLICKED, IDC_CEMAIL_EDIT_MESSAGE, [this] { OnEditMessage(); });
    On(BN_CLICKED, IDC_CEMAIL_BROWSE_REPORT, [this] { OnBrowseReport(); });
    On(BN_CLICKED, IDC_CEMAIL_BROWSE_ATTACH, [this] { OnBrowseAttachment(); });
    On(BN_CLICKED, IDC_CEMAIL_BROWSE_MESSAGE, [this] { OnBrowseMessageFile(); });
    On(BN_CLICKED, IDC_CEMAIL_INCLUDE_FILE, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_CEMAIL_INCLUDE_REPORT, [this] { UpdateControls(); });
    // Follows the typing, so the Edit button comes on with the first character of a name and goes
    // off when the field is emptied.
    On(EN_CHANGE, IDC_CEMAIL_MESSAGE_FILE, [this] { UpdateControls(); });
    // Each kind needs the handler, since leaving the own report must turn its file field off just
    // as choosing it turns the field on.
    for (int id : kReportKinds)
        On(BN_CLICKED, id, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_CEMAIL_ADD_MEMO, [this] { OnAddToMemo(); });
    On(BN_CLICKED, IDC_CEMAIL_CHECK_FLAG, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_CEMAIL_SET_FLAG, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_CEMAIL_FLAG_NAMES, [this] { OnEmailFlagNames(); });
}

// The arguments go by position, and many neighbours share a type: two strings swapped here would
// still compile. BCC comes last, away from CC.
CCustomerEmailDlg::CCustomerEmailDlg(const EmailTemplateRecord& t, CWnd* parent)
    : CCustomerEmailDlg(t.Name, t.IncludeReport, t.ReportName, t.Format, t.ZipReport, t.IncludeFile,
                        t.FileName, t.CC, t.Subject, t.MessageFile, t.ReportType, t.SendTo, t.Edit,
                        t.AddToMemo, t.AddToMemoText, t.SetFlagWhenSent, t.CheckEmailBeforeSent,
                        t.ChckEmailBeforeSentNum, t.AddToMemo2, t.BCC, parent) {}

// Takes the members, not the controls, so it gives what the last read of the controls left there.
// The message text isn't copied: it belongs to the file named by MessageFile.
void CCustomerEmailDlg::CopyTo(EmailTemplateRecord& t) const {
    t.Name = m_sName;
    t.IncludeReport = m_bIncludeReport != 0;
    t.ReportName = m_sReportName;
    t.Format = m_nFormat;
    t.ZipReport = m_bZipReport != 0;
    t.IncludeFile = m_bIncludeFile != 0;
    t.FileName = m_sFileName;
    t.CC = m_sCC;
    t.BCC = m_sBCC;
    t.Subject = m_sSubject;
    t.MessageFile = m_sMessageFile;
    t.ReportType = m_nReportType;
    t.SendTo = m_nSendTo;
    t.Edit = m_nEdit;
    t.AddToMemo = m_bAddToMemo != 0;
    t.AddToMemo2 = m_bAddToMemo2 != 0;
    t.AddToMemoText = m_sAddToMemoText;
    t.CheckEmailBeforeSent = m_bCheckEmailBeforeSent != 0;
    t.SetFlagWhenSent = m_bSetFlagWhenSent != 0;
    t.ChckEmailBeforeSentNum = m_nChckEmailBeforeSentNum;
}

// Builds one line for each row of kMessageLines as label, " : " and macro. The first row becomes
// "Invoice customer name : [%INV_CUST_NAME%]".
CString CCustomerEmailDlg::DefaultTextMessage() {
    CString text = "Your order details are:\r\n\r\n";
    for (const MessageLine& line : kMessageLines) {
        if (*line.label)
            text += CString(line.label) + " : " + line.macro;
        // Outside the test on purpose: a row without a label still ends its line, which makes the
        // blank line between the groups.
        text += "\r\n";
    }
    return text;
}

// Turns each labelled row into a table row, with the label in the left cell and the macro in the
// right one.
CString CCustomerEmailDlg::DefaultHtmlMessage() {
    CString html = "<html><head><title>Order Email</title>"
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>"
                   "<body bgcolor=\"#FFFFFF\"><div align=\"left\"><p>Your order details are:<br></p>"
                   "<table border=\"0\">";
    // Kept outside the lambda and caught by reference so that it lasts from row to row: once set,
    // it stays set for the rest of the table.
    bool top = false;
    auto addRow = [&](const MessageLine& line) {
        if (!*line.label)
            return;
        // Found by the label's text, so renaming "Order date" in the table must be matched here.
        // The five rows before it have no valign; this one and the later ones, the two e-mail rows
        // included, are aligned to the top.
        if (CString(line.label) == "Order date")
            top = true;
        html += CString("<tr><td width=\"226\"") + (top ? " valign=\"top\"" : "") +
                "><b><font color=\"#0088bc\">" + line.label + "</font></b></td>" +
                "<td width=\"291\" bgcolor=\"#eeeeee\">" + line.macro + "</td></tr>";
    };
    for (const MessageLine& line : kMessageLines)
        addRow(line);
    for (const MessageLine& line : kHtmlOnlyLines)
        addRow(line);
    html += "</table></div></body></html>";
    return html;
}

void CCustomerEmailDlg::DoDataExchange(CDataExchange* pDX) {
    RunReported(kCustomerEmailTitle, [&] {
        // Attaches m_formatList to its control, which OnInitDialog needs before it can add the
        // entry. The chosen format isn't exchanged here: OnOK takes it from the entry's data.
        DDX_Control(pDX, IDC_CEMAIL_FORMAT, m_formatList);
        DDX_Text(pDX, IDC_CEMAIL_CC, m_sCC);
        DDX_Text(pDX, IDC_CEMAIL_BCC, m_sBCC);
        DDX_Text(pDX, IDC_CEMAIL_NAME, m_sName);
        DDX_Text(pDX, IDC_CEMAIL_SUBJECT, m_sSubject);
        DDX_Text(pDX, IDC_CEMAIL_MESSAGE_TEXT, m_sMessageText);
        DDX_Text(pDX, IDC_CEMAIL_ATTACH_FILE, m_sFileName);
        DDX_Check(pDX, IDC_CEMAIL_INCLUDE_FILE, m_bIncludeFile);
        DDX_Check(pDX, IDC_CEMAIL_INCLUDE_REPORT, m_bIncludeReport);
        DDX_Text(pDX, IDC_CEMAIL_REPORT_FILE, m_sReportName);
        DDX_Check(pDX, IDC_CEMAIL_ZIP, m_bZipReport);
        DDX_Text(pDX, IDC_CEMAIL_MESSAGE_FILE, m_sMessageFile);
        // A radio group is named by its first button and exchanged as a position counted from 0,
        // so the own report, fourth in kReportKinds, is 3. Moving buttons within a group would
        // change the meaning of stored templates.
        DDX_Radio(pDX, IDC_CEMAIL_REPORT_INVOICE, m_nReportType);
        DDX_Radio(pDX, IDC_CEMAIL_SEND_CUSTOMER, m_nSendTo);
        DDX_Radio(pDX, IDC_CEMAIL_EDIT_NONE, m_nEdit);
        DDX_Check(pDX, IDC_CEMAIL_ADD_MEMO, m_bAddToMemo);
        DDX_Check(pDX, IDC_CEMAIL_ADD_MEMO_MESSAGE, m_bAddToMemo2);
        DDX_Text(pDX, IDC_CEMAIL_MEMO_TEXT, m_sAddToMemoText);
        // Belongs to the field exchanged just before it, so the two lines must stay together. A
        // memo text of 255 characters passes and one of 256 doesn't.
        DDV_MaxChars(pDX, m_sAddToMemoText, kMaxMemoText);
        // One number serves both the flag checked before sending and the flag set afterwards; the
        // two ticks below say which of these uses apply.
        DDX_Radio(pDX, IDC_CEMAIL_FLAG1, m_nChckEmailBeforeSentNum);
        DDX_Check(pDX, IDC_CEMAIL_CHECK_FLAG, m_bCheckEmailBeforeSent);
        DDX_Check(pDX, IDC_CEMAIL_SET_FLAG, m_bSetFlagWhenSent);
    });
}

BOOL CCustomerEmailDlg::OnInitDialog() {
    // Comes first because it runs the first exchange, which attaches the format list and fills the
    // fields used below.
    CResizableDialog::OnInitDialog();
    BOOL result = TRUE;
    RunReported(kCustomerEmailTitle, [&] {
        // The message text alone grows in height. The fields above it only widen, and the buttons
        // beside them keep to the right edge.
        std::vector<ResizeAnchor> layout = {
            {IDC_CEMAIL_NAME, ANCHOR_WIDEN},         {IDC_CEMAIL_SUBJECT, ANCHOR_WIDEN},
            {IDC_CEMAIL_MESSAGE_FILE, ANCHOR_WIDEN}, {IDC_CEMAIL_BROWSE_MESSAGE, ANCHOR_RIGHT},
            {IDC_CEMAIL_EDIT_MESSAGE, ANCHOR_RIGHT}, {IDC_CEMAIL_MESSAGE_TEXT, ANCHOR_WIDEN | ANCHOR_TALLER},
            {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},      {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}};
        // Everything below the message text keeps its place under it.
        for (int id : {IDC_CEMAIL_SEND_CUSTOMER,
                       IDC_CEMAIL_SEND_TYPED,
                       IDC_CEMAIL_SEND_FIXED,
                       IDC_CEMAIL_SEND_SUPPLIER,
                       IDC_CEMAIL_CC,
                       IDC_CEMAIL_BCC,
                       IDC_CEMAIL_EDIT_NONE,
                       IDC_CEMAIL_EDIT_EACH,
                       IDC_CEMAIL_EDIT_EXTERNAL,
                       IDC_CEMAIL_INCLUDE_REPORT,
                       IDC_CEMAIL_REPORT_INVOICE,
                       IDC_CEMAIL_REPORT_PACKING,
                       IDC_CEMAIL_REPORT_PURCHASE,
                       IDC_CEMAIL_REPORT_OWN,
                       IDC_CEMAIL_FORMAT,
                       IDC_CEMAIL_REPORT_FILE,
                       IDC_CEMAIL_BROWSE_REPORT,
                       IDC_CEMAIL_INCLUDE_FILE,
                       IDC_CEMAIL_ATTACH_FILE,
                       IDC_CEMAIL_BROWSE_ATTACH,
                       IDC_CEMAIL_ZIP,
                       IDC_CEMAIL_ADD_MEMO,
                       IDC_CEMAIL_MEMO_TEXT,
                       IDC_CEMAIL_ADD_MEMO_MESSAGE,
                       IDC_CEMAIL_CHECK_FLAG,
                       IDC_CEMAIL_SET_FLAG,
                       IDC_CEMAIL_FLAG1,
                       IDC_CEMAIL_FLAG2,
                       IDC_CEMAIL_FLAG3,
                       IDC_CEMAIL_FLAG4,
                       IDC_CEMAIL_FLAG_NAMES})
            layout.push_back({static_cast<UINT>(id), ANCHOR_DOWN});
        InitLayout(layout.data(), static_cast<UINT>(layout.size()));
        // HTML is the one format on offer, and it is selected whatever m_nFormat holds. A template
        // that comes in with format 1 therefore leaves with 6 after OK.
        const int entry = m_formatList.AddString("Hyper Text Markup Language (HTML)");
        m_formatList.SetItemData(entry, kHtmlFormat);
        m_formatList.SetCurSel(entry);
        ShowFlagNames();

        // Set once the fields and the format list are filled, and before the UpdateControls call
        // below, which would otherwise return without enabling or disabling anything.
        m_bOpened = true;
        if (m_sMessageFile.IsEmpty()) {
            bool answer = false;
            const bool notShown = ShowAssistantMessage(
                "To create your own email message you should first enter the name to save the message to in "
                "the 'Store message as' field.\n\nWould you like to enter the filename now?",
                &answer);
            // The answer counts only if the message was really shown; a user who has turned such
            // messages off goes straight to the dialog.
            if (!notShown && answer) {
                GotoDlgCtrl(GetDlgItem(IDC_CEMAIL_MESSAGE_FILE));
                // FALSE tells Windows that the focus has been placed already; TRUE would move it
                // to the dialog's default control.
                result = FALSE;
            }
        }
        UpdateControls();
    });
    return result;
}

// An id without a control in the dialog is passed over.
void CCustomerEmailDlg::Enable(int id, bool enable) {
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable);
}

void CCustomerEmailDlg::UpdateControls() {
    // Filling the controls at opening changes texts: reading them back then would take the
    // choices not yet filled in as "none".
    if (!m_bOpened)
        return;
    RunReported(kCustomerEmailTitle, [&] {
        // The members are overwritten from the controls here, so a value set only in a member
        // would be lost; handlers that change one put it in the control as well.
        UpdateData(TRUE);
        const bool report = m_bIncludeReport != 0;
        const bool file = m_bIncludeFile != 0;
        // The file field needs both the tick and the own report: ticked with kind 3 turns it on,
        // ticked with kind 0 leaves it off, and without the tick the kind doesn't matter.
        Enable(IDC_CEMAIL_REPORT_FILE, report && m_nReportType == kOwnReport);
        Enable(IDC_CEMAIL_BROWSE_REPORT, report && m_nReportType == kOwnReport);
        Enable(IDC_CEMAIL_FORMAT, report);
        for (int id : kReportKinds)
            Enable(id, report);
        // Zipping applies to the report and the attached file alike, so either tick is enough.
        Enable(IDC_CEMAIL_ZIP, report || file);
        Enable(IDC_CEMAIL_ATTACH_FILE, file);
        Enable(IDC_CEMAIL_BROWSE_ATTACH, file);
        Enable(IDC_CEMAIL_EDIT_MESSAGE, !m_sMessageFile.IsEmpty());
        Enable(IDC_CEMAIL_MEMO_TEXT, m_bAddToMemo != 0);
        // The buttons stay on while at least one of the two flag ticks needs a number.
        for (int id : kFlagButtons)
            Enable(id, m_bCheckEmailBeforeSent || m_bSetFlagWhenSent);
    });
}

// Tests the entries one after another and names the first that fails. A refusal returns before
// EndDialog, so the dialog stays open with what was typed.
void CCustomerEmailDlg::OnOK() {
    RunReported(kCustomerEmailTitle, [&] {
        if (!UpdateData(TRUE))
            return;
        // No selection gives -1, and the format then stays as it came in.
        const int entry = m_formatList.GetCurSel();
        if (entry >= 0)
            m_nFormat = static_cast<int>(m_formatList.GetItemData(entry));
        // Returns nothing, which lets each check below show its message and leave the lambda in
        // one statement.
        auto refuse = [&](const char* text) { MessageBoxA(GetSafeHwnd(), text, AfxGetAppName(), MB_OK); };
        // The other three kinds need no file name, so an empty or missing report file is refused
        // for the own report alone.
        const bool ownReport = m_bIncludeReport && m_nReportType == kOwnReport;
        if (m_sName.IsEmpty())
            return refuse("You must enter a name");
        if (ownReport && m_sReportName.IsEmpty())
            return refuse("You must enter file to attach");
        if (m_bIncludeFile && m_sFileName.IsEmpty())
            return refuse("You must enter a file to attach");
        if (ownReport && !WaitForFile(m_sReportName, 1, 0))
            return refuse("The report to attach does not exist");
        // With this choice the CC field supplies the address, so it can't be empty; for the other
        // choices it may be.
        if (m_nSendTo == kFixedAddress && m_sCC.IsEmpty())
            return refuse("You must enter an email address to send to");
        // The controls were read at the top and the format was added since, so the dialog can
        // close without another read.
        EndDialog(IDOK);
    });
}

void CCustomerEmailDlg::OnEditMessage() {
    RunReported(kCustomerEmailTitle, [&] {
        // Brings in a file name that was just typed, since the steps below work from
        // m_sMessageFile.
        UpdateData(TRUE);
        // The default message is offered only when the file isn't found, so existing text isn't
        // replaced by it.
        if (!WaitForFile(m_sMessageFile, 1, 0)) {
            // No goes on to the editor without writing a file, while Cancel gives up altogether.
            const int create = MessageBoxA(GetSafeHwnd(), "Do you want to create a template for your email?",
                                           AfxGetAppName(), MB_YESNOCANCEL);
            if (create == IDCANCEL)
                return;
            if (create == IDYES) {
                // Here No means the plain text message, not that nothing is written.
                const int html = MessageBoxA(GetSafeHwnd(), "Do you want to create an HTML email template?",
                                             AfxGetAppName(), MB_YESNOCANCEL);
                if (html == IDCANCEL)
                    return;
                // A file that can't be written leaves the editor to open nothing, as the user sees.
                WriteFileText(m_sMessageFile, html == IDYES ? DefaultHtmlMessage() : DefaultTextMessage());
            }
        }
        // No default program is named: the desktop's own opens the file unless the user picks one.
        CSelectProgramDlg editor(m_sMessageFile, "EmailEditor", "Select program to edit email message",
                                 CString());
        if (editor.DoModal() == IDOK) {
            // Read again because the file may have changed in the editor. The member and the field
            // are both set, so the next exchange finds them equal.
            m_sMessageText = ReadFileText(m_sMessageFile);
            SetDlgItemText(IDC_CEMAIL_MESSAGE_TEXT, m_sMessageText);
        }
    });
}

// Starts from the name now in the field, which may be newer than the member. The chosen path goes
// into the control, and the member gets it at the next read.
void CCustomerEmailDlg::OnBrowseReport() {
    RunReported(kCustomerEmailTitle, [&] {
        const CString current = GetDlgItemText(IDC_CEMAIL_REPORT_FILE);
        CFileDialog dialog(TRUE, "*.html, *.*", current.IsEmpty() ? nullptr : static_cast<LPCTSTR>(current),
                           OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           "HTML files(*.html)|*.html|All Files (*.*)|*.*|", this);
        if (dialog.DoModal() == IDOK)
            SetDlgItemText(IDC_CEMAIL_REPORT_FILE, dialog.GetPathName());
    });
}

// Works as OnBrowseReport does, with text files offered first; both accept existing files only.
void CCustomerEmailDlg::OnBrowseAttachment() {
    RunReported(kCustomerEmailTitle, [&] {
        const CString current = GetDlgItemText(IDC_CEMAIL_ATTACH_FILE);
        CFileDialog dialog(TRUE, "*.txt, *.*", current.IsEmpty() ? nullptr : static_cast<LPCTSTR>(current),
                           OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           "Text files(*.txt)|*.txt|All Files (*.*)|*.*|", this);
        if (dialog.DoModal() == IDOK)
            SetDlgItemText(IDC_CEMAIL_ATTACH_FILE, dialog.GetPathName());
    });
}

void CCustomerEmailDlg::OnBrowseMessageFile() {
    RunReported(kCustomerEmailTitle, [&] {
        const CString current = GetDlgItemText(IDC_CEMAIL_MESSAGE_FILE);
        // FALSE asks for a save dialog, because the name may belong to a message that has yet to
        // be written. An existing file brings up the overwrite question, but choosing it changes
        // only the name here.
        CFileDialog dialog(FALSE, "*.txt", current.IsEmpty() ? nullptr : static_cast<LPCTSTR>(current),
                           OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                           "Text files(*.txt)|*.txt|All Files (*.*)|*.*|Html Files (*.html)|*.html|", this);
        if (dialog.DoModal() == IDOK) {
            SetDlgItemText(IDC_CEMAIL_MESSAGE_FILE, dialog.GetPathName());
            // Takes the new name into m_sMessageFile and turns the Edit button on for it.
            UpdateControls();
        }
    });
}

void CCustomerEmailDlg::OnAddToMemo() {
    // Must come first: it reads the new state of the tick and the current subject, which the lines
    // below rely on.
    UpdateControls();
    // The subject is offered as the memo text only while that text is empty, so the user's own
    // words survive unticking and ticking again.
    if (m_bAddToMemo && m_sAddToMemoText.IsEmpty()) {
        m_sAddToMemoText = m_sSubject;
        SetDlgItemText(IDC_CEMAIL_MEMO_TEXT, m_sAddToMemoText);
    }
}

void CCustomerEmailDlg::OnEmailFlagNames() {
    UpdateData(TRUE);
    CEmailFlagNamesDlg names;
    names.DoModal();
    // Read after OK and Cancel alike, so the result of DoModal needn't be looked at: the captions
    // follow whatever names are stored.
    GetEmailFlagNames(m_sFlagNames[0], m_sFlagNames[1], m_sFlagNames[2], m_sFlagNames[3]);
    ShowFlagNames();
    UpdateControls();
}

// The exchange doesn't carry the captions, so this runs at opening and again after the names were
// edited. The 4 must match the length of both arrays.
void CCustomerEmailDlg::ShowFlagNames() {
    for (int i = 0; i < 4; ++i)
        SetDlgItemText(kFlagButtons[i], m_sFlagNames[i]);
}
