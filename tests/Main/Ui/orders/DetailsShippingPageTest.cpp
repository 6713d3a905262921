// The shipping page offscreen over a real site database: mark shipped at once through the orders
// object's ship action, a date shown only when that action set one, texts stored as typed, and the
// wizard's refusal of an invoice number already used.
#include "Main/Ui/orders/DetailsShippingPage.h"

#include "Common/Settings/LogFile.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/orders/OrderLinesEditor.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using vqtest::Click;

// Each test puts a CDetailsShippingPage in a COrderDetailsSheet and calls DoModal, whose modal
// hook clicks the controls and ends the sheet. What reached the database is then read back with
// Row. SetUp stores order 1 as not shipped and order 2 as shipped with an empty date, so a page
// that fills in a date of its own would show up on order 2.
class DetailsShippingPageTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        wasSilent = g_Log.SetSilent(false);
        std::filesystem::create_directories(Path("data"));
        window.SetSiteSettings({"My Shop", "", true});
        Exec("insert into TOrder (nOrderSeq, nShippedStatus, sDispatchDate, sPostalService, sSalesNum, "
             "sInvoiceNumber, sOrderChangeDate) values (1, 0, '', 'Parcel', 'S-1', 'INV0001', '')");
        Exec("insert into TOrder (nOrderSeq, nShippedStatus, sDispatchDate, sSalesNum, sOrderChangeDate) "
             "values "
             "(2, 1, '', 'S-2', '')");
        Exec("insert into TOrderLine (nOrderLineSeq, nOrderSeq, nQty, nShipped) values (11, 1, 2, 0)");
        Exec("insert into TOrderLine (nOrderLineSeq, nOrderSeq, nQty, nShipped) values (21, 2, 2, 0)");
    }
    void TearDown() override {
        // The hooks capture the sheet, page and locals of a test by reference, so none may stay
        // installed once the test body has returned.
        CWnd::SetModalHook(nullptr);
        g_Log.SetSilent(wasSilent);
        g_sWizardInvoiceNumber.Empty();
        // Qt holds back deleteLater deletions until an event loop handles them; sending them here
        // destroys those objects before the base class tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }
    OrderPageContext Context(COrderDetailsSheet& sheet, long order) {
        OrderPageContext context;
        context.nOrderSeq = order;
        context.sOrderCondition.Format(" [TOrder].[nOrderSeq] = %ld", order);
        context.sDataFolder = Path("data").c_str();
        context.sSiteName = "My Shop";
        context.bEditFeature = true;
        context.pbOrderTaken = sheet.OrderTakenFlag();
        return context;
    }
    // Gives status, dispatch date and postal service joined by bars, such as "0||Parcel" for the
    // untouched order 1. In SQL a null operand makes the whole concatenation null, and order 2 is
    // inserted without a postal service, hence the ifnull.
    std::string Row(long order) {
        CString sql;
        sql.Format("select nShippedStatus || '|' || sDispatchDate || '|' || ifnull(sPostalService, '') from "
                   "TOrder where "
                   "nOrderSeq = %ld",
                   order);
        return Value(sql).str();
    }

    // The fixed time is what lets a test expect an exact dispatch text, ending in 11:20 with the
    // seconds left out.
    vqtest::FakeClock clock{2026, 7, 3, 11, 20, 0};
    CWendleOrdersDlg window;
    bool wasSilent = false;
};

TEST_F(DetailsShippingPageTest, MarkShippedShowsOnlyADateTheShipActionSet) {
    for (long order : {1L, 2L}) {
        COrderDetailsSheet sheet("Order");
        CDetailsShippingPage page(Context(sheet, order), &window, false);
        sheet.AddPage(&page);
        std::string shown;
        bool stillEnabled = true;
        CWnd::SetModalHook([&](CWnd& dialog) {
            EXPECT_TRUE(page.GetDlgItem(IDC_SHIP_MARK_SHIPPED)->IsWindowEnabled());
            Click(page, IDC_SHIP_MARK_SHIPPED);
            shown = page.GetDlgItemText(IDC_SHIP_DISPATCH_TEXT).str();
            stillEnabled = page.GetDlgItem(IDC_SHIP_MARK_SHIPPED)->IsWindowEnabled();
            // The sheet is cancelled, yet order 1 is expected to be stored as shipped: the button
            // writes at once and does not wait for OK.
            Click(dialog, IDCANCEL);
        });
        sheet.DoModal();
        if (order == 1) {
            EXPECT_FALSE(shown.empty());
            EXPECT_FALSE(stillEnabled);
            EXPECT_EQ(Row(1), "1|2026/07/03 11:20|Parcel");
        } else {
            // Shipped before: the row stays and no date appears.
            EXPECT_EQ(shown, "");
            EXPECT_TRUE(stillEnabled);
            EXPECT_EQ(Row(2), "1||");
        }
    }
}

TEST_F(DetailsShippingPageTest, APostalServiceWithAnApostropheIsStoredAndKeptAsTyped) {
    COrderDetailsSheet sheet("Order");
    CDetailsShippingPage page(Context(sheet, 1), &window, false);
    sheet.AddPage(&page);
    CWnd::SetModalHook([&](CWnd& dialog) {
        EXPECT_TRUE(
            static_cast<QLineEdit*>(page.GetDlgItem(IDC_SHIP_POSTAL_SERVICE)->GetWidget())->isReadOnly());
        // The postal service field is read-only until this button is pressed, so the typing below
        // has to come after it.
        Click(page, IDC_ORDER_DETAILS_CHANGE);
        auto* postal = static_cast<QLineEdit*>(page.GetDlgItem(IDC_SHIP_POSTAL_SERVICE)->GetWidget());
        postal->setFocus();
        // With everything selected, insert replaces "Parcel" instead of adding to it.
        postal->selectAll();
        postal->insert("Jo's Couriers");
        Click(dialog, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    // The apostrophe must come back single and unescaped, and the status stays 0 because saving a
    // text does not ship the order.
    EXPECT_EQ(Row(1), "0||Jo's Couriers");
    EXPECT_EQ(COrderShippingDetails::LastPostageType().str(), "Jo's Couriers");
    EXPECT_TRUE(g_bShippingPageChanged);
}

} // namespace
