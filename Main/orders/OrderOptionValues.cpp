/*
 * Holds the order options in memory and moves them to and from the registry, the template-set file
 * and the company table. A CReportPageSettings is built with its names and defaults, is given its
 * site name, and then LoadSettings fills it; SaveSettings writes the same value names back.
 * SiteValueName ties the two together, because the per-site switch decides which names both use.
 * Company details pass through one field list in both directions. The two option tables carry
 * names, kinds and defaults, and FindOptionValueRow searches them.
 */
#include "Main/orders/OrderOptionValues.h"

#include "Main/orders/WendleOrdersDlg.h"

#include "Common/Database/CompanyRS.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/PrivateProfile.h"
#include "Common/Settings/RegistryKey.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

long g_nInternetExplorerVersion = 0;
long g_nOptionsSheetStartPage = 0;

namespace {
const char kReportOptionsError[] = "Report Options Error";
}

const char CReportPageSettings::kDefaultHilightCode[] =
    "<font color=\"#FF0000\" size=\"+2\"><b>[%%]</b></font>";

// The version is looked up on each call, so a page built before it is recorded starts with 20 and
// gets 300 only when LoadSettings asks again.
long CReportPageSettings::DefaultMessageHeight() {
    return g_nInternetExplorerVersion < 7 ? 20 : 300;
}

// The template starts as the default, so GetTemplatePath has something to work with before
// LoadSettings runs. The subkey comes from the caption and not the name: caption "Invoice" gives
// "\Invoice". Printer and site name start empty.
CReportPageSettings::CReportPageSettings(const CString& name, const CString& caption,
                                         const CString& defaultTemplate, int kind)
    : m_strName(name), m_strCaption(caption), m_strSubkey("\\" + caption),
      m_strDefaultTemplate(defaultTemplate), m_nKind(kind), m_strTemplate(defaultTemplate),
      m_strHilightCode(kDefaultHilightCode), m_nMessageHeight(DefaultMessageHeight()) {}

// With the switch on and site "North", "ReportTemplate" becomes "ReportTemplateNorth"; an empty
// site name gives the shared name even then. Reading and writing must both come through here, or a
// saved value would not be found again.
CString CReportPageSettings::SiteValueName(const CString& name) const {
    return m_bUseDifferentReport ? name + m_strSiteName : name;
}

void CReportPageSettings::LoadSettings() {
    RunReported(ErrorTitle(kReportOptionsError), [&] {
        CRegistryKey registry;
        const int id = RegKeyOrderProcessing;
        // This has to be read before the template, other template and paper type, since
        // SiteValueName builds their names from it.
        m_bUseDifferentReport = registry.ReadBool(id, m_strSubkey, "UseDifferentReport", false);
        m_strPrinter = registry.ReadString(id, m_strSubkey, "ReportPrinter", "");
        // A site without a stored template gets the page's default, not the template stored under
        // the shared name.
        m_strTemplate =
            registry.ReadString(id, m_strSubkey, SiteValueName("ReportTemplate"), m_strDefaultTemplate);
        m_strOtherTemplate = registry.ReadString(id, m_strSubkey, SiteValueName("ReportOtherTemplate"), "");
        m_bDismissPrintDialog = registry.ReadBool(id, m_strSubkey, "DisMissPrintDialog", true);
        m_bPrintIfNotPrinted = registry.ReadBool(id, m_strSubkey, "PrintIfNotPrinted", false);
        m_bInkSaveMode = registry.ReadBool(id, m_strSubkey, "ReportInkSaveMode", false);
        m_bHilightQty = registry.ReadBool(id, m_strSubkey, "ReportHilightQty", false);
        m_strHilightCode = registry.ReadString(id, m_strSubkey, "ReportHilightCode", kDefaultHilightCode);
        m_nPageWidth = registry.ReadLong(id, m_strSubkey, "ReportPageWidth", 1000);
        m_nMessageHeight = registry.ReadLong(id, m_strSubkey, "ReportMessageHeight", DefaultMessageHeight());
        m_nHeaderHeight = registry.ReadLong(id, m_strSubkey, "ReportHeaderHeight", 10);
        // The fallback 0 replaces the -1 set at construction, so after a load without a stored
        // value the standard set is in use.
        m_nPaperType = registry.ReadLong(id, m_strSubkey, SiteValueName("ReportPaperType"), 0);
        m_bOutputToPrinterEnabled =
            registry.ReadBool(id, m_strSubkey, "ReportsOutputToPrinterEnabled", false);
        m_bUseReprint = registry.ReadBool(id, m_strSubkey, "ReportsUseReprint", false);
        m_bUseSuppliers = registry.ReadBool(id, m_strSubkey, "ReportsUseSuppliers", false);
        m_strSupplierToUse = registry.ReadString(id, m_strSubkey, "ReportsSupplierToUse", "1");
        m_nOutputToPrinter = registry.ReadLong(id, m_strSubkey, "ReportsOutputToPrinter", 10);
        // No printer stored means the system's default one is taken. It then sits in the member
        // like a chosen printer, so the next SaveSettings stores it by name.
        if (m_strPrinter.IsEmpty())
            m_strPrinter = GetDefaultPrinterName("");
    });
}

// Has to list the same value names and kinds as LoadSettings; a setting added to one belongs in
// the other. Call it after a load: before that it would store the construction values, among them
// paper type -1 and an empty printer.
void CReportPageSettings::SaveSettings() const {
    RunReported(ErrorTitle(kReportOptionsError), [&] {
        CRegistryKey registry;
        const int id = RegKeyOrderProcessing;
        registry.WriteString(id, m_strSubkey, "ReportPrinter", m_strPrinter);
        registry.WriteBool(id, m_strSubkey, "DisMissPrintDialog", m_bDismissPrintDialog);
        registry.WriteBool(id, m_strSubkey, "PrintIfNotPrinted", m_bPrintIfNotPrinted);
        registry.WriteBool(id, m_strSubkey, "ReportInkSaveMode", m_bInkSaveMode);
        registry.WriteBool(id, m_strSubkey, "ReportHilightQty", m_bHilightQty);
        registry.WriteString(id, m_strSubkey, "ReportHilightCode", m_strHilightCode);
        registry.WriteBool(id, m_strSubkey, "UseDifferentReport", m_bUseDifferentReport);
        registry.WriteLong(id, m_strSubkey, "ReportPageWidth", m_nPageWidth);
        registry.WriteLong(id, m_strSubkey, "ReportMessageHeight", m_nMessageHeight);
        registry.WriteLong(id, m_strSubkey, "ReportHeaderHeight", m_nHeaderHeight);
        registry.WriteString(id, m_strSubkey, SiteValueName("ReportTemplate"), m_strTemplate);
        registry.WriteString(id, m_strSubkey, SiteValueName("ReportOtherTemplate"), m_strOtherTemplate);
        registry.WriteLong(id, m_strSubkey, SiteValueName("ReportPaperType"), m_nPaperType);
        registry.WriteBool(id, m_strSubkey, "ReportsOutputToPrinterEnabled", m_bOutputToPrinterEnabled);
        registry.WriteBool(id, m_strSubkey, "ReportsUseReprint", m_bUseReprint);
        registry.WriteBool(id, m_strSubkey, "ReportsUseSuppliers", m_bUseSuppliers);
        registry.WriteString(id, m_strSubkey, "ReportsSupplierToUse", m_strSupplierToUse);
        registry.WriteLong(id, m_strSubkey, "ReportsOutputToPrinter", m_nOutputToPrinter);
    });
}

CString CReportPageSettings::GetTemplatePath(const CString& dataFolder) const {
    CString path;
    // The path is assigned in one step, so it stays empty when the work fails before that. Folder
    // "C:\Data" and template "Templates\A.html" are joined as "C:\Data\Templates\A.html" before
    // the conversion to a system path.
    RunReported(ErrorTitle(kReportOptionsError), [&] {
        // Without a data folder the template stays relative to where the program runs.
        path =
            ToSystemPath(dataFolder.IsEmpty() ? m_strTemplate
                                              : dataFolder + BackslashIfMissing(dataFolder) + m_strTemplate);
    });
    return path;
}

std::vector<CReportPageSettings::TemplateSet> CReportPageSettings::ReadTemplateSets(int& chosen) const {
    std::vector<TemplateSet> sets;
    // Set before the file is looked for, because the early return below leaves only the lambda and
    // the caller then gets an empty list with position 0. Position 0 can thus mean the first set,
    // no match or no sets at all, so check the list before using it.
    chosen = 0;
    RunReported(ErrorTitle(kReportOptionsError), [&] {
        // Without the file the profile reader would wait for it before giving up.
        if (!WaitForFile(GetProgramPath("VQ_FennickTemplates.ini"), 1, 0))
            return;
        CPrivateProfile profile("VQ_FennickTemplates.ini", true, false);
        const CStringArray sections = profile.GetSectionNames();
        for (int i = 0; i < sections.GetSize(); ++i) {
            TemplateSet set;
            CString type;
            profile.GetString(sections[i], "Name", set.name, "");
            profile.GetString(sections[i], "Type", type, "");
            profile.GetString(sections[i], "File", set.file, "");
            // Sets of other documents are dropped before positions are counted. With sections for
            // Invoice, Packing List and Invoice, the third section has position 1 on the Invoice
            // page.
            if (type != m_strName)
                continue;
            // The size before push_back is the position this set is about to get. The loop goes on
            // after a match, which is why a later set of the same name wins.
            if (set.name == m_strOtherTemplate)
                chosen = static_cast<int>(sets.size());
            sets.push_back(set);
        }
    });
    return sets;
}

// The row is the paper type and the column the document: type 1 on the "Packing List" page gives
// "Templates\PackingListDocWallets.html". Type 3 has no row here, as its file comes from the
// template-set file.
CString CReportPageSettings::GetSetTemplate(long paperType) const {
    static const char* const kSets[3][3] = {
        {"Templates\\InvoiceStandard.html", "Templates\\PackingListStandard.html",
         "Templates\\PurchaseOrderStandard.html"},
        {"Templates\\InvoiceDocWallets.html", "Templates\\PackingListDocWallets.html",
         "Templates\\PurchaseOrderDocWallets.html"},
        {"Templates\\InvoiceTessal.html", "Templates\\PackingListTessal.html",
         "Templates\\PurchaseOrderTessal.html"},
    };
    if (paperType < 0 || paperType > 2)
        return CString();
    // Any name other than these two takes the purchase order column, so a new kind of document
    // needs its own column and test.
    const int column = m_strName == "Invoice" ? 0 : m_strName == "Packing List" ? 1 : 2;
    return kSets[paperType][column];
}

void CReportPageSettings::ChooseTemplateSet(long paperType, const std::vector<TemplateSet>& sets,
                                            int position) {
    // Type 3 with a position outside the list, such as -1 for no selection, keeps the present
    // template. Types other than 0 to 3 would empty it through GetSetTemplate. Only the template
    // changes here; m_nPaperType and m_strOtherTemplate are left to the caller.
    if (paperType == 3) {
        if (position >= 0 && position < static_cast<int>(sets.size()))
            m_strTemplate = "Templates\\" + sets[position].file;
        return;
    }
    m_strTemplate = GetSetTemplate(paperType);
}

void CReportPageSettings::TemplateBrowsed(const CString& chosenPath) {
    // The dialogs of this system give '/' paths; a stored Windows path has '\\'.
    const int cut = std::max(chosenPath.ReverseFind('\\'), chosenPath.ReverseFind('/'));
    // With no separator the cut is -1 and Mid(0) keeps the whole text. "/home/shop/My.html"
    // becomes "Templates\My.html": the folder it was picked from is lost.
    m_strTemplate = "Templates\\" + chosenPath.Mid(cut + 1);
}

void CReportPageSettings::SwitchUseDifferentReport(bool useDifferent) {
    // The member is put back to the opposite of the new choice so that SaveSettings uses the old
    // names, even if the caller has already changed it. Switching on for site "North" saves the
    // template as "ReportTemplate" and later reads "ReportTemplateNorth".
    m_bUseDifferentReport = !useDifferent;
    SaveSettings();
    m_bUseDifferentReport = useDifferent;
    RunReported(ErrorTitle(kReportOptionsError), [&] {
        // SaveSettings has just stored the old state of the switch. Without this write
        // LoadSettings would read that back and undo the change.
        CRegistryKey().WriteBool(RegKeyOrderProcessing, m_strSubkey, "UseDifferentReport", useDifferent);
    });
    LoadSettings();
}

// "3" gives 2, while "0", "-1" and "abc" all give 0, since atol returns 0 for text without a
// leading number. There is no upper limit: "9" gives 8.
int CReportPageSettings::GetSupplierPosition() const {
    const long number = std::atol(m_strSupplierToUse);
    return number > 0 ? static_cast<int>(number - 1) : 0;
}

bool CReportPageSettings::EditHilightCode(const std::function<void(const CString& file)>& edit) {
    bool edited = false;
    RunReported(ErrorTitle(kReportOptionsError), [&] {
        const CString file = CreateUniqueProgramFile("_html");
        if (file.IsEmpty() || !WriteFileText(file, m_strHilightCode))
            return;
        // The file is read back as soon as this returns, so the callback must wait until the
        // editing is finished and written.
        edit(file);
        // Only the member changes here; SaveSettings has to follow for the new text to reach the
        // registry.
        m_strHilightCode = ReadFileText(file);
        edited = true;
        // Only the text is kept: the file would pile up beside the programs.
        unlink(file);
    });
    return edited;
}

namespace {
// The page's fields beside their columns; ID, sInvoiceID and sProductID are never copied.
template <class Visit>
void ForEachCompanyField(CCompanyDetailsValues& values, CCompanyRS& set, Visit&& visit) {
    // The visitor gets field and column as a pair and decides the direction of the copy, so a pair
    // added here is both loaded and saved.
    visit(values.strAddress1, set.m_sAddress1);
    visit(values.strAddress2, set.m_sAddress2);
    visit(values.strAddress3, set.m_sAddress3);
    visit(values.strAddress4, set.m_sAddress4);
    visit(values.strSellerID, set.m_sSellerID);
    visit(values.strCompany, set.m_sCompany);
    visit(values.strCountry, set.m_sCountry);
    visit(values.strCounty, set.m_sCounty);
    visit(values.strEmail, set.m_sEmail);
    visit(values.strContactName, set.m_sContactName);
    visit(values.strPhone, set.m_sPhone);
    visit(values.strFax, set.m_sFax);
    visit(values.strPostcode, set.m_sPostcode);
    visit(values.strReg, set.m_sReg);
    visit(values.strVat, set.m_sVat);
    visit(values.strWebsite, set.m_sWebsite);
}
const char kCompanyDetailsError[] = "CompanyDetails Error";
} // namespace

bool CCompanyDetailsValues::LoadFromDatabase() {
    bool read = false;
    RunReported(ErrorTitle(kCompanyDetailsError), [&] {
        CCompanyRS set;
        set.Open();
        read = true;
        if (!set.IsEOF())
            ForEachCompanyField(*this, set, [](CString& field, const CString& column) { field = column; });
        set.Close();
    });
    return read;
}

bool CCompanyDetailsValues::SaveToDatabase() {
    bool saved = false;
    RunReported(ErrorTitle(kCompanyDetailsError), [&] {
        CCompanyRS set;
        set.Open();
        // An empty table has no current row to edit, so one is added. Either call must come before
        // the columns are filled, and Update after, for the values to be stored in that row.
        if (set.IsEOF())
            set.AddNew();
        else
            set.Edit();
        ForEachCompanyField(*this, set, [](const CString& field, CString& column) { column = field; });
        set.Update();
        set.Close();
        saved = true;
    });
    return saved;
}

// In the page's field order.
const OptionValueRow CDisplayOptionValues::kRows[] = {
    {"AutoRefresh", OptionValueRow::Flag, 0, "", ""},
    {"DisplayDeletedOptions", OptionValueRow::Number, 1, "", ""},
    {"SetCheckWhenSelect", OptionValueRow::Flag, 0, "", ""},
    {"DisplayOnlyIncludeSelectedLines", OptionValueRow::Flag, 0, "", ""},
    {"DisplayOrderRefunds", OptionValueRow::Flag, 1, "", ""},
    {"DisplayZeroShippedItems", OptionValueRow::Flag, 1, "", ""},
    {"LSize", OptionValueRow::Text, 0, "", "\\OrderViews"},
    {"DisplaySortingCaseInsensitive", OptionValueRow::Flag, 0, "", ""},
    {"DisplayOptionsShowTopOrdersOn", OptionValueRow::Flag, 0, "", ""},
    {"DisplayOptionsShowTopOrders", OptionValueRow::Number, 1000, "", ""},
    {"UntickOnSearch", OptionValueRow::Flag, 0, "", ""},
    {"LFont", OptionValueRow::Text, 0, "", "\\OrderViews"},
    {"ItemSelectionColour", OptionValueRow::Number, 0, "", ""},
};
// The header declares the array without a size, so other files cannot work out the count
// themselves. Taken from the table, it follows when a row is added; now it is 13.
const int CDisplayOptionValues::kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// These defaults are not the struct's starting values: bCustomersSameAddress starts false, while
// its row says 1.
const OptionValueRow COtherOptionValues::kRows[] = {
    {"OtherCustomersSameAddress", OptionValueRow::Flag, 1, "", ""},
    {"OtherUniqueCustomer", OptionValueRow::Flag, 0, "", ""},
    {"OtherAutoPurgeOrders", OptionValueRow::Flag, 0, "", ""},
    {"OtherAutoPurgeProducts", OptionValueRow::Flag, 0, "", ""},
    {"DeleteOrdersStockUpdate", OptionValueRow::Flag, 1, "", ""},
    {"OtherProductHoldsStock", OptionValueRow::Number, 0, "", ""},
    {"OtherOptionsUpdateStockOnPaid", OptionValueRow::Flag, 0, "", ""},
    {"OtherOptionsStockInBatchesOnReport", OptionValueRow::Flag, 1, "", ""},
    {"OtherPricesIncludeVAT", OptionValueRow::Flag, 0, "", ""},
};
const int COtherOptionValues::kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// Upper and lower case do not matter, so "lsize" finds "LSize". The display table is searched
// first and would win if both held a name. The pointer leads into a static table: it stays valid
// and must not be freed.
const OptionValueRow* FindOptionValueRow(const char* name) {
    const CString wanted(name);
    for (int i = 0; i < CDisplayOptionValues::kRowCount; ++i)
        if (wanted.CompareNoCase(CDisplayOptionValues::kRows[i].name) == 0)
            return &CDisplayOptionValues::kRows[i];
    for (int i = 0; i < COtherOptionValues::kRowCount; ++i)
        if (wanted.CompareNoCase(COtherOptionValues::kRows[i].name) == 0)
            return &COtherOptionValues::kRows[i];
    return nullptr;
}
