/*
 * Lets the user choose printers, stationery and label pictures, and turns those choices into
 * registry values, picture files and text macros. LoadSettings reads the stored values and keeps a
 * second copy of them as they were at the start; the exchange function then moves them to and from
 * the controls. SaveSettingsAndPictures writes the values and compares them with the start copies
 * to decide which templates and pictures have to be made anew. A picture is first written under an
 * unused file name, and only then is its macro pointed at it. LoadSettings therefore has to run
 * before anything is saved.
 */
#include "Main/Ui/mail/Interior2.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/ReportText.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/mail/PPIPictures.h"
#include "Main/Ui/mail/WizardDialogTemplates.h"
#include "Main/Ui/orders/PrinterList.h"
#include "Main/mail/EmailCustomers.h"
#include "Main/orders/OrderOptionValues.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/ImageFiles.h"
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/Desktop.h"
#include "Platform/Win/MessageBox.h"

#include <filesystem>

namespace {

// An exclusive limit: the numbers tried run from 0 to 32766.
constexpr int kFirstFreeLimit = 32767;

// The two documents' settings: the per-site names and the stationery templates come from the
// order window's document options, which read what is written here.
CReportPageSettings InvoiceSettings(const CString& site) {
    // The site name is set before any load, because SiteValueName and LoadSettings work on this
    // object and the caller relies on them for the right site's values.
    CReportPageSettings settings("Invoice", "Invoice Options", "Templates\\InvoiceStandard.html", 1);
    settings.m_strSiteName = site;
    return settings;
}
CReportPageSettings PackingListSettings(const CString& site) {
    CReportPageSettings settings("Packing List", "Packing List Options",
                                 "Templates\\PackingListStandard.html", 0);
    settings.m_strSiteName = site;
    return settings;
}

// Read as the documents read them, so that the per-site switch (off when never stored) names the
// values the documents will take.
void ReadDocument(CReportPageSettings& settings, int& stationery) {
    // The paper type is only meaningful after the load, so the order of these two lines matters.
    settings.LoadSettings();
    stationery = static_cast<int>(settings.m_nPaperType);
}

// A changed stationery of the three picks its template; otherwise whatever is stored stays.
void WriteDocument(CReportPageSettings& settings, int stationery, int stationeryAtStart) {
    CRegistryKey key;
    const CString subkey = settings.m_strSubkey;
    // Loading first brings in the template now stored, which is written back unchanged unless the
    // stationery moved. Going from 0 to 2 stores GetSetTemplate(2); staying at 1 keeps a template
    // chosen elsewhere, and so does a value outside 0 to 2, such as -1 for no radio button.
    settings.LoadSettings();
    CString templateName = settings.m_strTemplate;
    if (stationery != stationeryAtStart && stationery >= 0 && stationery <= 2)
        templateName = settings.GetSetTemplate(stationery);
    key.WriteString(RegKeyOrderProcessing, subkey, settings.SiteValueName("ReportTemplate"), templateName);
    key.WriteLong(RegKeyOrderProcessing, subkey, settings.SiteValueName("ReportPaperType"), stationery);
}

// Tells whether the macro's text mentions blank.gif anywhere. An empty text gives false, because
// Find then returns -1. The field name goes into the statement as it stands, so it must be a
// constant without quotes, as both callers pass.
bool MacroHoldsPlaceholder(CDBAccess& database, const char* field) {
    CString value;
    CString sql;
    sql.Format("SELECT sValue from TText where sField = '%s'", field);
    database.QueryValue(sql, value);
    return value.Find("blank.gif") >= 0;
}

void Tell(CWnd* page, const CString& text) {
    MessageBoxA(page ? page->GetSafeHwnd() : nullptr, text, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

CInterior2::CInterior2(const CString& site)
    : CPropertyPageEx(WizardDialogTemplate(IDD_WIZ_TEMPLATES), 0, "Templates and Label Pictures",
                      "Choose the printers and stationery, and the pictures for your labels."),
      m_strSite(site) {
    // The handlers are registered here, before the window exists, and touch controls only when a
    // click or selection arrives. In the loop the id is captured by value, because the loop
    // variable is gone by the time a handler runs.
    On(BN_CLICKED, IDC_WIZ_TPL_USE_PPI, [this] { EnableControls(); });
    On(BN_CLICKED, IDC_WIZ_TPL_USE_LOGO, [this] { EnableControls(); });
    On(BN_CLICKED, IDC_WIZ_TPL_LOGO_BROWSE, [this] { OnBrowseLogo(); });
    for (int id : {IDC_WIZ_TPL_INV_PRINTER, IDC_WIZ_TPL_PACK_PRINTER})
        On(CBN_SELCHANGE, id, [this, id] { OnPrinterChanged(id); });
    On(BN_CLICKED, IDC_WIZ_TPL_PDF_BROWSE, [this] { BrowsePdfFolder(*this, IDC_WIZ_TPL_PDF_FOLDER); });
}

// Moves the values both ways. The page has two printer boxes but m_printing has room for one
// printer name, so each name is lent to m_printing for its own exchange and taken back afterwards.
// Swapping these steps would give one document the other's printer. After the call
// m_printing.printer holds the invoice printer.
void CInterior2::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_WIZ_TPL_PACK_PRINTER, m_packingListPrinters);
    DDX_Control(pDX, IDC_WIZ_TPL_INV_PRINTER, m_invoicePrinters);
    DDX_Control(pDX, IDC_WIZ_TPL_PPI_CLASS, m_ppiClasses);
    DDX_Radio(pDX, IDC_WIZ_TPL_PACK_STAT0, m_nPackingListStationery);
    DDX_Radio(pDX, IDC_WIZ_TPL_INV_STAT0, m_nInvoiceStationery);
    DDX_Text(pDX, IDC_WIZ_TPL_LOGO_FILE, m_strLogoFile);
    DDX_Check(pDX, IDC_WIZ_TPL_USE_LOGO, m_bUseLogo);
    DDX_Check(pDX, IDC_WIZ_TPL_USE_PPI, m_bUsePPI);
    DDX_Text(pDX, IDC_WIZ_TPL_PPI_NUMBER, m_strPPINumber);
    DDX_CBIndex(pDX, IDC_WIZ_TPL_PPI_CLASS, m_nPPIClass);
    // The boxes move together, so the invoice box tells the PDF choice for both.
    m_printing.printer = m_strPackingListPrinter;
    DDX_PrinterChoice(pDX, IDC_WIZ_TPL_PACK_PRINTER, IDC_WIZ_TPL_PDF_FOLDER, m_printing);
    m_strPackingListPrinter = m_printing.printer;
    m_printing.printer = m_strInvoicePrinter;
    DDX_PrinterChoice(pDX, IDC_WIZ_TPL_INV_PRINTER, IDC_WIZ_TPL_PDF_FOLDER, m_printing);
    m_strInvoicePrinter = m_printing.printer;
}

void CInterior2::LoadSettings() {
    CRegistryKey key;
    // The printers are kept under plain value names, whereas stationery and template go through
    // SiteValueName and can differ by site.
    m_strInvoicePrinter = key.ReadString(RegKeyOrderProcessing, "\\Invoice Options", "ReportPrinter", "");
    m_strPackingListPrinter =
        key.ReadString(RegKeyOrderProcessing, "\\Packing List Options", "ReportPrinter", "");
    CReportPageSettings invoice = InvoiceSettings(m_strSite);
    ReadDocument(invoice, m_nInvoiceStationery);
    CReportPageSettings packingList = PackingListSettings(m_strSite);
    ReadDocument(packingList, m_nPackingListStationery);
    m_strPPINumber = key.ReadString(RegKeyOrderProcessing, "\\PPI", "PPICode", "");
    m_nPPIClass = key.ReadLong(RegKeyOrderProcessing, "\\PPI", "PPIClass", 0);
    // An index of -1 would leave the class box without a selection, so the first class is taken
    // instead.
    if (m_nPPIClass == -1)
        m_nPPIClass = 0;
    m_strLogoFile = key.ReadString(RegKeyOrderProcessing, "\\Logo", "Filename", "");
    m_printing.Load(CString());
    // These copies are what SaveSettingsAndPictures compares against. They must be taken after the
    // last correction above: a class stored as -1 is remembered as 0 and so does not look like a
    // change.
    m_printingAtStart = m_printing;
    m_nInvoiceStationeryAtStart = m_nInvoiceStationery;
    m_nPackingListStationeryAtStart = m_nPackingListStationery;
    m_strPPINumberAtStart = m_strPPINumber;
    m_nPPIClassAtStart = m_nPPIClass;
    m_strLogoFileAtStart = m_strLogoFile;
    // No separate switch is read for the two check boxes: each starts ticked when its number or
    // file name is stored.
    m_bUsePPI = !m_strPPINumber.IsEmpty();
    m_bUseLogo = !m_strLogoFile.IsEmpty();
}

BOOL CInterior2::OnInitDialog() {
    // Must precede the base call, whose exchange already shows these values.
    LoadSettings();
    CPropertyPageEx::OnInitDialog();
    const std::vector<CString> printers = CDesktop::Current().Printers();
    // Taken after the settings' start values, so that going on stores the PDF choice.
    StartOnPdfsWithoutPrinters(m_printing, printers);
    // Two copies that differ only in the printer name, so that both boxes are filled with the same
    // PDF choice but each with its own printer.
    PrinterChoice packing = m_printing;
    packing.printer = m_strPackingListPrinter;
    FillPrinterChoice(m_packingListPrinters, printers, packing);
    PrinterChoice invoice = m_printing;
    invoice.printer = m_strInvoicePrinter;
    FillPrinterChoice(m_invoicePrinters, printers, invoice);
    // The position in this box is the class number that gets stored, so the order of the kinds
    // must agree with what PPIPictureKindOf expects.
    for (const PPIPictureKind& kind : PPIPictureKinds())
        m_ppiClasses.AddString(kind.className);
    m_link1.SubclassDlgItem(IDC_WIZ_TPL_LINK1, this);
    m_link2.SubclassDlgItem(IDC_WIZ_TPL_LINK2, this);
    m_link1.SetURL(GetLabelPicturesPage());
    m_link2.SetURL(GetLabelPicturesPage());
    // A second exchange is needed because the base call ran while the class box was still empty,
    // and an index can only be selected once the entries are there.
    UpdateData(FALSE);
    EnableControls();
    return TRUE;
}

void CInterior2::EnableControls() {
    // Reads the check boxes themselves, as the members are still at their old values when a click
    // arrives.
    const bool ppi = IsDlgButtonChecked(IDC_WIZ_TPL_USE_PPI) != 0;
    const bool logo = IsDlgButtonChecked(IDC_WIZ_TPL_USE_LOGO) != 0;
    GetDlgItem(IDC_WIZ_TPL_PPI_CLASS)->EnableWindow(ppi);
    GetDlgItem(IDC_WIZ_TPL_PPI_NUMBER)->EnableWindow(ppi);
    GetDlgItem(IDC_WIZ_TPL_LOGO_FILE)->EnableWindow(logo);
    GetDlgItem(IDC_WIZ_TPL_LOGO_BROWSE)->EnableWindow(logo);
    EnableFolderControls(*this, IDC_WIZ_TPL_INV_PRINTER, {IDC_WIZ_TPL_PDF_FOLDER, IDC_WIZ_TPL_PDF_BROWSE});
}

void CInterior2::OnPrinterChanged(int changed) {
    // Picks the box that was not touched: a change in the invoice box works on the packing list
    // box, together with the packing list printer's name.
    CComboBox& other = changed == IDC_WIZ_TPL_INV_PRINTER ? m_packingListPrinters : m_invoicePrinters;
    const CString& otherPrinter =
        changed == IDC_WIZ_TPL_INV_PRINTER ? m_strPackingListPrinter : m_strInvoicePrinter;
    FollowPdfChoice(other, otherPrinter, GetDlgItemText(changed) == kKeepAsPdfChoice);
    EnableControls();
}

void CInterior2::OnBrowseLogo() {
    // Takes in the typed text first, so that the file dialog starts from the name now in the box.
    UpdateData(TRUE);
    CFileDialog dialog(TRUE, nullptr, m_strLogoFile, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "JPG Files (*.jpg)|*.jpg|BMP Files (*.bmp)|*.bmp|PNG Files (*.png)|*.png|GIF Files "
                       "(*.gif)|*.gif|All Files (*.*)|*.*|",
                       this);
    if (dialog.DoModal() != IDOK)
        return;
    m_strLogoFile = dialog.GetPathName();
    // Sets this one box only; a full exchange is not needed for a single changed value.
    SetDlgItemText(IDC_WIZ_TPL_LOGO_FILE, m_strLogoFile);
}

BOOL CInterior2::OnSetActive() {
    if (m_pSheet)
        m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPageEx::OnSetActive();
}

BOOL CInterior2::OnKillActive() {
    // The exchange must come before the printer check, which judges m_printing as just read from
    // the controls. Without a window there is nothing to read or check, and the page may be left.
    if (GetWidget() && !UpdateData(TRUE))
        return FALSE;
    if (GetWidget() && !CheckPrinterChoice(*this, IDC_WIZ_TPL_PDF_FOLDER, m_printing))
        return FALSE;
    return CPropertyPageEx::OnKillActive();
}

// Stores the settings first and makes pictures last, so a picture that cannot be made leaves the
// settings already written. The number, class and logo file are written even when their boxes are
// unticked; the ticks only decide whether a picture is made.
void CInterior2::SaveSettingsAndPictures() {
    CRegistryKey key;
    key.WriteString(RegKeyOrderProcessing, "\\Packing List Options", "ReportPrinter",
                    m_strPackingListPrinter);
    key.WriteString(RegKeyOrderProcessing, "\\Invoice Options", "ReportPrinter", m_strInvoicePrinter);
    if (m_printing.Save(m_printingAtStart))
        m_printingAtStart = m_printing;
    CReportPageSettings invoice = InvoiceSettings(m_strSite);
    WriteDocument(invoice, m_nInvoiceStationery, m_nInvoiceStationeryAtStart);
    CReportPageSettings packingList = PackingListSettings(m_strSite);
    WriteDocument(packingList, m_nPackingListStationery, m_nPackingListStationeryAtStart);
    key.WriteString(RegKeyOrderProcessing, "\\PPI", "PPICode", m_strPPINumber);
    key.WriteLong(RegKeyOrderProcessing, "\\PPI", "PPIClass", m_nPPIClass);
    key.WriteString(RegKeyOrderProcessing, "\\Logo", "Filename", m_strLogoFile);
    {
        // A placeholder picture in the macro means no picture was ever made.
        CDBAccess database;
        if (database.IsOpen()) {
            if (MacroHoldsPlaceholder(database, kPPIMacro))
                m_strPPINumberAtStart.Empty();
            if (MacroHoldsPlaceholder(database, kLogoMacro))
                m_strLogoFileAtStart.Empty();
        }
    }
    // Class and number both count, because the class decides the base picture and the number is
    // drawn on it. Changing the class from 0 to 1 with the same number therefore makes a new file.
    if (m_bUsePPI && (m_strPPINumber != m_strPPINumberAtStart || m_nPPIClass != m_nPPIClassAtStart))
        MakePPIPicture();
    if (m_bUseLogo && m_strLogoFile != m_strLogoFileAtStart)
        MakeLogoPicture();
}

CString CInterior2::PPIBasePicture(long ppiClass, int& left) {
    const PPIPictureKind& kind = PPIPictureKindOf(ppiClass);
    left = kind.numberLeft;
    return GetProgramPath(CString("Templates/") + kind.file);
}

CString CInterior2::GetLabelPicturesPage() {
    return GetProgramPath("Help/LabelPictures.html");
}

// With Logo0.jpg and Logo1.jpg present, the base "Logo" gives Logo2.jpg. Existing pictures are
// thus never chosen as the target. The error code overload of exists reports a failed check as
// false instead of throwing, so such a name is returned as free.
CString CInterior2::NextFreePictureName(const CString& base, CString& lastTried) {
    for (long n = 0; n < kFirstFreeLimit; ++n) {
        lastTried.Format("%s%ld.jpg", base.GetString(), n);
        std::error_code error;
        if (!std::filesystem::exists(ToSystemPath(lastTried).GetString(), error))
            return lastTried;
    }
    return CString();
}

void CInterior2::MakePPIPicture() {
    int left = 0;
    const CString source = PPIBasePicture(m_nPPIClass, left);
    std::error_code error;
    // Checked before a name is sought, so the message can tell the user which base picture is
    // absent.
    if (!std::filesystem::exists(source.GetString(), error)) {
        CString text;
        text.Format("Can't open the PPI file '%s'", source.GetString());
        Tell(this, text);
        return;
    }
    // Typed text: only as a plain part of the name, never a way into another folder.
    CString lastTried;
    // The counter follows the number directly: if the name part is HQ12, the first candidate is
    // PPIHQ120.jpg and the next PPIHQ121.jpg.
    const CString name =
        NextFreePictureName(GetProgramPath("PPI" + SafeFileNamePart(m_strPPINumber)), lastTried);
    if (name.IsEmpty()) {
        CString text;
        text.Format("Can't create the PPI file '%s'", lastTried.GetString());
        Tell(this, text);
        return;
    }
    // The number is drawn as typed, not in its file name form. The macro is set only after the
    // drawing succeeded, so a failure leaves it pointing at the earlier picture.
    if (DrawTextOnImageFile(source, name, m_strPPINumber, left, kPPINumberTop, kImageFormatJpeg,
                            kPPINumberHeight))
        SetLabelMacro(kPPIMacro, kPPIDescription, name);
    else
        Tell(this, "Can't create the PPI file");
}

void CInterior2::MakeLogoPicture() {
    CString lastTried;
    const CString name = NextFreePictureName(GetProgramPath("Logo"), lastTried);
    if (name.IsEmpty()) {
        CString text;
        text.Format("Can't create the Logo file '%s'", lastTried.GetString());
        Tell(this, text);
        return;
    }
    // The chosen file is converted into a new JPEG, and the macro names that copy, so later
    // changes to the user's own file do not reach the label.
    if (ConvertImageToJpeg(this, m_strLogoFile, name, 60))
        SetLabelMacro(kLogoMacro, kLogoDescription, name);
    else
        Tell(this, "Can't create the Logo file");
}

bool CInterior2::SetLabelMacro(const CString& field, const CString& description, const CString& value) {
    bool found = false;
    CString checkField;
    CString checkValue;
    RunReported(ErrorTitle("Wizard2 Error"), [&] {
        CReportText text;
        text.Open();
        // The first row with this field wins, and its condition is remembered so that the update
        // below can single it out from rows with the same field but another condition.
        for (; !text.IsEOF(); text.MoveNext())
            if (text.m_sField == field) {
                found = true;
                checkField = text.m_sCheckField;
                checkValue = text.m_sCheckValue;
                break;
            }
        text.Close();
    });
    CString sql;
    if (!found) {
        // The new row has type 1 and an empty condition, so a later call finds it by its field and
        // updates it.
        sql.Format(
            "INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES ('%s', '%s', "
            "'%s', 1, '', '')",
            EscapeSqlQuotes(field).GetString(), EscapeSqlQuotes(value).GetString(),
            EscapeSqlQuotes(description).GetString());
    } else {
        // In SQL a comparison with '' is not true for NULL, so an empty check also accepts NULL:
        // it becomes (sCheckField = '' OR IsNull(sCheckField)), while a check on X stays
        // (sCheckField = 'X' ). Quotes are doubled in each text put into the statement.
        sql.Format(
            "UPDATE TText Set sValue = '%s', sDesc = '%s', nType = %ld where sField='%s' AND (sCheckField = "
            "'%s' %s) AND (sCheckValue= '%s' %s)",
            EscapeSqlQuotes(value).GetString(), EscapeSqlQuotes(description).GetString(), 1L,
            EscapeSqlQuotes(field).GetString(), EscapeSqlQuotes(checkField).GetString(),
            checkField.IsEmpty() ? "OR IsNull(sCheckField)" : "", EscapeSqlQuotes(checkValue).GetString(),
            checkValue.IsEmpty() ? "OR IsNull(sCheckValue)" : "");
    }
    CDBAccess database;
    return database.IsOpen() && database.Execute(sql);
}
