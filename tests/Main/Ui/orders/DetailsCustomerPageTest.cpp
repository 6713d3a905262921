// The customer page offscreen over a real site database: a look at an order closes without a save,
// taken edits stored as typed (a quote once, however often saved), a failed write that keeps the
// sheet open, the address on the clipboard, and in the add-order wizard the customer search, the
// delivery customer that is the invoice one and the buyer ids Next wants. This process is "PCA".
#include "Main/Ui/orders/DetailsCustomerPage.h"

#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Main/Ui/catalog/CatalogDialogIds.h"
#include "Main/Ui/catalog/SelectCustomerDlg.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "support/FakeDesktop.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPalette>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using vqtest::Click;

// The ids stand in the order of COrderCustomerDetails::kColumns, so that Shown gives the same "|"
// text for the page as Customer takes and Stored returns for a row. A column moved in one place
// has to move in the others.
constexpr int kCpInvoiceIds[] = {IDC_CUST_INV_BUYER_ID, IDC_CUST_INV_NAME,      IDC_CUST_INV_COMPANY,
                                 IDC_CUST_INV_ADDRESS1, IDC_CUST_INV_ADDRESS2,  IDC_CUST_INV_ADDRESS3,
                                 IDC_CUST_INV_ADDRESS4, IDC_CUST_INV_COUNTY,    IDC_CUST_INV_POST_CODE,
                                 IDC_CUST_INV_COUNTRY,  IDC_CUST_INV_TEL,       IDC_CUST_INV_FAX,
                                 IDC_CUST_INV_EMAIL,    IDC_CUST_INV_VAT_NUMBER};
// The delivery side in the same order, entry for entry, with fourteen ids as well.
constexpr int kCpDeliveryIds[] = {IDC_CUST_DEL_BUYER_ID, IDC_CUST_DEL_NAME,      IDC_CUST_DEL_COMPANY,
                                  IDC_CUST_DEL_ADDRESS1, IDC_CUST_DEL_ADDRESS2,  IDC_CUST_DEL_ADDRESS3,
                                  IDC_CUST_DEL_ADDRESS4, IDC_CUST_DEL_COUNTY,    IDC_CUST_DEL_POST_CODE,
                                  IDC_CUST_DEL_COUNTRY,  IDC_CUST_DEL_TEL,       IDC_CUST_DEL_FAX,
                                  IDC_CUST_DEL_EMAIL,    IDC_CUST_DEL_VAT_NUMBER};
// The hint for a search without a result. The nested hook compares it with the message of a hint
// window, to tell it from other hints that it just closes.
constexpr char kCpNoMatch[] = "There are no matching customers found";

// Sets up order 3 with invoice customer 10 and delivery customer 11, and two further customers for
// the searches. The tests run a sheet through RunSheet and compare page and table as "|"-separated
// text by means of Shown and Stored.
class DetailsCustomerPageTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        env.Set("VQ_COMPUTER_NAME", "PCA");
        folder = Path("data");
        std::filesystem::create_directories(folder);
        // The former state is returned and kept for TearDown, since g_Log is shared by the whole
        // process.
        wasSilent = g_Log.SetSilent(false);
        // The second argument is the customer type, 0 for invoice and 1 for delivery. The wizard's
        // searches depend on it.
        Customer(10, 0,
                 "ann1|Ann Buyer||1 Mill Lane|Upper Town|||Kent|CT1 1AA|United Kingdom|0123||ann@x.uk|GB1");
        Customer(11, 1,
                 "dan1|Dan Delivery|Dock Co|2 Quay||||Devon|EX1 1AA|United Kingdom|0456|0457|dan@x.uk|");
        // Customers 12 and 13 belong to no order. The first makes a search for "ann" ambiguous
        // beside "ann1", and the second puts a quote into both a name and a company.
        Customer(12, 0, "annie|Annie Other|Anniversary Ltd|3 Road||||||||||");
        Customer(13, 1, "obrien|Pat O'Brien|O'Brien Ltd|4 Road||||||||||");
        Exec(
            "insert into TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum) values (3, 10, 11, 'S-3')");
    }
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        g_Log.SetSilent(wasSilent);
        // Carries out the pending deleteLater calls, which would otherwise wait for an event loop,
        // before the database goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    // The fourteen columns as "|"-separated text.
    void Customer(long seq, int type, const std::string& texts) {
        std::vector<CRecordset::Cell> values = {static_cast<long long>(seq), static_cast<long long>(type)};
        // Column names and marks grow together with the values: two bound values and a literal 0
        // for nState to begin with, then one mark for each of the fourteen columns, sixteen bound
        // values in all.
        CString columns = "nCustSeq, nType, nState", marks = "?, ?, 0";
        size_t from = 0;
        for (int i = 0; i < COrderCustomerDetails::kColumnCount; ++i) {
            const size_t bar = texts.find('|', from);
            // Requires exactly thirteen bars: each column but the last must end in one and the
            // last must not. A test text with a field too few or too many fails here instead of
            // shifting the columns.
            ASSERT_EQ(bar == std::string::npos, i == COrderCustomerDetails::kColumnCount - 1) << texts;
            values.emplace_back(
                texts.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            // After the last column bar is npos and this wraps to 0, which does no harm because
            // the loop ends there.
            from = bar + 1;
            columns += CString(", ") + COrderCustomerDetails::kColumns[i];
            marks += ", ?";
        }
        // The texts are bound and not pasted into the statement, so a quote as in "O'Brien" needs
        // no doubling on its way into the table.
        ASSERT_TRUE(
            Db().ExecuteBound("insert into TCustomer (" + columns + ") values (" + marks + ")", values));
    }
    // Lets SQLite join the columns with "|" in the order Customer used. A null becomes an empty
    // text through ifnull, since one null would otherwise make the whole joined result null.
    std::string Stored(long seq) {
        CString columns;
        for (int i = 0; i < COrderCustomerDetails::kColumnCount; ++i)
            columns +=
                CString(i ? " || '|' || " : "") + "ifnull(" + COrderCustomerDetails::kColumns[i] + ", '')";
        CString sql;
        sql.Format("select %s from TCustomer where nCustSeq = %ld", columns.GetString(), seq);
        return Value(sql).str();
    }
    // Takes the array by reference with its length, so a list of another size does not compile.
    // Fourteen empty boxes give thirteen bars.
    static std::string Shown(CWnd& page, const int (&ids)[COrderCustomerDetails::kColumnCount]) {
        std::string text;
        // The bar is left out before the first id, which works because the ids in a list differ
        // from one another.
        for (int id : ids)
            text += (id == ids[0] ? "" : "|") + page.GetDlgItemText(id).str();
        return text;
    }
    // Replaces the text by selecting and inserting, so the QLineEdit counts as modified just as
    // after typing. SetDlgItemText is used where a text is merely to be placed.
    static void Type(CWnd& page, int id, const char* text) {
        auto* edit = static_cast<QLineEdit*>(page.GetDlgItem(id)->GetWidget());
        edit->setFocus();
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
    }
    static bool ReadOnly(CWnd& page, int id) {
        return static_cast<QLineEdit*>(page.GetDlgItem(id)->GetWidget())->isReadOnly();
    }
    // Asks isHidden and not isVisible: a widget that was not hidden itself still reports isVisible
    // as false while a parent is not on screen.
    static bool Visible(CWnd& page, int id) { return !page.GetDlgItem(id)->GetWidget()->isHidden(); }
    static bool Enabled(CWnd& page, int id) { return page.GetDlgItem(id)->GetWidget()->isEnabled(); }

    // In wizard mode there is no order yet: the sequence is -1 and the condition " 1 = 2" matches
    // no row. Otherwise it is order 3, with the condition to match.
    OrderPageContext Context(COrderDetailsSheet& sheet, bool wizard = false) {
        OrderPageContext context;
        context.nOrderSeq = wizard ? -1 : 3;
        context.sOrderCondition = wizard ? " 1 = 2" : " [TOrder].[nOrderSeq] = 3";
        context.sDataFolder = folder.c_str();
        context.sSiteName = "Shop";
        context.bEditFeature = true;
        context.bWizard = wizard;
        // The page works on the sheet's own flag, so the sheet has to be declared before the page
        // and outlive it.
        context.pbOrderTaken = sheet.OrderTakenFlag();
        return context;
    }

    // The sheet of order 3 with the page; inside runs while it is open, nested in each window it
    // opens (cancelled when not given). Gives what ended the sheet.
    INT_PTR RunSheet(COrderDetailsSheet& sheet, const std::function<void(CWnd&)>& inside,
                     const std::function<void(CWnd&)>& nested = {}) {
        bool first = true;
        // The hook runs for each window that opens modally, so a search started in inside comes
        // back here while inside is still running.
        CWnd::SetModalHook([&](CWnd& window) {
            if (!first) {
                if (nested)
                    nested(window);
                else
                    Click(window, IDCANCEL);
                return;
            }
            // Must be cleared before inside is called. A window opened from there would otherwise
            // be taken for the sheet and inside would start over in it.
            first = false;
            inside(window);
            // A sheet that a refused OK left open is cancelled, so the test goes on.
            if (window.ContinueModal())
                Click(window, IDCANCEL);
        });
        const INT_PTR result = sheet.DoModal();
        // The hook refers to locals of this call, so it may not stay installed once they are gone.
        CWnd::SetModalHook(nullptr);
        return result;
    }

    vqtest::ScopedEnv env;
    // Kept as a member because tests also look for files in this folder after the sheet has
    // closed.
    std::string folder;
    bool wasSilent = false;
};

// Runs with the edit feature on and off. The texts and the close are the same both times, and what
// differs is whether the Change button and the mail controls are enabled.
TEST_F(DetailsCustomerPageTest, LookingAtAnOrderShowsItReadOnlyAndOkClosesWithoutASave) {
    for (bool feature : {true, false}) {
        SCOPED_TRACE(feature ? "customer feature on" : "customer feature off");
        COrderDetailsSheet sheet("Order");
        OrderPageContext context = Context(sheet);
        context.bEditFeature = feature;
        CDetailsCustomerPage page(nullptr, context);
        sheet.AddPage(&page);
        const INT_PTR result = RunSheet(sheet, [&](CWnd& window) {
            EXPECT_EQ(
                Shown(page, kCpInvoiceIds),
                "ann1|Ann Buyer||1 Mill Lane|Upper Town|||Kent|CT1 1AA|United Kingdom|0123||ann@x.uk|GB1");
            EXPECT_EQ(Shown(page, kCpDeliveryIds),
                      "dan1|Dan Delivery|Dock Co|2 Quay||||Devon|EX1 1AA|United Kingdom|0456|0457|dan@x.uk|");
            // The title is the one given to the sheet with the sales number of the order added.
            EXPECT_EQ(window.GetWindowText().str(), "Order : S-3");
            for (int id : {IDC_CUST_INV_NAME, IDC_CUST_DEL_VAT_NUMBER})
                EXPECT_TRUE(ReadOnly(page, id)) << id;
            EXPECT_TRUE(Visible(page, IDC_ORDER_DETAILS_CHANGE));
            // Without the feature the button stays in its place but is disabled, so visible and
            // enabled are checked apart.
            EXPECT_EQ(Enabled(page, IDC_ORDER_DETAILS_CHANGE), feature);
            // These controls serve the add-order wizard and are hidden for an existing order.
            for (int id : {IDC_CUST_SAME_AS_INVOICE, IDC_CUST_INV_SEARCH, IDC_CUST_FIND_DELIVERY,
                           IDC_CUST_COPY_TO_DELIVERY})
                EXPECT_FALSE(Visible(page, id)) << id;
            for (int id : {IDC_CUST_EMAIL_INVOICE, IDC_CUST_DEL_TEMPLATE})
                EXPECT_EQ(Enabled(page, id), feature) << id;
            // Copying an address changes nothing in the order, so it is offered even without the
            // edit feature.
            EXPECT_TRUE(Enabled(page, IDC_CUST_COPY_DELIVERY));
            Click(window, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_FALSE(g_bCustomerPageChanged);
        // A mere look must leave no such file behind in the data folder.
        EXPECT_FALSE(std::filesystem::exists(folder + "/LDODR.LDF"));
    }
}

// Until the order is taken its texts look read-only, on the window's face colour rather than the
// white of a box to type in; once taken they look like one.
TEST_F(DetailsCustomerPageTest, TextsLookReadOnlyUntilTheOrderIsTaken) {
    // Compares the colour behind the text with that of the window. It asks about the look alone,
    // which ReadOnly does not cover: a box can refuse typing and still be white.
    const auto looksReadOnly = [](CWnd& page, int id) {
        const QPalette palette = page.GetDlgItem(id)->GetWidget()->palette();
        return palette.color(QPalette::Base) == palette.color(QPalette::Window);
    };
    COrderDetailsSheet sheet("Order");
    CDetailsCustomerPage page(nullptr, Context(sheet));
    sheet.AddPage(&page);
    RunSheet(sheet, [&](CWnd& window) {
        // The loop goes over pointers to the arrays, because an array copied into the list would
        // decay and lose the length the inner loop needs.
        for (const auto* ids : {&kCpInvoiceIds, &kCpDeliveryIds})
            for (int id : *ids) {
                EXPECT_TRUE(ReadOnly(page, id)) << id;
                EXPECT_TRUE(looksReadOnly(page, id)) << id;
            }
        // Taking the order has to change the boxes that are already on screen, so the same widgets
        // are checked again after the click.
        Click(page, IDC_ORDER_DETAILS_CHANGE);
        for (int id : kCpInvoiceIds) {
            EXPECT_FALSE(ReadOnly(page, id)) << id;
            EXPECT_FALSE(looksReadOnly(page, id)) << id;
        }
        Click(window, IDCANCEL);
    });
}

// Even after Change and some typing, OK closes the sheet normally and without a message, but there
// is no customer row for the text to go to.
TEST_F(DetailsCustomerPageTest, AnOrderThatCannotBeReadShowsEmptyTextsAndWritesNothing) {
    // An order without customer rows, and one that is not there at all.
    Exec("insert into TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum) values (5, 98, 99, 'S-5')");
    // Order 5 exists but names customers 98 and 99, which have no rows. Order 6 has no row itself.
    for (long order : {5L, 6L}) {
        SCOPED_TRACE(order);
        COrderDetailsSheet sheet("Order");
        OrderPageContext context = Context(sheet);
        context.nOrderSeq = order;
        CDetailsCustomerPage page(nullptr, context);
        sheet.AddPage(&page);
        const INT_PTR result = RunSheet(sheet, [&](CWnd& window) {
            Click(page, IDC_ORDER_DETAILS_CHANGE);
            // Thirteen bars and nothing between them: all fourteen invoice texts are empty.
            EXPECT_EQ(Shown(page, kCpInvoiceIds), "|||||||||||||");
            Type(page, IDC_CUST_INV_NAME, "Typed over nothing");
            Click(window, IDOK);
        });
        EXPECT_EQ(result, IDOK);
    }
    EXPECT_EQ(Value("select count(*) from TCustomer where sName = 'Typed over nothing'"), "0");
    // The four customers are those from SetUp, so no new row was made for the typed name either.
    EXPECT_EQ(Value("select count(*) from TCustomer"), "4");
    EXPECT_TRUE(boxes.Shown().empty());
}

// Each round opens a new sheet on the same order, so the second one reads what the first stored. A
// quote doubled on saving would show up in the page or the row by then.
TEST_F(DetailsCustomerPageTest, TakenEditsAreStoredAsTypedAndAQuoteStaysSingleAfterTwoSaves) {
    // The first text goes into the invoice name and the second into the delivery address. The name
    // is the same in both rounds, so it is saved over its own stored form.
    const char* const edits[][2] = {
        {"Pat O'Brien", "Flat 2, O'Neil's Yard"},
        {"Pat O'Brien", "Flat 3, O'Neil's Yard"},
    };
    for (const auto& edit : edits) {
        COrderDetailsSheet sheet("Order");
        CDetailsCustomerPage page(nullptr, Context(sheet));
        sheet.AddPage(&page);
        const INT_PTR result = RunSheet(sheet, [&](CWnd& window) {
            Click(page, IDC_ORDER_DETAILS_CHANGE);
            EXPECT_FALSE(ReadOnly(page, IDC_CUST_INV_NAME));
            EXPECT_FALSE(Enabled(page, IDC_ORDER_DETAILS_CHANGE));
            Type(page, IDC_CUST_INV_NAME, edit[0]);
            Type(page, IDC_CUST_DEL_ADDRESS3, edit[1]);
            Type(page, IDC_CUST_INV_COUNTRY, "Ireland");
            Click(window, IDOK);
        });
        // An assertion, because the second round and the stored rows mean nothing if the save was
        // refused.
        ASSERT_EQ(result, IDOK);
        // The page keeps what the user sees, not a quoted form of it.
        EXPECT_EQ(page.m_Invoice[COrderCustomerDetails::kName].str(), edit[0]);
    }
    // The name and the country are the changed columns, and the other twelve keep the values from
    // SetUp.
    EXPECT_EQ(Stored(10),
              "ann1|Pat O'Brien||1 Mill Lane|Upper Town|||Kent|CT1 1AA|Ireland|0123||ann@x.uk|GB1");
    EXPECT_EQ(
        Stored(11),
        "dan1|Dan Delivery|Dock Co|2 Quay||Flat 3, O'Neil's Yard||Devon|EX1 1AA|United Kingdom|0456|0457|"
        "dan@x.uk|");
    // Customer 13 already bears the name that was typed for customer 10. Its row stays as it was,
    // so the edit is tied to the customer's number and not to the name.
    EXPECT_EQ(Stored(13), "obrien|Pat O'Brien|O'Brien Ltd|4 Road||||||||||");
    // The order still points to 10 and 11: the rows were changed in place and not replaced by new
    // customers.
    EXPECT_EQ(Value("select nInvoiceSeq || ',' || nDeliverySeq from TOrder where nOrderSeq = 3"), "10,11");
    EXPECT_TRUE(g_bCustomerPageChanged);
    EXPECT_TRUE(boxes.Shown().empty());
    // The country of an order looked at is no default for the next new order, nor for the
    // customer window's entries.
    for (const char* value : {"NewOrderCountry", "Country"})
        EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\LastOrderCustomer", value, "none"),
                  "none")
            << value;
    // Without an orders window there is no template list, and the choices stay as they were read.
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\LastOrderCustomer",
                                      "InvoiceCustomerEmailTemplate", -7),
              0);
}

// Makes one of the two customer updates fail and checks that the other is undone too, that the
// sheet stays open and that the typed text is still there for another try.
TEST_F(DetailsCustomerPageTest, AFailedWriteKeepsTheSheetOpenWithAMessageAndWritesNothing) {
    // The trigger refuses updates of customer 11 alone. RAISE(ABORT) undoes the failing statement
    // but leaves earlier ones of the same transaction standing, so the row of customer 10 returns
    // to its old state only if the whole save is rolled back.
    Db().GetDatabase().ExecuteSQLAsIs("CREATE TRIGGER refuse_delivery BEFORE UPDATE ON TCustomer "
                                      "WHEN OLD.nCustSeq = 11 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    COrderDetailsSheet sheet("Order");
    CDetailsCustomerPage page(nullptr, Context(sheet));
    sheet.AddPage(&page);
    bool stayedOpen = false;
    std::string kept;
    const INT_PTR result = RunSheet(sheet, [&](CWnd& window) {
        Click(page, IDC_ORDER_DETAILS_CHANGE);
        Type(page, IDC_CUST_INV_NAME, "Ann Seller");
        Click(window, IDOK);
        // Read straight after OK: ContinueModal is still true if the click did not end the sheet.
        // The Cancel below then closes it and gives the result IDCANCEL.
        stayedOpen = window.ContinueModal();
        kept = page.GetDlgItemText(IDC_CUST_INV_NAME).str();
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(page.m_bSaved);
    EXPECT_EQ(kept, "Ann Seller");
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text,
              "The customer details could not be saved. None of the changes were written.");
    // The invoice customer went back with the refused delivery one.
    EXPECT_EQ(Stored(10),
              "ann1|Ann Buyer||1 Mill Lane|Upper Town|||Kent|CT1 1AA|United Kingdom|0123||ann@x.uk|GB1");
}

// Each line ends in CRLF, the last one too, and an empty column leaves no blank line. For customer
// 10 the company and two address lines drop out, so the name is followed directly by "1 Mill
// Lane".
TEST_F(DetailsCustomerPageTest, TheAddressGoesToTheClipboardWithoutEmptyLines) {
    // With allDetails off the text ends at the country. With it on, telephone, fax, e-mail and VAT
    // number follow, again without the empty ones: customer 10 has no fax, so "0123" is followed
    // by the mail address.
    const struct {
        bool allDetails;
        int button;
        const char* text;
    } cases[] = {
        {false, IDC_CUST_COPY_INVOICE,
         "ann1\r\nAnn Buyer\r\n1 Mill Lane\r\nUpper Town\r\nKent\r\nCT1 1AA\r\nUnited Kingdom\r\n"},
        {true, IDC_CUST_COPY_INVOICE,
         "ann1\r\nAnn Buyer\r\n1 Mill Lane\r\nUpper Town\r\nKent\r\nCT1 1AA\r\nUnited Kingdom\r\n0123\r\n"
         "ann@x.uk\r\nGB1\r\n"},
        {true, IDC_CUST_COPY_DELIVERY,
         "dan1\r\nDan Delivery\r\nDock Co\r\n2 Quay\r\nDevon\r\nEX1 1AA\r\nUnited Kingdom\r\n0456\r\n0457\r\n"
         "dan@x.uk\r\n"},
    };
    // Takes the place of the desktop, so the copied text arrives in a string here that the test
    // can clear and compare.
    vqtest::FakeDesktop desktop;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The option is written for each case before its page is made, so the value from the case
        // before does not carry over.
        CRegistryKey().WriteBool(RegKeyOrderProcessing, "\\Format Address", "Include all customer details",
                                 c.allDetails);
        // The first two cases copy the same customer, so leftover text is removed to make sure
        // that each click fills the clipboard anew.
        desktop.clipboard.clear();
        COrderDetailsSheet sheet("Order");
        CDetailsCustomerPage page(nullptr, Context(sheet));
        sheet.AddPage(&page);
        RunSheet(sheet, [&](CWnd& window) {
            // The order is not taken first: copying works while the page is read-only.
            Click(page, c.button);
            Click(window, IDCANCEL);
        });
        EXPECT_EQ(desktop.clipboard, c.text);
    }
}

// One match is taken at once, several open the customer list, and none brings a hint. The cases
// note which windows opened, in order, and the buyer id the page shows at the end.
TEST_F(DetailsCustomerPageTest, TheWizardFindsCustomersOfTheRightTypeByTheirIdCompanyOrName) {
    // "Buyer" fits customer 10 alone, while "ann" also fits "annie" and so opens the list. "Dock"
    // belongs to a delivery customer and is not found as an invoice one. "%" fits both delivery
    // customers, 11 and 13, so there the list opens too.
    const struct {
        int findButton;
        int searchId;
        const char* search;
        const char* pick;  // in the customer list; nullptr: the list must not open, "": cancelled
        const char* taken; // the buyer id the page then shows; nullptr: nothing found
    } cases[] = {
        {IDC_CUST_FIND_INVOICE, IDC_CUST_INV_SEARCH, "Buyer", nullptr, "ann1"},
        {IDC_CUST_FIND_INVOICE, IDC_CUST_INV_SEARCH, "ann", "annie", "annie"},
        {IDC_CUST_FIND_INVOICE, IDC_CUST_INV_SEARCH, "ann", "", nullptr},
        {IDC_CUST_FIND_INVOICE, IDC_CUST_INV_SEARCH, "Dock", nullptr, nullptr},
        {IDC_CUST_FIND_DELIVERY, IDC_CUST_DEL_SEARCH, "O'Brien", nullptr, "obrien"},
        {IDC_CUST_FIND_DELIVERY, IDC_CUST_DEL_SEARCH, "%", "dan1", "dan1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.search) + (c.pick ? std::string(" pick ") + c.pick : ""));
        COrderDetailsSheet sheet("New order");
        sheet.SetWizardMode();
        CDetailsCustomerPage page(nullptr, Context(sheet, true));
        sheet.AddPage(&page);
        std::vector<std::string> opened;
        std::string shownBuyer;
        RunSheet(
            sheet,
            [&](CWnd& window) {
                // The wizard starts with the delivery customer the same as the invoice one, which
                // disables the delivery search. This click turns that off, and it does no harm to
                // the invoice cases.
                Click(page, IDC_CUST_SAME_AS_INVOICE);
                page.SetDlgItemText(c.searchId, c.search);
                // The windows that the search opens are handled by the second function below, and
                // the click returns when they are closed. The buyer id can therefore be read on
                // the next lines.
                Click(page, c.findButton);
                const int buyerId =
                    c.findButton == IDC_CUST_FIND_INVOICE ? IDC_CUST_INV_BUYER_ID : IDC_CUST_DEL_BUYER_ID;
                shownBuyer = page.GetDlgItemText(buyerId).str();
                Click(window, IDCANCEL);
            },
            [&](CWnd& window) {
                // The customer list brings hints of its own.
                if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&window)) {
                    if (hint->m_strMessage == kCpNoMatch)
                        opened.push_back(kCpNoMatch);
                    Click(window, IDOK);
                    return;
                }
                auto* list = dynamic_cast<CSelectCustomerDlg*>(&window);
                ASSERT_NE(list, nullptr);
                opened.push_back("list");
                // An empty pick stands for a user who cancels the list.
                if (!*c.pick) {
                    Click(window, IDCANCEL);
                    return;
                }
                // Looks for the row whose first column is the wanted buyer id and sends the list
                // window the notification of a mouse click on it, so the row is chosen by the
                // window's own handler before OK.
                for (int item = 0; item < list->List().GetItemCount(); ++item)
                    if (list->List().GetItemText(item, 0) == c.pick) {
                        CNotify click;
                        click.id = IDC_SELCUST_LIST;
                        click.code = NM_CLICK;
                        click.item = item;
                        list->Notify(click);
                    }
                Click(window, IDOK);
            });
        // Puts together the windows a case should open, in their order. The cancelled "ann" search
        // expects both, first the list and then the hint about no matches, because nobody was
        // taken.
        std::vector<std::string> expected;
        if (c.pick)
            expected.push_back("list");
        if (!c.taken)
            expected.push_back(kCpNoMatch);
        EXPECT_EQ(opened, expected);
        // Where nobody was taken the buyer id box must still be empty.
        EXPECT_EQ(shownBuyer, c.taken ? c.taken : "");
    }
}

// Calls the page's Next handler with different buyer ids and checks its answer, the message and
// the delivery texts. The result -1 keeps the wizard on the page and 0 lets it go on.
TEST_F(DetailsCustomerPageTest, TheWizardWantsBuyerIdsAndCopiesTheSameDeliveryCustomer) {
    // The last two cases differ in sameAsInvoice. When it is set, "sam" is not typed and the
    // delivery side ends up as "dee" with the invoice country France. When it is not, the delivery
    // customer keeps "sam" and Spain.
    const struct {
        const char* invoiceBuyer;
        bool sameAsInvoice;
        const char* deliveryBuyer;
        LRESULT next;
        const char* message;
        const char* deliveryAfter;
    } cases[] = {
        {"", true, "", -1, "You must enter an invoice Buyer ID (you can use the Company or Person's name)",
         ""},
        {"dee", false, "", -1,
         "You must enter a delivery Buyer ID (you can use the Company or Person's name)", ""},
        {"dee", false, "sam", 0, nullptr, "sam|Sam||||||||Spain||||"},
        {"dee", true, "sam", 0, nullptr, "dee|Dee||||||||France||||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.invoiceBuyer) + (c.sameAsInvoice ? " same" : " own"));
        // The two registry values hold different countries, so the page's text shows which of them
        // was read. They are written again for each case.
        CRegistryKey().WriteString(RegKeyOrderProcessing, "\\LastOrderCustomer", "NewOrderCountry", "France");
        // The customer window's last entry is not where a new order comes from.
        CRegistryKey().WriteString(RegKeyOrderProcessing, "\\LastOrderCustomer", "Country", "Germany");
        // The list of shown boxes grows over all the cases, so each one is measured by the
        // difference from here.
        const size_t shownBefore = boxes.Shown().size();
        COrderDetailsSheet sheet("New order");
        sheet.SetWizardMode();
        CDetailsCustomerPage page(nullptr, Context(sheet, true));
        sheet.AddPage(&page);
        RunSheet(sheet, [&](CWnd& window) {
            // The customer page comes first in the wizard, so Next is offered alone, without Back
            // or Finish.
            EXPECT_EQ(sheet.GetWizardButtons(), static_cast<DWORD>(PSWIZB_NEXT));
            EXPECT_FALSE(Visible(page, IDC_ORDER_DETAILS_CHANGE));
            EXPECT_FALSE(Enabled(page, IDC_CUST_EMAIL_INVOICE));
            // A new order starts with the country of the last new order and the delivery customer
            // the same.
            EXPECT_EQ(page.GetDlgItemText(IDC_CUST_INV_COUNTRY).str(), "France");
            EXPECT_TRUE(ReadOnly(page, IDC_CUST_DEL_NAME));
            EXPECT_FALSE(Enabled(page, IDC_CUST_FIND_DELIVERY));
            // Turning the option off must open the delivery boxes and their search at once. The
            // country is set to Spain so that it cannot be mistaken for a copy of the invoice one.
            if (!c.sameAsInvoice) {
                Click(page, IDC_CUST_SAME_AS_INVOICE);
                EXPECT_FALSE(ReadOnly(page, IDC_CUST_DEL_NAME));
                EXPECT_TRUE(Enabled(page, IDC_CUST_FIND_DELIVERY));
                Type(page, IDC_CUST_DEL_COUNTRY, "Spain");
            }
            Type(page, IDC_CUST_INV_BUYER_ID, c.invoiceBuyer);
            Type(page, IDC_CUST_INV_NAME, "Dee");
            if (!c.sameAsInvoice) {
                Type(page, IDC_CUST_DEL_BUYER_ID, c.deliveryBuyer);
                if (*c.deliveryBuyer)
                    Type(page, IDC_CUST_DEL_NAME, "Sam");
            }
            // The handler is called directly, since its return value is what the sheet would act
            // on.
            EXPECT_EQ(page.OnWizardNext(), c.next);
            // When Next is refused the delivery texts are not compared. When it is accepted they
            // must be complete by the time the handler returns.
            if (c.next == 0) {
                EXPECT_EQ(Shown(page, kCpDeliveryIds), c.deliveryAfter);
            }
            Click(window, IDCANCEL);
        });
        // A refusal shows exactly one message and an accepted page shows none.
        if (c.message) {
            ASSERT_EQ(boxes.Shown().size(), shownBefore + 1);
            EXPECT_EQ(boxes.Shown().back().text, c.message);
        } else {
            EXPECT_EQ(boxes.Shown().size(), shownBefore);
        }
    }
}

} // namespace
