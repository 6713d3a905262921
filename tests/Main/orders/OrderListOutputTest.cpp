// What leaves the order list: the printed list (heading, table, footer) and the export file with
// its menu.
#include "Common/Orders/ListRowData.h"
#include "Common/Orders/ViewField.h"
#include "Main/orders/ListReportPrinter.h"
#include "Main/orders/OrderListExport.h"
#include "Platform/Print/RendererSession.h"
#include "support/FakeClock.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

CTime kOpAt() {
    return CTime(2026, 12, 15, 9, 5, 0);
}

TEST(ListReportPrinterTest, HeadingsAndFooter) {
    ListPrintFilter none;
    ListPrintFilter dateOnly;
    dateOnly.bFieldChosen = true;
    dateOnly.strField = "Order Date";
    dateOnly.strCriterion = "On or after";
    dateOnly.DateFrom = kOpAt();
    // Keeps the field, criterion and first date of dateOnly and adds the rest. In the heading each
    // time stands before its own date, and each part that has text is followed by a comma and a
    // blank, which is why the expected text ends in ", " before the closing quote.
    ListPrintFilter everything = dateOnly;
    everything.TimeFrom = kOpAt();
    everything.TimeTo = CTime(2026, 12, 16, 17, 45, 0);
    everything.DateTo = CTime(2026, 12, 16, 17, 45, 0);
    everything.Value = CString("S-1");
    // Set but empty: the expected heading goes straight from "S-1, " to "20, ", so an empty bound
    // leaves no stray comma.
    everything.NumberFrom = CString("");
    everything.NumberTo = CString("20");
    ListPrintFilter valueOnly;
    valueOnly.bFieldChosen = true;
    valueOnly.strField = "Sales No";
    valueOnly.strCriterion = "Containing";
    valueOnly.Value = CString("");
    const struct {
        const char* what;
        bool selected;
        // A reference, not a copy, so the filters must be declared before this table and outlive
        // the loop over it.
        const ListPrintFilter& filter;
        const char* heading;
    } cases[] = {
        {"no field chosen", true, none, "Selected Not Paid orders for Shop\n"},
        {"all rows", false, none, "Not Paid orders for Shop\n"},
        {"first date picker only", false, dateOnly,
         "Not Paid orders for Shop with a filter of \"Order Date On or after 15 Dec 2026, \"\n"},
        {"every part in its order", false, everything,
         "Not Paid orders for Shop with a filter of \"Order Date On or after 09:05, 15 Dec 2026, 17:45, "
         "16 Dec 2026, S-1, 20, \"\n"},
        {"an empty value adds no blank", false, valueOnly,
         "Not Paid orders for Shop with a filter of \"Sales No Containing\"\n"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CListReportPrinter::Heading(row.selected, "Not Paid", "Shop", row.filter), row.heading)
            << row.what;
    EXPECT_EQ(CListReportPrinter::Footer(kOpAt()), "Printed at 09:05 on 15 Dec 2026");
    // Filter type 3 gives kind 1 and 15 gives kind 2, while 1, 2 and 4 fall to 0. In the page test
    // below, columns of kind 1 and 2 get the cell class "n" and kind 0 gets none.
    const struct {
        long filterType;
        int kind;
    } kinds[] = {{3, 1}, {15, 2}, {1, 0}, {2, 0}, {4, 0}};
    for (const auto& row : kinds) {
        CViewField field(1, "F", 1, 100, "", row.filterType, 1, 1, 0, false, false, 100);
        EXPECT_EQ(CListReportPrinter::ColumnKind(field), row.kind) << row.filterType;
    }
}

// Three orders of a small list; the second ticked.
struct kOpList {
    kOpList() {
        const char* texts[][3] = {
            {"1", "Ann <Smith>", "10.50"}, {"2", "Bob \"Bobby\" Jones", "2"}, {"3", "Cy", ""}};
        for (auto& cells : texts) {
            // Each row is a heap object of its own, so the raw pointers collected below stay valid
            // while the vector of owners grows.
            rows.push_back(std::make_unique<CListRowData>());
            for (const char* cell : cells)
                rows.back()->m_arrTexts.Add(cell);
            pointers.push_back(rows.back().get());
        }
    }
    // Owns the rows. The pointers borrow them in the same order, and that position is what the
    // tick sets refer to.
    std::vector<std::unique_ptr<CListRowData>> rows;
    std::vector<const CListRowData*> pointers;
};

TEST(ListReportPrinterTest, PageEscapesTheCellsAndPrintsOnlyTheTickedWhenAsked) {
    kOpList list;
    CListReportPrinter printer;
    printer.m_strHeading = "Selected All orders for <Shop>\n";
    printer.m_bSelectedOnly = true;
    // Ticks are zero-based positions in m_Rows, not order numbers: 1 picks Bob, whose order number
    // is 2.
    printer.m_Ticked = {1};
    printer.m_Headers = {"Order No", "Name", "Total"};
    printer.m_ColumnKinds = {1, 0, 2};
    printer.m_Rows = list.pointers;
    printer.m_strFooter = "Printed at 09:05 on 15 Dec 2026";
    const CString html = printer.BuildHtml();
    // The heading's line feed must turn into an HTML break, while the angle brackets of the shop
    // name become character references.
    EXPECT_GE(html.Find("<h3>Selected All orders for &#60;Shop&gt;<br></h3>"), 0) << html.GetString();
    EXPECT_GE(html.Find("<td class=\"n\">2</td><td>Bob &#34;Bobby&#34; Jones</td><td class=\"n\">2</td>"), 0)
        << html.GetString();
    // Find gives -1 when there is no match, so a result below zero means that the unticked Ann is
    // absent.
    EXPECT_LT(html.Find("Ann"), 0);
    // m_Ticked still holds only 1, so Ann's return shows that this flag decides whether the ticks
    // count.
    printer.m_bSelectedOnly = false;
    EXPECT_GE(printer.BuildHtml().Find("Ann &#60;Smith&gt;"), 0);
}

class OrderListPrintTest : public vqtest::SandboxTest {};

TEST_F(OrderListPrintTest, PrintedListReadsBackWithHeadingAndTickedRows) {
    kOpList list;
    CListReportPrinter printer;
    printer.m_strHeading = CListReportPrinter::Heading(true, "Not Paid", "My Shop", ListPrintFilter());
    printer.m_bSelectedOnly = true;
    // Leaves a gap in the middle: a printer that took everything from the first tick to the last
    // would let Bob through.
    printer.m_Ticked = {0, 2};
    printer.m_Headers = {"Order No", "Name", "Total"};
    printer.m_ColumnKinds = {1, 0, 2};
    printer.m_Rows = list.pointers;
    printer.m_strFooter = CListReportPrinter::Footer(kOpAt());
    std::filesystem::create_directories(Path("printed"));
    CRendererSession session;
    CString problem;
    // kOpAt() has no seconds, so the "05-30" in the expected file name has to come from this clock
    // and not from the footer's time.
    vqtest::FakeClock clock(2026, 12, 15, 9, 5, 30);
    ASSERT_TRUE(printer.Print(session, "", Path("printed").c_str(), problem)) << problem.GetString();
    // Kept under what it holds and when it was printed.
    std::vector<std::string> pdfs;
    for (const auto& entry : std::filesystem::directory_iterator(Path("printed")))
        pdfs.push_back(entry.path().filename().string());
    // Comparing the whole list also rules out a second file in the folder, and stopping on a
    // mismatch keeps pdfs[0] from being read out of an empty vector.
    ASSERT_EQ(pdfs, std::vector<std::string>{"Order List 2026-12-15 09-05-30.pdf"});
    const vqtest::ProgramResult text =
        vqtest::RunProgram({"pdftotext", "-enc", "UTF-8", Path("printed") + "/" + pdfs[0], "-"});
    ASSERT_EQ(text.exitCode, 0) << text.output;
    for (const char* expected :
         {"Selected Not Paid orders for My Shop", "Ann <Smith>", "Cy", "Printed at 09:05 on 15 Dec 2026"})
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << " missing from:\n"
                                                                 << text.output;
    EXPECT_EQ(text.output.find("Bobby"), std::string::npos) << "an unticked row was printed";
    // On A4 like every other document, not the renderer's own Letter (612 x 792 pts).
    const vqtest::ProgramResult info = vqtest::RunProgram({"pdfinfo", Path("printed") + "/" + pdfs[0]});
    ASSERT_EQ(info.exitCode, 0) << info.output;
    // Chromium's A4, in its own units.
    const std::regex a4("Page size: +594\\.96 x 841\\.92 pts \\(A4\\)");
    // pdfinfo pads the gap after its label, hence "one or more blanks" in the pattern.
    EXPECT_TRUE(std::regex_search(info.output, a4)) << info.output;
}

// One view over four fields, with three orders behind it. Position ties them together: text i of a
// row belongs to field i, so a field added here calls for a text in each row. The export tests
// tick rows and change the settings of view record 0 before they call ExportOrders.
class OrderListExportTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        // The override replaces the base version for the test runner, so the base has to be called
        // here, before a test uses Path().
        SandboxTest::SetUp();
        const struct {
            long id;
            const char* name;
            bool noExport;
            bool total;
        } fields[] = {{1, "Order No", false, false},
                      {15, "Name", false, false},
                      {55, "Total", false, true},
                      {99, "Hidden", true, false}};
        for (const auto& f : fields) {
            owned.push_back(std::make_unique<CViewField>(f.id, f.name, 1, 100, "x", 1, 1, 1, 0, f.noExport,
                                                         f.total, 100));
            list.m_arrViewFields.push_back(owned.back().get());
        }
        // View 0 shows Order No, Name, Total and then the field kept out of exports.
        for (long i = 0; i < 4; ++i)
            owned[i]->m_nViewOrder[0] = i + 1;
        // Differs from the field's own "Name", so a heading line shows which of the two was used.
        owned[1]->m_strViewNames[0] = "Customer";
        list.m_nNumViews = 1;
        list.m_arrViewNames.Add("Orders");
        // The text for the field flagged noExport. Since the tests compare whole files, it would
        // show up as a difference if it were written.
        for (auto& row : data.rows)
            row->m_arrTexts.Add("secret");
        data.pointers.clear();
        for (auto& row : data.rows)
            data.pointers.push_back(row.get());
    }
    std::string Exported() { return vqtest::ReadWholeFile(Path("out.csv")); }

    CBaseWendleOrders list;
    std::vector<std::unique_ptr<CViewField>> owned;
    kOpList data;
};

// Golden files in tests/fixtures/orderlist; VQ_UPDATE_GOLDEN=1 rewrites them.
TEST_F(OrderListExportTest, TickedOrdersInTheViewsColumnsAndSettings) {
    // Bound by reference, so the changes made in the loop reach the list handed to ExportOrders,
    // which is asked for view 0.
    ViewRecord& record = list.m_ViewRecords[0];
    record.ExportFile = Path("out.csv").c_str();
    const struct {
        const char* golden;
        const char* separator;
        bool quotes;
        const char* quoteChar;
        bool headings;
        bool header;
        bool footer;
        bool totals;
    } cases[] = {
        {"export-plain.csv", ",", false, "", false, false, false, false},
        // An empty separator is a comma.
        {"export-headings.csv", "", false, "", true, false, false, false},
        // Quotes doubled inside; header and footer lines as written.
        {"export-quoted-totals.txt", "\t", true, "'", true, true, true, true},
    };
    // Ann and Cy. Bob's embedded quotes are exercised in the next test.
    list.m_setCheckedRows = {0, 2};
    for (const auto& row : cases) {
        // The record is shared by the cases, so every setting is written on each turn. Quotes or
        // totals left from one case would otherwise change the next file.
        record.Separator = row.separator;
        record.IncQuotes = row.quotes;
        record.QuoteChar = row.quoteChar;
        record.IncHeaders = row.headings;
        record.IncHeader = row.header;
        record.HeaderTxt = "Orders of the day";
        record.IncFooter = row.footer;
        record.FooterTxt = "End 'of' file";
        record.IncTots = row.totals;
        CString problem;
        // Success returns the path of the written file. An empty result stands for failure, with
        // the reason in problem.
        EXPECT_EQ(OrderListExport::ExportOrders(list, 0, data.pointers, problem), Path("out.csv").c_str())
            << row.golden << ": " << problem.GetString();
        const std::string golden = std::string(VQ_FIXTURES_FOLDER "/orderlist/") + row.golden;
        // The rewrite comes before the comparison, so in such a run the export is compared with
        // itself and the new golden file has to be read by eye.
        if (const char* update = std::getenv("VQ_UPDATE_GOLDEN"); update && std::string(update) == "1")
            vqtest::WriteWholeFile(golden, Exported());
        EXPECT_EQ(Exported(), vqtest::ReadWholeFile(golden)) << row.golden;
    }
}

// Makes three exports over the same existing file: nothing ticked, a write cut short, and a good
// one. The order matters, because the first two must leave the old text in place and the last
// replaces it.
TEST_F(OrderListExportTest, FailedOrEmptyExportLeavesTheOldFile) {
    vqtest::WriteWholeFile(Path("out.csv"), "old export\r\n");
    list.m_ViewRecords[0].ExportFile = Path("out.csv").c_str();
    CString problem;
    EXPECT_TRUE(OrderListExport::ExportOrders(list, 0, data.pointers, problem).IsEmpty());
    EXPECT_EQ(problem, OrderListExport::kSelectFirst);
    list.m_setCheckedRows = {0, 1, 2};

    // A write that fails half-way: the file size limit stops it after a few bytes.
    const pid_t child = fork();
    // The size limit holds for a whole process, so it is set in a child. Set in the parent, it
    // would break the good export further down and the later tests.
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored the write fails with an error instead, and the export gets the chance to report
        // it.
        signal(SIGXFSZ, SIG_IGN);
        // Eight bytes are less than the first record, "1,Ann <Smith>,10.50", which takes 21 with
        // its line end.
        rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        CString childProblem;
        // Status 0 means that the export reported its failure, 1 that it claimed success. _exit
        // skips the exit handlers and the flushing of buffers copied from the parent.
        _exit(OrderListExport::ExportOrders(list, 0, data.pointers, childProblem).IsEmpty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so a child ended by a signal fails here
    // too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the export did not report its failure";
    EXPECT_EQ(Exported(), "old export\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(Temp()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << "left behind: " << entry.path();

    EXPECT_FALSE(OrderListExport::ExportOrders(list, 0, data.pointers, problem).IsEmpty());
    // Only the name that holds quotes is quoted, with each inner quote doubled. Cy's empty total
    // leaves a trailing comma, and the hidden field's text is missing.
    EXPECT_EQ(Exported(), "1,Ann <Smith>,10.50\r\n2,\"Bob \"\"Bobby\"\" Jones\",2\r\n3,Cy,\r\n");
}

// Reads the export as a spreadsheet would: Python's csv module with the separator given, each
// record compared with the expected one (the order number, the value, "end").
const char kOpCsvReadBack[] = R"(import csv, sys
path, separator, values = sys.argv[1], sys.argv[2], sys.argv[3:]
with open(path, newline='', encoding='utf-8') as f:
    records = list(csv.reader(f, delimiter=separator))
expected = [[str(i + 1), value, 'end'] for i, value in enumerate(values)]
if records != expected:
    print('read back:', records)
    print('expected: ', expected)
    sys.exit(1)
)";

TEST_F(OrderListExportTest, ValuesHoldingTheSeparatorAQuoteOrALineBreakReadBackWhole) {
    const std::vector<std::string> values = {
        "plain",      "two\r\nlines", "lone\nfeed", "lone\rreturn", "a,b",      "a\tb",
        "say \"hi\"", "\"",           "",           " spaced ",     "x,\r\n\"", "Ann <Smith>",
    };
    // Each row: order number, value, "end" and the field kept out of exports.
    std::vector<std::unique_ptr<CListRowData>> rows;
    std::vector<const CListRowData*> pointers;
    for (size_t i = 0; i < values.size(); ++i) {
        rows.push_back(std::make_unique<CListRowData>());
        // "end" follows the value so that a value split at a separator or line break would push it
        // out of place and spoil the record. The number is i + 1 because the script counts its
        // records from 1.
        for (const std::string& cell :
             {std::to_string(i + 1), values[i], std::string("end"), std::string("x")})
            rows.back()->m_arrTexts.Add(cell.c_str());
        pointers.push_back(rows.back().get());
        list.m_setCheckedRows.insert(static_cast<int>(i));
    }
    ViewRecord& record = list.m_ViewRecords[0];
    record.ExportFile = Path("out.csv").c_str();
    // "a,b" needs quotes with the comma and "a\tb" with the tab, so each separator makes a
    // different value the difficult one.
    for (const char* separator : {",", "\t"}) {
        for (const bool quoteEach : {false, true}) {
            SCOPED_TRACE(std::string(separator == std::string(",") ? "comma" : "tab") +
                         (quoteEach ? ", each value quoted" : ", quoted where needed"));
            record.Separator = separator;
            record.IncQuotes = quoteEach;
            CString problem;
            ASSERT_FALSE(OrderListExport::ExportOrders(list, 0, pointers, problem).IsEmpty())
                << problem.GetString();
            // After "-c" and the script text, argv[1] is the path, argv[2] the separator, and the
            // values follow from argv[3] on.
            std::vector<std::string> args = {"/usr/bin/python3", "-c", kOpCsvReadBack, Path("out.csv"),
                                             separator};
            args.insert(args.end(), values.begin(), values.end());
            const vqtest::ProgramResult readBack = vqtest::RunProgram(args);
            EXPECT_EQ(readBack.exitCode, 0) << readBack.output << "\n" << Exported();
            // Values that need no quotes stay bare unless every value is quoted.
            const std::string first = quoteEach ? "\"1\"" + std::string(separator) + "\"plain\""
                                                : "1" + std::string(separator) + "plain";
            // A search backwards from position 0 can match only at the start, so this is a prefix
            // test. With a comma the file begins 1,plain or "1","plain".
            EXPECT_EQ(Exported().rfind(first, 0), 0U) << Exported();
        }
    }
}

TEST_F(OrderListExportTest, MenuListsEveryExportableView) {
    list.m_nNumViews = 60;
    // Drops the name added in SetUp, so that a name's index equals its view number again.
    list.m_arrViewNames.RemoveAll();
    for (long view = 0; view < 60; ++view) {
        CString name;
        name.Format("View %ld", view);
        list.m_arrViewNames.Add(view == 59 ? CString("View 3") : name);
    }
    for (long view : {3L, 55L, 59L})
        list.m_ViewRecords[view].Exportable = true;
    // View 3 is already exportable, so the expected menu offers no command to add it. View 0, made
    // current further down, is not exportable, and there the add command comes second.
    list.m_nCurrentView = 3;
    auto menu = OrderListExport::BuildMenu(list, false);
    std::vector<std::pair<std::string, unsigned>> items;
    for (const auto& item : menu)
        items.emplace_back(item.strText.GetString(), item.nCommand);
    // A quick export command is 33040 plus the view number: view 3 gives 33043, view 55 gives
    // 33095 and view 59 gives 33099.
    EXPECT_EQ(items, (std::vector<std::pair<std::string, unsigned>>{
                         {"&Export orders with Current view", 32784},
                         {"", 0},
                         {"Export selected orders with following Quick Export views", 0},
                         {"View 3", 33043},
                         {"View 55", 33095},
                         {"View 3", 33099}}));
    EXPECT_FALSE(menu[3].bEnabled) << "quick exports wait for a ticked order";
    EXPECT_FALSE(menu[2].bEnabled);
    list.m_nCurrentView = 0;
    menu = OrderListExport::BuildMenu(list, true);
    EXPECT_EQ(menu[1].nCommand, OrderListExport::kAddToQuickExport);
    EXPECT_TRUE(menu.back().bEnabled);
    // A later view's command works, and a view sharing an earlier one's name exports with that one.
    EXPECT_EQ(OrderListExport::QuickExportView(list, 33095), 55);
    // 33099 belongs to view 59, but its name, "View 3", is found first at view 3.
    EXPECT_EQ(OrderListExport::QuickExportView(list, 33099), 3);
    // 33100 is one past the last view, and 33039 below is one short of view 0. Both give -1.
    EXPECT_EQ(OrderListExport::QuickExportView(list, 33040 + 60), -1);
    EXPECT_EQ(OrderListExport::QuickExportView(list, 33039), -1);
}

} // namespace
