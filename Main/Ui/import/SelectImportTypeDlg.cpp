/*
 * Offers the import types as radio buttons, starting from the remembered choice, and turns the
 * selected number into the order type, names and shop format the caller reads.
 */
#include "Main/Ui/import/SelectImportTypeDlg.h"

#include "Main/Ui/import/ImportDialogTemplates.h"
#include "Main/import/ImportTypeChoices.h"
#include "Platform/Ui/DataExchange.h"

CSelectImportTypeDlg::CSelectImportTypeDlg(CWnd* parent)
    : CDialog(ImportDialogTemplate(IDD_SELECT_IMPORT_TYPE), parent), m_nChoice(ReadDefaultImportType()) {}

void CSelectImportTypeDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, IDC_SELECT_TYPE_FIRST, m_nChoice);
}

void CSelectImportTypeDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    const ImportTypeChoice choice = ImportTypeChoiceOf(m_nChoice);
    m_nOrderType = choice.nOrderType;
    m_sOrderTypeName = choice.sOrderTypeName;
    m_sTypeName = choice.sTypeName;
    m_nShopFormat = choice.nShopFormat;
    // Reached only through OK, so cancelling leaves the remembered choice unchanged.
    WriteDefaultImportType(m_nChoice);
    EndDialog(IDOK);
}
