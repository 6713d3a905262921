// The catalog's windows and the product sheet's pages, over a site with products and customers:
// every text fits its control and no control lies over another.
#include "CatalogWindowsTestSupport.h"

#include "Common/Database/DBProductDetails.h"
#include "Common/Database/FNKDAddress.h"
#include "Main/Ui/catalog/AddStockDlg.h"
#include "Main/Ui/catalog/CustomerDetailsDlg.h"
#include "Main/Ui/catalog/ExportCustomersDlg.h"
#include "Main/Ui/catalog/ExportProductsDlg.h"
#include "Main/Ui/catalog/GenerateSuppliersDlg.h"
#include "Main/Ui/catalog/OurPages.h"
#include "Main/Ui/catalog/ProductDetailsDlg.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/Ui/catalog/PropertyNameDlg.h"
#include "Main/Ui/catalog/SelectCustomerDlg.h"
#include "Main/Ui/catalog/UpdateProductsDlg.h"
#include "Main/Ui/catalog/VATAdjustmentDlg.h"
#include "support/WindowLayoutChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

// Opens each window modally over a prepared site and measures its layout while it is on screen.
// CheckLayout registers an answer first and then calls DoModal; the answer runs the checks and
// cancels the window, which lets DoModal return. A window with pages passes a callback that walks
// them before that cancel.
class CatalogWindowsLayoutTest : public vqtest::CatalogWindowsTest {
protected:
    void SetUp() override {
        CatalogWindowsTest::SetUp();
        vqtest::ScreenshotFolder() = Path("screenshots");
        std::filesystem::create_directories(vqtest::ScreenshotFolder());
        // The doubled quote is SQL's escape, so the stored name is Ann O'Neil.
        Exec("insert into TCustomer (ID, nCustSeq, nType, nState, sName, sCompany, sBuyerID, sPostCode) "
             "values "
             "(1, 1, 0, 0, 'Ann O''Neil', 'Neil & Sons', 'ANN1', 'AB1 2CD')");
    }

    // Opens the window, checks what it shows and closes it; a sheet's pages are checked one by one.
    void CheckLayout(CDialog& dialog, const std::string& picture,
                     const std::function<void(CWnd&)>& pages = {}) {
        // Set from inside the answer, so that a dialog that never came up fails the test instead
        // of passing with nothing checked.
        bool opened = false;
        Answer([&](CWnd& window) {
            // Another window that comes up meanwhile is cancelled unchecked, as it would otherwise
            // keep DoModal waiting; windows are told apart by address.
            if (&window != &dialog) {
                vqtest::Click(window, IDCANCEL);
                return;
            }
            opened = true;
            vqtest::ExpectLayoutFits(window.GetWidget(), picture);
            // Runs before the cancel below, because the pages can be shown and measured only while
            // their window is open.
            if (pages)
                pages(window);
            vqtest::Click(window, IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_TRUE(opened) << picture;
    }
};

TEST_F(CatalogWindowsLayoutTest, EveryTextFitsAndNoControlsOverlap) {
    // Both record sets are declared ahead of the table because its lambdas capture them by
    // reference and hand their addresses to the dialogs, which must not outlive them.
    CDBProductDetails products(&Db().GetDatabase());
    products.Open();
    CFNKDAddress customers(&Db().GetDatabase());
    ASSERT_TRUE(customers.Open());
    // Holds factories, not dialogs: each window is built in its own turn of the loop and destroyed
    // before the next one is made.
    const struct {
        const char* picture;
        std::function<std::unique_ptr<CDialog>()> make;
    } windows[] = {
        {"product-manager", [&] { return std::make_unique<CProductManagerDlg>(&products, &Db(), true); }},
        {"update-products", [] { return std::make_unique<CUpdateProductsDlg>("1,5"); }},
        {"vat-adjustment", [] { return std::make_unique<CVATAdjustmentDlg>("2"); }},
        {"generate-suppliers", [] { return std::make_unique<CGenerateSuppliersDlg>(); }},
        {"add-stock", [] { return std::make_unique<CAddStockDlg>(); }},
        {"export-products",
         [this] { return std::make_unique<CExportProductsDlg>(0, Path("products.csv").c_str()); }},
        {"customer-list",
         [&] { return std::make_unique<CSelectCustomerDlg>(0, "Customer", &customers, &Db(), true); }},
        {"customer-details", [] { return std::make_unique<CCustomerDetailsDlg>("Customer", false); }},
        {"export-customers",
         [this] { return std::make_unique<CExportCustomersDlg>("Supplier", 1, Path("s.csv").c_str()); }},
        {"property-name", [] { return std::make_unique<CPropertyNameDlg>(); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.picture);
        auto dialog = w.make();
        CheckLayout(*dialog, w.picture);
    }
}

TEST_F(CatalogWindowsLayoutTest, EveryPageOfTheProductSheetFits) {
    CProductDetailsDlg dialog(1, 0, &Db(), false, nullptr, 0);
    int checked = 0;
    CheckLayout(dialog, "product-details", [&](CWnd& window) {
        // The callback receives a plain CWnd; a cast to a reference throws std::bad_cast if the
        // window is of another type, so no null check is needed.
        COurPages& pages = dynamic_cast<CProductDetailsDlg&>(window).Pages();
        for (int index = 0; index < pages.GetPageCount(); ++index) {
            // The page is made active and pending events are run before measuring, so that the
            // check sees the page as laid out on screen.
            pages.SetActivePage(index);
            vqtest::ProcessPendingEvents();
            // The notes page is one box.
            vqtest::ExpectLayoutFits(pages.GetPage(index)->GetWidget(),
                                     "product-page-" + std::to_string(index), 1);
            ++checked;
        }
    });
    // Indices 0 to 6 give seven pages. The exact count keeps an empty loop from passing, and has
    // to change when a page is added or removed.
    EXPECT_EQ(checked, 7);
}

} // namespace
