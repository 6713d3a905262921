#pragma once
// CDatabaseVersionDlg: the version number that the order database records, set by the caller
// before the window shows and read back after OK.
#include "Common/Ui/ColourLabel.h"
#include "Platform/Ui/Dialog.h"

class CDatabaseVersionDlg : public CDialog {
public:
    explicit CDatabaseVersionDlg(CWnd* parent = nullptr);

    int m_nVersion = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    CColourLabel m_infoLabel;
};
