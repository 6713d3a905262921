/*
 * Keeps one file name in step between the edit field, the file dialog and the stored last name.
 * m_strFileName is the go-between: UpdateData(TRUE) fills it from the field and UpdateData(FALSE)
 * writes it back.
 */
#include "OrderProcessor/OptionsFileNameDlg.h"

#include "OrderProcessor/DeliveryOptionsFile.h"
#include "OrderProcessor/OrderProcessorDialogIds.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"

COptionsFileNameDlg::COptionsFileNameDlg(UINT templateId, bool saving, CWnd* parent)
    : CDialog(templateId, parent), m_strFileName(ReadLastDeliveryOptionsFileName()), m_bSaving(saving) {
    On(BN_CLICKED, IDC_OPTIONS_FILE_BROWSE, [this] { OnBrowse(); });
}

void COptionsFileNameDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_OPTIONS_FILE_NAME, m_strFileName);
}

void COptionsFileNameDlg::OnBrowse() {
    // Reads the typed name first, so the file dialog opens on it and a cancelled dialog leaves it
    // in place.
    UpdateData(TRUE);
    // No overwrite question: the export replaces the file anyway, as the user asked.
    CFileDialog dialog(
        m_bSaving ? FALSE : TRUE, "zvo", m_strFileName.IsEmpty() ? nullptr : (LPCTSTR)m_strFileName,
        OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, "ZVO Files (*.zvo)|*.zvo|All Files (*.*)|*.*|", this);
    if (dialog.DoModal() != IDOK)
        return;
    m_strFileName = dialog.GetPathName();
    UpdateData(FALSE);
}

void COptionsFileNameDlg::OnOK() {
    // A failed read keeps the box open and stores nothing.
    if (!UpdateData(TRUE))
        return;
    WriteLastDeliveryOptionsFileName(m_strFileName);
    CDialog::OnOK();
}
