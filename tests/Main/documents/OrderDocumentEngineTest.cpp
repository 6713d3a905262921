// Document runs of the engine over a real site database, with every print job caught by the print
// hook. The batch files are compared with golden files (the sandbox folder stands as "@SANDBOX@";
// VQ_UPDATE_GOLDEN=1 rewrites them).
#include "Main/documents/OrderDocumentEngine.h"

#include "../orders/WendleOrdersTestSupport.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/mail/Interior2.h"
#include "Main/Ui/mail/PPIPictures.h"
#include "Main/documents/BatchPrintFile.h"
#include "Main/documents/MacroOptionValues.h"
#include "Main/documents/OrderReports.h"
#include "Main/documents/StockReports.h"
#include "Main/import/NativeRefunds.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Print/HtmlPrint.h"
#include "Platform/Print/RendererSession.h"
#include "support/AfxText.h"
#include "support/FakeClock.h"
#include "support/PdfLook.h"
#include "support/RunProgram.h"
#include "support/SiteDatabase.h"
#include "support/StandInProgram.h"
#include "support/UiTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// Both folders end in a slash because file names are appended to them directly. The templates are
// the program's own, reached from the fixtures folder, so a change to one of them shows up in
// these tests.
const std::string kDefaultTemplates = std::string(VQ_FIXTURES_FOLDER) + "/../../Templates/";
const std::string kGoldenFolder = std::string(VQ_FIXTURES_FOLDER) + "/documents/engine/";

// The search goes on behind the inserted text, so `to` may contain `from` without the loop running
// for ever. `from` must not be empty, as an empty text is found at every position.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Counts matches that do not overlap: "aa" is found once in "aaa". `part` must not be empty, or
// the search would not move on.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

using vqtest::Text;

// Drops the folder, which differs from run to run with the sandbox, so tests can name the batch
// file alone.
std::string FileName(const CString& path) {
    return std::filesystem::path(path.GetString()).filename().string();
}

// html5lib parses as browsers do and names every place where the markup breaks the rules.
const char kHtmlCheck[] = R"(import sys, html5lib
failed = False
for path in sys.argv[1:]:
    parser = html5lib.HTMLParser()
    with open(path, 'rb') as f:
        parser.parse(f)
    for (line, column), code, data in parser.errors:
        failed = True
        print('%s:%s:%s: %s %s' % (path, line, column, code, data or ''))
sys.exit(1 if failed else 0)
)";

// The parse errors of the files, one a line; empty when every file is valid HTML.
std::string HtmlErrors(const std::vector<std::string>& files) {
    // With -c the script comes from the argument itself, and what follows it becomes sys.argv[1:],
    // the files to parse. One interpreter start checks them all.
    std::vector<std::string> args = {"/usr/bin/python3", "-c", kHtmlCheck};
    args.insert(args.end(), files.begin(), files.end());
    const vqtest::ProgramResult result = vqtest::RunProgram(args);
    if (result.exitCode == 0)
        return std::string();
    // A check that ends badly without a word, as when it is killed, must not look like valid HTML.
    // An exit code of 1 with no output gives "the check ended with 1".
    return result.output.empty() ? "the check ended with " + std::to_string(result.exitCode) : result.output;
}

// Our document templates, each with the kind of document it is printed as.
struct OurTemplate {
    // `file` is the name below the Templates folder. `kind` decides which page's template setting
    // and which document choice PrintOurTemplate sets.
    const char* file;
    int kind;
};
// The order is relied upon. Tests pick entries by index (0 the plain invoice, 1 its packing list,
// 2 its purchase order, 6 the label invoice). The printing test keeps a table in the same order
// and works out file numbers from the three kinds coming round in each group of three.
const OurTemplate kOurTemplates[] = {
    {"InvoiceStandard.html", DocumentKindInvoice},
    {"PackingListStandard.html", DocumentKindPackingList},
    {"PurchaseOrderStandard.html", DocumentKindPurchaseOrder},
    {"InvoiceDocWallets.html", DocumentKindInvoice},
    {"PackingListDocWallets.html", DocumentKindPackingList},
    {"PurchaseOrderDocWallets.html", DocumentKindPurchaseOrder},
    {"InvoiceTessal.html", DocumentKindInvoice},
    {"PackingListTessal.html", DocumentKindPackingList},
    {"PurchaseOrderTessal.html", DocumentKindPurchaseOrder},
};

// Goes by the file name. The label sheets have neither the heading band nor the notes that the
// full-page documents are checked for, so those checks pass them over.
bool IsLabelTemplate(const OurTemplate& t) {
    return std::string(t.file).find("Tessal") != std::string::npos;
}

// The documents carry this text exactly when TCompany has no row. Tests look for it in both
// states.
const char kCompanyUnset[] = "Company details are not set";

// Gives each test a site database, a program folder with an empty Templates folder, two customers
// and a hook that takes the print jobs. A test adds orders and templates, gets an orders object
// from Window, runs one of its entries and then looks at `jobs`, at the stamps in TOrder and at
// the message boxes. The documents come from the real engine; only the renderer is replaced.
class OrderDocumentEngineTest : public vqtest::SiteDatabaseTest {
protected:
    // The base is set up first because the registry, the database and the program folder used
    // below come from it. The globals are reset before anything of this test is installed, so that
    // nothing from an earlier test is carried in.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::ResetOrderWindowGlobals();
        listBox.emplace(g_Log, &list);
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "Use Local Sites", 1);
        InstallOrderDocumentEngine();
        // The default result counts as a successful print, so the engine goes on to stamp the
        // orders of the job. A test that wants a failure installs a hook of its own. The hook that
        // was there before is kept for TearDown.
        previousHook = SetHtmlPrintHook([this](const HtmlPrintJob& job) {
            jobs.push_back(job);
            return HtmlPrintResult();
        });
        std::filesystem::create_directories(ProgramFolder() + "/Templates");
        // Every order of AddOrder is invoiced to customer 10 and delivered to customer 11. The
        // second name has angle brackets in it, so a document that put it into the HTML unescaped
        // would lose part of the name.
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sAddress1, sAddress3, sPostCode, "
             "sCountry) "
             "VALUES (10, 0, 0, 'Ann Buyer', '1 Long Road', 'Leeds', 'LS1 1AA', 'United Kingdom')");
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sAddress1, sAddress3, sPostCode, "
             "sCountry) "
             "VALUES (11, 0, 0, 'Bob <Receiver>', '9 High St', 'York', 'YO1 1AA', 'United Kingdom')");
    }
    // The hook captures this fixture, so it has to be taken out before the fixture goes. The
    // window goes next, while the log's list box and the database are still there, and the base is
    // taken down last.
    void TearDown() override {
        SetHtmlPrintHook(previousHook);
        SetOrderDocumentService(nullptr);
        window.reset();
        listBox.reset();
        vqtest::ResetOrderWindowGlobals();
        SiteDatabaseTest::TearDown();
    }

    // The order is unpaid, unshipped and not printed unless told otherwise. Its sales number is
    // "S-" and the order number, which is how the tests find it in a document. An `orderType` of 1
    // makes it a refund, and an `invoiceStatus` of 1 marks its invoice as printed already.
    void AddOrder(long seq, long orderType = 0, long invoiceStatus = 0) {
        CString sql;
        sql.Format(
            "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesSource, sSalesNum, "
            "dGrandTotal, sCurrency, nOrderType, nInvoiceStatus, nPackingListStatus, "
            "nPurchaseOrderStatus, nPaymentStatus, nShippedStatus) VALUES (%ld, 10, 11, 0, 'Shop', 'S-%ld', "
            "10, "
            "'GBP', %ld, %ld, 0, 0, 0, 0)",
            seq, seq, orderType, invoiceStatus);
        Exec(sql);
    }
    void AddLine(long order, long line, const char* sku, long product, long shipped) {
        CString sql;
        // EscapeQuotes returns a CString object; the cast gives the variadic Format a plain
        // pointer to its text. The temporary lives until the call ends, so the pointer holds for
        // as long as it is needed.
        sql.Format(
            "INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nProductSeq, "
            "nQty, dPrice, dTax, dTotal, nShipped) VALUES (%ld, %ld, 'Item %ld', 'I%ld', '%s', %ld, 1, 5, "
            "0, 5, %ld)",
            order, line, line, line, (LPCTSTR)EscapeQuotes(sku), product, shipped);
        Exec(sql);
    }
    // Writes the product's main row and one platform row for it. A null `supplier` is stored as
    // NULL and an empty one as an empty text, two cases that purchase orders per supplier must
    // both take as "no supplier". The SKU is "P" and the number, as in P500.
    void AddProduct(long id, const char* supplier) {
        CString sql;
        if (supplier)
            sql.Format("INSERT INTO TProductMain (nID, sSKU, sSupplier) VALUES (%ld, 'P%ld', '%s')", id, id,
                       (LPCTSTR)EscapeQuotes(supplier));
        else
            sql.Format("INSERT INTO TProductMain (nID, sSKU, sSupplier) VALUES (%ld, 'P%ld', NULL)", id, id);
        Exec(sql);
        sql.Format("INSERT INTO TProductMinor (nID, sTitle) VALUES (%ld, 'Product %ld')", id, id);
        Exec(sql);
    }
    // Doubles each apostrophe for use inside an SQL literal: ON'1 becomes ON''1. Without it such a
    // name would end the literal early.
    static CString EscapeQuotes(const char* text) {
        CString escaped = text;
        escaped.Replace("'", "''");
        return escaped;
    }
    // The file goes where the options of Window point, such as Templates\Invoice.html below the
    // program folder. Writing the same name again replaces the template for the next run.
    void Template(const std::string& name, const std::string& text) {
        vqtest::WriteWholeFile(ProgramFolder() + "/Templates/" + name, text);
    }
    // Copies subfolders too, so that whatever the templates refer to beside them comes along.
    void CopyOurTemplates() {
        std::filesystem::copy(kDefaultTemplates, ProgramFolder() + "/Templates",
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive);
    }

    // The seller's details as the company details page keeps them, or none.
    void Company(bool set) {
        // The delete comes first, so repeated calls leave exactly one row or none.
        Exec("DELETE FROM TCompany");
        if (set)
            Exec("INSERT INTO TCompany (sCompany, sAddress1, sAddress3, sPostcode, sCountry, sPhone, sEmail, "
                 "sVat) VALUES ('Wendle & Co', '4 Mill Yard', 'Halifax', 'HX1 1AB', 'United Kingdom', "
                 "'01422 000000', 'shop@example.com', 'GB 123 4567 89')");
    }

    // Order 1 as a shop sends it out: invoice number, two lines (one of a product whose supplier is
    // a customer of the supplier type), postage, VAT and a total in pounds.
    void ShopOrder() {
        // An order 1 may be there already, since the printing fixture adds orders 1 to 6. It is
        // taken out with its lines before the fuller one is written.
        Exec("DELETE FROM TOrderLine WHERE nOrderSeq = 1");
        Exec("DELETE FROM TOrder WHERE nOrderSeq = 1");
        AddOrder(1);
        // The amounts agree with the lines below: 2 mugs at 7.50 and a card at 5 make the subtotal
        // of 20, their tax of 3 and 1 makes 4, and with 3.50 postage the total is 27.50. The
        // printed pages are searched for these figures, so change them together.
        Exec("UPDATE TOrder SET sInvoiceNumber = 'INV-0042', sOrderDate = '2024/03/05 14:07', "
             "sPaymentMethod = 'Card', sPostalService = 'Royal Mail', dSubTotal = 20, dSubTotalTax = 4, "
             "dTotalPnP = 3.5, dGrandTotal = 27.5, dTotalPaid = 27.5, sCurrency = '\xC2\xA3' "
             "WHERE nOrderSeq = 1");
        if (Value("SELECT COUNT(*) FROM TProductMain WHERE nID = 500") == "0")
            AddProduct(500, "ACME");
        // The supplier's record is tied to the product through sBuyerID, which holds the same
        // 'ACME' as the product's sSupplier. This is how a purchase order comes to show the name
        // Acme Supplies and an address.
        Exec("DELETE FROM TCustomer WHERE nCustSeq = 20");
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sBuyerID, sAddress1, sAddress3, "
             "sPostCode) VALUES (20, 2, 0, 'Acme Supplies', 'ACME', '1 Works Lane', 'Bradford', 'BD1 1CC')");
        // The gift card has product 0 and so no supplier of its own, while the mug's product leads
        // to Acme Supplies.
        Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nProductSeq, "
             "nQty, dPrice, dTax, dTotal, nShipped) VALUES (1, 10, 'Mug, blue', 'I-10', 'MUG-1', 500, 2, "
             "7.5, 3, 15, 2), (1, 11, 'Gift card', 'I-11', 'CARD', 0, 1, 5, 1, 5, 1)");
    }

    // Prints order 1 from our template on the window's page of its kind; the printed HTML when the
    // print hook caught it.
    std::string PrintOurTemplate(CWendleOrdersDlg& orders, const OurTemplate& t) {
        // Changes the one page that belongs to the template's kind and leaves the other two pages
        // as they are.
        vqtest::ChangeDocumentOptions(orders, [&](COrderDocumentOptions& documents) {
            CReportPageSettings& page = t.kind == DocumentKindInvoice       ? documents.InvoiceOptions
                                        : t.kind == DocumentKindPackingList ? documents.PackingListOptions
                                                                            : documents.PurchaseOrderOptions;
            page.m_strTemplate = CString("Templates\\") + t.file;
        });
        // All four flags are set each time, because the orders object is used again and would
        // otherwise still print the kind of the call before.
        vqtest::ChangeDocumentChoice(orders, [&](COrderDocumentChoice& choice) {
            choice.bDocInvoice = t.kind == DocumentKindInvoice;
            choice.bDocPackingList = t.kind == DocumentKindPackingList;
            choice.bDocPurchaseOrder = t.kind == DocumentKindPurchaseOrder;
            choice.bDocReport = false;
        });
        // The count tells a run that printed nothing from one that did; without it the job of an
        // earlier call would be returned as this one's. Where the hook has been taken out, as in
        // the printing fixture, the result is empty and the caller reads the PDF instead.
        const size_t before = jobs.size();
        orders.ProcessDocuments(1, CString(), CString(), -1);
        return jobs.size() > before ? jobs.back().html.str() : std::string();
    }

    // A silent orders object over the orders, as the unattended import leaves it.
    CWendleOrdersDlg& Window(const char* orderIds, long count) {
        // The object made by an earlier call is destroyed here, so a reference from that call must
        // not be used after this one.
        window = std::make_unique<CWendleOrdersDlg>();
        window->LoadSettings(0);
        window->SetSilent(true);
        // `orderIds` is a list with commas and says which orders are processed. `count` is a
        // figure of its own: it is the total shown in the progress lines and may differ from the
        // number of orders found.
        window->SetOrderIdsToProcess(orderIds);
        window->SetOrdersToProcess(count);
        // The settings are changed after LoadSettings, so the loaded values do not overwrite them.
        // The three pages get a named printer, which then appears in the golden files, and
        // templates that the test itself must write.
        vqtest::ChangeDocumentOptions(*window, [](COrderDocumentOptions& documents) {
            for (CReportPageSettings* page : {&documents.InvoiceOptions, &documents.PackingListOptions,
                                              &documents.PurchaseOrderOptions}) {
                page->m_bUseReprint = false;
                page->m_strPrinter = "Office";
            }
            documents.InvoiceOptions.m_strTemplate = "Templates\\Invoice.html";
            documents.PackingListOptions.m_strTemplate = "Templates\\Packing.html";
            documents.PurchaseOrderOptions.m_strTemplate = "Templates\\Purchase.html";
        });
        return *window;
    }

    // Puts file name, printer and HTML of each job into one text for the golden files. The sandbox
    // folder is replaced by a fixed word because its path changes from run to run.
    std::string Jobs() const {
        std::string text;
        for (const HtmlPrintJob& job : jobs)
            text += "== job " + FileName(job.htmlFile) + " on " + job.printer.GetString() + "\n" +
                    job.html.GetString() + "\n";
        return ReplaceAll(text, Temp(), "@SANDBOX@");
    }

    // Compares the whole text, so any changed byte of a document fails. With VQ_UPDATE_GOLDEN=1
    // the file is written first and then compared with itself, so such a run passes and the
    // difference has to be looked at by hand.
    void ExpectGolden(const std::string& name, const std::string& output) {
        const std::string golden = kGoldenFolder + name + ".golden.htm";
        if (const char* update = std::getenv("VQ_UPDATE_GOLDEN"); update && std::string(update) == "1") {
            std::filesystem::create_directories(kGoldenFolder);
            // The stream is a temporary and is closed at the end of the statement. The file is
            // therefore complete before it is read back below.
            std::ofstream(golden, std::ios::binary) << output;
        }
        EXPECT_EQ(output, vqtest::ReadWholeFile(golden)) << name;
    }

    // The column goes into the statement as it is given, so an expression works too: the refund
    // test asks for two numbers joined with ||.
    CString Order(long seq, const char* column) {
        CString sql;
        sql.Format("SELECT %s FROM TOrder WHERE nOrderSeq = %ld", column, seq);
        return Value(sql);
    }

    // The time stands still, which lets tests expect exact stamps such as "2024/03/06 09:30" and
    // file names such as "Invoices 2024-03-06 09-30-00". It also means that two runs of a test
    // fall in the same second.
    vqtest::FakeClock clock{2024, 3, 6, 9, 30};
    CMemoryListBox list;
    // Optional, so that it can begin in SetUp and end in TearDown. It is declared after `list`,
    // which it points to, and so goes first in any case.
    std::optional<CLogFile::ScopedListBox> listBox;
    HtmlPrintHook previousHook;
    // In the order in which the engine handed them over. Tests that run the engine more than once
    // clear it in between.
    std::vector<HtmlPrintJob> jobs;
    std::unique_ptr<CWendleOrdersDlg> window;
};

// JobOrders reads the order numbers back from the opening words of this paragraph, so the two must
// be changed together.
const char kInvoiceTemplate[] =
    "<p>Invoice [%ORD_NUM%] to [%DEL_CUST_NAME%]: [%ITEM_SKU1%] [%ITEM_SKU2%]</p>";

// Follows a plain run from the orders to the stamps, then repeats it over the same orders to show
// that printed ones are left out on request.
TEST_F(OrderDocumentEngineTest, ThreeInvoicesMakeOneJobWithTwoPageBreaksAndAreStamped) {
    Template("Invoice.html", kInvoiceTemplate);
    for (long seq = 1; seq <= 3; ++seq) {
        AddOrder(seq);
        AddLine(seq, seq * 10, "SKU-A", 0, 1);
        AddLine(seq, seq * 10 + 1, "SKU-B", 0, 0);
    }
    CWendleOrdersDlg& orders = Window("1,2,3", 3);
    orders.PrintInvoices();

    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(FileName(jobs[0].htmlFile), "_dwdBatchPrint0.html");
    // Breaks stand between documents, so three invoices have two. One more would feed an empty
    // page at the end.
    EXPECT_EQ(Count(jobs[0].html.GetString(), kPageBreakBlock), 2);
    ExpectGolden("three_invoices", Jobs());
    for (long seq = 1; seq <= 3; ++seq) {
        EXPECT_EQ(Text(Order(seq, "nInvoiceStatus")), "1") << seq;
        EXPECT_EQ(Text(Order(seq, "sInvoicePrintDate")), "2024/03/06 09:30") << seq;
        // Printing one kind must leave the stamps of the others alone.
        EXPECT_EQ(Text(Order(seq, "nPackingListStatus")), "0") << seq;
    }
    EXPECT_TRUE(boxes.Shown().empty());

    // The same orders, all printed, with "print if not printed": nothing is found, written or printed.
    jobs.clear();
    // The first run set nInvoiceStatus to 1 on all three orders, so this option leaves nothing to
    // print.
    vqtest::ChangeDocumentOptions(orders, [](COrderDocumentOptions& documents) {
        documents.InvoiceOptions.m_bPrintIfNotPrinted = true;
    });
    orders.PrintInvoices();
    EXPECT_TRUE(jobs.empty());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "No orders have been found to print");
    // The first run used number 0, so number 1 would be the next file. Its absence shows that a
    // run without orders does not even take a name.
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/_dwdBatchPrint1.html"));
}

TEST_F(OrderDocumentEngineTest, PreviewOpensTheSameFileAndStampsNothing) {
    Template("Invoice.html", kInvoiceTemplate);
    for (long seq = 1; seq <= 2; ++seq) {
        AddOrder(seq);
        AddLine(seq, seq * 10, "SKU-A", 0, 1);
    }
    const std::string bin = Path("bin");
    std::filesystem::create_directories(bin);
    vqtest::WriteStandInProgram(bin, "xdg-open", 0);
    vqtest::ScopedEnv env;
    env.Set("PATH", bin + ":" + std::getenv("PATH"));

    Window("1,2", 2).PrintInvoicesMode2();
    EXPECT_TRUE(jobs.empty());
    const auto runs = vqtest::StandInRuns(bin, "xdg-open");
    ASSERT_EQ(runs.size(), 1u);
    // The file is the last argument of the call.
    EXPECT_EQ(FileName(runs[0].back().c_str()), "_dwdBatchPrint0.html");
    EXPECT_EQ(Count(vqtest::ReadWholeFile(runs[0].back()), "Invoice S-"), 2);
    // Looking at a document is not printing it, so both the status and the print date must stay as
    // AddOrder left them.
    EXPECT_EQ(Text(Order(1, "nInvoiceStatus")), "0");
    EXPECT_TRUE(Order(2, "sInvoicePrintDate").IsEmpty());
}

TEST_F(OrderDocumentEngineTest, AJobLimitOfTwoOverFiveOrdersPrintsThreeJobsFromFollowOnFiles) {
    Template("Invoice.html", kInvoiceTemplate);
    for (long seq = 1; seq <= 5; ++seq) {
        AddOrder(seq);
        AddLine(seq, seq * 10, "SKU-A", 0, 1);
    }
    CWendleOrdersDlg& orders = Window("1,2,3,4,5", 5);
    vqtest::ChangeDocumentOptions(orders, [](COrderDocumentOptions& documents) {
        // The limit takes effect through two settings: the switch and the number. With 2, five
        // orders are split into jobs of 2, 2 and 1.
        documents.InvoiceOptions.m_bOutputToPrinterEnabled = true;
        documents.InvoiceOptions.m_nOutputToPrinter = 2;
    });
    orders.PrintInvoices();

    ASSERT_EQ(jobs.size(), 3u);
    // A follow-on file adds three digits to the number of the run's first file: 0 is followed by
    // 0001 and 0002.
    EXPECT_EQ(FileName(jobs[0].htmlFile), "_dwdBatchPrint0.html");
    EXPECT_EQ(FileName(jobs[1].htmlFile), "_dwdBatchPrint0001.html");
    EXPECT_EQ(FileName(jobs[2].htmlFile), "_dwdBatchPrint0002.html");
    ExpectGolden("job_limit_two", Jobs());
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/_dwdBatchPrint0003.html"));

    // Four orders fill two jobs exactly: the empty follow-on file taken after the second is not printed.
    jobs.clear();
    orders.SetOrderIdsToProcess("1,2,3,4");
    orders.PrintInvoices();
    ASSERT_EQ(jobs.size(), 2u);
    // The files of the first run are still in the folder, so the second run starts at number 1 and
    // its follow-on file is 1 with 001 behind it.
    EXPECT_EQ(FileName(jobs[0].htmlFile), "_dwdBatchPrint1.html");
    EXPECT_EQ(FileName(jobs[1].htmlFile), "_dwdBatchPrint1001.html");
}

// Order numbers of the documents of a job, in the job's order.
std::vector<long> JobOrders(const HtmlPrintJob& job) {
    // Works on jobs made from kInvoiceTemplate with the sales numbers of AddOrder: "<p>Invoice
    // S-12 to" gives 12. Documents of other templates give an empty list.
    std::vector<long> orders;
    // The text is kept in a variable because the regex iterators point into it for the whole loop.
    const std::string html = job.html.GetString();
    const std::regex invoice("<p>Invoice S-([0-9]+) ");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), invoice); it != std::sregex_iterator();
         ++it)
        orders.push_back(std::stol((*it)[1]));
    return orders;
}

// A renderer job's time grows faster than its documents: however high the job limit, or with none,
// a job takes at most 100 documents; a smaller limit still holds.
TEST_F(OrderDocumentEngineTest, ARunOfMoreDocumentsThanOneJobHoldsPrintsInJobsOfAHundredAtMost) {
    // Each case runs the same 230 orders with another limit and checks the size of each job, the
    // order of the documents across the jobs and the stamps in the table.
    Template("Invoice.html", kInvoiceTemplate);
    constexpr long kOrders = 230;
    CString ids;
    for (long seq = 1; seq <= kOrders; ++seq) {
        AddOrder(seq);
        AddLine(seq, seq * 10, "SKU-A", 0, 1);
        ids.AppendFormat("%s%ld", seq > 1 ? "," : "", seq);
    }
    struct Case {
        long limit;
        std::vector<size_t> sizes;
    };
    // Without a limit, and with 500, the cap of 100 holds: 230 orders make 100, 100 and 30. A
    // limit of 80 is below the cap and gives 80, 80 and 70.
    for (const Case& c : std::vector<Case>{{0, {100, 100, 30}}, {500, {100, 100, 30}}, {80, {80, 80, 70}}}) {
        // Takes away the stamps of the case before, so the count at the end shows what this case
        // printed.
        Exec("UPDATE TOrder SET nInvoiceStatus = 0, sInvoicePrintDate = NULL");
        jobs.clear();
        CWendleOrdersDlg& orders = Window(ids, kOrders);
        vqtest::ChangeDocumentOptions(orders, [&](COrderDocumentOptions& documents) {
            documents.InvoiceOptions.m_bOutputToPrinterEnabled = c.limit != 0;
            documents.InvoiceOptions.m_nOutputToPrinter = c.limit;
        });
        orders.AutoPrintInvoices();

        ASSERT_EQ(jobs.size(), c.sizes.size()) << c.limit;
        std::vector<long> printed;
        for (size_t i = 0; i < jobs.size(); ++i) {
            const std::vector<long> job = JobOrders(jobs[i]);
            EXPECT_EQ(job.size(), c.sizes[i]) << c.limit << " job " << i;
            // A job of 100 documents has 99 breaks. The break between the last document of one job
            // and the first of the next must not be printed in either.
            EXPECT_EQ(Count(jobs[i].html.GetString(), kPageBreakBlock), static_cast<int>(c.sizes[i]) - 1);
            printed.insert(printed.end(), job.begin(), job.end());
        }
        // Every document once, in the run's order.
        ASSERT_EQ(printed.size(), static_cast<size_t>(kOrders)) << c.limit;
        for (long seq = 1; seq <= kOrders; ++seq)
            EXPECT_EQ(printed[seq - 1], seq) << c.limit;
        // Counts both marks at once, so an order with the status but without the date, or the
        // other way round, is missed by the count.
        EXPECT_EQ(Text(Value("SELECT COUNT(*) FROM TOrder WHERE nInvoiceStatus = 1 AND "
                             "sInvoicePrintDate = '2024/03/06 09:30'")),
                  std::to_string(kOrders))
            << c.limit;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// A long run reads its orders in parts: whatever the order of its list, every order not yet printed
// is printed once, in order-number order, and a part with nothing left to print is passed over.
TEST_F(OrderDocumentEngineTest, ALongRunReadInPartsPrintsEveryOrderOnceInOrderNumberOrder) {
    // The list is long enough for three parts of at most 500 orders. The middle one, orders 501 to
    // 1000, is printed already and has nothing to give, yet the run must go on to the third.
    Template("Invoice.html", kInvoiceTemplate);
    constexpr long kOrders = 1203;
    auto printedBefore = [](long seq) { return seq > 500 && seq <= 1000; };
    CString ids;
    // One transaction for all the inserts, as a commit after each of more than two thousand
    // statements would make the test slow.
    Db().GetDatabase().BeginTrans();
    // Orders and list both run from the highest number down, so printing in ascending order cannot
    // come from the order of insertion or of the list.
    for (long seq = kOrders; seq >= 1; --seq) {
        AddOrder(seq, 0, printedBefore(seq) ? 1 : 0);
        AddLine(seq, seq * 10, "SKU-A", 0, 1);
        ids.AppendFormat("%s%ld", seq < kOrders ? "," : "", seq);
    }
    Db().GetDatabase().CommitTrans();
    // Order 7 is now in the list twice and far from its first place, but must be printed once.
    ids += ",7";
    CWendleOrdersDlg& orders = Window(ids, kOrders);
    vqtest::ChangeDocumentOptions(orders, [](COrderDocumentOptions& documents) {
        documents.InvoiceOptions.m_bPrintIfNotPrinted = true;
    });
    orders.AutoPrintInvoices();

    std::vector<long> printed;
    for (const HtmlPrintJob& job : jobs) {
        const std::vector<long> jobOrders = JobOrders(job);
        printed.insert(printed.end(), jobOrders.begin(), jobOrders.end());
    }
    // The 500 orders printed before are left out, which leaves 703 of the 1203.
    std::vector<long> expected;
    for (long seq = 1; seq <= kOrders; ++seq)
        if (!printedBefore(seq))
            expected.push_back(seq);
    EXPECT_EQ(printed, expected);
    // 703 documents at no more than 100 a job make eight jobs.
    EXPECT_EQ(jobs.size(), 8u);
    // What the run keeps to write each order once is its last part's, not the whole run's, and its
    // progress counts on across the parts.
    EXPECT_LE(orders.GetDocumentRun().WrittenKeys.size(), 500u);
    // The search is for the words inside the line, since log lines may have something in front of
    // them.
    std::vector<std::string> progress;
    for (const CString& line : list.Lines())
        if (Text(line).find("Processing ") != std::string::npos)
            progress.push_back(Text(line).substr(Text(line).find("Processing ")));
    // The first order has a line, then every tenth from 10 to 700, which is 70 lines, and then the
    // last, 703: 72 together. The total in the lines is the 1203 given to Window, though 500 of
    // those were passed over.
    ASSERT_EQ(progress.size(), 72u);
    EXPECT_EQ(progress[1], "Processing 10 of 1203");
    EXPECT_EQ(progress.back(), "Processing 703 of 1203");
    // Every order of the run is stamped changed, those printed before too.
    EXPECT_EQ(Text(Value("SELECT COUNT(*) FROM TOrder WHERE sOrderChangeDate > ''")),
              std::to_string(kOrders));
    // The status is 1 on the 500 that had it before and on the 703 printed now. The print date in
    // the next check was set on the 703 alone.
    EXPECT_EQ(Text(Value("SELECT COUNT(*) FROM TOrder WHERE nInvoiceStatus = 1")), std::to_string(kOrders));
    EXPECT_EQ(Text(Value("SELECT COUNT(*) FROM TOrder WHERE sInvoicePrintDate = '2024/03/06 09:30'")),
              std::to_string(expected.size()));
    EXPECT_TRUE(boxes.Shown().empty());
}

// A job that fails leaves exactly its orders unstamped (to be printed by the next run), the jobs
// after it still print, and the run's step fails with a line of its own.
TEST_F(OrderDocumentEngineTest, AFailedJobFailsTheStepAndLeavesExactlyItsOrdersUnstamped) {
    Template("Invoice.html", kInvoiceTemplate);
    for (long seq = 1; seq <= 7; ++seq) {
        AddOrder(seq);
        AddLine(seq, seq * 10, "SKU-A", 0, 1);
    }
    // Replaces the fixture's hook for this test. The job is recorded before the count is looked
    // at, so the second job is the one that fails. TearDown puts back the hook from before the
    // fixture's own, so this one does not stay behind.
    SetHtmlPrintHook([this](const HtmlPrintJob& job) {
        jobs.push_back(job);
        HtmlPrintResult result;
        if (jobs.size() == 2) {
            result.failure = HtmlPrintFailure::RenderFailed;
            result.error = 21;
        }
        return result;
    });
    CWendleOrdersDlg& orders = Window("1,2,3,4,5,6,7", 7);
    vqtest::ChangeDocumentOptions(orders, [](COrderDocumentOptions& documents) {
        documents.InvoiceOptions.m_bOutputToPrinterEnabled = true;
        // Seven orders at three a job: 1 to 3, 4 to 6 and 7. The failure therefore lies in the
        // middle, with a good job on each side.
        documents.InvoiceOptions.m_nOutputToPrinter = 3;
    });
    // Cleared first, so that finding it set below can be put down to this run.
    g_bExceptionHandled = false;
    orders.AutoPrintInvoices();

    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(JobOrders(jobs[1]), (std::vector<long>{4, 5, 6}));
    for (long seq = 1; seq <= 7; ++seq) {
        // Status and date must agree: the orders of the failed job have neither, the others have
        // both.
        const bool failed = seq >= 4 && seq <= 6;
        EXPECT_EQ(Text(Order(seq, "nInvoiceStatus")), failed ? "0" : "1") << seq;
        EXPECT_EQ(Order(seq, "sInvoicePrintDate").IsEmpty(), failed) << seq;
    }
    std::string log;
    for (const CString& line : list.Lines())
        log += Text(line) + "\n";
    // The message has the full path of the job's file. The number 0001 in it is the first
    // follow-on file of run 0, which is the second job.
    log = ReplaceAll(log, Temp(), "@SANDBOX@");
    EXPECT_NE(log.find("The print job @SANDBOX@"), std::string::npos) << log;
    EXPECT_NE(log.find("/_dwdBatchPrint0001.html was not printed: its 3 documents are not marked printed. "
                       "Run Failed."),
              std::string::npos)
        << log;
    EXPECT_TRUE(g_bExceptionHandled);
    // The scheduler's steps take that line as the run's failure and say it no second time.
    EXPECT_EQ(orders.GetDocumentRun().nFailedJobs, 1);
    // The flag is a global, so it is put back for the tests that run after this one in the same
    // process.
    g_bExceptionHandled = false;
}

// Each run's jobs are kept under what they hold and the run's time.
TEST_F(OrderDocumentEngineTest, KeptPdfsAreNamedAfterTheRunsKindAndTime) {
    // Runs one order through every kind of document and report and compares the name the job is to
    // be kept under. Nothing is written to a folder here; the printing tests check the names of
    // real files.
    CopyOurTemplates();
    AddOrder(1);
    AddLine(1, 10, "SKU-A", 500, 1);
    AddProduct(500, "ACME");
    CWendleOrdersDlg& orders = Window("1", 1);
    struct Case {
        // Mode 1 prints the documents that the three flags choose. The reports have modes of their
        // own and are run with the report flag alone.
        int mode;
        bool invoice, packingList, purchaseOrder, report;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{
             {1, true, false, false, false, "Invoices 2024-03-06 09-30-00"},
             {1, false, true, false, false, "Packing Lists 2024-03-06 09-30-00"},
             {1, false, false, true, false, "Purchase Orders 2024-03-06 09-30-00"},
             {1, true, true, false, false, "Packing Lists and Invoices 2024-03-06 09-30-00"},
             {kDocumentsPickingList, false, false, false, true, "Picking List 2024-03-06 09-30-00"},
             {kDocumentsSalesReport, false, false, false, true, "Sales Report 2024-03-06 09-30-00"},
             {kDocumentsProfitReport, false, false, false, true, "Profit Report 2024-03-06 09-30-00"}}) {
        vqtest::ChangeDocumentChoice(orders, [&](COrderDocumentChoice& choice) {
            choice.bDocInvoice = c.invoice;
            choice.bDocPackingList = c.packingList;
            choice.bDocPurchaseOrder = c.purchaseOrder;
            choice.bDocReport = c.report;
        });
        // Window points the pages at templates this test does not write, so they are turned to the
        // copied ones here.
        vqtest::ChangeDocumentOptions(orders, [](COrderDocumentOptions& documents) {
            documents.InvoiceOptions.m_strTemplate = "Templates\\InvoiceStandard.html";
            documents.PackingListOptions.m_strTemplate = "Templates\\PackingListStandard.html";
            documents.PurchaseOrderOptions.m_strTemplate = "Templates\\PurchaseOrderStandard.html";
        });
        Exec("UPDATE TOrder SET nInvoiceStatus = 0, nPackingListStatus = 0, nPurchaseOrderStatus = 0");
        jobs.clear();
        orders.ProcessDocuments(c.mode, CString(), CString(), -1);
        // An invoice and a packing list chosen together still make one job, which is why that case
        // has a name for both.
        ASSERT_EQ(jobs.size(), 1u) << c.name;
        EXPECT_EQ(Text(jobs[0].keepName), c.name);
    }
}

// Four labels a sheet: the macros of each position carry its number.
const char kLabelTemplate[] = "<table>#NX#4#%s\n"
                              "<tr><td>[%%DEL_ADD#1#%%]|[%%ORD_NUM#1#%%]|[%%ITEM_SKU1#1#%%]</td>"
                              "<td>[%%DEL_ADD#2#%%]|[%%ORD_NUM#2#%%]|[%%ITEM_SKU1#2#%%]</td></tr>\n"
                              "<tr><td>[%%DEL_ADD#3#%%]|[%%ORD_NUM#3#%%]|[%%ITEM_SKU1#3#%%]</td>"
                              "<td>[%%DEL_ADD#4#%%]|[%%ORD_NUM#4#%%]|[%%ITEM_SKU1#4#%%]</td></tr></table>";

// Runs six orders through a sheet of four with each of three markers, so that one sheet is full
// and the second has two places left empty.
TEST_F(OrderDocumentEngineTest, LabelSheetsOfFourOverSixOrders) {
    for (long seq = 1; seq <= 6; ++seq) {
        AddOrder(seq);
        // The other orders get a SKU with characters that mean something in HTML. Both texts come
        // from the order and must be printed as they are.
        AddLine(seq, seq * 10, seq == 2 ? "[%ORD_NUM#3#%]" : "SKU<&>", 0, 1);
    }
    struct Case {
        const char* name;
        const char* markers;
        size_t jobs;
    };
    // Order 2's SKU looks like a numbered macro of a later position: as order data it stays text.
    for (const Case& c : std::vector<Case>{{"labels_four_a_sheet", "", 1},
                                           {"labels_each_sheet_printed", "#PT#", 2},
                                           {"labels_no_address_padding", "#NAP#", 1}}) {
        CString text;
        // Format puts the marker in place of %s and turns each %% of the template into one percent
        // sign, which is how the macros get their usual form.
        text.Format(kLabelTemplate, c.markers);
        Template("Invoice.html", text.GetString());
        jobs.clear();
        Window("1,2,3,4,5,6", 6).PrintInvoices();
        // Six orders fill a sheet of four and half of a second. With #PT# each sheet is a job of
        // its own, which makes two; otherwise both sheets go in one job.
        ASSERT_EQ(jobs.size(), c.jobs) << c.name;
        const std::string all = Jobs();
        // Markers are instructions to the engine and must be taken out before printing.
        EXPECT_EQ(Count(all, "#NX#") + Count(all, "#PT#") + Count(all, "#NAP#"), 0) << c.name;
        ExpectGolden(c.name, all);
        for (long seq = 1; seq <= 6; ++seq)
            EXPECT_EQ(Text(Order(seq, "nInvoiceStatus")), "1") << c.name << seq;
        // Puts the orders back to unprinted, so that the check of the status in the next case
        // means something.
        Exec("UPDATE TOrder SET nInvoiceStatus = 0");
    }
    // A silent run never shows the label margin hint.
    EXPECT_TRUE(boxes.Shown().empty());
}

// Prints the same delivery address with and without the marker and tells the two apart by the
// number of line breaks.
TEST_F(OrderDocumentEngineTest, AddressPaddingFollowsTheNoPaddingMarker) {
    AddOrder(1);
    AddLine(1, 10, "SKU", 0, 1);
    struct Case {
        const char* text;
        bool padded;
    };
    for (const Case& c :
         std::vector<Case>{{"<p>[%DEL_ADD%]</p>", true}, {"#NAP#<p>[%DEL_ADD%]</p>", false}}) {
        Template("Invoice.html", c.text);
        jobs.clear();
        Window("1", 1).PrintInvoices();
        ASSERT_EQ(jobs.size(), 1u) << c.text;
        const std::string html = jobs[0].html.GetString();
        EXPECT_EQ(html.find("#NAP#"), std::string::npos);
        // Four address lines; padding adds breaks up to eight.
        EXPECT_EQ(Count(html, "<br>") + Count(html, "<BR>") >= 7, c.padded) << c.text << "\n" << html;
    }
}

// Sets up lines of four products: supplier A, a supplier with an apostrophe, a NULL supplier and
// an empty one. The apostrophe matters because the supplier's name is used to select the lines
// that belong to each purchase order.
TEST_F(OrderDocumentEngineTest, PurchaseOrdersOnePerSupplierWithQuotedSupplierNames) {
    Template("Purchase.html", "<p>PO [%ORD_NUM%]: [%ITEM_SKU1%] [%ITEM_SKU2%] [%ITEM_SKU3%]</p>");
    AddProduct(500, "A");
    AddProduct(501, "O'Neill");
    AddProduct(502, nullptr);
    AddProduct(503, "");
    AddOrder(1);
    AddLine(1, 10, "A-1", 500, 1);
    AddLine(1, 11, "ON'1", 501, 1);
    AddLine(1, 12, "NONE-1", 502, 1);
    AddLine(1, 13, "A-2", 500, 1);
    AddLine(1, 14, "EMPTY-1", 503, 0);
    AddOrder(2);
    AddLine(2, 20, "A-3", 500, 1);
    AddLine(2, 21, "A-4", 500, 1);
    CWendleOrdersDlg& orders = Window("1,2", 2);
    vqtest::ChangeDocumentOptions(orders, [](COrderDocumentOptions& documents) {
        documents.PurchaseOrderOptions.m_bUseSuppliers = true;
        documents.PurchaseOrderOptions.m_strSupplierToUse = "1";
    });
    vqtest::ChangeDocumentChoice(orders, [](COrderDocumentChoice& choice) {
        choice.bDocPurchaseOrder = true;
        choice.bDocInvoice = choice.bDocPackingList = choice.bDocReport = false;
    });
    orders.ProcessDocuments(1, CString(), CString(), -1);

    // The purchase orders of both orders go into one job, as documents of one run do.
    ASSERT_EQ(jobs.size(), 1u);
    // Order 1: supplier A (two lines), none or empty, O'Neill; order 2: A once.
    EXPECT_EQ(Count(jobs[0].html.GetString(), "<p>PO "), 4);
    ExpectGolden("purchase_orders_per_supplier", Jobs());
    EXPECT_EQ(Text(Order(1, "nPurchaseOrderStatus")), "1");
    EXPECT_EQ(Text(Order(2, "sPurchaseOrderPrintDate")), "2024/03/06 09:30");
    EXPECT_TRUE(boxes.Shown().empty());

    // Without shipped-zero lines the empty supplier's purchase order has only the unshipped line left out.
    jobs.clear();
    vqtest::ChangeDocumentOptions(
        orders, [](COrderDocumentOptions& documents) { documents.bDisplayZeroShippedItems = false; });
    orders.ProcessDocuments(1, CString(), CString(), -1);
    ASSERT_EQ(jobs.size(), 1u);
    // The line with nothing shipped is gone, but the other line without a supplier is still there,
    // so its purchase order must still be printed.
    EXPECT_EQ(jobs[0].html.Find("EMPTY-1"), -1);
    EXPECT_GE(jobs[0].html.Find("NONE-1"), 0);
}

// A product sold on several platforms has a platform row for each: its line is on the supplier's
// purchase order once, as on any other document, and our template shows it once.
TEST_F(OrderDocumentEngineTest, APurchaseOrderListsALineOnceWhateverTheNumberOfItsProductsPlatformRows) {
    CopyOurTemplates();
    Company(true);
    ShopOrder();
    // AddProduct has already written one platform row, so product 500 now has three. A query that
    // joined them to the order line would list the mug three times.
    Exec("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, sTitle) VALUES "
         "(40, 500, 2, 'Mug on eBay'), (41, 500, 3, 'Mug on Amazon')");
    CWendleOrdersDlg& orders = Window("1", 1);
    // With suppliers the lines are chosen for each supplier, without them for the order as a
    // whole. Both ways must give each line once.
    for (const bool perSupplier : {true, false}) {
        SCOPED_TRACE(perSupplier);
        vqtest::ChangeDocumentOptions(orders, [&](COrderDocumentOptions& documents) {
            documents.PurchaseOrderOptions.m_bUseSuppliers = perSupplier;
            documents.PurchaseOrderOptions.m_strSupplierToUse = "1";
        });
        const std::string html = PrintOurTemplate(orders, kOurTemplates[2]);
        EXPECT_EQ(Count(html, "MUG-1"), 1) << html;
        EXPECT_EQ(Count(html, "Mug, blue"), 1) << html;
        EXPECT_EQ(Count(html, "Gift card"), 1) << html;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// An imported discount is a line of money ahead of the goods: the invoice shows it, with its
// sign before the pound; nothing packs, picks or buys it, and the purchase order's supplier is
// that of the goods.
TEST_F(OrderDocumentEngineTest, ADiscountLineIsOnTheInvoiceOnlyAndNeverPackedPickedOrBought) {
    CopyOurTemplates();
    Company(true);
    ShopOrder();
    // Line number 5 comes before 10 and 11, so the discount is the first line of the order. It has
    // no product and so no supplier, and a purchase order that took its supplier from the first
    // line would find none.
    Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nProductSeq, nQty, "
         "dPrice, dTax, dTotal, nShipped) VALUES (1, 5, 'Discount', 'DSCNT', 'DSCNT', 0, 1, -4.17, -0.83, "
         "-4.17, 1)");
    CWendleOrdersDlg& orders = Window("1", 1);

    const std::string invoice = PrintOurTemplate(orders, kOurTemplates[0]);
    EXPECT_NE(invoice.find("Discount"), std::string::npos) << invoice;
    // The minus sign must stand before the pound entity. The next check rules out the other order,
    // in which the sign is put in front of a negative number.
    EXPECT_NE(invoice.find("-&pound;4.17"), std::string::npos) << invoice;
    EXPECT_EQ(invoice.find("&pound;-"), std::string::npos) << invoice;

    const std::string packing = PrintOurTemplate(orders, kOurTemplates[1]);
    EXPECT_NE(packing.find("MUG-1"), std::string::npos) << packing;
    for (const bool perSupplier : {true, false}) {
        SCOPED_TRACE(perSupplier ? "a purchase order per supplier" : "one purchase order");
        vqtest::ChangeDocumentOptions(orders, [&](COrderDocumentOptions& documents) {
            documents.PurchaseOrderOptions.m_bUseSuppliers = perSupplier;
            documents.PurchaseOrderOptions.m_strSupplierToUse = "1";
        });
        const size_t before = jobs.size();
        const std::string purchase = PrintOurTemplate(orders, kOurTemplates[2]);
        // If nothing were printed the text would be empty, and the search for DSCNT below would
        // succeed without proving anything. The count makes sure there was a document.
        EXPECT_EQ(jobs.size(), before + 1);
        EXPECT_EQ(purchase.find("DSCNT"), std::string::npos) << purchase;
        EXPECT_NE(purchase.find("Acme Supplies"), std::string::npos) << "the goods' supplier\n" << purchase;
    }
    // Comes after the other prints, so the last job caught is the picking list.
    orders.PrintPickingList();
    const std::string picking = jobs.back().html.str();
    EXPECT_NE(picking.find("MUG-1"), std::string::npos) << picking;
    for (const std::string* document : {&packing, &picking})
        EXPECT_EQ(document->find("DSCNT"), std::string::npos) << *document;
    EXPECT_TRUE(boxes.Shown().empty());
}

// Order 1 is a refund and order 2 an ordinary sale. The template has the word in capitals, with a
// capital letter and in small letters, since each form is replaced in a pass of its own.
TEST_F(OrderDocumentEngineTest, RefundOrdersShowTheRefundWord) {
    Template("Invoice.html", "<h1>INVOICE</h1><p>Invoices and invoice [%ITEM_TITLE1%]</p>");
    // The second argument is the order type; 1 is what makes the engine change the word.
    AddOrder(1, 1);
    AddLine(1, 10, "SKU", 0, 1);
    AddOrder(2, 0);
    AddLine(2, 20, "SKU", 0, 1);
    struct Case {
        const char* ids;
        // Missing and empty both lead to the built-in word "Refund". Once written the value stays
        // in the registry for the later cases, so the case without it has to come first.
        const char* refundPrint; // null: absent
        const char* expected;
    };
    // With "Credit Invoice" the forms INVOICE and invoice are replaced first and each becomes
    // "Credit Invoice". The pass for "Invoice" then finds the word again inside them and makes
    // "Credit Credit Invoice". The plural in the template is met by that pass alone and becomes
    // "Credit Invoices". The sale in the last case stays as written although the value is set.
    for (const Case& c : std::vector<Case>{
             {"1", nullptr, "<h1>Refund</h1><p>Refunds and Refund Item 10</p>"},
             {"1", "", "<h1>Refund</h1><p>Refunds and Refund Item 10</p>"},
             // The word itself holds "Invoice": the third pass changes what the earlier ones put in.
             {"1", "Credit Invoice",
              "<h1>Credit Credit Invoice</h1><p>Credit Invoices and Credit Credit Invoice "
              "Item 10</p>"},
             {"2", "Credit", "<h1>INVOICE</h1><p>Invoices and invoice Item 20</p>"},
         }) {
        // Only the first case runs before the value is ever written.
        if (c.refundPrint)
            CRegistryKey().WriteString(RegKeyOrderProcessing, "\\RefundOptions", "RefundPrint",
                                       c.refundPrint);
        jobs.clear();
        Window(c.ids, 1).PrintInvoices();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(std::string(jobs[0].html.GetString()), c.expected)
            << c.ids << " " << (c.refundPrint ? c.refundPrint : "-");
    }
}

// No template is written, so the engine fails at every order. It must report each, go on to the
// next and leave the stamps alone.
TEST_F(OrderDocumentEngineTest, AMissingTemplateIsReportedForEveryOrderAndNothingIsStamped) {
    AddOrder(1);
    AddLine(1, 10, "SKU", 0, 1);
    AddOrder(2);
    AddLine(2, 20, "SKU", 0, 1);
    CStringArray lines;
    {
        // The log goes into `lines` while this object lives. The block ends before the lines are
        // read.
        CLogFile::ScopedToMemory toMemory(g_Log, lines);
        Window("1,2", 2).PrintInvoices();
    }
    EXPECT_TRUE(jobs.empty());
    int reports = 0;
    for (int i = 0; i < lines.GetSize(); ++i)
        reports +=
            lines[i] == "The print template file can't be found. Please check your printing options." ? 1 : 0;
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(Text(Order(1, "nInvoiceStatus")), "0");
}

// No mail sender is set here, so mode 7 must end with a plain line in the log and must not print
// in its place.
TEST_F(OrderDocumentEngineTest, EmailModeWithoutTheMailLibraryFailsClearly) {
    AddOrder(1);
    AddLine(1, 10, "SKU", 0, 1);
    CStringArray lines;
    CWendleOrdersDlg& orders = Window("1", 1);
    vqtest::ChangeDocumentChoice(orders, [](COrderDocumentChoice& choice) {
        // With all document flags off, the mailing is all that the run could do.
        choice.bDocInvoice = choice.bDocPackingList = choice.bDocPurchaseOrder = choice.bDocReport = false;
    });
    {
        CLogFile::ScopedToMemory toMemory(g_Log, lines);
        orders.ProcessDocuments(7, CString(), CString(), -1);
    }
    bool said = false;
    for (int i = 0; i < lines.GetSize(); ++i)
        said = said || lines[i] == "E-mailing orders is not available. Run Failed.";
    EXPECT_TRUE(said);
    EXPECT_TRUE(jobs.empty());
}

// Records each mailing; the answer of the second call decides whether the run goes on.
class RecordingSender : public COrderEmailSender {
public:
    // Notes the order, the line filter and the template number as one text, so "1||4" is order 1,
    // no filter, template 4. The other arguments are not looked at.
    bool EmailOrder(CWendleOrdersDlg&, long orderSeq, const CString& lineFilter, int templateNumber, long,
                    CDBAccess&) override {
        calls.push_back(std::to_string(orderSeq) + "|" + lineFilter.GetString() + "|" +
                        std::to_string(templateNumber));
        // The call has been recorded by now, so a size of 2 means this is the second one. Every
        // other call succeeds.
        return calls.size() != 2 || secondSucceeds;
    }
    std::vector<std::string> calls;
    bool secondSucceeds = true;
};

TEST_F(OrderDocumentEngineTest, EmailModeMailsEachOrderOnceAndStopsAtAFailure) {
    for (long seq = 1; seq <= 3; ++seq) {
        AddOrder(seq);
        // Two lines to an order, to show that mails are counted by order and not by line.
        AddLine(seq, seq * 10, "SKU-A", 0, 1);
        AddLine(seq, seq * 10 + 1, "SKU-B", 0, 1);
    }
    RecordingSender sender;
    // The sender is a local object and the engine is given its address, so it must be taken out
    // again before the test ends.
    SetOrderEmailSender(&sender);
    CWendleOrdersDlg& orders = Window("1,2,3", 3);
    vqtest::ChangeDocumentChoice(orders, [](COrderDocumentChoice& choice) {
        choice.bDocInvoice = choice.bDocPackingList = choice.bDocPurchaseOrder = choice.bDocReport = false;
        choice.nEmailTemplate = 4;
    });
    orders.ProcessDocuments(7, CString(), CString(), -1);
    // The last argument of the run was -1, so the template number 4 comes from the document
    // choice.
    EXPECT_EQ(sender.calls, (std::vector<std::string>{"1||4", "2||4", "3||4"}));

    sender.calls.clear();
    sender.secondSucceeds = false;
    // A template number given with the call is used in place of the chosen 4. The second mail
    // fails, and order 3 is not tried.
    orders.ProcessDocuments(7, CString(), CString(), 2);
    EXPECT_EQ(sender.calls, (std::vector<std::string>{"1||2", "2||2"}));
    SetOrderEmailSender(nullptr);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(Text(Order(1, "nInvoiceStatus")), "0");
}

// The import's order-processing steps in their order on one orders object.
TEST_F(OrderDocumentEngineTest, HeadlessEntriesInImportOrderPrintThreeJobs) {
    // Uses one orders object for all the steps, as settings or state left over from one step could
    // spoil the next.
    Template("Invoice.html", kInvoiceTemplate);
    Template("Packing.html", "<p>Packing [%ORD_NUM%]: [%ITEM_SKU1%] [%ITEM_SKU2%]</p>");
    for (long seq = 1; seq <= 3; ++seq) {
        AddOrder(seq);
        AddLine(seq, seq * 10, "SKU-A", 0, 1);
        AddLine(seq, seq * 10 + 1, "SKU-B", 0, 0);
    }
    // The picking list comes from the default report templates.
    for (const char* name :
         {"PickingListHeader.html", "PickingListProduct.html", "PickingListProductHeader.html",
          "PickingListProductDetail.html", "PickingListOrderHeader.html", "PickingListOrderDetail.html",
          "PickingListFooter.html"})
        std::filesystem::copy_file(kDefaultTemplates + name, ProgramFolder() + "/Templates/" + name);
    // The setting asks for a preview. An unattended step has to print all the same, which the
    // number of jobs shows, and the setting is found turned off afterwards.
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "\\PickingList", "PrintPreview", true);
    CWendleOrdersDlg& orders = Window("1,2,3", 3);
    // The steps must keep quiet by themselves and leave this flag as they found it, which is
    // checked after the last one.
    orders.SetSilent(false);
    orders.AutoFormatAddresses();
    orders.AutoMarkPaid(true);
    orders.AutoSetColour(255);
    orders.AutoMarkShipped(true);
    orders.AutoPrintPickingList();
    orders.AutoPrintPackingLists();
    orders.AutoPrintInvoices();

    // The jobs come in the order of the calls: picking list, packing lists, invoices. The steps
    // before them change orders but print nothing.
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_GE(jobs[0].html.Find("<h2>Picking list</h2>"), 0);
    // SKU-B was not shipped when its lines were added and still has to be on the picking list.
    EXPECT_GE(jobs[0].html.Find("SKU-B"), 0);
    EXPECT_EQ(Count(jobs[1].html.GetString(), "<p>Packing S-"), 3);
    EXPECT_EQ(Count(jobs[2].html.GetString(), "<p>Invoice S-"), 3);
    EXPECT_FALSE(CRegistryKey().ReadBool(RegKeyOrderProcessing, "\\PickingList", "PrintPreview", true));
    for (long seq = 1; seq <= 3; ++seq) {
        EXPECT_EQ(Text(Order(seq, "nInvoiceStatus")), "1") << seq;
        EXPECT_EQ(Text(Order(seq, "nPackingListStatus")), "1") << seq;
        EXPECT_FALSE(Order(seq, "sOrderChangeDate").IsEmpty()) << seq;
    }
    EXPECT_EQ(Text(Value("SELECT COUNT(*) FROM TOrder WHERE nPaymentStatus = 10 AND nShippedStatus = 1")),
              "3");
    EXPECT_FALSE(orders.IsSilent());
    EXPECT_TRUE(boxes.Shown().empty());

    // With zero-shipped lines left out and nothing shipped, the picking list finds nothing to print.
    jobs.clear();
    Exec("UPDATE TOrderLine SET nShipped = 0");
    vqtest::ChangeDocumentOptions(
        orders, [](COrderDocumentOptions& documents) { documents.bDisplayZeroShippedItems = false; });
    orders.AutoPrintPickingList();
    EXPECT_TRUE(jobs.empty());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "No orders have been found to print");
}

// The memo is the shop's own record (the buyer's private notes from eBay among it): our invoices
// give the customer's own delivery instructions under "Notes:" and never the memo.
TEST_F(OrderDocumentEngineTest, OurInvoicesNoteTheCustomersInstructionsNeverTheMemo) {
    CopyOurTemplates();
    ShopOrder();
    // Fills both texts, so a template that took the wrong one is found out by the memo's words.
    Exec("UPDATE TOrder SET mNotes = 'Slow payer - chase', sShippingInstructions = 'Leave with No. 12' "
         "WHERE nOrderSeq = 1");
    CWendleOrdersDlg& orders = Window("1", 1);
    for (const OurTemplate& t : kOurTemplates) {
        if (t.kind != DocumentKindInvoice || IsLabelTemplate(t))
            continue;
        SCOPED_TRACE(t.file);
        const std::string html = PrintOurTemplate(orders, t);
        EXPECT_NE(html.find("<b>Notes:</b> <span>Leave with No. 12</span>"), std::string::npos) << html;
        EXPECT_EQ(html.find("Slow payer"), std::string::npos);
    }
}

// Our document templates filled for an order, with the seller's details and without: valid HTML
// (html5lib's parse errors are what a validator's parser reports), no key or block left over, and
// the ink-saver colour on the heading band, never on the page.
TEST_F(OrderDocumentEngineTest, OurDocumentTemplatesFillToValidHtml) {
    // Fills each of the nine templates twice and gathers the results, so that a single run of the
    // HTML check at the end covers all 18 files.
    CopyOurTemplates();
    ShopOrder();
    // The text macros a site gets when the program first loads its options: the label pictures
    // among them, still the blank image.
    CMacroOptionValues().LoadMacros();
    std::vector<std::string> files;
    for (const bool company : {true, false}) {
        // The company row is changed before the window is made, so each pass starts from an object
        // that has not seen the other state.
        Company(company);
        CWendleOrdersDlg& orders = Window("1", 1);
        for (const OurTemplate& t : kOurTemplates) {
            const std::string name = std::string(company ? "company-" : "no-company-") + t.file;
            SCOPED_TRACE(name);
            const std::string html = PrintOurTemplate(orders, t);
            // Stops here when nothing was printed, as the searches for leftovers would all pass on
            // an empty text.
            ASSERT_FALSE(html.empty());
            // The first two are the ends of any macro; the others are marks in the templates that
            // the engine works by. One that is left would be printed for the customer to see.
            for (const char* left : {"[%", "%]", "#!#", "#=#", "#NX#"})
                EXPECT_EQ(html.find(left), std::string::npos) << left << "\n" << html;
            EXPECT_FALSE(std::regex_search(html, std::regex("<body[^>]*bgcolor")));
            if (!IsLabelTemplate(t)) {
                EXPECT_NE(html.find("<table class=\"band\" bgcolor=\"#000000\">"), std::string::npos) << html;
            }
            // Must hold in both directions: the text is there without the seller's details and
            // absent with them.
            EXPECT_EQ(html.find(kCompanyUnset) != std::string::npos, !company) << html;
            EXPECT_EQ(html.find("Wendle & Co") != std::string::npos, company);
            // The golden files are kept for the form with details. The name is the template's
            // without its ending, so InvoiceStandard.html is compared with ours_InvoiceStandard.
            if (company)
                ExpectGolden("ours_" + std::string(t.file).substr(0, std::string(t.file).find('.')),
                             ReplaceAll(html, Temp(), "@SANDBOX@"));
            // The file name has the company state in front, so the two forms do not overwrite each
            // other and a parse error names the form it came from.
            files.push_back(Path(name));
            vqtest::WriteWholeFile(files.back(), html);
        }
    }
    EXPECT_EQ(HtmlErrors(files), "");

    // Ink saving takes the band's colour away and leaves the page as it was.
    CWendleOrdersDlg& orders = Window("1", 1);
    vqtest::ChangeDocumentOptions(
        orders, [](COrderDocumentOptions& documents) { documents.InvoiceOptions.m_bInkSaveMode = true; });
    const std::string saved = PrintOurTemplate(orders, kOurTemplates[0]);
    // The attribute is cut out and the space before it stays, hence the space before the closing
    // bracket.
    EXPECT_NE(saved.find("<table class=\"band\" >"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("bgcolor="), std::string::npos);
}

// Our report templates put together by the reports, in each of their forms. Two currencies, so that
// the totals at the end come once for each.
TEST_F(OrderDocumentEngineTest, OurReportTemplatesPutTogetherAreValidHtml) {
    // Prints every report in its different forms from the program's own templates and checks the
    // finished pages together at the end, since a report is put together from several template
    // files and each alone is not a whole page.
    CopyOurTemplates();
    for (long seq = 1; seq <= 2; ++seq) {
        AddOrder(seq);
        AddLine(seq, seq * 10, "SKU-A", 500, 1);
        AddLine(seq, seq * 10 + 1, seq == 1 ? "SKU-B" : "SKU-C", 501, 1);
    }
    // The first order keeps GBP, so the reports have to deal with two currencies. The platform row
    // of product 501 is changed below for the stock reports.
    Exec("UPDATE TOrder SET sCurrency = '$' WHERE nOrderSeq = 2");
    AddProduct(500, "ACME");
    AddProduct(501, nullptr);
    // Applies to both products and puts a stock of 2 under a reorder level of 5, which gives the
    // reorder report something to list.
    Exec("UPDATE TProductMain SET bUseStockControl = 1, nCurrentStock = 2, nReorderStockLvl = 5");
    Exec("UPDATE TProductMinor SET sCurrency = '$' WHERE nID = 501");
    CWendleOrdersDlg& orders = Window("1,2", 2);
    vqtest::ChangeDocumentChoice(orders, [](COrderDocumentChoice& choice) { choice.bDocReport = true; });
    std::vector<std::string> files;
    // Takes the newest job as the report just run, after making sure that exactly one was added.
    // The assertion leaves this lambda and not the test, so the reports that follow are still run.
    auto keep = [&](const std::string& name, size_t jobsBefore) {
        ASSERT_EQ(jobs.size(), jobsBefore + 1) << name;
        files.push_back(Path(name + ".html"));
        vqtest::WriteWholeFile(files.back(), jobs.back().html.str());
    };
    struct Case {
        const char* name;
        int mode;
        bool includeOrders;
        bool compact;
    };
    for (const Case& c : std::vector<Case>{{"picking", COrderReport::kPickingList, false, false},
                                           {"picking-orders", COrderReport::kPickingList, true, false},
                                           {"picking-compact", COrderReport::kPickingList, false, true},
                                           {"sales", COrderReport::kSalesReport, false, false},
                                           {"sales-orders", COrderReport::kSalesReport, true, false},
                                           {"profit", COrderReport::kProfitReport, false, false},
                                           {"profit-orders", COrderReport::kProfitReport, true, false}}) {
        vqtest::ChangeReportContents(orders, [&](CReportContentOptions& contents) {
            // The three switches are set together, so that a case needs one flag whichever report
            // it runs.
            contents.bPickingIncludeOrders = contents.bSalesIncludeOrders = contents.bProfitIncludeOrders =
                c.includeOrders;
            contents.bPickingCompact = c.compact;
        });
        const size_t before = jobs.size();
        orders.ProcessDocuments(c.mode, "[TOrder].[nOrderSeq] IN (1,2)", "1,2", -1);
        keep(c.name, before);
    }
    // The stock reports are started by menu commands and are about products, so they are given no
    // orders.
    for (const auto& [name, command] : std::vector<std::pair<std::string, unsigned>>{
             {"stock", ID_STOCK_REPORT_PRINT},
             {"out-of-stock", ID_OUT_OF_STOCK_REPORT_PRINT},
             {"reorder", ID_REORDER_REPORT_PRINT},
             {"stock-valuation", ID_STOCK_VALUATION_REPORT_PRINT}}) {
        const size_t before = jobs.size();
        RunStockReportCommand(orders, command);
        keep(name, before);
    }
    EXPECT_EQ(HtmlErrors(files), "");
    EXPECT_TRUE(boxes.Shown().empty());
}

// Without a window the run log gets the first order's line, every tenth and the last, counted in
// orders however many rows the step reads: a picking list and purchase orders per supplier read
// one for each line.
TEST_F(OrderDocumentEngineTest, ProgressLinesCountOrdersAndTheRunLogGetsEveryTenth) {
    // Runs four steps that read their orders in different ways and expects the same kind of
    // progress lines from each.
    Template("Invoice.html", kInvoiceTemplate);
    Template("Purchase.html", "<p>PO [%ORD_NUM%]</p>");
    for (const char* name :
         {"PickingListHeader.html", "PickingListProduct.html", "PickingListProductHeader.html",
          "PickingListProductDetail.html", "PickingListOrderHeader.html", "PickingListOrderDetail.html",
          "PickingListFooter.html"})
        std::filesystem::copy_file(kDefaultTemplates + name, ProgramFolder() + "/Templates/" + name);
    AddProduct(500, "Acme");
    AddProduct(501, "Bolt");
    AddProduct(502, "Cogs");
    constexpr long kOrders = 23;
    CString ids;
    for (long seq = 1; seq <= kOrders; ++seq) {
        AddOrder(seq);
        // Each order has a line for each of three suppliers, so 23 orders have 69 lines. A count
        // of rows would go far past the total of 23.
        for (long line = 0; line < 3; ++line)
            AddLine(seq, seq * 10 + line, "SKU", 500 + line, 1);
        ids += (seq > 1 ? "," : "") + FormatLongText(seq);
    }
    struct Case {
        const char* what;
        std::function<void(CWendleOrdersDlg&)> step;
        // The number of orders the step is told of, which is the second figure in the lines. It
        // need not be the number that is found.
        long total;
        std::vector<std::string> lines;
    };
    // Order 1 has a line as the first, 10 and 20 as the tenths, and 23 as the last although it is
    // not a tenth.
    const std::vector<std::string> everyTenth = {"Processing 1 of 23", "Processing 10 of 23",
                                                 "Processing 20 of 23", "Processing 23 of 23"};
    const std::vector<Case> cases = {
        {"picking list", [](CWendleOrdersDlg& orders) { orders.AutoPrintPickingList(); }, kOrders,
         everyTenth},
        {"invoices", [](CWendleOrdersDlg& orders) { orders.AutoPrintInvoices(); }, kOrders, everyTenth},
        {"purchase orders per supplier",
         [](CWendleOrdersDlg& orders) {
             vqtest::ChangeDocumentOptions(orders, [](COrderDocumentOptions& documents) {
                 documents.PurchaseOrderOptions.m_bUseSuppliers = true;
             });
             vqtest::ChangeDocumentChoice(orders, [](COrderDocumentChoice& choice) {
                 choice.bDocPurchaseOrder = true;
                 choice.bDocInvoice = choice.bDocPackingList = choice.bDocReport = false;
             });
             orders.SetSilent(true);
             orders.ProcessDocuments(1, CString(), CString(), -1);
         },
         kOrders, everyTenth},
        // Fewer orders found than the step was told of: the last one found still has its line.
        {"fewer found than given",
         [](CWendleOrdersDlg& orders) { orders.AutoPrintInvoices(); },
         kOrders + 2,
         {"Processing 1 of 25", "Processing 10 of 25", "Processing 20 of 25", "Processing 23 of 25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the invoices unprinted again, as several cases print the same ones.
        Exec("UPDATE TOrder SET nInvoiceStatus = 0");
        CWendleOrdersDlg& orders = Window(ids, c.total);
        CStringArray memory;
        {
            // Catches the log of this step alone; the lines are read after the block has ended.
            CLogFile::ScopedToMemory toMemory(g_Log, memory);
            c.step(orders);
        }
        std::vector<std::string> progress;
        for (int i = 0; i < memory.GetSize(); ++i) {
            std::string line = memory[i].GetString();
            // Takes off the indentation of a log line. For a line of spaces the search finds
            // nothing and the whole text is erased, which the test below then passes over.
            line.erase(0, line.find_first_not_of(' '));
            // Searching backwards from position 0 can match at the start alone, so this asks
            // whether the line begins with the word.
            if (line.rfind("Processing ", 0) == 0)
                progress.push_back(line);
        }
        EXPECT_EQ(progress, c.lines);
    }
    // Guards against steps that count their orders and print nothing.
    EXPECT_FALSE(jobs.empty());
}

// Names are taken by creating the file, so a taken name is never shared; the number runs on.
TEST_F(OrderDocumentEngineTest, BatchFileNamesSkipTakenNamesAndReuseTheOldestWhenAllAreTaken) {
    // The folder is new, so the files written here are the only ones in the way.
    const std::string folder = ProgramFolder() + "/";
    vqtest::WriteWholeFile(folder + "_dwdBatchPrint0.html", "old");
    vqtest::WriteWholeFile(folder + "_dwdBatchPrint2.html", "old");
    // Number 0 is taken, so 1 comes first. The next call steps over 2 and gives 3.
    EXPECT_EQ(FileName(GetBatchFileName()), "_dwdBatchPrint1.html");
    EXPECT_EQ(FileName(GetBatchFileName()), "_dwdBatchPrint3.html");
    // A name is taken by creating an empty file, and such a file does not count as having a
    // document. The file written with a text does.
    EXPECT_FALSE(BatchFileHasDocument(GetProgramPath("_dwdBatchPrint3.html")));
    EXPECT_TRUE(BatchFileHasDocument(GetProgramPath("_dwdBatchPrint2.html")));

    vqtest::WriteWholeFile(folder + "_dwdBatchPrint3001.html", "taken");
    // The serial goes in and comes out. It starts at 1, finds 3001 taken, moves to 3002 and is
    // left at 2, the number that was used.
    long serial = 1;
    EXPECT_EQ(FileName(NextFollowOnBatchFileName(GetProgramPath("_dwdBatchPrint3.html"), serial)),
              "_dwdBatchPrint3002.html");
    EXPECT_EQ(serial, 2);

    // Every name taken: the least recently written file is emptied and used again.
    for (long n = 4; n <= kMaxBatchFileNumber; ++n) {
        const std::string name = folder + "_dwdBatchPrint" + std::to_string(n) + ".html";
        ::close(::open(name.c_str(), O_WRONLY | O_CREAT, 0666));
    }
    const std::string oldest = folder + "_dwdBatchPrint17.html";
    vqtest::WriteWholeFile(oldest, "oldest");
    // Sets both the access and the write time to 1000 seconds after the start of 1970, older than
    // any file made by this test. Number 17 lies in the middle, so it can be picked for its age
    // but not for its place.
    struct timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, oldest.c_str(), times, 0), 0);
    EXPECT_EQ(FileName(GetBatchFileName()), "_dwdBatchPrint17.html");
    // The old text must be gone, or the next run would add its documents behind it.
    EXPECT_EQ(vqtest::ReadWholeFile(oldest), "");
}

// The same runs through a real renderer into the print-to-folder folder, read back as text.
class OrderDocumentPrintingTest : public OrderDocumentEngineTest {
protected:
    // Goes on from the engine's set-up and takes its hook out again, so jobs reach the renderer
    // and are kept as PDFs in the "printed" folder. `jobs` stays empty in these tests. Orders 1 to
    // 6 are there from the start; tests say which of them are processed.
    void SetUp() override {
        OrderDocumentEngineTest::SetUp();
        SetHtmlPrintHook(HtmlPrintHook());
        std::filesystem::create_directories(Path("tmp"));
        // Temporary files of the renderer go into the sandbox too.
        env.Set("TMPDIR", Path("tmp"));
        CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                                   Path("printed").c_str());
        std::filesystem::copy(kDefaultTemplates, ProgramFolder() + "/Templates",
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive);
        for (long seq = 1; seq <= 6; ++seq) {
            AddOrder(seq);
            AddLine(seq, seq * 10, "SKU-A", 0, 1);
        }
    }

    // The text of a printed PDF; with `layout` in lines as they stand on the page, so that texts side
    // by side share a line.
    std::string PdfText(const std::string& name, bool layout = false) {
        // The "-" at the end sends the text to standard output, where RunProgram picks it up.
        std::vector<std::string> args = {"pdftotext", "-enc", "UTF-8", Path("printed") + "/" + name, "-"};
        // The option has to stand right behind the program's name, before the input file.
        if (layout)
            args.insert(args.begin() + 1, "-layout");
        vqtest::ProgramResult result = vqtest::RunProgram(args);
        EXPECT_EQ(result.exitCode, 0) << name << " " << result.output;
        return result.output;
    }
    ::testing::AssertionResult Light(const std::string& name) {
        // Used on each kind of page to catch one that comes out mostly dark, which a search of its
        // text would not notice.
        return vqtest::PagesMostlyLight(Path("printed") + "/" + name);
    }

    vqtest::ScopedEnv env;
};

TEST_F(OrderDocumentPrintingTest, ImportStepsPrintPickingListPackingListsAndInvoicesWithOneRendererStart) {
    CWendleOrdersDlg& orders = Window("1,2,3", 3);
    vqtest::ChangeDocumentOptions(orders, [](COrderDocumentOptions& documents) {
        for (CReportPageSettings* page : {&documents.InvoiceOptions, &documents.PackingListOptions}) {
            // Window has set templates that this test does not write, so the pages go back to
            // their default ones.
            page->m_strTemplate = page->m_strDefaultTemplate;
            page->m_strPrinter.Empty();
        }
    });
    const long startsBefore = GetRendererStartCount();
    orders.AutoPrintPickingList();
    orders.AutoPrintPackingLists();
    orders.AutoPrintInvoices();
    // The renderer is started for the first step and kept for the other two. The count runs on
    // through the process, so the difference is what matters.
    EXPECT_EQ(GetRendererStartCount() - startsBefore, 1);

    // Each kept under what it holds and the run's time.
    const char* const picking = "Picking List 2024-03-06 09-30-00.pdf";
    const char* const packing = "Packing Lists 2024-03-06 09-30-00.pdf";
    const char* const invoices = "Invoices 2024-03-06 09-30-00.pdf";
    EXPECT_NE(PdfText(picking).find("SKU-A"), std::string::npos);
    for (const char* pdf : {picking, packing, invoices})
        EXPECT_TRUE(Light(pdf));
    for (const char* pdf : {packing, invoices}) {
        const std::string text = PdfText(pdf);
        for (const char* order : {"S-1", "S-2", "S-3"})
            EXPECT_NE(text.find(order), std::string::npos) << pdf << " " << order << "\n" << text;
        // Order 4 is in the database but not in the list given to Window.
        EXPECT_EQ(text.find("S-4"), std::string::npos) << pdf;
    }
    for (long seq = 1; seq <= 3; ++seq) {
        EXPECT_EQ(Text(Order(seq, "nInvoiceStatus")), "1") << seq;
        EXPECT_EQ(Text(Order(seq, "nPackingListStatus")), "1") << seq;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderDocumentPrintingTest, LabelSheetsPrintedOneJobEachThroughOneRenderer) {
    CString text;
    // With #PT# each sheet is a job, so six orders give two jobs and two files.
    text.Format(kLabelTemplate, "#PT#");
    Template("Invoice.html", text.GetString());
    const long startsBefore = GetRendererStartCount();
    Window("1,2,3,4,5,6", 6).PrintInvoices();
    EXPECT_EQ(GetRendererStartCount() - startsBefore, 1);

    // The second job of the run is kept beside the first, with a number.
    const std::string first = PdfText("Invoices 2024-03-06 09-30-00.pdf");
    const std::string second = PdfText("Invoices 2024-03-06 09-30-00-2.pdf");
    for (const char* order : {"S-1", "S-2", "S-3", "S-4"}) {
        EXPECT_NE(first.find(order), std::string::npos) << order << "\n" << first;
        EXPECT_EQ(second.find(order), std::string::npos) << order;
    }
    for (const char* order : {"S-5", "S-6"})
        EXPECT_NE(second.find(order), std::string::npos) << order << "\n" << second;
    // York is the town of the delivery address, so the label has its address and not just the
    // order's number.
    EXPECT_NE(second.find("York"), std::string::npos);
    EXPECT_TRUE(Light("Invoices 2024-03-06 09-30-00.pdf"));
    EXPECT_TRUE(Light("Invoices 2024-03-06 09-30-00-2.pdf"));
    EXPECT_TRUE(boxes.Shown().empty());

    // A second run in the same second keeps its PDFs beside the first run's, which stay as they were.
    const auto firstSize = std::filesystem::file_size(Path("printed") + "/Invoices 2024-03-06 09-30-00.pdf");
    Exec("UPDATE TOrder SET nInvoiceStatus = 0");
    // Two orders need one sheet. The names without a number and with -2 are taken, so this one
    // becomes -3, and there must be no -4.
    Window("1,2", 2).PrintInvoices();
    EXPECT_NE(PdfText("Invoices 2024-03-06 09-30-00-3.pdf").find("S-2"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(Path("printed") + "/Invoices 2024-03-06 09-30-00.pdf"), firstSize);
    EXPECT_FALSE(std::filesystem::exists(Path("printed") + "/Invoices 2024-03-06 09-30-00-4.pdf"));
}

// Two refunds of order 2002, made as the order list makes them, each printed alone from our invoice
// template: each page lists its own refund's line only, with totals that agree. The second is
// then given the first's numbers, as refunds made before they were numbered apart have them: the
// documents still go by the order, not by its number.
TEST_F(OrderDocumentPrintingTest, EachRefundPrintsItsOwnLineWhateverNumberItShares) {
    ShopOrder();
    Exec("UPDATE TOrder SET sSalesNum = '2002' WHERE nOrderSeq = 1");
    CNativeRefunds refunds;
    // The second argument is the amount: 10 for the first refund and 20 for the second. Two
    // different amounts let the printed page show which refund it belongs to.
    const long first = refunds.CreateRefundOrder(1, 10, "Refund", "REFUND", "R", false);
    const long second = refunds.CreateRefundOrder(1, 20, "Refund", "REFUND", "R", false);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    Exec("UPDATE TOrder SET nOrderType = 1 WHERE nOrderSeq IN (" + FormatLongText(first) + ", " +
         FormatLongText(second) + ")");
    EXPECT_EQ(Order(first, "sSalesNum || ' ' || sInvoiceNumber"), "R2002 RINV-0042");
    // The first refund takes the order's numbers with an R in front. The second would have the
    // same ones, so "-2" is added to both the sales number and the invoice number.
    EXPECT_EQ(Order(second, "sSalesNum || ' ' || sInvoiceNumber"), "R2002-2 RINV-0042-2");

    struct Case {
        const char* what;
        const char* before; // SQL run first, or null
        long order;
        const char* number;
        const char* amount;
        const char* other;
    };
    // The last case changes the table and does not put it back, so it has to stay last. It gives
    // the second refund the numbers of the first and marks it deleted, and the first must still
    // print its own 10.00 and nothing else.
    const Case cases[] = {
        {"the first", nullptr, first, "R2002", "10.00", "20.00"},
        {"the second", nullptr, second, "R2002-2", "20.00", "10.00"},
        {"the first, the second sharing its numbers and deleted",
         "UPDATE TOrder SET sSalesNum = 'R2002', sInvoiceNumber = 'RINV-0042', nState = 1 WHERE nOrderType = "
         "1 "
         "AND sSalesNum = 'R2002-2'",
         first, "R2002", "10.00", "20.00"},
    };
    int printed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            Exec(c.before);
        CWendleOrdersDlg& orders = Window(FormatLongText(c.order).GetString(), 1);
        vqtest::ChangeDocumentOptions(orders, [](COrderDocumentOptions& documents) {
            documents.InvoiceOptions.m_strTemplate = documents.InvoiceOptions.m_strDefaultTemplate;
            documents.InvoiceOptions.m_strPrinter.Empty();
        });
        orders.PrintInvoices();
        // The runs share one second, so their files are told apart by number. The counter is 0 at
        // first and gives no suffix; it is 1 at the second file and, already raised to 2, gives
        // "-2", and then "-3".
        const std::string pdf = "Invoices 2024-03-06 09-30-00" +
                                (printed++ ? "-" + std::to_string(printed) : std::string()) + ".pdf";
        const std::string text = PdfText(pdf, true);
        EXPECT_NE(text.find(c.number), std::string::npos) << text;
        EXPECT_EQ(Count(text, "Refund [INV-0042]"), 1) << "one line\n" << text;
        // Looks for the amount with its sign and pound, as the figures alone could occur elsewhere
        // on the page.
        EXPECT_EQ(text.find(std::string("-\xC2\xA3") + c.other), std::string::npos)
            << "the other refund's amount\n"
            << text;
        // Each word must begin a line or follow a space, so "Total" is not satisfied by the end of
        // "SubTotal". The amount must be negative, with the minus before the pound sign.
        for (const char* total : {"Total Sales", "SubTotal", "Total"})
            EXPECT_TRUE(
                std::regex_search(text, std::regex(std::string("(^|\\s)") + total + " +-\xC2\xA3" + c.amount)))
                << total << "\n"
                << text;
        EXPECT_TRUE(Light(pdf));
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// The profit report from our templates, with the orders included or not: one row of column
// headings, above the product rows.
TEST_F(OrderDocumentPrintingTest, TheProfitReportsProductRowsStandUnderOneRowOfHeadings) {
    CWendleOrdersDlg& orders = Window("1,2,3", 3);
    vqtest::ChangeDocumentChoice(orders, [](COrderDocumentChoice& choice) { choice.bDocReport = true; });
    // The text is read with its layout, where columns are filled out with spaces, so any number of
    // them may stand between two headings.
    const std::regex headings("SKU +Item +Qty +Sales +Costs +Profit");
    for (const bool includeOrders : {false, true}) {
        SCOPED_TRACE(includeOrders ? "with orders" : "without orders");
        vqtest::ChangeReportContents(
            orders, [&](CReportContentOptions& contents) { contents.bProfitIncludeOrders = includeOrders; });
        orders.ProcessDocuments(COrderReport::kProfitReport, "[TOrder].[nOrderSeq] IN (1,2,3)", "1,2,3", -1);
        // The second report of the same second gets "-2" behind its name.
        const std::string text = PdfText(
            std::string("Profit Report 2024-03-06 09-30-00") + (includeOrders ? "-2" : "") + ".pdf", true);
        const auto found =
            std::distance(std::sregex_iterator(text.begin(), text.end(), headings), std::sregex_iterator());
        EXPECT_EQ(found, 1) << text;
        std::smatch first;
        ASSERT_TRUE(std::regex_search(text, first, headings)) << text;
        EXPECT_LT(static_cast<size_t>(first.position(0)), text.find("SKU-A")) << text;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// A product sold on two platforms, as a person gets its papers from our templates: its line once
// on the supplier's purchase order and on the picking list sorted by bin, and its stock once in
// the stock report's list and totals.
TEST_F(OrderDocumentPrintingTest, AProductOnTwoPlatformsPrintsOnceOnThePurchaseOrderPickingListAndStock) {
    Company(true);
    ShopOrder();
    // AddProduct gave the product its first platform row, so it now has two.
    Exec("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, sTitle) VALUES "
         "(40, 500, 2, 'Mug on eBay')");
    // The stock of 6 at a cost of 2.50 is what the stock report must add up to 15.00. Counted once
    // for each platform it would be 12 pieces and 30.00.
    Exec("UPDATE TProductMain SET sBinLocation = 'B7', bUseStockControl = 1, nCurrentStock = 6, "
         "dCostPrice = 2.5 WHERE nID = 500");
    CWendleOrdersDlg& orders = Window("1", 1);
    vqtest::ChangeDocumentOptions(orders, [](COrderDocumentOptions& documents) {
        documents.PurchaseOrderOptions.m_bUseSuppliers = true;
        documents.PurchaseOrderOptions.m_strSupplierToUse = "1";
    });
    PrintOurTemplate(orders, kOurTemplates[2]);
    // The sorting is set in the registry before the picking list is printed. A bin is the
    // product's, so this form has to look at product rows and could double the line.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\PickingList", "ReportsSortBy", 1);
    orders.PrintPickingList();
    RunStockReportCommand(orders, ID_STOCK_REPORT_PRINT);

    const std::string purchase = PdfText("Purchase Orders 2024-03-06 09-30-00.pdf");
    EXPECT_EQ(Count(purchase, "MUG-1"), 1) << purchase;
    EXPECT_EQ(Count(purchase, "Acme Supplies"), 1) << purchase;
    const std::string picking = PdfText("Picking List 2024-03-06 09-30-00.pdf", true);
    EXPECT_EQ(Count(picking, "MUG-1"), 1) << picking;
    // The gift card has no product at all and must still be picked.
    EXPECT_EQ(Count(picking, "CARD"), 1) << picking;
    // In the valuation text below, the pound sign and the figures are separate literals because a
    // hex escape takes in all hex digits that follow it: joined, the 15 would be read as part of
    // the character.
    const std::string stock = PdfText("Stock Report 2024-03-06 09-30-00.pdf", true);
    EXPECT_EQ(Count(stock, "P500"), 1) << stock;
    // A product without a currency of its own is valued in the shop's.
    EXPECT_NE(stock.find("Items in stock: 6 \xC2\xB7 Valuation: \xC2\xA3" "15.00"), std::string::npos) << stock;
    for (const char* pdf : {"Purchase Orders 2024-03-06 09-30-00.pdf", "Picking List 2024-03-06 09-30-00.pdf",
                            "Stock Report 2024-03-06 09-30-00.pdf"})
        EXPECT_TRUE(Light(pdf)) << pdf;
    EXPECT_TRUE(boxes.Shown().empty());
}

// The four product reports from our templates, one after another through the window's renderer:
// each kept under its own name, with its own heading.
TEST_F(OrderDocumentPrintingTest, EachStockReportIsKeptUnderItsOwnName) {
    ShopOrder();
    // One set of figures that fits every report: a stock of 1 is at the out-of-stock level of 1
    // and below the reorder level of 2, so the product is listed in all four.
    Exec("UPDATE TProductMain SET bUseStockControl = 1, nCurrentStock = 1, nOutOfStockLvl = 1, "
         "nReorderStockLvl = 2, dCostPrice = 2.5");
    CWendleOrdersDlg& orders = Window("1", 1);
    const struct {
        unsigned command;
        const char* pdf;
        const char* heading;
    } reports[] = {
        {ID_STOCK_REPORT_PRINT, "Stock Report 2024-03-06 09-30-00.pdf", "Stock report"},
        {ID_OUT_OF_STOCK_REPORT_PRINT, "Out-of-Stock Report 2024-03-06 09-30-00.pdf", "Out of stock report"},
        {ID_REORDER_REPORT_PRINT, "Reorder Report 2024-03-06 09-30-00.pdf", "Reorder report"},
        {ID_STOCK_VALUATION_REPORT_PRINT, "Stock Valuation Report 2024-03-06 09-30-00.pdf",
         "Stock valuation report"},
    };
    const long startsBefore = GetRendererStartCount();
    for (const auto& report : reports)
        RunStockReportCommand(orders, report.command);
    // Four reports in a row share the renderer that the first one started.
    EXPECT_EQ(GetRendererStartCount() - startsBefore, 1);
    EXPECT_TRUE(boxes.Shown().empty());
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(Path("printed")))
        kept.push_back(entry.path().filename().string());
    // Four files mean that no report took the name of another and none was kept twice.
    EXPECT_EQ(kept.size(), 4u);
    for (const auto& report : reports) {
        const std::string text = PdfText(report.pdf);
        EXPECT_NE(text.find(report.heading), std::string::npos) << report.pdf << "\n" << text;
        EXPECT_NE(text.find("P500"), std::string::npos) << report.pdf << "\n" << text;
        EXPECT_TRUE(Light(report.pdf)) << report.pdf;
        // Not part of the check: when the variable is set, a copy is left in that folder to be
        // looked at.
        if (const char* keep = std::getenv("VQ_KEEP_DOCUMENTS"))
            std::filesystem::copy_file(Path("printed") + "/" + report.pdf,
                                       std::string(keep) + "/" + report.pdf,
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

// Our templates printed as a person gets them: white pages with the seller and the order; the
// two addresses side by side (on one line of the page's text); invoices with their number, VAT
// and the total, the pound sign before each amount; labels with the delivery address.
TEST_F(OrderDocumentPrintingTest, OurTemplatesPrintWhitePagesWithTheSellerAddressesVatAndTotal) {
    Company(true);
    ShopOrder();
    CWendleOrdersDlg& orders = Window("1", 1);
    const std::string invoiceTo = "Ann Buyer", deliverTo = "Bob <Receiver>", supplier = "Acme Supplies";
    struct Case {
        // Used as a pattern on text that keeps its layout, so it matches when both names stand on
        // one line in this order. Empty for the label sheets, which have one address.
        std::string sideBySide; // the two names that share a line, with space between
        std::vector<std::string> texts;
    };
    const std::string pound = "\xC2\xA3";
    // The total of 27.50 and the VAT of 4.00 are those of ShopOrder.
    const std::vector<std::string> invoice = {"INV-0042", "VAT", pound + "27.50", pound + "4.00"};
    // Runs in step with kOurTemplates, entry by entry. The assertion below catches a different
    // length but not a different order.
    const Case cases[] = {
        {invoiceTo + " +" + deliverTo, invoice},
        {deliverTo + " +" + invoiceTo, {"Royal Mail"}},
        {supplier + " +" + deliverTo, {"1 Works Lane"}},
        {deliverTo + " +" + invoiceTo, invoice},
        {deliverTo + " +" + invoiceTo, {"Royal Mail"}},
        {supplier + " +" + deliverTo, {"1 Works Lane"}},
        {"", {"INV-0042"}},
        {"", {"Royal Mail"}},
        {"", {"Royal Mail"}},
    };
    static_assert(std::size(cases) == std::size(kOurTemplates));
    for (size_t i = 0; i < std::size(kOurTemplates); ++i) {
        const OurTemplate& t = kOurTemplates[i];
        SCOPED_TRACE(t.file);
        PrintOurTemplate(orders, t);
        // Three runs of each kind in the same second: the later ones are numbered.
        const std::string kind = t.kind == DocumentKindInvoice       ? "Invoices"
                                 : t.kind == DocumentKindPackingList ? "Packing Lists"
                                                                     : "Purchase Orders";
        // The kinds come round every three templates, so the index divided by three says how often
        // this kind was printed before. Template 0 has no number, 3 gives "-2" and 8 gives "-3".
        const std::string pdf =
            kind + " 2024-03-06 09-30-00" + (i < 3 ? "" : "-" + std::to_string(i / 3 + 1)) + ".pdf";
        EXPECT_TRUE(Light(pdf));
        const std::string text = PdfText(pdf, true);
        // The receiver's angle brackets must be on the printed page, which they are only if they
        // were escaped in the HTML.
        for (const std::string& part : {std::string("Wendle & Co"), std::string("S-1"), deliverTo,
                                        std::string("9 High St"), std::string("YO1 1AA")})
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        if (!cases[i].sideBySide.empty()) {
            EXPECT_TRUE(std::regex_search(text, std::regex(cases[i].sideBySide))) << text;
            // The address boxes stand whole on the page: the right one's border as wide as the left's.
            int left = 0, right = 0;
            std::string problem;
            ASSERT_TRUE(vqtest::EdgeLineWidths(Path("printed") + "/" + pdf, 25, left, right, problem))
                << problem;
            EXPECT_GT(left, 0) << pdf;
            // One less than the left border is let through, for a line that falls differently on
            // the pixels.
            EXPECT_GE(right, left - 1) << pdf << ": the right border is cut by the page's edge";
        }
        for (const std::string& part : cases[i].texts)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        // Finds an amount such as 27.50 with the pound sign behind it, directly or after a space.
        EXPECT_FALSE(std::regex_search(text, std::regex("[0-9][.][0-9]{2} ?\xC2\xA3")))
            << "a sign after its amount\n"
            << text;
        EXPECT_EQ(text.find(kCompanyUnset), std::string::npos);
    }

    // Without the seller's details the documents say where to give them.
    Company(false);
    // Three invoice files have been printed above, without a number and with -2 and -3, so the
    // next one is -4.
    int next = 4;
    // One full-page invoice and one label invoice, as the notice has to fit into both forms.
    for (const OurTemplate& t : {kOurTemplates[0], kOurTemplates[6]}) {
        SCOPED_TRACE(t.file);
        PrintOurTemplate(orders, t);
        const std::string pdf = "Invoices 2024-03-06 09-30-00-" + std::to_string(next++) + ".pdf";
        EXPECT_TRUE(Light(pdf));
        const std::string text = PdfText(pdf);
        for (const char* part : {kCompanyUnset, "Options > Company Details"})
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }

    // Five orders on label sheets of four: two sheets, each a page.
    CWendleOrdersDlg& five = Window("1,2,3,4,5", 5);
    vqtest::ChangeDocumentOptions(five, [](COrderDocumentOptions& documents) {
        documents.InvoiceOptions.m_strTemplate = "Templates\\InvoiceTessal.html";
    });
    five.PrintInvoices();
    std::string problem;
    // `next` has been raised twice by the loop and is now 6.
    const std::string sheets = "Invoices 2024-03-06 09-30-00-" + std::to_string(next) + ".pdf";
    EXPECT_EQ(vqtest::LightShareOfPages(Path("printed") + "/" + sheets, problem).size(), 2u) << problem;
    EXPECT_TRUE(Light(sheets));
    EXPECT_TRUE(boxes.Shown().empty());
}

// The setup wizard's label step makes the postage impression and the logo and chooses label
// stationery; invoices and packing lists of five orders then print on two sheets of four labels,
// each order's label with both pictures, the three labels left over with neither.
TEST_F(OrderDocumentPrintingTest, LabelsCarryThePicturesTheWizardsLabelStepMade) {
    vqtest::UiApplication(); // the number is drawn onto the postage picture with the display's fonts
    // The seller's details are set, so the notice about missing ones does not take up room on the
    // labels.
    Company(true);
    // The pictures the postage impression is made from are taken from the built programs'
    // Templates folder and put where this site's program looks for them.
    for (const PPIPictureKind& kind : PPIPictureKinds())
        std::filesystem::copy_file(std::string(VQ_PROGRAMS_FOLDER "/Templates/") + kind.file,
                                   ProgramFolder() + "/Templates/" + kind.file);
    const std::string logo = Path("shop logo.png");
    // A plain picture is enough, as the test recognises pictures by their size and not by what
    // they show.
    QImage logoPicture(200, 100, QImage::Format_RGB32);
    logoPicture.fill(Qt::darkRed);
    ASSERT_TRUE(logoPicture.save(QString::fromStdString(logo), "PNG"));
    CWendleOrdersDlg& orders = Window("1,2,3,4,5", 5);

    // Uses the step without showing its window: settings are loaded, fields are filled as a person
    // would fill them, and everything is saved in one call.
    CInterior2 step(orders.SiteName());
    step.LoadSettings();
    step.m_nInvoiceStationery = step.m_nPackingListStationery = 2;
    step.m_bUsePPI = step.m_bUseLogo = TRUE;
    step.m_strPPINumber = "HQ12345";
    step.m_nPPIClass = 0;
    step.m_strLogoFile = logo.c_str();
    step.SaveSettingsAndPictures();
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;

    // The orders object was made before the step saved its choices and still has the old settings.
    // Without reloading it would print on the templates of Window.
    orders.ReloadOptionPages();
    orders.PrintInvoices();
    orders.PrintPackingLists();
    // Reads the sizes from the files the step has made, so the test need not know how the pictures
    // are scaled. An empty size would mean that a file is missing or cannot be read.
    const QSize ppi = QImage(GetProgramPath("PPIHQ123450.jpg").GetString()).size();
    const QSize made = QImage(GetProgramPath("Logo0.jpg").GetString()).size();
    ASSERT_FALSE(ppi.isEmpty());
    ASSERT_FALSE(made.isEmpty());
    for (const char* pdf : {"Invoices 2024-03-06 09-30-00.pdf", "Packing Lists 2024-03-06 09-30-00.pdf"}) {
        SCOPED_TRACE(pdf);
        // A copy to look at goes where VQ_KEEP_DOCUMENTS says.
        if (const char* keep = std::getenv("VQ_KEEP_DOCUMENTS"))
            std::filesystem::copy_file(Path("printed") + "/" + pdf, std::string(keep) + "/" + pdf,
                                       std::filesystem::copy_options::overwrite_existing);
        std::string problem;
        const std::vector<vqtest::PdfPicture> pictures =
            vqtest::PicturesOfPages(Path("printed") + "/" + pdf, problem);
        ASSERT_TRUE(problem.empty()) << problem;
        // Per page, how often each picture is drawn, and whatever else is.
        std::map<int, std::array<int, 3>> drawn;
        for (const vqtest::PdfPicture& p : pictures) {
            const QSize size(p.width, p.height);
            // Slot 0 counts the postage impression, 1 the logo and 2 anything else. A page met for
            // the first time starts with three zeros.
            ++drawn[p.page][size == ppi ? 0 : size == made ? 1 : 2];
        }
        // Five orders on sheets of four: the first page has four labels with both pictures, the
        // second has one. A picture drawn on one of the three empty labels would raise the second
        // page's counts.
        const std::map<int, std::array<int, 3>> expected = {{1, {4, 4, 0}}, {2, {1, 1, 0}}};
        EXPECT_EQ(drawn, expected) << "postage impression " << ppi.width() << "x" << ppi.height() << ", logo "
                                   << made.width() << "x" << made.height();
        EXPECT_EQ(vqtest::LightShareOfPages(Path("printed") + "/" + pdf, problem).size(), 2u) << problem;
        const std::string text = PdfText(pdf);
        // The first and the last order, one from each sheet.
        for (const char* order : {"S-1", "S-5"})
            EXPECT_NE(text.find(order), std::string::npos) << order << "\n" << text;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
