/*
 * Pulls the box into m_strName when OK is pressed and tests it there: an empty text brings a
 * message and leaves the dialog open, so IDOK comes only with a non-empty name.
 */
#include "Main/Ui/catalog/PropertyNameDlg.h"

#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

CPropertyNameDlg::CPropertyNameDlg(CWnd* parent)
    : CDialog(CatalogDialogTemplate(IDD_PROPERTY_NAME), parent) {}

void CPropertyNameDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_PROPNAME_NAME, m_strName);
}

void CPropertyNameDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (m_strName.IsEmpty()) {
        MessageBoxA(GetSafeHwnd(), "You must enter a name for the property", AfxGetAppName(), MB_OK);
        return;
    }
    EndDialog(IDOK);
}
