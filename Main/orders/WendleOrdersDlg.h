#pragma once
// The orders window object without its window. An unattended import builds one on the heap, loads
// the order program's settings, option pages and views, hands it the ids of the imported orders
// and runs the headless entries (format addresses, paid, colour, shipped, printing) on them. The
// order-list window holds the controls and calls this object. What the windows, the document engine
// and the mailer read of it is at the end of its public part: its settings in groups by reader, the
// values of the window's controls, the order list and the state of a run.
#include "Common/Files/MessageFile.h"
#include "Common/Orders/ValueTokens.h"
#include "Main/catalog/AddressRules.h"
#include "Main/orders/BaseWendleOrders.h"
#include "Main/orders/OrderOptionValues.h"
#include "Main/orders/OrderWindowSettings.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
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

// The orders whose documents an orders object printed, by order step, as id lists.
struct PrintedOrderSteps {
    CString pickingList;
    CString packingLists;
    CString invoices;
};

// What the document engine keeps on the object during one run. The marked fields are cleared at
// the start of every run; the template text is empty between runs.
struct DocumentRunState {
    // "#<order key><supplier>#" of every document written in this run; mode 7's mailing keeps its
    // own keys here too. A set: a run of many thousand documents looks each one up. Cleared.
    std::unordered_set<std::string> WrittenKeys;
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
    // The documents (their kind and order condition) of the print job being written: the orders
    // are stamped printed once their job has printed, and not at all when it fails. Cleared.
    struct PendingStamp {
        int kind = 0;
        CString orderCondition;
        long orderSeq = 0;
    };
    std::vector<PendingStamp> PendingStamps;
    // What a print job's PDF is kept as in the print-to-folder folder: the run's kind and time.
    CString sKeepName;
    // Print jobs that failed, each with its own line that fails the run; never cleared.
    long nFailedJobs = 0;
    // What was printed, job by job: a run stopped part way keeps it with its waiting orders, so
    // that its next run prints only the rest. Never cleared.
    PrintedOrderSteps Printed;
};

// Headless: no window of its own; the order-list window (Main/Ui) holds the controls.
class CWendleOrdersDlg {
public:
    static constexpr int kColourCount = 255;
    static constexpr int kStoredFilterCount = 25;
    static constexpr int kShippingCommentCount = CShippingOptionValues::kCommentCount;
    static constexpr int kShopTypeCount = COrderListControls::kShopTypeCount;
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
    // Loads every setting. `site`, when given, is the site the object works on in place of the
    // main program's last one (a scheduled run works on its task's site).
    void LoadSettings(long ordersToProcess, const CurrentSiteSettings* site = nullptr);
    // The document pages again (their templates follow the site just loaded), then the company
    // details and the user text macros of the current order database.
    void ReloadOptionPages();
    // Writes the settings back, then the column widths and the user views file; `release` also
    // frees the field records.
    void SaveSettings(bool release);
    // The window's close: exit backup check, then the list state and the settings saved under the
    // window's progress. False when the backup was cancelled or failed and the window stays open.
    bool OnClose();
    // The date filter's caption by "DateFormatToUse" (the date column the filter uses), written
    // into the window's control when there is one.
    void UpdateDateCaption();
    const CString& GetDateCaption() const { return m_sDateCaption; }
    // Another site chosen in the sites window: it becomes the object's site and only the site
    // values ("Last Site", "Remote Path", ...) are written, so the next start opens on it.
    void SaveSiteChoice(const CurrentSiteSettings& site, const CString& remotePath);
    // A site of this installation renamed while the object is open: what the object keeps that names
    // the site takes the new name, as the stored settings did (MoveSiteSettings), so that its next
    // save writes no old name back. The object's own site among them.
    void FollowSiteRename(const CString& oldName, const CString& newName);
    // The window's settings save to a file: the settings are saved first and the path becomes
    // "SettingsFile". False, with the reason for the user, when the file was not written.
    bool SaveSettingsToFile(const CString& path, CString& error);
    // The window's settings restore from a file; once it has restored them, this object's saves
    // write nothing, so that its close leaves them as restored. False, with the reason for the
    // user, when the file was refused and nothing changed (no reason when the confirmation, asked
    // once the file has passed its checks, said No).
    bool RestoreSettingsFromFile(const CString& path, CString& error,
                                 const std::function<bool()>& confirm = {});
    // The database backup command; the window side shows its dialog, whose five values are stored
    // on OK, and unless they say never a backup of the site's database goes into their folder. Leaves
    // its result in g_nBackupDatabaseResult: kBackupDone, kBackupCancelled or kBackupFailed (after
    // telling the user why).
    static constexpr long kBackupDone = 1;
    static constexpr long kBackupCancelled = 2;
    static constexpr long kBackupFailed = 3;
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
    void BeginOrderUpdate();
    void EndOrderUpdate(bool changed, const CString& condition, CDBAccess* database, bool noStamp,
                        bool noRefresh, CDBAccess* refreshDatabase);
    void EnableControls(bool enable);
    void UpdateActionButtons();
    void ShowFeaturesHint();
    void TickAllOrders();
    void UntickAllOrders();
    void RefreshOrderList(bool keepSelection, bool keepPosition, CDBAccess* database);
    // A row's state changed in the list (ignored while the program changes the list itself): it
    // becomes the clicked row, and the buttons follow it once it is selected and focused.
    void OnListItemChanged(int row, bool selectedAndFocused);
    bool IsSelectionTooLarge();

    // The bulk actions.
    void MarkOrdersPaid();
    // colour is the value itself (0x00BBGGRR, -1 none), which the ticked unpaid orders take.
    void SetOrdersColour(long colour);
    // The import's colour step: its setting names one of the site's colours by key; the orders
    // take that colour's value. A key the site no longer has changes nothing and says so.
    void SetOrdersColourOfKey(long key);
    // Fills the colour list from the site's named colours (at most 255).
    void LoadColourList();
    void ShipOrders();
    void CreateTrackingDetails();
    void PrintInvoices();
    void PrintPackingLists();
    void PrintInvoicesMode2();
    void PrintPackingListsMode2();
    void PrintPurchaseOrders();
    void PrintPurchaseOrdersMode2();
    // The picking list, sales and profit reports over the ticked orders; a preview opens the
    // report instead. The run's picking list step always prints.
    void PrintPickingList(bool preview = false);
    void PrintSalesReport(bool preview);
    void PrintProfitReport(bool preview);
    // Sends the chosen customer e-mail template to the customers of the ticked orders.
    void EmailTickedOrders();
    void FormatAddresses();
    // Hands a run to the document engine service.
    void ProcessDocuments(int mode, const CString& condition, const CString& orderIds, long focused);

    // Window work runs only with a window and never in a silent run.
    bool HasWindowWork() const;

    // Posts "!FNCN!" in this object's data folder so other programs and PCs refresh their order
    // lists.
    void NotifyOrdersChanged() const;

    // The headless entries of an unattended import: each runs one action silently over the ids.
    void AutoFormatAddresses();
    void AutoMarkPaid(bool paid);
    void AutoSetColour(long colour);
    void AutoSetColourOfKey(long key);
    void AutoMarkShipped(bool ship);
    void AutoPrintPickingList();
    void AutoPrintPackingLists();
    void AutoPrintInvoices();

    // The next non-empty feedback comment, in turn; the position lives in the object only.
    CString GetNextShippingComment();

    // ---- What the windows, the libraries above and the tests see of the object ----------------

    // The window side, when there is one; window operations skip without it or when silent.
    COrdersWindowSide* GetWindowSide() const { return m_pWindowSide; }
    void SetWindowSide(COrdersWindowSide* side) { m_pWindowSide = side; }
    // Set by the headless entries for the length of one action: no questions, no window work, and
    // the stored order ids take the place of the ticked rows.
    bool IsSilent() const { return m_bSilent; }
    void SetSilent(bool silent) { m_bSilent = silent; }
    const CString& GetOrderIdsToProcess() const { return m_sOrderIdsToProcess; }
    // How many orders the stored ids are (given with the settings load): the count a silent
    // document run goes through.
    long GetOrdersToProcess() const { return m_nOrdersToProcess; }
    void SetOrdersToProcess(long count) { m_nOrdersToProcess = count; }
    // What the last headless entries were given; only shipping reads its choice.
    bool GetShipChoice() const { return m_bShipChoice; }
    bool GetPaidChoice() const { return m_bPaidChoice; }
    // Set while the program itself changes rows of the list: the list's change notices are ignored.
    bool IsIgnoringListNotify() const { return m_bIgnoreListNotify; }
    void SetIgnoreListNotify(bool ignore) { m_bIgnoreListNotify = ignore; }
    // Set when the window's close went on to save the settings.
    bool IsClosing() const { return m_bClosing; }

    // The order list: fields, views, column order, sort column and ticked rows.
    CBaseWendleOrders& GetOrderList() { return m_OrderList; }
    const CBaseWendleOrders& GetOrderList() const { return m_OrderList; }
    // The views the last views load took.
    long GetViewCountAtLoad() const { return m_nViewCountAtLoad; }
    // The values of the order-list window's controls.
    COrderListControls& GetControls() { return m_Controls; }
    const COrderListControls& GetControls() const { return m_Controls; }
    // The site's named colours as the last colour list load found them.
    const std::vector<ColourEntry>& GetColours() const { return m_Colours; }
    // One total per list column for the context menu, kNotComputed until first asked for; the list
    // refresh marks them all not computed.
    std::vector<double>& GetColumnTotals() { return m_ColumnTotals; }

    // The site this object works on, as its settings load found it; the per-site settings (report
    // templates, archiving, tracking pages, mail sender) are read and written under its name.
    const CurrentSiteSettings& GetSiteSettings() const { return m_Settings.Site; }
    void SetSiteSettings(const CurrentSiteSettings& site) { m_Settings.Site = site; }
    const CString& SiteName() const { return m_Settings.Site.SiteName(); }

    // The settings in groups, by what reads them. LoadSettings fills them (ReloadOptionPages the
    // document pages); a group handed back is what the actions use and the next save writes.
    // The document engine and the customer mailer.
    const COrderDocumentOptions& GetDocumentOptions() const { return m_Settings.Documents; }
    void SetDocumentOptions(const COrderDocumentOptions& options) { m_Settings.Documents = options; }
    // The order reports.
    const CReportContentOptions& GetReportContents() const { return m_Settings.Reports; }
    void SetReportContents(const CReportContentOptions& contents) { m_Settings.Reports = contents; }
    // Shipping on the marketplace.
    const CShippingOptionValues& GetShippingOptions() const { return m_Settings.Shipping; }
    void SetShippingOptions(const CShippingOptionValues& options) { m_Settings.Shipping = options; }
    // The window's buttons and option pages.
    const COrderFeatures& GetFeatures() const { return m_Settings.Features; }
    void SetFeatures(const COrderFeatures& features) { m_Settings.Features = features; }
    // Read by the object's own actions and, so far, by nothing outside but the tests.
    const COrderListSettings& GetListSettings() const { return m_Settings.List; }
    void SetListSettings(const COrderListSettings& settings) { m_Settings.List = settings; }
    const COrderOtherSettings& GetOtherSettings() const { return m_Settings.Other; }
    void SetOtherSettings(const COrderOtherSettings& settings) { m_Settings.Other = settings; }
    const COrderBackupSettings& GetBackupSettings() const { return m_Settings.Backup; }
    void SetBackupSettings(const COrderBackupSettings& settings) { m_Settings.Backup = settings; }
    const CCustomerExportSettings& GetCustomerExportSettings() const { return m_Settings.CustomerExport; }
    const COrderMoveSettings& GetMoveSettings() const { return m_Settings.Move; }
    void SetMoveSettings(const COrderMoveSettings& settings) { m_Settings.Move = settings; }
    // The automatic move's settings of the site, written at once under "\<site>" with the stamp of
    // the last check emptied, so that the next list refill checks.
    void SaveAutoMoveSettings(const COrderBackupSettings& settings);
    const CString& GetRemoteDriveName() const { return m_Settings.sRemoteDriveName; }
    const CString& GetRemotePath() const { return m_Settings.sRemotePath; }
    // After the settings were restored from a file: saving then writes nothing.
    void SetDontSaveSettings(bool dontSave) { m_bDontSaveSettings = dontSave; }
    // The rules of the address formatting action.
    const CAddressRules& GetAddressRules() const { return m_FormatAddressPage; }
    void SetAddressRules(const CAddressRules& rules) { m_FormatAddressPage = rules; }
    // The seller's details, read with the option pages.
    const CCompanyDetailsValues& GetCompanyDetails() const { return m_CompanyDetails; }
    void SetCompanyDetails(const CCompanyDetailsValues& values) { m_CompanyDetails = values; }
    // Nothing gives it a value; the money texts it starts are read with or without it.
    const CString& GetCurrencySymbol() const { return m_sCurrencySymbol; }
    // The window's own notice file: messages to the PC that holds an order.
    CMessageFile& GetPrivateNotices() { return m_PrivateNotices; }
    // How many order filters the site has stored.
    long GetStoredFilterCount() const { return m_nStoredFilterCount; }
    void SetStoredFilterCount(long count) { m_nStoredFilterCount = count; }

    // What the next document run makes; the print and e-mail commands choose it.
    const COrderDocumentChoice& GetDocumentChoice() const { return m_DocumentChoice; }
    void SetDocumentChoice(const COrderDocumentChoice& choice) { m_DocumentChoice = choice; }
    // What the document engine keeps between the documents of a run.
    DocumentRunState& GetDocumentRun() { return m_DocumentRun; }
    // One renderer for every print job of this object's life, started by the first job.
    CRendererSession* GetRenderer();

private:
    // Whether closing now backs up the database by "DBMainMode"; in mode 1 it also stamps
    // "LastExitCheckDate" with now, giving back the value it had.
    bool DecideExitBackup(CString& previousCheck);
    // The order ids of an action: the stored ones when silent, else the ticked rows. False, after
    // reporting a list that is not one, when there is nothing to act on.
    bool TakeOrderIdsToProcess(CString& orderIds);
    // The selection check and the ids; false when the action stops before any change.
    bool StartBulkAction(bool takeDialogData, CString& orderIds);
    // The frame every bulk action shares: the orders to act on, then the change between
    // BeginOrderUpdate and EndOrderUpdate on one connection, under the common failure report. The
    // change gets the order list and what its statements put in "IN (...)": the list itself, or for
    // a long run on SQLite a query of the run's table on that connection.
    void RunBulkAction(bool takeDialogData,
                       const std::function<void(CDBAccess&, const CString&, const CString&)>& change);
    void RestartTimerAfterFailure();
    static void SplitOrderIds(const CString& ids, CStringArray& each);
    void ShowWindowMessage(const CString& text);
    void SetAllTicks(bool ticked);
    enum class OrderDocument { Invoice, PackingList, PurchaseOrder };
    // Sets the document kind flags and the print batch size of the kind.
    void ChooseDocument(OrderDocument document);
    void PrintDocuments(OrderDocument document, int mode);
    // A report run (picking list, sales, profit): the report flag alone, no job limit, and the
    // report's "PrintPreview" written first.
    void PrintReport(int mode, bool preview);
    bool DocumentSelectionHook(const CString& condition);
    void ResetColumnTotals();

    COrdersWindowSide* m_pWindowSide = nullptr;
    bool m_bSilent = false;
    CString m_sOrderIdsToProcess;
    long m_nOrdersToProcess = 0;
    bool m_bShipChoice = true;
    bool m_bPaidChoice = true;
    bool m_bClosing = false;
    // Set while the close runs the backup command: a failure then says the window stays open.
    bool m_bBackupForClose = false;
    // Set after settings were restored from a file: saving then writes nothing.
    bool m_bDontSaveSettings = false;

    COrderWindowSettings m_Settings;
    COrderListControls m_Controls;
    COrderDocumentChoice m_DocumentChoice;
    DocumentRunState m_DocumentRun;
    std::shared_ptr<CRendererSession> m_pRenderer;
    CAddressRules m_FormatAddressPage;
    CCompanyDetailsValues m_CompanyDetails;

    CBaseWendleOrders m_OrderList;
    long m_nFieldCount = 0;
    long m_nViewCountAtLoad = 0;
    bool m_bIgnoreListNotify = false;
    // One total per list column, for the totals line.
    std::vector<double> m_ColumnTotals;
    std::vector<ColourEntry> m_Colours;
    CString m_sCurrencySymbol;

    CString m_sDateCaption;
    // Kept for the order-list window, which does not use them yet.
    long m_nDateChoiceFilter = 0;
    CString m_sDocumentText;
    long m_nPrintBatchCount = 0;
    // The window's own notice file; its folder is never set without a window.
    CMessageFile m_PrivateNotices;
    long m_nInfoBarCountdown = 0;
    bool m_bInfoBarFlag = false;
    NoticeReaderParams m_NoticeReaderParams;
    bool m_bSomeNotShown = false;
    CString m_sLastExportFile;
    bool m_bQuickExportBusy = false;
    std::array<CString, kStoredFilterCount> m_sStoredFilterSQL;
    std::array<CString, kStoredFilterCount> m_sStoredFilterName;
    long m_nStoredFilterCount = 0;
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

// The value under "\<site>" that holds how the site's database stood after its last backup.
inline constexpr char kBackupFingerprint[] = "LastBackupFingerprint";

// The value under "\<site>" that stamps the automatic move's last check (FormatTimeStamp's form).
inline constexpr char kAutoMoveCheckStamp[] = "CheckLastAutoArchiveDate";

// The base folder of templates and site data of an orders object: empty without one; with local
// sites the program folder when `allowLocal`, else empty; otherwise its "Remote Path".
CString GetDataFolder(const CWendleOrdersDlg* orders, bool allowLocal);

// "[%d][%d][%d][%d][%d][%d]": year, month, day, hour, minute, second of the local time.
CString FormatTimeStamp(const CTime& time);
// The inverse; false for a text not in that form.
bool ParseTimeStamp(const CString& text, CTime& time);

// Removes every "</body>", then "</html>", then "</table>" (case-sensitive) from the text.
void StripHtmlClosingTags(CString& html);
