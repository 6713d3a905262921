#pragma once
// CWaitDlg: tells the user that the program waits for something (the eBay account link) and
// lets the user stop the wait: Cancel signals the waiting code, then closes the window.
#include "Common/Ui/ColourLabel.h"
#include "Platform/Ui/Dialog.h"

#include <functional>

class CWaitDlg : public CDialog {
public:
    // signalCancel: sets the event that the waiting code watches.
    explicit CWaitDlg(std::function<void()> signalCancel, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;

private:
    std::function<void()> m_signalCancel;
    CColourLabel m_infoLabel;
};
