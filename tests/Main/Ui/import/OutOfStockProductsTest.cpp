// The import controller's window after an import from the window that emptied a product's stock:
// the question, then the product manager on exactly that product; offscreen over a real site.
#include "Main/Ui/import/ImportWindowFixture.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/Ui/import/ImportDialogIds.h"
#include "Main/import/ImportOrdersDlg.h"
#include "support/AfxText.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vqtest::Text;

// Sells one unit each of two stocked products through the import window and looks at what the
// window does when one of them reaches zero. SetUp saves an import type over this order file and
// inserts both products, so it has to finish before Import opens the window. Each test queues its
// answer first, because the question comes up while the Run click is still being handled. A modal
// hook then notes what the product manager shows and closes it, and the test compares those notes
// and the stock in the database.
constexpr const char* kOsOrders = "Order ID,Invoice Customer,Invoice Address line 1,Invoice Postcode,SKU,"
                                  "Item title,Item quantity,Item price\r\n"
                                  "S100,Alice Smith,1 High St,AB1 2CD,LAST-1,Widget,1,10.00\r\n"
                                  "S101,Bob Jones,2 Low St,AB1 2CE,MANY-2,Gadget,1,5.00\r\n";

class OutOfStockProductsTest : public vqtest::ImportWindowFixture {
protected:
    void SetUp() override {
        ImportWindowFixture::SetUp();
        // Switched on before the import so that imported orders take their quantities off
        // nCurrentStock, which both tests read back.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductUpdateStock", 1);
        vqtest::WriteWholeFile(Path("orders.csv"), kOsOrders);
        CImportOrdersDlg setup(false, nullptr, "My Shop", true, false, ProgramFolder().c_str());
        // Starting from zero types makes the saved one row 0, the row Import selects.
        setup.m_Types.count = 0;
        setup.AddImportType(0, "Shop", Path("orders.csv").c_str(), false);
        ASSERT_TRUE(setup.SaveImportTypes());
        // LAST-1 has one unit left; MANY-2 plenty.
        Exec("insert into TProductMain (nID, sSKU, bUseStockControl, nCurrentStock, nOutOfStockLvl, nState) "
             "values (1, 'LAST-1', 1, 1, 0, 0)");
        // One sale leaves 50 - 1 = 49, well above the level of 0, so this product must stay out of
        // the manager's list.
        Exec("insert into TProductMain (nID, sSKU, bUseStockControl, nCurrentStock, nOutOfStockLvl, nState) "
             "values (2, 'MANY-2', 1, 50, 0, 0)");
        Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle) values (1, 1, 0, 'Widget')");
        Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle) values (2, 2, 0, 'Gadget')");
    }
    void TearDown() override {
        SetProductImportRunner(nullptr);
        ImportWindowFixture::TearDown();
    }
    // Imports from the window; the manager, when it opens, is described by its rows.
    void Import() {
        Open();
        SelectRow(0);
        // Set before the click, since the manager runs modally inside it and the hook has to close
        // it for the click to return.
        CWnd::SetModalHook([this](CWnd& opened) {
            auto* manager = dynamic_cast<CProductManagerDlg*>(&opened);
            ASSERT_NE(manager, nullptr) << Text(opened.GetWindowText());
            // A new inner list for each opening, so a second manager would show up as an extra
            // entry.
            shownSkus.emplace_back();
            for (int item = 0; item < manager->List().GetItemCount(); ++item)
                shownSkus.back().push_back(Text(manager->List().GetItemText(item, 0)));
            managerButton = Text(manager->GetDlgItemText(IDOK));
            vqtest::Click(opened, IDOK);
        });
        vqtest::Click(*window, IDC_IMPORT_RUN);
    }

    std::vector<std::vector<std::string>> shownSkus;
    std::string managerButton;
};

TEST_F(OutOfStockProductsTest, YesOpensTheManagerOnTheProductsThatRanOut) {
    boxes.Answer(IDYES);
    Import();
    EXPECT_EQ(Text(Value("select nCurrentStock from TProductMain where nID = 1")), "0");
    EXPECT_EQ(Text(Value("select nCurrentStock from TProductMain where nID = 2")), "49");
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text,
              "Some of the products are now out stock.\n\nDo you want to see the out of stock products?");
    EXPECT_EQ(shownSkus, (std::vector<std::vector<std::string>>{{"LAST-1"}}));
    EXPECT_EQ(managerButton, "Cl&ose");
}

TEST_F(OutOfStockProductsTest, NoOpensNothing) {
    boxes.Answer(IDNO);
    Import();
    // The stock is taken off whichever answer is given; No just skips the manager.
    EXPECT_EQ(Text(Value("select nCurrentStock from TProductMain where nID = 1")), "0");
    EXPECT_TRUE(shownSkus.empty());
}

} // namespace
