#pragma once
// The values behind the order window's option pages, without the pages: the display and other
// options with their registry names and defaults, the seller's company fields, and what the orders
// object reads of each document options page. The option pages of the main program edit these.
#include "Platform/Afx/String.h"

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
};

// What the orders object reads of one document options page ("Packing List", "Invoice",
// "Purchase Order"): the template and the printer batches. Settings under "\" + caption.
class CReportPageSettings {
public:
    CReportPageSettings(const CString& name, const CString& caption, const CString& defaultTemplate,
                        int kind);

    // Reads the page's values; the template follows the current site when "UseDifferentReport"
    // is set, so a reload after the site is known picks the site's template.
    void LoadSettings();
    // The data folder (local sites: the program folder) with a trailing separator, then the template.
    CString GetTemplatePath() const;
    // Documents per printer batch: "ReportsOutputToPrinter" when enabled, else 0.
    long GetPrintBatchSize() const { return m_bOutputToPrinterEnabled ? m_nOutputToPrinter : 0; }

    CString m_strName;
    CString m_strCaption;
    CString m_strSubkey;
    CString m_strDefaultTemplate;
    int m_nKind;
    bool m_bUseDifferentReport = false;
    CString m_strTemplate;
    bool m_bOutputToPrinterEnabled = false;
    long m_nOutputToPrinter = 10;
};
