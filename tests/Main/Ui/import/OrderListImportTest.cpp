// The order-list window's import command over a real site: the import window it opens (a stand-in
// for the steps after it, then the real one installed as the programs install it), the order steps
// run on the imported orders ticked in the list, and an FTP type set up in the windows that the
// real scheduler then runs.
#include "../orderlist/OrderListWindowSite.h"

#include "Automation/ScheduleOptions.h"
#include "Automation/TaskRecord.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/ServiceDialogIds.h"
#include "Common/Sites/Sites.h"
#include "Common/Ui/MessageProcessing.h"
#include "Main/Ui/import/ImportDialogIds.h"
#include "Main/Ui/import/ImportOrdersWnd.h"
#include "Main/Ui/import/OrderImportWindowInstall.h"
#include "Main/Ui/orderlist/OrderImportWindow.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/catalog/AddressRules.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/orders/OrderServices.h"
#include "support/AfxText.h"
#include "support/LoopbackServer.h"
#include "support/RunListRows.h"
#include "support/Waiting.h"

#include <QAction>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using vqtest::Text;

constexpr char kImportedNote[] =
    "In addition to the filtered orders all the imported orders have been selected";
constexpr char kImportFileOrders[] = "Order ID,Invoice Customer,Invoice Address line 1,Invoice Postcode,SKU,"
                                     "Item title,Item quantity,Item price\r\n"
                                     "W1,alice smith,1 High St,AB1 2CD,SKU-1,Widget,1,10.00\r\n"
                                     "W2,bob jones,2 Low St,AB1 2CE,SKU-2,Gadget,2,5.00\r\n";
// The site's named colour "Green" (the fixture's TColour): its key, as the import window keeps it,
// and the value the colour step gives the orders.
constexpr long kImportGreen = 4;
constexpr long kImportGreenValue = 4227072;

// Each document run: its mode, kind and the orders it took.
class OliRecordingDocuments : public COrderDocumentService {
public:
    void ProcessDocuments(CWendleOrdersDlg& window, int mode, const CString&, const CString&, long) override {
        CString ids, condition;
        window.GetDocumentOrderIds("", condition, ids, mode);
        const COrderDocumentChoice& choice = window.GetDocumentChoice();
        runs.push_back(std::to_string(mode) +
                       (choice.bDocReport    ? " report "
                        : choice.bDocInvoice ? " invoices "
                                             : " packing lists ") +
                       Text(ids));
    }
    void LoadMacros(CWendleOrdersDlg&) override {}
    std::vector<std::string> runs;
};

// Stands in for the import window: "imports" by running `import` and answers with `outcome`.
class OliStandInImportWindow : public COrderImportWindow {
public:
    OrderImportOutcome Run(const OrderImportRequest& request, CWnd*) override {
        seen = request;
        ++runs;
        if (import)
            import();
        return outcome;
    }
    OrderImportOutcome outcome;
    std::function<void()> import;
    OrderImportRequest seen;
    int runs = 0;
};

class OrderListImportTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        vqtest::WriteOrderTypeNames(ProgramFolder(), vqtest::kOrderTypeNames);
        g_OrderTypeNameList.RemoveAll();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        SetOrderDocumentService(&documents);
        // The address step upper-cases invoice names, so that it shows which orders it took.
        CAddressRules rules;
        rules.LoadRules();
        rules.m_nUpperCase[CAddressRules::Name][CAddressRules::Invoice] = 1;
        rules.SaveRules();
        orders->SetAddressRules(rules);
        m_bWasSuppressed = g_bSuppressAssistantMessages;
        g_bSuppressAssistantMessages = false;
        // The window's hints are shown (and closed by HookWindows), not kept quiet as in a batch.
        g_bBatchCommand = false;
    }
    void TearDown() override {
        SetOrderImportWindow(nullptr);
        SetOrderDocumentService(nullptr);
        g_bSuppressAssistantMessages = m_bWasSuppressed;
        g_OrderTypeNameList.RemoveAll();
        OrderListWindowSite::TearDown();
    }

    // Orders 51 and 52 as an import writes them: unpaid, not shipped, no colour, lower-case names.
    void WriteImportedOrders(long shipped) {
        for (long n : {51L, 52L}) {
            CString sql;
            sql.Format("INSERT INTO TCustomer (nCustSeq, sName, nType) VALUES (%ld, 'new buyer %ld', 0)", n,
                       n);
            Exec(sql);
            sql.Format(
                "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum, sCheckoutDate, "
                "sPaymentDate, sDispatchDate, sImportDate, nPaymentStatus, nShippedStatus, nOrderType, "
                "dGrandTotal, dTotalPaid, nColourSeq, sOrderChangeDate) VALUES (%ld, %ld, %ld, 'I-%ld', "
                "'2026/03/14 09:00', '', '', '2026/03/14 09:00', 6, %ld, 0, 5, 0, -1, '')",
                n, n, n, n, shipped);
            Exec(sql);
        }
    }

    // The command as the toolbar's import button sends it.
    void PressImportButton() {
        QAction* button = nullptr;
        for (QAction* action : window->GetToolBar()->actions())
            if (action->data().toInt() == ID_ORDERS_IMPORT_ORDERS)
                button = action;
        ASSERT_NE(button, nullptr);
        button->trigger();
        vqtest::ProcessPendingEvents();
    }

    std::vector<long> TickedOrders() {
        std::vector<long> ticked;
        for (int row = 0; row < window->GetRowCount(); ++row)
            if (window->IsRowTicked(row))
                ticked.push_back(window->GetRowData(row)->m_nOrderSeq);
        return ticked;
    }
    std::vector<std::string> WindowLogLines() { return vqtest::RunListRows(window->m_lbLog.GetListWidget()); }
    // paid, shipped, colour and invoice name of an order.
    std::string OrderState(long order) {
        CString sql;
        sql.Format(
            "SELECT o.nPaymentStatus || ' ' || o.nShippedStatus || ' ' || o.nColourSeq || ' ' || c.sName "
            "FROM TOrder o JOIN TCustomer c ON c.nCustSeq = o.nInvoiceSeq WHERE o.nOrderSeq = %ld",
            order);
        return Text(Value(sql));
    }

    OliRecordingDocuments documents;
    // The texts of the assistant messages shown.
    std::vector<std::string> notes;
    // Closes the assistant messages, noting their texts; hands every other window to `other`.
    void HookWindows(const std::function<void(CWnd&)>& other) {
        CWnd::SetModalHook([this, other](CWnd& dialog) {
            if (dialog.GetDlgItem(IDC_MESSAGE_TEXT) && dialog.GetDlgItem(IDC_DONT_SHOW_AGAIN)) {
                notes.push_back(Text(dialog.GetDlgItemText(IDC_MESSAGE_TEXT)));
                vqtest::Click(dialog, IDOK);
                return;
            }
            if (other)
                other(dialog);
            else
                vqtest::Click(dialog, IDCANCEL);
        });
    }

private:
    bool m_bWasSuppressed = false;
};

TEST_F(OrderListImportTest, WhatTheImportWindowLeavesDecidesTheStepsOnTheImportedOrders) {
    OpenWindow();
    const std::string untouched = OrderState(1);
    // An imported order's state without its number: paid, shipped, colour and invoice name.
    const std::string kNotProcessed = "6 0 -1 new buyer ";
    struct Case {
        const char* what;
        OrderImportOutcome outcome;
        long importedShipped;
        std::string imported;
        std::vector<long> ticked;
        std::vector<std::string> documentRuns;
        bool note;
    };
    OrderImportOutcome cancelled;
    OrderImportOutcome okOnly;
    okOnly.ok = true;
    okOnly.centralisedIds = true;
    OrderImportOutcome notAsked = okOnly;
    notAsked.closedAfterImport = true;
    notAsked.importedOrderIds = "51,52";
    notAsked.markPaid = notAsked.ship = notAsked.invoices = true;
    // Every step but paid: the colour is for unpaid orders only.
    OrderImportOutcome every = notAsked;
    every.processSelect = true;
    every.markPaid = false;
    every.formatAddresses = every.pickingList = every.packingLists = true;
    every.colour = kImportGreen;
    OrderImportOutcome unship = notAsked;
    unship.processSelect = true;
    unship.ship = unship.invoices = false;
    unship.unship = true;
    OrderImportOutcome notListed = every;
    notListed.importedOrderIds = "999";
    // A colour deleted since the import type was saved: the step colours nothing.
    OrderImportOutcome goneColour = every;
    goneColour.colour = 9;
    const Case cases[] = {
        {"cancelled", cancelled, 0, kNotProcessed, {}, {}, false},
        {"OK without an import", okOnly, 0, kNotProcessed, {}, {}, false},
        {"imported, processing off", notAsked, 0, kNotProcessed, {}, {}, false},
        {"imported, every step",
         every,
         0,
         "6 1 " + std::to_string(kImportGreenValue) + " NEW BUYER ",
         {51, 52},
         {"8 report 51,52", "1 packing lists 51,52", "1 invoices 51,52"},
         true},
        {"imported, every step, the colour gone",
         goneColour,
         0,
         "6 1 -1 NEW BUYER ",
         {51, 52},
         {"8 report 51,52", "1 packing lists 51,52", "1 invoices 51,52"},
         true},
        // Shipped when they came, unshipped by the step.
        {"imported, paid and unshipped", unship, 1, "10 0 -1 new buyer ", {51, 52}, {}, true},
        {"imported orders not in the list", notListed, 0, kNotProcessed, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("DELETE FROM TOrder WHERE nOrderSeq > 50");
        Exec("DELETE FROM TCustomer WHERE nCustSeq > 50");
        COrderOtherSettings other = orders->GetOtherSettings();
        other.bCentralisedIDs = false;
        orders->SetOtherSettings(other);
        documents.runs.clear();
        notes.clear();
        OliStandInImportWindow importWindow;
        importWindow.outcome = c.outcome;
        importWindow.import = [&] { WriteImportedOrders(c.importedShipped); };
        SetOrderImportWindow(&importWindow);
        HookWindows(nullptr);
        PressImportButton();
        // The steps' own list refills come after the command.
        vqtest::ProcessEventsFor(200);
        CWnd::SetModalHook(nullptr);

        ASSERT_EQ(importWindow.runs, 1);
        EXPECT_EQ(Text(importWindow.seen.site), "My Shop");
        EXPECT_EQ(importWindow.seen.orders, orders.get());
        EXPECT_EQ(orders->GetOtherSettings().bCentralisedIDs, c.outcome.ok);
        for (long order : {51L, 52L})
            EXPECT_EQ(OrderState(order), c.imported + std::to_string(order));
        EXPECT_EQ(OrderState(1), untouched) << "only the imported orders take the steps";
        EXPECT_EQ(documents.runs, c.documentRuns);
        // Every row is in the list again, the new ones too.
        EXPECT_EQ(window->GetRowCount(), 52);
        EXPECT_EQ(TickedOrders(), c.ticked);
        EXPECT_EQ(std::count(notes.begin(), notes.end(), kImportedNote), c.note ? 1 : 0);
        orders->UntickAllOrders();
    }
}

TEST_F(OrderListImportTest, WithoutAnImportWindowTheCommandSaysSo) {
    OpenWindow();
    PressImportButton();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Orders can not be imported in this program");
}

// The real import window, as the programs install it, over a native type of the site.
class OrderListRealImportTest : public OrderListImportTest {
protected:
    void SetUp() override {
        OrderListImportTest::SetUp();
        fs::create_directories(Path("in"));
        m_sFile = Path("in/orders.csv");
        vqtest::WriteWholeFile(m_sFile, kImportFileOrders);
        CImportOrdersDlg setup(false, nullptr, "My Shop", true, false, ProgramFolder().c_str());
        setup.m_Types.count = 0;
        setup.AddImportType(0, "Shop A", m_sFile.c_str(), false);
        ASSERT_TRUE(setup.SaveImportTypes());
        InstallOrderImportWindow();
    }

    // The order numbers the import gave the file's orders.
    std::vector<long> ImportedOrders() {
        std::vector<long> keys;
        for (const char* sales : {"W1", "W2"}) {
            CString sql;
            sql.Format("SELECT nOrderSeq FROM TOrder WHERE sSalesNum = '%s'", sales);
            const CString key = Value(sql);
            if (!key.IsEmpty())
                keys.push_back(atol(key));
        }
        return keys;
    }

    std::string m_sFile;
    vqtest::FakeSleep noWait;
};

TEST_F(OrderListRealImportTest, ImportedInTheWindowTheOrdersGetTheStepsWhenItIsClosedAfterTheImport) {
    const struct {
        const char* what;
        int closeWith;
        bool processed;
    } cases[] = {
        {"save and close", IDC_IMPORT_STORE_CLOSE, true},
        // OK leaves the imported orders as they came.
        {"OK", IDOK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("DELETE FROM TOrder WHERE nOrderSeq > 50");
        OpenWindow();
        int controllers = 0;
        HookWindows([&](CWnd& dialog) {
            auto* import = dynamic_cast<CImportOrdersWnd*>(&dialog);
            ASSERT_NE(import, nullptr);
            ++controllers;
            EXPECT_EQ(Text(dialog.GetDlgItemText(IDC_IMPORT_LABEL)),
                      "Importing Native File orders into My Shop");
            if (!import->IsDlgButtonChecked(IDC_IMPORT_PROCESS_SELECT))
                vqtest::Click(dialog, IDC_IMPORT_PROCESS_SELECT);
            if (!import->IsDlgButtonChecked(IDC_IMPORT_PROCESS_PAID))
                vqtest::Click(dialog, IDC_IMPORT_PROCESS_PAID);
            vqtest::Click(dialog, IDC_IMPORT_RUN);
            EXPECT_EQ(Text(dialog.GetDlgItemText(IDC_IMPORT_SUMMARY)), "2 Orders Imported");
            vqtest::Click(dialog, c.closeWith);
        });
        PressImportButton();
        vqtest::ProcessEventsFor(200);
        CWnd::SetModalHook(nullptr);
        ASSERT_EQ(controllers, 1);

        const std::vector<long> imported = ImportedOrders();
        ASSERT_EQ(imported.size(), 2u);
        for (long order : imported) {
            CString sql;
            sql.Format("SELECT nPaymentStatus FROM TOrder WHERE nOrderSeq = %ld", order);
            EXPECT_EQ(Text(Value(sql)), c.processed ? "10" : "6") << order;
        }
        EXPECT_EQ(TickedOrders(), c.processed ? imported : std::vector<long>{});
        EXPECT_EQ(window->GetRowCount(), 52);
        // The run log is the order list's again once the import window has gone.
        g_Log.AddLine("After the import window");
        const std::vector<std::string> lines = WindowLogLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("After the import window"), std::string::npos);
        window->DestroyWindow();
        window.reset();
    }
}

// An FTP type set up only through the windows: imported at once from the import window, or run by
// the real scheduler.
class OrderListFtpImportTest : public OrderListImportTest {
protected:
    void SetUp() override {
        OrderListImportTest::SetUp();
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "pyftpdlib is not installed";
        fs::create_directories(Path("root/in"));
        ftp = vqtest::StartFtpServer(Path("root"), Path("ftp.log"));
        vqtest::WriteWholeFile(Path("root/in/orders-1.csv"), kImportFileOrders);
        InstallOrderImportWindow();
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        ftp.reset();
        OrderListImportTest::TearDown();
    }

    std::string Stdout() const {
        return fs::exists(Path("stdout.txt")) ? vqtest::ReadWholeFile(Path("stdout.txt")) : "";
    }

    // Answers the windows that adding the FTP type "Web shop" opens; false for any other window.
    bool AnswerNewTypeWindows(CWnd& dialog, std::vector<std::string>& opened) {
        if (dialog.GetDlgItem(IDC_SELECT_TYPE_FIRST)) {
            opened.push_back("chooser");
            // The plain native file fetched over FTP.
            vqtest::Click(dialog, IDC_SELECT_TYPE_FIRST + 16);
            vqtest::Click(dialog, IDOK);
        } else if (dialog.GetDlgItem(IDC_NATIVETYPE_REMOTE)) {
            opened.push_back("type");
            dialog.SetDlgItemText(IDC_IMPTYPE_NAME, "Web shop");
            vqtest::Click(dialog, IDC_NATIVETYPE_REMOTE);
            dialog.SetDlgItemText(IDC_NATIVETYPE_HOST, "127.0.0.1");
            dialog.SetDlgItemText(IDC_NATIVETYPE_PORT, std::to_string(ftp->Port()).c_str());
            dialog.SetDlgItemText(IDC_NATIVETYPE_USER, "orders");
            dialog.SetDlgItemText(IDC_NATIVETYPE_PASSWORD, "secret");
            dialog.SetDlgItemText(IDC_NATIVETYPE_FOLDER, "/in");
            dialog.SetDlgItemText(IDC_IMPTYPE_FILE, "orders-*.csv");
            vqtest::Click(dialog, IDC_NATIVETYPE_DELETE);
            vqtest::Click(dialog, IDOK);
        } else if (dialog.GetDlgItem(IDC_NATOPT_FORMAT)) {
            opened.push_back("options");
            vqtest::Click(dialog, IDOK);
        } else {
            return false;
        }
        return true;
    }

    // The FTP type "Web shop" added in the import window, with the order steps and a colour.
    void SetUpTypeInTheWindows() {
        OpenWindow();
        std::vector<std::string> opened;
        HookWindows([&](CWnd& dialog) {
            if (dialog.GetDlgItem(IDC_IMPORT_TYPES)) {
                opened.push_back("import");
                vqtest::Click(dialog, IDC_IMPORT_ADD_TYPE);
                // The order steps, on the new type's row.
                for (int box :
                     {IDC_IMPORT_PROCESS_SELECT, IDC_IMPORT_PROCESS_SHIP, IDC_IMPORT_PROCESS_FORMAT})
                    if (dialog.IsDlgButtonChecked(box) != BST_CHECKED)
                        vqtest::Click(dialog, box);
                auto& import = dynamic_cast<CImportOrdersWnd&>(dialog);
                // "No colour", then the site's colours: Green is the fourth.
                import.m_cbColour.SetCurSel(4);
                vqtest::Click(dialog, IDOK);
            } else if (!AnswerNewTypeWindows(dialog, opened)) {
                opened.push_back("other");
                vqtest::Click(dialog, IDCANCEL);
            }
        });
        PressImportButton();
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(opened, (std::vector<std::string>{"import", "chooser", "type", "options"}));
        ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    }

    // The scheduler's task for the type, as its task window would write it.
    static void AddSchedulerTask(const char* site) {
        CScheduleOptions schedule;
        schedule.AddTask("Web shop orders", TaskTimeMainInterval, TaskDownload | TaskOrderTasks, 0, 0, 0x7F,
                         "", "", 0, site, "", "Web shop [FTP Native]");
        schedule.m_nScheduleRuns = 1;
        schedule.m_nDelay = 2;
        schedule.m_nDelayUnit = 1;
        schedule.Save();
    }

    // The real scheduler, unattended, until its run has ended well.
    void RunScheduler() {
        pid = fork();
        if (pid == 0) {
            const int out = open(Path("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            execl(VQ_PKQ_PROGRAM, VQ_PKQ_PROGRAM, "--unattended", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        const bool ran = vqtest::WaitFor(
            [&] {
                return Stdout().find("Run completed successfully") != std::string::npos ||
                       Stdout().find("Run Failed") != std::string::npos ||
                       waitpid(pid, nullptr, WNOHANG) != 0;
            },
            std::chrono::seconds(90), std::chrono::milliseconds(100));
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
        ASSERT_TRUE(ran) << Stdout();
        ASSERT_NE(Stdout().find("Run completed successfully"), std::string::npos) << Stdout();
    }

    std::unique_ptr<vqtest::LoopbackServer> ftp;
    pid_t pid = -1;
};

TEST_F(OrderListFtpImportTest, ImportedAtOnceTheRowShowsTheImportAndSaveAndCloseTicksTheOrders) {
    OpenWindow();
    std::vector<std::string> opened;
    std::vector<std::string> row;
    HookWindows([&](CWnd& dialog) {
        if (AnswerNewTypeWindows(dialog, opened))
            return;
        auto* import = dynamic_cast<CImportOrdersWnd*>(&dialog);
        ASSERT_NE(import, nullptr);
        opened.push_back("import");
        vqtest::Click(dialog, IDC_IMPORT_ADD_TYPE);
        for (int box : {IDC_IMPORT_PROCESS_SELECT, IDC_IMPORT_PROCESS_PAID})
            if (dialog.IsDlgButtonChecked(box) != BST_CHECKED)
                vqtest::Click(dialog, box);
        const int typeRow = import->m_TypeList.GetItemCount() - 1;
        EXPECT_EQ(Text(import->m_TypeList.GetItemText(typeRow, 3)), "Never");
        vqtest::Click(dialog, IDC_IMPORT_RUN);
        EXPECT_EQ(Text(dialog.GetDlgItemText(IDC_IMPORT_SUMMARY)), "2 Orders Imported");
        for (int column = 0; column < CImportOrdersWnd::kColumnCount; ++column)
            row.push_back(Text(import->m_TypeList.GetItemText(typeRow, column)));
        vqtest::Click(dialog, IDC_IMPORT_STORE_CLOSE);
    });
    PressImportButton();
    vqtest::ProcessEventsFor(200);
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"import", "chooser", "type", "options"}));
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;

    // The row tells of the import just made: when, and how many.
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[0], "Web shop");
    EXPECT_EQ(row[4], "2");
    // Stored so, with the time shown.
    CImportOrdersDlg stored(false, nullptr, "My Shop", true, false, ProgramFolder().c_str());
    ASSERT_GE(stored.m_Types.count, 1);
    const CImportTypeRecord& record = stored.m_Types.records[stored.m_Types.count - 1];
    EXPECT_EQ(record.m_nOrdersImported, 2);
    EXPECT_EQ(row[3], Text(record.m_tLastImport.Format("%c")));
    EXPECT_LE((CTime::GetCurrentTime() - record.m_tLastImport).GetTotalSeconds(), 120);

    // The imported orders are ticked and took the chosen step.
    std::vector<long> imported;
    for (const char* sales : {"W1", "W2"}) {
        CString sql;
        sql.Format("SELECT nOrderSeq FROM TOrder WHERE sSalesNum = '%s'", sales);
        imported.push_back(atol(Value(sql)));
    }
    EXPECT_EQ(TickedOrders(), imported);
    EXPECT_EQ(
        Text(Value("SELECT group_concat(nPaymentStatus, ' ') FROM TOrder WHERE sSalesNum IN ('W1', 'W2')")),
        "10 10");
}

#if defined(VQ_PKQ_PROGRAM)

TEST_F(OrderListFtpImportTest, ATypeSetUpInTheWindowsIsRunByTheScheduler) {
    SetUpTypeInTheWindows();
    AddSchedulerTask("My Shop");
    RunScheduler();

    // The orders landed and took the steps chosen in the window: shipped, Green (a colour for
    // unpaid orders), names upper-cased; the fetched file is gone from the server.
    EXPECT_EQ(
        Text(Value("SELECT group_concat(o.nPaymentStatus || ' ' || o.nShippedStatus || ' ' || "
                   "o.nColourSeq || ' ' || c.sName, '; ') FROM TOrder o JOIN TCustomer c ON c.nCustSeq = "
                   "o.nInvoiceSeq WHERE o.sSalesNum IN ('W1', 'W2') ORDER BY o.sSalesNum")),
        "6 1 4227072 ALICE SMITH; 6 1 4227072 BOB JONES")
        << Stdout();
    EXPECT_FALSE(fs::exists(Path("root/in/orders-1.csv")));
    for (const char* step :
         {"Formatting customer addresses", "Setting order colour", "Marking the order as shipped"})
        EXPECT_NE(Stdout().find(step), std::string::npos) << step;
    // The password was typed once and is kept scrambled: no file the programs wrote holds it.
    for (const std::string& file : vqtest::ListTree(Temp())) {
        if (file.rfind("root", 0) == 0 || fs::is_directory(Path(file)))
            continue;
        EXPECT_EQ(vqtest::ReadWholeFile(Path(file)).find("secret"), std::string::npos) << file;
    }
}

// The site renamed after its type and task were set up: the task follows the site's new name, and
// the scheduler runs the type into the site under that name.
TEST_F(OrderListFtpImportTest, ATypeRunByTheSchedulerImportsIntoTheRenamedSite) {
    SetUpTypeInTheWindows();
    AddSchedulerTask("My Shop");
    const std::string lastType =
        std::to_string(CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\FNKD", "Last TypeMy Shop", -1));
    EXPECT_NE(lastType, "-1") << "the import window keeps the site's last type";
    window->DestroyWindow();
    window.reset();
    ASSERT_EQ(RenameSite("My Shop", "Garden Annex"), SiteChange::Done);
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
    CScheduleOptions schedule;
    schedule.Load();
    ASSERT_EQ(schedule.m_nTaskCount, 1);
    EXPECT_EQ(schedule.m_TaskTable[0].m_sSite, "Garden Annex");
    EXPECT_EQ(
        std::to_string(CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\FNKD", "Last TypeGarden Annex", -1)),
        lastType)
        << "the import window's last type of the site";
    RunScheduler();
    EXPECT_NE(Stdout().find("Garden Annex"), std::string::npos) << Stdout();
    EXPECT_EQ(Text(Value("SELECT group_concat(sSalesNum, ' ') FROM (SELECT sSalesNum FROM TOrder WHERE "
                         "sSalesNum IN ('W1', 'W2') ORDER BY sSalesNum)")),
              "W1 W2")
        << Stdout();
    EXPECT_FALSE(fs::exists(ProgramFolder() + "/websites/My Shop"))
        << "no site made again under the old name";
}

#endif

} // namespace
