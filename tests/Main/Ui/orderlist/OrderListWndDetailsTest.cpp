// The order details sheet as the order-list window opens it, over a real site: the customer
// page's e-mail (through a local SMTP server) saves a memo typed on the memo page first and shows
// the mail's note after, so that a memo typed later is saved too; a custom value's default shows
// its field references by column name; and what the window keeps in the user fields file (a caption
// renamed in the sheet, a remembered filter value) is in that file after the window's close.
#include "OrderListWindowSite.h"

#include "../../orders/CustomerMailSite.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/DetailsCustomPage.h"
#include "Main/Ui/orders/DetailsCustomerPage.h"
#include "Main/Ui/orders/DetailsMemoPage.h"
#include "Main/Ui/orders/DetailsOrders.h"
#include "Main/Ui/orders/DetailsShippingPage.h"
#include "Main/Ui/orders/OrderDetailsPages.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/mail/EmailCustomers.h"
#include "Main/orders/OrderCustomerMail.h"
#include "Main/orders/OrderServices.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/Profile.h"
#include "support/ChildProcess.h"
#include "support/Waiting.h"
#include "support/XDisplay.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kDtOrderChanged[] = "Your changes can't be saved. Someone else has changed the order.";

// The memo as the edit shows it: line breaks without their CR.
std::string DtShownAsStored(std::string stored) {
    for (size_t at; (at = stored.find("\r\n")) != std::string::npos;)
        stored.erase(at, 1);
    return stored;
}

class OrderListWndDetailsTest : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        env.Set("VQ_COMPUTER_NAME", "PCA");
        CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "IncludeNameAndTime", false);
        Exec("UPDATE TOrder SET mNotes = 'Rang' WHERE nOrderSeq = 5");
        Exec("UPDATE TCustomer SET sEmail = 'buyer5@example.com' WHERE nCustSeq = 5");
    }
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        SetOrderDocumentService(nullptr);
        SetOrderEmailSender(nullptr);
        SetOrderMailService(nullptr);
        server.reset();
        g_bCustomCaptionsChanged = false;
        OrderListWindowSite::TearDown();
    }

    // The customer page's e-mail as the program has it; false where aiosmtpd is missing.
    bool StartMail() {
        if (!vqtest::LoopbackServer::SmtpAvailable())
            return false;
        InstallOrderDocumentEngine();
        InstallOrderMail();
        server = vqtest::StartCustomerMail(Path("mail"), ProgramFolder());
        return true;
    }
    size_t Mails() const {
        size_t count = 0;
        while (std::filesystem::exists(Path("mail/" + std::to_string(count + 1) + ".eml")))
            ++count;
        return count;
    }
    int BoxesSaying(const char* text) const {
        int count = 0;
        for (const vqtest::ShownMessageBox& box : boxes.Shown())
            count += box.text == text;
        return count;
    }
    // The question of e-mailing the ticked orders, which the sheet's one order never asks.
    int TickedOrdersQuestions() const {
        int count = 0;
        for (const vqtest::ShownMessageBox& box : boxes.Shown())
            count += box.text.find("selected customer(s)?") != std::string::npos;
        return count;
    }

    // The window on its "Orders" view, its sheets opening on page `page`.
    void OpenWindowForPage(int page) {
        COrderListSettings settings = orders->GetListSettings();
        settings.nLastPageShown = page;
        orders->SetListSettings(settings);
        OpenWindowOnOrdersView();
    }
    // Opens the sheet of `order` with a double click on its row, as the user does; `use` works in
    // it and closes it. A sheet left open is cancelled. Other windows go to `others`.
    void OpenDetails(long order, const std::function<void(COrderDetailsSheet&)>& use,
                     const std::function<void(CWnd&)>& others = {}) {
        int row = -1;
        for (int i = 0; i < window->GetRowCount(); ++i)
            if (window->GetRowData(i)->m_nOrderSeq == order)
                row = i;
        ASSERT_GE(row, 0) << order;
        bool opened = false;
        CWnd::SetModalHook([&](CWnd& dialog) {
            auto* sheet = dynamic_cast<COrderDetailsSheet*>(&dialog);
            if (!sheet) {
                if (others)
                    others(dialog);
                return;
            }
            opened = true;
            use(*sheet);
            if (dialog.ContinueModal())
                vqtest::Click(dialog, IDCANCEL);
        });
        DoubleClick(row);
        CWnd::SetModalHook(nullptr);
        EXPECT_TRUE(opened);
    }
    template <class Page> static Page& ShowPage(COrderDetailsSheet& sheet) {
        sheet.SetActivePage(Page::kPageIndex);
        auto* page = dynamic_cast<Page*>(sheet.GetActivePage());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    static QPlainTextEdit& MemoEdit(CDetailsMemoPage& memo) {
        return *static_cast<QPlainTextEdit*>(memo.GetDlgItem(IDC_MEMO_TEXT)->GetWidget());
    }
    // Typed at the memo's end.
    static void TypeInMemo(CDetailsMemoPage& memo, const char* text) {
        QPlainTextEdit& edit = MemoEdit(memo);
        edit.setFocus();
        edit.moveCursor(QTextCursor::End);
        edit.insertPlainText(text);
    }
    // The invoice customer gets template `index`.
    static void EmailInvoiceCustomer(CDetailsCustomerPage& customer, int index) {
        static_cast<QComboBox*>(customer.GetDlgItem(IDC_CUST_INV_TEMPLATE)->GetWidget())
            ->setCurrentIndex(index);
        vqtest::Click(customer, IDC_CUST_EMAIL_INVOICE);
    }
    std::string StoredMemo() { return Value("SELECT mNotes FROM TOrder WHERE nOrderSeq = 5").str(); }
    std::string UserFile() const { return ProgramFolder() + "/VQ_FennickOrderUsrFields.ini"; }

    vqtest::ScopedEnv env;
    std::unique_ptr<vqtest::LoopbackServer> server;
};

// Yes to the memo question saves the memo typed in the same sheet before the mail, whose note
// then follows it; the page shows both, and OK saves without a word.
TEST_F(OrderListWndDetailsTest, YesBeforeAnEmailSavesTheMemoTypedInTheSheetFirst) {
    if (!StartMail())
        GTEST_SKIP() << "aiosmtpd is not installed";
    OpenWindowForPage(CDetailsMemoPage::kPageIndex);
    std::string shown;
    OpenDetails(5, [&](COrderDetailsSheet& sheet) {
        CDetailsMemoPage& memo = ShowPage<CDetailsMemoPage>(sheet);
        vqtest::Click(memo, IDC_ORDER_DETAILS_CHANGE);
        TypeInMemo(memo, " - wants it Friday");
        boxes.Answer(IDYES);
        EmailInvoiceCustomer(ShowPage<CDetailsCustomerPage>(sheet), 1);
        shown = MemoEdit(memo).toPlainText().toStdString();
        vqtest::Click(sheet, IDOK);
    });
    EXPECT_EQ(BoxesSaying(COrderCustomerMail::kMemoQuestion), 1);
    EXPECT_EQ(BoxesSaying(kDtOrderChanged), 0);
    EXPECT_EQ(TickedOrdersQuestions(), 0);
    EXPECT_EQ(Mails(), 1u);
    const std::string stored = StoredMemo();
    const size_t typed = stored.find("Rang - wants it Friday");
    ASSERT_NE(typed, std::string::npos) << stored;
    EXPECT_NE(stored.find("Dispatch mail sent", typed), std::string::npos) << stored;
    EXPECT_EQ(shown, DtShownAsStored(stored));
}

// The mail's note is this PC's own change: the memo page reads it at once, and a memo typed after
// the mail is saved at OK.
TEST_F(OrderListWndDetailsTest, AMemoTypedAfterAnEmailThatAddedANoteIsSaved) {
    if (!StartMail())
        GTEST_SKIP() << "aiosmtpd is not installed";
    OpenWindowForPage(CDetailsMemoPage::kPageIndex);
    OpenDetails(5, [&](COrderDetailsSheet& sheet) {
        CDetailsMemoPage& memo = ShowPage<CDetailsMemoPage>(sheet);
        vqtest::Click(memo, IDC_ORDER_DETAILS_CHANGE);
        EmailInvoiceCustomer(ShowPage<CDetailsCustomerPage>(sheet), 1);
        TypeInMemo(ShowPage<CDetailsMemoPage>(sheet), " - rang again");
        vqtest::Click(sheet, IDOK);
    });
    EXPECT_EQ(BoxesSaying(COrderCustomerMail::kMemoQuestion), 0);
    EXPECT_EQ(BoxesSaying(kDtOrderChanged), 0);
    EXPECT_EQ(TickedOrdersQuestions(), 0);
    EXPECT_EQ(Mails(), 1u);
    const std::string stored = StoredMemo();
    EXPECT_EQ(stored.rfind("Rang", 0), 0u) << stored;
    EXPECT_NE(stored.find("Dispatch mail sent"), std::string::npos) << stored;
    EXPECT_EQ(stored.substr(stored.size() - 13), " - rang again") << stored;
    EXPECT_EQ(orders->GetListSettings().nLastPageShown, CDetailsMemoPage::kPageIndex);
}

// An empty value shows its field's default with the references by the current view's column
// names; a reference the view does not show is marked; a stored value is shown as stored.
TEST_F(OrderListWndDetailsTest, ACustomValuesDefaultShowsItsFieldReferencesByColumnName) {
    struct Case {
        const char* defaultText;
        const char* stored; // nullptr: none stored
        const char* shown;
    };
    const Case cases[] = {
        {"Ref [%2%] for [%15%]", nullptr, "Ref [%Sales No%] for [%Invoice Name%]"},
        {"Memo: [%118%]", nullptr, "Memo: Invalid ID [118]"},
        {"Plain text", nullptr, "Plain text"},
        {"[%2%]", "kept [%2%]", "kept [%2%]"},
    };
    std::string sections;
    for (int k = 0; k < 4; ++k) {
        sections += "[Field" + std::to_string(119 + k) + "]\r\nLookupSQL0=" + cases[k].defaultText + "\r\n";
        if (cases[k].stored) {
            CString sql;
            sql.Format("INSERT INTO TCustomValues (nOrderSeq, C%d) VALUES (5, '%s')", k + 1, cases[k].stored);
            Exec(sql);
        }
    }
    vqtest::WriteWholeFile(UserFile(), vqtest::ReadWholeFile(UserFile()) + sections);
    LoadOrdersObject();
    OpenWindowForPage(CDetailsCustomPage::kPageIndex);
    OpenDetails(5, [&](COrderDetailsSheet& sheet) {
        CDetailsCustomPage& custom = ShowPage<CDetailsCustomPage>(sheet);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(custom.GetDlgItemText(IDC_CUSTOM_VALUE1 + k).str(), cases[k].shown)
                << cases[k].defaultText;
        vqtest::Click(sheet, IDCANCEL);
    });
}

// A caption renamed in the sheet and a filter value the window remembers are written to the user
// fields file when the window closes, and the next start reads them back.
TEST_F(OrderListWndDetailsTest, ARenamedCaptionAndARememberedFilterValueReachTheFileAtClose) {
    COrderBackupSettings backup = orders->GetBackupSettings();
    backup.nDBMainMode = 2;
    orders->SetBackupSettings(backup);
    OpenWindowForPage(CDetailsCustomPage::kPageIndex);
    OpenDetails(
        5,
        [&](COrderDetailsSheet& sheet) {
            CDetailsCustomPage& custom = ShowPage<CDetailsCustomPage>(sheet);
            vqtest::Click(custom, IDC_ORDER_DETAILS_CHANGE);
            vqtest::Click(custom, IDC_CUSTOM_CAPTION1 + 2);
            vqtest::Click(sheet, IDOK);
        },
        [](CWnd& entry) {
            entry.SetDlgItemText(IDC_CUSTOM_ENTRY_TEXT, "Gift note");
            vqtest::Click(entry, IDOK);
        });
    for (int i = 0; i < window->m_cbFilterField.GetCount(); ++i)
        if (window->m_cbFilterField.GetItemData(i) == 15)
            window->m_cbFilterField.SetCurSel(i);
    window->OnFilterFieldChange();
    window->m_cbFilterValue.SetWindowText("Buyer 1");
    window->OnFilterValueKillFocus();
    ASSERT_FALSE(orders->GetOrderList().m_bViewsChanged) << "no view command ran";

    window->GetWidget()->close();
    vqtest::ProcessPendingEvents();
    ASSERT_TRUE(orders->IsClosing());
    const CProfileSnapshot file(UserFile().c_str());
    std::string caption, value, last;
    EXPECT_TRUE(file.GetString("Field121", "Name0", caption));
    EXPECT_EQ(caption, "Gift note");
    EXPECT_TRUE(file.GetString("Field15", "Value1", value));
    EXPECT_EQ(value, "Buyer 1");
    EXPECT_TRUE(file.GetString("Field15", "LastString0", last));
    EXPECT_EQ(last, "Buyer 1");

    window->DestroyWindow();
    window.reset();
    LoadOrdersObject();
    const CBaseWendleOrders& list = orders->GetOrderList();
    EXPECT_EQ(list.m_arrViewFields.at(120)->m_strViewNames[0], "Gift note");
    ASSERT_EQ(list.m_arrViewFields.at(14)->m_arrRememberedValues.GetSize(), 1);
    EXPECT_EQ(list.m_arrViewFields.at(14)->m_arrRememberedValues[0], "Buyer 1");
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// Mark paid and Mark shipped write the order at once: the list shows it when the sheet closes,
// by Cancel too, just as a refresh of the list would.
TEST_F(OrderListWndDetailsTest, WhatTheSheetStoredAtOnceIsInTheListAfterCancel) {
    OpenWindowForPage(CDetailsOrdersPage::kPageIndex);
    auto rowOf = [&](long order) {
        for (int row = 0; row < window->GetRowCount(); ++row)
            if (window->GetRowData(row)->m_nOrderSeq == order)
                return row;
        return -1;
    };
    auto cells = [&](long order) {
        std::vector<std::string> texts;
        const int row = rowOf(order);
        for (int column = 0; row >= 0 && column < window->m_OrderList.GetColumnCount(); ++column)
            texts.push_back(window->m_OrderList.GetItemText(row, column).str());
        return texts;
    };
    // Order 7: not paid, not shipped.
    const std::vector<std::string> before = cells(7);
    OpenDetails(7, [&](COrderDetailsSheet& sheet) {
        vqtest::Click(ShowPage<CDetailsOrdersPage>(sheet), IDC_DO_MARK_PAID);
        vqtest::Click(ShowPage<CDetailsShippingPage>(sheet), IDC_SHIP_MARK_SHIPPED);
        vqtest::Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(Value("SELECT nPaymentStatus || ' ' || nShippedStatus FROM TOrder WHERE nOrderSeq = 7"),
              "10 1");
    const std::vector<std::string> shown = cells(7);
    EXPECT_NE(shown, before);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Full Payment Received"), shown.end());
    window->ApplyCurrentView(false);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(cells(7), shown);
}

// The custom values page is the tallest: the sheet grows for it and is its own size again after.
TEST_F(OrderListWndDetailsTest, TheSheetIsItsOwnSizeAgainAfterTheCustomValuesPage) {
    OpenWindowForPage(CDetailsOrdersPage::kPageIndex);
    OpenDetails(5, [&](COrderDetailsSheet& sheet) {
        QWidget* shown = sheet.GetWidget();
        vqtest::ProcessPendingEvents();
        const QSize first = shown->size();
        ShowPage<CDetailsCustomPage>(sheet);
        vqtest::ProcessPendingEvents();
        EXPECT_GT(shown->height(), first.height());
        const QSize grown = shown->size();
        ShowPage<CDetailsOrdersPage>(sheet);
        vqtest::ProcessPendingEvents();
        EXPECT_EQ(shown->size(), first);
        ShowPage<CDetailsCustomPage>(sheet);
        vqtest::ProcessPendingEvents();
        EXPECT_EQ(shown->size(), grown);
        vqtest::Click(sheet, IDCANCEL);
    });
}

// The order details of order 3 (paid 3.75 in full) on a display, its order taken and the caret in
// the P&P box; every change of what the Outstanding and Payment texts show is written out as
// "shown <outstanding>|<payment>".
VQ_CHILD(order_sums_while_typing) {
    vqtest::ChildOrderApplication application("order-sums");
    InstallUiServices();
    CWendleOrdersDlg orders;
    if (!vqtest::PrepareChildOrders(orders))
        return 2;
    COrderListSettings settings = orders.GetListSettings();
    settings.nLastPageShown = CDetailsOrdersPage::kPageIndex;
    orders.SetListSettings(settings);
    COrderDetailsPages details(orders, 3, false);
    CDetailsOrdersPage& lines = details.Lines();
    std::string last;
    bool taken = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!lines.GetWidget() || !lines.GetWidget()->isVisible())
            return;
        if (!taken) {
            taken = true;
            lines.OnChangeOrder();
            auto* pnp = static_cast<QLineEdit*>(lines.GetDlgItem(IDC_DO_PNP)->GetWidget());
            pnp->setFocus();
            pnp->selectAll();
            std::printf("taken %d\n", lines.IsOrderTaken() ? 1 : 0);
        }
        const std::string shown = lines.GetDlgItemText(IDC_DO_OUTSTANDING).str() + "|" +
                                  lines.GetDlgItemText(IDC_DO_PAYMENT_STATUS).str();
        if (shown != last) {
            last = shown;
            std::printf("shown %s\n", shown.c_str());
        }
        std::fflush(stdout);
    });
    watch.start(50);
    details.DoModal();
    RemoveUiServices();
    return 0;
}

// Typed into the P&P box of a paid order on a real display, key by key: Outstanding and the
// payment status follow each key, before the box is left.
TEST_F(OrderListWndDetailsTest, OnADisplayOutstandingAndPaymentFollowThePnPAsItIsTyped) {
    if (!vqtest::XDisplay::Available())
        GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
    namespace fs = std::filesystem;
    const fs::path pictures = fs::path(VQ_PROGRAMS_FOLDER).parent_path() / "tests/Main/screenshots/OrderSums";
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    vqtest::XDisplay display(Path("display"));
    ASSERT_EQ(display.Error(), "");
    const pid_t program =
        display.StartProgram({"/proc/self/exe", "--vq-child", "order_sums_while_typing"}, Path("output.txt"));
    ASSERT_GT(program, 0);
    const std::string sheet = display.WaitForWindow("Order : ", 60);
    ASSERT_NE(sheet, "") << vqtest::ReadWholeFile(Path("output.txt"));
    auto said = [&](const std::string& line) {
        return vqtest::WaitFor(
            [&] { return vqtest::ReadWholeFile(Path("output.txt")).find(line + "\n") != std::string::npos; },
            std::chrono::seconds(30), std::chrono::milliseconds(100));
    };
    ASSERT_TRUE(said("taken 1")) << vqtest::ReadWholeFile(Path("output.txt"));
    EXPECT_TRUE(said("shown 0.00|Full Payment Received")) << vqtest::ReadWholeFile(Path("output.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(display.Screenshot((pictures / "1-paid.png").string(), sheet));
    ASSERT_TRUE(display.TypeKeys(sheet, "5"));
    EXPECT_TRUE(said("shown 1.25|Partial Payment Received")) << vqtest::ReadWholeFile(Path("output.txt"));
    ASSERT_TRUE(display.TypeKeys(sheet, "period"));
    ASSERT_TRUE(display.TypeKeys(sheet, "5"));
    EXPECT_TRUE(said("shown 1.75|Partial Payment Received")) << vqtest::ReadWholeFile(Path("output.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(display.Screenshot((pictures / "2-typed.png").string(), sheet));
    ASSERT_TRUE(display.TypeKeys(sheet, "Escape"));
    EXPECT_EQ(display.WaitExit(program, 60), 0) << vqtest::ReadWholeFile(Path("output.txt"));
    // Cancel: nothing typed was stored.
    EXPECT_EQ(
        Value("SELECT printf('%.2f', dTotalPnP) || ' ' || nPaymentStatus FROM TOrder WHERE nOrderSeq = 3"),
        "0.00 10");
}

} // namespace
