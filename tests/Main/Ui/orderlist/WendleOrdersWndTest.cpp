// The order-list window offscreen over a real site database: the orders object works through the
// window's rows, ticks, buttons and messages; the colour list and the options sheet.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "../../mail/TrackingServer.h"
#include "../../orders/WendleOrdersTestSupport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/catalog/CatalogDialogIds.h"
#include "Main/Ui/catalog/FormatAddressPage.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/mail/EmailCustomers.h"
#include "Main/mail/ResultsCapture.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "OrderListRowClicks.h"
#include "Platform/Print/HtmlPrint.h"
#include "Platform/Ui/PropertySheet.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The fake clock stands at 09:30:15, so a stamp matching this text has dropped the seconds.
constexpr char kWindowNow[] = "2026/03/14 09:30";
constexpr char kTooMany[] =
    "You have too many orders selected. The maximum that can be processed at once is 10000";

// Whether a visible top-level window has this title now.
bool WindowShown(const char* title) {
    // Qt lists hidden top-level widgets here too, so the title alone would also match a window
    // that was closed but not yet deleted.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == title)
            return true;
    return false;
}

// Notes the document choice of each run and whether the progress window was up meanwhile.
class RecordingDocumentChoices : public COrderDocumentService {
public:
    // Stands in for the real engine. It asks the orders object which orders this mode covers and
    // writes one line per run, for example "1 invoices 2 with progress": mode 1, invoices, order
    // 2, progress window up. The window check has to happen inside this call, because the progress
    // window is gone again once the run returns.
    void ProcessDocuments(CWendleOrdersDlg& window, int mode, const CString&, const CString&,
                          long focused) override {
        CString ids, condition;
        window.GetDocumentOrderIds("", condition, ids, mode);
        runs.push_back(std::to_string(mode) +
                       (window.GetDocumentChoice().bDocInvoice ? " invoices " : " packing lists ") +
                       ids.str() + (WindowShown("Fennick Order Processing") ? " with progress" : ""));
        focusedValues.push_back(focused);
    }
    void LoadMacros(CWendleOrdersDlg&) override {}
    std::vector<std::string> runs;
    // The last argument of each run: an e-mail run's template.
    std::vector<long> focusedValues;
};

// Fixture with a fixed clock, four stored orders and an orders object that has no window until a
// test calls Open. Settings that the window reads at its start must therefore be made before Open,
// and rows are added after it.
class WendleOrdersWndTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        // The log object is shared by the whole process, so the earlier state is kept here and
        // TearDown puts it back.
        wasSilent = g_Log.SetSilent(false);
        // Set before the orders object is made, so that any time read from then on is the fixed
        // one.
        clock.emplace(2026, 3, 14, 9, 30, 15);
        sleep.emplace();
        orders = std::make_unique<CWendleOrdersDlg>();
        orders->SetSiteSettings({"My Shop", "", true});
        // With these two values the options sheet has twelve pages. The tests that pick a page by
        // its index rely on that.
        vqtest::ChangeFeatures(*orders, 7307198, 11);
        // Hints would otherwise interrupt each action.
        g_bBatchCommand = true;

        // Arguments are order, payment status and shipped status. Status 10 is what the paid
        // button stores, so order 3 starts out paid and shipped, while 1, 2 and 4 are neither.
        Order(1, 6, 0);
        Order(2, 9, 0);
        Order(3, 10, 1);
        Order(4, 6, 0);
        // Arguments are line, order and quantity. Order 3 has no stored line; the shipping test
        // gives it a line number in its list row and nowhere else.
        Line(11, 1, 2);
        Line(12, 1, 1);
        Line(21, 2, 3);
        Line(22, 2, 1);
        Line(41, 4, 5);
    }
    // The window goes before the orders object because it was built on a reference to it. After
    // that the process-wide services, hook and flags are reset, as they would otherwise carry over
    // into the next test.
    void TearDown() override {
        window.reset();
        orders.reset();
        // Tests register objects that live in their own body, so the pointer must not stay behind
        // for the next test.
        SetOrderDocumentService(nullptr);
        SetOrderMailService(nullptr);
        SetOrderEmailSender(nullptr);
        CWnd::SetModalHook(nullptr);
        g_bBatchCommand = false;
        g_nAutoRefreshTimer = 0;
        g_bOrderUpdateIdle = true;
        sleep.reset();
        clock.reset();
        g_Log.SetSilent(wasSilent);
        // Widgets released with deleteLater are destroyed here, while the site database is still
        // in place, and not during some later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    // Dates are stored as empty text and not left null: joining a null with || in SQL makes the
    // whole result null, and Paid would then have nothing to compare.
    void Order(long order, long payment, long shipped) {
        CString sql;
        sql.Format(
            "insert into TOrder (nOrderSeq, nPaymentStatus, nShippedStatus, dGrandTotal, dTotalPaid, "
            "sPaymentDate, sDispatchDate, nColourSeq, sOrderChangeDate) values (%ld, %ld, %ld, 10, 0, '', "
            "'', -1, '')",
            order, payment, shipped);
        Exec(sql);
    }
    // The shipped quantity starts at 0, so a number found there later was put there by the action
    // under test.
    void Line(long line, long order, long qty) {
        CString sql;
        sql.Format(
            "insert into TOrderLine (nOrderLineSeq, nOrderSeq, nProductSeq, nQty, nShipped, sSKU) values "
            "(%ld, %ld, 0, %ld, 0, '')",
            line, order, qty);
        Exec(sql);
    }

    void Open() {
        window = std::make_unique<CWendleOrdersWnd>(*orders);
        ASSERT_TRUE(window->Create());
        // The start fills the list from the site; these tests place their own rows.
        vqtest::ProcessPendingEvents();
        // This must follow the event processing. A fill that is still queued would otherwise run
        // after the deletion and put the site's rows among the test's own.
        window->DeleteAllRows();
    }
    // Adds a row and returns its index, which SetRowTicked and ClickRow take. A line of -1 is used
    // where the row stands for a whole order. The first column's text is the order number; what
    // the actions work with is set in the data fields. The window takes over ownership of the row.
    int AddRow(long order, long line, long payment, int image) {
        auto row = std::make_unique<CListRowData>();
        CString text;
        text.Format("%ld", order);
        row->m_arrTexts.Add(text);
        row->m_nOrderSeq = order;
        row->m_nOrderLineSeq = line;
        row->m_nPaymentStatus = payment;
        row->m_nImage = image;
        return window->AddRow(std::move(row));
    }
    // The enabled check matters because Qt ignores click() on a disabled button: without it a
    // greyed action would look like one that ran and did nothing. The events are processed
    // afterwards so that work posted by the button is finished when this returns.
    void Click(int id) {
        CWnd* button = window->GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->IsWindowEnabled()) << id;
        static_cast<QAbstractButton*>(button->GetWidget())->click();
        vqtest::ProcessPendingEvents();
    }
    // The click posts the count line's update, which the buttons follow.
    void ClickRow(int row) { vqtest::NotifyOrderListRow(*window, NM_CLICK, row); }
    // Gives payment status, payment date and change date joined by bars. An untouched order 4
    // reads "6||"; once marked as paid it reads "10|2026/03/14 09:30|2026/03/14 09:30".
    std::string Paid(long order) {
        CString sql;
        sql.Format(
            "select nPaymentStatus || '|' || sPaymentDate || '|' || sOrderChangeDate from TOrder where "
            "nOrderSeq = %ld",
            order);
        return Value(sql).str();
    }
    // Collects the boxes of the whole test so far, in the order shown. The list is not emptied
    // between clicks, so an unchanged result after a second click means that click showed no box.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }

    bool wasSilent = false;
    // Optional, so that the fakes start and end at chosen points of SetUp and TearDown and not
    // with the fixture object.
    std::optional<vqtest::FakeClock> clock;
    std::optional<vqtest::FakeSleep> sleep;
    std::unique_ptr<CWendleOrdersDlg> orders;
    // Refers to the orders object above and must be gone before it.
    std::unique_ptr<CWendleOrdersWnd> window;
};

TEST_F(WendleOrdersWndTest, OpensOffscreenAsTheObjectsWindowWithItsControlsAndGivesItBackOnDestroy) {
    Open();
    EXPECT_EQ(orders->GetWindowSide(), window.get());
    for (const auto& button : CWendleOrdersWnd::kActionButtons)
        EXPECT_NE(window->GetDlgItem(button.id), nullptr) << button.id;
    // The tooltips are looked up by position, so adding or moving an action button shifts what
    // these two checks see.
    EXPECT_EQ(window->m_ActionButtons[0].GetToolTipShown(), "Sent emails using the selected template");
    EXPECT_EQ(window->m_ActionButtons[17].GetToolTipShown(), "Configure export settings");
    for (int id : {IDC_ORDER_LIST,
                   IDC_ORDERS_RECORD_TYPE,
                   IDC_ORDERS_FILTER_VALUE,
                   IDC_ORDERS_FILTER_FIELD,
                   IDC_ORDERS_FILTER_CRITERIA,
                   IDC_ORDERS_DATE_FROM1,
                   IDC_ORDERS_DATE_TO1,
                   IDC_ORDERS_DATE_FROM2,
                   IDC_ORDERS_DATE_TO2,
                   IDC_ORDERS_VIEW,
                   IDC_ORDERS_SHIP_DATE,
                   IDC_ORDERS_PAID_DATE,
                   IDC_ORDERS_EMAIL_TEMPLATE,
                   IDC_ORDERS_LOG,
                   IDC_ORDERS_HIGHLIGHT_FILTER,
                   IDC_ORDERS_SHOP_FILTER,
                   IDC_ORDERS_DATE_CHOICE,
                   IDC_ORDERS_STORED_FILTER,
                   IDC_ORDERS_TICK_ALL,
                   IDC_ORDERS_INFO,
                   IDC_ORDERS_USE_PAID_DATE,
                   IDC_ORDERS_USE_SHIP_DATE,
                   IDC_ORDERS_ADVANCED_FILTERING,
                   IDC_ORDERS_USE_STORED_FILTERS})
        EXPECT_NE(window->GetDlgItem(id), nullptr) << id;
    EXPECT_TRUE(window->m_OrderList.GetExtendedStyle() & LVS_EX_CHECKBOXES);

    // Nothing ticked: the actions are greyed; the boxes' values reach the object.
    AddRow(1, -1, 6, 0);
    // The row exists but has no tick, which shows that the buttons depend on ticks and not on rows
    // being present.
    orders->UpdateActionButtons();
    EXPECT_FALSE(window->GetDlgItem(IDC_ORDERS_PAID)->IsWindowEnabled());
    window->CheckDlgButton(IDC_ORDERS_USE_PAID_DATE, BST_CHECKED);
    window->TakeDialogData();
    EXPECT_EQ(orders->GetControls().bUseSelectedPaidDate, 1);

    // A row ticked in the list counts for the object at once; the buttons follow the click.
    window->m_OrderList.SetCheck(0, TRUE);
    EXPECT_EQ(orders->GetOrderList().GetCheckedCount(), 1);
    ClickRow(0);
    EXPECT_TRUE(window->GetDlgItem(IDC_ORDERS_PAID)->IsWindowEnabled());

    // The orders object outlives its window. Its list must still answer afterwards, now with 0
    // ticks although one row was ticked a moment ago.
    window->DestroyWindow();
    EXPECT_EQ(orders->GetWindowSide(), nullptr);
    EXPECT_EQ(orders->GetOrderList().GetCheckedCount(), 0);
}

TEST_F(WendleOrdersWndTest, MoreThan10000TickedRowsStopTheActionWithTheMessageAndExactly10000Go) {
    Open();
    // All 10001 rows name the same order, so the limit is shown to count ticked rows and not
    // different orders.
    for (int row = 0; row < 10001; ++row)
        AddRow(4, -1, 6, 0);
    orders->TickAllOrders();
    ASSERT_EQ(orders->GetOrderList().GetCheckedCount(), 10001);
    Click(IDC_ORDERS_PAID);
    EXPECT_EQ(Texts(), std::vector<std::string>{kTooMany});
    // Order 4 is unchanged: one row too many refuses the whole action, and the first 10000 are not
    // processed either.
    EXPECT_EQ(Paid(4), "6||");

    // Unticked in the list itself, as the user would.
    window->m_OrderList.SetCheck(10000, FALSE);
    EXPECT_EQ(orders->GetOrderList().GetCheckedCount(), 10000);
    Click(IDC_ORDERS_PAID);
    // Still the one message from the first click, so exactly 10000 rows passed without a new one.
    EXPECT_EQ(Texts(), std::vector<std::string>{kTooMany});
    EXPECT_EQ(Paid(4), std::string("10|") + kWindowNow + "|" + kWindowNow);
    // Order 1 has the same payment status but no row in the list, so it must stay as it was.
    EXPECT_EQ(Paid(1), "6||");
}

TEST_F(WendleOrdersWndTest, TickedLinesGiveEachOrderOnceAndButtonCaptionsFollowTheClickedRow) {
    Open();
    AddRow(1, 11, 6, 0);
    AddRow(1, 12, 6, 0);
    AddRow(2, 21, 9, 0);
    AddRow(2, 22, 9, 0);
    AddRow(3, 31, 10, 1);
    for (int row : {0, 1, 2})
        window->SetRowTicked(row, true);
    CString ids, lines;
    // The last argument chooses what is listed. With false, the three ticked rows give the orders
    // "1,2", order 1 once for its two lines; with true they give the lines themselves.
    EXPECT_TRUE(orders->GetSelectedOrderIds(&ids, false, false));
    EXPECT_EQ(ids, "1,2");
    EXPECT_TRUE(orders->GetSelectedOrderIds(&lines, false, true));
    EXPECT_EQ(lines, "11,12,21");

    // Captions: a paid and shipped order offers the reverse actions.
    struct Case {
        int row;
        const char* paid;
        const char* ship;
    };
    // Row 4 is clicked without being ticked, so the captions come from the clicked row and not
    // from the ticks. Row 0 comes second and leaves the button reading "&Ship Orders" for the
    // shipping click below.
    for (const Case& c :
         {Case{4, "&Mark as UnPaid", "Unshi&p Orders"}, Case{0, "&Mark as Paid", "&Ship Orders"}}) {
        ClickRow(c.row);
        EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_PAID), c.paid) << c.row;
        EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_SHIP), c.ship) << c.row;
    }

    // Line mode ships the ticked lines; order 2 keeps line 22 to ship, so only order 1 is shipped.
    orders->GetOrderList().m_bViewShowsOrderLines = true;
    vqtest::ChangeDocumentOptions(
        *orders, [](COrderDocumentOptions& documents) { documents.bDisplayOnlyIncludeSelectedLines = true; });
    Click(IDC_ORDERS_SHIP);
    EXPECT_EQ(Value("select group_concat(nShipped, ',') from (select nShipped from TOrderLine order by "
                    "nOrderLineSeq)"),
              "2,1,3,0,0");
    // Order 1 changes to shipped. Order 3 was stored as shipped from the start, so its 1 is not a
    // result of this click.
    EXPECT_EQ(
        Value("select group_concat(nShippedStatus, ',') from (select nShippedStatus from TOrder order by "
              "nOrderSeq)"),
        "1,0,1,0");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(WendleOrdersWndTest, ColourListHasIgnoreThenEachColourWithItsSwatchAndAtMost255) {
    Exec("delete from TColour");
    // More colours than the list can hold: 255 are taken and "Ignore" is put in front, which makes
    // the 256 entries expected below. Colour 300 with the name "Last" lies beyond the cut.
    for (int seq = 1; seq <= 300; ++seq) {
        CString sql;
        // The stored number has red in its lowest byte, so 0x0000FF for colour 2 must come out as
        // a red swatch, qRgb(255, 0, 0), and not as blue.
        sql.Format("insert into TColour (nColourSeq, nRGB, sName) values (%d, %d, '%s')", seq,
                   seq == 2 ? 0x0000FF : 0x00FF00, seq == 300 ? "Last" : "");
        Exec(sql);
    }
    // The start takes the stored choice.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "HighlightFilter", 999);
    orders->LoadColourList();
    Open();
    CImageCombo& combo = window->m_cbHighlightFilter;
    ASSERT_EQ(combo.GetCount(), 256);
    struct Item {
        int index;
        const char* name;
        QRgb swatch;
    };
    // Colours 1 to 3 were stored without a name and still show one, while entry 255 stays blank.
    // "None" has a white swatch although colour 1 is stored as green.
    for (const Item& item : {Item{0, "Ignore", qRgb(255, 255, 255)}, Item{1, "None", qRgb(255, 255, 255)},
                             Item{2, "Light green", qRgb(255, 0, 0)},
                             Item{3, "Butterscotch", qRgb(0, 255, 0)}, Item{255, "", qRgb(0, 255, 0)}}) {
        EXPECT_EQ(combo.GetLBText(item.index), item.name) << item.index;
        const QImage swatch = combo.GetItemBitmap(item.index).toImage();
        EXPECT_EQ(swatch.size(), QSize(12, 12)) << item.index;
        EXPECT_EQ(swatch.pixel(5, 5), item.swatch) << item.index;
    }
    EXPECT_EQ(orders->GetControls().nHighlightFilter, 255);
    EXPECT_EQ(combo.GetCurSel(), 255);

    // With no colours stored even "Ignore" is left out, and the selection becomes -1 on both
    // sides.
    Exec("delete from TColour");
    orders->LoadColourList();
    window->FillColourList(combo);
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(orders->GetControls().nHighlightFilter, -1);
}

TEST_F(WendleOrdersWndTest, OptionsSheetOffersThePagesOfTheUsersFeaturesInTheirOrder) {
    Open();
    struct Case {
        long features, features2;
        std::vector<std::string> pages;
    };
    // Without features four pages remain, and the three bits of the last case add three more
    // between "Shipping" and "Reports". "Reports" closes the list in each case.
    const Case cases[] = {
        {7307198,
         11,
         {"Display", "Other", "Shipping", "Invoice Options", "Packing List Options", "Purchase Order Options",
          "Format Address", "Customer Emails", "Text Macros", "Order Tracking", "Company Details",
          "Reports"}},
        {0, 0, {"Display", "Other", "Shipping", "Reports"}},
        {0x4 | 0x20,
         0x8,
         {"Display", "Other", "Shipping", "Purchase Order Options", "Format Address", "Company Details",
          "Reports"}},
    };
    for (const Case& c : cases) {
        vqtest::ChangeFeatures(*orders, c.features, c.features2);
        std::vector<std::string> pages;
        // The hook gets the sheet when it goes modal and has to end it itself. It writes into the
        // page list of this turn of the loop, so it is set anew for each case. Cancel keeps the
        // sheet's values out of the object.
        CWnd::SetModalHook([&](CWnd& shown) {
            auto& sheet = dynamic_cast<CPropertySheet&>(shown);
            EXPECT_EQ(sheet.GetWindowText(), "Options");
            for (int i = 0; i < sheet.GetPageCount(); ++i)
                pages.push_back(sheet.GetPage(i)->GetCaption().str());
            sheet.EndDialog(IDCANCEL);
        });
        // Goes through the command message as the menu would, so the sheet does not open until the
        // events are processed on the next line.
        window->PostCommand(ID_ORDERS_OPTIONS);
        vqtest::ProcessPendingEvents();
        EXPECT_EQ(pages, c.pages) << c.features;
    }

    // OK gives the object the rules the address page stored; the next sheet opens where this one ended.
    vqtest::ChangeFeatures(*orders, 7307198, 11);
    // Makes sure the rule starts at 0, so that the 1 checked later comes from the click on the
    // page.
    ASSERT_EQ(orders->GetAddressRules().m_nUpperCase[CAddressRules::Name][CAddressRules::Delivery], 0);
    CWnd::SetModalHook([&](CWnd& shown) {
        auto& sheet = dynamic_cast<CPropertySheet&>(shown);
        // Index 6 is "Format Address" under the features just set. With fewer features the same
        // index is another page, which the cast below would catch.
        sheet.SetActivePage(6);
        auto* page = dynamic_cast<CFormatAddressPage*>(sheet.GetActivePage());
        ASSERT_NE(page, nullptr);
        static_cast<QAbstractButton*>(page->GetDlgItem(IDC_NAME_DEL_UPPER)->GetWidget())->click();
        sheet.PressButton(PSBTN_OK);
    });
    window->OnOptions();
    EXPECT_EQ(orders->GetAddressRules().m_nUpperCase[CAddressRules::Name][CAddressRules::Delivery], 1);
    // An impossible index, so that the last check also fails if the sheet never opens.
    int opened = -1;
    CWnd::SetModalHook([&](CWnd& shown) {
        auto& sheet = dynamic_cast<CPropertySheet&>(shown);
        opened = sheet.GetActiveIndex();
        sheet.EndDialog(IDCANCEL);
    });
    window->OnOptions();
    EXPECT_EQ(opened, 6);
}

TEST_F(WendleOrdersWndTest, OptionsSheetOkHandsTheDocumentAndReportChoicesToTheObject) {
    Open();
    // Both starting values differ from what OK should leave: the picking box is off, so one click
    // turns it on, and the grouping is one the reports page does not know.
    vqtest::ChangeReportContents(*orders, [](CReportContentOptions& contents) {
        contents.bPickingIncludeOrders = false;
        contents.sSalesGroupingName = "Order :: Nothing";
        contents.sSalesGroupingSQL = "sNothing";
    });
    CWnd::SetModalHook([&](CWnd& shown) {
        auto& sheet = dynamic_cast<CPropertySheet&>(shown);
        sheet.SetActivePage(3);
        CPropertyPage* invoice = sheet.GetActivePage();
        ASSERT_EQ(invoice->GetCaption().str(), "Invoice Options");
        static_cast<QAbstractButton*>(invoice->GetDlgItem(IDC_REPORT_SET_DOCWALLETS)->GetWidget())->click();
        // "Reports" is the last page, so it is reached by the page count and not by a fixed index.
        sheet.SetActivePage(sheet.GetPageCount() - 1);
        CPropertyPage* reports = sheet.GetActivePage();
        static_cast<QAbstractButton*>(reports->GetDlgItem(IDC_REPORTS_PICKING_ORDERS)->GetWidget())->click();
        sheet.PressButton(PSBTN_OK);
    });
    window->OnOptions();
    // One click on the page sets the template and the paper type together, so both are checked.
    EXPECT_EQ(orders->GetDocumentOptions().InvoiceOptions.m_strTemplate.str(),
              "Templates\\InvoiceDocWallets.html");
    EXPECT_EQ(orders->GetDocumentOptions().InvoiceOptions.m_nPaperType, 1);
    EXPECT_TRUE(orders->GetReportContents().bPickingIncludeOrders);
    // The stored grouping is not in the catalogue: OK takes no grouping.
    EXPECT_EQ(orders->GetReportContents().sSalesGroupingName.str(), " Don't group orders");
    EXPECT_EQ(orders->GetReportContents().sSalesGroupingSQL.str(), "");
}

TEST_F(WendleOrdersWndTest, PrintingFromTheWindowShowsProgressWhileTheEngineRunsButNotSilently) {
    RecordingDocumentChoices documents;
    SetOrderDocumentService(&documents);
    Open();
    AddRow(2, -1, 9, 0);
    window->SetRowTicked(0, true);
    orders->UpdateActionButtons();
    Click(IDC_ORDERS_PRINT_INVOICES);
    Click(IDC_ORDERS_PRINT_PACKING_LISTS);
    EXPECT_FALSE(WindowShown("Fennick Order Processing"));
    // Order 2 is still ticked, yet the silent run takes the given ids "1,3". The mode 2 run after
    // it reports the ticked order 2 again.
    orders->SetOrderIdsToProcess("1,3");
    orders->AutoPrintInvoices();
    orders->PrintInvoicesMode2();
    EXPECT_EQ(documents.runs,
              (std::vector<std::string>{"1 invoices 2 with progress", "1 packing lists 2 with progress",
                                        "1 invoices 1,3", "2 invoices 2"}));
}

// The button asks about the ticked orders first; only Yes sends.
TEST_F(WendleOrdersWndTest, EmailButtonAsksThenSendsTheChosenTemplateToTheTickedOrdersOnly) {
    RecordingDocumentChoices documents;
    SetOrderDocumentService(&documents);
    InstallOrderMail();
    Open();
    // Pressed by a person, not by a batch start: there is someone to ask.
    g_bBatchCommand = false;
    AddRow(2, -1, 9, 0);
    AddRow(3, -1, 9, 0);
    AddRow(4, -1, 9, 0);
    window->SetRowTicked(0, true);
    window->SetRowTicked(2, true);
    orders->UpdateActionButtons();
    // Replaces the combo's names so that position 1 certainly exists. The question is compared
    // with the mail service's template at that same position, not with the text put in here.
    window->m_cbEmailTemplate.ResetContent();
    for (const char* name : {"Dispatched", "Thank you"})
        window->m_cbEmailTemplate.AddString(name);
    window->m_cbEmailTemplate.SetCurSel(1);
    const CStringArray stored = GetOrderMailService()->TemplateNames();
    ASSERT_GE(stored.GetSize(), 2);
    const std::string question =
        "Do you want to send the " + stored[1].str() + " email to the 2 selected customer(s)?";
    // No comes first, so the single run counted after the loop can only belong to Yes.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // Boxes from earlier turns stay in the list; the question of this turn is the first one
        // after this position.
        const size_t shownBefore = boxes.Shown().size();
        boxes.Answer(answer);
        Click(IDC_ORDERS_EMAIL);
        ASSERT_GT(boxes.Shown().size(), shownBefore);
        EXPECT_EQ(boxes.Shown()[shownBefore].text, question);
    }
    ASSERT_EQ(documents.runs.size(), 1u) << "No sends nothing";
    // An e-mail run reaches the document service as mode 7, and its last argument is the position
    // of the chosen template, here 1.
    EXPECT_EQ(documents.runs[0].substr(0, 2), "7 ");
    EXPECT_NE(documents.runs[0].find("2,4"), std::string::npos) << documents.runs[0];
    EXPECT_EQ(documents.focusedValues, std::vector<long>{1});
}

TEST_F(WendleOrdersWndTest, DocumentRunShowsItsProgressInTheStatusLineAndNoMessageBox) {
    vqtest::ScriptedMessageBoxes shown;
    COrderDocumentEngine engine;
    SetOrderDocumentService(&engine);
    vqtest::ChangeDocumentOptions(
        *orders, [](COrderDocumentOptions& documents) { documents.bDisplayZeroShippedItems = true; });
    Exec("insert into TCustomer (nCustSeq, nType, nState, sName) values (70, 0, 0, 'Ann Buyer')");
    Exec("update TOrder set nInvoiceSeq = 70, nDeliverySeq = 70 where nOrderSeq = 2");
    std::filesystem::create_directories(ProgramFolder() + "/Templates");
    // A template with a single macro is enough: the test looks at the status line during printing
    // and not at the page.
    vqtest::WriteWholeFile(ProgramFolder() + "/Templates/Invoice.html", "<p>[%INV_CUST_NAME%]</p>");
    vqtest::ChangeDocumentOptions(*orders, [](COrderDocumentOptions& documents) {
        documents.InvoiceOptions.m_strTemplate = "Templates\\Invoice.html";
    });
    Open();
    std::vector<std::string> statusAtPrint;
    // The hook is called in the middle of the run, the one moment at which the status text can be
    // seen before it is cleared. It also replaces the real printing.
    HtmlPrintHook previous = SetHtmlPrintHook([&](const HtmlPrintJob&) {
        statusAtPrint.push_back(window->GetDlgItemText(IDC_ORDERS_INFO_BAR).str());
        return HtmlPrintResult();
    });
    AddRow(2, -1, 9, 0);
    window->SetRowTicked(0, true);
    orders->UpdateActionButtons();
    Click(IDC_ORDERS_PRINT_INVOICES);
    SetHtmlPrintHook(previous);
    EXPECT_EQ(statusAtPrint, std::vector<std::string>{"Processing 1 of 1"});
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_INFO_BAR).str(), "");
    // The front element is read when the check has failed, and then the list is not empty.
    EXPECT_TRUE(shown.Shown().empty()) << shown.Shown().front().text;
}

// A tracking run from the window: while an order is sent the information bar names it, as the
// run's log does, and the bar is empty once the run is over. The third order is declined.
TEST_F(WendleOrdersWndTest, TrackingNamesEachOrderInTheInfoBarAndClearsItAtTheEnd) {
    // The server needs a Python package, so the test is skipped, not failed, where that is absent.
    if (!vqtest::LoopbackServer::FtpAvailable())
        GTEST_SKIP() << "pyftpdlib is not installed";
    const auto server = vqtest::StartTrackingServer(Path("site"), Path("ftp.log"), ProgramFolder(), true);
    CTrackOptions tracking;
    SetOrderTrackingService(&tracking);
    Exec("insert into TCustomer (nCustSeq, sName) values (1, 'Ann Lee')");
    Exec("update TOrder set sSalesNum = 'T-' || nOrderSeq, nInvoiceSeq = 1, nDeliverySeq = 1");

    Open();
    // Order 3 gets no row, so the third of the three selected orders is order 4.
    for (long order : {1, 2, 4})
        window->SetRowTicked(AddRow(order, -1, 6, 0), true);
    orders->UpdateActionButtons();
    // The bar as each order's question comes (the order before it is sent by then) and as the
    // results window opens.
    std::vector<std::string> barAtQuestions;
    std::string barAtResults = "(no results window)";
    SetResultsWindow([&](const CString&, const CStringArray&) {
        barAtResults = window->GetDlgItemText(IDC_ORDERS_INFO_BAR).str();
    });
    // Other questions are answered Yes and not recorded. Of the tracking questions the first two
    // get Yes, and the third makes the count 3 and gets No.
    MessageBoxHandler previous = SetMessageBoxHandler([&](HWND, const char* text, const char*, UINT) {
        if (std::string(text).rfind("Do you want to create the tracking information", 0) != 0)
            return IDYES;
        barAtQuestions.push_back(window->GetDlgItemText(IDC_ORDERS_INFO_BAR).str());
        return barAtQuestions.size() < 3 ? IDYES : IDNO;
    });
    Click(IDC_ORDERS_TRACK);
    SetMessageBoxHandler(std::move(previous));
    SetResultsWindow(nullptr);
    SetOrderTrackingService(nullptr);

    // The bar lags one order behind the questions: it is empty at the first, names T-1 at the
    // second and T-2 at the third. T-4 does not appear because it was declined.
    EXPECT_EQ(barAtQuestions, (std::vector<std::string>{"", "Sending tracking details for order T-1 (1 of 3)",
                                                        "Sending tracking details for order T-2 (2 of 3)"}));
    EXPECT_EQ(barAtResults, "");
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_INFO_BAR).str(), "");
    EXPECT_TRUE(std::filesystem::exists(Path("site/orders/track/_ZV_T-2.html")));
    EXPECT_FALSE(std::filesystem::exists(Path("site/orders/track/_ZV_T-4.html")));
}

} // namespace
