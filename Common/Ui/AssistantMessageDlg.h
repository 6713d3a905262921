#pragma once
// The window of one assistant message: the text on white, "Don't show this message again", and
// Close, or No and Yes for a question. Close and No end it with 1 (IDOK); Yes, Escape and closing
// the window end it with 2, so closing counts as Yes.
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/Static.h"

class QLabel;

class CAssistantMessageDlg : public CDialog {
public:
    CAssistantMessageDlg(const CString& message, bool question, CWnd* parent = nullptr);

    CStatic m_lblText;
    int m_nDontShowAgain = 0;
    CString m_strMessage;
    bool m_bQuestion = false;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

private:
    // The text area as tall as the message needs, the check box and buttons right below it.
    void FitToText(QLabel& label);
};
