/*
 * Answers the questions of the customer e-mail code with modal windows. InstallOrderMailWindows
 * hands over one object and a results callback; after that each question opens a dialog, and a
 * cancelled one comes back as false.
 */
#include "Main/Ui/mail/OrderMailWindows.h"

#include "Common/Ui/SelectProgramDlg.h"
#include "Common/Ui/SendResultsDlg.h"
#include "Main/Ui/mail/EnterNameDlg.h"
#include "Main/mail/ResultsCapture.h"

bool COrderMailWindows::EnterName(OrderMailPrompt& prompt) {
    CEnterNameDlg dialog(prompt.subjectEditable, prompt.withMessage);
    dialog.m_sCustomer = prompt.customer;
    dialog.m_sOrder = prompt.order;
    dialog.m_sAddress = prompt.address;
    dialog.m_sSubject = prompt.subject;
    dialog.m_sMessage = prompt.message;
    if (dialog.DoModal() != IDOK)
        return false;
    // Copied back only after OK, so a cancelled window leaves the caller's prompt as it was.
    prompt.address = dialog.m_sAddress;
    prompt.subject = dialog.m_sSubject;
    if (prompt.withMessage)
        prompt.message = dialog.m_sMessage;
    return true;
}

bool COrderMailWindows::EditFile(const CString& path, const CString& programName, const CString& question) {
    // No program named: the chooser offers the desktop's default program.
    CSelectProgramDlg chooser(path, programName, question, CString());
    return chooser.DoModal() == IDOK;
}

void InstallOrderMailWindows() {
    // Static because its address is handed over and has to stay valid after this function returns.
    static COrderMailWindows windows;
    SetOrderMailPrompts(&windows);
    SetResultsWindow([](const CString& title, const CStringArray& lines) {
        CSendResultsDlg results(&lines, title);
        results.DoModal();
    });
}
