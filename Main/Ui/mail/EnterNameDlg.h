#pragma once
// CEnterNameDlg: the user confirms or completes one e-mail to an order's customer before it goes:
// the recipient's address, the subject and, in the larger form, the message text.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/Edit.h"

class CEnterNameDlg : public CResizableDialog {
public:
    // subjectEditable: the subject may be changed. withMessage: the form with the message field.
    CEnterNameDlg(bool subjectEditable, bool withMessage, CWnd* parent = nullptr);

    // Shown only.
    CString m_sCustomer;
    CString m_sOrder;
    // Read back after OK; the address must not be empty.
    CString m_sAddress;
    CString m_sSubject;
    // Read back after OK in the form with message only.
    CString m_sMessage;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    bool m_bSubjectEditable;
    bool m_bWithMessage;
    CEdit m_messageEdit;
    CEdit m_subjectEdit;
};
