/*
 * Edits a private copy of one view's export settings: the constructor copies the record, and every
 * exchanged control is bound straight to a field of that copy. The record passed in stays as it
 * was until the caller takes m_Record.
 */
#include "Main/Ui/orderlist/ExportOptionsDlg.h"

#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orderlist/OrderListDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

CExportOptionsDlg::CExportOptionsDlg(const ViewRecord& record, const CString& viewName, CWnd* parent)
    : CDialog(OrderListDialogTemplate(IDD_EXPORT_OPTIONS), parent), m_Record(record),
      m_strViewName(viewName) {}

BOOL CExportOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // None of the exchanged fields names the view, so the caption has to say whose options these
    // are.
    SetWindowText("Export Options - " + m_strViewName);
    return TRUE;
}

// One table serves both directions: pDX decides whether the fields fill the controls or the
// controls overwrite the fields.
void CExportOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_EXPORT_OPTIONS_FILE, m_Record.ExportFile);
    DDX_Text(pDX, IDC_EXPORT_OPTIONS_SEPARATOR, m_Record.Separator);
    DDX_Check(pDX, IDC_EXPORT_OPTIONS_QUOTES, m_Record.IncQuotes);
    DDX_Text(pDX, IDC_EXPORT_OPTIONS_QUOTE_CHAR, m_Record.QuoteChar);
    DDX_Check(pDX, IDC_EXPORT_OPTIONS_HEADINGS, m_Record.IncHeaders);
    DDX_Check(pDX, IDC_EXPORT_OPTIONS_TOTALS, m_Record.IncTots);
    DDX_Check(pDX, IDC_EXPORT_OPTIONS_HEADER, m_Record.IncHeader);
    DDX_Text(pDX, IDC_EXPORT_OPTIONS_HEADER_TEXT, m_Record.HeaderTxt);
    DDX_Check(pDX, IDC_EXPORT_OPTIONS_FOOTER, m_Record.IncFooter);
    DDX_Text(pDX, IDC_EXPORT_OPTIONS_FOOTER_TEXT, m_Record.FooterTxt);
}
