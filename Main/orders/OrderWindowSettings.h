#pragma once
// The settings of the orders object, in groups by what reads them, and the values of the order-list
// window's controls. The object loads the settings with its settings load (the document pages with
// its option pages), hands each group out as a value and takes changed ones back. Each field is
// named after its setting; the ones without a comment mean what their setting says.
#include "Main/orders/OrderDocumentOptions.h"
#include "Main/orders/ReportOptionValues.h"
#include "Main/orders/ShippingOptionValues.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"

#include <array>

// Bit masks of the actions and option pages the user has.
struct COrderFeatures {
    long nFeaturesAvailable = 0;
    long nFeaturesAvailable2 = 0;
    // Read, never saved.
    bool bFeaturesSelect = true;
};

// How the order list shows and follows the orders.
struct COrderListSettings {
    bool bAutoRefresh = false;
    bool bAutoRefresh2 = false;
    long nDisplayDeletedOptions = 1;
    bool bDisplayOrderRefunds = true;
    bool bUntickOnSearch = false;
    bool bSetCheckWhenSelect = false;
    // "DisplayOptionsShowTopOrders" and "DisplayOptionsShowTopOrdersOn".
    // 1000 as a first load gives it: the display page accepts no count below 1.
    long nShowTopOrders = 1000;
    bool bShowTopOrdersOn = false;
    long nDateCriteria = 0;
    long nMasterDateCriteria = 0;
    long nDateFormatToUse = 0;
    bool bShowGrid = false;
    long nLastPageShown = 0;
    bool bAutomationIntegration = false;
    // Written back as soon as it is read, for the programs that only read it.
    bool bGetSelectedItemsTotal = false;
    // "LFont", "LSize" and "LWeight" under "\OrderViews": saved, read by the window's list.
    CString sListFontName;
    CString sListFontSize;
    CString sListFontWeight;
};

// Stock, customers and purging: the other options.
struct COrderOtherSettings {
    bool bDeleteOrdersStockUpdate = false;
    // "OtherOptionsUpdateStockOnPaid": marking orders paid takes their goods from stock, unpaid
    // gives them back.
    bool bUpdateStockOnPaid = false;
    // "OtherOptionsStockInBatchesOnReport".
    bool bStockInBatchesOnReport = false;
    bool bOtherCustomersSameAddress = false;
    bool bOtherUniqueCustomer = false;
    bool bOtherAutoPurgeOrders = false;
    long nOtherProductHoldsStock = 0;
    bool bOtherAutoPurgeProducts = false;
    bool bCentralisedIDs = false;
};

// Backing up, restoring and archiving the order database.
struct COrderBackupSettings {
    long nBackUpDatabaseOption = 0;
    CString sDatabaseToRestoreFrom;
    // "DBBPath": the folder of the backups.
    CString sDBBPath;
    // The backup on closing: "DBMainMode" 0 every time, 1 once "DBMainDays" have passed since the
    // last check, anything else never.
    long nDBMainDays = 0;
    bool bDBMainChanged = false;
    long nDBMainMode = 0;
    bool bDBMainZip = false;
    // The file the settings are saved to and restored from.
    CString sSettingsFile;
    // Per site, under "\" and the site's name.
    CString sAutoArchiveTo;
    long nAutoArchiveDate = 0;
    bool bAutoArchiveOn = true;
    bool bAutoArchiveNoAsk = false;
    long nAutoArchiveDaysCheck = 7;
    bool bAutoArchiveOverWrite = true;
};

// Exporting customers to a file.
struct CCustomerExportSettings {
    CString sExportedCustomersFile;
    long nExportCustomerType = 0;
    CString sExportCustomerPasswordType;
    long nExportCustomerPaymentType = 0;
    CString sExportCustomerGroup;
    long nExportCustomerOrders = 0;
    bool bExportCustomerNoDupes = false;
    bool bExportCustomerAddMemo = false;
    long nExportCustomerColour = 0;
};

// Moving orders to another site.
struct COrderMoveSettings {
    bool bMoveAllOrdersSelection = false;
    bool bMoveOverwriteOrders = false;
    CString sMoveAllOrdersTo;
};

// The site an orders object works on. Each object keeps its own: several run at once on different
// sites, so nothing about the site is kept for the whole process.
struct CurrentSiteSettings {
    CString strLastSite;
    CString strLastRemoteSite;
    bool bUseLocalSites = true;

    // "Last Site" with local sites, else "Last Remote Site".
    const CString& SiteName() const { return bUseLocalSites ? strLastSite : strLastRemoteSite; }
};

// Every setting the orders object loads and saves, as it keeps them.
struct COrderWindowSettings {
    CurrentSiteSettings Site;
    CString sRemoteDriveName;
    // "Remote Path": the data folder of remote sites.
    CString sRemotePath;
    COrderFeatures Features;
    CShippingOptionValues Shipping;
    COrderListSettings List;
    COrderOtherSettings Other;
    COrderDocumentOptions Documents;
    CReportContentOptions Reports;
    COrderBackupSettings Backup;
    CCustomerExportSettings CustomerExport;
    COrderMoveSettings Move;
};

// What the order-list window's controls hold: the window exchanges them with its controls, the
// actions read them. The filter choices that are settings too are loaded and saved with the rest.
struct COrderListControls {
    static constexpr int kShopTypeCount = 14;

    CString sFilterValue;
    COleDateTime dtFilterFrom1;
    COleDateTime dtFilterTo1;
    COleDateTime dtFilterFrom2;
    COleDateTime dtFilterTo2;
    // The ship date box: the dispatch date of shipping with "UseSelectedShipDate" ticked.
    COleDateTime dtFilterFrom3;
    // The paid date box: the payment date of marking paid with "UseSelectedPaidDate" ticked.
    COleDateTime dtFilterTo3;
    double dFilterValueFrom = 0.0;
    double dFilterValueTo = 0.0;
    CString sFindText;
    long bTickAll = 0;
    // Loaded and saved with the settings.
    long bUseAdvancedFiltering = 0;
    long bUseStoredFilters = 0;
    long nStoredFilter = -1;
    long bUseSelectedPaidDate = 0;
    long bUseSelectedShipDate = 0;
    long nShopToFilterOn = -1;
    // The window's alone.
    long nHighlightFilter = 0;
    long bListTickedOnly = 1;
    // The row and column of the list's last click.
    long nClickedItem = 0;
    long nClickedSubItem = 0;
    // Which order types the shop filter lists, by order type.
    std::array<bool, kShopTypeCount> bShopTypeListed{};
};
