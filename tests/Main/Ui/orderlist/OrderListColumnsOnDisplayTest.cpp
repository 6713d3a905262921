// The order list's default view on a real display (Xvfb), in the style's own font: each column is
// as wide as its caption and its widest value need, the order number with its tick box and row
// mark, a date with its time and a 12-character sales number among them.
#include "OrderListWindowSite.h"

#include "support/ChildProcess.h"
#include "support/ScreenPictures.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The orders the test leaves in "My Shop", each a row of the default view.
constexpr int kColumnRows = 3;

} // namespace

// The window shown as the program shows it; once its rows are in, each column's caption, the
// width its caption and its widest cell need (as the list's style lays them out) and its width go
// to the file, one line a column.
VQ_CHILD(order_list_default_columns) {
    const std::string out = args.at(0);
    vqtest::ChildOrderApplication application("order-list-columns");
    g_bBatchCommand = true;
    CWendleOrdersDlg orders;
    if (!vqtest::PrepareChildOrders(orders))
        return 2;
    CWendleOrdersWnd window(orders);
    QTimer measure;
    measure.setInterval(200);
    QObject::connect(&measure, &QTimer::timeout, [&] {
        QTreeWidget* tree = window.m_OrderList.GetTreeWidget();
        if (!tree || !tree->isVisible() || tree->topLevelItemCount() < kColumnRows)
            return;
        measure.stop();
        std::ostringstream lines;
        QHeaderView* header = tree->header();
        for (int column = 0; column < tree->columnCount(); ++column)
            lines << tree->headerItem()->text(column).toStdString() << '\t' << header->sectionSizeHint(column)
                  << '\t' << static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column) << '\t'
                  << tree->columnWidth(column) << '\n';
        std::ofstream(out + ".part") << lines.str();
        std::filesystem::rename(out + ".part", out);
    });
    measure.start();
    window.DoModal();
    return orders.IsClosing() ? 0 : 3;
}

namespace {

class OrderListColumnsOnDisplayTest : public vqtest::OrderListWindowSite {};

TEST_F(OrderListColumnsOnDisplayTest, EachDefaultColumnIsAsWideAsItsCaptionAndWidestValue) {
    if (!vqtest::XDisplay::Available())
        GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
    namespace fs = std::filesystem;
    const fs::path pictures = vqtest::FreshPicturesFolder(
        (fs::path(VQ_PROGRAMS_FOLDER).parent_path() / "tests/Main/screenshots").string(),
        "OrderListColumnsOnDisplay");
    UseFreshProgramFolder();
    // The widest of each column: six-digit order numbers beside a tick box and a row mark (the
    // shipped and deleted marks are as wide), a 12-character sales number, dates with their times, the
    // longest payment status.
    Exec("DELETE FROM TOrderLine WHERE nOrderSeq > 3");
    Exec("DELETE FROM TOrder WHERE nOrderSeq > 3");
    Exec("UPDATE TOrderLine SET nOrderSeq = nOrderSeq + 888885");
    Exec("UPDATE TOrder SET nOrderSeq = nOrderSeq + 888885");
    Exec("UPDATE TOrder SET sSalesNum = 'WEB-' || (20261225 + nOrderSeq - 888888), "
         "sCheckoutDate = '2026/05/28 23:58', sDispatchDate = '2026/05/28 23:58', nPaymentStatus = 10, "
         "sSalesSource = 'Amazon Marketplace', nTotalItems = 1000, dGrandTotal = 99999.99");
    Exec("UPDATE TOrder SET nShippedStatus = 1 WHERE nOrderSeq = 888887");
    Exec("UPDATE TCustomer SET sName = 'Ann O''Hara', sEmail = 'ann.ohara@example.com', "
         "sCountry = 'United Kingdom'");

    vqtest::XDisplay display(Path("display"));
    ASSERT_EQ(display.Error(), "");
    const std::string measured = Path("columns.txt");
    const pid_t program = display.StartProgram(
        {"/proc/self/exe", "--vq-child", "order_list_default_columns", measured}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main =
        display.WaitForWindow("^Fennick Order Processing - My Shop$", 90, display.AtLeastWide(600));
    ASSERT_NE(main, "") << vqtest::ReadWholeFile(Path("output.txt"));
    ASSERT_TRUE(vqtest::WaitFor([&] { return fs::exists(measured); }, std::chrono::seconds(90)))
        << vqtest::ReadWholeFile(Path("output.txt"));
    EXPECT_TRUE(display.Screenshot((pictures / "default-view.png").string(), main));
    ASSERT_TRUE(display.TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display.WaitExit(program, 60), 0) << vqtest::ReadWholeFile(Path("output.txt"));

    std::istringstream lines(vqtest::ReadWholeFile(measured));
    std::vector<std::string> captions;
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line);
        std::istringstream fields(line);
        std::string caption;
        int captionNeeds = 0, valuesNeed = 0, width = 0;
        std::getline(fields, caption, '\t');
        fields >> captionNeeds >> valuesNeed >> width;
        captions.push_back(caption);
        EXPECT_GE(width, captionNeeds) << caption << "'s caption is cut";
        EXPECT_GE(width, valuesNeed) << caption << "'s widest value is cut";
    }
    const std::vector<std::string> expected = {
        "Order No",         "Sales No",    "Checkout Date", "Sales Source",   "Invoice Name", "Invoice Email",
        "Delivery Country", "Total Items", "Grand Total",   "Payment Status", "Dispatch Date"};
    EXPECT_EQ(captions, expected);
}

} // namespace
