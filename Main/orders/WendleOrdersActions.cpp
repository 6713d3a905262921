/*
 * Carries out the bulk actions on the ticked orders or, in a silent run, on the list in
 * m_sOrderIdsToProcess. Changes go through RunBulkAction, which checks the list, switches off the
 * controls and the refresh timer, runs the action's statements, then stamps the orders, refreshes
 * the window and sends the change notice; CreateTrackingDetails builds the same frame itself.
 * Documents and reports set m_DocumentChoice and hand over to the document service.
 * UpdateActionButtons writes captions that MarkOrdersPaid and ShipOrders read back to choose their
 * direction, so both sides must agree on the texts.
 */
#include "Main/orders/WendleOrdersDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderColours.h"
#include "Common/Database/RunOrderList.h"
#include "Common/Orders/DBAccessUI.h"
#include "Common/Orders/OrderIdParts.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/OrderIdList.h"
#include "Main/orders/OrderListFilterPanel.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/OrderStock.h"
#include "Main/orders/OrdersWindowSide.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Afx/Time.h"
#include "Platform/Win/MessageBox.h"

#include <chrono>
#include <set>
#include <vector>

// 0 means that no timer runs. BeginOrderUpdate stops the timer and sets 0; the places that start
// it test for 0 first, so a second one is not started beside it.
unsigned g_nAutoRefreshTimer = 0;
bool g_bOrderUpdateIdle = true;
bool g_bBatchCommand = false;

namespace {

constexpr char kWendleOrdersActionsTitle[] = "Fennick Order Processing Error";

// The main program's statements, kept as it writes them: the order list enters each as it is, which
// is why every list is checked first.
constexpr char kMarkPaidSql[] =
    "UPDATE [TOrder] SET [TOrder].nPaymentStatus = 10, [TOrder].[sPaymentDate] = '%s', [TOrder].[dTotalPaid] "
    "= "
    "[TOrder].[dGrandTotal] WHERE ((TOrder.nPaymentStatus <> 10) AND ((TOrder.[nOrderSeq]) In (%s)))";
// The status test limits this to orders now at 10, so an order that is not paid keeps its status,
// date and total when it is in the list.
constexpr char kMarkUnpaidSql[] = "UPDATE [TOrder] SET [TOrder].nPaymentStatus = 6, [TOrder].[sPaymentDate] "
                                  "= '%s', [TOrder].[dTotalPaid] = 0.0 "
                                  "WHERE ((TOrder.nPaymentStatus = 10) AND ((TOrder.[nOrderSeq]) In (%s)))";
// Paid orders (status 10) keep their colour even when they are in the list.
constexpr char kColourSql[] =
    "UPDATE [TOrder] SET nColourSeq = %ld where [nOrderSeq] in (%s) and (TOrder.nPaymentStatus <> 10)";
// MIN makes the query give one row even when no colour has the key; the value is then null, which
// is why SetOrdersColourOfKey tests for an empty text too.
constexpr char kColourOfKeySql[] = "SELECT MIN(nRGB) FROM TColour WHERE nColourSeq = ?";
constexpr char kShipOrderSql[] =
    "UPDATE [TOrder] SET [TOrder].nShippedStatus = 1, [TOrder].[sDispatchDate] = '%s' WHERE "
    "((TOrder.nShippedStatus = 0) AND ((TOrder.[nOrderSeq]) In (%s)))";
constexpr char kUnshipOrderSql[] =
    "UPDATE [TOrder] SET [TOrder].nShippedStatus = 0, [TOrder].[sDispatchDate] = '%s' WHERE "
    "((TOrder.nShippedStatus = 1) AND ((TOrder.[nOrderSeq]) In (%s)))";
constexpr char kShipLinesOfOrdersSql[] =
    "UPDATE TOrderLine SET nShipped = nQty WHERE nOrderSeq In (%s) AND nQty<>0";
constexpr char kUnshipLinesOfOrdersSql[] =
    "UPDATE TOrderLine SET nShipped = 0 WHERE nOrderSeq In (%s) AND nQty<>0";
// The order list stands beside the line list so that a ticked line is not shipped when the
// marketplace step took its order out.
constexpr char kShipChosenLinesSql[] =
    "UPDATE TOrderLine SET nShipped = nQty WHERE nOrderLineSeq In (%s) AND nOrderSeq In (%s) AND nQty<>0";
constexpr char kUnshipChosenLinesSql[] =
    "UPDATE TOrderLine SET nShipped = 0 WHERE nOrderLineSeq In (%s) AND nQty<>0";
constexpr char kShippedQuantitySql[] = "SELECT sum(nShipped) FROM TOrderLine where nOrderSeq = %s";
constexpr char kOrderedQuantitySql[] = "SELECT sum(nQty) FROM TOrderLine where nOrderSeq = %s";
constexpr char kStampSql[] = "UPDATE [TOrder] SET [TOrder].[sOrderChangeDate] = '%s' WHERE %s";
// The orders that the paid (or unpaid) statement is about to change.
constexpr char kOrdersToPaySql[] =
    "SELECT nOrderSeq FROM TOrder WHERE nPaymentStatus <> 10 AND nOrderSeq IN (%s)";
constexpr char kOrdersToUnpaySql[] =
    "SELECT nOrderSeq FROM TOrder WHERE nPaymentStatus = 10 AND nOrderSeq IN (%s)";
// Year first and fixed widths, so the stored texts sort in time order.
constexpr char kStampFormat[] = "%Y/%m/%d %H:%M";

constexpr int kOrderListId = 1004;
constexpr int kPaidButtonId = 1008;
constexpr int kShipButtonId = 1009;
constexpr unsigned kRefreshTimerId = 1;
constexpr unsigned kRefreshTimerPeriod = 2000;

CString Sql(const char* format, const CString& a) {
    CString sql;
    sql.Format(format, a);
    return sql;
}

CString Sql(const char* format, const CString& a, const CString& b) {
    CString sql;
    sql.Format(format, a, b);
    return sql;
}

CString NowStamp() {
    return CTime::GetCurrentTime().Format(kStampFormat);
}

// The day of a date chosen in the window, at the hour given.
CString DayStamp(const COleDateTime& date, int hour) {
    return CTime(date.GetYear(), date.GetMonth(), date.GetDay(), hour, 0, 0).Format(kStampFormat);
}

} // namespace

// ---- Selection -------------------------------------------------------------------------------

bool CWendleOrdersDlg::GetSelectedOrderIds(CString* orderIds, bool allRows, bool lineKeys) {
    // Tells whether a row counted as chosen, not whether an id was found: a ticked row without a
    // key gives true and an empty list.
    bool any = false;
    RunReported(kWendleOrdersActionsTitle, [&] {
        if (!m_pWindowSide)
            return;
        const int rows = m_pWindowSide->GetRowCount();
        if (rows <= 0)
            return;
        // With a comma at both ends of every id, the search below compares whole numbers.
        if (orderIds && orderIds->IsEmpty())
            *orderIds = ",";
        for (int row = 0; row < rows; ++row) {
            if (!allRows && !m_pWindowSide->IsRowTicked(row))
                continue;
            any = true;
            // Without a list to fill, the caller asks only whether anything is ticked, so the
            // first ticked row settles it.
            if (!orderIds)
                return;
            OrderRowKeys keys;
            if (!m_pWindowSide->GetRowKeys(row, keys))
                continue;
            const long id = lineKeys ? keys.nOrderLineSeq : keys.nOrderSeq;
            // -1 marks a row that has no key of the kind asked for.
            if (id == -1)
                continue;
            CString item;
            item.Format("%ld,", id);
            // An order shown on several rows is listed once. Rows 12, 2 and 12 give ",12,2,": the
            // search for ",2," does not match inside ",12,", while the second ",12," is found and
            // left out.
            if (orderIds->Find("," + item) < 0)
                *orderIds += item;
        }
        // ",12,2," becomes "12,2", and a lone "," becomes an empty text.
        if (orderIds) {
            // The leading and the trailing comma.
            *orderIds = orderIds->Left(orderIds->GetLength() - 1);
            *orderIds = orderIds->Mid(1);
        }
    });
    return any;
}

bool CWendleOrdersDlg::TakeOrderIdsToProcess(CString& orderIds) {
    // A silent run takes its list as it was set beforehand and skips the test for an empty one;
    // the check below still applies to it.
    if (m_bSilent) {
        orderIds = m_sOrderIdsToProcess;
    } else {
        orderIds.Empty();
        GetSelectedOrderIds(&orderIds, false, false);
        // Nothing ticked: nothing to do (the window greys the buttons then).
        if (orderIds.IsEmpty())
            return false;
    }
    if (IsOrderIdList(orderIds))
        return true;
    CString text;
    text.Format("The orders to process \"%s\" are not a list of order numbers; no order was changed.",
                CutText(orderIds, 100));
    ReportFailureText(text, kWendleOrdersActionsTitle);
    return false;
}

bool CWendleOrdersDlg::GetDocumentOrderIds(const CString&, CString& condition, CString& orderIds, int mode) {
    bool found = false;
    RunReported(kWendleOrdersActionsTitle, [&] {
        if (mode == kDocumentsFocusedOrder) {
            OrderRowKeys keys;
            // This mode goes by the selected row and ignores the ticks, and it needs a window even
            // when the other modes would not.
            const int row = m_pWindowSide ? m_pWindowSide->GetFirstSelectedRow() : -1;
            if (row < 0 || !m_pWindowSide->GetRowKeys(row, keys) || keys.nOrderSeq == -1) {
                ShowWindowMessage("Please select an order first");
                return;
            }
            orderIds.Format("%ld", keys.nOrderSeq);
        } else if (m_bSilent) {
            orderIds = m_sOrderIdsToProcess;
        } else {
            orderIds.Empty();
            if (!GetSelectedOrderIds(&orderIds, false, false)) {
                ShowWindowMessage("Please select an order first");
                return;
            }
        }
        // The condition is built from the list as text, so a list that fails this check must not
        // get that far.
        if (!IsOrderIdList(orderIds)) {
            CString text;
            text.Format("The orders to process \"%s\" are not a list of order numbers; no order was changed.",
                        CutText(orderIds, 100));
            ReportFailureText(text, kWendleOrdersActionsTitle);
            return;
        }
        condition = OrderCondition(orderIds);
        found = true;
    });
    return found;
}

bool CWendleOrdersDlg::DocumentSelectionHook(const CString&) {
    return false;
}

// ---- The frame of a bulk action --------------------------------------------------------------

void CWendleOrdersDlg::BeginOrderUpdate() {
    RunReported(kWendleOrdersActionsTitle, [&] {
        // Stays false until EndOrderUpdate or RestartTimerAfterFailure sets it again, which both
        // do only outside a silent run.
        g_bOrderUpdateIdle = false;
        if (g_nAutoRefreshTimer != 0) {
            if (m_pWindowSide)
                m_pWindowSide->KillTimer(g_nAutoRefreshTimer);
            g_nAutoRefreshTimer = 0;
        }
        // The order list is among these controls, so the ticks cannot be changed in the window
        // while the statements run.
        EnableControls(false);
    });
}

void CWendleOrdersDlg::EndOrderUpdate(bool changed, const CString& condition, CDBAccess* database,
                                      bool noStamp, bool noRefresh, CDBAccess* refreshDatabase) {
    RunReported(kWendleOrdersActionsTitle, [&] {
        // Switches everything on first; UpdateActionButtons then greys the buttons that the ticks
        // or the available features do not allow. The other way round, all of them would end up
        // enabled.
        EnableControls(true);
        UpdateActionButtons();
        // An action that changed nothing passes no database: the controls come back, but there is
        // no stamp, no refresh and no notice.
        if (!changed || !database)
            return;
        if (!noStamp) {
            database->Execute(Sql(kStampSql, NowStamp(), condition));
            // Lets the other programs' readers see the stamp before the notice makes them look.
            if (!refreshDatabase)
                afx::SleepFor(std::chrono::milliseconds(500));
        }
        // The position is kept unless the view shows order lines and bAutoRefresh2 is on.
        if (!noRefresh && !m_bSilent)
            RefreshOrderList(false, !(m_OrderList.m_bViewShowsOrderLines && m_Settings.List.bAutoRefresh2),
                             refreshDatabase);
        NotifyOrdersChanged();
    });
    // Stands outside the block above, so that its early return for an unchanged list still leads
    // to the timer being started again.
    if (!m_bSilent) {
        g_bOrderUpdateIdle = true;
        if (g_nAutoRefreshTimer == 0 && m_pWindowSide)
            g_nAutoRefreshTimer = m_pWindowSide->StartTimer(kRefreshTimerId, kRefreshTimerPeriod);
    }
}

// ---- Window operations: none without a window or in a silent run ----------------------------------

bool CWendleOrdersDlg::HasWindowWork() const {
    return m_pWindowSide && !m_bSilent;
}

void CWendleOrdersDlg::ShowWindowMessage(const CString& text) {
    if (HasWindowWork())
        m_pWindowSide->ShowMessage(text);
}

void CWendleOrdersDlg::EnableControls(bool enable) {
    if (!HasWindowWork())
        return;
    for (int id : {kOrderListId, 1012, kPaidButtonId, 1018, 1019, kShipButtonId, 1014, 1086, 1033, 1013, 1015,
                   1010, 1020})
        m_pWindowSide->EnableControl(id, enable);
}

void CWendleOrdersDlg::UpdateActionButtons() {
    // While m_bIgnoreListNotify is set this returns at once, so code that sets the flag must clear
    // it before it calls here.
    if (!HasWindowWork() || m_bIgnoreListNotify)
        return;
    RunReported(kWendleOrdersActionsTitle, [&] {
        COrdersWindowSide& window = *m_pWindowSide;
        // Brings m_Controls up to date with the window before its date and filter choices are read
        // below.
        window.TakeDialogData();
        window.EnableControl(kOrderListId, true);
        for (int id : {1048, 1049, 1047, 1063, 1064, 1069, 1068, 1076})
            window.EnableControl(id, true);
        OrderListFilterPanel::Inputs stored;
        stored.bUseStoredFilters = m_Controls.bUseStoredFilters != 0;
        stored.bAdvancedFiltering = m_Controls.bUseAdvancedFiltering != 0;
        stored.nStoredFilterCount = m_nStoredFilterCount;
        window.EnableControl(1045, !OrderListFilterPanel::StoredFiltersInUse(stored));

        const bool ticked = GetSelectedOrderIds(nullptr, false, false);
        OrderRowKeys clicked;
        // The clicked row is remembered as an index and may lie past the end once the list has
        // been refilled, so it is checked against the row count before its keys are read.
        const bool hasClicked = m_Controls.nClickedItem >= 0 &&
                                m_Controls.nClickedItem < window.GetRowCount() &&
                                window.GetRowKeys(static_cast<int>(m_Controls.nClickedItem), clicked);
        struct Button {
            int id;
            long mask;
            bool second;
        };
        const Button buttons[] = {
            {1012, 0x4, false},          {1010, 0x10, false},           {1020, 0x10, false},
            {kPaidButtonId, 0x8, false}, {kShipButtonId, 0x100, false}, {1019, 0x2, true},
            {1014, 0x80, false},         {1086, 0x80, false},           {1013, 0x200000, false},
            {1015, 0x400000, false}};
        for (const Button& button : buttons) {
            // A button needs a tick and its feature bit. With nFeaturesAvailable at 0x18 the paid
            // button (0x8) and 1010 and 1020 (0x10) are enabled; at 0x10 the paid button stays
            // grey.
            const long features = button.second ? m_Settings.Features.nFeaturesAvailable2
                                                : m_Settings.Features.nFeaturesAvailable;
            window.EnableControl(button.id, ticked && (features & button.mask) != 0);
        }
        window.SetControlText(1010,
                              hasClicked && clicked.nImage == 2 ? "Un&Delete Orders" : "&Delete Orders");
        // More than a label: MarkOrdersPaid compares this caption with "&Mark as Paid" to decide
        // between paying and unpaying. It follows the clicked row, while the action covers all
        // ticked ones.
        window.SetControlText(kPaidButtonId, hasClicked && clicked.nPaymentStatus == 10 ? "&Mark as UnPaid"
                                                                                        : "&Mark as Paid");
        // ShipOrders compares this caption with "&Ship Orders" in the same way, so a changed
        // wording has to be changed there too.
        window.SetControlText(kShipButtonId,
                              hasClicked && clicked.nImage == 1 ? "Unshi&p Orders" : "&Ship Orders");

        // The paid date needs a clicked row that is not paid yet; the ship date below also shows
        // when no row has been clicked.
        const bool paidDate = ticked && (m_Settings.Features.nFeaturesAvailable & 0x8) && hasClicked &&
                              clicked.nPaymentStatus != 10;
        window.ShowControl(1079, paidDate);
        window.ShowControl(1527, paidDate);
        window.EnableControl(1079, m_Controls.bUseSelectedPaidDate != 0);
        window.EnableControl(1527, ticked);
        const bool shipDate = ticked && (m_Settings.Features.nFeaturesAvailable & 0x100) &&
                              !(hasClicked && clicked.nImage == 1);
        window.ShowControl(1078, shipDate);
        window.ShowControl(1526, shipDate);
        window.EnableControl(1078, m_Controls.bUseSelectedShipDate != 0);
        window.EnableControl(1526, ticked);
        window.UpdateFilterPanel();
    });
}

void CWendleOrdersDlg::RefreshOrderList(bool keepSelection, bool keepPosition, CDBAccess*) {
    if (!HasWindowWork())
        return;
    // Nothing to list, and every read would only repeat the database's own error.
    if (!m_pWindowSide->SiteReached()) {
        UpdateActionButtons();
        return;
    }
    RunReported(kWendleOrdersActionsTitle, [&] {
        m_bIgnoreListNotify = true;
        // With bAutoRefresh on, both wishes of the caller are dropped and the refresh is a full
        // one.
        if (m_Settings.List.bAutoRefresh)
            keepSelection = keepPosition = false;
        const long columns = static_cast<long>(m_OrderList.m_ColumnOrder.size());
        // The sort column counts from 1 and may be negative; its size less 1 is the column index.
        // With 5 columns, -7 gives index 6, which is out of range, so it becomes 5, the last
        // column. -99 is left as it is.
        if (m_OrderList.m_nViewSortColumn != -99 && std::labs(m_OrderList.m_nViewSortColumn) - 1 >= columns)
            m_OrderList.m_nViewSortColumn = columns;
        // The colours are read again only in a full refresh, not when the selection or the
        // position is kept.
        if (!keepSelection && !keepPosition)
            LoadColourList();
        const long view = m_OrderList.m_nCurrentView;
        m_pWindowSide->ShowViewHelpLink(view >= 0 &&
                                                static_cast<size_t>(view) < m_OrderList.m_ViewRecords.size()
                                            ? m_OrderList.m_ViewRecords[static_cast<size_t>(view)].HelpLink
                                            : CString());
        // Sized by the columns now shown and marked as not computed, before the list is filled
        // again.
        ResetColumnTotals();
        // Cleared before the refill, and it must be clear for UpdateActionButtons below to do
        // anything.
        m_bIgnoreListNotify = false;
        m_pWindowSide->RefillList();
        UpdateActionButtons();
    });
}

void CWendleOrdersDlg::ResetColumnTotals() {
    // The mark of a column total not computed yet.
    m_ColumnTotals.assign(m_OrderList.m_ColumnOrder.size(), 99999999.99999);
}

void CWendleOrdersDlg::ShowFeaturesHint() {
    if (!HasWindowWork() || g_bBatchCommand)
        return;
    m_pWindowSide->ShowAssistantMessage("To allow only certain features (e.g. Print Invoice) to be "
                                        "used\nselect the 'Setup Available Features...' "
                                        "menu option under the Tools menu option.");
}

void CWendleOrdersDlg::SetAllTicks(bool ticked) {
    if (!HasWindowWork())
        return;
    // Each tick set here may be reported back as a list change; with the flag set
    // OnListItemChanged ignores it, and the buttons are worked out once after the loop instead of
    // once per row.
    m_bIgnoreListNotify = true;
    for (int row = 0; row < m_pWindowSide->GetRowCount(); ++row)
        m_pWindowSide->SetRowTicked(row, ticked);
    m_bIgnoreListNotify = false;
    UpdateActionButtons();
    m_pWindowSide->SetOrderCountText("");
}

void CWendleOrdersDlg::TickAllOrders() {
    SetAllTicks(true);
}

void CWendleOrdersDlg::UntickAllOrders() {
    SetAllTicks(false);
}

void CWendleOrdersDlg::OnListItemChanged(int row, bool selectedAndFocused) {
    if (m_bIgnoreListNotify)
        return;
    RunReported(kWendleOrdersActionsTitle, [&] {
        // The row is remembered for every change reported, but the buttons are worked out only
        // when it is both selected and focused.
        m_Controls.nClickedItem = row;
        if (selectedAndFocused)
            UpdateActionButtons();
    });
}

bool CWendleOrdersDlg::IsSelectionTooLarge() {
    bool tooLarge = false;
    RunReported(kWendleOrdersActionsTitle, [&] {
        // Exactly kMaxSelectedOrders is still allowed; the message comes from one more on.
        if (m_OrderList.GetCheckedCount() <= kMaxSelectedOrders)
            return;
        CString text;
        text.Format("You have too many orders selected. The maximum that can be processed at once is %ld",
                    kMaxSelectedOrders);
        ShowWindowMessage(text);
        tooLarge = true;
    });
    return tooLarge;
}

// ---- The bulk actions --------------------------------------------------------------------------

bool CWendleOrdersDlg::StartBulkAction(bool takeDialogData, CString& orderIds) {
    // The limit applies to ticks in the window only; a silent run's list goes on without a count,
    // straight to the check of its form.
    if (!m_bSilent) {
        if (takeDialogData && m_pWindowSide)
            m_pWindowSide->TakeDialogData();
        if (IsSelectionTooLarge())
            return false;
    }
    return TakeOrderIdsToProcess(orderIds);
}

void CWendleOrdersDlg::RunBulkAction(
    bool takeDialogData, const std::function<void(CDBAccess&, const CString&, const CString&)>& change) {
    CString ids;
    // Nothing has been switched off yet at this point, so a refused or empty list needs no
    // EndOrderUpdate.
    if (!StartBulkAction(takeDialogData, ids))
        return;
    RunReported(kWendleOrdersActionsTitle, [&] {
        CDBAccessUI db;
        // Written into each statement, a long run's list is parsed and coded again by every one of
        // them, so each step's memory grew with the run.
        CString inList = ids;
        // On SQLite, a list that OrderIdParts gives in more than one part is stored once, and
        // inList becomes a query on it. Both forms fit the "In (%s)" of the statements.
        if (db.IsOpen() && db.GetDatabase().IsSQLite() && OrderIdParts(ids).size() > 1) {
            StoreRunOrderList(db.GetDatabase(), false, ids);
            inList = RunOrderListQuery(false);
        }
        ShowFeaturesHint();
        BeginOrderUpdate();
        // The lambda gets the list twice: ids as plain numbers, for services and for splitting,
        // and inList for the statements.
        change(db, ids, inList);
        // Stamps every order of the list, also those that the action's own WHERE clause left
        // alone. Passing the database for the refresh as well skips the half-second wait.
        EndOrderUpdate(true, OrderCondition(inList), &db, false, false, &db);
        // A refused statement has its line; the orders it missed must not count as done.
        if (db.m_bErrorReported)
            g_bExceptionHandled = true;
    });
    RestartTimerAfterFailure();
}

void CWendleOrdersDlg::MarkOrdersPaid() {
    RunBulkAction(true, [&](CDBAccess& db, const CString&, const CString& inList) {
        // The chosen day is stamped at 00:00. A silent run has no date field to go by and takes
        // the present time.
        const CString paidTime =
            m_Controls.bUseSelectedPaidDate && !m_bSilent ? DayStamp(m_Controls.dtFilterTo3, 0) : NowStamp();
        // A silent run, or one without a window, always pays; only the button's caption can turn
        // the action into unpaying.
        const bool paid =
            m_bSilent || !m_pWindowSide || m_pWindowSide->GetControlText(kPaidButtonId) == "&Mark as Paid";

        // The stock follows only the orders whose status this statement changes: which those are is
        // read in the same write transaction, so no other program changes them in between.
        const bool moveStock = m_Settings.Other.bUpdateStockOnPaid && db.IsOpen();
        const bool inTransaction = moveStock && db.GetDatabase().BeginWriteTrans();
        std::vector<long> changed;
        bool stockKnown = false;
        if (inTransaction) {
            std::vector<CStringArray> rows;
            // This must run before the update: afterwards the orders have their new status, and
            // the status test in the query would find none of them.
            stockKnown = db.QueryRowsBound(Sql(paid ? kOrdersToPaySql : kOrdersToUnpaySql, inList), {}, rows);
            for (const CStringArray& row : rows)
                changed.push_back(atol(row[0]));
        }
        // Runs with or without the transaction. Unpaying passes an empty text, which clears the
        // payment date.
        const bool updated = paid ? db.Execute(Sql(kMarkPaidSql, paidTime, inList))
                                  : db.Execute(Sql(kMarkUnpaidSql, CString(), inList));
        if (inTransaction) {
            // Paying takes the goods from stock; unpaying gives back what the orders hold.
            if (updated && stockKnown)
                COrderStock(db, true).FollowPayment(changed, paid);
            // The transaction may already have ended during the steps above; then there is nothing
            // left to commit or roll back.
            if (db.GetDatabase().IsTransactionPending()) {
                // The payment status and the stock are committed together. When the list of
                // changed orders could not be read, the status is still committed and the stock
                // stays as it was.
                if (updated)
                    db.GetDatabase().CommitTrans();
                else
                    db.GetDatabase().Rollback();
            }
        }
    });
}

void CWendleOrdersDlg::SetOrdersColour(long colour) {
    RunBulkAction(true, [&](CDBAccess& db, const CString&, const CString& inList) {
        CString sql;
        sql.Format(kColourSql, colour, inList);
        db.Execute(sql);
    });
}

void CWendleOrdersDlg::SetOrdersColourOfKey(long key) {
    RunBulkAction(true, [&](CDBAccess& db, const CString&, const CString& inList) {
        // Orders keep the colour itself, so that renumbering or deleting colours changes none.
        CString rgb;
        if (!db.QueryFirstBound(kColourOfKeySql, {static_cast<long long>(key)}, rgb) || rgb.IsEmpty()) {
            CString line;
            line.Format("The order colour was not set: the site has no highlight colour %ld any more", key);
            g_Log.AddLine(line);
            return;
        }
        CString sql;
        sql.Format(kColourSql, atol(rgb), inList);
        db.Execute(sql);
    });
}

void CWendleOrdersDlg::ShipOrders() {
    RunBulkAction(true, [&](CDBAccess& db, const CString& ids, const CString& inList) {
        // The chosen day is stamped at 12:00, where a paid date gets 00:00.
        const CString dispatchTime = m_Controls.bUseSelectedShipDate && !m_bSilent
                                         ? DayStamp(m_Controls.dtFilterFrom3, 12)
                                         : NowStamp();
        // A silent run takes its direction from m_bShipChoice, as there is no caption to read.
        const bool ship =
            m_bSilent ? m_bShipChoice
                      : !m_pWindowSide || m_pWindowSide->GetControlText(kShipButtonId) == "&Ship Orders";
        // Line mode ships only the ticked lines. It needs a view of order lines and the setting
        // for it, and a silent run, which has no ticks, works on whole orders.
        const bool lineMode = m_OrderList.m_bViewShowsOrderLines &&
                              m_Settings.Documents.bDisplayOnlyIncludeSelectedLines && !m_bSilent;
        CString lineIds;
        if (lineMode) {
            GetSelectedOrderIds(&lineIds, false, true);
            // Ticked rows without a line: the line statement changes nothing instead of failing.
            if (lineIds.IsEmpty())
                lineIds = "-1";
        }

        // The marketplace first: an order whose sale could not be completed there stays unshipped.
        CString shipIds = ids;
        if (m_Settings.Shipping.bShippingRemoteEnabled && ship) {
            if (COrderMarketplaceService* marketplace = RequireOrderService(
                    GetOrderMarketplaceService(), "Marking orders shipped on the marketplace")) {
                // shipIds goes in as the full list and comes back with only the orders that may be
                // marked as shipped here.
                marketplace->MarkOrdersShipped(*this, db, shipIds);
                // "In ()" with nothing inside would fail, while -1 is the mark for no key and so
                // keeps the statements valid without choosing an order.
                if (shipIds.IsEmpty())
                    shipIds = "-1";
            }
        }

        if (!lineMode && ship) {
            // The marketplace may have left some out: then the list is what it left.
            const CString shipList = shipIds == ids ? inList : shipIds;
            // Changes only orders not shipped yet, so one shipped earlier keeps its dispatch date.
            // The line statement after it has no such test and fills up the lines of every order
            // in the list.
            db.Execute(Sql(kShipOrderSql, dispatchTime, shipList));
            db.Execute(Sql(kShipLinesOfOrdersSql, shipList));
        } else if (!lineMode) {
            // The empty text clears the dispatch date of the orders that go back to unshipped.
            db.Execute(Sql(kUnshipOrderSql, CString(), inList));
            db.Execute(Sql(kUnshipLinesOfOrdersSql, inList));
        } else if (ship) {
            db.Execute(Sql(kShipChosenLinesSql, lineIds, shipIds));
            CStringArray each;
            // The totals differ from order to order, so each one is tested by itself after its
            // lines were updated.
            SplitOrderIds(shipIds, each);
            for (int i = 0; i < each.GetSize(); ++i) {
                // With 5 ordered, 3 shipped leaves the order as it is, while 5 shipped marks it
                // and sets the date.
                const long shipped = db.QueryLong(Sql(kShippedQuantitySql, each[i]));
                const long ordered = db.QueryLong(Sql(kOrderedQuantitySql, each[i]));
                // An order with lines still to ship keeps its status and dispatch date.
                if (shipped >= ordered)
                    db.Execute(Sql(kShipOrderSql, dispatchTime, each[i]));
            }
        } else {
            db.Execute(Sql(kUnshipChosenLinesSql, lineIds));
            // One line taken back is enough: every shipped order in the list loses its status and
            // date, even when its other lines stay shipped.
            db.Execute(Sql(kUnshipOrderSql, CString(), inList));
        }
    });
}

void CWendleOrdersDlg::CreateTrackingDetails() {
    if (IsSelectionTooLarge())
        return;
    RunReported(kWendleOrdersActionsTitle, [&] {
        // The question below needs a user, so without a window, or in a silent run, nothing is
        // sent.
        if (!HasWindowWork())
            return;
        CString question;
        question.Format("Do you want to create tracking details for %ld selected customer(s)?",
                        m_OrderList.GetCheckedCount());
        if (MessageBoxA(nullptr, question, "Fennick Order Processing", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_pWindowSide->ShowAssistantMessage(
            "To not be asked before tracking each of the orders untick\n'Ask before "
            "creating tracking details for each order' on the Order Tracking options");
        CString ids;
        if (!TakeOrderIdsToProcess(ids))
            return;
        ShowFeaturesHint();
        BeginOrderUpdate();
        COrderTrackingService* tracking =
            RequireOrderService(GetOrderTrackingService(), "Sending tracking details");
        if (!tracking) {
            // BeginOrderUpdate has already run, so the frame must be closed here too; false and no
            // database bring back the controls and the timer without stamping an order.
            EndOrderUpdate(false, CString(), nullptr, false, false, nullptr);
            return;
        }
        tracking->SendTrackingDetails(SiteName(), ids, m_sCurrencySymbol, m_OrderList.GetCheckedCount(),
                                      m_OrderList.m_arrViewFields,
                                      m_Settings.Documents.bOtherPricesIncludeVAT,
                                      static_cast<int>(m_OrderList.m_nCurrentView), m_pWindowSide);
        // Opened only after the service has returned, for the stamp and the refresh.
        CDBAccessUI db;
        EndOrderUpdate(true, OrderCondition(ids), &db, false, false, &db);
    });
    RestartTimerAfterFailure();
}

void CWendleOrdersDlg::FormatAddresses() {
    // The only action that does not take the dialog data first.
    RunBulkAction(false, [&](CDBAccess& db, const CString& ids, const CString&) {
        // Works on the plain numbers in ids, not on inList, which may be a query.
        m_FormatAddressPage.FormatOrderAddresses(&db, ids);
    });
}

// ---- Colours -----------------------------------------------------------------------------------

void CWendleOrdersDlg::LoadColourList() {
    RunReported(kWendleOrdersActionsTitle, [&] {
        // Emptied first, so a failed read leaves no colours rather than those of the last read.
        m_Colours.clear();
        CDBAccess db;
        std::vector<CStringArray> rows;
        if (!db.IsOpen() ||
            !db.QueryRowsBound("SELECT nColourSeq, sName, nRGB FROM TColour ORDER BY nColourSeq", {}, rows)) {
            ShowWindowMessage("colours can't be retrieved.");
            return;
        }
        // The window has room for so many; the colours dialog shows far fewer.
        for (const CStringArray& row : rows) {
            // Stops at the limit, and also at the first row with fewer than 3 columns, before its
            // values are read.
            if (m_Colours.size() >= static_cast<size_t>(kColourCount) || row.GetSize() < 3)
                break;
            ColourEntry entry;
            entry.nColourSeq = atol(row[0]);
            entry.strName = row[1];
            entry.nRGB = atol(row[2]);
            // Before the push, the size is the index this entry will get, so the default name
            // follows its place in the list and not its key.
            if (entry.strName.IsEmpty())
                entry.strName = DefaultHighlightColourName(m_Colours.size());
            m_Colours.push_back(entry);
        }
    });
}

// ---- Documents ---------------------------------------------------------------------------------

void CWendleOrdersDlg::ChooseDocument(OrderDocument document) {
    const COrderDocumentOptions& documents = m_Settings.Documents;
    m_DocumentChoice.bDocInvoice = document == OrderDocument::Invoice;
    m_DocumentChoice.bDocPackingList = document == OrderDocument::PackingList;
    m_DocumentChoice.bDocPurchaseOrder = document == OrderDocument::PurchaseOrder;
    // Cleared here because PrintReport sets it, and m_DocumentChoice keeps its values from one run
    // to the next.
    m_DocumentChoice.bDocReport = false;
    const CReportPageSettings& page = document == OrderDocument::Invoice ? documents.InvoiceOptions
                                      : document == OrderDocument::PackingList
                                          ? documents.PackingListOptions
                                          : documents.PurchaseOrderOptions;
    // The batch size comes from the settings page of the chosen kind; PrintReport sets 0 instead.
    m_DocumentChoice.nPrintBatchSize = page.GetPrintBatchSize();
}

void CWendleOrdersDlg::PrintDocuments(OrderDocument document, int mode) {
    RunReported(kWendleOrdersActionsTitle, [&] {
        // Opening documents is limited even in a silent run, while printing is limited only
        // outside one.
        if ((mode == kDocumentsOpen || !m_bSilent) && IsSelectionTooLarge())
            return;
        ChooseDocument(document);
        // Purchase orders print without the progress window.
        const bool progress =
            mode == kDocumentsPrint && HasWindowWork() && document != OrderDocument::PurchaseOrder;
        if (progress)
            m_pWindowSide->BeginDocumentProgress(document == OrderDocument::Invoice
                                                     ? "Please wait while the invoices are printed"
                                                     : "Please wait while the packing lists are printed");
        // The window closes even when the engine fails.
        struct ProgressEnd {
            // Null when no progress window was opened; the destructor then does nothing.
            COrdersWindowSide* window;
            ~ProgressEnd() {
                if (window)
                    window->EndDocumentProgress();
            }
        } end{progress ? m_pWindowSide : nullptr};
        // An empty condition, no ids and -1 leave the choice of the orders to the document
        // service.
        ProcessDocuments(mode, CString(), CString(), -1);
    });
}

void CWendleOrdersDlg::PrintReport(int mode, bool preview) {
    RunReported(kWendleOrdersActionsTitle, [&] {
        SetErrorStep(-329);
        m_DocumentChoice.bDocReport = true;
        // The counterpart of ChooseDocument: with the report flag set, the three document flags
        // must be off, or the last document printed would still be chosen.
        m_DocumentChoice.bDocInvoice = m_DocumentChoice.bDocPackingList = m_DocumentChoice.bDocPurchaseOrder =
            false;
        m_DocumentChoice.nPrintBatchSize = 0;
        // The engine prints or opens the report as this says, so it is written first and stays for
        // the next run of the same report.
        CRegistryKey().WriteBool(RegKeyOrderProcessing, ReportSettingsSubkey(mode), "PrintPreview", preview);
        ProcessDocuments(mode, CString(), CString(), -1);
    });
}

void CWendleOrdersDlg::PrintInvoices() {
    PrintDocuments(OrderDocument::Invoice, kDocumentsPrint);
}

void CWendleOrdersDlg::PrintPackingLists() {
    PrintDocuments(OrderDocument::PackingList, kDocumentsPrint);
}

void CWendleOrdersDlg::EmailTickedOrders() {
    // The template number travels in the last argument of ProcessDocuments, where the printing
    // calls pass -1.
    const long chosen = m_DocumentChoice.nEmailTemplate;
    // A batch start has nobody to ask or to show the results to.
    if (g_bBatchCommand) {
        ProcessDocuments(kDocumentsEmail, "", "", chosen);
        return;
    }
    // The mailer asks before it sends and shows what the run logged.
    if (COrderMailService* mail = RequireOrderService(GetOrderMailService(), "E-mailing the customers"))
        mail->EmailOrders(*this, CString(), chosen);
}

void CWendleOrdersDlg::PrintInvoicesMode2() {
    PrintDocuments(OrderDocument::Invoice, kDocumentsOpen);
}

void CWendleOrdersDlg::PrintPackingListsMode2() {
    PrintDocuments(OrderDocument::PackingList, kDocumentsOpen);
}

void CWendleOrdersDlg::PrintPurchaseOrders() {
    PrintDocuments(OrderDocument::PurchaseOrder, kDocumentsPrint);
}

void CWendleOrdersDlg::PrintPurchaseOrdersMode2() {
    PrintDocuments(OrderDocument::PurchaseOrder, kDocumentsOpen);
}

void CWendleOrdersDlg::PrintSalesReport(bool preview) {
    PrintReport(kDocumentsSalesReport, preview);
}

void CWendleOrdersDlg::PrintProfitReport(bool preview) {
    PrintReport(kDocumentsProfitReport, preview);
}

void CWendleOrdersDlg::ProcessDocuments(int mode, const CString& condition, const CString& orderIds,
                                        long focused) {
    // When the service is not there, RequireOrderService gives null and the call ends with nothing
    // printed.
    if (COrderDocumentService* documents =
            RequireOrderService(GetOrderDocumentService(), "Printing documents"))
        documents->ProcessDocuments(*this, mode, condition, orderIds, focused);
}

// ---- Helpers -----------------------------------------------------------------------------------

void CWendleOrdersDlg::RestartTimerAfterFailure() {
    // A failure inside an action may have skipped the frame's end: the window's timer runs again.
    if (!m_bSilent) {
        g_bOrderUpdateIdle = true;
        // After a normal end the timer already runs and its number is not 0, so this second start
        // is skipped.
        if (g_nAutoRefreshTimer == 0 && m_pWindowSide)
            g_nAutoRefreshTimer = m_pWindowSide->StartTimer(kRefreshTimerId, kRefreshTimerPeriod);
    }
}

// Appends to `each` without clearing it. "12,7" gives "12" and "7"; an empty text gives one empty
// entry, and so does a comma at the end.
void CWendleOrdersDlg::SplitOrderIds(const CString& ids, CStringArray& each) {
    int start = 0;
    // The test includes the length itself, so the text after the last comma is still taken when it
    // is empty; setting `start` past the length then ends the loop.
    while (start <= ids.GetLength()) {
        int comma = ids.Find(',', start);
        if (comma < 0)
            comma = ids.GetLength();
        each.Add(ids.Mid(start, comma - start));
        start = comma + 1;
    }
}
