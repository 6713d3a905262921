// The add-order wizard offscreen over a real site database: its three pages made, owned and in
// wizard mode, and a new order typed in through them with Back and Next, the checks of the order
// lines page on the way, and Finish storing what the native importer stores for the same values.
#include "Main/Ui/orders/AddOrderWizard.h"

#include "Common/Files/MessageFile.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/orders/DetailsCustomerPage.h"
#include "Main/Ui/orders/DetailsOrders.h"
#include "Main/Ui/orders/DetailsShippingPage.h"
#include "Main/Ui/orders/OrderItemDlg.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/import/NativeImport.h"
#include "Main/import/NativeOrderEntry.h"
#include "Main/orders/OrderLinesEditor.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using vqtest::Click;

// Fixture for a wizard driven without a user: stored orders that occupy invoice numbers, one
// stock-controlled product, a default courier and a fixed clock. The order entry service and
// several globals are set here and put back in TearDown.
class AddOrderWizardTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        folder = Path("data");
        std::filesystem::create_directories(folder);
        wasSilent = g_Log.SetSilent(false);
        g_bSuppressAssistantMessages = true;
        InstallOrderEntry();
        // Numbers already taken: the wizard offers the next free one.
        Exec("insert into TOrder (nOrderSeq, sSalesNum, sInvoiceNumber) values (1, 'S-1', 'INV0007')");
        // INV0008 is taken as a sales number and not as an invoice number. It must block the
        // number all the same, which makes INV0009 the next free one after INV0007.
        Exec("insert into TOrder (nOrderSeq, sSalesNum, sInvoiceNumber) values (2, 'INV0008', '')");
        CRegistryKey().WriteString(RegKeyOrderProcessing, "\\LastOrderLineDetails", "LastInvoiceNumberUsed",
                                   "INV0007");
        // Stock 10 and level 8 are chosen against the quantity 3 ordered later: 10 - 3 = 7 falls
        // below the level, so the order also has to report the product as out of stock.
        Exec("insert into TProductMain (nID, sSKU, sEAN, bUseStockControl, nCurrentStock, nOutOfStockLvl, "
             "sSupplier, nSellPackSize) values (7, 'MUG', 'EAN7', 1, 10, 8, 'Potter', 1)");
        Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, sTitle) "
             "values (70, 7, 0, 0, 'Mug')");
        g_sDefaultCourier = "Parcel Co";
    }
    // These globals and the modal hook outlive the fixture, so they are cleared before the
    // database is closed. Widgets waiting for deletion are destroyed here as well.
    void TearDown() override {
        SetOrderEntryService(nullptr);
        CWnd::SetModalHook(nullptr);
        g_sDefaultCourier.Empty();
        g_sWizardInvoiceNumber.Empty();
        g_bSuppressAssistantMessages = false;
        g_Log.SetSilent(wasSilent);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    // Enters text through the edit itself: insert replaces the selection, so the old content is
    // gone and the field reports the change as with typing. The id must belong to a line edit,
    // since the cast is not checked.
    static void Type(CWnd& page, int id, const char* text) {
        auto* edit = static_cast<QLineEdit*>(page.GetDlgItem(id)->GetWidget());
        edit->setFocus();
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
    }
    // One order as text: its own columns, its two customers and its lines, keys left out.
    std::string OrderText(long orderSeq) {
        // The invoice and sales numbers are left out because they differ between the two orders
        // being compared. The joins need both customers and a line, so an order stored without one
        // of them gives no row at all.
        CString sql;
        sql.Format(
            "select o.sSalesSource || '|' || o.dSubTotal || '|' || o.dSubTotalTax || '|' || o.dTotalPnP || "
            "'|' || "
            "o.dTotalPnPTax || '|' || o.dInsurance || '|' || o.dInsuranceTax || '|' || o.dGrandTotal || '|' "
            "|| "
            "o.dTotalTax || '|' || o.sPaymentMethod || '|' || o.sPostalService || '|' || o.sPurchaseOrderNum "
            "|| "
            "'|' || o.dWeight || '|' || o.nTotalItems || '|' || o.sShippingInstructions || '|' || o.sCourier "
            "|| "
            "'|' || o.sTrackingID || '|' || o.sTrackingInfo || '|' || o.sCurrency || '|' || o.nPaymentStatus "
            "|| "
            "'|' || o.nShippedStatus || '|' || o.sOrderDate || ' / ' || i.sBuyerID || '|' || i.sName || '|' "
            "|| "
            "i.sAddress1 || '|' || i.sCountry || ' / ' || d.sBuyerID || '|' || d.sName || '|' || d.sCountry "
            "|| "
            "' / ' || l.sItemID || '|' || l.sItemTitle || '|' || l.sSKU || '|' || l.nQty || '|' || l.dPrice "
            "|| "
            "'|' || l.dVAT || '|' || l.dTax || '|' || l.dTotal || '|' || l.nShipped || '|' || l.nProductSeq "
            "from TOrder o, TCustomer i, TCustomer d, TOrderLine l where i.nCustSeq = o.nInvoiceSeq and "
            "d.nCustSeq = o.nDeliverySeq and l.nOrderSeq = o.nOrderSeq and o.nOrderSeq = %ld",
            orderSeq);
        return Value(sql).str();
    }

    // Time stands still, so the typed order and the imported one get the same order date and can
    // be compared as text.
    vqtest::FakeClock clock{2026, 9, 2, 10, 15, 0};
    std::string folder;
    bool wasSilent = false;
    CMessageFile notices{"LPMBK", 30, 20};
};

TEST_F(AddOrderWizardTest, TheWizardMakesItsThreePagesAndTheyGoWithIt) {
    // All three flags are raised first, so that the later check proves that making the wizard
    // clears them.
    g_bCustomerPageChanged = g_bOrderLinesPageChanged = g_bShippingPageChanged = true;
    {
        // The inner block ends the wizard's life before the lock file is looked for, so its
        // destruction is covered too.
        CAddOrderWizard wizard(nullptr, &notices, "Shop", folder.c_str(), "$", 0, 2, 11, "Add order", false);
        EXPECT_TRUE(wizard.IsWizard());
        ASSERT_EQ(wizard.GetPageCount(), 3);
        EXPECT_EQ(wizard.GetPage(0), wizard.CustomerPage());
        EXPECT_EQ(wizard.GetPage(1), wizard.OrdersPage());
        EXPECT_EQ(wizard.GetPage(2), wizard.ShippingPage());
        EXPECT_FALSE(g_bCustomerPageChanged || g_bOrderLinesPageChanged || g_bShippingPageChanged);
    }
    // Pages that were never shown took no order and leave no lock file behind.
    EXPECT_FALSE(std::filesystem::exists(folder + "/LDODR.LDF"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(AddOrderWizardTest, AnOrderTypedInThroughThePagesIsStoredAsTheImporterStoresIt) {
    CWendleOrdersDlg orders;
    CAddOrderWizard wizard(&orders, &notices, "Shop", folder.c_str(), "$", 0, 2, 11, "Add order", false);
    // The wizard owns the pages; these references are good for as long as it lives.
    CDetailsCustomerPage& customer = *wizard.CustomerPage();
    CDetailsOrdersPage& lines = *wizard.OrdersPage();
    CDetailsShippingPage& shipping = *wizard.ShippingPage();
    int lineWindows = 0;
    std::vector<int> visited;
    bool first = true;
    // One hook serves all the modal windows. The first call is the wizard itself, and the line
    // windows opened by its buttons call the hook again from inside that first call.
    CWnd::SetModalHook([&](CWnd& window) {
        if (!first) {
            // The line window: left the first time, a line the second.
            ASSERT_NE(dynamic_cast<COrderItemDlg*>(&window), nullptr);
            // The first line window is the one the wizard opens by itself when there is no item,
            // and it is cancelled. The second comes from the add button and is filled in.
            if (++lineWindows == 1) {
                Click(window, IDCANCEL);
                return;
            }
            window.SetDlgItemText(IDC_ITEM_PRODUCT_CODE, "MUG");
            window.SetDlgItemText(IDC_ITEM_CODE, "ITEM-1");
            window.SetDlgItemText(IDC_ITEM_DESC, "Bob's mug");
            // The amounts fit together: 3 at 10.00 make 30.00, and 20 percent of that is the tax
            // of 6.00.
            window.SetDlgItemText(IDC_ITEM_PRICE, "$10.00");
            window.SetDlgItemText(IDC_ITEM_QTY, "3");
            window.SetDlgItemText(IDC_ITEM_VAT_RATE, "20");
            window.SetDlgItemText(IDC_ITEM_TAX, "$6.00");
            window.SetDlgItemText(IDC_ITEM_PNP, "$0.00");
            window.SetDlgItemText(IDC_ITEM_PNP_TAX, "$0.00");
            Click(window, IDOK);
            return;
        }
        // Must be cleared before any button is pressed, or a nested line window would be taken for
        // the wizard.
        first = false;
        EXPECT_EQ(wizard.GetWizardButtons(), static_cast<DWORD>(PSWIZB_NEXT));
        EXPECT_FALSE(
            customer.GetDlgItem(IDC_ORDER_DETAILS_CHANGE)->GetWidget()->isVisibleTo(customer.GetWidget()));
        Type(customer, IDC_CUST_INV_BUYER_ID, "dee");
        Type(customer, IDC_CUST_INV_NAME, "Dee O'Neil");
        Type(customer, IDC_CUST_INV_ADDRESS1, "1 Mill's Lane");
        wizard.PressButton(PSBTN_NEXT);
        visited.push_back(wizard.GetActiveIndex());
        EXPECT_EQ(wizard.GetWizardButtons(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));

        // No item yet: the message and the line window, and the wizard stays.
        wizard.PressButton(PSBTN_NEXT);
        visited.push_back(wizard.GetActiveIndex());
        wizard.PressButton(PSBTN_BACK);
        visited.push_back(wizard.GetActiveIndex());
        EXPECT_EQ(customer.GetDlgItemText(IDC_CUST_INV_NAME).str(), "Dee O'Neil");
        wizard.PressButton(PSBTN_NEXT);
        visited.push_back(wizard.GetActiveIndex());

        Click(lines, IDC_DO_ADD_LINE);
        // A number another order uses: the next free one is offered and taken.
        lines.SetDlgItemText(IDC_DO_INVOICE_NUMBER, "INV0008");
        // The answer has to be set beforehand, because the question is asked and answered within
        // the button press.
        boxes.Answer(IDYES);
        wizard.PressButton(PSBTN_NEXT);
        visited.push_back(wizard.GetActiveIndex());
        EXPECT_EQ(lines.GetDlgItemText(IDC_DO_INVOICE_NUMBER).str(), "INV0009");
        wizard.PressButton(PSBTN_NEXT);
        visited.push_back(wizard.GetActiveIndex());

        EXPECT_EQ(wizard.GetWizardButtons(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_FINISH));
        for (CWnd* page :
             {static_cast<CWnd*>(&customer), static_cast<CWnd*>(&lines), static_cast<CWnd*>(&shipping)})
            EXPECT_TRUE(page->GetDlgItem(IDC_ORDER_DETAILS_CHANGE)->GetWidget()->isHidden());
        EXPECT_EQ(shipping.GetDlgItemText(IDC_SHIP_COURIER).str(), "Parcel Co");
        Type(shipping, IDC_SHIP_POSTAL_SERVICE, "Jo's Post");
        Type(shipping, IDC_SHIP_TRACKING_ID, "TRK-1");
        wizard.PressButton(PSBTN_FINISH);
        // If Finish was refused the wizard is still modal. Cancelling it lets DoModal return, and
        // the check on its result then fails instead of the test hanging.
        if (window.ContinueModal())
            Click(window, IDCANCEL);
    });
    ASSERT_EQ(wizard.DoModal(), ID_WIZFINISH);
    CWnd::SetModalHook(nullptr);
    // Page 1, held there without an item, back to 0, forward to 1, held for the number, then page
    // 2.
    EXPECT_EQ(visited, (std::vector<int>{1, 1, 0, 1, 1, 2}));
    EXPECT_EQ(lineWindows, 2);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "You must add at least 1 item to the order");

    CString outOfStock;
    // Finish alone has stored nothing; the order is written by this call, after the wizard has
    // closed.
    const long added = wizard.AddOrder(outOfStock);
    ASSERT_GT(added, 2);
    // No sales number was entered, so the order carries its invoice number in both columns.
    EXPECT_EQ(Value("select sInvoiceNumber || '|' || sSalesNum from TOrder where nOrderSeq = " +
                    FormatLongText(added)),
              "INV0009|INV0009");
    EXPECT_EQ(Value("select nCurrentStock from TProductMain where nID = 7"), "7");
    EXPECT_EQ(outOfStock, "7");
    const std::string stored = OrderText(added);
    EXPECT_NE(stored.find("|Jo's Post|"), std::string::npos) << stored;
    EXPECT_NE(stored.find("|Parcel Co|TRK-1|"), std::string::npos) << stored;
    // The delivery side was not typed in, yet it holds the same buyer and name, and both sides
    // have a country that came from the page.
    EXPECT_NE(
        stored.find(" / dee|Dee O'Neil|1 Mill's Lane|United Kingdom / dee|Dee O'Neil|United Kingdom / "),
        std::string::npos)
        << stored;
    EXPECT_NE(stored.find(" / ITEM-1|Bob's mug|MUG|3|"), std::string::npos) << stored;

    // The importer given the same values by hand stores the same order.
    AddedOrderValues values = wizard.Values();
    values.invoiceNumber = "DIRECT-1";
    long newProducts = 0;
    // The importer is handed the test's own database, so its order lands beside the wizard's and
    // can be read back the same way.
    CNativeImport importer(false, "$", 0, 0, "Shop", false, true, CString(), CString(), false, false, 0.0,
                           false, nullptr, &newProducts, false, CString(), false, false, &Db());
    const long direct = importer.AddOrderFromFields(values);
    ASSERT_GT(direct, added);
    EXPECT_EQ(OrderText(direct), stored);
}

} // namespace
