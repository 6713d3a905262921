#pragma once
// CSelectImportTypeDlg: asks what kind of import type a new one is to be. The choice made last is
// remembered and offered first next time.
#include "Platform/Ui/Dialog.h"

class CSelectImportTypeDlg : public CDialog {
public:
    explicit CSelectImportTypeDlg(CWnd* parent = nullptr);

    // The selected radio button, 0 to 16; -1 when none is.
    int m_nChoice = 0;
    // Filled by OK from the choice.
    int m_nOrderType = 0;
    CString m_sOrderTypeName;
    CString m_sTypeName;
    // The native shop format the new type's options start with; 0 the standard format.
    int m_nShopFormat = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
