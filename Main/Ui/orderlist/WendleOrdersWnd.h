#pragma once
// CWendleOrdersWnd: the order-list window. It holds the controls and the rows; the orders object it
// is given does the work and reaches the rows, buttons and timer through COrdersWindowSide.
#include "Common/Database/SiteSession.h"
#include "Common/Files/SiteRenameNotices.h"
#include "Common/Orders/ListRowData.h"
#include "Common/Ui/ColourLabel.h"
#include "Common/Ui/HoverButton.h"
#include "Common/Ui/HyperLink.h"
#include "Common/Ui/ImageCombo.h"
#include "Common/Ui/ResizableDialog.h"
#include "Main/orders/OrderListFill.h"
#include "Main/orders/OrderNoticeReader.h"
#include "Main/orders/OrdersWindowSide.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/ImageList.h"
#include "Platform/Ui/ListBox.h"
#include "Platform/Ui/ListCtrl.h"
#include "Platform/Win/System.h"

#include <QObject>

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class CDBAccess;
class CLockFile;
class COrderMove;
class CProgressWindow;
class CViewField;
class CWendleOrdersDlg;
class QMenu;
class QMenuBar;
class QObject;
class QToolBar;
struct CurrentSiteSettings;

class CWendleOrdersWnd : public CResizableDialog, public COrdersWindowSide {
public:
    static constexpr int kActionButtonCount = 18;
    struct ActionButton {
        int id;
        const char* toolTip;
    };
    static const ActionButton kActionButtons[kActionButtonCount];

    // The object stays the caller's and must outlive the window; while the window exists the
    // object's window side is this window.
    explicit CWendleOrdersWnd(CWendleOrdersDlg& orders, CWnd* parent = nullptr);
    ~CWendleOrdersWnd() override;

    CWendleOrdersDlg& GetOrders() const { return m_orders; }

    // Adds a row at the end of the list, showing the record's texts; the list owns the record.
    int AddRow(std::unique_ptr<CListRowData> row);
    void DeleteAllRows();
    CListRowData* GetRowData(int row) const;

    // "Ignore", then each of the object's colours with its swatch; the selection follows the
    // highlight filter.
    void FillColourList(CImageCombo& combo);
    // Gives the object back its previous window side and frees the rows.
    BOOL DestroyWindow() override;

    // The options sheet (menu command): the option pages in their fixed order, those of the
    // features the user has.
    void OnOptions();

    // COrdersWindowSide.
    int GetRowCount() const override;
    bool IsRowTicked(int row) const override;
    void SetRowTicked(int row, bool ticked) override;
    bool GetRowKeys(int row, OrderRowKeys& keys) const override;
    int GetFirstSelectedRow() const override;
    void TakeDialogData() override;
    CString GetControlText(int id) const override;
    void SetControlText(int id, const CString& text) override;
    void EnableControl(int id, bool enable) override;
    void ShowControl(int id, bool show) override;
    void UpdateFilterPanel() override;
    void ShowViewHelpLink(const CString& link) override;
    unsigned StartTimer(unsigned id, unsigned milliseconds) override;
    void KillTimer(unsigned timerId) override;
    bool SiteReached() const override { return m_bSiteAccessible; }
    void RefillList() override;
    void OrdersChangeNoticePosted() override;
    void ShowAssistantMessage(const CString& text) override;
    void ShowMessage(const CString& text) override;
    void SetStatusText(const CString& text) override;
    void ShowInfoBarText(const CString& text) override;
    void BeginDocumentProgress(const CString& text) override;
    void MoveDocumentProgress(long done, long total) override;
    void EndDocumentProgress() override;
    bool ChooseBackupOptions(COrderBackupSettings& settings) override;
    void BeginCloseSave() override;
    void EndCloseSave() override;

    // ---- The list: columns, fill, sort, views, count line ----------------------------------------

    // The current view's columns in their display order; the field chooser offers each shown field
    // but the fixed custom values.
    void BuildListColumns();
    // Columns, filter field and rows of the current view; `untick` unticks every row when the line
    // columns came or went (with "display only the selected lines").
    void ApplyCurrentView(bool untick);
    // The view chooser's selection becomes the current view.
    void OnViewChange();
    // A header click: the first sorts the column ascending, the next descending.
    void OnColumnClick(int position);
    // Puts the rows in the order of the sort code, keeping their ticks.
    void SortRows(long code);
    // The filter the controls stand for now.
    OrderListFilter CurrentFilter();
    // Empty: " %ld Orders %s : %ld selected" with the counts.
    void SetOrderCountText(const CString& text) override;
    void OnUpdateOrderCount();
    // The customer e-mail templates by name; unless kept, the selection is `index` (-1: the one
    // chosen before) brought into range.
    void FillEmailTemplateList(long index, CComboBox& combo, bool keepSelection);
    // How a row is drawn: black on its highlight colour; a selected row white on the item
    // selection colour when one is set. Nothing for a row without a record.
    struct RowColours {
        long nText;
        long nBackground;
    };
    std::optional<RowColours> GetRowColours(int row, bool selected) const;

    // ---- The one-field filter and the list state ------------------------------------------------

    // The first field with the id: its filter type, and its value text and criterion in the current
    // view.
    bool FindViewField(long id, long& filterType, CString& valueText, long& criterion,
                       CViewField** field = nullptr) const;
    // The field chosen in the filter-field list (0 or null when none) and its filter type.
    long SelectedFilterFieldId();
    CViewField* SelectedFilterField(long& filterType);
    void OnFilterFieldChange();
    void OnFilterCriteriaChange();
    // A typed value of a text or number field is remembered (25 at most, the oldest going first).
    void OnFilterValueKillFocus();
    void FillFilterValueHistory();
    // The column widths into the fields and the six list values into the registry.
    void SaveListState() override;
    // The views by name in the view chooser, the current one selected.
    void FillViewList();
    // The field selection dialog over the list's views; after OK the chooser lists the views anew
    // and the current one is applied. startCommand: a command of the dialog run as it opens (its
    // view import or export), 0 for none.
    void OnSetupFields(int startCommand = 0);

    // ---- Info bar, timer and notices ----------------------------------------------------------

    // Shows the text in the info bar for so many timer ticks.
    void SetInfoBarText(const CString& text, long ticks);
    void OnTimer(UINT_PTR id) override;
    // Reads the shared notice file on a worker thread; its result comes back through this
    // thread's event queue.
    void StartNoticeReader();
    // Waits for a running reader; the window calls it before it goes.
    void StopNoticeReader();
    // The counts the last reader run left.
    const OrderNotices::Counts& GetNoticeCounts() const { return m_NoticeCounts; }

    CListCtrl m_OrderList;
    CComboBox m_cbFilterField;
    CComboBox m_cbFilterCriteria;
    CComboBox m_cbFilterValue;
    CComboBox m_cbRecordType;
    CComboBox m_cbView;
    CComboBox m_cbEmailTemplate;
    CComboBox m_cbDateChoice;
    CComboBox m_cbShopFilter;
    CImageCombo m_cbHighlightFilter;
    std::array<CHoverButton, kActionButtonCount> m_ActionButtons;
    CListBox m_lbLog;
    CColourLabel m_lblColour1;
    CColourLabel m_lblColour2;
    CHyperLink m_lnkWeb;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Saves the list state first.
    void OnOK() override;

    // Start-up, lifecycle, details
public:
    // The order details sheet of the clicked row (nClickedItem): its pages, the change stamp
    // after a real change, the list refilled or the view applied again.
    void ShowOrderDetails();
    void OnAddOrder();
    // The import controller's window over the site; the imported orders are then ticked and get
    // the order steps their import type asks for.
    void OnImportOrders();
    void OnProductManager();
    void OnHighlightColours();
    // The quick setup wizard over the site; the option pages then show what it wrote.
    void RunQuickSetupWizard();
    // On the window's first start over its site (never in a batch start): offers the setup wizard
    // and an import, and records that the first start is over. True when it was the first start.
    bool RunFirstTimeSetup();
    // A system-menu command (its low four bits are ignored): 0x20 the features, 0xA0 the
    // assistant messages.
    void OnSysCommand(UINT command);
    // The menu a right click on the window's background opens in place of the system menu.
    void ShowSystemMenu(int x, int y);
    // The caption's close: the object's close saves the settings, then the window ends. The
    // window stays when the exit backup was cancelled.
    void OnClose();
    // Escape and the cancel command end the window only once its close has begun.
    void OnCancel() override;
    // Whether the site's data source was found or made at the start.
    bool IsSiteAccessible() const { return m_bSiteAccessible; }
    // Whether the command reads or writes the site (its database, its files): without a site
    // reached it is greyed and refused. The others (choosing or making a site, the settings file's
    // restore, help, the close, the list's own ticks and counts) act without one.
    static bool NeedsSite(int command);
    // The host's choice: the start reloads the object's option pages once the site is current, so
    // that the document pages follow the site and a batch start's documents have them. Off for a
    // host that set the object's options itself.
    void ReloadOptionPagesAtStart(bool reload) { m_bReloadOptionPagesAtStart = reload; }
    QToolBar* GetToolBar() const { return m_pToolBarWnd; }

private:
    class LifecycleEvents;
    void BindLifecycle();
    // OnInitDialog's steps after the controls and the list are set up.
    void StartUp();
    bool CheckSiteAccess();
    void CreateToolBar();
    void EnableFeatureButtons();
    // Without a site reached, the window's buttons whose commands need one are greyed.
    void GreyButtonsWithoutSite();
    // A button of the window whose command needs the site, while none was reached: it stays grey
    // whatever else would enable it.
    bool GreyedWithoutSite(int id) const;
    void FillStartFilters();
    void TakeStartLock(CLockFile& lock);
    // Reads "LSize", "LWeight" and "LFont" (defaults: the list's own font) and puts the font on the list.
    void LoadListFont();
    void ApplyListFont();
    void ShowStartTips();
    void RunBatchStart();

    QToolBar* m_pToolBarWnd = nullptr;
    // A LifecycleEvents, held as its base so that this header need not define it.
    std::unique_ptr<QObject> m_pLifecycleEvents;
    LifecycleEvents& Lifecycle() const;
    bool m_bSiteAccessible = false;
    // What the start said when it reached no site; empty when it did (or has not yet looked). A
    // command that needs the site says it again rather than fail on the database.
    CString m_strNoSiteText;
    bool m_bReloadOptionPagesAtStart = false;
    // The site's session made current for the window's connections when the thread had none.
    std::optional<CSiteSession> m_Site;
    std::optional<CSiteSession::ScopedCurrent> m_SiteCurrent;

private:
    void OnListItemChanged(const CNotify& notify);
    void OnRefillList();
    // Draws one row as GetRowColours says.
    void PaintRow(int row);
    // countsTaken: how many times the list had taken the counts when the reader started.
    void ApplyNoticeResult(const OrderNotices::Result& result, unsigned countsTaken);
    // The list was just filled from the database: the counts read so far are in it, so they are
    // recorded and the indicators go until a count moves again.
    void TakeNoticeCounts();
    // The counts the notice file holds when the list is first filled: what they stand for is listed.
    void TakeStartNoticeCounts();
    void ShowUserMessages();
    // The display position's field, or nothing past the shown columns.
    CViewField* ColumnField(int position) const;

    CWendleOrdersDlg& m_orders;
    COrdersWindowSide* m_pPreviousSide = nullptr;
    std::unique_ptr<CProgressWindow> m_pDocumentProgress;
    // "Please wait while the current settings are saved", while the close saves.
    std::unique_ptr<CProgressWindow> m_pCloseProgress;
    // The records of the rows, in no particular order; each row's item data points at its own.
    std::vector<std::unique_ptr<CListRowData>> m_rows;

    OrderNotices::CNoticeTimer m_NoticeTimer;
    OrderNotices::Counts m_NoticeCounts;
    // The counts the reader last found posted for the site.
    OrderNotices::Counts m_PostedCounts;
    // How many times a refill took the counts: a reader started before the last one must not put
    // back the counts it started from.
    unsigned m_nCountsTaken = 0;
    bool m_bNoticeCountsRead = false;
    // Order-change notices this window's own object posted since the reader last saw the count.
    long m_nOwnChangeNotices = 0;
    // Lives on this window's thread: the reader posts its result to it. Destroyed after the reader
    // stopped.
    std::unique_ptr<QObject> m_pNoticeReceiver;
    OrderNotices::CNoticeReader m_NoticeReader;
    // Keeps the timer's work from running again inside a message box it opened.
    bool m_bInTimer = false;
    // The site renames of other programs, followed at each tick.
    CSiteRenameFollower m_SiteRenames{GetProgramFolder()};

    // Moving orders to another site
public:
    // The move window over the list; after OK the orders (all rows or the ticked ones) move.
    void OnMoveOrders();
    // The automatic move's settings of the site.
    void OnAutoMoveOrders();
    // At each list refill: finishes a move left half-done, then moves the orders older than the
    // automatic move's age once its days have passed since the last check, asking first unless told not to.
    void RunAutoMoveCheck();

private:
    COrderMove MakeOrderMove(CDBAccess& source) const;
    CString SiteFolder() const;

    // Commands: context menu, keys, find, print, export
public:
    // The cell's context menu (row and column of the click): ticks, totals, copy, filter, details,
    // refund and colour. Also run by the list's NM_RCLICK.
    void OnListRightClick(int row, int column);
    void CopyCellToClipboard();
    void CopyRowToClipboard();
    void FilterOnCellEquals();
    void FilterOnCellUpTo();
    void FilterOnCellFrom();
    // Commands 8000 + colour index: the selected rows' orders take that colour.
    void OnSetRowColour(UINT command);
    void OnCheckSelected();
    void OnUncheckSelected();
    // The next row, after the focused one and wrapping round, with a cell holding the find text.
    void FindOrders();
    // A key pressed in the window before the focused control has it (Enter, Delete, Ctrl+A, F3,
    // F4); `focus` is the control that has the focus, or null.
    void OnCommandKey(int key, bool control, bool keypad, CWnd* focus);
    void PrintOrderList();
    void OnCustomers();
    void OnSuppliers();
    void OnExportMenu();
    void ExportWithCurrentView();
    void ChangeExportOptions();
    void OnExportSettings();
    void AddViewToQuickExport();
    // A refund order for the clicked row's order, with the options the user gives.
    void OnIssueRefund();
    // Deletes the ticked orders, or undeletes them when the clicked row is a deleted order's, after
    // asking; purges the deleted orders when the options say so.
    void OnDeleteOrders();
    // Commands from the first quick-export command on: export the ticked orders with that view.
    void OnQuickExport(UINT command);
    // The file the last export wrote, empty when it wrote none.
    const CString& GetLastExportFile() const { return m_sLastExportFile; }
    // Set while a quick export switches views: the refill leaves the list's redraw alone then.
    bool IsQuickExportBusy() const { return m_bQuickExportBusy; }

private:
    void BindCommands();
    void FilterOnCell(const CString& criterion);
    void SetCheckOnSelected(bool tick);
    void SetInfoText(const CString& text);
    // The row records in list order.
    std::vector<const CListRowData*> RowRecords() const;
    // The export of the ticked orders with the current view, options-only or not.
    CString RunExport(bool optionsOnly);
    void ShowCustomerList(int typeToShow, const char* kind, const char* filter);
    // Selects the view in the chooser and applies it, as the user's choice does.
    void SwitchView(long view);
    void SetOnlySelectedLines(bool only);
    // Ticks every row of these orders and unticks the others.
    void TickOrders(const std::set<long>& orders);

    CString m_sLastExportFile;
    bool m_bQuickExportBusy = false;
    // The orders a quick export found ticked, ticked again once the list is back on its view.
    std::set<long> m_QuickExportTicks;
    // Sees the window's key presses and the list's context-menu clicks.
    std::unique_ptr<QObject> m_pCommandEvents;

    // The list's clicks and row images, the advanced filtering box, user messages
public:
    // A click in the list: the row and column hit (-1 off the rows), and whether the click changed
    // that row's tick rather than landing on the row. With "SetCheckWhenSelect" a click on a row
    // toggles its tick and ticks or unticks the selected rows with it.
    void OnListClick(int item, int subItem, bool onTick);
    // Check box 1388: the choice into the object, and the controls follow it.
    void OnAdvancedFilteringClick();
    // The message from another PC in its own window, where the user may reply.
    void ShowUserMessage(const CString& notice);

private:
    class ListEvents;
    void BindList();
    // Grid lines, ticks, whole-row selection and the row images (1 shipped, 2 deleted).
    void SetUpListDisplay();
    CImageList m_RowImages;
    std::unique_ptr<QObject> m_pListEvents;
    // The row whose tick changed since the mouse was last pressed in the list, -1 none.
    int m_nTickToggled = -1;
    bool m_bListClickBusy = false;

    // Menu bar
public:
    // The window's result when the user chose another site in the sites window: the settings are
    // saved and the host opens the window again on that site.
    static constexpr int kSiteChangedResult = 0x5C17;
    QMenuBar* GetMenuBar() const { return m_pMenuBar; }
    void OnSites();
    // The open site renamed: its new name, session and caption.
    void FollowRenamedSite(const CurrentSiteSettings& site);
    // Sites renamed here or by another program: the settings held take the new names, and an open
    // site renamed is followed.
    void FollowSiteRenames(const std::vector<std::pair<CString, CString>>& renames);
    // Those another program posted since the last look: at each tick, and before the settings
    // are saved, so that a rename just made is never saved over.
    void FollowPostedSiteRenames();
    void ShowSiteInCaption();
    void OnSqlServerLogin();
    void OnEmailTemplates();
    // The views window, with the file chooser of a view import or export over it.
    void OnViewFile(bool import);
    // The compact-and-repair window over the current site's database.
    void OnCompactDatabase();
    // Asks for a backup, and after a confirmation puts it in place of the current site's database;
    // the list then shows the restored orders.
    void OnRestoreDatabase();
    // The window's result after the settings were restored from a file: it ends without saving and
    // the host opens it again on the restored settings.
    static constexpr int kSettingsRestoredResult = 0x5C18;
    // File > Save Settings and Restore Settings, through the settings file window.
    void OnSaveSettings();
    void OnRestoreSettings();
    // Tools > Generate Suppliers: suppliers made from the codes of every product.
    void OnGenerateSuppliers();
    // Orders > Stock Settings for All Products: the bulk stock settings over every product.
    void OnStockSettings();
    // The menu bar's template, registered once (the help pages are checked against its items).
    static void RegisterMainMenu();

private:
    void CreateMainMenu();
    void BindMenu();
    // As a menu opens: the feature items enabled as their toolbar buttons, the quick-export views.
    void UpdateMenuItems(QMenu& menu);
    // Every command passes here: without a site reached, one that needs it is refused in words.
    bool Admits(const CNotify& notify) override;
    // The feature bit that enables the toolbar's button of the command; 0 for none.
    static long ToolBarFeature(int command);

    QMenuBar* m_pMenuBar = nullptr;
};
