// Finding products from the order line window and the bulk add window offscreen, over a real site
// database: one match fills the line, two open the product manager over the matches, none offers
// every live product; codes with quotes and LIKE's wildcards are searched as they are. On a real
// display, a bad quantity typed into Bulk Add is named and the mended one taken.
#include "Main/Ui/orders/BulkAdd.h"
#include "Main/Ui/orders/OrderItemDlg.h"

#include "Common/Database/DBProductDetails.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Platform/Ui/WinApp.h"
#include "support/ChildProcess.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

class OrderItemFindTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        g_bSuppressAssistantMessages = true;
        Exec("delete from TProductMain");
        Exec("delete from TProductMinor");
        previousRunner = SetProductManagerRunner([this](CDBProductDetails& products, CDBAccess&) {
            std::vector<std::string> skus;
            for (; !products.IsEOF(); products.MoveNext())
                skus.push_back(products.m_sSKU.str());
            managerShown.push_back(skus);
            // The user picks the last product listed.
            products.MoveFirst();
            for (size_t i = 1; i < skus.size(); ++i)
                products.MoveNext();
            return managerAnswer;
        });
    }
    void TearDown() override {
        SetProductManagerRunner(previousRunner);
        CWnd::SetModalHook(nullptr);
        g_bSuppressAssistantMessages = false;
        SiteDatabaseTest::TearDown();
    }
    void Product(long id, const CString& sku, double price, const char* currency = "", long state = 0) {
        Db().ExecuteBound(
            "insert into TProductMain (nID, sSKU, sEAN, bUseStockControl, nCurrentStock, "
            "sComponentID, sComponentQty, sSupplier, nState, dWeight) values (?, ?, '', 0, 0, '', '', '', "
            "?, 0.5)",
            {static_cast<long long>(id), sku.str(), static_cast<long long>(state)});
        Db().ExecuteBound(
            "insert into TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, sTitle, dPrice, "
            "dVATRate, dShipCost, sCurrency) values (?, ?, 0, 0, ?, ?, 20.0, 1.0, ?)",
            {static_cast<long long>(id * 10), static_cast<long long>(id), ("Title " + sku).str(), price,
             std::string(currency)});
    }
    // Runs the line window, typing the code and pressing Find; the texts it shows afterwards.
    COrderItemValues FindInLineWindow(const char* code) {
        COrderItemDlg dialog(true, "$", false, nullptr);
        CWnd::SetModalHook([&](CWnd& window) {
            window.SetDlgItemText(IDC_ITEM_PRODUCT_CODE, code);
            static_cast<QAbstractButton*>(window.GetDlgItem(IDC_ITEM_FIND)->GetWidget())->click();
            static_cast<QAbstractButton*>(window.GetDlgItem(IDCANCEL)->GetWidget())->click();
        });
        dialog.DoModal();
        CWnd::SetModalHook(nullptr);
        return dialog.m_Line;
    }

    ProductManagerRunner previousRunner;
    std::vector<std::vector<std::string>> managerShown;
    INT_PTR managerAnswer = IDOK;
};

TEST_F(OrderItemFindTest, OneMatchFillsTheLineAndTwoOpenTheManagerOverBoth) {
    Product(1, "MUG-RED", 10.0);
    Product(2, "MUG-BLUE", 12.0, "\xE2\x82\xAC");
    Product(3, "CUP", 4.0);
    Product(4, "MUG-OLD", 1.0, "", 1);

    COrderItemValues one = FindInLineWindow("CUP");
    EXPECT_TRUE(managerShown.empty());
    EXPECT_EQ(one.m_sProductCode, "CUP");
    EXPECT_EQ(one.m_sItemDesc, "Title CUP");
    EXPECT_EQ(one.m_sItemPrice, "$4.00");
    EXPECT_EQ(one.m_sItemTax, "$0.80");
    EXPECT_EQ(one.m_sItemCode, "");

    // The deleted product is no match; the manager lists the two live ones.
    COrderItemValues two = FindInLineWindow("mug");
    ASSERT_EQ(managerShown.size(), 1u);
    EXPECT_EQ(managerShown[0].size(), 2u);
    EXPECT_EQ(two.m_sProductCode, managerShown[0].back().c_str());
    EXPECT_EQ(two.m_Currency.GetSymbol(), two.m_sProductCode == "MUG-BLUE" ? "\xE2\x82\xAC" : "$");

    managerAnswer = IDCANCEL;
    boxes.Answer(IDNO);
    COrderItemValues none = FindInLineWindow("MUG");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "No matching products found.\n\nDo you want to create a new product?");
    EXPECT_EQ(none.m_sProductCode, "MUG");
}

TEST_F(OrderItemFindTest, CodesWithQuotesAndWildcardsAreSearchedAsTheyAre) {
    Product(1, "50%_OFF", 5.0);
    Product(2, "50XXOFF", 6.0);
    Product(3, "O'Neil's", 7.0);
    EXPECT_EQ(FindInLineWindow("50%_OFF").m_sItemPrice, "$5.00");
    EXPECT_EQ(FindInLineWindow("O'Neil").m_sItemPrice, "$7.00");
    EXPECT_TRUE(managerShown.empty());
    EXPECT_TRUE(boxes.Shown().empty());

    // No match, then Yes: every live product, here only one, fills the line at once.
    Exec("delete from TProductMain where nID <> 3");
    boxes.Answer(IDYES);
    COrderItemValues offered = FindInLineWindow("nothing like it");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(offered.m_sProductCode, "O'Neil's");
}

TEST_F(OrderItemFindTest, BulkAddHandsBackOnlyTheRowsFilledByFind) {
    Product(1, "MUG-RED", 10.0);
    Product(2, "O'Neil's", 7.0);
    CBulkAddDlg dialog("$", nullptr);
    CWnd::SetModalHook([&](CWnd& window) {
        auto find = [&](int row, const char* code) {
            window.SetDlgItemText(IDC_BULK_CODE0 + row, code);
            static_cast<QAbstractButton*>(window.GetDlgItem(IDC_BULK_FIND0 + row)->GetWidget())->click();
        };
        find(0, "RED");
        find(1, "O'Neil");
        find(2, "NOTHING");
        window.SetDlgItemText(IDC_BULK_CODE3, "TYPED");
        window.SetDlgItemText(IDC_BULK_QTY3, "2");
        window.SetDlgItemText(IDC_BULK_QTY0, "3");
        window.Notify({IDC_BULK_QTY0, EN_KILLFOCUS});
        static_cast<QAbstractButton*>(window.GetDlgItem(IDOK)->GetWidget())->click();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const CBulkAddRows& rows = dialog.m_Rows;
    EXPECT_EQ((std::vector<bool>(rows.m_bRowFilled.begin(), rows.m_bRowFilled.begin() + 4)),
              (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(rows.m_sCode[0], "MUG-RED");
    EXPECT_EQ(rows.m_sLineTotal[0], "$30.00");
    EXPECT_EQ(rows.m_sTax[0], "$6.00");
    EXPECT_EQ(rows.m_sCode[1], "O'Neil's");
    EXPECT_EQ(rows.m_sCode[2], "");
    EXPECT_EQ(rows.m_sCode[3], "TYPED");
}

// The bulk add window alone on a display over the test's site. When it closes, each row it hands
// back is written out as "row <code> <quantity> <price>", then "closed OK" or "closed Cancel".
VQ_CHILD(bulk_add_on_display) {
    int argc = 1;
    char name[] = "bulk-add";
    char* argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    CWinApp application("VQ_FNKD");
    vqtest::ChildSite site;
    InstallUiServices();
    int result = IDCANCEL;
    {
        CBulkAddDlg dialog("$", nullptr);
        result = static_cast<int>(dialog.DoModal());
        const CBulkAddRows& rows = dialog.m_Rows;
        for (size_t row = 0; row < CBulkAddRows::kRows; ++row)
            if (rows.m_bRowFilled[row])
                std::printf("row %s %s %s\n", rows.m_sCode[row].GetString(), rows.m_sQty[row].GetString(),
                            rows.m_sPrice[row].GetString());
    }
    std::printf("closed %s\n", result == IDOK ? "OK" : "Cancel");
    RemoveUiServices();
    return 0;
}

// Typed by keys on a real display: a code, Find, a quantity of -2 and Enter. The window names the
// box in a message, puts the caret back in it, and takes the quantity typed there next.
TEST_F(OrderItemFindTest, OnADisplayBulkAddNamesABadQuantityAndTakesTheMendedOne) {
    if (!vqtest::XDisplay::Available())
        GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
    namespace fs = std::filesystem;
    const fs::path pictures = fs::path(VQ_PROGRAMS_FOLDER).parent_path() / "tests/Main/screenshots/BulkAdd";
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    Product(1, "CUP", 4.0);
    vqtest::XDisplay display(Path("display"));
    ASSERT_EQ(display.Error(), "");
    const pid_t program =
        display.StartProgram({"/proc/self/exe", "--vq-child", "bulk_add_on_display"}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string bulk = display.WaitForWindow("Bulk Add", 60);
    ASSERT_NE(bulk, "") << vqtest::ReadWholeFile(Path("output.txt"));
    auto type = [&](const char* text) {
        EXPECT_EQ(display.Run({"xdotool", "type", "--delay", "40", text}).exitCode, 0) << text;
    };
    // The caret starts in the first row's code box; Tab leads to its Find, then to its quantity.
    ASSERT_TRUE(display.TypeKeys(bulk, "ctrl+a"));
    type("CUP");
    ASSERT_TRUE(display.TypeKeys(bulk, "Tab"));
    ASSERT_TRUE(display.TypeKeys(bulk, "space"));
    ASSERT_TRUE(display.TypeKeys(bulk, "Tab"));
    ASSERT_TRUE(display.TypeKeys(bulk, "ctrl+a"));
    ASSERT_TRUE(display.TypeKeys(bulk, "minus"));
    type("2");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(display.Screenshot((pictures / "1-typed.png").string(), bulk));
    ASSERT_TRUE(display.TypeKeys(bulk, "Return"));
    const std::string said = display.WaitForWindow("VQ_FNKD", 30);
    ASSERT_NE(said, "") << vqtest::ReadWholeFile(Path("output.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(display.Screenshot((pictures / "2-refused.png").string()));
    ASSERT_TRUE(display.TypeKeys(said, "Return"));
    ASSERT_TRUE(display.WaitUntilGone(said, 30));
    EXPECT_TRUE(display.IsRunning(program));
    ASSERT_TRUE(display.TypeKeys(bulk, "ctrl+a"));
    type("3");
    ASSERT_TRUE(display.TypeKeys(bulk, "Return"));
    EXPECT_EQ(display.WaitExit(program, 60), 0) << vqtest::ReadWholeFile(Path("output.txt"));
    EXPECT_EQ(vqtest::ReadWholeFile(Path("output.txt")), "row CUP 3 $4.00\nclosed OK\n");
}

} // namespace
