#pragma once
// COrderInUseDlg: another PC holds the order. In message-only mode it offers a message to that PC
// (Yes sends it); in take-over mode it can also take the order now, each by its own tick.
#include "Platform/Ui/Dialog.h"

class COrderInUseDlg : public CDialog {
public:
    COrderInUseDlg(const CString& holder, CWnd* parent, bool allowTakeOver);

    CString m_sPrompt;
    CString m_sMessage;
    bool m_bLockOrderNow = false;
    bool m_bSendMessage = false;
    bool m_bAllowTakeOver = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();
    const char* MessageValueName() const;
};
