#pragma once
// The orders window object without its window. An unattended import builds one on the heap, loads
// the order program's settings, option pages and views, hands it the ids of the imported orders
// and runs the headless entries (format addresses, paid, colour, shipped, printing) on them. The
// order-list window holds the controls and calls this object; the members below keep the controls'
// values.
#include "Common/Files/MessageFile.h"
#include "Common/Orders/ValueTokens.h"
#include "Main/catalog/AddressRules.h"
#include "Main/orders/BaseWendleOrders.h"
#include "Main/orders/OrderOptionValues.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CDBAccess;
class CRendererSession;
class CProgressSink;
class COrdersWindowSide;

// One named highlight colour of the site.
struct ColourEntry {
    long nColourSeq = 0;
    long nRGB = -1;
    CString strName;
};

// What the notice reader thread of the window is given.
struct NoticeReaderParams {
    CString strDataFolder;
    CString strSiteName;
    bool bFlag = false;
    long nHandle = 0;
};

// What the document engine keeps on the object during one run. The marked fields are cleared at
// the start of every run; the template text is empty between runs.
struct DocumentRunState {
    // "#<order key><supplier>#" of every document written in this run; mode 7's mailing keeps its
    // own keys here too. Cleared.
    CString sWrittenKeys;
    // The template being filled; for a label template the sheet with the positions filled so far.
    // The marks of what came with the orders stay until the text is written.
    ValueText Text;
    bool bLabelTemplate = false;  // cleared
    long nLabelPosition = 0;      // the last position filled on the sheet; cleared
    long nLabelsPerSheet = 0;     // cleared
    bool bPrintEachSheet = false; // cleared
    bool bNoAddressPadding = false;
    long nDocumentsInBatch = 0; // since the batch file was last printed; cleared
    long nBatchSerial = 0;      // follow-on files of this run; cleared
    // The run's first batch file, from which follow-on names are formed.
    CString sFirstBatchFile;
};

// Headless: no window of its own; the order-list window (Main/Ui) holds the controls.
class CWendleOrdersDlg {
public:
    static constexpr int kColourCount = 255;
    static constexpr int kStoredFilterCount = 25;
    static constexpr int kShippingCommentCount = 10;
    static constexpr int kShopTypeCount = 14;
    // The most ticked orders one interactive bulk action takes.
    static constexpr long kMaxSelectedOrders = 10000;

    // Reads only settings: no order database, no file.
    CWendleOrdersDlg();
    virtual ~CWendleOrdersDlg();
    CWendleOrdersDlg(const CWendleOrdersDlg&) = delete;
    CWendleOrdersDlg& operator=(const CWendleOrdersDlg&) = delete;

    // The comma-separated nOrderSeq values the silent actions act on, stored exactly as passed.
    void SetOrderIdsToProcess(const CString& orderIds);

    // Settings.
    // Publishes `window` (when given) as the process's current orders window and loads every
    // setting.
    void LoadSettings(CWendleOrdersDlg* window, long ordersToProcess);
    // The document pages again (their templates follow the site just loaded), then the company
    // details and the user text macros of the current order database.
    void ReloadOptionPages();
    // Writes the settings back, then the column widths and the user views file; `release` also
    // frees the field records.
    void SaveSettings(bool release);
    // The window's close: exit backup check, settings save. False when the backup was cancelled
    // and the window stays open.
    bool OnClose();
    // Whether closing now backs up the database by "DBMainMode"; in mode 1 it also stamps
    // "LastExitCheckDate" with now.
    bool DecideExitBackup();
    // The database backup command; the window side shows its dialog. Leaves its result in
    // g_nBackupDatabaseResult (2 when cancelled).
    virtual void OnBackupDatabase();

    // Views.
    int LoadViews();
    int LoadViewsChecked();
    int LoadViewsSilently();
    // True when the user chose to restore the saved views (the caller then ends the process).
    bool BuildColumnOrder();
    // The views part of the settings save: column widths, the saved copy of the user views file
    // and, when a view changed, the file itself, written in full beside it first.
    void SaveViewFiles();

    // Selection and the frame of a bulk action.
    bool GetSelectedOrderIds(CString* orderIds, bool allRows, bool lineKeys);
    bool GetDocumentOrderIds(const CString& ignored, CString& condition, CString& orderIds, int mode);
    bool DocumentSelectionHook(const CString& condition);
    void BeginOrderUpdate();
    void EndOrderUpdate(bool changed, const CString& condition, CDBAccess* database, bool noStamp,
                        bool noRefresh, CDBAccess* refreshDatabase);
    void EnableControls(bool enable);
    void UpdateActionButtons();
    void ResetColumnTotals();
    void ShowFeaturesHint();
    void TickAllOrders();
    void UntickAllOrders();
    void RefreshOrderList(bool keepSelection, bool keepPosition, CDBAccess* database);
    void OnListClick();
    bool IsSelectionTooLarge();

    // The bulk actions.
    void MarkOrdersPaid();
    void SetOrdersColour(long colour);
    // Fills m_Colours from the site's named colours (at most 255).
    void LoadColourList();
    void ShipOrders();
    void CreateTrackingDetails();
    void PrintInvoices();
    void PrintPackingLists();
    void PrintInvoicesMode2();
    void PrintPackingListsMode2();
    void PrintPickingList();
    void FormatAddresses();
    // Hands a run to the document engine service.
    void ProcessDocuments(int mode, const CString& condition, const CString& orderIds, long focused);

    // The order ids of an action: the stored ones when silent, else the ticked rows. False, after
    // reporting a list that is not one, when there is nothing to act on.
    bool TakeOrderIdsToProcess(CString& orderIds);
    // The selection check and the ids; false when the action stops before any change.
    bool StartBulkAction(bool takeDialogData, CString& orderIds);
    // The frame every bulk action shares: the orders to act on, then the change between
    // BeginOrderUpdate and EndOrderUpdate on one connection, under the common failure report.
    void RunBulkAction(bool takeDialogData, const std::function<void(CDBAccess&, const CString&)>& change);
    void RestartTimerAfterFailure();
    static void SplitOrderIds(const CString& ids, CStringArray& each);
    // Window work runs only with a window and never in a silent run.
    bool HasWindowWork() const;
    void ShowWindowMessage(const CString& text);
    void SetAllTicks(bool ticked);
    // Sets the document kind flags and the print batch size of the kind.
    void ChooseDocument(bool invoice);
    void PrintDocuments(bool invoice, int mode);

    // Posts "!FNCN!" in this object's data folder so other programs and PCs refresh their order
    // lists.
    void NotifyOrdersChanged() const;

    // The headless entries of an unattended import: each runs one action silently over the ids.
    void AutoFormatAddresses();
    void AutoMarkPaid(bool paid);
    void AutoSetColour(long colour);
    void AutoMarkShipped(bool ship);
    void AutoPrintPickingList();
    void AutoPrintPackingLists();
    void AutoPrintInvoices();

    // The next non-empty feedback comment, in turn; the position lives in the object only.
    CString GetNextShippingComment();

    // The window side, when there is one; window operations skip without it or when silent.
    COrdersWindowSide* m_pWindowSide = nullptr;

    CBaseWendleOrders m_OrderList;
    long m_bDocInvoice = 0;
    long m_bDocPackingList = 0;
    long m_bDocPurchaseOrder = 0;
    long m_bDocReport = 0;
    long m_bUseSelectedPaidDate = 0;
    long m_bUseSelectedShipDate = 0;
    CString m_sFilterValue;
    long m_bListTickedOnly = 1;
    COleDateTime m_dtFilterFrom1;
    COleDateTime m_dtFilterTo1;
    COleDateTime m_dtFilterFrom2;
    COleDateTime m_dtFilterTo2;
    COleDateTime m_dtFilterFrom3;
    COleDateTime m_dtFilterTo3;
    double m_dFilterValueFrom = 0.0;
    double m_dFilterValueTo = 0.0;
    long m_nEmailTemplate = -1;
    CString m_sFindText;
    long m_bTickAll = 0;
    long m_bUseAdvancedFiltering = 0;
    long m_bUseStoredFilters = 0;
    long m_nShopToFilterOn = -1;
    CString m_sDateCaption;
    long m_nColourCount = 0;
    std::array<ColourEntry, kColourCount> m_Colours;
    CString m_sDocumentText;
    CString m_sPackingListTemplatePath;
    CString m_sInvoiceTemplatePath;
    CString m_sPurchaseOrderTemplatePath;
    bool m_bClosing = false;
    CReportPageSettings m_PackingListOptions;
    CReportPageSettings m_InvoiceOptions;
    CAddressRules m_FormatAddressPage;
    CCompanyDetailsValues m_CompanyDetails;
    CDisplayOptionValues m_DisplayOptions;
    COtherOptionValues m_OtherOptions;
    CReportPageSettings m_PurchaseOrderOptions;
    long m_nViewSortColumn = -99;
    long m_nFieldCount = 0;
    long m_nViewCountAtLoad = 0;
    bool m_bIgnoreListNotify = false;
    long m_nHighlightFilter = 0;
    long m_nExportCustomerColour = 0;
    long m_nDateChoiceFilter = 0;
    // Nothing gives it a value; the money texts it starts are read with or without it.
    CString m_sCurrencySymbol;
    CString m_sRemoteDriveName;
    CString m_sRemotePath;
    long m_nFeaturesAvailable = 0;
    long m_nFeaturesAvailable2 = 0;
    bool m_bFeaturesSelect = true;
    // One total per list column, for the totals line.
    std::vector<double> m_ColumnTotals;
    long m_nClickedItem = 0;
    long m_nClickedSubItem = 0;
    long m_nLastPageShown = 0;
    // The window's own notice file; its folder is never set without a window.
    CMessageFile m_PrivateNotices;
    long m_nInfoBarCountdown = 0;
    bool m_bInfoBarFlag = false;
    bool m_bViewShowsOrderLines = false;
    bool m_bViewShowsCostPrice = false;
    bool m_bAutomationIntegration = false;
    NoticeReaderParams m_NoticeReaderParams;
    long m_nDateCriteria = 0;
    long m_nMasterDateCriteria = 0;
    long m_nDateFormatToUse = 0;
    bool m_bShowGrid = false;
    // Set after settings were restored from a file: saving then writes nothing.
    bool m_bDontSaveSettings = false;
    CString m_sExportedCustomersFile;
    long m_nExportCustomerType = 0;
    CString m_sExportCustomerPasswordType;
    long m_nExportCustomerPaymentType = 0;
    CString m_sExportCustomerGroup;
    long m_nExportCustomerOrders = 0;
    bool m_bExportCustomerNoDupes = false;
    bool m_bExportCustomerAddMemo = false;
    bool m_bAutoRefresh = false;
    bool m_bAutoRefresh2 = false;
    long m_nDisplayDeletedOptions = 1;
    long m_nBackUpDatabaseOption = 0;
    bool m_bSetCheckWhenSelect = false;
    bool m_bDisplayOnlyIncludeSelectedLines = false;
    bool m_bDisplayZeroShippedItems = false;
    bool m_bPickingIncludeTime = false;
    bool m_bPickingCompact = false;
    bool m_bPickingIncludeOrders = false;
    bool m_bSalesIncludeTime = false;
    bool m_bSalesIncludeOrders = false;
    bool m_bSalesIncludeProducts = false;
    bool m_bProfitIncludeOrders = false;
    bool m_bProfitIncludePandP = false;
    bool m_bDisplayOrderRefunds = true;
    bool m_bOtherCustomersSameAddress = false;
    bool m_bOtherUniqueCustomer = false;
    bool m_bOtherAutoPurgeOrders = false;
    long m_nOtherProductHoldsStock = 0;
    bool m_bOtherAutoPurgeProducts = false;
    bool m_bOtherPricesIncludeVAT = false;
    CString m_sDBBPath;
    long m_nDBMainDays = 0;
    bool m_bDBMainChanged = false;
    long m_nDBMainMode = 0;
    bool m_bDBMainZip = false;
    CString m_sDatabaseToRestoreFrom;
    CString m_sSettingsFile;
    bool m_bMoveAllOrdersSelection = false;
    bool m_bMoveOverwriteOrders = false;
    CString m_sMoveAllOrdersTo;
    bool m_bGetSelectedItemsTotal = false;
    DocumentRunState m_DocumentEngine;
    // One renderer for every print job of this object's life, started by the first job.
    std::shared_ptr<CRendererSession> m_pRenderer;
    CString m_sAutoArchiveTo;
    long m_nAutoArchiveDate = 0;
    bool m_bAutoArchiveOn = true;
    bool m_bAutoArchiveNoAsk = false;
    long m_nAutoArchiveDaysCheck = 7;
    bool m_bAutoArchiveOverWrite = true;
    long m_nPrintBatchSize = 0;
    long m_nPrintBatchCount = 0;
    bool m_bDeleteOrdersStockUpdate = false;
    bool m_bUpdateStockOnPaid = false;
    bool m_bUntickOnSearch = false;
    CString m_sSalesGroupingName;
    CString m_sSalesGroupingSQL;
    bool m_bStockInBatchesOnReport = false;
    std::array<bool, kShopTypeCount> m_bShopTypeListed{};
    CString m_sListFontName;
    CString m_sListFontSize;
    CString m_sListFontWeight;
    long m_nShowTopOrders = 0;
    bool m_bShowTopOrdersOn = false;
    bool m_bSomeNotShown = false;
    CString m_sOrderIdsToProcess;
    CString m_sLastExportFile;
    bool m_bQuickExportBusy = false;
    bool m_bCentralisedIDs = false;
    std::array<CString, kStoredFilterCount> m_sStoredFilterSQL;
    std::array<CString, kStoredFilterCount> m_sStoredFilterName;
    long m_nStoredFilter = -1;
    long m_nStoredFilterCount = 0;
    bool m_bSilent = false;
    bool m_bShipChoice = true;
    bool m_bPaidChoice = true;
    long m_nOrdersToProcess = 0;
    bool m_bShippingRemoteEnabled = false;
    bool m_bShippingRemoteCommentEnabled = false;
    std::array<CString, kShippingCommentCount> m_sShippingComments;
    long m_nShippingNextRemoteComment = 0;
};

// The progress window of the window's own set-up and exit save, when one is open.
extern CProgressSink* g_pSaveProgress;
// For the view last built: 0xAC, field id, 0xAC, column name, 0xAC for each field it shows.
extern CString g_sViewCaptionText;
void BuildViewCaptionText(long view, const std::vector<CViewField*>& fields);
// The window's refresh timer (0 when it is not running) and whether no bulk action is running, so
// that the timer's work waits; set by the order-list window while one of its quick exports runs.
extern unsigned g_nAutoRefreshTimer;
extern bool g_bOrderUpdateIdle;
extern bool g_bBatchCommand;

// The orders window the settings loader published last; cleared when that object goes. Only for
// code that has no orders object at hand (an options page): a run hands its own object down.
extern CWendleOrdersDlg* g_pOrdersWindow;
// The folder of the running program, with its trailing separator; set by the constructor.
extern CString g_sProgramFolder;
extern CString g_sDefaultCourier;
extern long g_nIncludeCountryPrintName;
extern long g_nAddressBlockWidth;
extern bool g_bEUFormatForAddresses;
// Ticks of the window's 2-second timer in one notice cycle.
extern long g_nMsgDelayWait;
extern long g_nItemSelectionColour;
extern bool g_bSortCaseInsensitive;
// The backup command's dialog result; 2 means cancelled.
extern long g_nBackupDatabaseResult;

// The base folder of templates and site data of an orders object: empty without one; with local
// sites the program folder when `allowLocal`, else empty; otherwise its "Remote Path".
CString GetDataFolder(const CWendleOrdersDlg* orders, bool allowLocal);
// The same for the published orders window.
CString GetDataFolder(bool allowLocal);

// "[%d][%d][%d][%d][%d][%d]": year, month, day, hour, minute, second of the local time.
CString FormatTimeStamp(const CTime& time);
// The inverse; false for a text not in that form.
bool ParseTimeStamp(const CString& text, CTime& time);

// Removes every "</body>", then "</html>", then "</table>" (case-sensitive) from the text.
void StripHtmlClosingTags(CString& html);
