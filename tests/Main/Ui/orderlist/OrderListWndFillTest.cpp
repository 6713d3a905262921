// The order-list window's own list over fifty real orders: the fill for each view and filter, the
// columns and their sort, the criteria controls, the count line and the info bar's notices.
#include "OrderListWindowSite.h"

#include "Common/Files/MessageFile.h"
#include "Common/Files/UserMessages.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Orders/ListRowData.h"
#include "Common/Orders/ViewField.h"
#include "Common/Sites/Sites.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/FieldSelectionDlg.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Main/orders/OrderChangeNotice.h"
#include "Main/orders/OrderListCriteria.h"
#include "Main/orders/OrderListSort.h"
#include "Main/orders/OrderListState.h"
#include "Platform/Ui/Menu.h"
#include "support/ChildProcess.h"
#include "support/Sandbox.h"
#include "support/SchedulerNotices.h"
#include "support/ScreenPictures.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A notice posted as another program posts it: taken into the file under its hold.
void PostOrderListWndNotice(const char* file, const CString& folder, const CString& text) {
    CMessageFile notices(file, 30, 20);
    notices.ReplaceNotices(folder, [&](const std::vector<CString>&, std::vector<bool>&) {
        return std::optional<CString>(text);
    });
}

// The scheduler's and another PC's notices, posted by a second program: arguments the folder,
// then the file name and the text of each notice.
VQ_CHILD(OrderListWndFillPostNotices) {
    for (size_t i = 1; i + 1 < args.size(); i += 2)
        PostOrderListWndNotice(args[i].c_str(), args[0].c_str(), args[i + 1].c_str());
    return 0;
}

// The scheduler's new-order counts in place of the ones it posted before: arguments the folder and
// the notice.
VQ_CHILD(OrderListWndFillNewOrders) {
    CMessageFile notices("LDNBK", 30, 20);
    notices.ReplaceNotices(args.at(0).c_str(),
                           [&](const std::vector<CString>& texts, std::vector<bool>& drop) {
                               for (size_t i = 0; i < texts.size(); ++i)
                                   drop[i] = texts[i].Left(8) == "!ORDS!||";
                               return std::optional<CString>(args.at(1).c_str());
                           });
    return 0;
}

// The order-change notice as an order action of another program posts it.
VQ_CHILD(OrderListWndFillOrdersChanged) {
    return PostOrderChangeNotice(args.at(0).c_str(), args.at(1).c_str()) ? 0 : 1;
}

class OrderListWndFillTest : public vqtest::OrderListWindowSite {
protected:
    void TearDown() override {
        g_bSortCaseInsensitive = false;
        g_nItemSelectionColour = 0;
        g_nMsgDelayWait = 10;
        g_bOrderUpdateIdle = true;
        g_ColumnSortAscending.clear();
        OrderListWindowSite::TearDown();
    }

    // The window on a view with every order listed. The start fills the filter lists; a list it
    // has not filled is filled here the same way.
    void OpenOnView(long view) {
        orders->GetOrderList().m_nCurrentView = view;
        OpenWindow();
        CWendleOrdersWnd& w = *window;
        if (w.m_cbView.GetCount() == 0)
            for (int i = 0; i < orders->GetOrderList().m_arrViewNames.GetSize(); ++i)
                w.m_cbView.AddString(orders->GetOrderList().m_arrViewNames[i]);
        w.m_cbView.SetCurSel(static_cast<int>(view));
        if (w.m_cbRecordType.GetCount() == 0)
            for (const RecordTypeEntry& entry : RecordTypeEntries())
                w.m_cbRecordType.SetItemData(w.m_cbRecordType.AddString(entry.text),
                                             static_cast<DWORD_PTR>(entry.code));
        if (w.m_cbShopFilter.GetCount() == 0) {
            w.m_cbShopFilter.SetItemData(w.m_cbShopFilter.AddString("All"), 0);
            for (long type : {1L, 2L, 8L})
                w.m_cbShopFilter.SetItemData(w.m_cbShopFilter.AddString(std::to_string(type).c_str()),
                                             static_cast<DWORD_PTR>(type));
        }
        if (w.m_cbDateChoice.GetCount() == 0)
            for (const CriterionItem& item : OrderListCriteria::DateChoices(0xFFF, true))
                w.m_cbDateChoice.SetItemData(w.m_cbDateChoice.AddString(item.strText),
                                             static_cast<DWORD_PTR>(item.nCode));
        SelectByData(w.m_cbRecordType, kRecordsAll);
        w.m_cbShopFilter.SetCurSel(0);
        w.m_cbDateChoice.SetCurSel(0);
        w.ApplyCurrentView(false);
        vqtest::ProcessPendingEvents();
    }
    static void SelectByData(CComboBox& combo, long data) {
        for (int i = 0; i < combo.GetCount(); ++i)
            if (static_cast<long>(combo.GetItemData(i)) == data) {
                combo.SetCurSel(i);
                return;
            }
        ADD_FAILURE() << "no entry with " << data;
    }
    static void SelectByText(CComboBox& combo, const char* text) {
        for (int i = 0; i < combo.GetCount(); ++i)
            if (combo.GetLBText(i) == text) {
                combo.SetCurSel(i);
                return;
            }
        ADD_FAILURE() << "no entry " << text;
    }
    // A filter on one field as the user sets it: the field, its criterion, then the typed value.
    void FilterOn(const char* field, const char* criterion, const CString& value) {
        SelectByText(window->m_cbFilterField, field);
        window->OnFilterFieldChange();
        SelectByText(window->m_cbFilterCriteria, criterion);
        window->OnFilterCriteriaChange();
        window->m_cbFilterValue.SetWindowText(value);
        window->OnFilterValueKillFocus();
    }
    void Refill() {
        orders->RefreshOrderList(false, false, nullptr);
        vqtest::ProcessPendingEvents();
    }
    // The orders the list shows filtered on the invoice name.
    std::vector<long> ListedByName(const char* criterion, const char* value) {
        FilterOn("Invoice Name", criterion, value);
        Refill();
        return ListedOrders();
    }
    std::vector<long> ListedOrders() const {
        std::vector<long> keys;
        for (int row = 0; row < window->GetRowCount(); ++row)
            keys.push_back(window->GetRowData(row)->m_nOrderSeq);
        return keys;
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> cells;
        for (int row = 0; row < window->GetRowCount(); ++row)
            cells.emplace_back(window->m_OrderList.GetItemText(row, column).GetString());
        return cells;
    }
    std::vector<std::string> Headings() const {
        std::vector<std::string> names;
        QTreeWidget* tree = window->m_OrderList.GetTreeWidget();
        for (int c = 0; c < window->m_OrderList.GetColumnCount(); ++c)
            names.push_back(tree->headerItem()->text(c).toStdString());
        return names;
    }
    std::vector<std::string> ComboTexts(const CComboBox& combo) const {
        std::vector<std::string> texts;
        for (int i = 0; i < combo.GetCount(); ++i)
            texts.emplace_back(combo.GetLBText(i).GetString());
        return texts;
    }
    bool Shown(int id) const { return !window->GetDlgItem(id)->GetWidget()->isHidden(); }
};

TEST_F(OrderListWndFillTest, EachViewListsItsColumnsAndRows) {
    struct Case {
        long view;
        std::vector<std::string> headings;
        size_t rows;
        // The cells of the first row of order 5.
        std::vector<std::string> orderFive;
        bool lineRows;
    };
    const Case cases[] = {
        {0,
         {"Order No", "Sales No", "Invoice Name", "Checkout Date", "Payment Status", "Grand Total"},
         50,
         {"5", "S-005", "Buyer 5"},
         false},
        {1, {"Order No", "Item Title", "Item Quantity"}, 80, {"5", "Item 1", "1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        OpenOnView(c.view);
        EXPECT_EQ(Headings(), c.headings);
        ASSERT_EQ(static_cast<size_t>(window->GetRowCount()), c.rows);
        EXPECT_EQ(orders->GetOrderList().m_bViewShowsOrderLines, c.lineRows);
        // The field chooser: no field, then every shown column.
        std::vector<std::string> chooser = {"  "};
        chooser.insert(chooser.end(), c.headings.begin(), c.headings.end());
        EXPECT_EQ(ComboTexts(window->m_cbFilterField), chooser);
        const std::vector<long> keys = ListedOrders();
        const int five = static_cast<int>(std::find(keys.begin(), keys.end(), 5) - keys.begin());
        for (size_t column = 0; column < c.orderFive.size(); ++column)
            EXPECT_EQ(window->m_OrderList.GetItemText(five, static_cast<int>(column)),
                      c.orderFive[column].c_str());
        EXPECT_EQ(std::count(keys.begin(), keys.end(), 5), c.lineRows ? 3 : 1);
        EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_COUNT),
                  CString(" ") + std::to_string(c.rows).c_str() + " Orders  : 0 selected");
        window->DestroyWindow();
        window.reset();
    }
}

// Another program renames the open site and the move target: at its next tick the open list holds
// the new names and names the site in its caption.
TEST_F(OrderListWndFillTest, ASiteRenamedByAnotherProgramIsFollowedAtTheNextTick) {
    AddSite("Archive");
    COrderMoveSettings move = orders->GetMoveSettings();
    move.sMoveAllOrdersTo = "Archive";
    orders->SetMoveSettings(move);
    OpenWindow();
    ASSERT_EQ(RenameSite("Archive", "Archive Two"), SiteChange::Done);
    ASSERT_EQ(RenameSite("My Shop", "Outlet Shop"), SiteChange::Done);
    EXPECT_EQ(orders->SiteName(), "My Shop") << "nothing is followed before the tick";

    window->OnTimer(1);
    EXPECT_EQ(orders->SiteName(), "Outlet Shop");
    EXPECT_EQ(orders->GetMoveSettings().sMoveAllOrdersTo, "Archive Two");
    EXPECT_NE(window->GetWindowText().Find("Outlet Shop"), -1) << window->GetWindowText().str();

    window.reset();
    ASSERT_EQ(RenameSite("Outlet Shop", "My Shop"), SiteChange::Done);
}

TEST_F(OrderListWndFillTest, AFixedValueIsAColumnButNoFilterFieldAndAnEmptyViewHasNoColumns) {
    CBaseWendleOrders& list = orders->GetOrderList();
    for (CViewField* field : list.m_arrViewFields) {
        if (field->m_nID == 68) {
            field->m_nViewOrder[0] = 7;
            field->m_strViewValues[0] = "Mail order";
        }
        // The lines view loses every column.
        field->m_nViewOrder[1] = 0;
    }
    OpenOnView(0);
    ASSERT_EQ(Headings().size(), 7u);
    EXPECT_EQ(Headings().back(), "Fixed Value 1");
    EXPECT_EQ(Column(6), std::vector<std::string>(50, "Mail order"));
    EXPECT_EQ(window->m_cbFilterField.GetCount(), 7) << "the blank entry and six fields";
    EXPECT_EQ(window->m_cbFilterField.FindStringExact(-1, "Fixed Value 1"), -1);
    EXPECT_EQ(g_ColumnSortTypes.size(), 7u);

    window->m_cbView.SetCurSel(1);
    window->OnViewChange();
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(window->m_OrderList.GetColumnCount(), 0);
    EXPECT_EQ(ComboTexts(window->m_cbFilterField), std::vector<std::string>{"  "});
    EXPECT_TRUE(g_ColumnSortTypes.empty());
    EXPECT_FALSE(list.m_bViewShowsOrderLines);
}

TEST_F(OrderListWndFillTest, TheFiltersListExactlyTheirOrders) {
    OpenOnView(0);
    using Seeded = vqtest::OrderListSiteOrder;
    struct Case {
        const char* name;
        long recordType;
        long shop;
        long highlight; // index in the highlight list: 0 ignores, 2 is Yellow (after Ignore and None)
        long dateChoice;
        int fromDay, toDay; // of February, for the date choice
        std::vector<long> expected;
    };
    const auto where = [](bool (*keep)(const Seeded&)) { return vqtest::SeededOrdersWhere(keep); };
    const Case cases[] = {
        {"paid and shipped", kRecordsPaidAndShipped, 0, 0, 0, 1, 1,
         where([](const Seeded& o) { return o.nPaymentStatus == 10 && o.nShippedStatus == 1; })},
        {"one shop, not shipped", kRecordsNotShipped, 8, 0, 0, 1, 1,
         where([](const Seeded& o) { return o.nOrderType == 8 && o.nShippedStatus == 0; })},
        {"yellow only", kRecordsAll, 0, 2, 0, 1, 1,
         where([](const Seeded& o) { return o.nColourSeq == vqtest::kOrderListSiteYellow; })},
        {"not paid", kRecordsNotPaid, 0, 0, 0, 1, 1,
         where([](const Seeded& o) { return o.nPaymentStatus != 10; })},
        // Checked out on the 5th to the 7th: n % 28 + 1 from 5 to 7.
        {"checked out between two days",
         kRecordsAll,
         0,
         0,
         OrderListCriteria::kDateOnOrBetween,
         5,
         7,
         {4, 5, 6, 32, 33, 34}},
        // The clock stands in March; every order was checked out in February.
        {"checked out last month, not paid", kRecordsNotPaid, 0, 0, 25, 1, 1,
         where([](const Seeded& o) { return o.nPaymentStatus != 10; })},
        {"checked out this month", kRecordsAll, 0, 0, 22, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pickers, as the user sets them.
        orders->GetControls().dtFilterFrom1.SetDateTime(2026, 2, c.fromDay, 0, 0, 0);
        orders->GetControls().dtFilterTo1.SetDateTime(2026, 2, c.toDay, 0, 0, 0);
        window->UpdateData(FALSE);
        SelectByData(window->m_cbRecordType, c.recordType);
        SelectByData(window->m_cbShopFilter, c.shop);
        SelectByData(window->m_cbDateChoice, c.dateChoice);
        window->m_cbHighlightFilter.SetCurSel(static_cast<int>(c.highlight));
        CNotify chosen;
        chosen.id = IDC_ORDERS_HIGHLIGHT_FILTER;
        chosen.code = CBN_SELCHANGE;
        window->Notify(chosen);
        Refill();
        EXPECT_EQ(ListedOrders(), c.expected);
    }
}

TEST_F(OrderListWndFillTest, AFieldCriterionFiltersAndItsValueIsRemembered) {
    OpenOnView(0);
    FilterOn("Invoice Name", "Starting with", "Buyer 1");
    Refill();
    EXPECT_EQ(ListedOrders(), (std::vector<long>{1, 10, 11, 13, 14, 15, 16, 18, 19}));
    FilterOn("Grand Total", "Greater than", "60");
    Refill();
    EXPECT_EQ(ListedOrders(), (std::vector<long>{49, 50}));
    // A coded field filters on the entry chosen from its list.
    SelectByText(window->m_cbFilterField, "Payment Status");
    window->OnFilterFieldChange();
    SelectByData(window->m_cbFilterValue, vqtest::kOrderListSitePaid);
    window->OnFilterValueKillFocus();
    Refill();
    EXPECT_EQ(ListedOrders(), vqtest::SeededOrdersWhere([](const vqtest::OrderListSiteOrder& o) {
                  return o.nPaymentStatus == vqtest::kOrderListSitePaid;
              }));
    // Each field keeps its own typed values and criterion for the view.
    long type = 0, criterion = 0;
    CString value;
    CViewField* name = nullptr;
    ASSERT_TRUE(window->FindViewField(15, type, value, criterion, &name));
    EXPECT_EQ(criterion, 1);
    ASSERT_EQ(name->m_arrRememberedValues.GetSize(), 1);
    EXPECT_EQ(name->m_arrRememberedValues[0], "Buyer 1");
    EXPECT_TRUE(name->m_bChanged);
    // Back on the name field: its criterion and value list come back.
    SelectByText(window->m_cbFilterField, "Invoice Name");
    window->OnFilterFieldChange();
    EXPECT_EQ(window->m_cbFilterCriteria.GetLBText(window->m_cbFilterCriteria.GetCurSel()), "Starting with");
    EXPECT_EQ(ComboTexts(window->m_cbFilterValue), std::vector<std::string>{"Buyer 1"});
}

// The filters a user sets from a cell's context menu and from the filter boxes, each read back
// from the list and its count line.
class OrderListWndCellFilterTest : public OrderListWndFillTest {
protected:
    // Chooses `command` from the cell's context menu, then refreshes the list.
    void FilterFromCell(long order, int column, UINT command) {
        const int row = RowOf(order);
        ASSERT_GE(row, 0) << "order " << order << " is not listed";
        vqtest::RightClickOrderListCell(*window, row, column, [command](const CMenu&) { return command; });
        Refill();
    }
    int RowOf(long order) const {
        for (int row = 0; row < window->GetRowCount(); ++row)
            if (window->GetRowData(row)->m_nOrderSeq == order)
                return row;
        return -1;
    }
    // Every order listed again, no field filtered on.
    void ClearFieldFilter() {
        window->m_cbFilterField.SetCurSel(0);
        window->OnFilterFieldChange();
        Refill();
    }
    void SetAdvancedFiltering(bool on) {
        window->CheckDlgButton(IDC_ORDERS_ADVANCED_FILTERING, on ? BST_CHECKED : BST_UNCHECKED);
        CNotify clicked;
        clicked.id = IDC_ORDERS_ADVANCED_FILTERING;
        clicked.code = BN_CLICKED;
        window->Notify(clicked);
    }
    std::string CountLine() const { return window->GetDlgItemText(IDC_ORDERS_COUNT).GetString(); }
    static std::string CountOf(size_t orders) { return " " + std::to_string(orders) + " Orders  : "; }
    std::string ValueText() const { return window->GetDlgItemText(IDC_ORDERS_FILTER_VALUE).GetString(); }
    template <class Keep> static std::vector<long> OrdersWhere(Keep keep) {
        std::vector<long> keys;
        for (long n = 1; n <= vqtest::kOrderListSiteOrders; ++n)
            if (keep(n))
                keys.push_back(n);
        return keys;
    }
};

// Every coded column of an order, each code clicked once: the list names the orders holding the
// clicked order's code, also where the list words the code otherwise than the cell.
TEST_F(OrderListWndCellFilterTest, ACodedCellFiltersOnItsOrdersCode) {
    // "Orders": Order No, Payment Status, Invoice Printed, Packing List Printed, Email Sent and
    // Shipped Status.
    std::string views;
    int place = 1;
    for (int field : {1, 40, 45, 46, 51, 60})
        views += "[Field" + std::to_string(field) + "]\r\nOrder0=" + std::to_string(place++) + "\r\n";
    views += "[Views]\r\nNumViews=1\r\nViewName1=Orders\r\n";
    vqtest::WriteWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini", views);
    LoadOrdersObject();
    // Payment: 0 ("PSP Pending", listed as "Payment pending"), 9, 11 and 7 (no entry of the list)
    // beside the seeded 6 and 10. Invoice: printed for n % 4 == 0, exported (no entry) for
    // n % 4 == 2, else not printed. Packing list: printed for odd n. E-mail: sent for n % 5 == 0,
    // never written for n % 5 == 1. Shipped: even n, as seeded.
    Exec("UPDATE TOrder SET nPaymentStatus = CASE nOrderSeq WHEN 1 THEN 0 WHEN 2 THEN 9 WHEN 4 THEN 11 "
         "WHEN 5 THEN 7 ELSE nPaymentStatus END, "
         "nInvoiceStatus = CASE nOrderSeq % 4 WHEN 0 THEN 1 WHEN 2 THEN 3 ELSE 0 END, "
         "nPackingListStatus = nOrderSeq % 2, "
         "bEmailSent = CASE nOrderSeq % 5 WHEN 0 THEN 1 WHEN 1 THEN NULL ELSE 0 END");
    OpenOnView(0);
    ASSERT_EQ(Headings(), (std::vector<std::string>{"Order No", "Payment Status", "Invoice Printed",
                                                    "Packing List Printed", "Email Sent", "Shipped Status"}));
    const auto seededNotPaid = [](long n) { return n % 3 != 0 && n != 1 && n != 2 && n != 4 && n != 5; };
    const struct Case {
        long order;
        int column;
        const char* cell;  // as the list shows it
        const char* entry; // as the value list words it
        std::vector<long> listed;
    } cases[] = {
        {1, 1, "PSP Pending", "Payment pending", {1}},
        {7, 1, "Pending", "Pending", OrdersWhere(seededNotPaid)},
        {3, 1, "Full Payment Received", "Paid", OrdersWhere([](long n) { return n % 3 == 0; })},
        {2, 1, "Partial Payment Received", "Partly paid", {2}},
        {4, 1, "Excessive Payment Received", "Overpaid", {4}},
        {5, 1, "7", "7", {5}},
        {4, 2, "Printed", "Printed", OrdersWhere([](long n) { return n % 4 == 0; })},
        {1, 2, "Not Printed", "Not Printed", OrdersWhere([](long n) { return n % 2 == 1; })},
        {2, 2, "Exported", "Exported", OrdersWhere([](long n) { return n % 4 == 2; })},
        {1, 3, "Printed", "Printed", OrdersWhere([](long n) { return n % 2 == 1; })},
        {2, 3, "Not Printed", "Not Printed", OrdersWhere([](long n) { return n % 2 == 0; })},
        {5, 4, "Yes", "Yes", OrdersWhere([](long n) { return n % 5 == 0; })},
        {2, 4, "No", "No", OrdersWhere([](long n) { return n % 5 != 0; })},
        {1, 4, "", "No", OrdersWhere([](long n) { return n % 5 != 0; })},
        {2, 5, "1", "Shipped", OrdersWhere([](long n) { return n % 2 == 0; })},
        {1, 5, "0", "Pending", OrdersWhere([](long n) { return n % 2 == 1; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Headings()[static_cast<size_t>(c.column)]) + " of order " +
                     std::to_string(c.order));
        ClearFieldFilter();
        ASSERT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders);
        EXPECT_EQ(window->m_OrderList.GetItemText(RowOf(c.order), c.column), c.cell);
        FilterFromCell(c.order, c.column, ID_ORDERS_FILTER_CELL_EQUALS);
        EXPECT_EQ(ValueText(), c.entry);
        EXPECT_EQ(ListedOrders(), c.listed);
        EXPECT_EQ(CountLine().rfind(CountOf(c.listed.size()), 0), 0u) << CountLine();
    }
}

// With "Advanced filtering" a number field shows the number boxes only, and they filter; without
// it the typed value filters, as before.
TEST_F(OrderListWndCellFilterTest, ANumberFieldFiltersOnTheNumberBoxesWithAdvancedFiltering) {
    OpenOnView(0);
    // Grand Total is n * 1.25 (order 13 a refund of -5); the context menu ticks "Advanced filtering".
    const int total = 5;
    ASSERT_EQ(Headings()[total], "Grand Total");
    FilterFromCell(40, total, ID_ORDERS_FILTER_CELL_FROM);
    EXPECT_TRUE(window->IsDlgButtonChecked(IDC_ORDERS_ADVANCED_FILTERING));
    EXPECT_TRUE(Shown(IDC_ORDERS_VALUE_FROM));
    EXPECT_FALSE(Shown(IDC_ORDERS_FILTER_VALUE));
    EXPECT_EQ(ListedOrders(), OrdersWhere([](long n) { return n >= 40; }));
    EXPECT_EQ(CountLine().rfind(CountOf(11), 0), 0u) << CountLine();
    ClearFieldFilter();
    FilterFromCell(3, total, ID_ORDERS_FILTER_CELL_UP_TO);
    EXPECT_EQ(ListedOrders(), (std::vector<long>{1, 2, 3, 13}));

    // The boxes as the user sets them; the hidden text box holds what was typed there before.
    const struct {
        const char* field;
        const char* criterion;
        const char* from;
        const char* to;
        std::vector<long> listed;
    } cases[] = {
        {"Grand Total", "Greater than", "60", "0", {49, 50}},
        {"Grand Total", "Between", "10", "12.5", {8, 9, 10}},
        {"Grand Total", "Less than", "0", "0", {13}},
        {"Order No", "Equals", "7", "0", {7}},
        {"Order No", "Greater than or equal to", "48", "0", {48, 49, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.criterion + " " + c.from);
        SelectByText(window->m_cbFilterField, c.field);
        window->OnFilterFieldChange();
        SelectByText(window->m_cbFilterCriteria, c.criterion);
        window->OnFilterCriteriaChange();
        window->m_cbFilterValue.SetWindowText("5");
        window->SetDlgItemText(IDC_ORDERS_VALUE_FROM, c.from);
        window->SetDlgItemText(IDC_ORDERS_VALUE_TO, c.to);
        Refill();
        EXPECT_EQ(ListedOrders(), c.listed);
        EXPECT_EQ(CountLine().rfind(CountOf(c.listed.size()), 0), 0u) << CountLine();
    }

    // Unticked, the typed value filters and the number box does not.
    SetAdvancedFiltering(false);
    FilterOn("Grand Total", "Greater than", "62");
    window->SetDlgItemText(IDC_ORDERS_VALUE_FROM, "1");
    Refill();
    EXPECT_EQ(ListedOrders(), (std::vector<long>{50}));
    // And an empty typed value filters nothing.
    FilterOn("Grand Total", "Greater than", "");
    Refill();
    EXPECT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders);
}

// The order list on a real display over the test's "My Shop". Each time what it reports changes,
// it writes where the cells its arguments name ("<order>:<column>") are on the screen
// ("CELL 2:4 <x> <y>") and its count line ("COUNT <text>").
VQ_CHILD(order_list_filter_window) {
    vqtest::ChildOrderApplication application("order-list-filter-window");
    g_bBatchCommand = true;
    CWendleOrdersDlg orders;
    if (!vqtest::PrepareChildOrders(orders))
        return 2;
    CWendleOrdersWnd window(orders);
    QTimer watch;
    std::string reported;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QTreeWidget* tree = window.GetSafeHwnd() ? window.m_OrderList.GetTreeWidget() : nullptr;
        if (!tree || !tree->isVisible())
            return;
        std::string report;
        for (const std::string& cell : args) {
            const size_t colon = cell.find(':');
            const long order = std::stol(cell.substr(0, colon));
            const int column = std::stoi(cell.substr(colon + 1));
            for (int row = 0; row < window.GetRowCount(); ++row) {
                if (window.GetRowData(row)->m_nOrderSeq != order)
                    continue;
                const QRect line = tree->visualItemRect(tree->topLevelItem(row));
                const QPoint at = tree->viewport()->mapToGlobal(QPoint(
                    tree->header()->sectionViewportPosition(column) + tree->header()->sectionSize(column) / 2,
                    line.center().y()));
                report += "CELL " + cell + " " + std::to_string(at.x()) + " " + std::to_string(at.y()) + "\n";
            }
        }
        report += "COUNT" + std::string(window.GetDlgItemText(IDC_ORDERS_COUNT).GetString()) + "\n";
        if (report != reported)
            std::cout << report << std::flush;
        reported = report;
    });
    watch.start(100);
    window.DoModal();
    return orders.IsClosing() ? 0 : 3;
}

class OrderListWndFilterOnDisplayTest : public vqtest::OrderListWindowSite {
protected:
    // The last value the window reported for the key ("CELL 2:4", "COUNT"); empty before one.
    std::string Reported(const std::string& key) const {
        std::istringstream lines(vqtest::ReadWholeFile(Path("output.txt")));
        std::string value;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(key, 0) == 0)
                value = line.substr(key.size());
        return value;
    }
    bool WaitForCount(const std::string& count) const {
        return vqtest::WaitFor([&] { return Reported("COUNT").rfind(count, 0) == 0; },
                               std::chrono::seconds(90), std::chrono::milliseconds(100));
    }
    // Right-clicks the cell as the window last reported it and chooses the filter item of the menu
    // by its access key alone (each key of the menu leads to one item, so it acts at once), then
    // refreshes the list from the View menu.
    void FilterFromCell(vqtest::XDisplay& display, const std::string& main, const std::string& cell,
                        const std::string& key) {
        std::istringstream at(Reported("CELL " + cell + " "));
        int x = 0, y = 0;
        ASSERT_TRUE(at >> x >> y) << "no place reported for " << cell;
        ASSERT_EQ(display.Run({"xdotool", "windowactivate", "--sync", main}).exitCode, 0);
        ASSERT_EQ(display.Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"})
                      .exitCode,
                  0);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_EQ(display.Run({"xdotool", "key", key}).exitCode, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(display.TypeKeys(main, "alt+v"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_EQ(display.Run({"xdotool", "key", "r"}).exitCode, 0);
    }
};

// A coded cell whose wording the value list shares ("Pending") and a money cell's "greater than or
// equal to", through the real window's context menu and View > Refresh: the count line names the
// orders each filter names.
TEST_F(OrderListWndFilterOnDisplayTest, TheContextMenusFiltersListTheOrdersTheyName) {
    if (!vqtest::XDisplay::Available())
        GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
    namespace fs = std::filesystem;
    const fs::path pictures = vqtest::FreshPicturesFolder(
        (fs::path(VQ_PROGRAMS_FOLDER).parent_path() / "tests/Main/screenshots").string(),
        "OrderListFilterOnDisplay");
    // Twelve orders: paid (10) 3, 6, 9 and 12; "PSP Pending" (0) 1; "Pending" (6) the others.
    Exec("DELETE FROM TOrderLine WHERE nOrderSeq > 12");
    Exec("DELETE FROM TOrder WHERE nOrderSeq > 12");
    Exec("UPDATE TOrder SET nPaymentStatus = 0 WHERE nOrderSeq = 1");
    vqtest::XDisplay display(Path("display"));
    ASSERT_EQ(display.Error(), "");
    // "Orders": Order No, Sales No, Invoice Name, Checkout Date, Payment Status, Grand Total.
    const pid_t program = display.StartProgram(
        {"/proc/self/exe", "--vq-child", "order_list_filter_window", "2:4", "8:5"}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main =
        display.WaitForWindow("^Fennick Order Processing - My Shop$", 90, display.AtLeastWide(600));
    ASSERT_NE(main, "") << vqtest::ReadWholeFile(Path("output.txt"));
    ASSERT_TRUE(WaitForCount(" 12 Orders")) << vqtest::ReadWholeFile(Path("output.txt"));
    ASSERT_TRUE(display.Screenshot((pictures / "1-every-order.png").string(), main));

    // Order 2's "Pending".
    FilterFromCell(display, main, "2:4", "f");
    EXPECT_TRUE(WaitForCount(" 7 Orders")) << Reported("COUNT");
    ASSERT_TRUE(display.Screenshot((pictures / "2-pending-orders.png").string(), main));
    // Order 8's 10.00: "greater than or equal to" is Alt+G.
    FilterFromCell(display, main, "8:5", "g");
    EXPECT_TRUE(WaitForCount(" 5 Orders")) << Reported("COUNT");
    ASSERT_TRUE(display.Screenshot((pictures / "3-total-from-10.png").string(), main));

    ASSERT_TRUE(display.TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display.WaitExit(program, 60), 0) << vqtest::ReadWholeFile(Path("output.txt"));
}

TEST_F(OrderListWndFillTest, TheTwentySixthTypedValueDropsTheOldest) {
    OpenOnView(0);
    for (int i = 1; i <= 26; ++i)
        FilterOn("Sales No", "Equals", CString("S-") + std::to_string(i).c_str());
    // Typing one already there does not add it again.
    FilterOn("Sales No", "Equals", "S-26");
    std::vector<std::string> expected;
    for (int i = 2; i <= 26; ++i)
        expected.push_back("S-" + std::to_string(i));
    EXPECT_EQ(ComboTexts(window->m_cbFilterValue), expected);
    long type = 0, criterion = 0;
    CString value;
    CViewField* sales = nullptr;
    ASSERT_TRUE(window->FindViewField(2, type, value, criterion, &sales));
    EXPECT_EQ(sales->m_arrRememberedValues.GetSize(), 25);
    EXPECT_EQ(sales->m_arrRememberedValues[0], "S-2");
    // A date field remembers nothing.
    FilterOn("Checkout Date", "On or before", "2026/02/10");
    ASSERT_TRUE(window->FindViewField(6, type, value, criterion, &sales));
    EXPECT_EQ(sales->m_arrRememberedValues.GetSize(), 0);
}

TEST_F(OrderListWndFillTest, HostileFilterValuesAreFoundAsTyped) {
    OpenOnView(0);
    struct Case {
        const char* criterion;
        const char* value;
        std::vector<long> expected;
    };
    const Case cases[] = {
        {"Containing", "O'", {3, 21}},
        {"Equals", "Ann O'Hara", {3}},
        {"Containing", "'; DELETE FROM TOrder; --", {8}},
        {"Equals", "'; DELETE FROM TOrder; --", {8}},
        {"Containing", "%", {12}},
        {"Containing", "_", {17}},
        {"Starting with", "\"", {}},
        {"Containing", "\"Duke\"", {21}},
        {"Is one of", "Zoe Adams, Ann O'Hara", {3, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.criterion) + " " + c.value);
        EXPECT_EQ(ListedByName(c.criterion, c.value), c.expected);
        EXPECT_EQ(OrderRowCount(), vqtest::kOrderListSiteOrders);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// The filter box folds the case of every letter, as the list's find does: names typed in the other
// case are found whatever their script.
TEST_F(OrderListWndFillTest, FilterValuesFindNamesOfEveryScriptInEitherCase) {
    Exec("UPDATE TCustomer SET sName = '\xC5\x81ucja \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87' WHERE nCustSeq = 1");
    Exec("UPDATE TCustomer SET sName = 'ZO\xC3\x8B' WHERE nCustSeq = 2");
    Exec("UPDATE TCustomer SET sName = '\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD' WHERE nCustSeq = 4");
    Exec("UPDATE TCustomer SET sName = '\xC3\xA6\xC3\xB8\xC3\xA5' WHERE nCustSeq = 5");
    OpenOnView(0);
    struct Case {
        const char* criterion;
        const char* value;
        std::vector<long> expected;
    };
    const Case cases[] = {
        {"Containing", "\xC5\x82ucja", {1}},                // łucja
        {"Equals", "zo\xC3\xAB", {2}},                      // zoë
        {"Starting with", "\xD0\x98\xD0\x92\xD0\x90", {4}}, // ИВА
        {"Containing", "\xC3\x86\xC3\x98\xC3\x85", {5}},    // ÆØÅ
        {"Containing", "ADAM", {26, 33}},
        {"Is one of", "zo\xC3\xAB, \xC3\x86\xC3\x98\xC3\x85", {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.criterion) + " " + c.value);
        EXPECT_EQ(ListedByName(c.criterion, c.value), c.expected);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderListWndFillTest, HeaderClicksSortAscendingThenDescendingAndKeepTicks) {
    OpenOnView(0);
    window->SetRowTicked(3, true); // order 4
    // Grand Total is the sixth column: numbers, with the refund first.
    window->OnColumnClick(5);
    EXPECT_EQ(orders->GetOrderList().m_nViewSortColumn, 6);
    std::vector<long> ascending = ListedOrders();
    EXPECT_EQ(ascending.front(), 13);
    EXPECT_EQ(std::vector<long>(ascending.begin() + 1, ascending.begin() + 4), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(ascending.back(), 50);
    window->OnColumnClick(5);
    EXPECT_EQ(orders->GetOrderList().m_nViewSortColumn, -6);
    EXPECT_EQ(ListedOrders().front(), 50);
    EXPECT_EQ(ListedOrders().back(), 13);
    // The tick went with its order.
    const std::vector<long> keys = ListedOrders();
    const int four = static_cast<int>(std::find(keys.begin(), keys.end(), 4) - keys.begin());
    EXPECT_TRUE(window->IsRowTicked(four));
    EXPECT_EQ(orders->GetOrderList().GetCheckedCount(), 1);
    EXPECT_TRUE(orders->GetOrderList().GetCheck(four));

    // Texts by their bytes, then without regard to case.
    struct Case {
        bool caseInsensitive;
        std::vector<std::string> first;
        std::vector<std::string> last;
    };
    const Case cases[] = {
        {false,
         {"'; DELETE FROM TOrder; --", "100% Wool", "Ann O'Hara", "Buyer 1", "Buyer 10"},
         {"Zoe Adams", "adam smith", "snake_case"}},
        {true,
         {"'; DELETE FROM TOrder; --", "100% Wool", "adam smith", "Ann O'Hara", "Buyer 1"},
         {"Dan \"Duke\" O'Neil", "snake_case", "Zoe Adams"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caseInsensitive);
        g_bSortCaseInsensitive = c.caseInsensitive;
        g_ColumnSortAscending[2] = false;
        window->OnColumnClick(2);
        const std::vector<std::string> names = Column(2);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), c.first);
        EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()), c.last);
    }
    // A refill keeps the last sort.
    Refill();
    EXPECT_EQ(Column(2).back(), "Zoe Adams");
}

TEST_F(OrderListWndFillTest, AViewChangeRebuildsColumnsAndKeepsTheStoredFilterField) {
    OpenOnView(0);
    FilterOn("Invoice Name", "Containing", "Buyer");
    // The lines view stores its own filter field: the order number.
    orders->GetOrderList().m_ViewRecords[1].ViewStoreFilter = true;
    orders->GetOrderList().m_ViewRecords[1].ViewID = 1;
    window->m_cbView.SetCurSel(1);
    window->OnViewChange();
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(orders->GetOrderList().m_nCurrentView, 1);
    EXPECT_EQ(Headings(), (std::vector<std::string>{"Order No", "Item Title", "Item Quantity"}));
    EXPECT_EQ(window->m_cbFilterField.GetLBText(window->m_cbFilterField.GetCurSel()), "Order No");
    EXPECT_EQ(g_ColumnSortTypes.size(), 3u);
    // The old view's state went to the registry on the way.
    const OrderListState saved = OrderListState::Load();
    EXPECT_EQ(saved.nCurrentView, 0);
    EXPECT_EQ(saved.nFilterField, 3);
    EXPECT_EQ(saved.nRecordType, 5);
    EXPECT_EQ(orders->GetOrderList().m_ViewRecords[0].ViewID, 15);

    // Back to a view that does not store its filter: the field chosen now stays when shown.
    window->m_cbFilterValue.SetWindowText("");
    window->TakeDialogData();
    orders->GetOrderList().m_ViewRecords[0].ViewStoreFilter = false;
    window->m_cbView.SetCurSel(0);
    window->OnViewChange();
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(window->m_cbFilterField.GetLBText(window->m_cbFilterField.GetCurSel()), "Order No");
    EXPECT_EQ(window->GetRowCount(), 50);

    // A field the next view does not show leaves no filter field chosen.
    SelectByText(window->m_cbFilterField, "Sales No");
    window->OnFilterFieldChange();
    orders->GetOrderList().m_ViewRecords[1].ViewStoreFilter = false;
    window->m_cbView.SetCurSel(1);
    window->OnViewChange();
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(window->m_cbFilterField.GetCurSel(), 0);
    EXPECT_EQ(window->GetRowCount(), 80);
}

TEST_F(OrderListWndFillTest, TheFieldSetupComesBackOnTheViewChosenThere) {
    OpenOnView(0);
    CWnd::SetModalHook([](CWnd& shown) {
        if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&shown)) {
            hint->EndDialog(IDOK);
            return;
        }
        auto* setup = dynamic_cast<CFieldSelectionDlg*>(&shown);
        if (!setup) {
            ADD_FAILURE() << "unexpected window " << shown.GetWindowText().GetString();
            shown.EndModalLoop(IDCANCEL);
            return;
        }
        setup->m_cbViews.SetCurSel(1);
        CNotify chosen;
        chosen.id = setup->m_cbViews.GetDlgCtrlID();
        chosen.code = CBN_SELCHANGE;
        setup->Notify(chosen);
        vqtest::Click(*setup, IDOK);
    });
    window->PostCommand(ID_ORDERS_SETUP_FIELDS);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(orders->GetOrderList().m_nCurrentView, 1);
    EXPECT_TRUE(orders->GetOrderList().m_bViewsChanged);
    EXPECT_EQ(ComboTexts(window->m_cbView), (std::vector<std::string>{"Orders", "Lines"}));
    EXPECT_EQ(window->m_cbView.GetCurSel(), 1);
    EXPECT_EQ(Headings(), (std::vector<std::string>{"Order No", "Item Title", "Item Quantity"}));
    EXPECT_EQ(window->GetRowCount(), 80);
    EXPECT_EQ(OrderListState::Load().nCurrentView, 0) << "the state was saved before the dialog";
}

TEST_F(OrderListWndFillTest, TheCountCommandCountsRowsAndTicks) {
    OpenOnView(0);
    window->SetRowTicked(0, true);
    window->SetRowTicked(9, true);
    window->PostCommand(ID_ORDERS_UPDATE_COUNT);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_COUNT), " 50 Orders  : 2 selected");
    window->SetOrderCountText("Searching");
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_COUNT), "Searching");
}

TEST_F(OrderListWndFillTest, TheEmailTemplateChoiceIsBroughtIntoRange) {
    OpenOnView(0);
    const int templates = CEmailCustomersPage().m_nTemplates;
    ASSERT_GT(templates, 2);
    struct Case {
        long index;
        long expected;
    };
    const Case cases[] = {{1, 1}, {-1, 1}, {500, templates - 1}, {-7, 0}};
    for (const Case& c : cases) {
        window->FillEmailTemplateList(c.index, window->m_cbEmailTemplate, false);
        EXPECT_EQ(orders->GetDocumentChoice().nEmailTemplate, c.expected) << c.index;
        EXPECT_EQ(window->m_cbEmailTemplate.GetCurSel(), c.expected) << c.index;
        EXPECT_EQ(window->m_cbEmailTemplate.GetCount(), templates);
    }
    // Keeping the selection changes no choice.
    window->FillEmailTemplateList(1, window->m_cbEmailTemplate, true);
    EXPECT_EQ(orders->GetDocumentChoice().nEmailTemplate, 0);
}

TEST_F(OrderListWndFillTest, RowsAreDrawnInTheirColourAndSelectedRowsInTheSelectionColour) {
    g_nItemSelectionColour = 0x800000;
    OpenOnView(0);
    QTreeWidget* tree = window->m_OrderList.GetTreeWidget();
    const std::vector<long> keys = ListedOrders();
    auto rowOf = [&](long order) {
        return static_cast<int>(std::find(keys.begin(), keys.end(), order) - keys.begin());
    };
    const int seven = rowOf(7), eleven = rowOf(11), one = rowOf(1);
    EXPECT_EQ(tree->topLevelItem(seven)->background(2).color(), QColor(255, 255, 0));
    EXPECT_EQ(tree->topLevelItem(eleven)->background(0).color(), QColor(255, 0, 0));
    EXPECT_EQ(tree->topLevelItem(one)->background(0).style(), Qt::NoBrush);
    EXPECT_EQ(tree->topLevelItem(one)->foreground(0).color(), QColor(0, 0, 0));
    // Selected: white on the selection colour, which the list's palette carries.
    const auto selected = window->GetRowColours(seven, true);
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->nText, 0xFFFFFF);
    EXPECT_EQ(selected->nBackground, 0x800000);
    EXPECT_EQ(tree->palette().color(QPalette::Highlight), QColor(0, 0, 0x80));
    EXPECT_EQ(tree->palette().color(QPalette::HighlightedText), QColor(255, 255, 255));
    // Without a selection colour the system's selection stays.
    g_nItemSelectionColour = 0;
    Refill();
    EXPECT_EQ(window->GetRowColours(seven, true)->nBackground, vqtest::kOrderListSiteYellow);
    EXPECT_EQ(tree->palette().color(QPalette::Highlight),
              tree->style()->standardPalette().color(QPalette::Highlight));
}

class OrderListWndNoticesTest : public OrderListWndFillTest {
protected:
    void SetUp() override {
        OrderListWndFillTest::SetUp();
        COrderListSettings settings = orders->GetListSettings();
        // Without it the reader only records the counts.
        settings.bAutomationIntegration = true;
        orders->SetListSettings(settings);
        folder = g_sProgramFolder;
        g_nMsgDelayWait = 1;
    }
    // One timer tick with a reader run, its result handled.
    void TickAndRead() {
        window->OnTimer(1);
        window->StopNoticeReader();
        vqtest::ProcessPendingEvents();
    }
    CString folder;
};

TEST_F(OrderListWndNoticesTest, IndicatorsShowForTheCurrentSiteOnly) {
    OpenOnView(0);
    window->ShowControl(IDC_ORDERS_COLOUR_LABEL1, true);
    window->ShowControl(IDC_ORDERS_COLOUR_LABEL2, true);
    const std::string other = std::string("!ORDS!||Other Shop") + '\xA7' + "5" + '\xAC';
    ASSERT_EQ(
        vqtest::RunChildren({{"OrderListWndFillPostNotices",
                              {folder.GetString(), "LDNBK", other, "LDNBK", "!RVT2!||Importing <b>eBay</b>"}},
                             {"OrderListWndFillOrdersChanged", {folder.GetString(), "My Shop"}}}),
        0);
    const std::vector<std::string> posted = vqtest::PeekSchedulerNotices(folder);
    ASSERT_EQ(posted.size(), 3u);

    TickAndRead();
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL1)) << "the new orders are another site's";
    EXPECT_TRUE(Shown(IDC_ORDERS_COLOUR_LABEL2));
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_INFO_BAR), "Importing <b>eBay</b>");
    EXPECT_EQ(qobject_cast<QLabel*>(window->GetDlgItem(IDC_ORDERS_INFO_BAR)->GetWidget())->textFormat(),
              Qt::PlainText);

    // Now this site's new orders.
    const std::string mine =
        std::string("!ORDS!||Other Shop") + '\xA7' + "5" + '\xAC' + "My Shop" + '\xA7' + "3" + '\xAC';
    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndFillPostNotices", {folder.GetString(), "LDNBK", mine}}}), 0);
    TickAndRead();
    EXPECT_TRUE(Shown(IDC_ORDERS_COLOUR_LABEL1));
    EXPECT_TRUE(Shown(IDC_ORDERS_COLOUR_LABEL2)) << "only a record-only read takes the count";

    // A text of the program's own shows for its ticks (no reader in the ticks of a longer cycle).
    g_nMsgDelayWait = 10;
    window->SetInfoBarText("Found", 2);
    window->OnTimer(1);
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_INFO_BAR), "Found");
    window->OnTimer(1);
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_INFO_BAR), "");
}

TEST_F(OrderListWndNoticesTest, ARecordOnlyReadTakesTheCountsAndShowsNothing) {
    COrderListSettings settings = orders->GetListSettings();
    settings.bAutomationIntegration = false;
    orders->SetListSettings(settings);
    OpenOnView(0);
    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndFillOrdersChanged", {folder.GetString(), "My Shop"}}}), 0);
    window->ShowControl(IDC_ORDERS_COLOUR_LABEL2, true);
    TickAndRead();
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL2));
    EXPECT_EQ(window->GetNoticeCounts().nChangedOrders, 1);
    EXPECT_EQ(window->GetNoticeCounts().nNewOrders, -1);
}

// Counts already in the notice file when the window starts stand for what its first list shows: no
// indicator for them, only for a change after the start.
TEST_F(OrderListWndNoticesTest, CountsPostedBeforeTheStartShowNoIndicator) {
    const std::string posted = std::string("!ORDS!||My Shop") + '\xA7' + "7" + '\xAC';
    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndFillNewOrders", {folder.GetString(), posted}}}), 0);
    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndFillOrdersChanged", {folder.GetString(), "My Shop"}}}), 0);
    OpenOnView(0);
    TickAndRead();
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL1));
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL2));
    EXPECT_EQ(window->GetNoticeCounts().nNewOrders, 7);
    EXPECT_EQ(window->GetNoticeCounts().nChangedOrders, 1);

    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndFillOrdersChanged", {folder.GetString(), "My Shop"}}}), 0);
    TickAndRead();
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL1));
    EXPECT_TRUE(Shown(IDC_ORDERS_COLOUR_LABEL2)) << "changed by another program after the start";
}

// The path of the menu item with the command, as the user reads it: "Menu > Item".
std::string OrderListWndFillMenuPath(CWendleOrdersWnd& window, int command) {
    for (QAction* top : window.GetMenuBar()->actions())
        for (QAction* item : top->menu() ? top->menu()->actions() : QList<QAction*>())
            if (item->data().toInt() == command) {
                QString path = top->text() + " > " + item->text();
                return path.remove('&').toStdString();
            }
    return "";
}

// Each indicator says in red what happened and where the refresh is; a refresh takes the counts
// read so far, so the indicator goes and stays away until its count moves again, and the window's
// own order changes do not count as changes elsewhere.
TEST_F(OrderListWndNoticesTest, AnIndicatorSaysWhatHappenedUntilTheListIsRefreshed) {
    OpenOnView(0);
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL1)) << "nothing to tell at the start";
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL2));
    const std::string refresh = OrderListWndFillMenuPath(*window, ID_ORDERS_REFILL_LIST);
    ASSERT_EQ(refresh, "View > Refresh");
    for (CColourLabel* label : {&window->m_lblColour1, &window->m_lblColour2}) {
        EXPECT_EQ(label->GetTextColour(), RGB(255, 0, 0));
        EXPECT_NE(label->GetWidget()->toolTip().toStdString().find(refresh), std::string::npos);
    }
    auto postNewOrders = [&](const char* count) {
        const std::string notice = std::string("!ORDS!||My Shop") + '\xA7' + count + '\xAC';
        ASSERT_EQ(vqtest::RunChildren({{"OrderListWndFillNewOrders", {folder.GetString(), notice}}}), 0);
    };
    auto refreshList = [&] {
        window->PostCommand(ID_ORDERS_REFILL_LIST);
        vqtest::ProcessPendingEvents();
    };

    postNewOrders("3");
    TickAndRead();
    EXPECT_TRUE(Shown(IDC_ORDERS_COLOUR_LABEL1));
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_COLOUR_LABEL1), ("New orders: " + refresh).c_str());
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL2));
    refreshList();
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL1));
    TickAndRead();
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL1)) << "the count is the one the refresh took";
    postNewOrders("4");
    TickAndRead();
    EXPECT_TRUE(Shown(IDC_ORDERS_COLOUR_LABEL1)) << "more orders since the refresh";

    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndFillOrdersChanged", {folder.GetString(), "My Shop"}}}), 0);
    TickAndRead();
    EXPECT_TRUE(Shown(IDC_ORDERS_COLOUR_LABEL2));
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_COLOUR_LABEL2), ("Orders changed: " + refresh).c_str());
    refreshList();
    TickAndRead();
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL1));
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL2));
    EXPECT_EQ(window->GetNoticeCounts().nNewOrders, 4);
    EXPECT_EQ(window->GetNoticeCounts().nChangedOrders, 1);

    // The window's own changes are not news to it; another program's are, even mixed with its own.
    orders->NotifyOrdersChanged();
    orders->NotifyOrdersChanged();
    TickAndRead();
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL2)) << "only this window's own changes";
    EXPECT_EQ(window->GetNoticeCounts().nChangedOrders, 3);
    orders->NotifyOrdersChanged();
    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndFillOrdersChanged", {folder.GetString(), "My Shop"}}}), 0);
    TickAndRead();
    EXPECT_TRUE(Shown(IDC_ORDERS_COLOUR_LABEL2));
}

// A site no change was counted for yet: the window's own first change (a tracking run, a print)
// is not news to it; another program's change is, also beside the window's own.
TEST_F(OrderListWndNoticesTest, OnAFreshSiteOnlyAnotherProgramsChangeLightsTheNotice) {
    OpenOnView(0);
    TickAndRead();
    ASSERT_EQ(window->GetNoticeCounts().nChangedOrders, -1) << "no count recorded for the site";
    orders->NotifyOrdersChanged();
    TickAndRead();
    EXPECT_FALSE(Shown(IDC_ORDERS_COLOUR_LABEL2)) << "the window's own first change";
    EXPECT_EQ(window->GetNoticeCounts().nChangedOrders, 1);
    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndFillOrdersChanged", {folder.GetString(), "My Shop"}}}), 0);
    TickAndRead();
    EXPECT_TRUE(Shown(IDC_ORDERS_COLOUR_LABEL2)) << "another program's change";
}

TEST_F(OrderListWndNoticesTest, OnAFreshSiteAnotherProgramsChangeBesideTheWindowsOwnLightsTheNotice) {
    OpenOnView(0);
    TickAndRead();
    ASSERT_EQ(window->GetNoticeCounts().nChangedOrders, -1);
    orders->NotifyOrdersChanged();
    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndFillOrdersChanged", {folder.GetString(), "My Shop"}}}), 0);
    TickAndRead();
    EXPECT_TRUE(Shown(IDC_ORDERS_COLOUR_LABEL2));
}

TEST_F(OrderListWndNoticesTest, OnlyMessagesForThisPcAreShownAndNothingWhileAnActionRuns) {
    OpenOnView(0);
    const CString me = GetThisComputerName();
    // The name with its letters' case turned: another PC for an exact comparison.
    std::string turned = me.GetString();
    for (char& c : turned)
        c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                                                          : std::toupper(c));
    const CString otherCase = turned == me.GetString() ? CString("x") + me : CString(turned.c_str());
    ASSERT_EQ(
        vqtest::RunChildren({{"OrderListWndFillPostNotices",
                              {folder.GetString(), "LPMBK",
                               FormatUserMessage("OTHERPC", "FRONTDESK", "Not for you").GetString(), "LPMBK",
                               FormatUserMessage(otherCase, "FRONTDESK", "Wrong case").GetString(), "LPMBK",
                               FormatUserMessage(me, "FRONTDESK", "Parcel <b>collected</b>").GetString()}}}),
        0);
    // Each message opens its own window, closed here without a reply.
    std::vector<std::pair<std::string, std::string>> shown;
    CWnd::SetModalHook([&](CWnd& dialog) {
        shown.emplace_back(dialog.GetWindowText().str(), dialog.GetDlgItemText(IDC_USER_MESSAGE_TEXT).str());
        dialog.EndModalLoop(IDCANCEL);
    });
    g_bOrderUpdateIdle = false;
    TickAndRead();
    EXPECT_TRUE(shown.empty()) << "a running action holds the timer's work";
    g_bOrderUpdateIdle = true;
    TickAndRead();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, "Parcel <b>collected</b>");
    EXPECT_EQ(shown[0].first, FormatUserMessageCaption("FRONTDESK").GetString());
    // Shown once: the message left the file.
    TickAndRead();
    EXPECT_EQ(shown.size(), 1u);
    CWnd::SetModalHook(nullptr);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderListWndNoticesTest, AWindowClosedWhileItsReaderRunsGetsNothingAndTheNextOneDoes) {
    OpenOnView(0);
    ASSERT_EQ(vqtest::RunChildren(
                  {{"OrderListWndFillPostNotices", {folder.GetString(), "LDNBK", "!RVT2!||Run done"}}}),
              0);
    window->StartNoticeReader();
    window->DestroyWindow();
    window.reset();
    vqtest::ProcessPendingEvents();
    // Reading takes nothing out: the next window shows it.
    EXPECT_EQ(vqtest::PeekSchedulerNotices(folder), std::vector<std::string>{"!RVT2!||Run done"});
    OpenOnView(0);
    TickAndRead();
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_INFO_BAR), "Run done");
}

} // namespace
