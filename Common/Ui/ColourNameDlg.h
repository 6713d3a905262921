#pragma once
// CColourNameDlg: a name and a colour (the highlight colours of the orders list).
#include "Common/Ui/ColourButton.h"
#include "Platform/Ui/Dialog.h"

class CColourNameDlg : public CDialog {
public:
    CColourNameDlg(COLORREF colour, const CString& name, const CString& caption, CWnd* parent = nullptr);

    COLORREF m_colour;
    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_strCaption;
    CColourButton m_colourButton;
};
