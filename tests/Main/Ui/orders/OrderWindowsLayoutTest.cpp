// The order windows over a site database with a product and named colours: every text fits its
// control and no control lies over another.
#include "Main/Ui/orders/AddOrderWizard.h"
#include "Main/Ui/orders/BulkAdd.h"
#include "Main/Ui/orders/CustomValueDlg.h"
#include "Main/Ui/orders/CustomValueEntryDlg.h"
#include "Main/Ui/orders/DetailsCustomPage.h"
#include "Main/Ui/orders/DetailsCustomerPage.h"
#include "Main/Ui/orders/DetailsMemoPage.h"
#include "Main/Ui/orders/DetailsOrders.h"
#include "Main/Ui/orders/DetailsShippingPage.h"
#include "Main/Ui/orders/HighlightColoursDlg.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrderInUseDlg.h"
#include "Main/Ui/orders/OrderItemDlg.h"
#include "Main/Ui/orders/ViewImportExportDlg.h"

#include "Common/Files/MessageFile.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/UiDisplay.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"
#include "support/WindowLayoutChecks.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opens the order dialogs, the order sheet and the add order wizard offscreen and hands their
// widgets to ExpectLayoutFits. The fixture first fills the site database with one order, its line
// and two colours, and Context points the sheet's pages at that order. DoModal blocks, so the
// modal tests do their checking inside a hook set beforehand, which ends by clicking Cancel to let
// DoModal return. The hook, the message suppression and the offscreen request outlast a single
// window, so TearDown puts them back for the next test.
class OrderWindowsLayoutTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        RequestOffscreenDisplay(true);
        g_bSuppressAssistantMessages = true;
        vqtest::ScreenshotFolder() = Path("screenshots");
        std::filesystem::create_directories(vqtest::ScreenshotFolder());
        Exec("insert into TColour (nColourSeq, nRGB, sName) values (0, -1, 'None')");
        Exec("insert into TColour (nColourSeq, nRGB, sName) values (1, 255, 'Urgent, ring first')");
        std::filesystem::create_directories(Path("data"));
        // Context names this order by its number 7, and the line inserted next joins it through
        // nOrderSeq. The sums agree: 2 mugs at 12 make the line's 24, which is also the grand
        // total, with nothing paid. Colour -1 matches neither of the colours inserted above.
        Exec("insert into TOrder (nOrderSeq, sSalesNum, nPaymentStatus, dGrandTotal, dTotalPaid, sCurrency, "
             "sOrderDate, nColourSeq, sPurchaseOrderNum, nShippedStatus, sPostalService, mNotes) values (7, "
             "'S-7', 6, 24, 0, '$', '2026/03/14 09:30', -1, 'PO-7', 0, 'Parcel', 'Leave with neighbour')");
        Exec("insert into TOrderLine (nOrderLineSeq, nOrderSeq, sItemID, sItemTitle, sSKU, nQty, nShipped, "
             "dPrice, dTotal) values (71, 7, 'I1', 'Blue mug', 'MUG-1', 2, 0, 12, 24)");
    }
    void TearDown() override {
        notices.SetFolder("");
        CWnd::SetModalHook(nullptr);
        g_bSuppressAssistantMessages = false;
        RequestOffscreenDisplay(false);
        // Objects released with deleteLater wait for an event loop that no longer runs here, so
        // their deletion is forced now, before the base class tears down the site.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }
    // The context carries pointers to the sheet's flag and to the fixture's notices, so a sheet
    // must be declared before the pages built from it; locals are destroyed in reverse, and the
    // pages then go first.
    OrderPageContext Context(COrderDetailsSheet& sheet) {
        OrderPageContext context;
        context.nOrderSeq = 7;
        // The same order as nOrderSeq, spelled as SQL; change the two together.
        context.sOrderCondition = " [TOrder].[nOrderSeq] = 7";
        context.sDataFolder = Path("data").c_str();
        context.sSiteName = "My Shop";
        context.bEditFeature = true;
        context.pMessageFile = &notices;
        context.pbOrderTaken = sheet.OrderTakenFlag();
        return context;
    }

    CMessageFile notices{"LPMBK", 30, 20};
};

TEST_F(OrderWindowsLayoutTest, EveryTextFitsAndNoControlsOverlap) {
    // Each row holds a factory, so a dialog is built only on its own turn, under its own trace,
    // and destroyed before the next one is made.
    const struct {
        const char* picture;
        std::function<std::unique_ptr<CDialog>()> make;
    } windows[] = {
        {"order-in-use", [] { return std::make_unique<COrderInUseDlg>("PACKING-PC-2", nullptr, true); }},
        {"order-line", [] { return std::make_unique<COrderItemDlg>(true, "$", true); }},
        {"bulk-add", [] { return std::make_unique<CBulkAddDlg>("$"); }},
        {"custom-value-filter", [] { return std::make_unique<CCustomValueDlg>(); }},
        {"custom-value-entry", [] { return std::make_unique<CCustomValueEntryDlg>(); }},
        {"view-import-file", [] { return std::make_unique<CViewImportExportDlg>(true); }},
        {"view-export-file", [] { return std::make_unique<CViewImportExportDlg>(false); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.picture);
        auto dialog = w.make();
        bool opened = false;
        CWnd::SetModalHook([&](CWnd& window) {
            // Another modal window, such as a message box, would also reach this hook. It is
            // cancelled so that the run does not hang, and it does not count as the dialog having
            // opened.
            if (&window != dialog.get()) {
                vqtest::Click(window, IDCANCEL);
                return;
            }
            opened = true;
            vqtest::ExpectLayoutFits(window.GetWidget(), w.picture);
            vqtest::Click(window, IDCANCEL);
        });
        dialog->DoModal();
        // The hook refers to locals of this pass, so it is removed before they go out of scope.
        CWnd::SetModalHook(nullptr);
        // Without this, a dialog that never reached the hook would pass with nothing checked.
        EXPECT_TRUE(opened);
    }
}

TEST_F(OrderWindowsLayoutTest, TheHighlightColoursWindowFits) {
    CHighlightColoursDlg dialog;
    // Create returns at once instead of blocking, so no hook is needed; the pending events are run
    // before the layout is measured.
    ASSERT_TRUE(dialog.Create());
    vqtest::ProcessPendingEvents();
    vqtest::ExpectLayoutFits(dialog.GetWidget(), "highlight-colours");
}

TEST_F(OrderWindowsLayoutTest, EveryPageOfTheOrderSheetFits) {
    constexpr int kOwlView = 1;
    std::vector<std::unique_ptr<CViewField>> owned;
    // Plain pointers into owned. They stay good while owned grows, because only the unique_ptrs
    // move, and both vectors are declared before the custom page that receives them.
    std::vector<CViewField*> fields;
    for (long id = 1; id <= 168; ++id) {
        CString name;
        // Ids 1 to 118 become "Field 1" to "Field 118"; from 119 the count restarts, so 119 gives
        // "Custom:Entered val.1" and 168 gives "Custom:Entered val.50".
        name.Format(id >= 119 ? "Custom:Entered val.%ld" : "Field %ld", id >= 119 ? id - 118 : id);
        owned.push_back(std::make_unique<CViewField>(id, name, 0, 50, "", 0, 1, 0, 0, false, false, 50));
        owned.back()->m_strViewNames.fill(name);
        fields.push_back(owned.back().get());
    }
    CWendleOrdersDlg orders;
    orders.SetSiteSettings({"My Shop", "", true});
    COrderDetailsSheet sheet("Order");
    CDetailsCustomerPage customerPage(&orders, Context(sheet));
    CDetailsOrdersPage linesPage(&orders, Context(sheet), "$", false, false);
    CDetailsShippingPage shippingPage(Context(sheet), &orders, false);
    CDetailsMemoPage memoPage(Context(sheet), [] { return CString("PACKER"); });
    CDetailsCustomPage customPage(Context(sheet), fields, kOwlView);
    const struct {
        const char* picture;
        CPropertyPage* page;
    } pages[] = {{"order-customer-page", &customerPage},
                 {"order-lines-page", &linesPage},
                 {"order-shipping-page", &shippingPage},
                 {"order-memo-page", &memoPage},
                 {"order-custom-page", &customPage}};
    for (const auto& p : pages)
        sheet.AddPage(p.page);
    int checked = 0;
    CWnd::SetModalHook([&](CWnd& window) {
        if (&window != &sheet) {
            vqtest::Click(window, IDCANCEL);
            return;
        }
        for (int index = 0; index < static_cast<int>(std::size(pages)); ++index) {
            SCOPED_TRACE(pages[index].picture);
            sheet.SetActivePage(index);
            // Switching pages leaves events queued, and they must run before the new page is
            // measured.
            vqtest::ProcessPendingEvents();
            // The memo page is one box and its buttons.
            vqtest::ExpectLayoutFits(pages[index].page->GetWidget(), pages[index].picture, 1);
            ++checked;
        }
        vqtest::Click(window, IDCANCEL);
    });
    sheet.DoModal();
    // One check for each row of pages, so a page added there raises this number. It also fails if
    // the sheet never opened.
    EXPECT_EQ(checked, 5);
}

TEST_F(OrderWindowsLayoutTest, EveryPageOfTheAddOrderWizardFits) {
    CWendleOrdersDlg orders;
    orders.SetSiteSettings({"My Shop", "", true});
    CAddOrderWizard wizard(&orders, &notices, "My Shop", Path("data").c_str(), "$", 0, 2, 11, "Add order",
                           false);
    // One name for each wizard page, in page order. The loop below runs to the wizard's own page
    // count and indexes this array, so a new page needs a name here and a higher count at the end.
    const char* const pictures[] = {"wizard-customer-page", "wizard-lines-page", "wizard-shipping-page"};
    int checked = 0;
    CWnd::SetModalHook([&](CWnd& window) {
        if (&window != &wizard) {
            vqtest::Click(window, IDCANCEL);
            return;
        }
        for (int index = 0; index < wizard.GetPageCount(); ++index) {
            SCOPED_TRACE(pictures[index]);
            wizard.SetActivePage(index);
            vqtest::ProcessPendingEvents();
            vqtest::ExpectLayoutFits(wizard.GetPage(index)->GetWidget(), pictures[index]);
            ++checked;
        }
        // Taken after the loop, so the picture shows the whole wizard on its last page, and before
        // Cancel closes it.
        vqtest::Grab(window, "add-order-wizard");
        vqtest::Click(window, IDCANCEL);
    });
    wizard.DoModal();
    EXPECT_EQ(checked, 3);
}

} // namespace
