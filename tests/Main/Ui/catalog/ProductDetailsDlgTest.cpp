// The product window and its seven pages offscreen over a real site database with products on
// platforms 0, 1 and 2, components and suppliers: it opens with the row of its platform, saves
// that row (a copy as a new product), pages never shown save what they loaded, and the settings
// the pages keep are written only by pages that were shown.
#include "Main/Ui/catalog/ProductDetailsDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/BaseWinApp.h"
#include "Main/Ui/catalog/CatalogDialogIds.h"
#include "Main/Ui/catalog/OurPages.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/Ui/catalog/PropertyNameDlg.h"
#include "Main/Ui/catalog/SelectCustomerDlg.h"
#include "Main/catalog/ProductStockDefaults.h"
#include "ModalScript.h"
#include "Platform/Ui/UiDisplay.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using vqtest::Click;

// Plays a user at the product window and checks rows, settings and messages afterwards. Show
// queues a step for the window and calls ShowProductDetails, which returns once the step has
// closed it; inside the step, Page activates a page before its controls are used. A window opened
// from a page needs its own step before the click, and a question box its answer. Two tests also
// build COurPages alone, to load or save without showing a page. The SKU below holds a quote and
// both LIKE wildcards, to be matched as plain characters.
constexpr char kPdHostileSku[] = "A'B%_x";

std::string PdText(const CString& text) {
    return text.GetString();
}

class ProductDetailsDlgTest : public vqtest::SiteDatabaseTest {
protected:
    // The order matters: the database is there before rows go in, and the Qt application exists
    // before a widget is made. The script is created here because its constructor installs the
    // modal hook.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        RequestOffscreenDisplay(true);
        script.emplace();
        // Widget: components 7 (twice) and 9 (no quantity), a platform 0 and a platform 2 row.
        Exec("insert into TProductMain (nID, sSKU, sEAN, nState, sComponentID, sComponentQty, "
             "bComponentsOnOrder, "
             "sSupplier, bUseStockControl, nCurrentStock, nReorderStockLvl, nOutOfStockLvl, nSellPackSize, "
             "nStockPackSize, bUseStockDays, nStockCalcMode, nReorderDays, nLeadTimeDays, nStockCalcDays, "
             "nMinimumLevel, bAddLeadTime, dCostPrice, sAmazon_mp, sNotes) values (5, 'WIDGET', 'E5', 0, "
             "'[7][9]', "
             "'[2]', 1, 'SUP1', 1, 20, 50, 5, 1, 1, 1, 2, 30, 10, 90, 3, 0, 4.5, 'AMZ5', 'fragile')");
        // Net price 10 and shipping 2.5 at 20 percent show as 12.00 and 3.00 with tax, which the
        // price test relies on.
        Minor(1, 5, 0, "Widget", 10, 2.5, 20);
        Minor(2, 5, 2, "Widget on Amazon", 9.99, 0, 17.5);
        // Minor has no arguments for these columns, so they are set once row 1 exists.
        Exec("update TProductMinor set dOriginalPrice = 12.5, sCustVal1 = 'red', sBrand = 'Acme' where "
             "nSubID = 1");
        // Bolt has rows on platforms 1 and 0; Nut only on 0; a deleted product with a hostile SKU.
        Exec("insert into TProductMain (nID, sSKU, nState) values (7, 'BOLT', 0)");
        // Bolt's platform 1 row comes first on purpose: a lookup that took the first row instead
        // of the default platform's would show "Bolt on eBay".
        Minor(3, 7, 1, "Bolt on eBay", 1, 0, 20);
        Minor(4, 7, 0, "Bolt", 1, 0, 20);
        Exec("insert into TProductMain (nID, sSKU, nState) values (9, 'NUT', 0)");
        Minor(5, 9, 0, "Nut", 1, 0, 20);
        Exec("insert into TProductMain (nID, sSKU, nState) values (11, 'A''B%_x', 1)");
        Minor(6, 11, 0, "Odd", 1, 0, 20);
        Exec("insert into TProductMain (nID, sSKU, nState) values (12, 'AXBYx', 0)");
        Minor(7, 12, 0, "Lookalike", 1, 0, 20);
        Supplier(1, "SUP1", 0);
        Supplier(2, "SUP2", 0);
        Supplier(3, "O'Brien", 0);
        // State 1 takes this supplier out of the live ones, which leaves three for the searches.
        Supplier(4, "GONE", 1);
    }
    void TearDown() override {
        // Destroying the script removes the modal hook and fails the test if a queued window did
        // not open, so it goes before the display and database are taken down.
        script.reset();
        RequestOffscreenDisplay(false);
        // Widgets released with deleteLater wait for an event loop, which a test does not run at
        // this point. Delivering the events here destroys them while the database still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }
    void Minor(long sub, long id, long platform, const char* title, double price, double ship, double vat) {
        CString sql;
        // The title goes into the statement as it is, so it must not contain a quote. Amounts are
        // written with two decimals.
        sql.Format(
            "insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle, dPrice, dShipCost, dVATRate, "
            "nSiteStock, nState) values (%ld, %ld, %ld, '%s', %.2f, %.2f, %.2f, 0, 0)",
            sub, id, platform, title, price, ship, vat);
        Exec(sql);
    }
    void Supplier(long id, const char* buyerId, long state) {
        CString quoted = buyerId;
        // A quote inside an SQL text is doubled, so O'Brien is written as O''Brien and stored with
        // one quote.
        quoted.Replace("'", "''");
        CString sql;
        sql.Format(
            "insert into TCustomer (ID, nCustSeq, nType, nState, sBuyerID) values (%ld, %ld, 2, %ld, '%s')",
            id, id, state, static_cast<const char*>(quoted));
        Exec(sql);
    }

    template <class Window> void Expect(std::function<void(Window&)> step) { script->Expect<Window>(step); }
    // The product window; body runs with it open and ends it.
    bool Show(long id, int platform, bool askCopyBack, bool asCopy,
              std::function<void(CProductDetailsDlg&)> body) {
        // The step has to be queued first, because the call below does not return until the window
        // is closed, and body must close it. The result is not simply whether the product was
        // saved: a save followed by No to the copy-back question gives false.
        Expect<CProductDetailsDlg>(body);
        return ShowProductDetails(id, platform, &Db(), askCopyBack, asCopy);
    }
    static CPropertyPage& Page(CProductDetailsDlg& window, int index) {
        // Activating comes first because a page counts as shown, with controls to work on, from
        // then on; tests that want a page left unshown must not ask for it here.
        window.Pages().SetActivePage(index);
        return *window.Pages().GetPage(index);
    }
    static void Type(CWnd& window, int id, const char* text) { window.SetDlgItemText(id, text); }
    static std::string Shown(CWnd& window, int id) { return PdText(window.GetDlgItemText(id)); }
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->GetWidget()->isEnabled(); }

    std::string Row(const char* columns, const char* where) {
        // Columns are joined with || by the callers, and in SQL one NULL makes the whole text
        // NULL. A comparison that passes therefore also shows that the empty columns hold empty
        // text.
        return PdText(Value(CString("select ") + columns +
                            " from TProductMain inner join TProductMinor on "
                            "TProductMain.nID = TProductMinor.nID where " +
                            where));
    }
    std::string Setting(const char* name, const char* def = "missing") {
        return PdText(CRegistryKey().ReadString(RegKeyOrderProcessing, kProductDetailsKey, name, def));
    }
    long LongSetting(const char* name) {
        // The default -7 is neither a page number nor a flag, so it stands for a value not stored.
        return CRegistryKey().ReadLong(RegKeyOrderProcessing, kProductDetailsKey, name, -7);
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }
    std::string Counts() {
        // Products, then platform rows: 5/7 after SetUp. A new product with one row makes it 6/8.
        return PdText(Value(
            "select (select count(*) from TProductMain) || '/' || (select count(*) from TProductMinor)"));
    }

    // Optional, so that SetUp and TearDown decide when the modal hook is installed and removed.
    std::optional<vqtest::ModalScript> script;
};

TEST_F(ProductDetailsDlgTest, CancelSavesNothingAndTheWindowStartsOnTheComponentsPage) {
    const std::string before = Row("sTitle || dPrice || sComponentID", "nSubID = 1");
    EXPECT_FALSE(Show(5, 0, false, false, [&](CProductDetailsDlg& window) {
        // With no start page stored the window opens on page 3. The stored value is still absent
        // after Cancel.
        EXPECT_EQ(window.Pages().GetActiveIndex(), 3);
        EXPECT_TRUE(window.IsDlgButtonChecked(IDC_PRODDLG_PLATFORM0));
        Type(Page(window, 0), IDC_PRODMAIN_TITLE, "Changed");
        Click(window, IDCANCEL);
    }));
    EXPECT_EQ(Row("sTitle || dPrice || sComponentID", "nSubID = 1"), before);
    EXPECT_EQ(LongSetting("ProductStartPage"), -7);
}

TEST_F(ProductDetailsDlgTest, ANewProductOpensOnItsMainPageWhateverPageWasUsedLast) {
    // Page 4 is stored, yet id -1, a new product, opens on page 0. Cancel leaves the value alone,
    // so the existing product opened next still starts on 4.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, kProductDetailsKey, "ProductStartPage", 4);
    EXPECT_FALSE(Show(-1, 0, false, false, [&](CProductDetailsDlg& window) {
        EXPECT_EQ(window.Pages().GetActiveIndex(), 0);
        Click(window, IDCANCEL);
    }));
    EXPECT_FALSE(Show(5, 0, false, false, [&](CProductDetailsDlg& window) {
        EXPECT_EQ(window.Pages().GetActiveIndex(), 4);
        Click(window, IDCANCEL);
    }));
}

TEST_F(ProductDetailsDlgTest, EditingAPlatformRowSavesThatRowAndRemembersTheLastPage) {
    CRegistryKey().WriteLong(RegKeyOrderProcessing, kProductDetailsKey, "ProductStartPage", 0);
    // The answer is set before the window opens, because OK raises the question before the step
    // returns.
    boxes.Answer(IDNO);
    EXPECT_FALSE(Show(5, 2, true, false, [&](CProductDetailsDlg& window) {
        EXPECT_TRUE(window.IsDlgButtonChecked(IDC_PRODDLG_PLATFORM2));
        CWnd& main = Page(window, 0);
        EXPECT_EQ(Shown(main, IDC_PRODMAIN_TITLE), "Widget on Amazon");
        Type(main, IDC_PRODMAIN_TITLE, "Amazon title");
        CWnd& skus = Page(window, 1);
        // The code boxes have consecutive ids: offset 1 holds the sAmazon_mp value and offset 4 is
        // saved to sEbay.
        EXPECT_EQ(Shown(skus, IDC_PRODSKU_CODE_FIRST + 1), "AMZ5");
        Type(skus, IDC_PRODSKU_CODE_FIRST + 4, "EB5");
        // Shown just to be the last active page when OK is pressed, which is the page number
        // stored.
        Page(window, 4);
        Click(window, IDOK);
    }));
    // Saved all the same; only the answer to the copy-back question was No.
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Do you want to copy any changes back to the order item?"});
    EXPECT_EQ(Row("sTitle", "nSubID = 2"), "Amazon title");
    // The title belongs to the platform row, so the platform 0 row keeps its own.
    EXPECT_EQ(Row("sTitle", "nSubID = 1"), "Widget");
    // The components page was not shown, but its loaded values are saved. The seed has two
    // components and one quantity, [2]; the missing one is written as 1, which gives [2][1].
    EXPECT_EQ(Row("sEbay || '|' || sAmazon_mp || '|' || sNotes || '|' || sComponentID || sComponentQty",
                  "nSubID = 2"),
              "EB5|AMZ5|fragile|[7][9][2][1]");
    EXPECT_EQ(Counts(), "5/7");
    EXPECT_EQ(LongSetting("ProductStartPage"), 4);

    boxes.Answer(IDYES);
    EXPECT_TRUE(Show(5, 0, true, false, [&](CProductDetailsDlg& window) { Click(window, IDOK); }));
}

TEST_F(ProductDetailsDlgTest, ACopyIsANewProductAndTheSourceStays) {
    const std::string source = Row("sSKU || sTitle || dPrice || sComponentID || nCurrentStock", "nSubID = 1");
    EXPECT_TRUE(Show(5, 0, false, true, [&](CProductDetailsDlg& window) {
        Type(Page(window, 0), IDC_PRODMAIN_TITLE, "Widget copy");
        Click(window, IDOK);
    }));
    EXPECT_EQ(Row("sSKU || sTitle || dPrice || sComponentID || nCurrentStock", "nSubID = 1"), source);
    // The highest seeded id is 12, so the copy gets 13. It keeps the SKU of its source without
    // being merged into it.
    EXPECT_EQ(Row("sSKU || '|' || sTitle || '|' || nSellingPlatform || '|' || sComponentID || sComponentQty",
                  "TProductMain.nID = 13"),
              "WIDGET|Widget copy|0|[7][9][2][1]");
    // One product and one platform row more: the source's platform 2 row is not copied along.
    EXPECT_EQ(Counts(), "6/8");
}

TEST_F(ProductDetailsDlgTest, ANewProductStartsFromTheDefaultsAndPagesNeverShownWriteNoSettings) {
    CRegistryKey key;
    key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, "UseVATRate", "17.5");
    key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, "StockReorderLevel", "40");
    key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, "StockSellPackSize", "6");
    {
        // The pages without their window: each saves what its constructor loaded.
        COurPages pages("Options", -1, 0, &Db(), nullptr, 3);
        pages.m_mainPage.m_strSKU = "NEW1";
        // SaveProduct returns the id of the product it wrote, here the first free one after 12.
        EXPECT_EQ(pages.SaveProduct(false), 13);
    }
    // Rate, reorder level and pack size come from the three settings above; currency, components
    // and the first custom value are empty, hence the adjoining bars.
    EXPECT_EQ(Row("sSKU || '|' || dVATRate || '|' || sCurrency || '|' || nReorderStockLvl || '|' || "
                  "nSellPackSize || "
                  "'|' || sComponentID || '|' || sCustVal1",
                  "TProductMain.nID = 13"),
              "NEW1|17.5||40|6||");
    // These two settings belong to pages that were not shown, so the save leaves them absent.
    EXPECT_EQ(Setting("UseVATInclusivePrices"), "missing");
    EXPECT_EQ(Setting("StockUseDays"), "missing");
    // The custom value names are written by every save, shown or not.
    EXPECT_EQ(Setting("CustomName0"), "Custom Value 1:");
    EXPECT_EQ(Setting("CustomName19"), "Custom Value 20:");

    // A second new product with the same SKU updates the first.
    COurPages again("Options", -1, 0, &Db(), nullptr, 3);
    again.m_mainPage.m_strSKU = "NEW1";
    again.m_mainPage.m_strTitle = "Second";
    // The id is 13 again although the pages were built for a new product: the SKU decides, and the
    // counts show no added row.
    EXPECT_EQ(again.SaveProduct(false), 13);
    EXPECT_EQ(Row("sTitle", "TProductMain.nID = 13"), "Second");
    EXPECT_EQ(Counts(), "6/8");
}

TEST_F(ProductDetailsDlgTest, PricesShowWithTaxAndAreStoredWithout) {
    CRegistryKey().WriteBool(RegKeyOrderProcessing, kProductDetailsKey, "UseVATInclusivePrices", true);
    EXPECT_TRUE(Show(5, 0, false, false, [&](CProductDetailsDlg& window) {
        CWnd& main = Page(window, 0);
        EXPECT_EQ(Shown(main, IDC_PRODMAIN_PRICE), "12.00");
        EXPECT_EQ(Shown(main, IDC_PRODMAIN_PNP), "3.00");
        EXPECT_EQ(Shown(main, IDC_PRODMAIN_PRICE_LABEL), "Pri&ce including Tax");
        Type(main, IDC_PRODMAIN_VATRATE, "5");
        // The prices are worked out again when the rate box loses the focus. Setting the text does
        // not do that, so the notification is sent by hand.
        main.Notify({IDC_PRODMAIN_VATRATE, EN_KILLFOCUS});
        // The net price is what stays fixed: 10 times 1.05 is 10.50, not 12.00 carried over.
        EXPECT_EQ(Shown(main, IDC_PRODMAIN_PRICE), "10.50");
        // -100 would divide by zero on the way back: refused, the rate as it was.
        Type(main, IDC_PRODMAIN_VATRATE, "-100");
        main.Notify({IDC_PRODMAIN_VATRATE, EN_KILLFOCUS});
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"A VAT rate of -100 can not be used"});
        EXPECT_EQ(Shown(main, IDC_PRODMAIN_VATRATE), "5");
        EXPECT_EQ(Shown(main, IDC_PRODMAIN_PRICE), "10.50");
        Click(main, IDC_PRODMAIN_TAX_INCLUSIVE);
        EXPECT_EQ(Shown(main, IDC_PRODMAIN_PRICE), "10.00");
        EXPECT_EQ(Shown(main, IDC_PRODMAIN_PRICE_LABEL), "Pri&ce:");
        // In a label && shows one ampersand and a single & marks the shortcut letter, so this
        // reads P&P with the last P as the shortcut.
        EXPECT_EQ(Shown(main, IDC_PRODMAIN_PNP_LABEL), "P&&&P");
        // Ticked again so that OK saves from prices with tax: 10.50 / 1.05 is stored as 10, and
        // the setting remains 1.
        Click(main, IDC_PRODMAIN_TAX_INCLUSIVE);
        Click(window, IDOK);
    }));
    EXPECT_EQ(Row("dPrice || '|' || dShipCost || '|' || dVATRate", "nSubID = 1"), "10.0|2.5|5.0");
    EXPECT_EQ(Setting("UseVATRate"), "5");
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, kProductDetailsKey, "UseVATInclusivePrices", -7),
              1);

    // 9.99 at 17.5 shows 11.74 and, saved unchanged, stays 9.99.
    EXPECT_TRUE(Show(5, 2, false, false, [&](CProductDetailsDlg& window) {
        // 9.99 times 1.175 is 11.73825, shown as 11.74. Dividing the rounded figure gives about
        // 9.9915, so storing that result would fail the check below.
        EXPECT_EQ(Shown(Page(window, 0), IDC_PRODMAIN_PRICE), "11.74");
        Click(window, IDOK);
    }));
    EXPECT_EQ(Row("dPrice", "nSubID = 2"), "9.99");
}

TEST_F(ProductDetailsDlgTest, TheStockPageFollowsItsOptionsAndItsValuesBecomeTheNextDefaults) {
    EXPECT_TRUE(Show(5, 0, false, false, [&](CProductDetailsDlg& window) {
        CPropertyPage& stock = Page(window, 2);
        EXPECT_EQ(Shown(stock, IDC_PRODSTOCK_REORDER), "50");
        EXPECT_FALSE(Enabled(stock, IDC_PRODSTOCK_SITE_STOCK));
        // Mode 2: neither the calculation days nor the lead time box.
        EXPECT_TRUE(Enabled(stock, IDC_PRODSTOCK_REORDER_DAYS));
        EXPECT_FALSE(Enabled(stock, IDC_PRODSTOCK_CALC_DAYS));
        EXPECT_FALSE(Enabled(stock, IDC_PRODSTOCK_ADD_LEAD));
        Click(stock, IDC_PRODSTOCK_MODE1);
        EXPECT_TRUE(Enabled(stock, IDC_PRODSTOCK_CALC_DAYS));
        Click(stock, IDC_PRODSTOCK_MODE0);
        EXPECT_TRUE(Enabled(stock, IDC_PRODSTOCK_ADD_LEAD));
        // Turning stock control off disables the stock level and the recalculation but not the
        // cost price; the second click turns it on for the steps that follow.
        Click(stock, IDC_PRODSTOCK_USE_STOCK);
        EXPECT_FALSE(Enabled(stock, IDC_PRODSTOCK_CURRENT));
        EXPECT_FALSE(Enabled(stock, IDC_PRODSTOCK_RECALC));
        EXPECT_TRUE(Enabled(stock, IDC_PRODSTOCK_COST));
        Click(stock, IDC_PRODSTOCK_USE_STOCK);
        // No sales: the minimum level, and an out-of-stock level above it comes down to it.
        Type(stock, IDC_PRODSTOCK_MINIMUM, "4");
        Type(stock, IDC_PRODSTOCK_OUT_OF_STOCK, "9");
        Click(stock, IDC_PRODSTOCK_RECALC);
        EXPECT_EQ(Shown(stock, IDC_PRODSTOCK_REORDER), "4");
        EXPECT_EQ(Shown(stock, IDC_PRODSTOCK_OUT_OF_STOCK), "4");
        // 2 is already below the minimum of 4, so the recalculation leaves it. Above, 9 was
        // brought down to 4.
        Type(stock, IDC_PRODSTOCK_OUT_OF_STOCK, "2");
        Click(stock, IDC_PRODSTOCK_RECALC);
        EXPECT_EQ(Shown(stock, IDC_PRODSTOCK_OUT_OF_STOCK), "2");
        // Typed after the last recalculation, which would otherwise put the minimum level back in
        // its place.
        Type(stock, IDC_PRODSTOCK_REORDER, "50");
        Type(stock, IDC_PRODSTOCK_SELL_PACK, "3");
        Click(window, IDOK);
    }));
    // Assistant messages are noted and closed by the script without a queued step.
    EXPECT_EQ(script->hints,
              std::vector<std::string>(2, "All the Stock Reorder Levels are automatically recalculated "
                                          "whenever you import any orders"));
    EXPECT_EQ(Row("nReorderStockLvl || '|' || nOutOfStockLvl || '|' || nMinimumLevel || '|' || "
                  "nStockCalcMode || '|' "
                  "|| nSellPackSize",
                  "nSubID = 1"),
              "50|2|4|0|3");
    EXPECT_EQ(Setting("StockReorderLevel"), "50");
    EXPECT_EQ(LongSetting("StockCalcMode"), 0);
    // The pack size of 3 is saved with the product but not as a default, so the next new product
    // starts with 1 again.
    EXPECT_EQ(Setting("StockSellPackSize"), "missing");
    COurPages next("Options", -1, 0, &Db(), nullptr, 3);
    EXPECT_EQ(PdText(next.m_stockPage.m_strReorderLevel), "50");
    EXPECT_EQ(PdText(next.m_stockPage.m_strMinimumLevel), "4");
    EXPECT_EQ(PdText(next.m_stockPage.m_strSellPackSize), "1");
}

TEST_F(ProductDetailsDlgTest, TheSupplierSearchTakesOneMatchAsTypedAndOffersTheListOtherwise) {
    EXPECT_TRUE(Show(9, 0, false, false, [&](CProductDetailsDlg& window) {
        CPropertyPage& stock = Page(window, 2);
        // One live match, a quote in it: taken without a list.
        Type(stock, IDC_PRODSTOCK_SUPPLIER1, "'b");
        Click(stock, IDC_PRODSTOCK_CHOOSE1);
        EXPECT_EQ(Shown(stock, IDC_PRODSTOCK_SUPPLIER1), "O'Brien");
        // Several: the supplier list in selection mode.
        Type(stock, IDC_PRODSTOCK_SUPPLIER2, "SUP");
        // Queued before the click on the choose button, which opens the list and returns when it
        // has closed.
        Expect<CSelectCustomerDlg>([&](CSelectCustomerDlg& list) {
            std::vector<std::string> ids;
            for (int item = 0; item < list.List().GetItemCount(); ++item)
                ids.push_back(PdText(list.List().GetItemText(item, 0)));
            EXPECT_EQ(ids, (std::vector<std::string>{"SUP1", "SUP2"}));
            // The first row is unselected before the second is selected, so that SUP2 is the one
            // row OK can take.
            list.List().SetItemState(0, 0, LVIS_SELECTED);
            list.List().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            Click(list, IDOK);
        });
        Click(stock, IDC_PRODSTOCK_CHOOSE2);
        EXPECT_EQ(Shown(stock, IDC_PRODSTOCK_SUPPLIER2), "SUP2");
        // None, and no new one wanted: the text stays. "%" is a character, not every supplier.
        boxes.Answer(IDNO);
        Type(stock, IDC_PRODSTOCK_SUPPLIER3, "%");
        Click(stock, IDC_PRODSTOCK_CHOOSE3);
        EXPECT_EQ(Shown(stock, IDC_PRODSTOCK_SUPPLIER3), "%");
        // None, and a new one wanted: the list of every live supplier.
        boxes.Answer(IDYES);
        // GONE exists but is not live, so the search finds nothing and asks.
        Type(stock, IDC_PRODSTOCK_SUPPLIER3, "GONE");
        Expect<CSelectCustomerDlg>([&](CSelectCustomerDlg& list) {
            // SUP1, SUP2 and O'Brien; pressing OK without a choice takes the row the list has
            // selected, here O'Brien.
            EXPECT_EQ(list.List().GetItemCount(), 3);
            Click(list, IDOK);
        });
        Click(stock, IDC_PRODSTOCK_CHOOSE3);
        EXPECT_EQ(Shown(stock, IDC_PRODSTOCK_SUPPLIER3), "O'Brien");
        Click(window, IDOK);
    }));
    const std::vector<std::string> shown = BoxTexts();
    // Asked once for "%" and once for GONE. The searches that found something did not ask.
    EXPECT_EQ(std::count(shown.begin(), shown.end(),
                         "No matching suppliers found.\n\nDo you want to create a new supplier?"),
              2);
    EXPECT_EQ(Row("sSupplier || '|' || sSupplier2 || '|' || sSupplier3", "nSubID = 5"),
              "O'Brien|SUP2|O'Brien");
    // Yes led to the list, where an existing supplier was taken, so the four seeded customers are
    // unchanged.
    EXPECT_EQ(PdText(Value("select count(*) from TCustomer")), "4");
}

TEST_F(ProductDetailsDlgTest, ComponentsAreFoundShownAndWrittenBackAsTheRowsSay) {
    EXPECT_TRUE(Show(5, 0, false, false, [&](CProductDetailsDlg& window) {
        CPropertyPage& components = Page(window, 3);
        // Bolt has rows on two platforms: found, with its default row's title.
        EXPECT_EQ(Shown(components, IDC_PRODCOMP_SKU_FIRST), "BOLT");
        EXPECT_EQ(Shown(components, IDC_PRODCOMP_TITLE_FIRST), "Bolt");
        EXPECT_EQ(Shown(components, IDC_PRODCOMP_QTY_FIRST), "2");
        EXPECT_EQ(Shown(components, IDC_PRODCOMP_TITLE_FIRST + 1), "Nut");
        EXPECT_EQ(Shown(components, IDC_PRODCOMP_QTY_FIRST + 1), "1");
        EXPECT_TRUE(components.IsDlgButtonChecked(IDC_PRODCOMP_ON_ORDER));
        // A SKU typed as it is, quote and wildcards included, finds the deleted product too.
        Type(components, IDC_PRODCOMP_SKU_FIRST + 2, kPdHostileSku);
        // A quantity of 0 is turned into 1 when the product is found.
        Type(components, IDC_PRODCOMP_QTY_FIRST + 2, "0");
        Click(components, IDC_PRODCOMP_FIND_FIRST + 2);
        EXPECT_EQ(Shown(components, IDC_PRODCOMP_TITLE_FIRST + 2), "Odd");
        EXPECT_EQ(Shown(components, IDC_PRODCOMP_QTY_FIRST + 2), "1");
        // Several products match: the product manager is the chooser; cancelled, the row is cleared.
        Expect<CProductManagerDlg>([](CProductManagerDlg& chooser) { chooser.EndModalLoop(IDCANCEL); });
        Type(components, IDC_PRODCOMP_SKU_FIRST + 3, "x");
        Click(components, IDC_PRODCOMP_FIND_FIRST + 3);
        EXPECT_EQ(Shown(components, IDC_PRODCOMP_SKU_FIRST + 3), "");
        // Cleared SKU: the component goes; typed SKU never looked up: looked up on saving.
        Type(components, IDC_PRODCOMP_SKU_FIRST + 1, "");
        // "NU" is enough to find NUT when saving, and "3 boxes" is read as 3.
        Type(components, IDC_PRODCOMP_SKU_FIRST + 4, "NU");
        Type(components, IDC_PRODCOMP_QTY_FIRST + 4, "3 boxes");
        Click(window, IDOK);
    }));
    EXPECT_EQ(script->hints, std::vector<std::string>{"There are no matching products found"});
    // By row: 7 with quantity 2 stays, 9 was cleared, 11 was found with quantity 1, the fourth row
    // is empty, and NUT comes back as 9 with quantity 3. Empty rows leave no gap in either list.
    EXPECT_EQ(Row("sComponentID || '|' || sComponentQty || '|' || bComponentsOnOrder", "nSubID = 1"),
              "[7][11][9]|[2][1][3]|1");
    EXPECT_EQ(Counts(), "5/7");
}

TEST_F(ProductDetailsDlgTest, FeedAndCustomValuesAreSavedWithTheirNames) {
    EXPECT_TRUE(Show(5, 0, false, false, [&](CProductDetailsDlg& window) {
        CPropertyPage& feed = Page(window, 5);
        EXPECT_EQ(Shown(feed, IDC_PRODFEED_ORIGINAL_PRICE), "12.50");
        EXPECT_EQ(Shown(feed, IDC_PRODFEED_BRAND), "Acme");
        // Offsets start at 0 and columns at 1, so offset 4 is saved in sImage5. In the same way
        // offset 2 on the custom page is Custom Value 3, column sCustVal3 and setting CustomName2.
        Type(feed, IDC_PRODFEED_IMAGE_FIRST + 4, "/img/five.png");
        CPropertyPage& custom = Page(window, 6);
        EXPECT_EQ(Shown(custom, IDC_PRODCUST_VALUE_FIRST), "red");
        EXPECT_EQ(Shown(custom, IDC_PRODCUST_NAME_FIRST + 2), "Custom Value 3:");
        // Clicking the name opens this window, so its step is queued first. The new name is
        // expected on the page as soon as the click returns.
        Expect<CPropertyNameDlg>([&](CPropertyNameDlg& name) {
            EXPECT_EQ(Shown(name, IDC_PROPNAME_NAME), "Custom Value 3:");
            Type(name, IDC_PROPNAME_NAME, "Colour");
            Click(name, IDOK);
        });
        Click(custom, IDC_PRODCUST_NAME_FIRST + 2);
        EXPECT_EQ(Shown(custom, IDC_PRODCUST_NAME_FIRST + 2), "Colour");
        Type(custom, IDC_PRODCUST_VALUE_FIRST + 2, "blue");
        Click(window, IDOK);
    }));
    EXPECT_EQ(Row("sBrand || '|' || dOriginalPrice || '|' || sImage5 || '|' || sCustVal1 || '|' || sCustVal3",
                  "nSubID = 1"),
              "Acme|12.5|/img/five.png|red|blue");
    EXPECT_EQ(Setting("CustomName2"), "Colour");
    // A name that was not changed is stored too, with its default text.
    EXPECT_EQ(Setting("CustomName3"), "Custom Value 4:");
}

// The programs' application as far as help goes: the ids its help was asked for.
class PdHelpApplication : public CBaseWinApp {
public:
    // Keeps the low 16 bits, the template id, so a base added above them makes no difference:
    // 0x20085 would be noted as 0x85.
    void WinHelp(DWORD data, UINT command) override { asked.emplace_back(data & 0xFFFF, command); }
    std::vector<std::pair<UINT, UINT>> asked;
};

// F1 wherever the focus is on a page (a control of it, or the page itself) asks the programs' help
// at the page's template id, once for each press.
TEST_F(ProductDetailsDlgTest, F1OnEachPageAsksTheProgramsHelpAtThatPage) {
    struct Case {
        int page;
        UINT helpId;
    };
    const Case cases[] = {{0, IDD_PRODUCT_MAIN_PAGE},  {1, IDD_PRODUCT_SKUS_PAGE},
                          {2, IDD_PRODUCT_STOCK_PAGE}, {3, IDD_PRODUCT_COMPONENTS_PAGE},
                          {4, IDD_PRODUCT_NOTES_PAGE}, {5, IDD_PRODUCT_FEED_PAGE},
                          {6, IDD_PRODUCT_CUSTOM_PAGE}};
    // Creating the object is enough for the help requests to reach it; it is not passed to the
    // window.
    PdHelpApplication application;
    auto pressF1 = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the list can be checked straight after.
        QApplication::sendEvent(target, &press);
    };
    EXPECT_FALSE(Show(5, 0, false, false, [&](CProductDetailsDlg& window) {
        for (const Case& c : cases) {
            QWidget* page = Page(window, c.page).GetWidget();
            ASSERT_NE(page, nullptr) << c.page;
            QWidget* control = nullptr;
            // Takes the first enabled child that can have the focus, so the check does not depend
            // on the layout of a page.
            for (QWidget* child : page->findChildren<QWidget*>())
                if (child->focusPolicy() != Qt::NoFocus && child->isEnabled()) {
                    control = child;
                    break;
                }
            ASSERT_NE(control, nullptr) << c.page;
            application.asked.clear();
            pressF1(control);
            pressF1(page);
            // Two presses, two entries: a key handled by both the control and its page would give
            // a third.
            EXPECT_EQ(application.asked, (std::vector<std::pair<UINT, UINT>>{{c.helpId, HELP_CONTEXT},
                                                                             {c.helpId, HELP_CONTEXT}}))
                << "page " << c.page;
        }
        // Other keys stay the controls'; F1 outside the pages is the window's own.
        application.asked.clear();
        QKeyEvent other(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(Page(window, 0).GetWidget(), &other);
        EXPECT_TRUE(application.asked.empty());
        // The OK button lies outside the pages, so the window's own template id is asked for.
        pressF1(window.GetDlgItem(IDOK)->GetWidget());
        EXPECT_EQ(application.asked,
                  (std::vector<std::pair<UINT, UINT>>{{IDD_PRODUCT_DETAILS, HELP_CONTEXT}}));
        Click(window, IDCANCEL);
    }));
}

} // namespace
