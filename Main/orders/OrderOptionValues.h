#pragma once
// The values behind the order window's option pages, without the pages: the display and other
// options with their registry names and defaults, the seller's company fields, and what the orders
// object reads of each document options page. The option pages of the main program edit these.
#include "Platform/Afx/String.h"

#include <functional>
#include <vector>

// A setting directly under the order program's key (or under `subkey`).
struct OptionValueRow {
    enum Kind { Flag, Number, Text };
    const char* name;
    Kind kind;
    long numberDefault;
    const char* textDefault;
    const char* subkey;
};

// The list display options page. Construction leaves the deleted-orders choice unchosen (-1)
// and everything else off, as the page starts before the options sheet fills it.
struct CDisplayOptionValues {
    bool bAutoRefresh = false;
    long nDisplayDeletedOptions = -1;
    bool bSetCheckWhenSelect = false;
    bool bDisplayOnlyIncludeSelectedLines = false;
    bool bDisplayOrderRefunds = false;
    bool bDisplayZeroShippedItems = false;
    CString strListFontSize;
    bool bSortCaseInsensitive = false;
    bool bShowTopOrdersOn = false;
    long nShowTopOrders = 0;
    bool bUntickOnSearch = false;
    long nSheetPosition = 0;
    CString strListFontName;
    long nItemSelectionColour = 0;

    // In the page's field order; "LSize" and "LFont" lie under "\OrderViews" and default to the
    // list's current font, which a run without a window does not have.
    static const OptionValueRow kRows[];
    static const int kRowCount;
    // The order count the page accepts.
    static bool IsValidTopOrders(long count) { return count >= 1 && count <= 999999; }
};

// The other options page (customers, stock, purging).
struct COtherOptionValues {
    bool bCustomersSameAddress = false;
    bool bUniqueCustomer = false;
    bool bAutoPurgeOrders = false;
    bool bAutoPurgeProducts = false;
    bool bDeleteOrdersStockUpdate = false;
    long nProductHoldsStock = -1;
    bool bUpdateStockOnPaid = false;
    bool bStockInBatchesOnReport = false;
    long nSheetPosition = 1;

    // "OtherPricesIncludeVAT" travels with these but has no field on the page.
    static const OptionValueRow kRows[];
    static const int kRowCount;
};

// The row of `name` in the display or other options table, nullptr when neither has it. The
// orders window's loader takes the defaults of these settings from here.
const OptionValueRow* FindOptionValueRow(const char* name);

// The seller's details, mirrored from the one row of TCompany.
struct CCompanyDetailsValues {
    CString strAddress1;
    CString strAddress2;
    CString strAddress3;
    CString strAddress4;
    CString strSellerID;
    CString strCompany;
    CString strCountry;
    CString strCounty;
    CString strEmail;
    CString strContactName;
    CString strPhone;
    CString strFax;
    CString strPostcode;
    CString strReg;
    CString strVat;
    CString strWebsite;
    long nSheetPosition = 0;

    // Copies the first row of the current site's TCompany; no row leaves the fields as they
    // were. Failures are reported under "CompanyDetails Error" and change nothing. True when the
    // table was read, with or without a row.
    bool LoadFromDatabase();
    // Writes the sixteen fields into the first row, adding it when the table is empty; the
    // numbering columns stay as they are. False after a reported failure.
    bool SaveToDatabase();
};

// The Internet Explorer major version the unattended import records before the orders window is
// built; 0 until then, which counts as below 7.
extern long g_nInternetExplorerVersion;

// The page the orders window's options sheet opens at: the last page that came to the front.
extern long g_nOptionsSheetStartPage;

// The settings of one document options page ("Packing List", "Invoice", "Purchase Order"): printer,
// template and template set, print selection, layout values for the order macros, quantity
// highlight, print batches, reprint mark and (purchase orders) the supplier choice. Settings under
// "\" + caption; with "UseDifferentReport" set the template, set name and paper type are kept per
// site.
class CReportPageSettings {
public:
    CReportPageSettings(const CString& name, const CString& caption, const CString& defaultTemplate,
                        int kind);

    // Reads the page's values; the per-site values are those of m_strSiteName when
    // "UseDifferentReport" is set, so a reload after the site is known picks the site's values.
    void LoadSettings();
    // Writes every value, the per-site ones under m_strSiteName's names.
    void SaveSettings() const;
    // The data folder (local sites: the program folder) with a trailing separator, then the
    // template, as a path of this system.
    CString GetTemplatePath(const CString& dataFolder) const;
    // Documents per printer batch: "ReportsOutputToPrinter" when enabled, else 0.
    long GetPrintBatchSize() const { return m_bOutputToPrinterEnabled ? m_nOutputToPrinter : 0; }

    // The value name for `name`, with the site's name at its end when templates are kept per site.
    CString SiteValueName(const CString& name) const;
    // The highlight HTML used when none is stored; "[%%]" stands for the quantity.
    static const char kDefaultHilightCode[];
    // "ReportMessageHeight" when none is stored: 20 before Internet Explorer 7, else 300.
    static long DefaultMessageHeight();

    // A template set of VQ_FennickTemplates.ini that belongs to this page's document.
    struct TemplateSet {
        CString name;
        CString file;
    };
    // The sets of the template-set file in the program folder for this page's document, in file
    // order. `chosen` gets the position of the set named like "ReportOtherTemplate" (the later of
    // equal names), or 0 when none is.
    std::vector<TemplateSet> ReadTemplateSets(int& chosen) const;
    // The template of set `paperType` (0 standard, 1 DocWallets, 2 label stationery) for this
    // page's document.
    CString GetSetTemplate(long paperType) const;
    // Choosing a set: 0 to 2 store the set's file; 3 stores the file of the set at `position`
    // of `sets` (no position selected changes nothing).
    void ChooseTemplateSet(long paperType, const std::vector<TemplateSet>& sets, int position);
    // Page start without a set for this document: the other-set choice is gone, so a stored one
    // falls back to label stationery (the template itself is kept).
    void NoTemplateSets() {
        if (m_nPaperType == 3)
            m_nPaperType = 2;
    }
    // A browsed template is always looked for in the data folder's "Templates" folder.
    void TemplateBrowsed(const CString& chosenPath);
    // Switching the per-site option: every value is saved under the old names, the switch alone
    // under its own, then the values are read under the new names.
    void SwitchUseDifferentReport(bool useDifferent);
    // Position in the supplier list: "ReportsSupplierToUse" minus 1, the first when it is no
    // number.
    int GetSupplierPosition() const;
    // Documents per print job the page accepts.
    static bool IsValidOutputToPrinter(long count) { return count >= 1 && count <= 10000; }
    // Lets `edit` change the highlight HTML in a fresh "_html" file of the program folder, then
    // reads it back. False when no file could be made.
    bool EditHilightCode(const std::function<void(const CString& file)>& edit);

    // The site whose per-site values these are: the orders object's, given before loading.
    CString m_strSiteName;
    CString m_strName;
    CString m_strCaption;
    CString m_strSubkey;
    CString m_strDefaultTemplate;
    int m_nKind;
    CString m_strPrinter;
    bool m_bUseDifferentReport = false;
    CString m_strTemplate;
    CString m_strOtherTemplate;
    bool m_bDismissPrintDialog = true;
    bool m_bPrintIfNotPrinted = false;
    bool m_bInkSaveMode = false;
    bool m_bHilightQty = false;
    CString m_strHilightCode;
    long m_nPageWidth = 1000;
    long m_nMessageHeight = 20;
    long m_nHeaderHeight = 10;
    // The template set in use: 0 standard, 1 DocWallets, 2 label stationery, 3 a set of the
    // template-set file; -1 until read.
    long m_nPaperType = -1;
    bool m_bOutputToPrinterEnabled = false;
    bool m_bUseReprint = false;
    bool m_bUseSuppliers = false;
    // The product's supplier column for purchase orders: "1", "2", anything else the third.
    CString m_strSupplierToUse = "1";
    long m_nOutputToPrinter = 10;
    // Handed with the printer to the HTML printing service; nothing changes it.
    int m_nPrintMode = 0;
};
