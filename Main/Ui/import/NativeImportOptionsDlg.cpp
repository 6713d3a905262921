/*
 * Lets the user edit the stored options of a native import type and, in a second small window,
 * pick a shop format that fills some of them in. The options object is loaded in the constructor,
 * edited in memory through the data exchange and written only by OK. Handlers follow one order:
 * read the controls into the options, apply a chosen format if there is one, then enable controls
 * to match. Format numbers come in two countings, because the chooser has the standard layout as
 * entry 0 and the main window's list leaves it out.
 */
#include "Main/Ui/import/NativeImportOptionsDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/import/ImportDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kNativeImportOptionsTitle("Native Options Error");
constexpr int kNativeOrderType = 6;

// The date layouts the importer knows, by their stored code.
struct DateFormatChoice {
    long code;
    const char* text;
};
constexpr DateFormatChoice kDateFormats[] = {
    {0, "Day/month/year (31/12/2024 13:45)"},
    {1, "Day, month name, year (31 Dec 2024)"},
    {2, "Year-month-day (2024-12-31T13:45:00)"},
    {3, "Dates as they stand in the file"},
    {4, "Month name, day, year (Dec 31, 2024 1:45 pm)"},
};

// Turns a stored code into a row of kDateFormats, which is also the row in the combo box because
// the box is filled in table order. Code 4 gives row 4; a code that is not in the table, such as
// 7, gives -1, which selects nothing.
int DateChoiceFromCode(long code) {
    for (int i = 0; i < static_cast<int>(std::size(kDateFormats)); ++i) {
        if (kDateFormats[i].code == code)
            return i;
    }
    return -1;
}

} // namespace

CProductImportOptionsDlg::CProductImportOptionsDlg(CWnd* parent)
    : CDialog(ImportDialogTemplate(IDD_PRODUCT_IMPORT_OPTIONS), parent) {
    On(LBN_DBLCLK, IDC_FORMAT_CHOICES, [this] { OnOK(); });
}

BOOL CProductImportOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kNativeImportOptionsTitle, [&] {
        SetErrorStep(-1);
        m_formats.SubclassDlgItem(IDC_FORMAT_CHOICES, this);
        const CStringArray entries = CNativeImportOptions::ChooserEntries();
        for (int i = 0; i < entries.GetSize(); ++i)
            m_formats.AddString(entries[i]);
        // The standard layout starts selected, so pressing OK at once returns 0 and not -1.
        m_formats.SetCurSel(0);
    });
    return TRUE;
}

void CProductImportOptionsDlg::OnOK() {
    // The row is the chooser entry itself, since the list was filled from entry 0 on. With no row
    // selected GetCurSel gives -1, the same value as a cancelled window.
    m_nChoice = m_formats.GetCurSel();
    EndDialog(IDOK);
}

void CProductImportOptionsDlg::OnCancel() {
    m_nChoice = -1;
    CDialog::OnCancel();
}

CNativeImportOptionsDlg::CNativeImportOptionsDlg(bool vatApplies, bool cubeCart, long settingsNumber,
                                                 bool chooseFormat, int format, CWnd* parent)
    : CDialog(ImportDialogTemplate(IDD_NATIVE_IMPORT_OPTIONS), parent),
      m_options(vatApplies, cubeCart, settingsNumber), m_bChooseFormat(chooseFormat),
      m_nFormatToChoose(format) {
    // Loaded before the window exists, so the first data exchange already has the stored values to
    // show.
    m_options.Load();
    for (int box : {IDC_NATOPT_USE_HEADING, IDC_NATOPT_SPLIT_VAT, IDC_NATOPT_DONT_SPLIT}) {
        On(BN_CLICKED, box, [this] {
            // UpdateControls looks at m_options and not at the boxes, so the click has to be read
            // into it first.
            UpdateData(TRUE);
            UpdateControls();
        });
    }
    On(BN_CLICKED, IDC_NATOPT_CHOOSE_FORMAT, [this] { OnChooseFormat(); });
    On(CBN_SELCHANGE, IDC_NATOPT_FORMAT, [this] { OnFormatSelected(); });
}

void CNativeImportOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_NATOPT_DATE_FORMAT, m_dateFormats);
    DDX_Control(pDX, IDC_NATOPT_FORMAT, m_formats);
    // Rows are worked out from the options at each load, so a format applied in memory shows up at
    // the next UpdateData(FALSE). On saving, the rows are read first and then turned back into
    // codes below.
    if (!pDX->m_bSaveAndValidate) {
        m_nDateChoice = DateChoiceFromCode(m_options.m_nDateFormat);
        m_nFormatRow = static_cast<int>(m_options.m_nImportFormat);
    }
    DDX_CBIndex(pDX, IDC_NATOPT_DATE_FORMAT, m_nDateChoice);
    DDX_CBIndex(pDX, IDC_NATOPT_FORMAT, m_nFormatRow);
    // A code this window has no row for stays as it was stored.
    if (pDX->m_bSaveAndValidate && m_nDateChoice >= 0)
        m_options.m_nDateFormat = kDateFormats[m_nDateChoice].code;
    // This list's row is stored as the format number without conversion. Row -1, nothing selected,
    // leaves the stored number alone.
    if (pDX->m_bSaveAndValidate && m_nFormatRow >= 0)
        m_options.m_nImportFormat = m_nFormatRow;
    DDX_Check(pDX, IDC_NATOPT_USE_HEADING, m_options.m_bUseNewHeading);
    DDX_Text(pDX, IDC_NATOPT_HEADING, m_options.m_sNewHeading);
    DDX_Check(pDX, IDC_NATOPT_SPLIT_VAT, m_options.m_bSplitVat);
    DDX_Text(pDX, IDC_NATOPT_VAT_COUNTRIES, m_options.m_sVatCountryCodes);
    DDX_Check(pDX, IDC_NATOPT_DONT_SPLIT, m_options.m_bDontSplitVat);
    DDX_Text(pDX, IDC_NATOPT_DONT_SPLIT_LOCATIONS, m_options.m_sDontSplitVatLocations);
    DDX_Check(pDX, IDC_NATOPT_RETAIL_PRICES, m_options.m_bRetailPrices);
    DDX_Check(pDX, IDC_NATOPT_VAT_EXCLUSIVE, m_options.m_bVatExclusive);
    DDX_Check(pDX, IDC_NATOPT_DIFFERENT_INVOICE_NUMBERS, m_options.m_bUseDifferentInvoiceNumbers);
}

BOOL CNativeImportOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kNativeImportOptionsTitle, [&] {
        SetErrorStep(-1);
        // The combo boxes can be filled only now: the base class call above ran the data exchange
        // that attached them to their controls.
        for (const DateFormatChoice& choice : kDateFormats)
            m_dateFormats.AddString(choice.text);
        const CStringArray entries = CNativeImportOptions::ChooserEntries();
        // The chooser's first entry, the standard layout, is no format a header comes from.
        for (int i = 1; i < entries.GetSize(); ++i)
            m_formats.AddString(entries[i]);

        const CString typeName = GetOrderTypeName(kNativeOrderType);
        CString text;
        text.Format("%s Options", static_cast<const char*>(typeName));
        SetWindowText(text);
        text.Format("&Use %s compatible header for order import file", static_cast<const char*>(typeName));
        SetDlgItemText(IDC_NATOPT_USE_HEADING, text);
        SetDlgItemText(
            IDC_NATOPT_HEADING_NOTE,
            "If your import file has all the correct information, but has different column names you "
            "can use a different import file header. You should type in a comma separated header "
            "using the FNKD names in the same order as the information columns in the file. For "
            "example, if the first column contains the order number use 'Order ID'.");
        // Needed a second time: during the base class call the combo boxes were still empty, so no
        // row could be selected in them.
        UpdateData(FALSE);

        SetErrorStep(-2);
        if (m_bChooseFormat) {
            int choice = m_nFormatToChoose;
            // Here -1 means that the caller wants the user asked. If the chooser is cancelled,
            // choice is -1 again and goes to ApplyChoice like any other value.
            if (choice == -1) {
                CProductImportOptionsDlg chooser(this);
                chooser.DoModal();
                choice = chooser.m_nChoice;
            }
            ApplyChoice(choice);
        }
        UpdateControls();
    });
    return TRUE;
}

// Reloads every control from the options when the format was applied. Text typed but not yet read
// would be lost in that, so the handlers call UpdateData(TRUE) beforehand.
void CNativeImportOptionsDlg::ApplyChoice(int choice) {
    if (m_options.ApplyChosenFormat(choice))
        UpdateData(FALSE);
}

void CNativeImportOptionsDlg::OnChooseFormat() {
    RunReported(kNativeImportOptionsTitle, [&] {
        SetErrorStep(-3);
        UpdateData(TRUE);
        CProductImportOptionsDlg chooser(this);
        chooser.DoModal();
        ApplyChoice(chooser.m_nChoice);
        UpdateControls();
    });
}

void CNativeImportOptionsDlg::OnFormatSelected() {
    RunReported(kNativeImportOptionsTitle, [&] {
        SetErrorStep(-4);
        // The data exchange sets m_nFormatRow from the list. Row 2 there is chooser entry 3, hence
        // the added 1 below.
        UpdateData(TRUE);
        // The list counts from the custom format, the chooser from the standard layout.
        if (m_nFormatRow >= 0)
            ApplyChoice(m_nFormatRow + 1);
        UpdateControls();
    });
}

void CNativeImportOptionsDlg::UpdateControls() {
    RunReported(kNativeImportOptionsTitle, [&] {
        SetErrorStep(-5);
        auto enable = [&](int id, bool on) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(on);
        };
        // The heading text and format list depend on the heading box alone. The VAT texts need two
        // things: VAT applies to this type, and their own box is ticked.
        const bool heading = m_options.m_bUseNewHeading;
        const bool vat = m_options.VatApplies();
        enable(IDC_NATOPT_HEADING, heading);
        enable(IDC_NATOPT_FORMAT, heading);
        enable(IDC_NATOPT_FORMAT_LABEL, heading);
        enable(IDC_NATOPT_SPLIT_VAT, vat);
        enable(IDC_NATOPT_DONT_SPLIT, vat);
        enable(IDC_NATOPT_VAT_COUNTRIES, vat && m_options.m_bSplitVat);
        enable(IDC_NATOPT_DONT_SPLIT_LOCATIONS, vat && m_options.m_bDontSplitVat);
    });
}

void CNativeImportOptionsDlg::OnOK() {
    RunReported(kNativeImportOptionsTitle, [&] {
        SetErrorStep(-6);
        if (!UpdateData(TRUE))
            return;
        // The window closes only when Save reports success; otherwise it stays open with the
        // values still in it.
        if (m_options.Save())
            EndDialog(IDOK);
    });
}
