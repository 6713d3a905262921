// The order-list window's start and life over a real site: the batch start as the hosting process
// asks for it, the site check, the details sheet from a double click (the change stamp only after
// an edit), and the close that saves the settings.
#include "OrderListWindowSite.h"

#include "Common/Files/LockFile.h"
#include "Common/Files/MessageFile.h"
#include "Common/Files/UserMessages.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/ManageMessagesDlg.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/Ui/mail/Wizard97Sheet.h"
#include "Main/Ui/orderlist/FeaturesDlg.h"
#include "Main/Ui/orderlist/OrderImportWindow.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/AddOrderWizard.h"
#include "Main/Ui/orders/DetailsCustomPage.h"
#include "Main/Ui/orders/DetailsCustomerPage.h"
#include "Main/Ui/orders/DetailsMemoPage.h"
#include "Main/Ui/orders/DetailsOrders.h"
#include "Main/Ui/orders/HighlightColoursDlg.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrderItemDlg.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/import/NativeOrderEntry.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Main/orders/OrderListBatchStart.h"
#include "Main/orders/OrderListStart.h"
#include "Main/orders/OrderNoticeReader.h"
#include "Main/orders/OrderServices.h"
#include "support/ChildProcess.h"
#include "support/ScreenPictures.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kSsNoSiteLocal[] =
    "A Local site can't be accessed, please create a new site or select another";
constexpr char kSsNoSiteRemote[] =
    "A Remote site can't be accessed, please create a new site or select another";

// Notes each document run's mode and orders.
class SsRecordingDocuments : public COrderDocumentService {
public:
    void ProcessDocuments(CWendleOrdersDlg& window, int mode, const CString&, const CString&,
                          long focused) override {
        runs.push_back(std::to_string(mode) + ":" + std::to_string(focused) + ":" +
                       std::to_string(window.GetOrderList().GetCheckedCount()));
    }
    void LoadMacros(CWendleOrdersDlg&) override {}
    std::vector<std::string> runs;
};

struct SsBatchFlags {
    bool bExport = false;
    bool bEmail = false;
    const char* sEmailTemplate = "";
    bool bPrintInvoices = false;
    bool bShip = false;
    bool bEmailWhenNoOrders = false;
    bool bExit = false;
};

void SsSetBatchFlags(const SsBatchFlags& flags) {
    g_bBatchExport = flags.bExport;
    g_bBatchExportOption = false;
    g_bBatchEmail = flags.bEmail;
    g_sBatchEmailTemplate = flags.sEmailTemplate;
    g_bBatchPrintInvoices = flags.bPrintInvoices;
    g_bBatchShip = flags.bShip;
    g_bBatchEmailWhenNoOrders = flags.bEmailWhenNoOrders;
    g_bBatchExit = flags.bExit;
}

class OrderListWndStartTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        sleep.emplace();
        SetOrderDocumentService(&documents);
    }
    void TearDown() override {
        SsSetBatchFlags({});
        g_bCompactAtStart = false;
        SetOrderDocumentService(nullptr);
        sleep.reset();
        g_nAutoRefreshTimer = 0;
        g_bCustomCaptionsChanged = false;
        OrderListWindowSite::TearDown();
    }

    // Adds a row for a seeded order, as the list fill makes it.
    int AddOrderRow(long order) {
        auto row = std::make_unique<CListRowData>();
        row->m_arrTexts.Add(CString(std::to_string(order).c_str()));
        row->m_nOrderSeq = order;
        return window->AddRow(std::move(row));
    }
    std::string ChangeStamp(long order) {
        CString sql;
        sql.Format("select sOrderChangeDate from TOrder where nOrderSeq = %ld", order);
        return Value(sql).str();
    }
    long StampedOrders() { return atol(Value("select count(*) from TOrder where sOrderChangeDate <> ''")); }

    struct Case {
        const char* name;
        SsBatchFlags flags;
        std::vector<std::string> lines;
        std::vector<std::string> runs;
        bool ended;
    };
    // Opens the window once per case with the case's flags: the run log's lines, the document
    // runs and whether the window ended.
    void RunBatchCases(const std::vector<Case>& cases);

    SsRecordingDocuments documents;
    std::optional<vqtest::FakeSleep> sleep;
};

// With an empty list each flag's step is run or passed over exactly as the sequence says, the lines
// reach the run log, and the exit ends the window with 0.
TEST_F(OrderListWndStartTest, TheBatchStartRunsTheHostsStepsOverTheListTheStartFilled) {
    const std::vector<Case> cases = {
        {"exit only",
         {.bExit = true},
         {"Selecting all orders from given filter", "0 orders to process", "No orders found to process",
          "Exiting"},
         {},
         true},
        {"every step, no orders: all passed over",
         {.bExport = true, .bEmail = true, .bPrintInvoices = true, .bShip = true},
         {"Selecting all orders from given filter", "0 orders to process", "No orders found to process"},
         {},
         false},
        {"mail when there are none goes on to the mail step",
         {.bEmail = true, .sEmailTemplate = "No such template", .bEmailWhenNoOrders = true, .bExit = true},
         {"Selecting all orders from given filter", "0 orders to process", "Sending Emails", "Exiting"},
         {"7:0:0"},
         true},
    };
    Exec("delete from TOrderLine");
    Exec("delete from TOrder");
    RunBatchCases(cases);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// Over the fifty orders the start lists ("All" before the feature upgrade): every order is ticked
// and each asked step runs over them.
TEST_F(OrderListWndStartTest, TheBatchStartTicksEveryListedOrderForItsSteps) {
    const std::string exportFile = Path("batch.csv");
    orders->GetOrderList().m_ViewRecords[0].ExportFile = exportFile.c_str();
    const std::string thirdTemplate = CEmailCustomersPage().m_Templates[2].Name.str();
    const std::vector<Case> cases = {
        {"export and mail only when there are none",
         {.bExport = true, .bEmail = true, .bEmailWhenNoOrders = true},
         {"Selecting all orders from given filter", "50 orders to process",
          "Email will not be sent as there are orders", "Exporting Orders"},
         {},
         false},
        {"mail with the third template by name, invoices, ship and exit",
         {.bEmail = true,
          .sEmailTemplate = thirdTemplate.c_str(),
          .bPrintInvoices = true,
          .bShip = true,
          .bExit = true},
         {"Selecting all orders from given filter", "50 orders to process", "Sending Emails",
          "Printing Invoices", "Shipping orders", "Exiting"},
         {"7:2:50", "1:-1:50"},
         true},
    };
    RunBatchCases(cases);
    // One line an order (the view has no heading line).
    const std::string exported = vqtest::ReadWholeFile(exportFile);
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 50) << exported;
    EXPECT_EQ(Value("select count(*) from TOrder where nShippedStatus = 1"), "50");
}

void OrderListWndStartTest::RunBatchCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SsSetBatchFlags(c.flags);
        documents.runs.clear();
        CStringArray lines;
        {
            CLogFile::ScopedToMemory collect(g_Log, lines);
            OpenWindow();
        }
        std::vector<std::string> logged;
        for (int i = 0; i < lines.GetSize(); ++i)
            logged.push_back(lines[i].str());
        EXPECT_EQ(logged, c.lines);
        EXPECT_EQ(documents.runs, c.runs);
        EXPECT_EQ(window->GetResult() == 0, c.ended);
        // The count line follows the ticks.
        const std::string selected =
            ": " + std::to_string(orders->GetOrderList().GetCheckedCount()) + " selected";
        EXPECT_NE(window->GetDlgItemText(IDC_ORDERS_COUNT).str().find(selected), std::string::npos)
            << window->GetDlgItemText(IDC_ORDERS_COUNT).str();
        window->DestroyWindow();
        window.reset();
    }
}

// The site check names the kind of site the user works with, and the window opens all the same.
TEST_F(OrderListWndStartTest, ASiteThatCannotBeReachedIsReportedAndTheWindowStillOpens) {
    struct Case {
        CurrentSiteSettings site;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"My Shop", "", true}, nullptr},
        {{"Closed Shop", "", true}, kSsNoSiteLocal},
        {{"", "Far Shop", false}, kSsNoSiteRemote},
        {{"../My Shop", "", true}, kSsNoSiteLocal},
    };
    g_bBatchCommand = false;
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "CheckForViewsOnStart", false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site.SiteName().str());
        orders->SetSiteSettings(c.site);
        const size_t before = boxes.Shown().size();
        OpenWindow();
        ASSERT_NE(window->GetWidget(), nullptr);
        EXPECT_EQ(window->IsSiteAccessible(), c.message == nullptr);
        std::vector<std::string> texts;
        // The start's tips may come too.
        for (size_t i = before; i < boxes.Shown().size(); ++i)
            if (boxes.Shown()[i].text.find("site can't") != std::string::npos)
                texts.push_back(boxes.Shown()[i].text);
        if (c.message)
            EXPECT_EQ(texts, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(texts.empty()) << texts.front();
        window->DestroyWindow();
        window.reset();
    }
}

// The sheet opens on the page shown last; OK after an edit stamps that order alone, OK without one
// stamps nothing, and the page it closed on is remembered.
TEST_F(OrderListWndStartTest, TheDetailsSheetFromADoubleClickStampsTheOrderOnlyAfterAnEdit) {
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edited" : "looked at");
        COrderListSettings settings = orders->GetListSettings();
        settings.nLastPageShown = 3;
        orders->SetListSettings(settings);
        OpenWindow();
        AddOrderRow(4);
        const int row = AddOrderRow(5);
        bool opened = false;
        CWnd::SetModalHook([&](CWnd& dialog) {
            auto* sheet = dynamic_cast<COrderDetailsSheet*>(&dialog);
            if (!sheet)
                return;
            opened = true;
            auto* memo = dynamic_cast<CDetailsMemoPage*>(sheet->GetActivePage());
            ASSERT_NE(memo, nullptr) << "the memo page, shown last";
            if (edit) {
                vqtest::Click(*memo, IDC_ORDER_DETAILS_CHANGE);
                auto* text = static_cast<QPlainTextEdit*>(memo->GetDlgItem(IDC_MEMO_TEXT)->GetWidget());
                text->moveCursor(QTextCursor::End);
                text->insertPlainText("x");
                text->insertPlainText("y");
            }
            vqtest::Click(dialog, IDOK);
        });
        DoubleClick(row);
        CWnd::SetModalHook(nullptr);
        EXPECT_TRUE(opened);
        EXPECT_EQ(orders->GetListSettings().nLastPageShown, 3);
        EXPECT_EQ(ChangeStamp(5), edit ? "2026/03/14 09:30" : "");
        EXPECT_EQ(StampedOrders(), edit ? 1 : 0);
        if (edit) {
            EXPECT_EQ(Value("select mNotes from TOrder where nOrderSeq = 5").Right(3), ":xy")
                << Value("select mNotes from TOrder where nOrderSeq = 5");
        }
        window->DestroyWindow();
        window.reset();
    }
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// The change notice as the main program of another PC reads it: 0 when the site's change count
// is the one expected.
VQ_CHILD(OrderListWndStartReadChanges) {
    const OrderNotices::Result read =
        OrderNotices::ReadNotices(args.at(0).c_str(), args.at(1).c_str(), true, OrderNotices::Counts());
    return read.After.nChangedOrders == std::stol(args.at(2))
               ? 0
               : 10 + static_cast<int>(read.After.nChangedOrders);
}

// An edit made only on the customer page is a change like any other: the order is stamped, the
// other programs are told and the list shows the edit. (A seeded order's invoice and delivery
// customer are one row, which the delivery side is written to last.)
TEST_F(OrderListWndStartTest, ACustomerPageOnlyEditStampsTheOrderAndTellsTheOtherPrograms) {
    COrderListSettings settings = orders->GetListSettings();
    settings.nLastPageShown = 0;
    orders->SetListSettings(settings);
    OpenWindow();
    int row = -1;
    for (int i = 0; i < window->GetRowCount(); ++i)
        if (window->GetRowData(i)->m_nOrderSeq == 5)
            row = i;
    ASSERT_GE(row, 0);
    const CString folder = g_sProgramFolder;
    ASSERT_EQ(vqtest::RunChildren({{"OrderListWndStartReadChanges", {folder.GetString(), "My Shop", "-1"}}}),
              0)
        << "no change posted before";
    CWnd::SetModalHook([&](CWnd& dialog) {
        auto* sheet = dynamic_cast<COrderDetailsSheet*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        auto* customer = dynamic_cast<CDetailsCustomerPage*>(sheet->GetActivePage());
        ASSERT_NE(customer, nullptr);
        vqtest::Click(*customer, IDC_ORDER_DETAILS_CHANGE);
        auto* edit = static_cast<QLineEdit*>(customer->GetDlgItem(IDC_CUST_DEL_NAME)->GetWidget());
        edit->setFocus();
        edit->selectAll();
        edit->insert("Rosa Renamed");
        vqtest::Click(dialog, IDOK);
    });
    DoubleClick(row);
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(Value("select sName from TCustomer where nCustSeq = 5"), "Rosa Renamed");
    EXPECT_EQ(ChangeStamp(5), "2026/03/14 09:30");
    EXPECT_EQ(StampedOrders(), 1);
    EXPECT_EQ(vqtest::RunChildren({{"OrderListWndStartReadChanges", {folder.GetString(), "My Shop", "1"}}}),
              0);
    vqtest::ProcessPendingEvents();
    bool listed = false;
    for (int i = 0; i < window->GetRowCount(); ++i) {
        const CListRowData* data = window->GetRowData(i);
        for (int cell = 0; data && data->m_nOrderSeq == 5 && cell < data->m_arrTexts.GetSize(); ++cell)
            listed = listed || data->m_arrTexts[cell] == "Rosa Renamed";
    }
    EXPECT_TRUE(listed) << "the list was filled again";
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// Notes the sites the import command opened the import window over.
class SsImportWindow : public COrderImportWindow {
public:
    OrderImportOutcome Run(const OrderImportRequest& request, CWnd*) override {
        sites.push_back(request.site.str());
        return {};
    }
    std::vector<std::string> sites;
};

// The first start over a site asks about the wizard and an import, once, instead of the tips; a
// site added later asks on its own first start, and a batch start never asks.
TEST_F(OrderListWndStartTest, TheFirstStartOverASiteOffersTheWizardAndAnImportOnce) {
    g_bBatchCommand = false;
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "CheckForViewsOnStart", false);
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "\\My Shop", "FirstStartDone", false);
    AddSite("Second Shop");
    SsImportWindow import;
    COrderImportWindow* previous = SetOrderImportWindow(&import);
    struct Start {
        std::vector<std::string> questions;
        std::vector<std::string> windows;
    };
    auto start = [&](const char* site, const std::vector<int>& answers) {
        orders->SetSiteSettings({site, "", true});
        for (int answer : answers)
            boxes.Answer(answer);
        const size_t before = boxes.Shown().size();
        Start seen;
        CWnd::SetModalHook([&](CWnd& dialog) {
            seen.windows.push_back(dynamic_cast<CWizard97Sheet*>(&dialog) ? "wizard"
                                   : dynamic_cast<CAssistantMessageDlg*>(&dialog)
                                       ? "tip"
                                       : dialog.GetWindowText().str());
            dialog.EndModalLoop(IDCANCEL);
        });
        OpenWindow();
        vqtest::ProcessPendingEvents();
        CWnd::SetModalHook(nullptr);
        for (size_t i = before; i < boxes.Shown().size(); ++i)
            seen.questions.push_back(boxes.Shown()[i].text);
        window->DestroyWindow();
        window.reset();
        return seen;
    };

    const Start first = start("My Shop", {IDYES, IDYES});
    ASSERT_EQ(first.questions.size(), 2u);
    EXPECT_NE(first.questions[0].find("first time"), std::string::npos) << first.questions[0];
    EXPECT_NE(first.questions[0].find("\"My Shop\""), std::string::npos) << first.questions[0];
    EXPECT_NE(first.questions[0].find("Quick Setup Wizard"), std::string::npos) << first.questions[0];
    EXPECT_EQ(first.questions[1], "Would you like to import orders now?");
    EXPECT_EQ(first.windows, std::vector<std::string>{"wizard"}) << "no tips at the first start";
    EXPECT_EQ(import.sites, std::vector<std::string>{"My Shop"});

    const Start second = start("My Shop", {});
    EXPECT_TRUE(second.questions.empty()) << second.questions.front();
    EXPECT_EQ(second.windows, (std::vector<std::string>{"tip", "tip"}));

    g_bBatchCommand = true;
    const Start batch = start("Second Shop", {});
    EXPECT_TRUE(batch.questions.empty()) << batch.questions.front();
    EXPECT_TRUE(OrderListStart::IsFirstStart("Second Shop")) << "a batch start is not the user's first";
    g_bBatchCommand = false;

    const Start added = start("Second Shop", {IDNO, IDNO});
    EXPECT_EQ(added.questions.size(), 2u);
    EXPECT_NE(added.questions.front().find("\"Second Shop\""), std::string::npos);
    EXPECT_TRUE(added.windows.empty()) << added.windows.front();
    EXPECT_EQ(import.sites, std::vector<std::string>{"My Shop"}) << "no import after No";
    EXPECT_TRUE(start("Second Shop", {}).questions.empty());
    SetOrderImportWindow(previous);
}

// The date filter's caption names the date column the filter uses, from the start on and again
// whenever the setting is taken anew.
TEST_F(OrderListWndStartTest, TheDateCaptionNamesTheDateTheFilterUses) {
    const std::vector<std::pair<long, const char*>> cases = {
        {0, "Checkout Date:"}, {1, "Payment Date:"}, {2, "Dispatch Date:"},
        {3, "Import Date:"},   {4, "Date"},          {-1, "Date"},
    };
    COrderListSettings settings = orders->GetListSettings();
    for (const auto& [format, caption] : cases) {
        SCOPED_TRACE(format);
        settings.nDateFormatToUse = format;
        orders->SetListSettings(settings);
        OpenWindow();
        EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_DATE_CAPTION), caption);
        EXPECT_EQ(orders->GetDateCaption(), caption);
        window->DestroyWindow();
        window.reset();
    }
    OpenWindow();
    settings.nDateFormatToUse = 1;
    orders->SetListSettings(settings);
    orders->UpdateDateCaption();
    EXPECT_EQ(window->GetDlgItemText(IDC_ORDERS_DATE_CAPTION), "Payment Date:");
}

// Each start shows the introduction until it is switched off, then the first tip not switched off.
TEST_F(OrderListWndStartTest, EachStartShowsTheIntroductionAndTheFirstTipStillOn) {
    g_bBatchCommand = false;
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "CheckForViewsOnStart", false);
    const auto& tips = OrderListStart::Tips();
    auto start = [&](bool switchOff) {
        std::vector<std::string> shown;
        CWnd::SetModalHook([&](CWnd& dialog) {
            if (auto* tip = dynamic_cast<CAssistantMessageDlg*>(&dialog)) {
                shown.push_back(tip->m_strMessage.str());
                tip->m_nDontShowAgain = switchOff;
            }
            dialog.EndModalLoop(IDOK);
        });
        OpenWindow();
        CWnd::SetModalHook(nullptr);
        window->DestroyWindow();
        window.reset();
        return shown;
    };
    EXPECT_EQ(start(true), (std::vector<std::string>{tips[0], tips[1]}));
    EXPECT_EQ(start(false), std::vector<std::string>{tips[2]});
    EXPECT_EQ(start(true), std::vector<std::string>{tips[2]});
    EXPECT_EQ(start(false), std::vector<std::string>{tips[3]});
}

// The four feature buttons of the toolbar follow their bits of the feature mask; the others are
// always on.
TEST_F(OrderListWndStartTest, TheToolbarsFeatureButtonsFollowTheirBits) {
    const std::vector<std::pair<int, long>> featured = {
        {ID_ORDERS_PRODUCT_MANAGER, 0x2}, {32783, 0x40000}, {ID_ORDERS_OPTIONS, 0x400}, {32793, 0x80000}};
    constexpr long kSsAll = 0x2 | 0x40000 | 0x400 | 0x80000;
    for (const auto& [command, bit] : featured) {
        SCOPED_TRACE(command);
        vqtest::ChangeFeatures(*orders, kSsAll & ~bit, 11);
        OpenWindow();
        QToolBar* toolBar = window->GetToolBar();
        ASSERT_NE(toolBar, nullptr);
        int buttons = 0;
        for (QAction* action : toolBar->actions()) {
            if (action->isSeparator())
                continue;
            ++buttons;
            EXPECT_EQ(action->isEnabled(), action->data().toInt() != command) << action->data().toInt();
        }
        EXPECT_EQ(buttons, 7);
        window->DestroyWindow();
        window.reset();
    }
}

// Another PC starting at the same moment holds the empty key of the order-edit lock file: the
// start waits for it half a second at a time, ten times at most, and opens either way.
TEST_F(OrderListWndStartTest, TheStartWaitsForAnotherPCsStartAtMostTenTimes) {
    for (const int releasedAfter : {3, 99}) {
        SCOPED_TRACE(releasedAfter);
        auto other = std::make_unique<CLockFile>(kOrderLockFileName, 30, 20);
        other->SetSlotComputer("OTHER-PC");
        ASSERT_EQ(other->SyncSlot(ProgramFolder().c_str(), "", false, false, false), CLockFile::kSyncDone);
        std::vector<DWORD> pauses;
        sleep.reset();
        sleep.emplace([&](DWORD milliseconds) {
            pauses.push_back(milliseconds);
            if (static_cast<int>(pauses.size()) == releasedAfter)
                other.reset();
        });
        OpenWindow();
        EXPECT_EQ(pauses, std::vector<DWORD>(std::min(releasedAfter, 10), 500));
        EXPECT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders);
        window->DestroyWindow();
        window.reset();
    }
}

// In a batch start a site that cannot be reached ends the process at once, with -1.
TEST_F(OrderListWndStartTest, ABatchStartWithoutItsSiteEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            orders->SetSiteSettings({"Closed Shop", "", true});
            SsSetBatchFlags({.bShip = true});
            OpenWindow();
        },
        testing::ExitedWithCode(255), "");
}

// The toolbar's add-order command: the wizard's order is written, the list refilled with it.
TEST_F(OrderListWndStartTest, TheAddOrderCommandAddsTheWizardsOrderToTheList) {
    InstallOrderEntry();
    OpenWindow();
    ASSERT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders);
    auto type = [](CWnd& page, int id, const char* text) {
        auto* edit = static_cast<QLineEdit*>(page.GetDlgItem(id)->GetWidget());
        edit->setFocus();
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
    };
    bool finished = false;
    CWnd::SetModalHook([&](CWnd& dialog) {
        if (dynamic_cast<COrderItemDlg*>(&dialog)) {
            dialog.SetDlgItemText(IDC_ITEM_CODE, "ITEM-9");
            dialog.SetDlgItemText(IDC_ITEM_DESC, "Tea towel");
            dialog.SetDlgItemText(IDC_ITEM_PRICE, "4.00");
            dialog.SetDlgItemText(IDC_ITEM_QTY, "2");
            vqtest::Click(dialog, IDOK);
            return;
        }
        auto* wizard = dynamic_cast<CAddOrderWizard*>(&dialog);
        if (!wizard) {
            dialog.EndModalLoop(IDCANCEL);
            return;
        }
        type(*wizard->CustomerPage(), IDC_CUST_INV_BUYER_ID, "kim");
        type(*wizard->CustomerPage(), IDC_CUST_INV_NAME, "Kim O'Brien");
        wizard->PressButton(PSBTN_NEXT);
        vqtest::Click(*wizard->OrdersPage(), IDC_DO_ADD_LINE);
        wizard->PressButton(PSBTN_NEXT);
        wizard->PressButton(PSBTN_FINISH);
        finished = !wizard->ContinueModal();
        if (!finished)
            vqtest::Click(dialog, IDCANCEL);
    });
    window->PostCommand(ID_ORDERS_ADD_ORDER);
    vqtest::ProcessPendingEvents();
    CWnd::SetModalHook(nullptr);
    ASSERT_TRUE(finished) << (boxes.Shown().empty() ? "" : boxes.Shown().front().text);
    EXPECT_EQ(OrderRowCount(), vqtest::kOrderListSiteOrders + 1);
    EXPECT_EQ(
        Value("select c.sName from TOrder o, TCustomer c where c.nCustSeq = o.nInvoiceSeq and o.nOrderSeq = "
              "(select max(nOrderSeq) from TOrder)"),
        "Kim O'Brien");
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders + 1) << "the list shows the new order";
    SetOrderEntryService(nullptr);
}

// The commands of the toolbar, the colours button and the background menu open their windows.
TEST_F(OrderListWndStartTest, TheCommandsOpenTheirWindows) {
    OpenWindow();
    auto opened = [&](const std::function<void()>& command) {
        std::string shown;
        CWnd::SetModalHook([&](CWnd& dialog) {
            if (shown.empty()) {
                shown = dynamic_cast<CProductManagerDlg*>(&dialog)     ? "product manager"
                        : dynamic_cast<CHighlightColoursDlg*>(&dialog) ? "colours"
                        : dynamic_cast<CManageMessagesDlg*>(&dialog)   ? "messages"
                                                                       : "other";
            }
            dialog.EndModalLoop(IDCANCEL);
        });
        command();
        vqtest::ProcessPendingEvents();
        CWnd::SetModalHook(nullptr);
        return shown;
    };
    EXPECT_EQ(opened([&] {
                  for (QAction* action : window->GetToolBar()->actions())
                      if (action->data().toInt() == ID_ORDERS_PRODUCT_MANAGER)
                          action->trigger();
              }),
              "product manager");
    EXPECT_EQ(opened([&] { window->PostCommand(IDC_ORDERS_HIGHLIGHT_COLOURS); }), "colours");
    EXPECT_EQ(opened([&] { window->PostCommand(ID_ORDERS_SYS_MESSAGES); }), "messages");
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// The colours window closed with OK refills the list (the orders' colours as they now stand);
// cancelled, it leaves the rows as they were.
TEST_F(OrderListWndStartTest, TheColoursWindowRefillsTheListOnlyAfterOK) {
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        OpenWindow();
        ASSERT_EQ(window->GetRowData(0)->m_nOrderSeq, 1);
        const long before = window->GetRowData(0)->m_nColour;
        CWnd::SetModalHook([&](CWnd& dialog) {
            Exec("update TOrder set nColourSeq = 4227072 where nOrderSeq = 1");
            if (answer == IDOK)
                vqtest::Click(dialog, IDOK);
            else
                dialog.EndModalLoop(IDCANCEL);
        });
        window->OnHighlightColours();
        CWnd::SetModalHook(nullptr);
        vqtest::ProcessPendingEvents();
        ASSERT_EQ(window->GetRowData(0)->m_nOrderSeq, 1);
        EXPECT_EQ(window->GetRowData(0)->m_nColour, answer == IDOK ? 4227072 : before);
        Exec("update TOrder set nColourSeq = -1 where nOrderSeq = 1");
        window->DestroyWindow();
        window.reset();
    }
}

// The features command: the window ticks the bits the user has; OK with the export bit cleared
// disables the toolbar's export button at once and keeps the bits it does not list; Cancel keeps
// everything.
TEST_F(OrderListWndStartTest, TheFeaturesWindowChangesTheMasksAndTheButtonsAtOnce) {
    constexpr long kSsUnlisted = 0x40000000;
    vqtest::ChangeFeatures(*orders, 7307198 | kSsUnlisted, 11);
    OpenWindow();
    auto exportEnabled = [&] {
        for (QAction* action : window->GetToolBar()->actions())
            if (action->data().toInt() == 32783)
                return action->isEnabled();
        return false;
    };
    ASSERT_TRUE(exportEnabled());
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        std::vector<std::string> ticked;
        CWnd::SetModalHook([&](CWnd& dialog) {
            auto& features = dynamic_cast<CFeaturesDlg&>(dialog);
            for (int row = 0; row < features.m_List.GetItemCount(); ++row) {
                if (features.m_List.GetCheck(row))
                    ticked.push_back(features.m_List.GetItemText(row, 0).str());
                if (features.m_List.GetItemText(row, 0) == "Export orders" ||
                    features.m_List.GetItemText(row, 0) == "Company details")
                    features.m_List.SetCheck(row, false);
            }
            vqtest::Click(dialog, answer);
        });
        window->OnSysCommand(0x20);
        CWnd::SetModalHook(nullptr);
        // The default masks: every listed bit but the take-over of an order held elsewhere.
        std::vector<std::string> expected;
        for (const CFeaturesDlg::Feature& feature : CFeaturesDlg::Features())
            if (feature.bit != 0x8000)
                expected.emplace_back(feature.text);
        EXPECT_EQ(ticked, expected);
        EXPECT_EQ(exportEnabled(), answer == IDCANCEL);
        EXPECT_EQ(orders->GetFeatures().nFeaturesAvailable,
                  answer == IDOK ? (7307198 | kSsUnlisted) & ~0x40000 : 7307198 | kSsUnlisted);
        EXPECT_EQ(orders->GetFeatures().nFeaturesAvailable2, answer == IDOK ? 3 : 11);
    }
}

// Only a custom value's caption renamed: the view is applied again (its rows made anew) and the
// order is not stamped.
TEST_F(OrderListWndStartTest, ACaptionRenamedInTheSheetAppliesTheViewAgainWithoutAStamp) {
    COrderListSettings settings = orders->GetListSettings();
    settings.nLastPageShown = 4;
    orders->SetListSettings(settings);
    OpenWindow();
    ASSERT_GT(window->GetRowCount(), 0);
    // A mark on the row's record that only a refill takes away.
    CListRowData* before = window->GetRowData(0);
    const long order = before->m_nOrderSeq;
    before->m_nColour = 12345;
    window->m_OrderList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    CWnd::SetModalHook([&](CWnd& dialog) {
        auto* sheet = dynamic_cast<COrderDetailsSheet*>(&dialog);
        if (!sheet) {
            dialog.SetDlgItemText(IDC_CUSTOM_ENTRY_TEXT, "Gift note");
            vqtest::Click(dialog, IDOK);
            return;
        }
        CPropertyPage* custom = sheet->GetActivePage();
        ASSERT_NE(dynamic_cast<CDetailsCustomPage*>(custom), nullptr) << "the custom values page, shown last";
        vqtest::Click(*custom, IDC_ORDER_DETAILS_CHANGE);
        vqtest::Click(*custom, IDC_CUSTOM_CAPTION1);
        vqtest::Click(dialog, IDOK);
    });
    DoubleClick(0);
    CWnd::SetModalHook(nullptr);
    EXPECT_TRUE(g_bCustomCaptionsChanged);
    EXPECT_EQ(ChangeStamp(order), "");
    EXPECT_EQ(StampedOrders(), 0);
    ASSERT_EQ(window->GetRowCount(), vqtest::kOrderListSiteOrders);
    EXPECT_NE(window->GetRowData(0)->m_nColour, 12345) << "the rows were made again";
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// The list takes the stored font: its face, its height and its weight; a list without stored
// values keeps the window's font, and the object holds what the list shows.
TEST_F(OrderListWndStartTest, TheListTakesTheStoredFont) {
    OpenWindow();
    const QFont standard = window->m_OrderList.GetWidget()->font();
    const QFontInfo shown(standard);
    EXPECT_EQ(orders->GetListSettings().sListFontName.str(), shown.family().toStdString());
    EXPECT_EQ(orders->GetListSettings().sListFontSize.str(), std::to_string(shown.pixelSize()));
    EXPECT_EQ(orders->GetListSettings().sListFontWeight.str(), std::to_string(shown.weight()));
    window->DestroyWindow();
    window.reset();
    CRegistryKey registry;
    registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LFont", "DejaVu Serif");
    registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LSize", "17");
    registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LWeight", "700");
    OpenWindow();
    const QFont font = window->m_OrderList.GetWidget()->font();
    EXPECT_EQ(font.family().toStdString(), "DejaVu Serif");
    EXPECT_EQ(font.pixelSize(), 17);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_NE(standard.family(), font.family());
}

// A row without an order key opens nothing.
TEST_F(OrderListWndStartTest, ARowWithoutAnOrderOpensNoSheet) {
    OpenWindow();
    auto row = std::make_unique<CListRowData>();
    row->m_arrTexts.Add("Totals");
    const int item = window->AddRow(std::move(row));
    bool opened = false;
    CWnd::SetModalHook([&](CWnd& dialog) {
        opened = true;
        dialog.EndModalLoop(IDCANCEL);
    });
    DoubleClick(item);
    DoubleClick(item + 5);
    EXPECT_FALSE(opened);
}

// Escape does not close the window; the close saves the settings and then ends it.
TEST_F(OrderListWndStartTest, OnlyTheCloseEndsTheWindowAndItSavesTheSettings) {
    // The close's backup has tests of its own (OrderListWndCloseTest).
    COrderBackupSettings backup = orders->GetBackupSettings();
    backup.nDBMainMode = 2;
    orders->SetBackupSettings(backup);
    OpenWindow();
    COrderListSettings settings = orders->GetListSettings();
    settings.nLastPageShown = 4;
    orders->SetListSettings(settings);
    window->OnCancel();
    EXPECT_EQ(window->GetResult(), -1);
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "", "LastPageShown", -1), -1);

    window->GetWidget()->close();
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(window->GetResult(), IDCANCEL);
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "", "LastPageShown", -1), 4);
    EXPECT_TRUE(orders->IsClosing());
}

// The window on a real display, as a program hosting it shows it: the "My Shop" of the test that
// started it, with the views the test wrote, until its caption's close.
VQ_CHILD(order_list_window) {
    vqtest::ChildOrderApplication application("order-list-window");
    g_bBatchCommand = true;
    CWendleOrdersDlg orders;
    if (!vqtest::PrepareChildOrders(orders))
        return 2;
    CWendleOrdersWnd window(orders);
    window.DoModal();
    return orders.IsClosing() ? 0 : 3;
}

class OrderListWndOnDisplayTest : public vqtest::OrderListWindowSite {};

TEST_F(OrderListWndOnDisplayTest, TheWindowShowsTheSitesOrdersAndItsCloseSavesTheSettings) {
    if (!vqtest::XDisplay::Available())
        GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
    namespace fs = std::filesystem;
    const fs::path pictures = vqtest::FreshPicturesFolder(
        (fs::path(VQ_PROGRAMS_FOLDER).parent_path() / "tests/Main/screenshots").string(),
        "OrderListOnDisplay");
    vqtest::XDisplay display(Path("display"));
    ASSERT_EQ(display.Error(), "");
    // Order 2 is shipped, order 3 deleted; a user at another PC has written to this one.
    Exec("UPDATE TOrder SET nState = 1 WHERE nOrderSeq = 3");
    const CString folder = g_sProgramFolder;
    CMessageFile notices("LPMBK", 30, 20);
    ASSERT_EQ(notices.ReplaceNotices(folder,
                                     [](const std::vector<CString>&, std::vector<bool>&) {
                                         return std::optional<CString>(
                                             FormatUserMessage(GetThisComputerName(), "FRONTDESK",
                                                               "Has the <b>blue mug</b> order gone out?"));
                                     }),
              CLockFile::kSyncDone);
    const pid_t program =
        display.StartProgram({"/proc/self/exe", "--vq-child", "order_list_window"}, Path("output.txt"));
    ASSERT_GT(program, 0);
    // The order list names its site; the start's progress window has the program's name. Each wait
    // below ends on its sign; its limit is for a machine busy with other tests.
    const std::string main =
        display.WaitForWindow("^Fennick Order Processing - My Shop$", 90, display.AtLeastWide(600));
    ASSERT_NE(main, "") << vqtest::ReadWholeFile(Path("output.txt"));
    const auto where = display.Geometry(main);
    ASSERT_TRUE(where.has_value());
    EXPECT_GE(where->width, 640);
    EXPECT_LE(where->x + where->width, vqtest::XDisplay::kWidth);
    EXPECT_LE(where->y + where->height, vqtest::XDisplay::kHeight);
    // The message opens on the window's timer, over the list; the reply typed there reaches the
    // sender.
    const std::string message = display.WaitForWindow("^You have received a message from FRONTDESK$", 90);
    ASSERT_NE(message, "") << vqtest::ReadWholeFile(Path("output.txt"));
    EXPECT_EQ(display.TransientFor(message), main);
    ASSERT_TRUE(display.Screenshot((pictures / "1-user-message.png").string(), message));
    // The modal window has the keyboard; activating it through the window manager is refused.
    ASSERT_EQ(display.Run({"xdotool", "key", "--clearmodifiers", "O", "k", "Return"}).exitCode, 0);
    EXPECT_TRUE(display.WaitUntilGone(message, 60));
    std::vector<OrderNotices::UserMessage> replies;
    vqtest::WaitFor(
        [&] {
            replies = OrderNotices::TakeUserMessages(folder, "FRONTDESK");
            return !replies.empty();
        },
        std::chrono::seconds(60), std::chrono::milliseconds(250));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].strText, "Ok");

    // The list's inside in the template's units (7, 95, 626 by 200 of 640 by 400), less its header.
    // The rows come with the posted refill after the window maps: the picture is taken again until
    // they show. Counted with the message gone: a picture of the window alone shows what covers it
    // black, and the message may come before the rows.
    const vqtest::WindowGeometry list{where->width * 10 / 640, where->height * 110 / 400,
                                      where->width * 600 / 640, where->height * 180 / 400};
    const std::string png = (pictures / "2-order-list.png").string();
    int rows = 0;
    vqtest::WaitFor(
        [&] {
            rows = display.Screenshot(png, main) ? vqtest::CountTextLines(png, list) : 0;
            return rows >= 8;
        },
        std::chrono::seconds(90), std::chrono::milliseconds(250));
    EXPECT_GE(rows, 8) << "rows of orders in " << png;

    ASSERT_TRUE(display.TypeKeys(main, "Escape"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(display.IsRunning(program)) << "Escape does not close the window";
    ASSERT_TRUE(display.TypeKeys(main, "alt+F4"));
    EXPECT_EQ(display.WaitExit(program, 60), 0) << vqtest::ReadWholeFile(Path("output.txt"));
    EXPECT_NE(CRegistryKey().ReadLong(RegKeyOrderProcessing, "", "LastPageShown", -1), -1)
        << "the settings are saved on close";
}

} // namespace
