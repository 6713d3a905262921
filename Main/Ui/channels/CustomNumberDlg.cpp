/*
 * Asks for one custom value number and accepts it only from 1 to 50. The result reaches the
 * creator through m_nNumber, which OnOK protects from refused input.
 */
#include "Main/Ui/channels/CustomNumberDlg.h"

#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

CCustomNumberDlg::CCustomNumberDlg(CWnd* parent)
    : CDialog(ChannelsDialogTemplate(IDD_CUSTOM_NUMBER), parent) {}

void CCustomNumberDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_CUSTNUM_LABEL, m_sLabel);
    DDX_Text(pDX, IDC_CUSTNUM_NUMBER, m_nNumber);
}

void CCustomNumberDlg::OnOK() {
    // A refused number is not kept: a window cancelled afterwards gives back what it was given.
    const long shown = m_nNumber;
    // The exchange overwrites m_nNumber before the range can be tested. If it held 7 and 60 is
    // typed, 7 is put back while the field goes on showing 60 for correction.
    if (!UpdateData(TRUE))
        return;
    if (m_nNumber < 1 || m_nNumber > 50) {
        m_nNumber = shown;
        MessageBoxA(GetSafeHwnd(), "The custom value must be between 1 and 50 (inclusive)", AfxGetAppName(),
                    MB_OK);
        return;
    }
    EndDialog(IDOK);
}
