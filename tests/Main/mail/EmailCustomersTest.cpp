// E-mailing the customers of orders through the document engine's e-mail mode, over a real site
// database and a local SMTP server (aiosmtpd) that keeps every delivered message.
#include "Main/mail/EmailCustomers.h"

#include "../orders/WendleOrdersTestSupport.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Main/mail/ResultsCapture.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "email/lib/SmtpCoding.h"
#include "support/AfxText.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/SiteDatabase.h"
#include "support/SmtpSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using vqtest::Text;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The decoded text of the mail's attachment of that file name; empty when there is none.
std::string MailAttachmentText(const std::string& mail, const std::string& fileName) {
    // Looks for the quoted name in the part's header; the part's content begins after the next
    // blank line and ends at the line break before the following "--" boundary. The 4 steps over
    // the two line breaks that make up the blank line.
    const size_t header = mail.find("filename=\"" + fileName + "\"");
    if (header == std::string::npos)
        return std::string();
    const size_t start = mail.find("\r\n\r\n", header);
    if (start == std::string::npos)
        return std::string();
    const size_t end = mail.find("\r\n--", start + 4);
    return Text(DecodeBase64Text(std::string_view(mail).substr(start + 4, end - start - 4)));
}

// Answers the address window with a fixed address, and counts the questions.
class TypedAddress : public COrderMailPrompts {
public:
    // Returning true accepts the window, so the mail goes to this address. The counter lets a test
    // tell an address that was asked for from one that came out of the order.
    bool EnterName(OrderMailPrompt& prompt) override {
        ++asked;
        prompt.address = "typed@example.com";
        return true;
    }
    // False declines the edit, so a test with these prompts leaves files unchanged.
    bool EditFile(const CString&, const CString&, const CString&) override { return false; }
    int asked = 0;
};

// Gives a test a site database with one supplier and two customers, the document engine and the
// mail service installed, and the run's log captured in a list box. A test then adds orders,
// starts a server, stores a template and runs EmailOrders, in that order or with the middle steps
// swapped.
class EmailCustomersTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        // Skipping here leaves SetUp early, and TearDown still runs. That is why TearDown may only
        // reset things that can also be empty.
        if (!vqtest::LoopbackServer::SmtpAvailable())
            GTEST_SKIP() << "aiosmtpd is not installed";
        vqtest::ResetOrderWindowGlobals();
        // While this object lives, lines written to g_Log land in the list, which RunLog reads
        // back.
        listBox.emplace(g_Log, &list);
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "Use Local Sites", 1);
        // The mail service works through the document engine, so both have to be installed.
        // TearDown takes them out again, because they are set globally.
        InstallOrderDocumentEngine();
        InstallOrderMail();
        fs::create_directories(ProgramFolder() + "/Templates");
        // The invoice template the window is pointed at in Window, as a path relative to the
        // program folder.
        vqtest::WriteWholeFile(ProgramFolder() + "/Templates/Invoice.html",
                               "<p>Invoice [%ORD_NUM%] for [%INV_CUST_NAME%]</p>");
        vqtest::WriteWholeFile(ProgramFolder() + "/Message.txt", "Dear [%INV_CUST_NAME%],\r\nthank you.");
        // Customer 10 is the default invoice customer and 11 the delivery customer of the orders
        // added here. Customer 20 has type 2, a supplier; it is found through its sBuyerID, which
        // has to equal the product's sSupplier. The apostrophe in that name makes the lookup cope
        // with quotes.
        AddCustomer(10, 0, "Ann Buyer", "ann@example.com", "");
        AddCustomer(11, 0, "Dan Delivery", "dan@example.com", "");
        AddCustomer(20, 2, "O'Neil Supplies", "supply@example.com", "O'Neil Ltd");
        AddProduct(1, "O'Neil Ltd");
    }
    void TearDown() override {
        // Tests pass prompts that live on their own stack, so the global pointer is cleared here
        // as well, even when an assertion ended the test early.
        SetOrderMailPrompts(nullptr);
        SetOrderDocumentService(nullptr);
        SetOrderEmailSender(nullptr);
        SetOrderMailService(nullptr);
        window.reset();
        server.reset();
        listBox.reset();
        vqtest::ResetOrderWindowGlobals();
        SiteDatabaseTest::TearDown();
    }

    // The buyer id matters for suppliers, type 2, whose products name them by it; customers pass
    // an empty one. The values are bound, so names with quotes or line breaks arrive unchanged.
    void AddCustomer(long seq, long type, const char* name, const char* email, const char* buyerId) {
        Db().ExecuteBound(
            "INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sEmail, sBuyerID, sAddress1, "
            "sCountry) VALUES (?, ?, 0, ?, ?, ?, '1 Road', 'United Kingdom')",
            {static_cast<long long>(seq), static_cast<long long>(type), std::string(name), std::string(email),
             std::string(buyerId)});
    }
    // A product needs a row in both tables: the main row with SKU and supplier, the minor row with
    // its title. The SKU follows from the id, so product 1 is "P1", the one the order lines of
    // AddOrder name.
    void AddProduct(long id, const char* supplier) {
        Db().ExecuteBound("INSERT INTO TProductMain (nID, sSKU, sSupplier) VALUES (?, ?, ?)",
                          {static_cast<long long>(id), "P" + std::to_string(id), std::string(supplier)});
        Db().ExecuteBound("INSERT INTO TProductMinor (nID, sTitle) VALUES (?, 'Product')",
                          {static_cast<long long>(id)});
    }
    // Adds an open order with one line for product 1. The delivery customer is fixed at 11, and
    // bEmailSent starts at 0 so that a flag check lets the first mail through.
    void AddOrder(long seq, const char* salesNum, long invoiceCustomer = 10) {
        Db().ExecuteBound(
            "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesSource, "
            "sSalesNum, dGrandTotal, sCurrency, nOrderType, nInvoiceStatus, nPackingListStatus, "
            "nPurchaseOrderStatus, nPaymentStatus, nShippedStatus, bEmailSent) VALUES (?, ?, 11, "
            "0, '', ?, 10, 'GBP', 0, 0, 0, 0, 0, 0, 0)",
            {static_cast<long long>(seq), static_cast<long long>(invoiceCustomer), std::string(salesNum)});
        CString sql;
        sql.Format(
            "INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nProductSeq, "
            "nQty, dPrice, dTax, dTotal, nShipped) VALUES (%ld, %ld, 'Item', 'I1', 'P1', 1, 1, 5, 0, 5, "
            "1)",
            seq, seq * 10);
        Exec(sql);
    }

    // A fresh SMTP server and the stored setup of the current site pointing at it.
    void StartServer(const std::string& folder) {
        fs::create_directories(Path(folder));
        mailFolder = Path(folder);
        vqtest::SmtpServerOptions options;
        options.mailFolder = mailFolder;
        options.commandLog = mailFolder + "/commands.log";
        server.reset();
        server = vqtest::StartSmtpServer(options);
        ASSERT_TRUE(vqtest::StoreLocalSmtpSetup(server->Port()));
    }
    // The server numbers its mails from 1, and the loop stops at the first number missing. The
    // envelope file and the message are joined into one string, so a test can look up the RCPT
    // lines and the headers in the same place.
    std::vector<std::string> Mails() const {
        std::vector<std::string> mails;
        for (int n = 1; fs::exists(mailFolder + "/" + std::to_string(n) + ".eml"); ++n)
            mails.push_back(vqtest::ReadWholeFile(mailFolder + "/" + std::to_string(n) + ".env") + "\n" +
                            vqtest::ReadWholeFile(mailFolder + "/" + std::to_string(n) + ".eml"));
        return mails;
    }

    // Stores the page with one template, which the run reads afresh.
    void StoreTemplate(const EmailTemplateRecord& record, bool pause = false) {
        CEmailCustomersPage page;
        page.m_nTemplates = 0;
        page.AddTemplate(record);
        page.m_bConfirm = FALSE;
        page.m_bPauseOnSend = pause;
        page.m_nEmailsToWaitFor = 1;
        page.m_nSecondsToWait = 1;
        page.SaveTemplates();
    }
    // SendTo picks the recipient: 0 the invoice customer, 1 an address typed in, 2 the address in
    // the template's CC field, 3 the supplier of the order's products.
    EmailTemplateRecord Template(int sendTo) {
        EmailTemplateRecord record;
        record.Name = "Thanks";
        record.Subject = "Your order [%ORD_NUM%]";
        record.MessageFile = (ProgramFolder() + "/Message.txt").c_str();
        record.SendTo = sendTo;
        record.CC = "copy@example.com";
        record.BCC = "hidden@example.com";
        return record;
    }

    // A silent orders object over the orders, as the unattended run leaves it.
    CWendleOrdersDlg& Window(const char* orderIds, long count) {
        window = std::make_unique<CWendleOrdersDlg>();
        window->LoadSettings(0);
        window->SetSilent(true);
        window->SetOrderIdsToProcess(orderIds);
        window->SetOrdersToProcess(count);
        vqtest::ChangeDocumentOptions(*window, [](COrderDocumentOptions& documents) {
            documents.InvoiceOptions.m_strTemplate = "Templates\\Invoice.html";
            documents.InvoiceOptions.m_bUseReprint = false;
        });
        // Template 0 is the single one StoreTemplate leaves in the list.
        vqtest::ChangeDocumentChoice(*window,
                                     [](COrderDocumentChoice& choice) { choice.nEmailTemplate = 0; });
        return *window;
    }
    // With the empty list of ids the service takes the orders set on the window. Tests that need
    // other options build the window themselves and call the service directly, because this helper
    // makes a new window each time.
    void EmailOrders(const char* orderIds, long count) {
        GetOrderMailService()->EmailOrders(Window(orderIds, count), CString(), 0);
    }
    std::string RunLog() const {
        std::string text;
        for (const CString& line : list.Lines())
            text += Text(line) + "\n";
        return text;
    }
    CString Order(long seq, const char* column) {
        CString sql;
        sql.Format("SELECT %s FROM TOrder WHERE nOrderSeq = %ld", column, seq);
        return Value(sql);
    }

    vqtest::FakeClock clock{2024, 3, 6, 9, 30};
    vqtest::FakeSleep sleep;
    CMemoryListBox list;
    // Declared after the list it writes to, so it goes first when the fixture is destroyed.
    std::optional<CLogFile::ScopedListBox> listBox;
    std::unique_ptr<vqtest::LoopbackServer> server;
    std::unique_ptr<CWendleOrdersDlg> window;
    std::string mailFolder;
};

// Goes through the four SendTo kinds and checks both the envelope, which decides who gets the
// mail, and the headers, which the recipient sees.
TEST_F(EmailCustomersTest, EachRecipientKindAddressesTheMail) {
    struct Row {
        int sendTo;
        const char* cc; // the template's CC
        bool prompts;
        const char* rcpt; // every RCPT the server saw, in order
        const char* toHeader;
        const char* ccHeader; // empty: no Cc header
    };
    const Row rows[] = {
        {0, "copy@example.com", false, "ann@example.com copy@example.com hidden@example.com",
         "ann@example.com", "copy@example.com"},
        // Only the orders' own values become the address; their blanks go.
        {2, " orders-[%ORD_NUM%] @example.com ", false, "orders-S-1@example.com hidden@example.com",
         "orders-S-1@example.com", ""},
        {3, "copy@example.com", false, "supply@example.com copy@example.com hidden@example.com",
         "supply@example.com", "copy@example.com"},
        // Typed in: nobody to ask in an unattended run gives no address and no mail.
        {1, "copy@example.com", false, "", "", ""},
        {1, "copy@example.com", true, "typed@example.com copy@example.com hidden@example.com",
         "typed@example.com", "copy@example.com"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("SendTo " + std::to_string(row.sendTo) + " row " + std::to_string(n));
        // The order is made anew for each row, with the lines deleted before the orders, so a row
        // starts with an order that has not been mailed.
        Exec("DELETE FROM TOrderLine");
        Exec("DELETE FROM TOrder");
        AddOrder(1, "S-1");
        StartServer("mail" + std::to_string(n++));
        TypedAddress typed;
        // With null there is nobody to ask, which is the unattended case in the fourth row.
        SetOrderMailPrompts(row.prompts ? &typed : nullptr);
        EmailTemplateRecord record = Template(row.sendTo);
        record.CC = row.cc;
        StoreTemplate(record);
        EmailOrders("1", 1);
        std::vector<std::string> mails = Mails();
        // The row without recipients ends here, because the checks below need a first mail to look
        // at.
        if (!*row.rcpt) {
            EXPECT_TRUE(mails.empty());
            continue;
        }
        ASSERT_EQ(mails.size(), 1u) << RunLog();
        const std::string& mail = mails[0];
        std::string rcpt;
        // Collects the recipients in the order the server saw them, parted by blanks. "RCPT TO:"
        // has 8 characters, and the address runs from there to the end of its line.
        for (size_t at = mail.find("RCPT TO:"); at != std::string::npos; at = mail.find("RCPT TO:", at + 1)) {
            size_t end = mail.find_first_of("\r\n", at);
            rcpt += (rcpt.empty() ? "" : " ") + mail.substr(at + 8, end - at - 8);
        }
        EXPECT_EQ(rcpt, row.rcpt);
        EXPECT_TRUE(Has(mail, std::string("To: ") + row.toHeader)) << mail;
        // The line break in front makes this match a header line and not the same letters inside
        // another one.
        EXPECT_EQ(Has(mail, "\nCc: "), *row.ccHeader != 0) << mail;
        EXPECT_FALSE(Has(mail, "hidden@example.com\r\n") && Has(mail, "Bcc:"))
            << "Bcc stays out of the headers";
        EXPECT_TRUE(Has(mail, "Subject: Your order S-1")) << mail;
        EXPECT_TRUE(Has(mail, "Dear Ann Buyer,")) << mail;
        // One order leads to one question at most; the kinds that do not need a typed address must
        // not ask at all.
        EXPECT_EQ(typed.asked, row.prompts ? 1 : 0);
    }
}

// The default templates as a new installation has them, with the message files the build delivers
// beside the programs: each mails its message with every macro filled in for the order.
TEST_F(EmailCustomersTest, EveryDefaultTemplateMailsItsDeliveredMessageFilledIn) {
    // One known company row, so that the company name looked for in the message below has a single
    // source.
    Exec("DELETE FROM TCompany");
    Exec("INSERT INTO TCompany (sCompany, sEmail, sPhone) "
         "VALUES ('Wendle Crafts', 'shop@example.com', '0113 000')");
    for (int number = 0; number < CEmailCustomersPage::kDefaultTemplates; ++number) {
        const EmailTemplateRecord record = CEmailCustomersPage::MakeDefaultTemplate(number);
        SCOPED_TRACE(Text(record.Name));
        const std::string file = fs::path(Text(record.MessageFile)).filename().string();
        // Default templates name their message file in the program folder, and the sandbox has its
        // own. The delivered file is therefore copied to exactly the place the template names.
        EXPECT_EQ(Text(record.MessageFile), ProgramFolder() + "/" + file);
        const std::string delivered = vqtest::ReadWholeFile(std::string(VQ_PROGRAMS_FOLDER) + "/" + file);
        ASSERT_FALSE(delivered.empty()) << file << " is not delivered";
        fs::copy_file(std::string(VQ_PROGRAMS_FOLDER) + "/" + file, Text(record.MessageFile),
                      fs::copy_options::overwrite_existing);

        Exec("DELETE FROM TOrderLine");
        Exec("DELETE FROM TOrder");
        AddOrder(1, "S-1");
        // AddOrder leaves these three columns out of its insert. The feedback flag has to be clear
        // for a template that checks it before mailing, and the courier and tracking number are
        // there for the tracking messages to fill in.
        Exec("UPDATE TOrder SET bEmailFeedback = 0, sCourier = 'CityLink', sTrackingID = 'T-77' "
             "WHERE nOrderSeq = 1");
        StartServer("mail" + std::to_string(number));
        // Drop Ship has SendTo 1 and would mail nobody without someone to type an address.
        TypedAddress typed;
        SetOrderMailPrompts(&typed);
        StoreTemplate(record);
        EmailOrders("1", 1);
        // The prompts end with this pass of the loop, so the global pointer is cleared before they
        // go.
        SetOrderMailPrompts(nullptr);

        const std::vector<std::string> mails = Mails();
        ASSERT_EQ(mails.size(), 1u) << RunLog();
        // Long lines arrive split by "=" and a line break, which could cut a macro mark or the
        // company name in two and hide it from the search. The loop searches on from the same
        // position, as the text has moved up after the erase.
        std::string mail = mails[0];
        // Quoted-printable lines broken for length are joined again.
        for (size_t at = mail.find("=\r\n"); at != std::string::npos; at = mail.find("=\r\n", at))
            mail.erase(at, 3);
        const std::string body = mail.substr(mail.find("\r\n\r\n"));
        // Either bracket of a macro left in the body means that a field of the delivered message
        // is not known or was not filled in.
        EXPECT_EQ(body.find("[%"), std::string::npos) << body;
        EXPECT_EQ(body.find("%]"), std::string::npos) << body;
        EXPECT_TRUE(Has(body, "S-1")) << body;
        EXPECT_TRUE(Has(body, "Wendle Crafts")) << body;
        // The kind of mail follows the message file: one that begins with "<html>" must go out as
        // HTML and any other must not. Searching backwards from position 0 is a test for the
        // beginning.
        EXPECT_EQ(Has(mail, "Content-Type: text/html"), delivered.rfind("<html>", 0) == 0) << mail;
    }
}

// SendTo 3 takes the recipient from the goods: from the line's product to its sSupplier, and from
// there to the type 2 customer with the same sBuyerID.
TEST_F(EmailCustomersTest, TheSupplierTemplateMailsEachOrderOnceForItsSupplier) {
    AddOrder(1, "S-1");
    AddOrder(2, "S-2");
    StartServer("mail");
    StoreTemplate(Template(3));
    EmailOrders("1,2", 2);
    std::vector<std::string> mails = Mails();
    ASSERT_EQ(mails.size(), 2u) << RunLog();
    EXPECT_TRUE(Has(mails[0], "Subject: Your order S-1"));
    EXPECT_TRUE(Has(mails[1], "Subject: Your order S-2"));
    EXPECT_TRUE(boxes.Shown().empty());

    // An order with goods of two suppliers mails each of them once.
    AddCustomer(21, 2, "Bee Supplies", "bee@example.com", "Bee Co");
    AddProduct(2, "Bee Co");
    AddOrder(3, "S-3");
    Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nProductSeq, nQty, "
         "dPrice, "
         "dTax, dTotal, nShipped) VALUES (3, 31, 'Item', 'I2', 'P2', 2, 1, 5, 0, 5, 1)");
    EmailOrders("3", 1);
    mails = Mails();
    // The same server is still running, so the count goes on: two mails from the first run and one
    // for each supplier of order 3.
    ASSERT_EQ(mails.size(), 4u) << RunLog();
    // The test leaves open which of the two suppliers is mailed first.
    EXPECT_TRUE(Has(mails[2], "To: supply@example.com") || Has(mails[3], "To: supply@example.com"));
    EXPECT_TRUE(Has(mails[2], "To: bee@example.com") || Has(mails[3], "To: bee@example.com"));

    // A supplier nobody is recorded for: a box and no mail.
    Exec("UPDATE TCustomer SET sBuyerID = 'Other' WHERE nCustSeq = 20");
    // Product 1 still names "O'Neil Ltd", but no customer record carries that buyer id any more.
    EmailOrders("1", 1);
    EXPECT_EQ(Mails().size(), 4u);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The supplier (O'Neil Ltd) can't be found");
}

// Follows one template through two runs: the first attaches the invoice, notes the memo and sets
// the flag of both orders, and the second finds the flags set and does nothing.
TEST_F(EmailCustomersTest, AnInvoiceCopyGoesWithTheMailTheMemoIsNotedAndTheFlagStopsASecondMail) {
    AddOrder(1, "S-1");
    AddOrder(2, "S-2");
    StartServer("mail");
    EmailTemplateRecord record = Template(0);
    record.IncludeReport = true;
    record.ReportType = 0;
    record.AddToMemo = true;
    record.AddToMemoText = "Thanks sent for [%ORD_NUM%]";
    // AddToMemo notes the memo text with its macros filled in. AddToMemo2 adds the message that
    // was sent as well, between double square brackets.
    record.AddToMemo2 = true;
    record.CheckEmailBeforeSent = true;
    record.SetFlagWhenSent = true;
    // Flag number 0 is the order's bEmailSent column, read before sending and set afterwards.
    record.ChckEmailBeforeSentNum = 0;
    // With pause on, StoreTemplate saves a limit of one mail and a length of one second.
    StoreTemplate(record, true);
    EmailOrders("1,2", 2);

    std::vector<std::string> mails = Mails();
    ASSERT_EQ(mails.size(), 2u) << RunLog();
    for (int i = 0; i < 2; ++i) {
        const std::string number = "S-" + std::to_string(i + 1);
        // The attachment is named after the sales number with "EC_INV.html" behind it, so S-1
        // gives "S-1EC_INV.html". The file exists in the program folder just long enough to be
        // sent.
        EXPECT_TRUE(Has(mails[i], number + "EC_INV.html")) << mails[i];
        const std::string memo = Text(Order(i + 1, "mNotes"));
        EXPECT_TRUE(Has(memo, "Thanks sent for " + number)) << memo;
        EXPECT_TRUE(Has(memo, "[[Dear Ann Buyer,\r\nthank you.]]")) << memo;
        EXPECT_EQ(Text(Order(i + 1, "bEmailSent")), "1");
        EXPECT_FALSE(fs::exists(ProgramFolder() + "/" + number + "EC_INV.html")) << "the copy is removed";
    }
    const std::string log = RunLog();
    EXPECT_TRUE(Has(log, "'Thanks sent for S-1' added to order details")) << log;
    // One mail allowed before a pause: the second waits first.
    const size_t pause = log.find("Pausing sending emails for 1 seconds");
    ASSERT_NE(pause, std::string::npos) << log;
    // The pause comes before the next mail, not after one: with two mails there is a single pause,
    // and none follows the last.
    EXPECT_EQ(log.find("Pausing sending emails", pause + 1), std::string::npos) << log;

    // The orders are flagged now: the next run mails nobody and leaves the memo alone.
    const CString memoBefore = Order(1, "mNotes");
    // The template in the store is unchanged and still checks the flag, which is now 1 for both
    // orders.
    EmailOrders("1,2", 2);
    EXPECT_EQ(Mails().size(), 2u);
    EXPECT_EQ(Text(Order(1, "mNotes")), Text(memoBefore));
}

// AddOrder stores an empty sales source, and that alone must not keep an order from being mailed.
// Checking and setting are separate switches, so a template may check a flag and leave bEmailSent
// as it was.
TEST_F(EmailCustomersTest, OrdersWithoutASalesSourceAreStillMailedWhileTheirFlagIsClear) {
    AddOrder(1, "S-1");
    StartServer("mail");
    EmailTemplateRecord record = Template(0);
    record.CheckEmailBeforeSent = true;
    record.ChckEmailBeforeSentNum = 2;
    StoreTemplate(record);
    EXPECT_EQ(Text(Order(1, "sSalesSource")), "");
    EmailOrders("1", 1);
    EXPECT_EQ(Mails().size(), 1u) << RunLog();
    EXPECT_EQ(Text(Order(1, "bEmailSent")), "0") << "no flag was asked to be set";
}

// A line break would start a new header line in the message or a new command to the mail server,
// so a mail with one in the subject, the name or the address must not be sent at all.
TEST_F(EmailCustomersTest, ALineBreakInANameOrAddressSendsNothing) {
    struct Row {
        const char* name;
        const char* email;
    };
    const Row rows[] = {
        {"Ann\r\nBcc: eve@example.com", "ann@example.com"},
        {"Ann Buyer", "ann@example.com\r\nBcc: eve@example.com"},
        {"Ann Buyer", "ann@example.com\nRCPT TO:<eve@example.com>"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(n);
        Exec("DELETE FROM TOrderLine");
        Exec("DELETE FROM TOrder");
        Db().ExecuteBound("UPDATE TCustomer SET sName = ?, sEmail = ? WHERE nCustSeq = 10",
                          {std::string(row.name), std::string(row.email)});
        AddOrder(1, "S-1");
        StartServer("mail" + std::to_string(n++));
        EmailTemplateRecord record = Template(0);
        // Puts the customer's name into the subject, so the first row's line break would reach a
        // header line.
        record.Subject = "Your order [%ORD_NUM%] for [%INV_CUST_NAME%]";
        record.SetFlagWhenSent = true;
        StoreTemplate(record);
        EmailOrders("1", 1);
        EXPECT_TRUE(Mails().empty());
        // The command log tells more than the missing mail: neither a recipient nor a message was
        // given to the server, so the mail was stopped before that stage.
        const std::string commands = vqtest::ReadWholeFile(mailFolder + "/commands.log");
        EXPECT_FALSE(Has(commands, "RCPT")) << commands;
        EXPECT_FALSE(Has(commands, "DATA")) << commands;
        // SetFlagWhenSent is on, yet the flag stays clear because nothing was sent; the order can
        // still be mailed once its data is put right.
        EXPECT_EQ(Text(Order(1, "bEmailSent")), "0");
    }
}

// The order's e-mail field comes from outside: only a field holding one address gets the mail
// (with its invoice); any other is refused with a line naming the order, and the run goes on.
TEST_F(EmailCustomersTest, OnlyAFieldHoldingOneAddressGetsTheCustomerMail) {
    AddCustomer(12, 0, "Bob Buyer", "bob@example.com", "");
    struct Row {
        const char* field;
        const char* rcpt; // empty: refused
        const char* why;
    };
    // Blanks and tabs around a single address are taken off. Inside the field nothing is repaired
    // or picked out: two addresses, a blank in the middle or a name with the address in angle
    // brackets refuse the field as a whole.
    const Row rows[] = {
        {"ann@example.com", "ann@example.com", ""},
        {" ann@example.com\t", "ann@example.com", ""},
        {"ann@example.com;eve@example.com", "", "is not one valid address"},
        {"ann@example.com; eve@example.com", "", "is not one valid address"},
        {"ann@example.com,eve@example.com", "", "is not one valid address"},
        {"ann@example.com, eve@example.com", "", "is not one valid address"},
        {"", "", "is empty"},
        {"ann@", "", "is not one valid address"},
        {"@example.com", "", "is not one valid address"},
        {"ann example.com", "", "is not one valid address"},
        {"ann @example.com", "", "is not one valid address"},
        {"ann@@example.com", "", "is not one valid address"},
        {"ann@example..com", "", "is not one valid address"},
        {"Ann <ann@example.com>", "", "is not one valid address"},
        {"ann@-example.com", "", "is not one valid address"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("field '") + row.field + "'");
        // The log is searched for the refusal below, so the lines of the row before have to go.
        list.ResetContent();
        Exec("DELETE FROM TOrderLine");
        Exec("DELETE FROM TOrder");
        Db().ExecuteBound("UPDATE TCustomer SET sEmail = ? WHERE nCustSeq = 10", {std::string(row.field)});
        AddOrder(1, "S-1");
        // The second order has its own customer with a good address. Its mail shows that a refused
        // first order does not end the run.
        AddOrder(2, "S-2", 12);
        StartServer("mail" + std::to_string(n++));
        EmailTemplateRecord record = Template(0);
        // Without CC and BCC the customer is the sole recipient, which lets the check below demand
        // exactly one RCPT line a mail.
        record.CC = "";
        record.BCC = "";
        record.IncludeReport = true;
        record.ReportType = 0;
        StoreTemplate(record);
        EmailOrders("1,2", 2);

        std::vector<std::string> rcpts;
        for (const std::string& mail : Mails()) {
            const size_t at = mail.find("RCPT TO:");
            ASSERT_NE(at, std::string::npos) << mail;
            EXPECT_EQ(mail.find("RCPT TO:", at + 1), std::string::npos) << "one recipient a mail:\n" << mail;
            rcpts.push_back(mail.substr(at + 8, mail.find('\n', at) - at - 8));
        }
        std::sort(rcpts.begin(), rcpts.end());
        // The recipients are sorted, and "ann" comes before "bob", so an accepted address goes in
        // at the front of the expected list.
        std::vector<std::string> expected = {"bob@example.com"};
        if (*row.rcpt)
            expected.insert(expected.begin(), row.rcpt);
        EXPECT_EQ(rcpts, expected) << RunLog();
        const std::string refusal =
            std::string("No email sent for order S-1: the invoice email address ") + row.why;
        // For the accepted rows the reason is empty, so the text is just the common beginning of a
        // refusal. Finding it would mean the order was refused for whatever reason.
        EXPECT_EQ(Has(RunLog(), refusal), !*row.rcpt) << RunLog();
        EXPECT_FALSE(Has(RunLog(), "order S-2:")) << RunLog();
    }
}

// Only the customer's own mail needs the customer's address: a typed, a fixed or the supplier's
// address is mailed to though the invoice customer has none. From the orders window, the order the
// customer's mail leaves out is named in the results window with why.
TEST_F(EmailCustomersTest, WithoutTheCustomersAddressOnlyTheCustomersMailIsLeftOutAndNamed) {
    Exec("UPDATE TCustomer SET sEmail = '' WHERE nCustSeq = 10");
    AddCustomer(12, 0, "Bob Buyer", "bob@example.com", "");
    struct Row {
        int sendTo;
        const char* to; // empty: no mail for S-1
    };
    int n = 0;
    // Customer 10 has no address in these rows. S-1 is still mailed for the kinds 1, 2 and 3,
    // which take their address from elsewhere, and is left out for kind 0.
    for (const Row& row : {Row{1, "typed@example.com"}, Row{2, "orders@example.com"},
                           Row{3, "supply@example.com"}, Row{0, ""}}) {
        SCOPED_TRACE("SendTo " + std::to_string(row.sendTo));
        Exec("DELETE FROM TOrderLine");
        Exec("DELETE FROM TOrder");
        AddOrder(1, "S-1");
        AddOrder(2, "S-2", 12);
        StartServer("mail" + std::to_string(n++));
        TypedAddress typed;
        SetOrderMailPrompts(&typed);
        EmailTemplateRecord record = Template(row.sendTo);
        // Kind 2 reads its address from the CC field; for the others an empty field keeps a second
        // recipient out.
        record.CC = row.sendTo == 2 ? "orders@example.com" : "";
        record.BCC = "";
        StoreTemplate(record);
        std::vector<std::string> shown;
        // Takes the lines that would be shown in the results window. The callback refers to a list
        // local to this pass, so it is removed right after the run.
        SetResultsWindow([&](const CString&, const CStringArray& lines) {
            for (int i = 0; i < lines.GetSize(); ++i)
                shown.push_back(Text(lines[i]));
        });
        // No orders are set on the window, since the ids are handed to the service in the call.
        // Silent is then switched off, which sends the run's lines to the results window.
        CWendleOrdersDlg& orders = Window("", 0);
        orders.SetSilent(false);
        GetOrderMailService()->EmailOrders(orders, "1,2", 0);
        SetResultsWindow(nullptr);

        std::vector<std::string> to;
        for (const std::string& mail : Mails()) {
            const size_t at = mail.find("\nTo: ");
            ASSERT_NE(at, std::string::npos) << mail;
            // "\nTo: " has 5 characters; the address goes from there to the carriage return at the
            // end of the header line.
            to.push_back(mail.substr(at + 5, mail.find('\r', at) - at - 5));
            EXPECT_TRUE(Has(mail, "Subject: Your order S-")) << mail;
        }
        std::vector<std::string> expected;
        if (*row.to)
            expected.push_back(row.to);
        // Kind 0 leaves S-1 out and sends Bob's mail alone. The other kinds send both orders to
        // the one address of the row, so it is expected twice.
        expected.push_back(row.sendTo == 0 ? "bob@example.com" : row.to);
        EXPECT_EQ(to, expected);
        std::string results;
        for (const std::string& line : shown)
            results += line + "\n";
        EXPECT_EQ(Has(results, "No email sent for order S-1: the invoice email address is empty"),
                  row.sendTo == 0)
            << results;
        EXPECT_FALSE(Has(results, "order S-2:")) << results;
    }
}

// Every order a run leaves out is named with why among the run's lines.
TEST_F(EmailCustomersTest, EveryOrderLeftOutIsNamedWithWhy) {
    struct Row {
        const char* name;
        int sendTo;
        const char* cc;
        const char* why;
    };
    const Row rows[] = {
        {"nobody to type an address", 1, "copy@example.com", "no address was typed in for it"},
        {"a fixed address that expands to nothing", 2, "[%INV_EMAIL%]",
         "the template's fixed address is empty"},
        {"an unknown supplier", 3, "", "the supplier (O'Neil Ltd) can't be found"},
        {"a supplier without an address", 3, "", "the supplier O'Neil Ltd has no email address"},
        {"a flag set by an earlier mail", 0, "", "it is marked as emailed already"},
        {"a mail server that is not there", 0, "", "the mail could not be sent"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        list.ResetContent();
        Exec("DELETE FROM TOrderLine");
        Exec("DELETE FROM TOrder");
        // With no customer address, the fixed address "[%INV_EMAIL%]" expands to nothing. The
        // flagged order has none either, yet the reason given is the flag, so the flag is looked
        // at before the address.
        Exec("UPDATE TCustomer SET sEmail = '' WHERE nCustSeq = 10");
        // Puts the supplier back as it was, because two of the rows change its buyer id or its
        // address.
        Exec("UPDATE TCustomer SET sBuyerID = 'O''Neil Ltd', sEmail = 'supply@example.com' "
             "WHERE nCustSeq = 20");
        if (std::string(row.why).find("can't be found") != std::string::npos)
            Exec("UPDATE TCustomer SET sBuyerID = 'Other' WHERE nCustSeq = 20");
        if (std::string(row.why).find("has no email") != std::string::npos)
            Exec("UPDATE TCustomer SET sEmail = '' WHERE nCustSeq = 20");
        AddOrder(1, "S-1");
        StartServer("mail" + std::to_string(n++));
        EmailTemplateRecord record = Template(row.sendTo);
        record.CC = row.cc;
        const bool flagged = std::string(row.why).find("emailed already") != std::string::npos;
        record.CheckEmailBeforeSent = flagged;
        if (flagged)
            Exec("UPDATE TOrder SET bEmailSent = 1");
        if (std::string(row.why).find("could not be sent") != std::string::npos) {
            // This row needs a good address, or the run would stop at the empty one and not get as
            // far as the server. The server is stopped after its port was stored, so the setup
            // points at a port where it no longer answers.
            Exec("UPDATE TCustomer SET sEmail = 'ann@example.com' WHERE nCustSeq = 10");
            server.reset();
        }
        StoreTemplate(record);
        EmailOrders("1", 1);
        EXPECT_TRUE(Has(RunLog(), std::string("No email sent for order S-1: ") + row.why)) << RunLog();
        EXPECT_TRUE(Mails().empty());
    }
}

// A product sold on several platforms has a platform row for each: its line is in the supplier's
// mail and in the purchase order sent with it once.
TEST_F(EmailCustomersTest, TheSupplierMailAndItsPurchaseOrderListALineOnceWhateverItsProductsPlatformRows) {
    // A second title row for product 1. Joining the order line with the titles by product id alone
    // would list the line twice.
    Exec("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, sTitle) VALUES (9, 1, 2, 'On eBay')");
    vqtest::WriteWholeFile(ProgramFolder() + "/Templates/Purchase.html",
                           "<p>PO [%ORD_NUM%]: [%ITEM_SKU1%]|[%ITEM_SKU2%]|</p>");
    // Shows a doubled line at once: one line gives "P1||", two would give "P1|P1|".
    vqtest::WriteWholeFile(ProgramFolder() + "/Lines.txt", "Lines [%ITEM_SKU1%]|[%ITEM_SKU2%]|");
    AddOrder(1, "S-1");
    StartServer("mail");
    EmailTemplateRecord record = Template(3);
    record.MessageFile = (ProgramFolder() + "/Lines.txt").c_str();
    record.IncludeReport = true;
    // Report type 2 attaches the purchase order, where type 0 attached the invoice.
    record.ReportType = 2;
    StoreTemplate(record);
    // The purchase order's template is set on this window, so the service is called with it
    // directly; the EmailOrders helper would build another window without that change.
    CWendleOrdersDlg& orders = Window("1", 1);
    vqtest::ChangeDocumentOptions(orders, [](COrderDocumentOptions& documents) {
        documents.PurchaseOrderOptions.m_strTemplate = "Templates\\Purchase.html";
        documents.PurchaseOrderOptions.m_bUseReprint = false;
    });
    GetOrderMailService()->EmailOrders(orders, CString(), 0);
    const std::vector<std::string> mails = Mails();
    ASSERT_EQ(mails.size(), 1u) << RunLog();
    EXPECT_TRUE(Has(mails[0], "Lines P1||")) << mails[0];
    EXPECT_TRUE(Has(mails[0], "S-1EC_PO.html")) << mails[0];
    // The attachment travels in base64, so its text has to be decoded before it can be compared.
    EXPECT_TRUE(Has(MailAttachmentText(mails[0], "S-1EC_PO.html"), "<p>PO S-1: P1||</p>")) << mails[0];
}

// The order's fields as a customer reads them in a received mail: a rate as a rate in either
// kind of mail; in a plain-text mail the address and the items table as lines of text, lined up,
// and a row for an order line the order does not have left out whole.
TEST_F(EmailCustomersTest, MailFieldsReadAsTextInPlainMailsAndRatesAsRates) {
    AddOrder(1, "S-1");
    // Gives round figures to look for: 2 pieces at 5.00 make 10.00, and the rate has to read
    // "17.5%" and not as an amount of money.
    Exec("UPDATE TOrderLine SET dVAT = 17.5, nQty = 2, dTotal = 10 WHERE nOrderSeq = 1");
    // Two rows of item fields for an order with one line. The first is filled in, and the second
    // must vanish with its line break instead of leaving " x  @" behind.
    const char* const rows = "[%ITEM_QTY1%] x [%ITEM_SKU1%] @ [%ITEM_PRICE1%] VAT [%ITEM_VAT_RATE1%]\r\n"
                             "[%ITEM_QTY2%] x [%ITEM_SKU2%] @ [%ITEM_PRICE2%] VAT [%ITEM_VAT_RATE2%]\r\n";
    vqtest::WriteWholeFile(ProgramFolder() + "/Fields.txt", std::string("Deliver to:\r\n[%DEL_ADD%]\r\n") +
                                                                rows + "[%ITEMS_ORDERED%]Thanks\r\n");
    vqtest::WriteWholeFile(ProgramFolder() + "/Fields.html",
                           std::string("<html><body><p>") + rows + "</p></body></html>");
    for (const char* file : {"Fields.txt", "Fields.html"}) {
        SCOPED_TRACE(file);
        Exec("UPDATE TOrder SET bEmailSent = 0");
        StartServer(std::string("mail-") + file);
        EmailTemplateRecord record = Template(0);
        record.MessageFile = (ProgramFolder() + "/" + file).c_str();
        StoreTemplate(record);
        EmailOrders("1", 1);
        const std::vector<std::string> mails = Mails();
        ASSERT_EQ(mails.size(), 1u) << RunLog();
        std::string mail = mails[0];
        // Joins lines that were split for length, because the checks below compare whole lines and
        // column positions.
        for (size_t at = mail.find("=\r\n"); at != std::string::npos; at = mail.find("=\r\n", at))
            mail.erase(at, 3);
        // The 4 skips the blank line after the headers, so the body starts with its first
        // character.
        const std::string body = mail.substr(mail.find("\r\n\r\n") + 4);
        EXPECT_TRUE(Has(body, "2 x P1 @ GBP5.00 VAT 17.5%")) << body;
        EXPECT_FALSE(Has(body, " x  @")) << "the second row stays empty\n" << body;
        if (std::string(file) == "Fields.html")
            continue;
        // Checks the beginning of the plain message in one piece: the address macro gives the
        // delivery customer's lines, the one item row follows, and the items table comes right
        // after it without an empty line for the missing second row.
        EXPECT_EQ(body.rfind("Deliver to:\r\nDan Delivery\r\n1 Road\r\n2 x P1 @ GBP5.00 VAT 17.5%\r\n"
                             "Items ordered\r\n",
                             0),
                  0u)
            << body;
        EXPECT_FALSE(Has(body, "<")) << body;
        // The header's columns end where their values end.
        const size_t header = body.find("Code");
        const std::string headerLine = body.substr(header, body.find("\r\n", header) - header);
        // Finds the table line that begins with the item id I1; the 2 skips the line break in
        // front of it.
        const size_t item = body.find("\r\nI1") + 2;
        const std::string itemLine = body.substr(item, body.find("\r\n", item) - item);
        // "Quantity" has 8 characters, so this is the position just behind the column. Values are
        // set to the right, so the quantity 2 must be the character right before it.
        const size_t quantityEnd = headerLine.find("Quantity") + 8;
        ASSERT_GE(itemLine.size(), quantityEnd) << body;
        EXPECT_EQ(itemLine.substr(quantityEnd - 1, 1), "2") << body;
        // Counts characters, not bytes: in UTF-8 the bytes of the form 10xxxxxx continue a
        // character and are left out. A pound sign takes two bytes but one place in the line, and
        // comparing byte lengths would call such lines uneven.
        auto characters = [](const std::string& line) {
            return std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
        };
        EXPECT_EQ(characters(itemLine), characters(headerLine)) << body;
        // The total is the last column, so the line must end with the five characters of "10.00",
        // without blanks behind them.
        EXPECT_EQ(itemLine.substr(itemLine.size() - 5), "10.00") << body;
        EXPECT_TRUE(Has(body, "10.00\r\nThanks")) << body;
    }
}

// The sales number becomes part of the invoice copy's file name, so slashes and backslashes in it
// are turned into underscores: "../x" gives ".._xEC_INV.html", a plain name within the program
// folder.
TEST_F(EmailCustomersTest, ASalesNumberWithAPathStaysInsideTheProgramFolder) {
    AddOrder(1, "../x");
    AddOrder(2, "..\\..\\y");
    StartServer("mail");
    EmailTemplateRecord record = Template(0);
    record.IncludeReport = true;
    StoreTemplate(record);
    // A file of the same name beside the program folder is neither written nor removed.
    vqtest::WriteWholeFile(Temp() + "/xEC_INV.html", "kept");
    EmailOrders("1,2", 2);
    std::vector<std::string> mails = Mails();
    ASSERT_EQ(mails.size(), 2u) << RunLog();
    EXPECT_TRUE(Has(mails[0], ".._xEC_INV.html")) << mails[0];
    EXPECT_TRUE(Has(mails[1], ".._.._yEC_INV.html")) << mails[1];
    EXPECT_EQ(vqtest::ReadWholeFile(Temp() + "/xEC_INV.html"), "kept");
    EXPECT_FALSE(fs::exists(fs::path(Temp()).parent_path() / "yEC_INV.html"));
    // Goes through the whole program folder, subfolders included, so a copy left under another
    // name with "EC_INV" in it is found as well.
    for (const std::string& file : vqtest::ListTree(ProgramFolder()))
        EXPECT_FALSE(Has(file, "EC_INV")) << "the copies are removed after sending: " << file;
}

// A run from the orders window for named orders (the details sheet's one order) asks nothing: the
// question is about the ticked orders. It shows its lines afterwards instead of logging them.
TEST_F(EmailCustomersTest, WithAWindowARunForNamedOrdersAsksNothingAndShowsItsLinesAfterwards) {
    AddOrder(1, "S-1");
    StoreTemplate(Template(0));
    StartServer("mail");
    std::vector<std::string> shown;
    SetResultsWindow([&](const CString& title, const CStringArray& lines) {
        EXPECT_EQ(Text(title), "");
        for (int i = 0; i < lines.GetSize(); ++i)
            shown.push_back(Text(lines[i]));
    });
    // Remembers the length of the log, to show that the run's lines went to the results window and
    // not there too.
    const size_t logged = list.Lines().size();
    CWendleOrdersDlg& orders = Window("", 0);
    orders.SetSilent(false);
    GetOrderMailService()->EmailOrders(orders, "1", 0);
    SetResultsWindow(nullptr);
    for (const vqtest::ShownMessageBox& box : boxes.Shown())
        ADD_FAILURE() << "a box: " << box.text;
    EXPECT_EQ(Mails().size(), 1u);
    bool sent = false;
    for (const std::string& line : shown)
        sent = sent || Has(line, "Email successfully sent");
    EXPECT_TRUE(sent);
    EXPECT_EQ(list.Lines().size(), logged) << "the run's own list stays as it was";
}

// Answers every window from a script and edits files as a person would.
class ScriptedPrompts : public COrderMailPrompts {
public:
    bool EnterName(OrderMailPrompt& prompt) override {
        // "message " in front tells the window that also shows the message text from the one that
        // does not.
        asked.push_back(std::string(prompt.withMessage ? "message " : "") + Text(prompt.subject));
        if (!answer)
            return false;
        // An address already known, such as the customer's, is left as it is; just the kind that
        // has none gets one typed in.
        if (prompt.address.IsEmpty())
            prompt.address = "typed@example.com";
        prompt.subject += " (checked)";
        return true;
    }
    bool EditFile(const CString& path, const CString& programName, const CString&) override {
        edited.push_back(Text(programName));
        files.push_back(Text(path));
        vqtest::WriteWholeFile(Text(path), vqtest::ReadWholeFile(Text(path)) + " [edited]");
        return true;
    }
    bool answer = true;
    std::vector<std::string> asked;
    std::vector<std::string> edited;
    std::vector<std::string> files;
};

// With a person at the window: which windows and editors come up, and what then goes out.
TEST_F(EmailCustomersTest, ConfirmingAndEditingFollowTheTemplateAndTheMessageKind) {
    vqtest::WriteWholeFile(ProgramFolder() + "/Message.html", "<HTML><p>Dear [%INV_CUST_NAME%]</p></HTML>");
    struct Row {
        const char* name;
        int sendTo;
        int edit;
        bool html;
        const char* subject;
        bool confirm;
        bool answer;
        const char* asked;  // the windows shown, by their subject, "|" between
        const char* edited; // the editors opened, "|" between
        const char* sent;   // the subject that went out; empty: no mail
        const char* body;   // part of the body that went out
    };
    // The window and the outside editor share the work: a text message can be edited in the
    // window, while an HTML message goes to the editor. An "[%EDIT%]" mark in the subject asks for
    // a look at it even with confirming off, and is gone from the subject that is sent.
    const Row rows[] = {
        {"an edit mark on a text message asks even without confirming", 0, 0, false,
         "[%EDIT%]Order [%ORD_NUM%]", false, true, "Order S-1", "", "Order S-1 (checked)", "Dear Ann Buyer,"},
        {"declining the window sends nothing", 0, 0, false, "[%EDIT%]Order [%ORD_NUM%]", false, false,
         "Order S-1", "", "", ""},
        {"an edit mark on an HTML message opens the subject editor", 0, 0, true, "[%EDIT%]Order", false, true,
         "", "EmailSubjectEditorSend", "Order [edited]", "Dear Ann Buyer"},
        {"a typed address is not confirmed a second time", 1, 0, false, "Order", true, true, "message Order",
         "", "Order (checked)", "Dear Ann Buyer,"},
        {"editing each text message shows it in the window", 0, 1, false, "Order", false, true,
         "message Order", "", "Order (checked)", "Dear Ann Buyer,"},
        {"an outside editor for the text message", 0, 2, false, "Order", false, true, "", "EmailEditorSend",
         "Order", "thank you. [edited]"},
        {"an HTML message goes to the outside editor", 0, 1, true, "Order", false, true, "Order",
         "EmailEditorSend", "Order (checked)", "</HTML> [edited]"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The boxes add up over the rows, so only those from this position on belong to the
        // present row.
        const size_t boxesBefore = boxes.Shown().size();
        Exec("DELETE FROM TOrderLine");
        Exec("DELETE FROM TOrder");
        AddOrder(1, "S-1");
        StartServer("mail" + std::to_string(n++));
        ScriptedPrompts prompts;
        prompts.answer = row.answer;
        SetOrderMailPrompts(&prompts);
        // The test keeps the mailer itself, because the second call at the end of the row depends
        // on what this object remembers of the first.
        COrderMailer mailer;
        // Set on the mailer's own page in memory; the record is handed over in the call, so
        // nothing has to be stored for this run.
        mailer.Page().m_bConfirm = row.confirm;
        EmailTemplateRecord record = Template(row.sendTo);
        record.Subject = row.subject;
        record.Edit = row.edit;
        record.MessageFile = (ProgramFolder() + (row.html ? "/Message.html" : "/Message.txt")).c_str();
        CWendleOrdersDlg& orders = Window("1", 1);
        orders.SetSilent(false);
        // The result is true for a declined mail too: it tells that the run may go on, not that a
        // mail went out.
        EXPECT_TRUE(mailer.EmailOrder(orders, 1, record, CString(), false, nullptr, nullptr));
        std::string asked, edited;
        for (const std::string& one : prompts.asked)
            asked += (asked.empty() ? "" : "|") + one;
        for (const std::string& one : prompts.edited)
            edited += (edited.empty() ? "" : "|") + one;
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(edited, row.edited);
        for (const std::string& file : prompts.files)
            EXPECT_FALSE(fs::exists(file)) << "edit files are removed: " << file;
        std::vector<std::string> mails = Mails();
        // Called without the run's capture, the line that names the order comes as a box.
        bool named = false;
        for (size_t i = boxesBefore; i < boxes.Shown().size(); ++i)
            named =
                named || boxes.Shown()[i].text == "No email sent for order S-1: sending it was not confirmed";
        EXPECT_EQ(named, !*row.sent);
        if (!*row.sent) {
            EXPECT_TRUE(mails.empty());
        } else {
            ASSERT_EQ(mails.size(), 1u) << RunLog();
            // The line break at the end makes the subject match in full, so a second " (checked)"
            // or a leftover mark would fail here.
            EXPECT_TRUE(Has(mails[0], std::string("Subject: ") + row.sent + "\r\n")) << mails[0];
            EXPECT_TRUE(Has(mails[0], row.body)) << mails[0];
        }
        // The order is done for this run either way: nothing is asked or sent again.
        const size_t shown = prompts.asked.size() + prompts.edited.size();
        // The same mailer is called for the same order again. It must neither ask, nor edit, nor
        // send, and that holds for the declined order as well.
        EXPECT_TRUE(mailer.EmailOrder(orders, 1, record, CString(), false, nullptr, nullptr));
        EXPECT_EQ(prompts.asked.size() + prompts.edited.size(), shown);
        EXPECT_EQ(Mails().size(), mails.size());
    }
}

// Each character outside the kept ones becomes one underscore, so the length stays the same: a
// carriage return and line feed give two, and the five signs after the "c" give five. Letters,
// digits, dots, hyphens and underscores stay, and an empty text stays empty.
TEST(SafeFileNamePart, KeepsOnlyNameCharacters) {
    const std::pair<const char*, const char*> rows[] = {
        {"S-100_2.a", "S-100_2.a"},    {"../x", ".._x"},   {"a\\b", "a_b"},
        {"a:b*c?\"<>|", "a_b_c_____"}, {"a\r\nb", "a__b"}, {"", ""},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(Text(SafeFileNamePart(in)), out) << in;
}

} // namespace
