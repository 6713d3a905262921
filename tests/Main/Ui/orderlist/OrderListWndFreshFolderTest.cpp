// A new installation's order list: the delivered default view has order columns only, so each order
// is one row and the count line counts orders, however many lines the orders have.
#include "OrderListWindowSite.h"

#include "Common/Orders/ListRowData.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs one pass from seeded orders to the open window: the orders are stored, the program folder
// is made fresh, the orders object is loaded and the window opened on it, and then the rows, count
// line, headings and view files are compared.
class OrderListWndFreshFolderTest : public vqtest::OrderListWindowSite {};

TEST_F(OrderListWndFreshFolderTest, TheDefaultViewListsEachOrderOnceAndCountsOrders) {
    KeepFiveOrdersOfThreeLines();
    // Five orders of three lines make 15. With one line per order, a row per line and a row per
    // order would look alike, so the test stops here if the seed is wrong.
    ASSERT_EQ(Value("SELECT COUNT(*) FROM TOrderLine"), "15");
    UseFreshProgramFolder();
    LoadOrdersObject();
    OpenWindow();

    // Sequence numbers are kept in row order, so a row per line would give 1, 1, 1, 2 and fail.
    std::vector<long> listed;
    for (int row = 0; row < window->GetRowCount(); ++row)
        listed.push_back(window->GetRowData(row)->m_nOrderSeq);
    EXPECT_EQ(listed, (std::vector<long>{1, 2, 3, 4, 5}));
    // Searching back from position 0 can match only at the start, so the text after the colon is
    // left open.
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_COUNT).str().rfind(" 5 Orders  :", 0), 0U)
        << window->GetDlgItemText(IDC_ORDERS_COUNT).str();
    std::vector<std::string> headings;
    QTreeWidget* tree = window->m_OrderList.GetTreeWidget();
    for (int c = 0; c < window->m_OrderList.GetColumnCount(); ++c)
        headings.push_back(tree->headerItem()->text(c).toStdString());
    EXPECT_EQ(headings,
              (std::vector<std::string>{"Order No", "Sales No", "Checkout Date", "Sales Source",
                                        "Invoice Name", "Invoice Email", "Delivery Country", "Total Items",
                                        "Grand Total", "Payment Status", "Dispatch Date"}));
    // Opening the window must leave the user's fields file equal to the default views.
    EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini"),
              vqtest::ReadWholeFile(ProgramFolder() + "/VQ_FennickOrderDefaultViews.ini"));
}

} // namespace
