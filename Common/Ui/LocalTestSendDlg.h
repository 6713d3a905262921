#pragma once
// CLocalTestSendDlg: sends a customer e-mail template, filled from the sample order, with the
// stored e-mail settings of the caller's site, and shows the mailer's lines in its list.
#include "Common/Ui/LogListBox.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"

class CLocalTestSendDlg : public CDialog {
public:
    CLocalTestSendDlg(const CString& site, const CString& subject, const CString& body,
                      CWnd* parent = nullptr);

    static constexpr const char* kSubkey = "\\Email Templates";

    CListBox m_list;
    CString m_sAddress;
    CString m_sSubject;
    CString m_sBody;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_sSite;
    CLogListBox m_runList;
};
