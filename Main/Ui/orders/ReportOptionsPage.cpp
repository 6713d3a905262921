/*
 * Edits the printing settings of one kind of document, chosen by the name and caption given to the
 * constructor. Handlers that change settings read the controls into m_settings, let it work out
 * the change, write the result back to the controls and mostly end in UpdateControls, which
 * enables or hides what depends on it. The flags m_bReady and m_bExchanging stop the template
 * box's own change notices from starting an exchange too early or inside another. OnOK stores the
 * settings, then the PDF folder if it was changed.
 */
#include "Main/Ui/orders/ReportOptionsPage.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/SelectProgramDlg.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Main/Ui/orders/PrinterList.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Win/Desktop.h"
#include "Platform/Win/MessageBox.h"

// Shared by every page of this class: the constructor clears it and each exchange copies it to or
// from the box.
bool g_bOptionsPricesIncludeVAT = false;
long g_nLastOptionsPage = 0;

namespace {
const char kReportOptionsPageTitle[] = "Report Options Error";
// The position here is the paper type: STANDARD is 0, LABEL 2 and OTHER 3. DDX_Radio counts the
// same buttons, so both orders must agree.
const int kSetButtons[] = {IDC_REPORT_SET_STANDARD, IDC_REPORT_SET_DOCWALLETS, IDC_REPORT_SET_LABEL,
                           IDC_REPORT_SET_OTHER};
} // namespace

CReportOptionsPage::CReportOptionsPage(const CString& site, const CString& dataFolder, const CString& name,
                                       const CString& caption, const CString& defaultTemplate)
    : CPropertyPage(OrdersDialogTemplate(IDD_REPORT_OPTIONS_PAGE)),
      m_settings(name, caption, defaultTemplate, 0), m_strDataFolder(dataFolder) {
    m_strCaption = caption;
    m_settings.m_strSiteName = site;
    g_bOptionsPricesIncludeVAT = false;
    m_settings.LoadSettings();
    for (long set = 0; set < 3; ++set)
        On(BN_CLICKED, kSetButtons[set], [this, set] { OnTemplateSet(set); });
    On(BN_CLICKED, IDC_REPORT_SET_OTHER, [this] { OnTemplateSet(3); });
    On(CBN_SELCHANGE, IDC_REPORT_OTHER_SETS, [this] { OnOtherSetSelected(); });
    // Setting the text from code sends this notice too. Without the test, loading the template box
    // would start a save exchange halfway and read boxes that are not filled yet over the
    // settings.
    On(EN_CHANGE, IDC_REPORT_TEMPLATE, [this] {
        if (m_bReady && !m_bExchanging)
            UpdateControls();
    });
    On(BN_CLICKED, IDC_REPORT_OUTPUT_IN_PARTS, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_REPORT_USE_SUPPLIERS, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_REPORT_BROWSE, [this] { OnBrowseTemplate(); });
    On(BN_CLICKED, IDC_REPORT_EDIT_TEMPLATE, [this] { OnEditTemplate(); });
    On(BN_CLICKED, IDC_REPORT_EDIT_HILIGHT, [this] { OnEditHighlightCode(); });
    On(BN_CLICKED, IDC_REPORT_USE_DIFFERENT, [this] { OnUseDifferentReport(); });
    On(CBN_SELCHANGE, IDC_REPORT_PRINTER, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_REPORT_PDF_BROWSE, [this] { BrowsePdfFolder(*this, IDC_REPORT_PDF_FOLDER); });
}

void CReportOptionsPage::DoDataExchange(CDataExchange* pDX) {
    m_bExchanging = true;
    // A failed validation leaves the exchange by an exception, so a destructor clears the flag;
    // left set, it would silence the template box until the next exchange.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_bExchanging};
    CReportPageSettings& s = m_settings;
    DDX_Control(pDX, IDC_REPORT_PRINTER, m_printers);
    DDX_Control(pDX, IDC_REPORT_OTHER_SETS, m_sets);
    DDX_Control(pDX, IDC_REPORT_SUPPLIER, m_suppliers);
    // The stored printer goes in first, since the PDF choice does not touch it: a page stored with
    // "Laser" and now on PDFs still keeps "Laser".
    m_printing.printer = s.m_strPrinter;
    DDX_PrinterChoice(pDX, IDC_REPORT_PRINTER, IDC_REPORT_PDF_FOLDER, m_printing);
    s.m_strPrinter = m_printing.printer;
    DDX_CBString(pDX, IDC_REPORT_OTHER_SETS, s.m_strOtherTemplate);
    DDX_Text(pDX, IDC_REPORT_TEMPLATE, s.m_strTemplate);
    DDX_Check(pDX, IDC_REPORT_DISMISS_PRINT_DIALOG, s.m_bDismissPrintDialog);
    DDX_Check(pDX, IDC_REPORT_PRINT_IF_NOT_PRINTED, s.m_bPrintIfNotPrinted);
    DDX_Check(pDX, IDC_REPORT_INK_SAVE, s.m_bInkSaveMode);
    DDX_Check(pDX, IDC_REPORT_HILIGHT_QTY, s.m_bHilightQty);
    DDX_Check(pDX, IDC_REPORT_USE_DIFFERENT, s.m_bUseDifferentReport);
    DDX_Check(pDX, IDC_REPORT_OUTPUT_IN_PARTS, s.m_bOutputToPrinterEnabled);
    DDX_Check(pDX, IDC_REPORT_USE_REPRINT, s.m_bUseReprint);
    DDX_Check(pDX, IDC_REPORT_USE_SUPPLIERS, s.m_bUseSuppliers);
    DDX_Check(pDX, IDC_REPORT_PRICES_INCLUDE_VAT, g_bOptionsPricesIncludeVAT);
    DDX_Text(pDX, IDC_REPORT_PAGE_WIDTH, s.m_nPageWidth);
    DDX_Text(pDX, IDC_REPORT_MESSAGE_HEIGHT, s.m_nMessageHeight);
    DDX_Text(pDX, IDC_REPORT_HEADER_HEIGHT, s.m_nHeaderHeight);
    int paperType = static_cast<int>(s.m_nPaperType);
    DDX_Radio(pDX, IDC_REPORT_SET_STANDARD, paperType);
    s.m_nPaperType = paperType;
    DDX_Text(pDX, IDC_REPORT_PARTS, s.m_nOutputToPrinter);
    DDV_MinMaxLong(pDX, s.m_nOutputToPrinter, 1, 10000);
    DDX_CBString(pDX, IDC_REPORT_SUPPLIER, s.m_strSupplierToUse);
}

CString CReportOptionsPage::GetLabelStationeryPage() {
    return GetProgramPath("Help/LabelStationery.html");
}

BOOL CReportOptionsPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    RunReported(ErrorTitle(kReportOptionsPageTitle), [&] {
        m_settings.LoadSettings();
        m_printing.Load(m_settings.m_strPrinter);
        m_printingLoaded = m_printing;
        FillPrinterChoice(m_printers, CDesktop::Current().Printers(), m_printing);
        // Set by hand because the base class's exchange ran before Load; otherwise UpdateControls
        // would read the empty box back as the folder.
        SetDlgItemText(IDC_REPORT_PDF_FOLDER, m_printing.folder);

        m_note.SubclassDlgItem(IDC_REPORT_NOTE, this);
        m_note.SetBkColour(RGB(255, 255, 151));
        m_link.SubclassDlgItem(IDC_REPORT_LINK, this);
        m_link.SetURL(GetLabelStationeryPage());

        int chosen = 0;
        m_templateSets = m_settings.ReadTemplateSets(chosen);
        for (const auto& set : m_templateSets)
            m_sets.AddString(set.name);
        for (const char* supplier : {"1", "2", "3"})
            m_suppliers.AddString(supplier);
        m_suppliers.SetCurSel(m_settings.GetSupplierPosition());
        if (m_templateSets.empty()) {
            GetDlgItem(IDC_REPORT_SET_OTHER)->ShowWindow(SW_HIDE);
            m_sets.ShowWindow(SW_HIDE);
            // Type 3 belongs to the button just hidden, so the settings are told there are no sets
            // and the controls are loaded again.
            if (m_settings.m_nPaperType == 3) {
                m_settings.NoTemplateSets();
                UpdateData(FALSE);
            }
        } else {
            m_sets.SetCurSel(chosen);
        }
        m_bReady = true;
        UpdateControls();
    });
    return TRUE;
}

void CReportOptionsPage::UpdateControls() {
    if (!GetSafeHwnd())
        return;
    UpdateData(TRUE);
    const CReportPageSettings& s = m_settings;
    GetDlgItem(IDC_REPORT_EDIT_TEMPLATE)->EnableWindow(!s.m_strTemplate.IsEmpty());
    EnableFolderControls(*this, IDC_REPORT_PRINTER, {IDC_REPORT_PDF_FOLDER, IDC_REPORT_PDF_BROWSE});
    GetDlgItem(IDC_REPORT_PARTS)->EnableWindow(s.m_bOutputToPrinterEnabled);
    GetDlgItem(IDC_REPORT_PARTS_LABEL)->EnableWindow(s.m_bOutputToPrinterEnabled);
    // The caption tells the kinds of document apart by its exact text, so a caption changed where
    // the page is created must be changed here too, or these controls stay hidden.
    const bool reprint = s.m_strCaption == "Invoice Options" || s.m_strCaption == "Packing List Options";
    GetDlgItem(IDC_REPORT_USE_REPRINT)->ShowWindow(reprint ? SW_SHOW : SW_HIDE);
    m_sets.EnableWindow(s.m_nPaperType == 3);
    const bool purchase = s.m_strCaption == "Purchase Order Options";
    for (int id : {IDC_REPORT_USE_SUPPLIERS, IDC_REPORT_SUPPLIER, IDC_REPORT_SUPPLIER_LABEL})
        GetDlgItem(id)->ShowWindow(purchase ? SW_SHOW : SW_HIDE);
    m_suppliers.EnableWindow(s.m_bUseSuppliers);
    GetDlgItem(IDC_REPORT_SUPPLIER_LABEL)->EnableWindow(s.m_bUseSuppliers);
}

void CReportOptionsPage::OnTemplateSet(long paperType) {
    // Read first, so that edits in the other boxes are not overwritten when the settings are shown
    // again below.
    UpdateData(TRUE);
    m_settings.ChooseTemplateSet(paperType, m_templateSets, m_sets.GetCurSel());
    UpdateData(FALSE);
    UpdateControls();
}

void CReportOptionsPage::OnOtherSetSelected() {
    OnTemplateSet(3);
    // Picking a set in the list implies the OTHER button. The type has to reach the button through
    // UpdateData(FALSE) before UpdateControls reads the page, or the button's old state would be
    // read back.
    m_settings.m_nPaperType = 3;
    UpdateData(FALSE);
    UpdateControls();
}

void CReportOptionsPage::OnBrowseTemplate() {
    const CString& folder = m_strDataFolder;
    const CString start =
        m_settings.m_strTemplate.IsEmpty() ? CString() : ToSystemPath(folder + m_settings.m_strTemplate);
    UpdateData(TRUE);
    // FALSE makes this a save-as dialog, so a name that does not exist yet is accepted; only its
    // folder must be there.
    CFileDialog dialog(FALSE, nullptr, start, OFN_PATHMUSTEXIST,
                       "Html Files (*.html)|*.html|All Files (*.*)|*.*|", this);
    if (dialog.DoModal() != IDOK)
        return;
    m_settings.TemplateBrowsed(dialog.GetPathName());
    UpdateData(FALSE);
    UpdateControls();
}

void CReportOptionsPage::OnEditTemplate() {
    UpdateData(TRUE);
    const CString path = m_settings.GetTemplatePath(m_strDataFolder);
    if (!WaitForFile(path, 1, 0)) {
        MessageBoxA(GetSafeHwnd(), "The template does not exist", "Report Options", MB_OK);
        return;
    }
    // An empty default runs the desktop's own program for the file.
    CSelectProgramDlg chooser(path, "ReqPrintEditor", "Select program to edit the printed page", "", this);
    chooser.DoModal();
}

void CReportOptionsPage::OnEditHighlightCode() {
    m_settings.EditHilightCode([this](const CString& file) {
        CSelectProgramDlg chooser(file, "ReportHtmlEdit", "Select program to edit the HTML", "", this);
        chooser.DoModal();
    });
}

void CReportOptionsPage::OnUseDifferentReport() {
    UpdateData(TRUE);
    // The exchange has already stored the box's new state, which is passed on; the second exchange
    // shows whatever the switch changed in the settings.
    m_settings.SwitchUseDifferentReport(m_settings.m_bUseDifferentReport);
    UpdateData(FALSE);
}

void CReportOptionsPage::OnOK() {
    UpdateData(TRUE);
    m_settings.SaveSettings();
    // Compared with the copy from loading; renewing it after a write means another OnOK writes
    // only newer changes.
    if (m_printing.Save(m_printingLoaded))
        m_printingLoaded = m_printing;
    CPropertyPage::OnOK();
}

BOOL CReportOptionsPage::OnKillActive() {
    if (!CPropertyPage::OnKillActive())
        return FALSE;
    return CheckPrinterChoice(*this, IDC_REPORT_PDF_FOLDER, m_printing) ? TRUE : FALSE;
}

BOOL CReportOptionsPage::OnSetActive() {
    // CReportOptions writes the same global, so it holds the position of whichever page of the two
    // classes was shown last.
    g_nLastOptionsPage = m_nSheetPosition;
    return CPropertyPage::OnSetActive();
}
