// Which ticks a refill of the order list keeps, over a real site: the refills the user did not
// ask to untick (an order's details saved, View > Refresh, a find) keep every ticked order ticked
// and "Tick all" saying what the count line says; a find with "UntickOnSearch" and a change to a
// view of lines with "DisplayOnlyIncludeSelectedLines" untick on purpose.
#include "OrderListWindowSite.h"

#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/DetailsMemoPage.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrdersDialogIds.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

class OrderListWndTicksTest : public vqtest::OrderListWindowSite {
protected:
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        OrderListWindowSite::TearDown();
    }

    int RowOf(long order) const {
        for (int row = 0; row < window->GetRowCount(); ++row)
            if (window->GetRowData(row)->m_nOrderSeq == order)
                return row;
        return -1;
    }
    // Ticks the orders' rows one by one, as clicks on their boxes do.
    void Tick(const std::set<long>& ticked) {
        for (long order : ticked) {
            const int row = RowOf(order);
            ASSERT_GE(row, 0) << order;
            window->SetRowTicked(row, true);
        }
        window->OnUpdateOrderCount();
    }
    std::set<long> TickedOrders() const {
        std::set<long> ticked;
        for (int row = 0; row < window->GetRowCount(); ++row)
            if (window->IsRowTicked(row))
                ticked.insert(window->GetRowData(row)->m_nOrderSeq);
        return ticked;
    }
    // The memo of the order changed in its details sheet and saved with OK, as the user does from
    // a double click on its row.
    void SaveDetails(long order) {
        bool saved = false;
        CWnd::SetModalHook([&](CWnd& dialog) {
            auto* sheet = dynamic_cast<COrderDetailsSheet*>(&dialog);
            ASSERT_NE(sheet, nullptr) << dialog.GetWindowText().str();
            sheet->SetActivePage(CDetailsMemoPage::kPageIndex);
            auto* memo = dynamic_cast<CDetailsMemoPage*>(sheet->GetActivePage());
            ASSERT_NE(memo, nullptr);
            vqtest::Click(*memo, IDC_ORDER_DETAILS_CHANGE);
            static_cast<QPlainTextEdit*>(memo->GetDlgItem(IDC_MEMO_TEXT)->GetWidget())
                ->insertPlainText("Rang the buyer");
            vqtest::Click(dialog, IDOK);
            saved = true;
        });
        DoubleClick(RowOf(order));
        CWnd::SetModalHook(nullptr);
        vqtest::ProcessPendingEvents();
        EXPECT_TRUE(saved);
    }
    void Find(const char* text) {
        window->SetDlgItemText(IDC_ORDERS_FIND_TEXT, text);
        vqtest::Click(*window, IDC_ORDERS_FIND);
        vqtest::ProcessPendingEvents();
    }
    void UntickOnSearch(bool on) {
        COrderListSettings settings = orders->GetListSettings();
        settings.bUntickOnSearch = on;
        orders->SetListSettings(settings);
    }
    void SwitchToLinesView() {
        window->m_cbView.SetCurSel(1);
        window->OnViewChange();
        vqtest::ProcessPendingEvents();
    }
};

TEST_F(OrderListWndTicksTest, ARefillKeepsTheTicksUnlessItsCommandUnticksOnPurpose) {
    const std::set<long> some = {2, 5, 7};
    std::set<long> all;
    for (long n = 1; n <= vqtest::kOrderListSiteOrders; ++n)
        all.insert(n);
    struct Case {
        const char* name;
        bool tickAll; // else the orders of `some`, one by one
        bool untickOnSearch;
        bool onlySelectedLines;
        std::function<void()> refill;
        std::set<long> ticked;
        int tickedRows;
    };
    const auto details = [this] { SaveDetails(5); };
    const auto refresh = [this] {
        window->PostCommand(ID_ORDERS_REFILL_LIST);
        vqtest::ProcessPendingEvents();
    };
    const auto find = [this] { Find("Buyer 9"); };
    const auto lines = [this] { SwitchToLinesView(); };
    const Case cases[] = {
        {"details saved", false, false, false, details, some, 3},
        {"details saved after Tick all", true, false, false, details, all, 50},
        {"View > Refresh", false, false, false, refresh, some, 3},
        {"View > Refresh after Tick all", true, false, false, refresh, all, 50},
        {"find", false, false, false, find, {2, 5, 7, 9}, 4},
        {"find with UntickOnSearch", false, true, false, find, {9}, 1},
        {"find with UntickOnSearch after Tick all", true, true, false, find, {9}, 1},
        // Orders 2 and 7 have a line each, order 5 three.
        {"a view of lines", false, false, false, lines, some, 5},
        {"a view of lines showing only the ticked lines", false, false, true, lines, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UntickOnSearch(c.untickOnSearch);
        vqtest::ChangeDocumentOptions(*orders, [&](COrderDocumentOptions& documents) {
            documents.bDisplayOnlyIncludeSelectedLines = c.onlySelectedLines;
        });
        OpenWindowOnOrdersView();
        if (c.tickAll)
            vqtest::Click(*window, IDC_ORDERS_TICK_ALL);
        else
            Tick(some);
        EXPECT_EQ(window->IsDlgButtonChecked(IDC_ORDERS_TICK_ALL) != 0, c.tickAll);

        c.refill();
        EXPECT_EQ(TickedOrders(), c.ticked);
        EXPECT_EQ(orders->GetOrderList().GetCheckedCount(), c.tickedRows);
        const std::string count = window->GetDlgItemText(IDC_ORDERS_COUNT).str();
        EXPECT_NE(count.find(": " + std::to_string(c.tickedRows) + " selected"), std::string::npos) << count;
        // "Tick all" is on exactly when the count line has every row ticked.
        const bool everyRow = c.tickedRows == window->GetRowCount();
        EXPECT_EQ(window->IsDlgButtonChecked(IDC_ORDERS_TICK_ALL) != 0, everyRow);
        window->TakeDialogData();
        EXPECT_EQ(orders->GetControls().bTickAll != 0, everyRow);

        window->DestroyWindow();
        window.reset();
    }
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

} // namespace
