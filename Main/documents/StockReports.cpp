/*
 * Builds a stock report as one HTML batch file, then prints it or opens it for preview. A command
 * picks a row of the command table, whose template names and SQL condition go to RunStockReport.
 * That writes the header, a filled product template for each product under stock control, and then
 * the footer. StockReportWriter adds up value and item count by currency while the products pass
 * through it, so the footer has to be made last. Printing or preview follows only when the guarded
 * part succeeded and a batch file was named.
 */
#include "Main/documents/StockReports.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Database/FNKDAddress.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/documents/BatchPrintFile.h"
#include "Main/documents/ReportText.h"
#include "Main/documents/ValueFormats.h"
#include "Main/orders/KeptPdfNames.h"
#include "Main/orders/WendleOrdersDlg.h"

#include <array>

namespace {

const ErrorTitle kStockReportsTitle("Fennick Order Processing Error");
constexpr int kCurrencyGroupCount = 10;
constexpr int kAddressLineWidth = 100;

// Running totals of one currency, kept apart because amounts in different currencies cannot be
// added. The text is the currency as shown, not yet escaped.
struct CurrencyGroup {
    CString text;
    double valuation = 0;
    long items = 0;
};

// One report kind. The preview command has no field, as it is the print command plus one;
// templates is the common start of the three template file names, and an empty condition adds no
// filter.
struct StockReportCommand {
    unsigned printCommand;
    StockReportKind kind;
    const char* templates;
    const char* condition;
};

const StockReportCommand kStockReportCommands[] = {
    {ID_STOCK_REPORT_PRINT, StockReportKind::Stock, "StockReport", ""},
    {ID_OUT_OF_STOCK_REPORT_PRINT, StockReportKind::OutOfStock, "OutOfStockReport",
     "nCurrentStock <= nOutOfStockLvl"},
    {ID_REORDER_REPORT_PRINT, StockReportKind::Reorder, "ReorderStockReport",
     "nCurrentStock <= nReorderStockLvl"},
    {ID_STOCK_VALUATION_REPORT_PRINT, StockReportKind::Valuation, "StockValuationReport", ""},
};

CString ReadTemplate(const CString& name) {
    CString text = ReadFileText(GetProgramPath(name));
    ReplaceDateMacros(text);
    return text;
}

// The reorder level raised to whole packs.
long ReorderLevelInPacks(long level, long packSize) {
    // With packs of 10, a level of 25 becomes 20 + 10 = 30, while 20 stays 20. A pack size of zero
    // or less leaves the level alone, which also avoids dividing by zero. Only the printed figure
    // is raised: the reorder report's condition compares the stored level.
    if (packSize > 0 && level % packSize != 0)
        return level / packSize * packSize + packSize;
    return level;
}

// Name, company, the address lines, county and post code, each cut into pieces of at most 100
// characters, escaped and joined by "<br>".
CString SupplierAddressBlock(const CFNKDAddress& s) {
    CString block;
    for (const CString* line : {&s.m_sName, &s.m_sCompany, &s.m_sAddress1, &s.m_sAddress2, &s.m_sAddress3,
                                &s.m_sAddress4, &s.m_sCounty, &s.m_sPostCode}) {
        CString rest = *line;
        while (!rest.IsEmpty()) {
            // Each cut takes at least one character off the rest, so the loop ends even for one
            // long word without blanks. The piece comes back padded with blanks to the full width,
            // hence the trim.
            CString piece = CutAtWord(rest, kAddressLineWidth);
            piece.TrimRight();
            // A piece of nothing but blanks adds no line break; the rest is already shorter, so
            // going on is enough.
            if (piece.IsEmpty())
                continue;
            if (!block.IsEmpty())
                block += "<br>";
            // Escaping comes after cutting, so the width counts the characters of the address
            // itself and no HTML entity is cut in two.
            block += HtmlText(piece);
        }
    }
    return block;
}

// Money of a product without a currency of its own is in the shop's: its amounts show that sign
// as every other amount does.
CString ShownCurrency(const CString& currency) {
    return currency.IsEmpty() ? GetDefaultImportCurrency() : currency;
}

// Fills the templates of one report run and holds its totals. One writer serves the whole run:
// Product adds to the totals and Footer prints them. The database must outlive the writer, which
// keeps a reference to it.
class StockReportWriter {
public:
    StockReportWriter(CDBAccess& database, const CString& blank) : m_Database(database), m_sBlank(blank) {}

    // The blank is markup from the settings and goes in as it stands; escaping it would print
    // "&nbsp;" as letters.
    CString Text(const CString& value) const { return value.IsEmpty() ? m_sBlank : HtmlText(value); }

    // Index of the currency's totals, opening a new group at first sight. The first ten currencies
    // get groups 0 to 9, and an eleventh is counted in group 9 under that group's currency sign.
    int GroupOf(const CString& currency) {
        for (int i = 0; i < m_nGroups; ++i) {
            if (m_Groups[i].text == currency)
                return i;
        }
        if (m_nGroups < kCurrencyGroupCount) {
            m_Groups[m_nGroups].text = currency;
            return m_nGroups++;
        }
        // Further currencies count with the last group rather than overrun the table.
        return kCurrencyGroupCount - 1;
    }

    // The supplier's macros for n. A supplier is a customer of type 2 whose buyer id is the text;
    // an empty text names no supplier. False when the lookup could not run.
    bool FillSupplier(CString& text, const CString& supplier, long n) {
        CFNKDAddress found(&m_Database.GetDatabase());
        bool matched = false;
        if (!supplier.IsEmpty()) {
            // The supplier text stands inside a quoted SQL literal, so its own quotes have to be
            // escaped or a name with an apostrophe would break the query.
            found.m_strFilter.Format("[sBuyerID] = '%s' AND [nType] = 2",
                                     static_cast<const char*>(EscapeSqlQuotes(supplier)));
            try {
                found.Open();
            } catch (const CDBException& e) {
                g_Log.WriteFileLine("Supplier lookup failed: " + e.m_strError, false);
                // The text is left as it was, with the macros of this supplier still in it.
                // Product goes on with the next supplier all the same.
                return false;
            }
            matched = !found.IsEOF();
        }
        // With no match the macros are filled from an empty record, so they turn into blanks
        // instead of staying in the page. With several matches the first record is used.
        const CFNKDAddress empty;
        const CFNKDAddress& s = matched ? found : empty;
        // The block is already escaped and holds line break tags, so below it is used directly;
        // Text would escape it a second time.
        const CString block = SupplierAddressBlock(s);
        // FormatInt turns "%%" into "%" and "%ld" into the number, so for n = 2 the first name
        // becomes "[%SUPPLIER_NAME2%]".
        MacroValues values = {{FormatInt("[%%SUPPLIER_NAME%ld%%]", n), Text(s.m_sName)},
                              {FormatInt("[%%SUPPLIER_COMPANY%ld%%]", n), Text(s.m_sCompany)},
                              {FormatInt("[%%SUPPLIER_TEL_NUM%ld%%]", n), Text(s.m_sTel)},
                              {FormatInt("[%%SUPPLIER_FAX_NUM%ld%%]", n), Text(s.m_sFax)},
                              {FormatInt("[%%SUPPLIER_EMAIL%ld%%]", n), Text(s.m_sEmail)},
                              {FormatInt("[%%SUPPLIER_ADD_LINE1%ld%%]", n), Text(s.m_sAddress1)},
                              {FormatInt("[%%SUPPLIER_ADD_LINE2%ld%%]", n), Text(s.m_sAddress2)},
                              {FormatInt("[%%SUPPLIER_ADD_LINE3%ld%%]", n), Text(s.m_sAddress3)},
                              {FormatInt("[%%SUPPLIER_ADD_LINE4%ld%%]", n), Text(s.m_sAddress4)},
                              {FormatInt("[%%SUPPLIER_COUNTY%ld%%]", n), Text(s.m_sCounty)},
                              {FormatInt("[%%SUPPLIER_POSTCODE%ld%%]", n), Text(s.m_sPostCode)},
                              {FormatInt("[%%SUPPLIER_COUNTRY%ld%%]", n), Text(s.m_sCountry)},
                              {FormatInt("[%%SUPPLIER_ID%ld%%]", n), Text(s.m_sBuyerID)},
                              {FormatInt("[%%SUPPLIER_VAT%ld%%]", n), Text(s.m_sVATNumber)},
                              {FormatInt("[%%SUPPLIER_CODE%ld%%]", n), Text(s.m_sCode)},
                              {FormatInt("[%%SUPPLIER_NOTES%ld%%]", n), Text(s.m_sNotes)},
                              {FormatInt("[%%SUPPLIER_ADD%ld%%]", n), block.IsEmpty() ? m_sBlank : block}};
        ReplaceMacrosOnce(text, values);
        return true;
    }

    CString Product(const CString& productTemplate, const CDBProductDetails& p) {
        CString text = ReadTemplate(productTemplate);
        const CString shown = ShownCurrency(p.m_sCurrency);
        // Asking for the group also opens it, so a currency gets its footer even if its products
        // have no stock. The reference stays valid because the groups lie in a fixed array.
        CurrencyGroup& group = m_Groups[GroupOf(shown)];
        const CString currency = HtmlText(shown);
        // Stock is valued at cost, not at the selling price: 12 pieces at a cost of 2.50 give 30.
        const double valuation = static_cast<double>(p.m_nCurrentStock) * p.m_dCostPrice;
        // VAT rate and weight share the money format but are no amounts, so they are given an
        // empty currency.
        ReplaceMacrosOnce(text,
                          {{"[%PRODUCT_SKU%]", Text(p.m_sSKU)},
                           {"[%PRODUCT_EAN%]", Text(p.m_sEAN)},
                           {"[%PRODUCT_TITLE%]", Text(p.m_sTitle)},
                           {"[%PRODUCT_DESC%]", Text(p.m_sDescription)},
                           {"[%PRODUCT_BIN%]", Text(p.m_sBinLocation)},
                           {"[%PRODUCT_PRICE%]", FormatMoney(p.m_dPrice, currency)},
                           {"[%PRODUCT_SHIP_COST%]", FormatMoney(p.m_dShipCost, currency)},
                           {"[%PRODUCT_VAT_RATE%]", FormatMoney(p.m_dVATRate, "")},
                           {"[%PRODUCT_WEIGHT%]", FormatMoney(p.m_dWeight, "")},
                           {"[%PRODUCT_TYPE%]", Text(p.m_sType)},
                           {"[%PRODUCT_COST_PRICE%]", FormatMoney(p.m_dCostPrice, currency)},
                           {"[%PRODUCT_STOCK_LEVEL%]", FormatLong(p.m_nCurrentStock, "%ld")},
                           {"[%PRODUCT_STOCK_REORDER_LEVEL%]",
                            FormatLong(ReorderLevelInPacks(p.m_nReorderStockLvl, p.m_nStockPackSize), "%ld")},
                           {"[%PRODUCT_STOCK_OUT_LEVEL%]", FormatLong(p.m_nOutOfStockLvl, "%ld")},
                           {"[%PRODUCT_STOCK_SUPPLIER%]", Text(p.m_sSupplier)},
                           {"[%PRODUCT_STOCK_SUPPLIER2%]", Text(p.m_sSupplier2)},
                           {"[%PRODUCT_STOCK_SUPPLIER3%]", Text(p.m_sSupplier3)},
                           {"[%PRODUCT_VALUATION%]", FormatMoney(valuation, currency)}});
        // Each named supplier costs a query, so the lookups are skipped when the text has no
        // supplier macro.
        if (text.Find("[%SUPPLIER") >= 0) {
            long n = 1;
            for (const CString* supplier : {&p.m_sSupplier, &p.m_sSupplier2, &p.m_sSupplier3})
                FillSupplier(text, *supplier, n++);
        }
        group.valuation += valuation;
        group.items += p.m_nCurrentStock;
        return text;
    }

    CString Footer(const CString& footerTemplate) const {
        const CString copy = ReadFileText(GetProgramPath(footerTemplate));
        CString footer;
        // A report without products still gets one footer, with zero totals in the shop's
        // currency.
        const int count = m_nGroups > 0 ? m_nGroups : 1;
        for (int i = 0; i < count; ++i) {
            // The page must not end between two footers, so the closing tags of what is there so
            // far go before the next copy is added.
            if (i > 0)
                StripHtmlClosingTags(footer);
            footer += copy;
            const CurrencyGroup group = m_nGroups > 0 ? m_Groups[i] : CurrencyGroup{ShownCurrency(CString())};
            // This runs over all copies so far, but the earlier ones have had their total macros
            // filled, so the new totals land in the copy just added.
            ReplaceMacrosOnce(
                footer, {{"[%PRODUCT_TOTAL_VALUATION%]", FormatMoney(group.valuation, HtmlText(group.text))},
                         {"[%PRODUCT_TOTAL_ITEMS%]", FormatLong(group.items, "%ld")}});
        }
        ReplaceDateMacros(footer);
        return footer;
    }

private:
    CDBAccess& m_Database;
    CString m_sBlank;
    std::array<CurrencyGroup, kCurrencyGroupCount> m_Groups;
    int m_nGroups = 0;
};

} // namespace

void RunStockReport(CWendleOrdersDlg& window, StockReportKind kind, const CString& header,
                    const CString& product, const CString& footer, const CString& sortColumn,
                    const CString& condition, bool print) {
    CRegistryKey registry;
    // Set once a batch file name is there. The early returns below leave it false, so nothing is
    // printed or opened after them.
    bool written = false;
    CString batchFile;
    const bool ok = RunReported(kStockReportsTitle, [&] {
        SetErrorStep(1);
        CDBAccess database(true);
        if (!database.IsOpen())
            return;
        CDBProductDetails products(&database.GetDatabase());
        // One platform row a product: a product sold on two platforms is one product in stock.
        products.m_strFilter = FirstPlatformRowCondition("[TProductMain].[nID]");
        // The brackets keep an OR inside the condition from undoing the platform row filter before
        // it.
        if (!condition.IsEmpty())
            products.m_strFilter += " AND (" + condition + ")";
        const long sortBy = registry.ReadLong(RegKeyOrderProcessing, "\\Product", "ReportsSortBy", 0);
        // The setting 1 sorts by supplier and overrides the caller's sort column; other values
        // leave that column in force.
        products.m_strSort = sortBy == 1 ? CString("sSupplier") : sortColumn;
        try {
            products.Open();
        } catch (const CDBException& e) {
            g_Log.WriteFileLine("Stock report not made: " + e.m_strError, false);
            return;
        }
        CString blank = registry.ReadString(RegKeyOrderProcessing, "\\HTML", "BlankSpace", "&nbsp;");
        // The default above covers an absent setting, this one a setting stored as empty.
        if (blank.IsEmpty())
            blank = "&nbsp;";

        SetErrorStep(2);
        batchFile = GetBatchFileName();
        if (batchFile.IsEmpty()) {
            g_Log.WriteFileLine("Stock report not made: no batch file could be created in the program folder",
                                true);
            return;
        }
        written = true;
        WriteDocumentFile(batchFile, ReadTemplate(header));
        StockReportWriter writer(database, blank);
        for (; !products.IsEOF(); products.MoveNext()) {
            SetErrorStep(3);
            // A product deleted in the product manager is kept only to be reinstated: it is no stock.
            if (products.m_bUseStockControl == 0 || products.m_nState != 0)
                continue;
            // Products skipped above never reach the writer, so they count in no total of the
            // footer.
            WriteDocumentFile(batchFile, writer.Product(product, products));
        }
        SetErrorStep(4);
        WriteDocumentFile(batchFile, writer.Footer(footer));
        products.Close();
    });
    if (!ok || !written)
        return;
    const CString printer = registry.ReadString(RegKeyOrderProcessing, "\\Product", "ReportPrinter", "");
    const long mode = registry.ReadLong(RegKeyOrderProcessing, "\\Product", "ModePrintDialog", 0);
    if (print) {
        // The window's renderer, so reports printed one after another start Chromium once.
        PrintHtmlFile(batchFile, printer, static_cast<int>(mode), window.GetRenderer(),
                      KeptStockReportName(kind, CTime::GetCurrentTime()));
    } else
        ShellOpenFile(batchFile);
}

void RunStockReportCommand(CWendleOrdersDlg& window, unsigned command) {
    for (const StockReportCommand& report : kStockReportCommands) {
        // Command 32850 matches the out of stock row as 32849 + 1, and as it differs from the
        // print command the report is opened for preview.
        if (command != report.printCommand && command != report.printCommand + 1)
            continue;
        // For the stock row this gives "Templates\StockReport", and so
        // "Templates\StockReportHeader.html" for the header.
        const CString name = CString("Templates\\") + report.templates;
        RunStockReport(window, report.kind, name + "Header.html", name + "Product.html", name + "Footer.html",
                       "sSKU", report.condition, command == report.printCommand);
        return;
    }
}
