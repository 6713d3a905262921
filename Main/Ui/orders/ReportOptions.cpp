/*
 * Shows and stores the printers, contents, sort orders and grouping of four reports. OnInitDialog
 * fills the lists once the base class has attached them, UpdateControls reads the whole page into
 * m_values and m_printing, and OnOK writes both out. Keeping PDFs is one setting for the four
 * printer boxes, so OnPrinterChanged brings them into line before the page is read.
 */
#include "Main/Ui/orders/ReportOptions.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Main/Ui/orders/PrinterList.h"
#include "Main/Ui/orders/ReportOptionsPage.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Win/Desktop.h"

namespace {
const char kReportOptionsTitle[] = "PickingList Options Error";
// The position in these two arrays is the report number, which also indexes m_strPrinter and
// m_bDismissPrintDialog, so the order must match there.
const int kPrinterIds[] = {IDC_REPORTS_PICKING_PRINTER, IDC_REPORTS_SALES_PRINTER,
                           IDC_REPORTS_PRODUCT_PRINTER, IDC_REPORTS_PROFIT_PRINTER};
const int kDismissIds[] = {IDC_REPORTS_PICKING_DISMISS, IDC_REPORTS_SALES_DISMISS,
                           IDC_REPORTS_PRODUCT_DISMISS, IDC_REPORTS_PROFIT_DISMISS};
} // namespace

CReportOptions::CReportOptions() : CPropertyPage(OrdersDialogTemplate(IDD_REPORT_OPTIONS)) {
    On(BN_CLICKED, IDC_REPORTS_PICKING_ORDERS, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_REPORTS_SALES_ORDERS, [this] { UpdateControls(); });
    for (int id = IDC_REPORTS_PICKING_SORT0; id <= IDC_REPORTS_PICKING_SORT4; ++id)
        On(BN_CLICKED, id, [this] { UpdateControls(); });
    for (int report = 0; report < CReportOptionValues::kReportCount; ++report)
        On(CBN_SELCHANGE, kPrinterIds[report], [this, report] { OnPrinterChanged(report); });
    On(BN_CLICKED, IDC_REPORTS_PDF_BROWSE, [this] { BrowsePdfFolder(*this, IDC_REPORTS_PDF_FOLDER); });
}

void CReportOptions::DoDataExchange(CDataExchange* pDX) {
    CReportOptionValues& v = m_values;
    for (int report = 0; report < CReportOptionValues::kReportCount; ++report) {
        DDX_Control(pDX, kPrinterIds[report], m_printers[report]);
        // The shared choice takes on each report's printer in turn. A box on the PDF row leaves
        // the printer untouched, so without this line report 1 would be given report 0's printer.
        m_printing.printer = v.m_strPrinter[report];
        DDX_PrinterChoice(pDX, kPrinterIds[report], IDC_REPORTS_PDF_FOLDER, m_printing);
        v.m_strPrinter[report] = m_printing.printer;
        DDX_Check(pDX, kDismissIds[report], v.m_bDismissPrintDialog[report]);
    }
    DDX_Check(pDX, IDC_REPORTS_PICKING_ORDERS, v.m_Contents.bPickingIncludeOrders);
    DDX_Check(pDX, IDC_REPORTS_PICKING_TIME, v.m_Contents.bPickingIncludeTime);
    DDX_Check(pDX, IDC_REPORTS_PICKING_COMPACT, v.m_Contents.bPickingCompact);
    DDX_Check(pDX, IDC_REPORTS_SALES_ORDERS, v.m_Contents.bSalesIncludeOrders);
    DDX_Check(pDX, IDC_REPORTS_SALES_TIME, v.m_Contents.bSalesIncludeTime);
    DDX_Check(pDX, IDC_REPORTS_PROFIT_ORDERS, v.m_Contents.bProfitIncludeOrders);
    DDX_Check(pDX, IDC_REPORTS_PROFIT_PANDP, v.m_Contents.bProfitIncludePandP);
    int picking = static_cast<int>(v.m_nPickingSortBy);
    DDX_Radio(pDX, IDC_REPORTS_PICKING_SORT0, picking);
    v.m_nPickingSortBy = picking;
    // The product reports know only "by first supplier" (1); anything else is their own order.
    int product = v.m_nProductSortBy == 1 ? 1 : 0;
    DDX_Radio(pDX, IDC_REPORTS_PRODUCT_SORT0, product);
    v.m_nProductSortBy = product;
    DDX_Control(pDX, IDC_REPORTS_GROUPING, m_grouping);
}

BOOL CReportOptions::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    RunReported(ErrorTitle(kReportOptionsTitle), [&] {
        // The printer name stays empty, as each report has its own; the copy made next is what
        // Save compares with.
        m_printing.Load(CString());
        m_printingLoaded = m_printing;
        const std::vector<CString> printers = CDesktop::Current().Printers();
        for (int report = 0; report < CReportOptionValues::kReportCount; ++report) {
            PrinterChoice box = m_printing;
            box.printer = m_values.m_strPrinter[report];
            FillPrinterChoice(m_printers[report], printers, box);
        }
        // The base class's exchange ran before Load, so the folder box is still empty;
        // UpdateControls below would read that back over the folder.
        SetDlgItemText(IDC_REPORTS_PDF_FOLDER, m_printing.folder);
        m_grouping.SetItemData(m_grouping.AddString(CReportOptionValues::kNoGrouping), 0);
        const int chosen = m_values.ReadGroupingFields();
        int select = 0;
        for (int n = 1; n <= m_values.m_arrGroupingNames.GetSize(); ++n) {
            const int index = m_grouping.AddString(m_values.m_arrGroupingNames[n - 1]);
            // The item data, not the row, says which grouping this is: 0 for none, n for name n -
            // 1. Rows can shift if the list sorts, so the chosen one is looked for after all are
            // added.
            m_grouping.SetItemData(index, n);
        }
        for (int index = 0; index < m_grouping.GetCount(); ++index)
            if (static_cast<int>(m_grouping.GetItemData(index)) == chosen)
                select = index;
        m_grouping.SetCurSel(select);
        UpdateControls();
    });
    return TRUE;
}

void CReportOptions::UpdateControls() {
    if (!GetSafeHwnd())
        return;
    UpdateData(TRUE);
    GetDlgItem(IDC_REPORTS_PICKING_TIME)->EnableWindow(m_values.m_Contents.bPickingIncludeOrders);
    GetDlgItem(IDC_REPORTS_SALES_TIME)->EnableWindow(m_values.m_Contents.bSalesIncludeOrders);
    EnableFolderControls(*this, IDC_REPORTS_PICKING_PRINTER,
                         {IDC_REPORTS_PDF_FOLDER, IDC_REPORTS_PDF_BROWSE});
}

void CReportOptions::OnPrinterChanged(int report) {
    const bool keepPdfs = GetDlgItemText(kPrinterIds[report]) == kKeepAsPdfChoice;
    // The others must follow before UpdateControls: the exchange keeps the PDF flag of the box it
    // reads last, so a box left behind could overrule the one the user changed.
    for (int other = 0; other < CReportOptionValues::kReportCount; ++other)
        if (other != report)
            FollowPdfChoice(m_printers[other], m_values.m_strPrinter[other], keepPdfs);
    UpdateControls();
}

void CReportOptions::OnOK() {
    RunReported(ErrorTitle(kReportOptionsTitle), [&] {
        UpdateData(TRUE);
        m_values.SaveSettings();
        // Save also gives false when the write fails; the loaded copy then stays old, so the next
        // OnOK tries again.
        if (m_printing.Save(m_printingLoaded))
            m_printingLoaded = m_printing;
        const int selected = m_grouping.GetCurSel();
        if (selected >= 0)
            m_values.ChooseGrouping(static_cast<int>(m_grouping.GetItemData(selected)));
    });
    CPropertyPage::OnOK();
}

BOOL CReportOptions::OnKillActive() {
    if (!CPropertyPage::OnKillActive())
        return FALSE;
    // The base class's exchange has just filled m_printing, so the check sees the folder as typed;
    // FALSE keeps the user on this page.
    return CheckPrinterChoice(*this, IDC_REPORTS_PDF_FOLDER, m_printing) ? TRUE : FALSE;
}

BOOL CReportOptions::OnSetActive() {
    g_nLastOptionsPage = m_values.m_nSheetPosition;
    return CPropertyPage::OnSetActive();
}
