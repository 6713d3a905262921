// The stock behind the order-list window's commands, offscreen over the real fifty-order site:
// an added order that empties a product offers the product manager on it; deletes,
// undeletes and the purge move each product's stock exactly once, a refund none; a stock change that fails
// leaves the orders and the stock as they were; and the stock settings command covers every
// product.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "OrderListWindowSite.h"

#include "Main/Ui/catalog/CatalogDialogIds.h"
#include "Main/Ui/catalog/OutOfStockProducts.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/Ui/catalog/UpdateProductsDlg.h"
#include "Main/Ui/orderlist/IssueRefundDlg.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/AddOrderWizard.h"
#include "Main/Ui/orders/DetailsCustomerPage.h"
#include "Main/Ui/orders/DetailsOrders.h"
#include "Main/Ui/orders/OrderItemDlg.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/catalog/ProductStockDefaults.h"
#include "Main/import/NativeOrderEntry.h"
#include "Main/import/NativeRefunds.h"
#include "Main/orders/OrderServices.h"
#include "Platform/Ui/WinApp.h"
#include "support/ChildProcess.h"
#include "support/ScreenPictures.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Products 1 CUP (20 in stock), 2 PLATE (5, out of stock at 2) and 3 BOWL (7, no stock control),
// and the seeded orders' lines linked to them:
//   order 3 (paid)    line 1 x CUP
//   order 4 (unpaid)  1 x CUP, 2 x PLATE
//   order 5 (unpaid)  1 x BOWL, 2 x PLATE, 3 x no product
//   order 6 (paid)    1 x CUP
//   order 7 (unpaid)  1 x PLATE
//   order 9 (paid)    1 x CUP
//   order 10 (unpaid) 1 x CUP, then two lines of no product
//   order 12 (paid)   1 x PLATE, 2 x CUP (a refund of it names the first line's product)
class OrderListWndStockTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        // The site's order types stand for channels; here 1 would make every third order a refund.
        Exec("UPDATE TOrder SET nOrderType = NULL");
        // Seeded as an earlier build stored them, before orders kept what stock they took: their
        // stock follows their lines.
        Exec("UPDATE TOrder SET bStockNotRecorded = 1");
        StProduct(1, "CUP", true, 20, 0);
        StProduct(2, "PLATE", true, 5, 2);
        StProduct(3, "BOWL", false, 7, 0);
        const long links[][2] = {{31, 1}, {41, 1}, {42, 2},  {51, 3},  {52, 2}, {61, 1},
                                 {71, 2}, {91, 1}, {101, 1}, {121, 2}, {122, 1}};
        for (const auto& link : links) {
            CString sql;
            sql.Format("UPDATE TOrderLine SET nProductSeq = %ld WHERE nOrderLineSeq = %ld", link[1], link[0]);
            Exec(sql);
        }
        COrderOtherSettings other = orders->GetOtherSettings();
        // As the settings load leaves them with nothing stored.
        other.bDeleteOrdersStockUpdate = true;
        other.bUpdateStockOnPaid = false;
        other.bOtherAutoPurgeOrders = false;
        orders->SetOtherSettings(other);
    }
    void TearDown() override {
        SetOrderEntryService(nullptr);
        SetOrderRefundService(nullptr);
        OrderListWindowSite::TearDown();
    }

    void StProduct(long id, const char* sku, bool stockControl, long stock, long outOfStockLevel) {
        CString sql;
        sql.Format(
            "INSERT INTO TProductMain (nID, sSKU, bUseStockControl, nCurrentStock, nOutOfStockLvl, nState) "
            "VALUES (%ld, '%s', %d, %ld, %ld, 0)",
            id, sku, stockControl ? 1 : 0, stock, outOfStockLevel);
        Exec(sql);
        sql.Format("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, sTitle, nState) "
                   "VALUES (%ld, %ld, 0, 0, '%s', 0)",
                   id * 10, id, sku);
        Exec(sql);
    }
    // The stock of CUP, PLATE and BOWL.
    std::string StStock() {
        return Value("SELECT group_concat(nCurrentStock, ' ') FROM (SELECT nCurrentStock FROM TProductMain "
                     "ORDER BY nID)")
            .GetString();
    }
    std::string StDeleted() {
        return Value(
                   "SELECT group_concat(nOrderSeq, ' ') FROM (SELECT nOrderSeq FROM TOrder WHERE nState = 1 "
                   "ORDER BY nOrderSeq)")
            .GetString();
    }
    int StRowOf(long order) {
        for (int row = 0; row < window->GetRowCount(); ++row)
            if (window->GetRowData(row)->m_nOrderSeq == order)
                return row;
        return -1;
    }
    // The delete button pressed with these orders ticked and the first one's row clicked: a
    // deleted order's row makes it undelete. The question is answered Yes.
    void StDeleteButton(const std::vector<long>& ticked) {
        orders->UntickAllOrders();
        for (long order : ticked) {
            ASSERT_GE(StRowOf(order), 0) << order;
            window->SetRowTicked(StRowOf(order), true);
        }
        orders->GetControls().nClickedItem = StRowOf(ticked.front());
        boxes.Answer(IDYES);
        window->PostCommand(IDC_ORDERS_DELETE);
        vqtest::ProcessPendingEvents();
    }
    // A refund of 6.00 of the order, through the window's refund command; its new order number.
    long StRefund(long order) {
        CWnd::SetModalHook([](CWnd& shown) {
            auto* options = dynamic_cast<CIssueRefundDlg*>(&shown);
            ASSERT_NE(options, nullptr);
            options->SetDlgItemText(IDC_ISSUE_REFUND_AMOUNT, "6");
            vqtest::Click(*options, IDOK);
        });
        orders->GetControls().nClickedItem = StRowOf(order);
        window->PostCommand(ID_ORDERS_ISSUE_REFUND);
        vqtest::ProcessPendingEvents();
        CWnd::SetModalHook(nullptr);
        return atol(Value("SELECT MAX(nOrderSeq) FROM TOrder WHERE nOrderType = 1"));
    }
    void StOption(bool COrderOtherSettings::*option, bool on) {
        COrderOtherSettings other = orders->GetOtherSettings();
        other.*option = on;
        orders->SetOtherSettings(other);
    }
};

TEST_F(OrderListWndStockTest, DeletesUndeletesAndThePurgeMoveEachProductsStockOnceAndRefundsNone) {
    InstallOrderRefunds();
    OpenWindow();
    ASSERT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders);
    long refund = -1;
    struct Step {
        const char* what;
        std::function<void()> run;
        // CUP PLATE BOWL afterwards, and the orders marked deleted.
        const char* stock;
        const char* deleted;
    };
    const Step steps[] = {
        {"as seeded", [] {}, "20 5 7", ""},
        {"deleting puts the lines back",
         [&] {
             StDeleteButton({3, 4});
         },
         "22 7 7", "3 4"},
        {"an order deleted already moves nothing; a product without stock control neither",
         [&] {
             StDeleteButton({5, 4});
         },
         "22 9 7", "3 4 5"},
        {"undeleting takes the lines again", [&] { StDeleteButton({3}); }, "21 9 7", "4 5"},
        {"with the option off nothing moves",
         [&] {
             StOption(&COrderOtherSettings::bDeleteOrdersStockUpdate, false);
             StDeleteButton({6});
             StOption(&COrderOtherSettings::bDeleteOrdersStockUpdate, true);
         },
         "21 9 7", "4 5 6"},
        {"with stock following payment an unpaid order holds none",
         [&] {
             StOption(&COrderOtherSettings::bUpdateStockOnPaid, true);
             StDeleteButton({9, 10});
             StOption(&COrderOtherSettings::bUpdateStockOnPaid, false);
         },
         "22 9 7", "4 5 6 9 10"},
        // Money goes back, not goods: the refund's line names the plate, and the stock stays.
        {"a refund leaves the stock", [&] { refund = StRefund(12); }, "22 9 7", "4 5 6 9 10"},
        {"a second refund too", [&] { StRefund(12); }, "22 9 7", "4 5 6 9 10"},
        {"deleting the refund leaves it", [&] { StDeleteButton({refund}); }, "22 9 7", "4 5 6 9 10 51"},
        {"undeleting the refund too", [&] { StDeleteButton({refund}); }, "22 9 7", "4 5 6 9 10"},
        {"the purge removes the deleted orders and gives nothing back twice",
         [&] {
             StOption(&COrderOtherSettings::bOtherAutoPurgeOrders, true);
             StDeleteButton({7});
         },
         "22 10 7", ""},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(StStock(), step.stock) << step.what;
        EXPECT_EQ(StDeleted(), step.deleted) << step.what;
    }
    EXPECT_EQ(refund, vqtest::kOrderListSiteOrders + 1);
    EXPECT_EQ(
        Value("SELECT group_concat(nProductSeq || ' x' || nQty, ' ') FROM TOrderLine WHERE nOrderSeq > 50"),
        "2 x1 2 x1")
        << "each refund's line still names the first line's product";
    EXPECT_EQ(Value("SELECT group_concat(nOrderSeq, ' ') FROM TOrder WHERE nOrderSeq IN (4, 5, 6, 7, 9, 10)"),
              "");
    EXPECT_EQ(OrderRowCount(), vqtest::kOrderListSiteOrders + 2 - 6);
    // Only the delete questions were asked.
    for (const auto& box : boxes.Shown())
        EXPECT_NE(box.text.find("the selected orders?"), std::string::npos) << box.text;
}

TEST_F(OrderListWndStockTest, AFailedStockChangeRefusesTheWholeDeleteAndSaysSo) {
    // Order 7 deleted (and so due for the purge) before the window opens.
    Exec("UPDATE TOrder SET nState = 1 WHERE nOrderSeq = 7");
    Db().GetDatabase().ExecuteSQLAsIs(
        "CREATE TRIGGER StockTaking BEFORE UPDATE OF nCurrentStock ON TProductMain "
        "WHEN OLD.nID = 2 BEGIN SELECT RAISE(ABORT, 'PLATE is being counted'); END");
    StOption(&COrderOtherSettings::bOtherAutoPurgeOrders, true);
    OpenWindow();
    auto everything = [this] {
        return StStock() + " | " + StDeleted() + " | " + Value("SELECT COUNT(*) FROM TOrder").GetString() +
               " | " + Value("SELECT COUNT(*) FROM TOrderLine").GetString();
    };
    const std::string before = everything();
    ASSERT_EQ(before, "20 5 7 | 7 | 50 | 80");
    struct Attempt {
        const char* what;
        std::vector<long> ticked;
    };
    // CUP's line comes first in both: its change is undone with the rest.
    const Attempt attempts[] = {{"delete and purge", {3, 4}}, {"undelete", {7}}};
    for (const Attempt& attempt : attempts) {
        const size_t shown = boxes.Shown().size();
        StDeleteButton(attempt.ticked);
        EXPECT_EQ(everything(), before) << attempt.what;
        ASSERT_EQ(boxes.Shown().size(), shown + 2) << attempt.what;
        EXPECT_NE(boxes.Shown().back().text.find("PLATE is being counted"), std::string::npos)
            << boxes.Shown().back().text;
        EXPECT_EQ(window->GetRowData(StRowOf(attempt.ticked.front()))->m_nImage,
                  attempt.ticked.size() == 2 ? 0 : 2)
            << attempt.what;
    }
    // Once the count is over the same delete goes through.
    Db().GetDatabase().ExecuteSQLAsIs("DROP TRIGGER StockTaking");
    StDeleteButton({3, 4});
    EXPECT_EQ(everything(), "22 7 7 |  | 47 | 76");
}

TEST_F(OrderListWndStockTest, AnAddedOrderThatEmptiesAProductOffersTheProductManagerOnIt) {
    InstallOrderEntry();
    OpenWindow();
    auto type = [](CWnd& page, int id, const char* text) {
        auto* edit = static_cast<QLineEdit*>(page.GetDlgItem(id)->GetWidget());
        edit->setFocus();
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
    };
    struct Round {
        int answer;
        // The SKUs the product manager listed, when it opened.
        std::vector<std::vector<std::string>> managed;
        const char* stock;
    };
    const Round rounds[] = {{IDYES, {{"PLATE"}}, "19 2 7"}, {IDNO, {}, "18 -1 7"}};
    for (const Round& round : rounds) {
        int lines = 0;
        std::vector<std::vector<std::string>> managed;
        CWnd::SetModalHook([&](CWnd& dialog) {
            if (auto* manager = dynamic_cast<CProductManagerDlg*>(&dialog)) {
                managed.emplace_back();
                for (int item = 0; item < manager->List().GetItemCount(); ++item)
                    managed.back().push_back(manager->List().GetItemText(item, 0).GetString());
                dialog.EndModalLoop(IDCANCEL);
                return;
            }
            if (dynamic_cast<COrderItemDlg*>(&dialog)) {
                // One CUP, then three PLATEs: the plates reach their out-of-stock level.
                const bool plates = lines++ == 1;
                dialog.SetDlgItemText(IDC_ITEM_PRODUCT_CODE, plates ? "PLATE" : "CUP");
                dialog.SetDlgItemText(IDC_ITEM_CODE, plates ? "P-1" : "C-1");
                dialog.SetDlgItemText(IDC_ITEM_DESC, plates ? "Plate" : "Cup");
                dialog.SetDlgItemText(IDC_ITEM_PRICE, "4.00");
                dialog.SetDlgItemText(IDC_ITEM_QTY, plates ? "3" : "1");
                vqtest::Click(dialog, IDOK);
                return;
            }
            auto* wizard = dynamic_cast<CAddOrderWizard*>(&dialog);
            ASSERT_NE(wizard, nullptr);
            type(*wizard->CustomerPage(), IDC_CUST_INV_BUYER_ID, "kim");
            type(*wizard->CustomerPage(), IDC_CUST_INV_NAME, "Kim O'Brien");
            wizard->PressButton(PSBTN_NEXT);
            vqtest::Click(*wizard->OrdersPage(), IDC_DO_ADD_LINE);
            vqtest::Click(*wizard->OrdersPage(), IDC_DO_ADD_LINE);
            wizard->PressButton(PSBTN_NEXT);
            wizard->PressButton(PSBTN_FINISH);
            if (wizard->ContinueModal())
                vqtest::Click(dialog, IDCANCEL);
        });
        const size_t shown = boxes.Shown().size();
        boxes.Answer(round.answer);
        window->PostCommand(ID_ORDERS_ADD_ORDER);
        vqtest::ProcessPendingEvents();
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(lines, 2);
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().back().text,
                  "Some of the products are now out stock.\n\nDo you want to see the out of stock products?");
        EXPECT_EQ(managed, round.managed);
        EXPECT_EQ(StStock(), round.stock);
    }
    EXPECT_EQ(OrderRowCount(), vqtest::kOrderListSiteOrders + 2);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders + 2) << "the list shows the new orders";
}

// Orders > Stock Settings for All Products: with no product list the window names all products,
// and its update changes every product of the site, whatever the list shows or has ticked.
TEST_F(OrderListWndStockTest, TheStockSettingsCommandUpdatesEveryProduct) {
    OpenWindow();
    window->SetRowTicked(0, true);
    CString named;
    bool changed = false;
    CWnd::SetModalHook([&](CWnd& dialog) {
        auto* settings = dynamic_cast<CUpdateProductsDlg*>(&dialog);
        ASSERT_NE(settings, nullptr) << dialog.GetWindowText().str();
        named = dialog.GetDlgItemText(IDC_UPD_COUNT);
        EXPECT_FALSE(dialog.GetDlgItem(IDC_UPD_UPDATE)->IsWindowEnabled());
        dialog.SetDlgItemText(IDC_UPD_REORDER, "8");
        dialog.SetDlgItemText(IDC_UPD_PACK_SIZE, "6");
        vqtest::Click(dialog, IDC_UPD_APPLY_USE_STOCK);
        vqtest::Click(dialog, IDC_UPD_USE_STOCK);
        vqtest::Click(dialog, IDC_UPD_APPLY_REORDER);
        ASSERT_TRUE(dialog.GetDlgItem(IDC_UPD_UPDATE)->IsWindowEnabled());
        vqtest::Click(dialog, IDC_UPD_UPDATE);
        changed = settings->m_bChanged;
        vqtest::Click(dialog, IDOK);
    });
    window->PostCommand(ID_ORDERS_STOCK_SETTINGS);
    vqtest::ProcessPendingEvents();
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(named, "All Products will be updated");
    EXPECT_TRUE(changed);
    ASSERT_EQ(boxes.Shown().size(), 1U);
    EXPECT_EQ(boxes.Shown().front().text, "3 products updated");
    // BOWL had no stock control; every product has it now, with the new reorder level. The pack
    // size was not ticked: unchanged, yet kept as the next default.
    EXPECT_EQ(Value("SELECT group_concat(bUseStockControl || '/' || nReorderStockLvl, ' ') FROM (SELECT "
                    "bUseStockControl, nReorderStockLvl FROM TProductMain ORDER BY nID)")
                  .str(),
              "1/8 1/8 1/8");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TProductMain WHERE nStockPackSize = 6").str(), "0");
    const ProductStockDefaults defaults = ProductStockDefaults::Read();
    EXPECT_EQ(defaults.sReorderLevel, "8");
    EXPECT_EQ(defaults.sStockPackSize, "6");
    EXPECT_EQ(StStock(), "20 5 7");
}

// The question and the product manager as a user meets them: on a real display, over the test's site.
VQ_CHILD(out_of_stock_offer) {
    vqtest::ChildOrderApplication application("out-of-stock-offer");
    InstallUiServices();
    const bool opened = OfferOutOfStockProducts("2", nullptr, "Fennick Order Processing");
    RemoveUiServices();
    return opened ? 0 : 3;
}

TEST_F(OrderListWndStockTest, OnADisplayTheQuestionLeadsToTheManagerOnTheEmptiedProduct) {
    if (!vqtest::XDisplay::Available())
        GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
    namespace fs = std::filesystem;
    const fs::path pictures =
        fs::path(VQ_PROGRAMS_FOLDER).parent_path() / "tests/Main/screenshots/OutOfStock";
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    vqtest::XDisplay display(Path("display"));
    ASSERT_EQ(display.Error(), "");
    const pid_t program =
        display.StartProgram({"/proc/self/exe", "--vq-child", "out_of_stock_offer"}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string question = display.WaitForWindow("Fennick Order Processing", 30);
    ASSERT_NE(question, "") << vqtest::ReadWholeFile(Path("output.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(display.Screenshot((pictures / "1-question.png").string(), question));
    ASSERT_TRUE(display.TypeKeys(question, "Return"));
    const std::string manager = display.WaitForWindow("Product Manager", 30);
    ASSERT_NE(manager, "") << vqtest::ReadWholeFile(Path("output.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(display.Screenshot((pictures / "2-product-manager.png").string(), manager));
    ASSERT_TRUE(display.TypeKeys(manager, "Escape"));
    EXPECT_EQ(display.WaitExit(program, 30), 0) << vqtest::ReadWholeFile(Path("output.txt"));
}

// The order list as a user has it, with the refund command's writer installed.
VQ_CHILD(refund_window) {
    vqtest::ChildOrderApplication application("refund-window");
    g_bBatchCommand = true;
    // The program's message boxes, and the refund command's writer.
    InstallUiServices();
    InstallOrderRefunds();
    CWendleOrdersDlg orders;
    if (!vqtest::PrepareChildOrders(orders))
        return 2;
    CWendleOrdersWnd window(orders);
    window.DoModal();
    SetOrderRefundService(nullptr);
    RemoveUiServices();
    return orders.IsClosing() ? 0 : 3;
}

// Two refunds of order 2002 (paid 23.50) through the list's menu and the refund window on a real
// display: the window offers what is left to refund, the second refund's question says what was paid
// and what went back already, the refunds are numbered apart, and the plate's stock stays.
TEST_F(OrderListWndStockTest, OnADisplayTwoRefundsAreNumberedApartCheckedAgainstWhatIsLeftAndMoveNoStock) {
    if (!vqtest::XDisplay::Available())
        GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
    if (!std::filesystem::exists("/usr/bin/xclip"))
        GTEST_SKIP() << "xclip is not installed (scripts/setup)";
    namespace fs = std::filesystem;
    const fs::path pictures = fs::path(VQ_PROGRAMS_FOLDER).parent_path() / "tests/Main/screenshots/Refunds";
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    // Order 12 alone in the list; its first line is the plate.
    Exec("DELETE FROM TOrderLine WHERE nOrderSeq <> 12");
    Exec("DELETE FROM TOrder WHERE nOrderSeq <> 12");
    Exec("UPDATE TOrder SET sSalesNum = '2002', sInvoiceNumber = 'INV-2002', dGrandTotal = 23.5, "
         "dTotalPaid = 23.5, nPaymentStatus = 10, mNotes = '' WHERE nOrderSeq = 12");
    Exec("UPDATE TProductMain SET nCurrentStock = 94 WHERE nID = 2");

    vqtest::XDisplay display(Path("display"));
    ASSERT_EQ(display.Error(), "");
    const pid_t program =
        display.StartProgram({"/proc/self/exe", "--vq-child", "refund_window"}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string main =
        display.WaitForWindow("^Fennick Order Processing - My Shop$", 90, display.AtLeastWide(600));
    ASSERT_NE(main, "") << vqtest::ReadWholeFile(Path("output.txt"));
    const vqtest::WindowGeometry where = *display.Geometry(main);
    // The list's inside in the template's units (7, 95, 626 by 200 of 640 by 400), less its header;
    // the rows come with a refill after the window maps. The order's row stands at 104.
    const vqtest::WindowGeometry list{where.width * 10 / 640, where.height * 100 / 400,
                                      where.width * 600 / 640, where.height * 190 / 400};
    const std::string listPng = (pictures / "1-order-list.png").string();
    ASSERT_TRUE(vqtest::WaitFor(
        [&] { return display.Screenshot(listPng, main) && vqtest::CountTextLines(listPng, list) >= 1; },
        std::chrono::seconds(90), std::chrono::milliseconds(250)));

    const auto stock = [&] { return Value("SELECT nCurrentStock FROM TProductMain WHERE nID = 2"); };
    struct Step {
        const char* amount;
        const char* offered;
        bool asked;
        const char* refund; // its sales and invoice numbers and total
    };
    const Step steps[] = {
        {"10", "23.50", false, "R2002 RINV-2002 -10.00"},
        {"20", "13.50", true, "R2002-2 RINV-2002-2 -20.00"},
    };
    int picture = 2;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.amount);
        const std::string name = std::string("refund-") + step.amount;
        // The row's menu: a right click on the order, then its last but one entry (the last is the
        // highlight colours).
        display.Run({"xdotool", "mousemove", "--window", main, std::to_string(where.width * 100 / 640),
                     std::to_string(where.height * 104 / 400), "click", "3"});
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        display.Screenshot((pictures / (std::to_string(picture++) + "-" + name + "-menu.png")).string());
        display.Run({"xdotool", "key", "--clearmodifiers", "Up", "Up", "Return"});
        const std::string options = display.WaitForWindow("^Issue Refund$", 60);
        ASSERT_NE(options, "") << vqtest::ReadWholeFile(Path("output.txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(display.Screenshot(
            (pictures / (std::to_string(picture++) + "-" + name + ".png")).string(), options));
        // The amount box has the focus: what it offers, as the clipboard gets it.
        ASSERT_TRUE(display.TypeKeys(options, "ctrl+a"));
        ASSERT_TRUE(display.TypeKeys(options, "ctrl+c"));
        std::string offered;
        vqtest::WaitFor(
            [&] {
                offered = display.Run({"xclip", "-o", "-selection", "clipboard"}).output;
                return offered == step.offered;
            },
            std::chrono::seconds(10), std::chrono::milliseconds(100));
        EXPECT_EQ(offered, step.offered);
        display.Run({"xdotool", "type", "--delay", "50", step.amount});
        ASSERT_TRUE(display.TypeKeys(options, "Return"));
        if (step.asked) {
            const std::string question = display.WaitForWindow("^Fennick Order Processing$", 60);
            ASSERT_NE(question, "") << vqtest::ReadWholeFile(Path("output.txt"));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_TRUE(display.Screenshot(
                (pictures / (std::to_string(picture++) + "-" + name + "-question.png")).string(), question));
            ASSERT_TRUE(display.TypeKeys(question, "alt+y"));
            EXPECT_TRUE(display.WaitUntilGone(question, 30));
        }
        EXPECT_TRUE(display.WaitUntilGone(options, 30));
        CString made;
        made.Format(
            "SELECT sSalesNum || ' ' || sInvoiceNumber || ' ' || printf('%%.2f', dGrandTotal) FROM TOrder "
            "WHERE nOrderType = 1 AND dGrandTotal = -%s",
            step.amount);
        EXPECT_TRUE(vqtest::WaitFor([&] { return !Value(made).IsEmpty(); }, std::chrono::seconds(30)));
        EXPECT_EQ(Value(made).str(), step.refund);
        EXPECT_EQ(stock(), "94") << "money goes back, not goods";
    }
    EXPECT_TRUE(
        display.Screenshot((pictures / (std::to_string(picture++) + "-order-list.png")).string(), main));
    ASSERT_TRUE(display.TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display.WaitExit(program, 60), 0) << vqtest::ReadWholeFile(Path("output.txt"));
    EXPECT_EQ(
        Value("SELECT group_concat(nProductSeq || ' x' || nQty, ' ') FROM TOrderLine WHERE nOrderSeq <> 12"),
        "2 x1 2 x1");
}

} // namespace
