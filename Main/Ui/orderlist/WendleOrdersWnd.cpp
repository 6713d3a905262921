/*
 * Drives the order-list window: control events go to the orders object, which holds the settings
 * and carries out the commands and calls back into this window as its window side. A refill reads
 * the controls into the object, builds a filter, fetches row records and swaps them in while
 * keeping the ticks. The records live in m_rows and the list items point at them, so items go
 * before records. View state in the object's order list is shared by columns, sorting and the
 * one-field filter. A timer starts a background reader of order counts, which must stop before its
 * receiver goes.
 */
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/UserMessages.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Sites/Sites.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/PlacedPropertySheet.h"
#include "Common/Ui/ProgressWindow.h"
#include "Main/Ui/catalog/FormatAddressPage.h"
#include "Main/Ui/documents/MacroOptionsPage.h"
#include "Main/Ui/mail/EmailTemplatesPage.h"
#include "Main/Ui/mail/TrackOptionsPage.h"
#include "Main/Ui/orderlist/OrderListDialogTemplates.h"
#include "Main/Ui/orders/CompanyDetails.h"
#include "Main/Ui/orders/DisplayOptions.h"
#include "Main/Ui/orders/FieldSelectionDlg.h"
#include "Main/Ui/orders/OtherOptions.h"
#include "Main/Ui/orders/ReportOptions.h"
#include "Main/Ui/orders/ReportOptionsPage.h"
#include "Main/Ui/orders/ShippingOptions.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Main/orders/OptionsSheetValues.h"
#include "Main/orders/OrderListCriteria.h"
#include "Main/orders/OrderListFilterPanel.h"
#include "Main/orders/OrderListSort.h"
#include "Main/orders/OrderListState.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/PropertyPage.h"
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Ui/WaitCursor.h"
#include "Platform/Win/MessageBox.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr char kWendleOrdersTitle[] = "Fennick Order Processing Error";
constexpr char kCaption[] = "Fennick Order Processing";
constexpr int kSwatchSize = 12;

// A Windows colour value is 0x00BBGGRR.
QColor ColourOf(long colour) {
    // Red is the low byte: 0x0000FF gives pure red and 0xFF0000 pure blue. kNoColour (-1) would
    // come out as white, which is why PaintRow tests for it before it calls this.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QPixmap Swatch(long colour) {
    QPixmap swatch(kSwatchSize, kSwatchSize);
    swatch.fill(ColourOf(colour));
    return swatch;
}

// The first item whose text equals the text, letter case included (the list's own search ignores
// case); -1 when none does.
int FindExactItem(const CComboBox& combo, const CString& text) {
    for (int i = 0; i < combo.GetCount(); ++i)
        if (combo.GetLBText(i) == text)
            return i;
    return -1;
}

// The one timer id OnTimer acts on, and the one DestroyWindow kills.
constexpr UINT_PTR kListTimer = 1;
constexpr long kBlack = 0x000000;
constexpr long kWhite = 0xFFFFFF;
// A row without a background of its own. It cannot be 0, since 0 is black.
constexpr long kNoColour = -1;

// Controls whose commands this program does not have: stored filters (nothing stores or loads
// them), the date-range set-up and removing payment details. They stay hidden, so that no button
// the retailer meets does nothing.
constexpr int kControlsWithoutCommand[] = {
    IDC_ORDERS_USE_STORED_FILTERS, IDC_ORDERS_STORED_FILTER,  IDC_ORDERS_SAVE_FILTER,
    IDC_ORDERS_AMEND_FILTER,       IDC_ORDERS_REMOVE_FILTER,  IDC_ORDERS_DATE_RANGES,
    IDC_ORDERS_DATE_RANGES2,       IDC_ORDERS_REMOVE_PAYMENT,
};

bool HasNoCommand(int id) {
    return std::find(std::begin(kControlsWithoutCommand), std::end(kControlsWithoutCommand), id) !=
           std::end(kControlsWithoutCommand);
}

// The list's row notices are the program's own while the rows are put in again.
class ListNotifyPause {
public:
    // Remembers the state it found and restores that, instead of simply switching notices on
    // again. Pauses can therefore be nested: OnRefillList holds one while SortRows takes another,
    // and the end of the inner one leaves the outer one in force.
    explicit ListNotifyPause(CWendleOrdersDlg& orders)
        : m_orders(orders), m_bWas(orders.IsIgnoringListNotify()) {
        orders.SetIgnoreListNotify(true);
    }
    ~ListNotifyPause() { m_orders.SetIgnoreListNotify(m_bWas); }
    ListNotifyPause(const ListNotifyPause&) = delete;
    ListNotifyPause& operator=(const ListNotifyPause&) = delete;

private:
    CWendleOrdersDlg& m_orders;
    bool m_bWas;
};

// What was ticked before the list is filled afresh. Only the user's untick (or a command that
// unticks on purpose before it refills) takes a tick away: a row of an order line comes back
// ticked by its line when lines were ticked, any other row by its order, so a tick also crosses
// between a view of orders and one of lines.
class TickedRows {
public:
    // A row whose order number is -1 has nothing to be recognised by after the refill, so its tick
    // is not remembered.
    void Add(const CListRowData& row) {
        if (row.m_nOrderSeq == -1)
            return;
        m_orders.insert(row.m_nOrderSeq);
        if (row.m_nOrderLineSeq != -1)
            m_lines.insert({row.m_nOrderSeq, row.m_nOrderLineSeq});
    }
    // Example: with the lines (7, 1) and (7, 2) ticked, a line view gets just these two back and
    // an order view gets order 7. With order 7 ticked in an order view, m_lines is empty and each
    // line row of order 7 comes back ticked.
    bool Has(const CListRowData& row) const {
        if (row.m_nOrderLineSeq != -1 && !m_lines.empty())
            return m_lines.count({row.m_nOrderSeq, row.m_nOrderLineSeq}) != 0;
        return m_orders.count(row.m_nOrderSeq) != 0;
    }

private:
    // Filled for line rows too, so that a change to a view of orders finds the order of a ticked
    // line.
    std::set<long> m_orders;
    std::set<std::pair<long, long>> m_lines;
};

// Carries the object's long flags through the int that DDX_Check works on. The flag is written
// back in both directions, so a value such as 5 turns into 1 even when it is only shown.
void ExchangeFlag(CDataExchange* pDX, int id, long& flag) {
    int checked = flag != 0;
    DDX_Check(pDX, id, checked);
    flag = checked;
}

} // namespace

// Entry i describes m_ActionButtons[i], which OnInitDialog attaches by the same index.
// kActionButtonCount has to match the number of entries: a larger count would leave trailing
// entries with id 0 and a null tool tip.
const CWendleOrdersWnd::ActionButton CWendleOrdersWnd::kActionButtons[kActionButtonCount] = {
    {IDC_ORDERS_EMAIL, "Sent emails using the selected template"},
    {IDC_ORDERS_TRACK, "Upload information to your website to allow people to track their orders"},
    {IDC_ORDERS_REMOVE_PAYMENT, "Remove payment details"},
    {IDC_ORDERS_PRINT_PACKING_LISTS, "Print Packing Slip"},
    {IDC_ORDERS_PRINT_INVOICES, "Print invoice"},
    {IDC_ORDERS_PAID, "Mark orders as paid for (or not paid for), tick the date to set as a specific date"},
    {IDC_ORDERS_SHIP,
     "Mark orders as despatched (or not despatched), tick the date to set as a specific date"},
    {IDC_ORDERS_FORMAT_ADDRESSES, "Capitalise addresses and format postcodes"},
    {IDC_ORDERS_FIND, "Find orders containing the entered text"},
    {IDC_ORDERS_DATE_RANGES, "Setup which date ranges to select orders by"},
    {IDC_ORDERS_HIGHLIGHT_COLOURS, "Setup Hilight colours"},
    {IDC_ORDERS_DATE_RANGES2, "Setup which date ranges to select orders by"},
    {IDC_ORDERS_DELETE, "Delete orders (and purge if auto-prge is set)"},
    {IDC_ORDERS_MOVE, "Move orders to another site"},
    {IDC_ORDERS_SAVE_FILTER, "Save current order filter"},
    {IDC_ORDERS_AMEND_FILTER, "Amend current stored filter"},
    {IDC_ORDERS_REMOVE_FILTER, "Remove current stored filter"},
    {IDC_ORDERS_EXPORT_SETTINGS, "Configure export settings"},
};

// The handlers are registered before the window exists and run once its controls send notices. The
// orders object is held by reference and has to outlive this window, whose destructor still calls
// it.
CWendleOrdersWnd::CWendleOrdersWnd(CWendleOrdersDlg& orders, CWnd* parent)
    : CResizableDialog(OrderListDialogTemplate(IDD_ORDERS), parent), m_orders(orders) {
    On(BN_CLICKED, IDC_ORDERS_PAID, [this] { m_orders.MarkOrdersPaid(); });
    On(BN_CLICKED, IDC_ORDERS_SHIP, [this] { m_orders.ShipOrders(); });
    On(BN_CLICKED, IDC_ORDERS_FORMAT_ADDRESSES, [this] { m_orders.FormatAddresses(); });
    On(BN_CLICKED, IDC_ORDERS_PRINT_INVOICES, [this] { m_orders.PrintInvoices(); });
    On(BN_CLICKED, IDC_ORDERS_PRINT_PACKING_LISTS, [this] { m_orders.PrintPackingLists(); });
    On(BN_CLICKED, IDC_ORDERS_TRACK, [this] { m_orders.CreateTrackingDetails(); });
    // The controls are read first, so that the object mails with the template chosen on screen.
    On(BN_CLICKED, IDC_ORDERS_EMAIL, [this] {
        TakeDialogData();
        m_orders.EmailTickedOrders();
    });
    // The exchange brings the box's new state into bTickAll, which then decides the direction.
    // SetOrderCountText sets the box again from the real ticks, so it may not keep the state it
    // was clicked into.
    On(BN_CLICKED, IDC_ORDERS_TICK_ALL, [this] {
        TakeDialogData();
        if (m_orders.GetControls().bTickAll)
            m_orders.TickAllOrders();
        else
            m_orders.UntickAllOrders();
    });
    On(BN_CLICKED, IDC_ORDERS_USE_PAID_DATE, [this] { m_orders.UpdateActionButtons(); });
    On(BN_CLICKED, IDC_ORDERS_USE_SHIP_DATE, [this] { m_orders.UpdateActionButtons(); });
    On(BN_CLICKED, ID_ORDERS_REFILL_LIST, [this] { OnRefillList(); });
    On(BN_CLICKED, ID_ORDERS_OPTIONS, [this] { OnOptions(); });
    On(LVN_COLUMNCLICK, IDC_ORDER_LIST, [this](const CNotify& notify) { OnColumnClick(notify.subItem); });
    On(CBN_SELCHANGE, IDC_ORDERS_VIEW, [this] { OnViewChange(); });
    On(CBN_SELCHANGE, IDC_ORDERS_FILTER_FIELD, [this] { OnFilterFieldChange(); });
    On(CBN_SELCHANGE, IDC_ORDERS_FILTER_CRITERIA, [this] { OnFilterCriteriaChange(); });
    On(CBN_KILLFOCUS, IDC_ORDERS_FILTER_VALUE, [this] { OnFilterValueKillFocus(); });
    // The date choice shares the first pair of date boxes with a date field.
    On(CBN_SELCHANGE, IDC_ORDERS_DATE_CHOICE, [this] { m_orders.UpdateActionButtons(); });
    On(CBN_SELCHANGE, IDC_ORDERS_EMAIL_TEMPLATE, [this] {
        TakeDialogData();
        m_orders.UpdateActionButtons();
    });
    On(EN_CHANGE, IDC_ORDERS_FIND_TEXT, [this] { m_orders.UpdateActionButtons(); });
    On(BN_CLICKED, ID_ORDERS_UPDATE_COUNT, [this] { OnUpdateOrderCount(); });
    // Clicking without an argument uses the default start command of OnSetupFields.
    On(BN_CLICKED, ID_ORDERS_SETUP_FIELDS, [this] { OnSetupFields(); });
    // Stores the position without a refill; CurrentFilter uses it the next time the list is
    // filled.
    On(CBN_SELCHANGE, IDC_ORDERS_HIGHLIGHT_FILTER,
       [this] { m_orders.GetControls().nHighlightFilter = m_cbHighlightFilter.GetCurSel(); });
    BindLifecycle();
    BindCommands();
    BindList();
    BindMenu();
}

// Covers a window that ends without DestroyWindow having run. The comparison leaves a window side
// alone that was installed after this one, and it keeps the previous side from being put back a
// second time.
CWendleOrdersWnd::~CWendleOrdersWnd() {
    StopNoticeReader();
    if (m_orders.GetWindowSide() == this)
        m_orders.SetWindowSide(m_pPreviousSide);
}

BOOL CWendleOrdersWnd::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    CreateMainMenu();
    m_OrderList.SubclassDlgItem(IDC_ORDER_LIST, this);
    SetUpListDisplay();
    m_cbHighlightFilter.SubclassDlgItem(IDC_ORDERS_HIGHLIGHT_FILTER, this);
    m_cbFilterField.SubclassDlgItem(IDC_ORDERS_FILTER_FIELD, this);
    m_cbFilterCriteria.SubclassDlgItem(IDC_ORDERS_FILTER_CRITERIA, this);
    m_cbFilterValue.SubclassDlgItem(IDC_ORDERS_FILTER_VALUE, this);
    m_cbRecordType.SubclassDlgItem(IDC_ORDERS_RECORD_TYPE, this);
    m_cbView.SubclassDlgItem(IDC_ORDERS_VIEW, this);
    m_cbEmailTemplate.SubclassDlgItem(IDC_ORDERS_EMAIL_TEMPLATE, this);
    m_cbDateChoice.SubclassDlgItem(IDC_ORDERS_DATE_CHOICE, this);
    m_cbShopFilter.SubclassDlgItem(IDC_ORDERS_SHOP_FILTER, this);
    m_pNoticeReceiver = std::make_unique<QObject>();
    m_lbLog.SubclassDlgItem(IDC_ORDERS_LOG, this);
    m_lblColour1.SubclassDlgItem(IDC_ORDERS_COLOUR_LABEL1, this);
    m_lblColour2.SubclassDlgItem(IDC_ORDERS_COLOUR_LABEL2, this);
    m_lnkWeb.SubclassDlgItem(IDC_ORDERS_HELP_LINK, this);
    m_lnkWeb.ShowWindow(SW_HIDE);
    // The index is what ties a button object to its id and its tool tip, so both arrays are walked
    // together.
    for (int i = 0; i < kActionButtonCount; ++i) {
        m_ActionButtons[static_cast<size_t>(i)].SubclassDlgItem(kActionButtons[i].id, this);
        m_ActionButtons[static_cast<size_t>(i)].SetToolTipText(kActionButtons[i].toolTip);
    }
    for (int id : kControlsWithoutCommand)
        ShowControl(id, false);
    // The list takes up the extra width and height, while the log and the info bar only widen and
    // follow the bottom edge.
    std::vector<ResizeAnchor> anchors = {{IDC_ORDER_LIST, ANCHOR_WIDEN | ANCHOR_TALLER},
                                         {IDC_ORDERS_LOG, ANCHOR_DOWN | ANCHOR_WIDEN},
                                         {IDC_ORDERS_INFO_BAR, ANCHOR_DOWN | ANCHOR_WIDEN}};
    // The action row below the list moves down with the window's bottom edge.
    for (int id : {IDC_ORDERS_PAID, IDC_ORDERS_USE_PAID_DATE, IDC_ORDERS_PAID_DATE, IDC_ORDERS_SHIP,
                   IDC_ORDERS_USE_SHIP_DATE, IDC_ORDERS_SHIP_DATE, IDC_ORDERS_FORMAT_ADDRESSES,
                   IDC_ORDERS_REMOVE_PAYMENT, IDC_ORDERS_DELETE, IDC_ORDERS_MOVE, IDC_ORDERS_PRINT_INVOICES,
                   IDC_ORDERS_PRINT_PACKING_LISTS, IDC_ORDERS_TRACK, IDC_ORDERS_EMAIL,
                   IDC_ORDERS_EMAIL_TEMPLATE, IDC_ORDERS_EXPORT_SETTINGS})
        anchors.push_back({static_cast<UINT>(id), ANCHOR_DOWN});
    InitLayout(anchors.data(), static_cast<UINT>(anchors.size()));

    ShowSiteInCaption();
    // Kept so that DestroyWindow or the destructor can hand the object back to the side it had
    // before.
    m_pPreviousSide = m_orders.GetWindowSide();
    // Installed only now that the controls are attached: from here on the object can call back
    // into this window and reach them.
    m_orders.SetWindowSide(this);
    // Once this list has entries, DoDataExchange includes the highlight choice; before that it
    // skips it.
    FillColourList(m_cbHighlightFilter);
    m_orders.UpdateActionButtons();
    // Comes last, when the controls, the layout and the window side are all in place.
    StartUp();
    return TRUE;
}

// Without a site name the caption stays as it is.
void CWendleOrdersWnd::ShowSiteInCaption() {
    // The caption says which site's orders these are.
    if (!m_orders.SiteName().IsEmpty())
        SetWindowText(CString(kCaption) + " - " + m_orders.SiteName());
}

void CWendleOrdersWnd::FollowRenamedSite(const CurrentSiteSettings& site) {
    // The object gets the new settings first, because the data folder and the caption below are
    // both worked out from it.
    m_orders.SetSiteSettings(site);
    // The current session is this one by address: the window's connections open the new database.
    if (m_Site)
        *m_Site = MakeSiteSession(site.SiteName(), GetDataFolder(&m_orders, false));
    ShowSiteInCaption();
}

void CWendleOrdersWnd::FollowSiteRenames(const std::vector<std::pair<CString, CString>>& renames) {
    // The name is compared before and after the whole batch, so a batch that ends on the name it
    // began with does not replace the session.
    const CString before = m_orders.GetSiteSettings().SiteName();
    for (const auto& [from, to] : renames)
        m_orders.FollowSiteRename(from, to);
    // A copy, because FollowRenamedSite passes it back into the object it was read from.
    const CurrentSiteSettings open = m_orders.GetSiteSettings();
    if (open.SiteName() != before)
        FollowRenamedSite(open);
}

void CWendleOrdersWnd::FollowPostedSiteRenames() {
    // The notices are gathered first and applied in one go, so a run of renames found in one tick
    // changes the session once at most.
    std::vector<std::pair<CString, CString>> renames;
    for (const SiteRenameNotice& rename : m_SiteRenames.TakeNew())
        renames.emplace_back(rename.from, rename.to);
    if (!renames.empty())
        FollowSiteRenames(renames);
}

BOOL CWendleOrdersWnd::DestroyWindow() {
    // The reader posts to this window; it ends first, and what it posted goes with the receiver.
    StopNoticeReader();
    m_pNoticeReceiver.reset();
    CWnd::KillTimer(kListTimer);
    // The side is given back while the controls still exist, so that the object does not call into
    // a window that is being taken down.
    if (m_orders.GetWindowSide() == this)
        m_orders.SetWindowSide(m_pPreviousSide);
    EndDocumentProgress();
    EndCloseSave();
    // The items point into m_rows, so both are cleared together while the list control is still
    // there.
    DeleteAllRows();
    return CResizableDialog::DestroyWindow();
}

void CWendleOrdersWnd::DoDataExchange(CDataExchange* pDX) {
    // A reference into the object: reading the dialog updates the object's own control values
    // directly, and nothing needs to be copied over afterwards.
    COrderListControls& o = m_orders.GetControls();
    DDX_CBString(pDX, IDC_ORDERS_FILTER_VALUE, o.sFilterValue);
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_DATE_FROM1, o.dtFilterFrom1);
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_DATE_TO1, o.dtFilterTo1);
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_DATE_FROM2, o.dtFilterFrom2);
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_DATE_TO2, o.dtFilterTo2);
    // The third pair is not a range: From3 holds the date for shipping and To3 the date for
    // payment.
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_SHIP_DATE, o.dtFilterFrom3);
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_PAID_DATE, o.dtFilterTo3);
    DDX_Text(pDX, IDC_ORDERS_VALUE_FROM, o.dFilterValueFrom);
    DDX_Text(pDX, IDC_ORDERS_VALUE_TO, o.dFilterValueTo);
    DDX_Text(pDX, IDC_ORDERS_FIND_TEXT, o.sFindText);
    ExchangeFlag(pDX, IDC_ORDERS_TICK_ALL, o.bTickAll);
    ExchangeFlag(pDX, IDC_ORDERS_ADVANCED_FILTERING, o.bUseAdvancedFiltering);
    ExchangeFlag(pDX, IDC_ORDERS_USE_STORED_FILTERS, o.bUseStoredFilters);
    ExchangeFlag(pDX, IDC_ORDERS_USE_PAID_DATE, o.bUseSelectedPaidDate);
    ExchangeFlag(pDX, IDC_ORDERS_USE_SHIP_DATE, o.bUseSelectedShipDate);
    // A choice list takes part once it is filled; until then its saved choice stays on the object
    // untouched.
    if (m_cbEmailTemplate.GetCount() > 0) {
        // The choice is taken whole, changed in one field and set whole, so that its other fields
        // keep their values.
        COrderDocumentChoice choice = m_orders.GetDocumentChoice();
        int chosen = static_cast<int>(choice.nEmailTemplate);
        DDX_CBIndex(pDX, IDC_ORDERS_EMAIL_TEMPLATE, chosen);
        choice.nEmailTemplate = chosen;
        m_orders.SetDocumentChoice(choice);
    }
    if (m_cbShopFilter.GetCount() > 0) {
        int shop = static_cast<int>(o.nShopToFilterOn);
        DDX_CBIndex(pDX, IDC_ORDERS_SHOP_FILTER, shop);
        o.nShopToFilterOn = shop;
    }
    // The stored value is a position in the list, where 0 is "Ignore", and not an index into the
    // colours. CurrentFilter takes one off to get the colour.
    if (m_cbHighlightFilter.GetCount() > 0) {
        int highlight = static_cast<int>(o.nHighlightFilter);
        DDX_CBIndex(pDX, IDC_ORDERS_HIGHLIGHT_FILTER, highlight);
        o.nHighlightFilter = highlight;
    }
}

// ---- Rows --------------------------------------------------------------------------------------

int CWendleOrdersWnd::AddRow(std::unique_ptr<CListRowData> row) {
    // Column 0 is the item's own text. A record without texts still gets its row, with an empty
    // first cell.
    const CString first = row->m_arrTexts.GetSize() > 0 ? row->m_arrTexts[0] : CString();
    const int item = m_OrderList.InsertItem(m_OrderList.GetItemCount(), first, row->m_nImage);
    // A failed insert frees the record with its unique_ptr, leaves m_rows alone and tells the
    // caller with -1.
    if (item < 0)
        return -1;
    // Both limits count: texts beyond the last column are left out, and columns beyond the last
    // text stay empty.
    for (int column = 1; column < row->m_arrTexts.GetSize() && column < m_OrderList.GetColumnCount();
         ++column)
        m_OrderList.SetItemText(item, column, row->m_arrTexts[column]);
    // The item holds a plain pointer. Moving the unique_ptr into m_rows below moves the ownership
    // and not the record, so the pointer stays good, even when the vector grows.
    m_OrderList.SetItemData(item, reinterpret_cast<DWORD_PTR>(row.get()));
    m_rows.push_back(std::move(row));
    // Comes after SetItemData, because PaintRow finds the row's colour through the item data.
    PaintRow(item);
    return item;
}

void CWendleOrdersWnd::DeleteAllRows() {
    // Items go before records: the other way round they would point at freed memory for a moment.
    m_OrderList.DeleteAllItems();
    m_rows.clear();
    // The set holds row numbers, which mean nothing once the rows are gone. It is cleared here
    // because the list's own notices may be ignored at this time.
    m_orders.GetOrderList().m_setCheckedRows.clear();
    // New rows: the context menu's column totals are added up again.
    m_orders.GetColumnTotals().clear();
}

// Gives null for a row out of range. The record belongs to m_rows: the pointer survives SortRows,
// which moves no records, but not DeleteAllRows, so it must not be kept across a refill.
CListRowData* CWendleOrdersWnd::GetRowData(int row) const {
    if (row < 0 || row >= m_OrderList.GetItemCount())
        return nullptr;
    return reinterpret_cast<CListRowData*>(m_OrderList.GetItemData(row));
}

int CWendleOrdersWnd::GetRowCount() const {
    return m_OrderList.GetItemCount();
}

bool CWendleOrdersWnd::IsRowTicked(int row) const {
    return m_OrderList.GetCheck(row);
}

void CWendleOrdersWnd::SetRowTicked(int row, bool ticked) {
    m_OrderList.SetCheck(row, ticked);
    // The count of ticked rows is the object's; the list's notice may be ignored just now.
    m_orders.GetOrderList().SetCheck(row, ticked);
}

// When the row has no record, keys is left untouched, so the caller has to look at the result
// first.
bool CWendleOrdersWnd::GetRowKeys(int row, OrderRowKeys& keys) const {
    const CListRowData* data = GetRowData(row);
    if (!data)
        return false;
    keys.nOrderSeq = data->m_nOrderSeq;
    keys.nOrderLineSeq = data->m_nOrderLineSeq;
    keys.nPaymentStatus = data->m_nPaymentStatus;
    keys.nImage = data->m_nImage;
    return true;
}

int CWendleOrdersWnd::GetFirstSelectedRow() const {
    // The search starts before the first row, and -1 comes back when no row is selected.
    return m_OrderList.GetNextItem(-1, LVNI_SELECTED);
}

// ---- Controls ----------------------------------------------------------------------------------

void CWendleOrdersWnd::TakeDialogData() {
    // Without a window there is nothing to read, and the object keeps the values it has.
    if (GetSafeHwnd())
        UpdateData(TRUE);
}

CString CWendleOrdersWnd::GetControlText(int id) const {
    return GetDlgItemText(id);
}

void CWendleOrdersWnd::SetControlText(int id, const CString& text) {
    SetDlgItemText(id, text);
}

void CWendleOrdersWnd::EnableControl(int id, bool enable) {
    // GreyedWithoutSite can overrule a request to enable a control but not one to disable it.
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable && !GreyedWithoutSite(id));
}

void CWendleOrdersWnd::ShowControl(int id, bool show) {
    // A request to show a control from kControlsWithoutCommand ends as SW_HIDE, so the decisions
    // of the filter panel cannot bring one back into view.
    if (CWnd* control = GetDlgItem(id))
        control->ShowWindow(show && !HasNoCommand(id) ? SW_SHOW : SW_HIDE);
}

void CWendleOrdersWnd::UpdateFilterPanel() {
    // Collects what the panel depends on into plain values, lets OrderListFilterPanel::Decide work
    // out the result and then applies it. Inputs for which nothing is chosen keep the defaults of
    // the struct.
    const COrderListControls& controls = m_orders.GetControls();
    OrderListFilterPanel::Inputs inputs;
    inputs.bAdvancedFiltering = controls.bUseAdvancedFiltering != 0;
    inputs.bUseStoredFilters = controls.bUseStoredFilters != 0;
    inputs.nStoredFilterCount = m_orders.GetStoredFilterCount();
    inputs.nFeaturesAvailable = m_orders.GetFeatures().nFeaturesAvailable;
    // The blank first entry carries the id 0, so it leaves the filter type at its default.
    if (SelectedFilterFieldId() > 0)
        SelectedFilterField(inputs.nFilterType);
    // What counts is the code stored with the entry and not its position; -1 means that nothing is
    // chosen.
    const int criterion = m_cbFilterCriteria.GetCurSel();
    if (criterion >= 0)
        inputs.nCriterion = static_cast<long>(m_cbFilterCriteria.GetItemData(criterion));
    const int dateChoice = m_cbDateChoice.GetCurSel();
    if (dateChoice >= 0)
        inputs.nDateChoice = static_cast<long>(m_cbDateChoice.GetItemData(dateChoice));
    // Shown and Enabled are separate and optional: an empty one means that this property of the
    // control is left as it is.
    for (const OrderListFilterPanel::ControlState& state : OrderListFilterPanel::Decide(inputs)) {
        if (state.Shown)
            ShowControl(state.nId, *state.Shown);
        if (state.Enabled)
            EnableControl(state.nId, *state.Enabled);
    }
}

void CWendleOrdersWnd::ShowViewHelpLink(const CString& link) {
    // A link may arrive before the control is attached, and it is then dropped.
    if (!m_lnkWeb.GetSafeHwnd())
        return;
    m_lnkWeb.SetLinkText(link);
    m_lnkWeb.SetURL(link);
    m_lnkWeb.ShowWindow(link.IsEmpty() ? SW_HIDE : SW_SHOW);
}

unsigned CWendleOrdersWnd::StartTimer(unsigned id, unsigned milliseconds) {
    return static_cast<unsigned>(SetTimer(id, milliseconds));
}

void CWendleOrdersWnd::KillTimer(unsigned timerId) {
    // The qualified name is needed: a plain KillTimer with an unsigned id would call this method
    // again without end.
    CWnd::KillTimer(timerId);
}

void CWendleOrdersWnd::RefillList() {
    CWaitCursor wait;
    // Done at once, in case the colours have changed. It also pulls a highlight position beyond
    // the end back into range before the refill reads it.
    FillColourList(m_cbHighlightFilter);
    // The refill itself runs once the action that asked for it has returned.
    PostCommand(ID_ORDERS_REFILL_LIST);
}

// The global function of the same name does the work; without the leading :: the method would call
// itself.
void CWendleOrdersWnd::ShowAssistantMessage(const CString& text) {
    ::ShowAssistantMessage(text);
}

void CWendleOrdersWnd::ShowMessage(const CString& text) {
    MessageBoxA(GetSafeHwnd(), text, kCaption, MB_OK | MB_ICONINFORMATION);
}

void CWendleOrdersWnd::SetStatusText(const CString& text) {
    // The toolbar leaves the line beside it room for a few words only; a backup's line with its
    // folder needs the width of the window, which the bar at its foot has.
    ShowInfoBarText(text);
}

void CWendleOrdersWnd::ShowInfoBarText(const CString& text) {
    // No count-down: a run's progress stays until the run replaces or clears it.
    SetInfoBarText(text, 0);
    // The run holds this thread, so the bar is drawn now or not at all.
    if (CWnd* bar = GetDlgItem(IDC_ORDERS_INFO_BAR))
        bar->UpdateWindow();
}

void CWendleOrdersWnd::BeginDocumentProgress(const CString& text) {
    // Closes a window left from an earlier run, so that there is one at most.
    EndDocumentProgress();
    // The engine runs on this thread until the documents are printed: the window keeps the
    // program's input from starting another command meanwhile and draws its own moves.
    m_pDocumentProgress.reset(OpenProgressWindow(this, IDD_DOWNLOAD_PROGRESS, text, false, kCaption, true));
}

void CWendleOrdersWnd::MoveDocumentProgress(long done, long total) {
    // Without a progress window there is nothing to move, and a total of zero or less gives no
    // range to move in.
    if (!m_pDocumentProgress || total <= 0)
        return;
    m_pDocumentProgress->SetProgressRange(static_cast<int>(total));
    // Held at the end of the range: 12 of 10 shows as 10.
    m_pDocumentProgress->SetProgressPos(static_cast<int>(std::min(done, total)));
}

void CWendleOrdersWnd::EndDocumentProgress() {
    // A second call finds a null pointer and returns. BeginDocumentProgress and DestroyWindow rely
    // on this, since they call it without knowing whether a run is in progress.
    if (!m_pDocumentProgress)
        return;
    // The window is ended and destroyed before the reset, while the object that stands for it
    // still exists.
    m_pDocumentProgress->EndDialog(1);
    m_pDocumentProgress->DestroyWindow();
    m_pDocumentProgress.reset();
}

// ---- Colours -----------------------------------------------------------------------------------

void CWendleOrdersWnd::FillColourList(CImageCombo& combo) {
    RunReported(kWendleOrdersTitle, [&] {
        // "Ignore" takes position 0, so each colour stands one place after its index: with 3
        // colours the positions run from 0 to 3, and position 2 is the colour at index 1.
        combo.ResetContent();
        const std::vector<ColourEntry>& colours = m_orders.GetColours();
        for (size_t i = 0; i < colours.size(); ++i) {
            const ColourEntry& entry = colours[i];
            // The first colour is "no highlight": white, like the "Ignore" choice before it.
            const QPixmap swatch = Swatch(i == 0 ? 0xFFFFFF : entry.nRGB);
            if (i == 0)
                combo.AddItem("Ignore", swatch);
            combo.AddItem(entry.strName, swatch);
        }
        // A reference, so a position beyond the end is corrected in the object too. With 4 entries
        // a stored 7 becomes 3. With no colours there is not even an "Ignore", and the position
        // becomes -1, which CurrentFilter treats as no colour.
        long& highlight = m_orders.GetControls().nHighlightFilter;
        if (highlight >= combo.GetCount() - 1)
            highlight = combo.GetCount() - 1;
        combo.SetCurSel(static_cast<int>(highlight));
    });
}

// ---- Options -----------------------------------------------------------------------------------

void CWendleOrdersWnd::OnOptions() {
    // Builds the sheet from copies of the object's settings, runs it and writes the copies back
    // after OK. The order of the AddPage calls is the order of the tabs, and the feature masks
    // decide which pages exist, so a page's position can differ between users.
    RunReported(kWendleOrdersTitle, [&] {
        TakeDialogData();
        // Opens on the page used last. Only the lower limit can be applied here, because the
        // number of pages is not known yet; the upper one is checked before DoModal.
        CPlacedPropertySheet sheet("Options sheet", "Options", this,
                                   static_cast<UINT>(std::max(0L, g_nLastOptionsPage)));
        // Without an Apply button there is a single point, after DoModal, at which the values are
        // taken over.
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;

        const long features = m_orders.GetFeatures().nFeaturesAvailable;
        const long features2 = m_orders.GetFeatures().nFeaturesAvailable2;
        // Owns the pages, while the sheet gets plain pointers, so this vector has to last until
        // DoModal has returned and the values are read. It may grow meanwhile, since the pages
        // themselves do not move.
        std::vector<std::unique_ptr<CPropertyPage>> pages;
        // The display and other pages edit copies; OK takes them back into the object.
        COrderListSettings list = m_orders.GetListSettings();
        COrderDocumentOptions documents = m_orders.GetDocumentOptions();
        COrderOtherSettings other = m_orders.GetOtherSettings();
        CDisplayOptionValues display = DisplayPageValues(list, documents);
        // The page count before the page is added is the zero-based position it is about to get.
        display.nSheetPosition = sheet.GetPageCount();
        pages.push_back(std::make_unique<CDisplayOptions>(display));
        sheet.AddPage(pages.back().get());
        COtherOptionValues otherValues = OtherPageValues(other);
        otherValues.nSheetPosition = sheet.GetPageCount();
        pages.push_back(std::make_unique<COtherOptions>(otherValues));
        sheet.AddPage(pages.back().get());
        auto shippingPage = std::make_unique<CShippingOptions>();
        shippingPage->LoadFrom(m_orders);
        sheet.AddPage(shippingPage.get());
        // Kept because the move below empties shippingPage, and StoreInto needs the page again
        // after OK.
        CShippingOptions* shipping = shippingPage.get();
        pages.push_back(std::move(shippingPage));
        // Each document page edits its own copy; OK hands it to the object, which prints with it.
        std::vector<std::pair<CReportOptionsPage*, CReportPageSettings*>> documentPages;
        // The address of settings is kept in documentPages until the page's values are copied
        // back. It points into documents, which therefore must not be replaced while the sheet is
        // open.
        auto documentPage = [&](CReportPageSettings& settings) {
            auto page = std::make_unique<CReportOptionsPage>(
                m_orders.SiteName(), GetDataFolder(&m_orders, true), settings.m_strName,
                settings.m_strCaption, settings.m_strDefaultTemplate);
            page->m_nSheetPosition = sheet.GetPageCount();
            documentPages.emplace_back(page.get(), &settings);
            sheet.AddPage(page.get());
            pages.push_back(std::move(page));
        };
        // This setting travels in a global while the sheet is open: it is put there before the
        // document pages are made and read back into documents after OK.
        g_bOptionsPricesIncludeVAT = documents.bOtherPricesIncludeVAT;
        // These are the bits that CFeaturesDlg names: 0x200000 for invoices, 0x400000 for packing
        // lists and 0x20 for purchase orders. Without its bit a document gets no page, and its
        // settings go back to the object unchanged.
        if (features & 0x200000)
            documentPage(documents.InvoiceOptions);
        if (features & 0x400000)
            documentPage(documents.PackingListOptions);
        if (features & 0x20)
            documentPage(documents.PurchaseOrderOptions);
        // Stays null when the feature is off, which is tested after DoModal before the rules are
        // taken.
        CFormatAddressPage* addressPage = nullptr;
        if (features & 0x4) {
            auto page = std::make_unique<CFormatAddressPage>();
            addressPage = page.get();
            sheet.AddPage(addressPage);
            pages.push_back(std::move(page));
        }
        // Its OK writes the templates.
        CEmailCustomersPage templates;
        if (features & 0x80) {
            templates.m_nPageIndex = sheet.GetPageCount();
            templates.m_nCurrentTemplate = static_cast<int>(m_orders.GetDocumentChoice().nEmailTemplate);
            templates.m_sSiteName = m_orders.SiteName();
            auto page = std::make_unique<CEmailTemplatesPage>(templates);
            page->m_sDataFolder = GetDataFolder(&m_orders, true);
            sheet.AddPage(page.get());
            pages.push_back(std::move(page));
        }
        CMacroOptionsPage* macrosPage = nullptr;
        if (features2 & 0x1) {
            auto page = std::make_unique<CMacroOptionsPage>();
            page->LoadMacros();
            // The three address settings are kept in globals. They are copied into the page here,
            // after LoadMacros, and go back to the globals only after OK.
            page->m_macros.m_nIncludeCountryPrintName = g_nIncludeCountryPrintName;
            page->m_macros.m_nAddressBlockWidth = g_nAddressBlockWidth;
            page->m_macros.m_bEUFormatForAddresses = g_bEUFormatForAddresses;
            macrosPage = page.get();
            sheet.AddPage(macrosPage);
            pages.push_back(std::move(page));
        }
        if (features2 & 0x2) {
            // Saves its own values, per site, on OK.
            pages.push_back(std::make_unique<CTrackOptionsPage>(m_orders.SiteName()));
            sheet.AddPage(pages.back().get());
        }
        // The page writes TCompany itself on OK.
        CCompanyDetailsValues company = m_orders.GetCompanyDetails();
        if (features2 & 0x8) {
            company.nSheetPosition = sheet.GetPageCount();
            pages.push_back(std::make_unique<CCompanyDetails>(company));
            sheet.AddPage(pages.back().get());
        }
        auto reports = std::make_unique<CReportOptions>();
        // Refers into the page, whose ownership moves into pages below. The page itself stays
        // where it is, so the contents can still be read through this reference after OK.
        CReportOptionValues& contents = reports->m_values;
        contents.m_nSheetPosition = sheet.GetPageCount();
        contents.m_Contents = m_orders.GetReportContents();
        sheet.AddPage(reports.get());
        pages.push_back(std::move(reports));
        // The remembered page may not exist in this sheet, for instance when a feature has been
        // switched off since. With 9 remembered and 6 pages, the first page opens.
        if (g_nLastOptionsPage >= sheet.GetPageCount())
            sheet.SetActivePage(0);

        const INT_PTR result = sheet.DoModal();
        // Remembered after Cancel as well; a negative index leaves the earlier value in place.
        if (sheet.GetActiveIndex() >= 0)
            g_nLastOptionsPage = sheet.GetActiveIndex();
        // The page stored its rules on OK; the object formats with them from now on.
        if (result == IDOK && addressPage)
            m_orders.SetAddressRules(addressPage->m_rules);
        bool refill = false;
        if (result == IDOK) {
            // The templates page may have added, renamed or removed templates.
            FillEmailTemplateList(-1, m_cbEmailTemplate, false);
            // The font is noted before the page's values overwrite list, so that it is applied
            // anew only when it has changed.
            const CString fontName = list.sListFontName;
            const CString fontSize = list.sListFontSize;
            // Puts the page's values into both copies and reports whether the list must be filled
            // again. The refill waits until the remaining settings have been stored.
            refill = TakeDisplayPageValues(display, list, documents);
            m_orders.SetListSettings(list);
            m_orders.UpdateDateCaption();
            if (list.sListFontName != fontName || list.sListFontSize != fontSize)
                ApplyListFont();
            TakeOtherPageValues(otherValues, other);
            m_orders.SetOtherSettings(other);
            // Null when the page was not offered, and the globals then keep their values.
            if (macrosPage) {
                g_nIncludeCountryPrintName = macrosPage->m_macros.m_nIncludeCountryPrintName;
                g_nAddressBlockWidth = macrosPage->m_macros.m_nAddressBlockWidth;
                g_bEUFormatForAddresses = macrosPage->m_macros.m_bEUFormatForAddresses;
            }
            if (features2 & 0x8)
                m_orders.SetCompanyDetails(company);
            // The shipping values are saved with the object's own settings.
            shipping->StoreInto(m_orders);
            // Each page's result has to reach documents before SetDocumentOptions hands documents
            // to the object; copied later, it would be lost.
            for (const auto& [page, settings] : documentPages)
                *settings = page->m_settings;
            documents.bOtherPricesIncludeVAT = g_bOptionsPricesIncludeVAT;
            m_orders.SetDocumentOptions(documents);
            m_orders.SetReportContents(contents.m_Contents);
        }
        if (refill)
            RefillList();
        m_orders.UpdateActionButtons();
    });
}

// ---- The list fill -----------------------------------------------------------------------------

OrderListFilter CWendleOrdersWnd::CurrentFilter() {
    // Turns the choices on screen into one filter. Typed values and dates come from the object, so
    // TakeDialogData has to run first, as it does in OnRefillList; the list choices are read from
    // the combo boxes directly.
    const COrderListControls& controls = m_orders.GetControls();
    OrderListFilter filter;
    const int recordType = m_cbRecordType.GetCurSel();
    filter.nRecordType =
        recordType >= 0 ? static_cast<long>(m_cbRecordType.GetItemData(recordType)) : kRecordsAll;
    // The shop list holds only the listed order types: each entry carries its type.
    const int shop = m_cbShopFilter.GetCurSel();
    // Position 0 and no selection both give type 0.
    filter.nShopType = shop > 0 ? static_cast<long>(m_cbShopFilter.GetItemData(shop)) : 0;
    const COrderListSettings& display = m_orders.GetListSettings();
    filter.nDateColumn = display.nDateFormatToUse;
    filter.nDeleted = display.nDisplayDeletedOptions;
    filter.bRefunds = display.bDisplayOrderRefunds;
    // With the limit switched off 0 is passed, whatever number is stored.
    filter.nTopOrders = display.bShowTopOrdersOn ? display.nShowTopOrders : 0;
    const int dateChoice = m_cbDateChoice.GetCurSel();
    filter.nDateChoice = dateChoice >= 0 ? static_cast<long>(m_cbDateChoice.GetItemData(dateChoice)) : 0;
    // One pair of pickers bounds both the date choice and a date field's criterion.
    filter.dtFrom = controls.dtFilterFrom1;
    filter.dtTo = controls.dtFilterTo1;
    // "Ignore" stands before the colours.
    const std::vector<ColourEntry>& colours = m_orders.GetColours();
    const long highlight = controls.nHighlightFilter;
    // "Ignore" shifts the positions by one: position 3 takes the colour at index 2. Position 0, or
    // one beyond the colours, leaves the filter's default colour.
    if (highlight > 0 && static_cast<size_t>(highlight) <= colours.size())
        filter.nColour = colours[static_cast<size_t>(highlight - 1)].nRGB;

    const int fieldIndex = m_cbFilterField.GetCurSel();
    const long fieldId = fieldIndex >= 0 ? static_cast<long>(m_cbFilterField.GetItemData(fieldIndex)) : 0;
    long filterType = 0, criterion = 0;
    CString valueText;
    // The blank entry, or a field that is not found, ends here. What was gathered above still
    // applies, only without a criterion on a field.
    if (fieldId <= 0 || !FindViewField(fieldId, filterType, valueText, criterion))
        return filter;
    const int criterionIndex = m_cbFilterCriteria.GetCurSel();
    // The selected position is compared with the typed text further down, because the text can be
    // changed by hand after an entry was picked.
    const int valueIndex = m_cbFilterValue.GetCurSel();
    const CString& typed = controls.sFilterValue;
    // Set on approval: the cases below put it back to 0 when there is no usable value, and the
    // filter then has no field criterion.
    filter.nFieldId = fieldId;
    if (criterionIndex >= 0)
        filter.nCriterion = static_cast<long>(m_cbFilterCriteria.GetItemData(criterionIndex));
    // The filter type decides where the value goes: dFrom and dTo for 3 and 15, nCode for 4, 5, 8,
    // 9 and 11, and strValue for the others.
    switch (filterType) {
    case 3:
    case 15:
        // Advanced filtering shows a number field the number boxes only, and the criterion takes
        // them. Otherwise "Between" takes the two number boxes and the others the typed value.
        if (controls.bUseAdvancedFiltering || filter.nCriterion == OrderListCriteria::kBetween) {
            filter.dFrom = controls.dFilterValueFrom;
            filter.dTo = controls.dFilterValueTo;
        } else {
            // Only the lower value is set: "12.5" gives 12.5 and dTo keeps its default. Text that
            // does not start with a number gives 0.
            filter.dFrom = atof(typed);
        }
        break;
    case 4:
    case 5:
    case 8:
    case 9:
    case 11:
        // A coded field filters on the chosen entry only.
        if (valueIndex < 0 || m_cbFilterValue.GetLBText(valueIndex) != typed) {
            // Text that matches no chosen entry has no code, so the field criterion is dropped
            // instead of filtering on a wrong one. The rest of the filter stays.
            filter.nFieldId = 0;
            break;
        }
        // Item data is unsigned; the step through intptr_t brings a negative code such as -1 back
        // as -1.
        filter.nCode = static_cast<long>(static_cast<intptr_t>(m_cbFilterValue.GetItemData(valueIndex)));
        break;
    case 12:
        // An entry picked from the list is passed as its item data in decimal text, so 5 becomes
        // "5"; a text typed by hand is passed as it stands.
        if (valueIndex >= 0 && m_cbFilterValue.GetLBText(valueIndex) == typed)
            filter.strValue.Format("%ld", static_cast<long>(m_cbFilterValue.GetItemData(valueIndex)));
        else
            filter.strValue = typed;
        break;
    default:
        filter.strValue = typed;
        break;
    }
    // A criterion without a value shows every order, as an empty filter does; the number boxes
    // always hold a value.
    const bool numberBoxes =
        (filterType == 3 || filterType == 15) &&
        (controls.bUseAdvancedFiltering || filter.nCriterion == OrderListCriteria::kBetween);
    // Example: type 3 with "Between" keeps its field although nothing is typed, because the number
    // boxes count; type 1 with nothing typed loses it. The coded types are not listed, since their
    // case above has already decided.
    if ((filterType == 1 || filterType == 13 || filterType == 3 || filterType == 15) && typed.IsEmpty() &&
        !numberBoxes)
        filter.nFieldId = 0;
    return filter;
}

void CWendleOrdersWnd::OnRefillList() {
    // No site reached at the start: no orders to list, and no database to move them in.
    if (!m_bSiteAccessible)
        return;
    // Runs before the orders are read from the database, so that the list shows its outcome.
    RunAutoMoveCheck();
    CWaitCursor wait;
    RunReported(kWendleOrdersTitle, [&] {
        // Happens at the first fill only, as TakeStartNoticeCounts sets the flag.
        if (!m_bNoticeCountsRead)
            TakeStartNoticeCounts();
        TakeDialogData();
        const OrderListFilter filter = CurrentFilter();
        // The new records are fetched in full before the old rows are touched.
        std::vector<std::unique_ptr<CListRowData>> rows;
        {
            // The block ends the connection object's life as soon as the records are read, before
            // the slower work on the list.
            CDBAccess database;
            // Leaves with the old rows still in the list, since nothing has been deleted yet.
            if (!database.IsOpen())
                return;
            COrderListFill::Fill(database, m_orders.GetOrderList(), m_orders.GetOrderList().m_nCurrentView,
                                 filter, rows);
        }
        // The ticks are collected after the fetch but before DeleteAllRows, because they are
        // recognised by the old records, which are freed there.
        TickedRows ticked;
        for (int row = 0; row < m_OrderList.GetItemCount(); ++row)
            if (const CListRowData* data = GetRowData(row); data && IsRowTicked(row))
                ticked.Add(*data);
        // Lasts to the end of the block and so covers the deleting, inserting, ticking and
        // sorting. Without it the list's notices would be taken for clicks by the user.
        const ListNotifyPause pause(m_orders);
        DeleteAllRows();
        // The selection colour may have changed with the options.
        if (QTreeWidget* tree = m_OrderList.GetTreeWidget()) {
            QPalette palette = tree->palette();
            const QPalette standard = tree->style()->standardPalette();
            // Starts from the tree's present palette and changes two colours. A selection colour
            // of 0 does not mean black here: it brings back the standard pair of the style.
            palette.setColor(QPalette::Highlight, g_nItemSelectionColour != 0
                                                      ? ColourOf(g_nItemSelectionColour)
                                                      : standard.color(QPalette::Highlight));
            palette.setColor(QPalette::HighlightedText, g_nItemSelectionColour != 0
                                                            ? ColourOf(kWhite)
                                                            : standard.color(QPalette::HighlightedText));
            tree->setPalette(palette);
        }
        for (auto& row : rows) {
            // Asked before the move, since row is empty once AddRow has taken the record.
            const bool tick = ticked.Has(*row);
            if (const int item = AddRow(std::move(row)); item >= 0 && tick)
                SetRowTicked(item, true);
        }
        // The new rows come in the order of the fill, so the last sort is applied again. Both 0
        // and kNoSort leave the order of the fill.
        const long code = m_orders.GetOrderList().m_nViewSortColumn;
        if (code != OrderListSort::kNoSort && code != 0)
            SortRows(code);
        // Comes after the ticks are restored, because the count line and the "tick all" box are
        // worked out from them.
        SetOrderCountText("");
        // The list now holds the current orders, so the indicators for new and changed orders are
        // taken down.
        TakeNoticeCounts();
    });
    m_orders.UpdateActionButtons();
}

// ---- Columns, sort and views -------------------------------------------------------------------

CViewField* CWendleOrdersWnd::ColumnField(int position) const {
    // Goes from position to field in two steps: m_ColumnOrder gives an index and m_arrViewFields
    // the field at it. Null comes back for a position or index out of range, and for a field whose
    // order number in the current view is 0, which means it is not shown there.
    const CBaseWendleOrders& list = m_orders.GetOrderList();
    if (position < 0 || static_cast<size_t>(position) >= list.m_ColumnOrder.size())
        return nullptr;
    const int index = list.m_ColumnOrder[static_cast<size_t>(position)];
    if (index < 0 || static_cast<size_t>(index) >= list.m_arrViewFields.size())
        return nullptr;
    CViewField* field = list.m_arrViewFields[static_cast<size_t>(index)];
    return field->m_nViewOrder[list.m_nCurrentView] != 0 ? field : nullptr;
}

void CWendleOrdersWnd::BuildListColumns() {
    RunReported(kWendleOrdersTitle, [&] {
        CBaseWendleOrders& list = m_orders.GetOrderList();
        // Column 0 is deleted again and again, because the remaining columns move down after each
        // deletion.
        while (m_OrderList.GetColumnCount() > 0)
            m_OrderList.DeleteColumn(0);
        // Runs parallel to the columns: entry i is the sort type of column i, so it is emptied and
        // filled together with them.
        g_ColumnSortTypes.clear();
        m_cbFilterField.ResetContent();
        m_cbFilterValue.ResetContent();
        // The blank entry with the id 0 stands for no field filter. Real fields carry their own id
        // as item data, so a choice can be recognised when the positions change.
        m_cbFilterField.SetItemData(m_cbFilterField.AddString("  "), 0);
        // Both flags are worked out again from the columns shown. A caller that needs the earlier
        // value has to note it first, as ApplyCurrentView does.
        list.m_bViewShowsOrderLines = false;
        list.m_bViewShowsCostPrice = false;
        const long view = list.m_nCurrentView;
        for (int i = 0; static_cast<size_t>(i) < list.m_arrViewFields.size(); ++i) {
            const CViewField* field = ColumnField(i);
            // Ends at the first gap, so the fields shown in this view have to stand together at
            // the front of m_ColumnOrder.
            if (!field)
                break;
            m_OrderList.InsertColumn(i, field->m_strViewNames[view], LVCFMT_LEFT,
                                     static_cast<int>(field->m_nWidth));
            // Makes room for the directions of columns 0 to i before a click on the new column can
            // ask for one.
            OrderListSort::EnsureDirections(static_cast<size_t>(i) + 1);
            g_ColumnSortTypes.push_back(field->m_nSortType);
            // A field of class 11 gets its column but is not offered for filtering.
            if (field->m_nClass != 11)
                m_cbFilterField.SetItemData(m_cbFilterField.AddString(field->m_strViewNames[view]),
                                            static_cast<DWORD_PTR>(field->m_nID));
            if (field->m_nClass == 10 || field->m_nClass == 15)
                list.m_bViewShowsOrderLines = true;
            if (field->m_nClass == 14)
                list.m_bViewShowsCostPrice = true;
        }
    });
}

void CWendleOrdersWnd::OnColumnClick(int position) {
    RunReported(kWendleOrdersTitle, [&] {
        if (position < 0 || position >= m_OrderList.GetColumnCount())
            return;
        const long code = OrderListSort::ColumnClick(position);
        SortRows(code);
        // Kept so that OnRefillList can sort newly fetched rows in the same way.
        m_orders.GetOrderList().m_nViewSortColumn = code;
    });
}

void CWendleOrdersWnd::SortRows(long code) {
    // The tick travels with its record, because the list loses its ticks when the items are
    // deleted below.
    struct Placed {
        CListRowData* data;
        bool ticked;
    };
    std::vector<Placed> placed;
    const int count = m_OrderList.GetItemCount();
    placed.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        placed.push_back({GetRowData(row), m_OrderList.GetCheck(row) != FALSE});
    // A stable sort keeps rows that compare equal in their present order: sorting by name and then
    // by date leaves the names in order within a date.
    std::stable_sort(placed.begin(), placed.end(), [code](const Placed& a, const Placed& b) {
        return OrderListSort::CompareListRows(a.data, b.data, code) < 0;
    });
    // The records stay where they are owned; only the list's rows are put again in the new order.
    const ListNotifyPause pause(m_orders);
    // DeleteAllRows would be wrong here, since it also frees the records that placed points to.
    m_OrderList.DeleteAllItems();
    // Row numbers change with the new order, so the set is emptied and SetRowTicked fills it
    // again.
    m_orders.GetOrderList().m_setCheckedRows.clear();
    for (const Placed& p : placed) {
        // A row without a record still gets an item, with an empty text and the image -1.
        const CString first = p.data && p.data->m_arrTexts.GetSize() > 0 ? p.data->m_arrTexts[0] : CString();
        const int item =
            m_OrderList.InsertItem(m_OrderList.GetItemCount(), first, p.data ? p.data->m_nImage : -1);
        if (item < 0)
            continue;
        if (p.data) {
            for (int column = 1;
                 column < p.data->m_arrTexts.GetSize() && column < m_OrderList.GetColumnCount(); ++column)
                m_OrderList.SetItemText(item, column, p.data->m_arrTexts[column]);
        }
        m_OrderList.SetItemData(item, reinterpret_cast<DWORD_PTR>(p.data));
        if (p.ticked)
            SetRowTicked(item, true);
        PaintRow(item);
    }
}

void CWendleOrdersWnd::OnViewChange() {
    RunReported(kWendleOrdersTitle, [&] {
        // This and SaveListState run while m_nCurrentView still names the view being left, so that
        // its filter field is stored in its own record and not in that of the view being entered.
        OnFilterFieldChange();
        SaveListState();
        const int view = m_cbView.GetCurSel();
        if (view < 0)
            return;
        m_orders.GetOrderList().m_nCurrentView = view;
        ApplyCurrentView(true);
    });
}

void CWendleOrdersWnd::ApplyCurrentView(bool untick) {
    RunReported(kWendleOrdersTitle, [&] {
        CBaseWendleOrders& list = m_orders.GetOrderList();
        // Noted before BuildListColumns works the flag out again; the difference tells whether the
        // switch crossed between orders and lines.
        const bool showedLines = list.m_bViewShowsOrderLines;
        // at() throws for a view number without a record, where [] would read beyond the end.
        const ViewRecord& record = list.m_ViewRecords.at(static_cast<size_t>(list.m_nCurrentView));
        const int chosen = m_cbFilterField.GetCurSel();
        // A view that stores its filter brings its own field; otherwise the field chosen now is
        // carried over. It is kept by id, because the same field can stand at another position in
        // the new view. It has to be read here, before BuildListColumns empties the list.
        const long keepField = record.ViewStoreFilter ? record.ViewID
                               : chosen >= 0          ? static_cast<long>(m_cbFilterField.GetItemData(chosen))
                                                      : 0;
        if (m_orders.BuildColumnOrder()) {
            // The saved views are back in place: close without writing the settings over them.
            m_orders.SetDontSaveSettings(true);
            PostCommand(IDCANCEL);
            return;
        }
        BuildListColumns();
        // Stays at the blank entry when the wanted field is not offered in this view.
        int select = 0;
        for (int i = 0; i < m_cbFilterField.GetCount(); ++i) {
            if (static_cast<long>(m_cbFilterField.GetItemData(i)) == keepField) {
                select = i;
                break;
            }
        }
        m_cbFilterField.SetCurSel(select);
        // Called directly, since a selection set from code sends no CBN_SELCHANGE.
        OnFilterFieldChange();
        // When documents include only the selected lines, a ticked order and a ticked line do not
        // mean the same. The ticks are therefore dropped when the switch crosses between a view of
        // orders and one of lines, provided the caller allows it.
        if (m_orders.GetDocumentOptions().bDisplayOnlyIncludeSelectedLines &&
            list.m_bViewShowsOrderLines != showedLines && untick)
            m_orders.UntickAllOrders();
        m_orders.RefreshOrderList(false, false, nullptr);
    });
}

// ---- Count line, e-mail templates and row colours -------------------------------------------

void CWendleOrdersWnd::SetOrderCountText(const CString& text) {
    RunReported(kWendleOrdersTitle, [&] {
        // Nothing here lists only some of the orders.
        const long rows = m_OrderList.GetItemCount();
        const long ticked = m_orders.GetOrderList().GetCheckedCount();
        // An empty text asks for the standard line made from the two counts.
        SetDlgItemText(IDC_ORDERS_COUNT,
                       text.IsEmpty() ? OrderListSort::FormatOrderCountText(rows, false, ticked) : text);
        // "Tick all" says what the count says, however the ticks came or went.
        const bool all = rows > 0 && ticked == rows;
        // The control and the object's flag are set together, so that the next exchange does not
        // bring back an old state. An empty list counts as not ticked: 0 of 0 does not set the
        // box.
        CheckDlgButton(IDC_ORDERS_TICK_ALL, all ? BST_CHECKED : BST_UNCHECKED);
        m_orders.GetControls().bTickAll = all ? 1 : 0;
    });
}

void CWendleOrdersWnd::OnUpdateOrderCount() {
    SetOrderCountText("");
    m_orders.UpdateActionButtons();
}

void CWendleOrdersWnd::FillEmailTemplateList(long index, CComboBox& combo, bool keepSelection) {
    RunReported(kWendleOrdersTitle, [&] {
        COrderDocumentChoice choice = m_orders.GetDocumentChoice();
        const long before = choice.nEmailTemplate;
        CEmailCustomersPage templates;
        combo.ResetContent();
        for (int i = 0; i < templates.m_nTemplates; ++i)
            combo.AddString(templates.m_Templates[static_cast<size_t>(i)].Name);
        // Leaves after the names are filled in, with nothing selected in the combo box and the
        // object's choice untouched.
        if (keepSelection)
            return;
        // An index of -1 stands for the choice the object already has.
        long chosen = index == -1 ? before : index;
        chosen = std::max(0L, chosen);
        // The upper limit comes second on purpose: with 3 templates 5 becomes 2, and with none the
        // result is -1, no selection, instead of a position 0 that does not exist.
        chosen = std::min(chosen, static_cast<long>(templates.m_nTemplates) - 1);
        choice.nEmailTemplate = chosen;
        m_orders.SetDocumentChoice(choice);
        combo.SetCurSel(static_cast<int>(chosen));
    });
}

// Gives no colours for a row without a record. The background may be kNoColour, which is not a
// real colour, so a caller has to test for it before painting. A selection colour of 0 means none
// is set, and a selected row then gets the same colours as the others.
std::optional<CWendleOrdersWnd::RowColours> CWendleOrdersWnd::GetRowColours(int row, bool selected) const {
    const CListRowData* data = GetRowData(row);
    if (!data)
        return std::nullopt;
    if (selected && g_nItemSelectionColour != 0)
        return RowColours{kWhite, g_nItemSelectionColour};
    return RowColours{kBlack, data->m_nColour};
}

void CWendleOrdersWnd::PaintRow(int row) {
    QTreeWidget* tree = m_OrderList.GetTreeWidget();
    QTreeWidgetItem* item = tree ? tree->topLevelItem(row) : nullptr;
    const std::optional<RowColours> colours = GetRowColours(row, false);
    if (!item || !colours)
        return;
    // A selected row takes the list's selection colours, which the refill sets from the item
    // selection colour.
    for (int column = 0; column < tree->columnCount(); ++column) {
        item->setForeground(column, ColourOf(colours->nText));
        // The empty brush clears a background set earlier, so that a row without a colour shows
        // that of the list.
        item->setBackground(
            column, colours->nBackground == kNoColour ? QBrush() : QBrush(ColourOf(colours->nBackground)));
    }
}

// ---- The one-field filter ----------------------------------------------------------------------

bool CWendleOrdersWnd::FindViewField(long id, long& filterType, CString& valueText, long& criterion,
                                     CViewField** found) const {
    // The outputs are written only when the field is found; otherwise they keep what the caller
    // put in. The value and the criterion are those of the current view, so the same id can give
    // others after a change of view.
    const CBaseWendleOrders& list = m_orders.GetOrderList();
    for (CViewField* field : list.m_arrViewFields) {
        if (field->m_nID != id)
            continue;
        filterType = field->m_nFilterType;
        valueText = field->m_strViewValues[list.m_nCurrentView];
        criterion = field->m_nViewCriteria[list.m_nCurrentView];
        if (found)
            *found = field;
        return true;
    }
    return false;
}

long CWendleOrdersWnd::SelectedFilterFieldId() {
    // Gives 0 for no selection as well as for the blank entry, so callers need to test one case
    // only.
    const int selected = m_cbFilterField.GetCurSel();
    return selected >= 0 ? static_cast<long>(m_cbFilterField.GetItemData(selected)) : 0;
}

CViewField* CWendleOrdersWnd::SelectedFilterField(long& filterType) {
    long criterion = 0;
    CString valueText;
    CViewField* field = nullptr;
    // The value and the criterion are only there because FindViewField asks for them. When null is
    // returned, filterType is still what the caller passed in.
    return FindViewField(SelectedFilterFieldId(), filterType, valueText, criterion, &field) ? field : nullptr;
}

void CWendleOrdersWnd::OnFilterFieldChange() {
    RunReported(kWendleOrdersTitle, [&] {
        CBaseWendleOrders& list = m_orders.GetOrderList();
        const long id = SelectedFilterFieldId();
        // The choice is written into the current view's record, from which ApplyCurrentView
        // restores it for a view that stores its filter.
        list.m_ViewRecords.at(static_cast<size_t>(list.m_nCurrentView)).ViewID = id;
        // Emptied before the field is looked up, so the blank entry leaves both lists empty.
        m_cbFilterCriteria.ResetContent();
        m_cbFilterValue.ResetContent();
        long filterType = 0, criterion = 0;
        CString valueText;
        CViewField* field = nullptr;
        if (FindViewField(id, filterType, valueText, criterion, &field)) {
            for (const CriterionItem& item :
                 OrderListCriteria::Criteria(filterType, m_orders.GetListSettings().nDateCriteria))
                m_cbFilterCriteria.SetItemData(m_cbFilterCriteria.AddString(item.strText),
                                               static_cast<DWORD_PTR>(item.nCode));
            if (filterType == 12)
                FillPaymentMethodCombo(m_cbFilterValue, false);
            for (const CriterionItem& item : OrderListCriteria::CodedValues(filterType))
                m_cbFilterValue.SetItemData(m_cbFilterValue.AddString(item.strText),
                                            static_cast<DWORD_PTR>(item.nCode));
            FillFilterValueHistory();
            // Looked up once the coded and the remembered values are both in the list. An exact
            // match is selected, otherwise the first entry.
            const int equal = FindExactItem(m_cbFilterValue, m_orders.GetControls().sFilterValue);
            if (m_cbFilterValue.GetCount() > 0)
                m_cbFilterValue.SetCurSel(equal >= 0 ? equal : 0);
            // The stored criterion is a position in this list and not the code of an entry,
            // matching what OnFilterCriteriaChange stores. The list therefore has to be filled
            // first.
            m_cbFilterCriteria.SetCurSel(static_cast<int>(criterion));
        }
        m_orders.UpdateActionButtons();
    });
}

void CWendleOrdersWnd::FillFilterValueHistory() {
    RunReported(kWendleOrdersTitle, [&] {
        long filterType = 0;
        CViewField* field = SelectedFilterField(filterType);
        if (!field)
            return;
        // These go in behind the coded values and get no code as item data.
        for (int i = 0; i < field->m_arrRememberedValues.GetSize(); ++i)
            m_cbFilterValue.AddString(field->m_arrRememberedValues[i]);
        const CString& value = m_orders.GetControls().sFilterValue;
        // Place 0 of m_strViewTexts holds the filter value, one for each view;
        // OnFilterValueKillFocus writes the same place.
        field->m_strViewTexts[0][static_cast<size_t>(m_orders.GetOrderList().m_nCurrentView)] = value;
        m_cbFilterValue.SetWindowText(value);
    });
}

void CWendleOrdersWnd::OnFilterCriteriaChange() {
    RunReported(kWendleOrdersTitle, [&] {
        long filterType = 0;
        if (CViewField* field = SelectedFilterField(filterType)) {
            // Stores the position, while CurrentFilter reads the entry's code from its item data.
            // A change in the order of the criteria would thus change the meaning of stored
            // positions.
            field->m_nViewCriteria[static_cast<size_t>(m_orders.GetOrderList().m_nCurrentView)] =
                m_cbFilterCriteria.GetCurSel();
            field->m_bChanged = true;
        }
        m_orders.UpdateActionButtons();
    });
}

void CWendleOrdersWnd::OnFilterValueKillFocus() {
    RunReported(kWendleOrdersTitle, [&] {
        // Brings the text just typed into sFilterValue, from which it is read below.
        TakeDialogData();
        long filterType = 0;
        CViewField* field = SelectedFilterFieldId() > 0 ? SelectedFilterField(filterType) : nullptr;
        if (!field)
            return;
        const CString value = m_orders.GetControls().sFilterValue;
        // Only types 1 and 3 remember typed values for later choice; for the others the value is
        // just stored for the view.
        if (filterType == 1 || filterType == 3) {
            int index = FindExactItem(m_cbFilterValue, value);
            if (index < 0) {
                // A full list makes room by dropping the entry at the front, from the combo box
                // and from the field's array alike, so that the two stay in step. The size test
                // covers a field that has remembered nothing yet.
                if (m_cbFilterValue.GetCount() == OrderListCriteria::kRememberedValues) {
                    m_cbFilterValue.DeleteString(0);
                    if (field->m_arrRememberedValues.GetSize() > 0)
                        field->m_arrRememberedValues.RemoveAt(0);
                }
                index = m_cbFilterValue.AddString(value);
                field->m_arrRememberedValues.Add(value);
            }
            m_cbFilterValue.SetCurSel(index);
        }
        field->m_strViewTexts[0][static_cast<size_t>(m_orders.GetOrderList().m_nCurrentView)] = value;
        field->m_bChanged = true;
    });
}

void CWendleOrdersWnd::SaveListState() {
    RunReported(kWendleOrdersTitle, [&] {
        TakeDialogData();
        // Read from the control, where the user may have dragged them; entry i is the width of
        // column i.
        std::vector<long> widths;
        for (int column = 0; column < m_OrderList.GetColumnCount(); ++column)
            widths.push_back(m_OrderList.GetColumnWidth(column));
        TakeColumnWidths(m_orders.GetOrderList(), widths);
        OrderListState state;
        // The field, the record type and the date choice are saved as positions in their lists, or
        // -1 when nothing is chosen.
        state.nFilterField = m_cbFilterField.GetCurSel();
        state.nRecordType = m_cbRecordType.GetCurSel();
        state.nHighlightFilter = m_orders.GetControls().nHighlightFilter;
        state.nDateChoiceFilter = m_cbDateChoice.GetCurSel();
        state.nEmailTemplate = m_orders.GetDocumentChoice().nEmailTemplate;
        state.nCurrentView = m_orders.GetOrderList().m_nCurrentView;
        state.Save();
    });
}

void CWendleOrdersWnd::FillViewList() {
    RunReported(kWendleOrdersTitle, [&] {
        const CBaseWendleOrders& list = m_orders.GetOrderList();
        m_cbView.ResetContent();
        // Both limits are needed: the count may be larger than the number of names. An entry's
        // position is its view number, which OnViewChange relies on.
        for (long view = 0; view < list.m_nNumViews && view < list.m_arrViewNames.GetSize(); ++view)
            m_cbView.AddString(list.m_arrViewNames[static_cast<int>(view)]);
        m_cbView.SetCurSel(static_cast<int>(list.m_nCurrentView));
    });
}

void CWendleOrdersWnd::OnSetupFields(int startCommand) {
    RunReported(kWendleOrdersTitle, [&] {
        TakeDialogData();
        // Done before the dialog opens, because it edits the same list and should start from the
        // widths and choices now on screen.
        SaveListState();
        // The dialog takes its results back into the list and marks the views changed.
        if (!CFieldSelectionDlg::EditViews(m_orders.GetOrderList(), this, startCommand))
            return;
        // The names and the number of views may have changed, so the view list is filled before
        // the current view is applied.
        FillViewList();
        ApplyCurrentView(true);
    });
}

void CWendleOrdersWnd::OnOK() {
    // Saved before the base class closes the window, while the widths and choices can still be
    // read from the controls.
    SaveListState();
    CResizableDialog::OnOK();
}

// ---- Info bar, timer and notices ---------------------------------------------------------------

void CWendleOrdersWnd::SetInfoBarText(const CString& text, long ticks) {
    SetDlgItemText(IDC_ORDERS_INFO_BAR, text);
    // The text stays for this many timer ticks; OnTimer clears the bar when the count-down ends.
    m_NoticeTimer.ShowInfoFor(ticks);
}

void CWendleOrdersWnd::OnTimer(UINT_PTR id) {
    // m_bInTimer keeps a second tick out while one is being worked on: a window shown from here
    // can run a message loop of its own, which would deliver the next timer message.
    if (id != kListTimer || m_bInTimer)
        return;
    m_bInTimer = true;
    RunReported(kWendleOrdersTitle, [&] {
        // Tick decides which jobs are due and this method carries them out, so several can fall
        // into the same tick.
        const OrderNotices::TimerStep step = m_NoticeTimer.Tick(g_bOrderUpdateIdle, g_nMsgDelayWait);
        if (step.bClearInfoBar)
            SetDlgItemText(IDC_ORDERS_INFO_BAR, "");
        if (step.bStartReader)
            StartNoticeReader();
        if (step.bReadUserMessages)
            ShowUserMessages();
        // Looked at in each tick that gets this far, whichever jobs were due.
        FollowPostedSiteRenames();
    });
    m_bInTimer = false;
}

void CWendleOrdersWnd::StartNoticeReader() {
    // There is no receiver before OnInitDialog or after DestroyWindow, and without one a result
    // could not be delivered, so no reader is started.
    QObject* receiver = m_pNoticeReceiver.get();
    if (!receiver)
        return;
    // With the automation integration off, posted counts are only recorded and no indicator is
    // shown for them.
    const bool recordOnly = !m_orders.GetListSettings().bAutomationIntegration;
    // The worker gets copies and hands its result to this thread's queue; the window stops it
    // before the receiver goes, and a result still queued then goes with the receiver.
    const unsigned countsTaken = m_nCountsTaken;
    // countsTaken goes along with the result, so that ApplyNoticeResult can tell whether the list
    // was refilled while the reader ran.
    m_NoticeReader.Start(GetDataFolder(&m_orders, true), m_orders.SiteName(), recordOnly, m_NoticeCounts,
                         [this, receiver, countsTaken](const OrderNotices::Result& result) {
                             // The inner lambda takes a copy of result, because the reference is
                             // only good during the reader's call and the lambda runs later.
                             QMetaObject::invokeMethod(
                                 receiver,
                                 [this, result, countsTaken] { ApplyNoticeResult(result, countsTaken); },
                                 Qt::QueuedConnection);
                         });
}

void CWendleOrdersWnd::StopNoticeReader() {
    m_NoticeReader.Stop();
}

void CWendleOrdersWnd::ApplyNoticeResult(const OrderNotices::Result& read, unsigned countsTaken) {
    if (!GetSafeHwnd())
        return;
    // A copy, so that the judgement can be made again while the posted counts stay as they were
    // read.
    OrderNotices::Result result = read;
    if (countsTaken != m_nCountsTaken) {
        // The list was refilled while the reader ran: the counts it took stand, and what the reader
        // found posted is judged against them, as the reader judges against the counts it was given.
        const bool recordOnly = !m_orders.GetListSettings().bAutomationIntegration;
        result.After = m_NoticeCounts;
        // A posted -1 means no count, and an equal count means nothing new. Example: with 4
        // recorded and 6 posted, a record-only run sets recorded to 6 and shows nothing; otherwise
        // recorded stays at 4 and the indicator shows.
        auto judge = [recordOnly](long posted, long& recorded, bool& show) {
            show = false;
            if (posted == -1 || posted == recorded)
                return;
            if (recordOnly)
                recorded = posted;
            else
                show = true;
        };
        judge(read.Posted.nNewOrders, result.After.nNewOrders, result.bShowNewOrders);
        judge(read.Posted.nChangedOrders, result.After.nChangedOrders, result.bShowChangedOrders);
    }
    m_NoticeCounts = result.After;
    bool showChanged = result.bShowChangedOrders;
    // A -1 brings no news, so the last posted count that is known stays in place for
    // TakeNoticeCounts.
    if (result.Posted.nNewOrders != -1)
        m_PostedCounts.nNewOrders = result.Posted.nNewOrders;
    if (result.Posted.nChangedOrders != -1) {
        m_PostedCounts.nChangedOrders = result.Posted.nChangedOrders;
        // Moved by this window's own changes alone: nothing changed elsewhere. A site without a
        // count yet starts from 0, as the posting counts it.
        const long recorded = m_NoticeCounts.nChangedOrders != -1 ? m_NoticeCounts.nChangedOrders : 0;
        // Example: 10 recorded, 2 changes by this window and 12 posted show nothing, and 12
        // becomes the recorded count. With 13 posted somebody else has changed something as well,
        // so the indicator shows and 10 stays recorded.
        if (showChanged && m_nOwnChangeNotices > 0 &&
            result.Posted.nChangedOrders == recorded + m_nOwnChangeNotices) {
            m_NoticeCounts.nChangedOrders = result.Posted.nChangedOrders;
            showChanged = false;
        }
        // Starts again with each posted count that was read, whether it matched or not.
        m_nOwnChangeNotices = 0;
    }
    if (result.Status)
        SetInfoBarText(*result.Status, OrderNotices::kStatusTicks);
    ShowControl(IDC_ORDERS_COLOUR_LABEL1, result.bShowNewOrders);
    ShowControl(IDC_ORDERS_COLOUR_LABEL2, showChanged);
}

void CWendleOrdersWnd::OrdersChangeNoticePosted() {
    // Counts this window's own postings until ApplyNoticeResult has held them against a posted
    // count.
    ++m_nOwnChangeNotices;
}

void CWendleOrdersWnd::TakeNoticeCounts() {
    // Tells a reader's result that is still on its way that it was judged against older counts.
    ++m_nCountsTaken;
    // Only a record-only read would take them otherwise, and with "AutomationIntegration" on (the
    // default) none is: an indicator would then never go.
    if (m_PostedCounts.nNewOrders != -1)
        m_NoticeCounts.nNewOrders = m_PostedCounts.nNewOrders;
    if (m_PostedCounts.nChangedOrders != -1)
        m_NoticeCounts.nChangedOrders = m_PostedCounts.nChangedOrders;
    ShowControl(IDC_ORDERS_COLOUR_LABEL1, false);
    ShowControl(IDC_ORDERS_COLOUR_LABEL2, false);
}

void CWendleOrdersWnd::TakeStartNoticeCounts() {
    // Set first, so that a reading that throws is not repeated at each refill.
    m_bNoticeCountsRead = true;
    // Read before the list is filled: a count posted after this shows, even if the fill already has
    // its orders, and none posted before the start does.
    const OrderNotices::Result posted =
        OrderNotices::ReadNotices(GetDataFolder(&m_orders, true), m_orders.SiteName(), true, m_NoticeCounts);
    // Read as record-only, so After already takes the posted counts as seen. Both sets are kept:
    // the recorded one to judge later readings, the posted one for the next refill to take over.
    m_NoticeCounts = posted.After;
    m_PostedCounts = posted.Posted;
}

void CWendleOrdersWnd::ShowUserMessages() {
    const CString folder = GetDataFolder(&m_orders, true);
    // Only the messages for this computer's name are taken, and they are shown one after another.
    for (const OrderNotices::UserMessage& message :
         OrderNotices::TakeUserMessages(folder, GetThisComputerName()))
        ShowUserMessage(message.strEntry);
}
