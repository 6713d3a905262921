/*
 * Checks the step that rewrites an import file into the wanted columns in the wanted order, and
 * the guess at a file's layout from its number of columns. Most tests write a work copy, run
 * RemapFileColumns on it and compare the new file byte by byte, often with the log lines as well.
 * To catch the log, the global g_Log is pointed at a list box and an array for the length of a
 * call. For repeated and prefix headers the reader's own GetFieldByName supplies the expected
 * result, so the two must make their lookups in the same order.
 */
#include "Main/import/FileColumns.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Main/import/DelimitedFileReader.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// The message texts without the bracketed list behind them. Log lines are compared whole, so a
// reworded message has to be changed here as well.
const char* const kUnread = "The following fields appear in the file but are not read in: ";
const char* const kMissing = "Information only (not required):Fields not found in file are ";
const char* const kRemoved = "Line removed - does not have a valid main field ID ";

// A log line: the message and its bracketed list.
std::string Logged(const char* message, const char* list) {
    // The brackets are there even for an empty list: when no column is missing, the line ends in
    // [].
    std::string line = message;
    line += '[';
    line += list;
    line += ']';
    return line;
}

class FileColumnsTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // This list is global and outlives a test. It is emptied before each test and again
        // afterwards, so that names brought in by one test cannot decide the result of another.
        g_OrderTypeNameList.RemoveAll();
    }
    void TearDown() override {
        g_OrderTypeNameList.RemoveAll();
        SandboxTest::TearDown();
    }

    // Runs the remapping on a work copy holding the bytes; the log lines it wrote come back.
    Lines Remap(const std::string& bytes, const std::string& wanted, const std::string& mainField,
                const ColumnRemapOptions& options, std::string& output) {
        // The remapping deletes this file and names its output after it, with RM added, so the
        // bytes have to be written afresh for each call.
        const std::string input = Path("_dwd1234562");
        vqtest::WriteWholeFile(input, bytes);
        CMemoryListBox list;
        // The two guards are declared after the list box and the array they are given. Locals are
        // destroyed in reverse order, so each guard is gone before the object it was given; keep
        // this order when adding to it.
        CLogFile::ScopedListBox toList(g_Log, &list);
        CStringArray memory;
        CLogFile::ScopedToMemory toMemory(g_Log, memory);
        // No report is asked for here. The test of short and broken records calls RemapFileColumns
        // itself to get one.
        output = RemapFileColumns(input.c_str(), wanted.c_str(), mainField.c_str(), options).str();
        Lines lines;
        for (const CString& line : memory)
            lines.push_back(line.str());
        return lines;
    }

    vqtest::ScriptedMessageBoxes boxes;
};

// The defaults are a comma file without verbose logging. Channels 2 and 3 are the ones whose
// header row is cut at a known name, which takes a tab as separator in the tests below; channels 0
// and 1 leave the header row whole.
ColumnRemapOptions OrderOptions(int channel = 0, bool verbose = false, char separator = ',',
                                bool upperCase = false) {
    return OrderImportRemapOptions(channel, verbose, '"', true, separator, true, upperCase);
}

TEST_F(FileColumnsTest, RemapWritesTheWantedColumnsInTheWantedOrder) {
    struct Row {
        const char* what;
        // A main field counts as missing when it has no text or is just two quotes. Blanks are
        // text, so the line of two blanks and ,d stays, as does " ",c, while ,b and "",b go. If
        // the file lacks the column altogether, every line goes and only the header is written.
        std::string bytes;
        // This is also the first line of the output, exactly as given: a name that matched only
        // through upper-casing or through its ! still appears in this form.
        std::string wanted;
        ColumnRemapOptions options;
        // Where the quotes were dropped on reading, a field that holds a separator or a quote has
        // to get them back, or it would split differently when read again: a,b is written as
        // "a,b", and the quotes round hi are doubled inside a quoted field.
        std::string written;
        // Unread columns are named without verbose logging, missing ones only with it, and either
        // once for the file and not once for each record. For orders two known postage headings
        // are left out of the unread list, while a file import names such a column.
        Lines log;
    };
    const std::vector<Row> rows = {
        {"reordered",
         "B,A,Order ID\r\n2,1,x\r\n4,3,y\r\n",
         "Order ID,A,B",
         OrderOptions(),
         "Order ID,A,B\r\nx,1,2\r\ny,3,4\r\n",
         {}},
        {"extra columns dropped and named once",
         "Order ID,Extra,A,More\r\n1,e,a,m\r\n",
         "Order ID,A",
         OrderOptions(),
         "Order ID,A\r\n1,a\r\n",
         {Logged(kUnread, "Extra,More")}},
        {"known postage columns go unreported",
         "Order ID,Postage and Packing,Postage and Packaging\r\n1,p,q\r\n",
         "Order ID",
         OrderOptions(),
         "Order ID\r\n1\r\n",
         {}},
        {"a file column that ends a wanted name counts as read",
         "Order ID,Name\r\n1,n\r\n",
         "Order ID,Buyer Name",
         OrderOptions(),
         "Order ID,Buyer Name\r\n1,\r\n",
         {}},
        {"missing columns give empty fields, named once with verbose logging",
         "Order ID\r\n1\r\n2\r\n",
         "Order ID,A,B",
         OrderOptions(0, true),
         "Order ID,A,B\r\n1,,\r\n2,,\r\n",
         {Logged(kMissing, "A,B")}},
        {"missing columns unnamed without verbose logging",
         "Order ID\r\n1\r\n",
         "Order ID,A",
         OrderOptions(),
         "Order ID,A\r\n1,\r\n",
         {}},
        {"nothing missing shows an empty list",
         "Order ID,A\r\n1,a\r\n",
         "Order ID,A",
         OrderOptions(0, true),
         "Order ID,A\r\n1,a\r\n",
         {Logged(kMissing, "")}},
        {"lines without an order ID removed",
         "Order ID,A\r\n1,a\r\n,b\r\n3,c\r\n  ,d",
         "Order ID,A",
         OrderOptions(),
         "Order ID,A\r\n1,a\r\n3,c\r\n  ,d\r\n",
         {Logged(kRemoved, ",b")}},
        {"an order ID of two quotes is none",
         "Order ID,A\r\n\"\",b\r\n\" \",c\r\n",
         "Order ID,A",
         OrderOptions(),
         "Order ID,A\r\n\" \",c\r\n",
         {Logged(kRemoved, "\"\",b")}},
        {"no order ID column removes every line",
         "A,B\r\n1,2\r\n",
         "Order ID,A",
         OrderOptions(),
         "Order ID,A\r\n",
         {Logged(kUnread, "B"), Logged(kRemoved, "1,2")}},
        {"quoted fields pass as the reader keeps them",
         "Order ID,Desc\r\n1,\"Red, large\"\r\n",
         "Order ID,Desc",
         OrderOptions(),
         "Order ID,Desc\r\n1,\"Red, large\"\r\n",
         {}},
        {"doubled quotes stay doubled, so the field reads back as it was read",
         "Order ID,Desc\r\n1,\"Say \"\"hi\"\", then go\"\r\n2,\"\"\"Rose\"\"\"\r\n",
         "Order ID,Desc",
         OrderOptions(),
         "Order ID,Desc\r\n1,\"Say \"\"hi\"\", then go\"\r\n2,\"\"\"Rose\"\"\"\r\n",
         {}},
        {"fields read without their quotes are quoted again when they need it",
         "ID,Desc,More\r\n1,\"a,b\",\"Say \"\"hi\"\"\"\r\n",
         "ID,Desc,More",
         FileImportRemapOptions("Product Import Base", '"', false, ',', true),
         "ID,Desc,More\r\n1,\"a,b\",\"Say \"\"hi\"\"\"\r\n",
         {}},
        {"without quotes at field start quotes are text",
         "ID,Desc\r\n1,a\"\"b\r\n",
         "ID,Desc",
         FileImportRemapOptions("Product Import Base", '"', true, ',', false),
         "ID,Desc\r\n1,a\"\"b\r\n",
         {}},
        {"header only", "Order ID,A\r\n", "Order ID,A", OrderOptions(), "Order ID,A\r\n", {}},
        {"Amazon report header cut at order-id",
         "Report\torder-id\tsku\r\n1\tS1\r\n",
         "sku\torder-id",
         OrderOptions(2, false, '\t'),
         "sku\torder-id\r\nS1\t1\r\n",
         {}},
        {"Amazon payments header cut at payments-status",
         "x\tpayments-status\torder-id\r\nok\t7\r\n",
         "order-id\tpayments-status",
         OrderOptions(3, false, '\t'),
         "order-id\tpayments-status\r\n7\tok\r\n",
         {}},
        {"other channels cut nothing",
         "x order-id,a\r\n1,2\r\n",
         "a,order-id",
         OrderOptions(1),
         "a,order-id\r\n2,\r\n",
         {Logged(kUnread, "x order-id")}},
        {"upper-cased lookups, header as given",
         "ORDER ID,A\r\n1,a\r\n",
         "ORDER ID,a",
         OrderOptions(0, false, ',', true),
         "ORDER ID,a\r\n1,a\r\n",
         {}},
        {"prefix names take the first matching column",
         "Order ID,Custom 1,Custom 2\r\n1,c1,c2\r\n",
         "Order ID,!Custom",
         OrderOptions(),
         "Order ID,!Custom\r\n1,c1\r\n",
         {Logged(kUnread, "Custom 1,Custom 2")}},
        {"file imports report postage and log nothing missing",
         "SKU,Postage and Packing\r\nS,p\r\n",
         "SKU,Title",
         FileImportRemapOptions("Product Import Base", '"', true, ',', true),
         "SKU,Title\r\nS,\r\n",
         {Logged(kUnread, "Postage and Packing")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string output;
        // The main field is the first wanted column, except in the Amazon layouts.
        const std::string key =
            row.options.nHeaderMode != 0 ? "order-id" : row.wanted.substr(0, row.wanted.find_first_of(",\t"));
        // Remap returns the log and fills output on the way, so it has to run before the checks
        // that use output.
        EXPECT_EQ(Remap(row.bytes, row.wanted, key, row.options, output), row.log);
        EXPECT_EQ(output, Path("_dwd1234562RM"));
        EXPECT_EQ(vqtest::ReadWholeFile(output), row.written);
        EXPECT_FALSE(fs::exists(Path("_dwd1234562"))) << "the work copy is consumed";
    }
}

// Duplicate and prefix headers come back in turn, each lookup starting after the last match, and
// a record's lookups start where the record before left them: every record takes the columns the
// reader's own lookups by name give it, record by record.
TEST_F(FileColumnsTest, DuplicateHeadersTakeTheColumnsTheReadersLookupsGiveRecordByRecord) {
    struct Row {
        const char* what;
        std::string header;
        // A name may be repeated, and each repeat is a lookup of its own. With !C,!C,X,!C,!C and K
        // found first, the first record gives C1, C2, X and then, wrapping round, C1 and C2 again:
        // r1c1,r1c2,r1c4,r1c1,r1c2.
        std::string wanted;
        std::string mainField;
    };
    const std::vector<Row> rows = {
        {"three columns of one name, the main field among them", "A,A,A", "A", "A"},
        {"duplicates before and after the main field", "A,K,A,B", "A,B,A,A", "K"},
        {"prefix names over numbered columns", "K,C1,C2,C3,X", "!C,!C,X,!C,!C", "K"},
        {"the main field a prefix", "K1,V,K2", "V,!K", "!K"},
        {"a missing name between duplicates", "K,A,A", "A,Z,A,A", "K"},
    };
    // With three columns of one name and two lookups a record the positions repeat after three
    // records, so seven records go through that round twice and begin a third.
    constexpr int kRecords = 7;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int columns = static_cast<int>(std::count(row.header.begin(), row.header.end(), ',')) + 1;
        std::string bytes = row.header + "\r\n";
        // Each cell names its own record and column, r2c1 being the second column of record 2, so
        // a failure shows at once which column was taken.
        for (int r = 1; r <= kRecords; ++r)
            for (int c = 0; c < columns; ++c)
                bytes += "r" + std::to_string(r) + "c" + std::to_string(c) + (c + 1 < columns ? "," : "\r\n");
        // The reader gets a file of its own, as the remapping consumes the one it is given.
        const std::string copy = Path("lookups.csv");
        vqtest::WriteWholeFile(copy, bytes);
        std::string expected = row.wanted + "\r\n";
        {
            CDelimitedFileReader reader('"', true, ',', true);
            ASSERT_TRUE(reader.Open(copy.c_str(), 0, false));
            bool endOfFile = false;
            bool found = false;
            for (int r = 1; r <= kRecords; ++r) {
                reader.ReadRecord(endOfFile);
                // The main field is looked up first on every record, as the remapping does to
                // decide whether the line stays. The lookup also moves the position from which the
                // next one starts; without it the expected columns would come out shifted.
                ASSERT_FALSE(reader.GetFieldByName(row.mainField.c_str(), found).IsEmpty());
                std::string line;
                size_t start = 0;
                // A comma is added to the list for the search, so that the last name ends at one
                // too; without it the loop would stop before that name.
                for (size_t end; (end = (row.wanted + ",").find(',', start)) != std::string::npos; start = end + 1) {
                    const std::string name = row.wanted.substr(start, end - start);
                    line += (start > 0 ? "," : "") + reader.GetFieldByName(name.c_str(), found).str();
                }
                expected += line + "\r\n";
            }
        }
        std::string output;
        Remap(bytes, row.wanted, row.mainField, OrderOptions(), output);
        EXPECT_EQ(vqtest::ReadWholeFile(output), expected);
    }
    // The first row spelled out: the one name's lookups go round its three columns.
    std::string output;
    // Each record makes two lookups of A, one for the main field and one for the output. Record 1
    // takes 0 and then writes 1; record 2 takes 5 and wraps round to write 3; record 3 takes 7 and
    // writes 8; record 4 takes 9 and writes 10.
    Remap("A,A,A\r\n0,1,2\r\n3,4,5\r\n6,7,8\r\n9,10,11\r\n", "A", "A", OrderOptions(), output);
    EXPECT_EQ(vqtest::ReadWholeFile(output), "A\r\n1\r\n3\r\n8\r\n10\r\n");
}

// The rewritten file goes out in blocks: a file many blocks long comes out whole and in order.
TEST_F(FileColumnsTest, ALongFileIsWrittenWhole) {
    std::string bytes = "Order ID,Desc\r\n";
    std::string written = "Desc,Order ID\r\n";
    // With this text each written line after the header has at least 112 bytes, so 5000 of them
    // make more than half a million.
    const std::string desc(100, 'd');
    for (int n = 1; n <= 5000; ++n) {
        // The number stands in both columns, so a lost, repeated or swapped piece of the file
        // shows in the comparison. The three quotes at the end are two for the one behind the
        // number and one that closes the field.
        bytes += std::to_string(n) + ",\"" + desc + " \"\"" + std::to_string(n) + "\"\"\"\r\n";
        written += "\"" + desc + " \"\"" + std::to_string(n) + "\"\"\"," + std::to_string(n) + "\r\n";
    }
    std::string output;
    EXPECT_EQ(Remap(bytes, "Desc,Order ID", "Order ID", OrderOptions(), output), Lines{});
    EXPECT_EQ(vqtest::ReadWholeFile(output), written);
}

TEST_F(FileColumnsTest, ShortAndBrokenRecordsAreReportedAndABrokenOneEndsTheFile) {
    const char* const kBroken =
        "Line removed - a quoted field in it never closes, nothing from it on is read ";
    using Faults = std::vector<std::pair<std::string, std::string>>;
    struct Row {
        const char* what;
        std::string bytes;
        std::string written;
        // Pairs of main field and reason. If the open field comes after the order ID, the record's
        // own ID is named. If the ID itself is open, the record before is named, as the unreadable
        // line may belong to the same order. With no record before it the list stays empty, and
        // only the broken flag and the log tell of it.
        Faults faults;
        // A short row is a fault but not broken: 2,a in a file of three columns is written as 2,a,
        // with an empty last field, and reading goes on. A broken record is not written, and the
        // lines its open field swallowed appear joined in the log line.
        bool broken;
        Lines log;
    };
    // The wanted columns are those the file has, Order ID first.
    const std::vector<Row> rows = {
        {"a row cut short is written and named; an empty last field is no cut",
         "Order ID,A,B\r\n1,a,b\r\n2,a\r\n3,a,\r\n",
         "Order ID,A,B\r\n1,a,b\r\n2,a,\r\n3,a,\r\n",
         {{"2", "a line of it has 2 of 3 fields [2,a]"}},
         false,
         {}},
        {"a quoted field that never closes ends the file at its record",
         "Order ID,A\r\n1,a\r\n2,\"open\r\n3,c\r\n",
         "Order ID,A\r\n1,a\r\n",
         {{"2", "a quoted field in one of its lines never closes"}},
         true,
         {Logged(kBroken, "2,\"open 3,c")}},
        {"its order ID read before the open field still names its order",
         "Order ID,A\r\n1,a\r\n1,\"open\r\n",
         "Order ID,A\r\n1,a\r\n",
         {{"1", "a quoted field in one of its lines never closes"}},
         true,
         {Logged(kBroken, "1,\"open")}},
        {"an open order ID may continue the record before",
         "A,Order ID\r\na,1\r\nb,\"2\r\nc,3\r\n",
         "Order ID,A\r\n1,a\r\n",
         {{"1", "the line after it cannot be read"}},
         true,
         {Logged(kBroken, "b,\"2 c,3")}},
        {"broken before any record was written",
         "Order ID,A\r\n\"1,a\r\n",
         "Order ID,A\r\n",
         {},
         true,
         {Logged(kBroken, "\"1,a")}},
        {"the order ID named as read, quotes and all",
         "Order ID,A\r\n\"1,5\"\r\n",
         "Order ID,A\r\n\"1,5\",\r\n",
         {{"\"1,5\"", "a line of it has 1 of 2 fields [\"1,5\"]"}},
         false,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string input = Path("_dwd1234562");
        vqtest::WriteWholeFile(input, row.bytes);
        CMemoryListBox list;
        CLogFile::ScopedListBox toList(g_Log, &list);
        CStringArray memory;
        CLogFile::ScopedToMemory toMemory(g_Log, memory);
        ColumnRemapReport report;
        // The wanted columns are chosen to fit the file's headings, so nothing is unread and the
        // log can hold only the line about a broken record.
        const char* wanted = row.bytes.starts_with("Order ID,A,B") ? "Order ID,A,B" : "Order ID,A";
        const CString output = RemapFileColumns(input.c_str(), wanted, "Order ID", OrderOptions(), &report);
        EXPECT_EQ(vqtest::ReadWholeFile(output.str()), row.written);
        Faults faults;
        for (const ColumnRemapReport::Fault& fault : report.faults)
            faults.emplace_back(fault.mainField.str(), fault.reason.str());
        EXPECT_EQ(faults, row.faults);
        EXPECT_EQ(report.broken, row.broken);
        Lines log;
        for (const CString& line : memory)
            log.push_back(line.str());
        EXPECT_EQ(log, row.log);
    }
}

TEST_F(FileColumnsTest, LinesWithoutAnOrderIDAreLoggedUpToALimitThenCounted) {
    std::string bytes = "Order ID,A\r\n1,a\r\n";
    // Fifty lines more than are logged one by one. The texts junk99, 50 and 150 below tie this
    // test to a limit of 100, so they change together with the constant.
    for (int i = 0; i < kRemovedLinesLogged + 50; ++i)
        bytes += ",junk" + std::to_string(i) + "\r\n";
    // A good line behind the junk shows that the limit holds back log lines only; removing,
    // reading and writing go on as before.
    bytes += "2,b\r\n";
    std::string output;
    const Lines log = Remap(bytes, "Order ID,A", "Order ID", OrderOptions(), output);
    // One line for each logged removal and one that closes the list with the count: 150 removed
    // less 100 logged leaves the 50 it names.
    ASSERT_EQ(log.size(), static_cast<size_t>(kRemovedLinesLogged + 1));
    EXPECT_EQ(log.front(), Logged(kRemoved, ",junk0"));
    EXPECT_EQ(log[kRemovedLinesLogged - 1], Logged(kRemoved, ",junk99"));
    EXPECT_EQ(log.back(), "50 more lines removed - they do not have a valid main field ID (150 in all)");
    EXPECT_EQ(vqtest::ReadWholeFile(output), "Order ID,A\r\n1,a\r\n2,b\r\n");
}

TEST_F(FileColumnsTest, LongMissingListIsLoggedWholeInPieces) {
    std::string wanted = "Order ID";
    std::string missing;
    // Forty names of 9 bytes with 39 commas make 399 bytes, and the name added after the loop
    // brings 6 more with its comma. The 405 bytes do not fit into two pieces of 200, which is why
    // at least three log lines are expected.
    for (int i = 0; i < 40; ++i) {
        std::string name = "Column" + std::to_string(100 + i);
        wanted += "," + name;
        missing += (missing.empty() ? "" : ",") + name;
    }
    // A multi-byte character where a 200-byte cut would split it.
    wanted += ",\xC3\xA9t\xC3\xA9";
    missing += ",\xC3\xA9t\xC3\xA9";
    std::string output;
    // Two records lack the columns, yet the list must come once, since the joined pieces are
    // compared with a single list.
    Lines log = Remap("Order ID\r\n1\r\n2\r\n", wanted, "Order ID", OrderOptions(0, true), output);
    ASSERT_GE(log.size(), 3u);
    const std::string_view first = log[0];
    ASSERT_TRUE(first.starts_with(kMissing) && first.ends_with("]")) << first;
    // Drops the message and both brackets: the start skips the message and the [, and the length
    // is shorter by the message and two characters. The ] closes the first piece, not the end of
    // the whole list.
    std::string joined(first.substr(std::strlen(kMissing) + 1, first.size() - std::strlen(kMissing) - 2));
    EXPECT_EQ(joined.size(), 200u);
    // The pieces after the first are bare text without message or brackets, so they can be joined
    // as they are. The limit of 200 counts bytes, not characters.
    for (size_t i = 1; i < log.size(); ++i) {
        EXPECT_FALSE(log[i].empty());
        EXPECT_LE(log[i].size(), 200u);
        joined += log[i];
    }
    EXPECT_EQ(joined, missing);
}

TEST_F(FileColumnsTest, FilesThatCannotBeOpenedOrWritten) {
    // An input that can't be opened: the output's name, and no output.
    CString output = RemapFileColumns(Path("absent.csv").c_str(), "Order ID", "Order ID", OrderOptions());
    // The returned name is no sign of success: it is given although nothing was written, so a
    // caller has to see whether the file is there.
    EXPECT_EQ(output.str(), Path("absent.csvRM"));
    EXPECT_FALSE(fs::exists(Path("absent.csvRM")));

    // An output that can't be created: the input is consumed all the same.
    fs::create_directories(Path("orders.csvRM/keep"));
    // The folder at the output's name holds another folder, so it cannot be cleared away the way
    // an empty folder or an old output file could.
    vqtest::WriteWholeFile(Path("orders.csv"), "Order ID\r\n1\r\n");
    output = RemapFileColumns(Path("orders.csv").c_str(), "Order ID", "Order ID", OrderOptions());
    EXPECT_EQ(output.str(), Path("orders.csvRM"));
    EXPECT_FALSE(fs::exists(Path("orders.csv")));
    EXPECT_TRUE(fs::is_directory(Path("orders.csvRM")));

    // A stale output from an earlier run is replaced, not appended to.
    vqtest::WriteWholeFile(Path("next.csvRM"), "stale\r\n");
    // The stale output is there before this input is written, and the result must hold the new
    // lines alone.
    vqtest::WriteWholeFile(Path("next.csv"), "Order ID\r\n1\r\n");
    output = RemapFileColumns(Path("next.csv").c_str(), "Order ID", "Order ID", OrderOptions());
    EXPECT_EQ(vqtest::ReadWholeFile(output.str()), "Order ID\r\n1\r\n");
}

TEST_F(FileColumnsTest, CheckFileTypeNamesTheLayoutsOfThatManyColumns) {
    const std::vector<std::string> names = {
        "Native File", "eBay",      "Amazon Marketplace", "Amazon Seller Central",
        "PlayTrade",   "RomanCart", "FTP Native",         "eBid",
        "osCommerce",  "Corvex",    "CubeCart",           "Interspire",
        "eDirectory",  "X-Cart",
    };
    // The names are put in place after SetUp has emptied the global list and ahead of the first
    // CheckFileType call.
    vqtest::WriteOrderTypeNames(ProgramFolder(), names);
    struct Row {
        long columns;
        const char* text;
    };
    // Several counts can lead to the same text, as 3, 5 and 46 do, and a text names two layouts
    // where both fit the count. A count that fits none, such as 30, gives an empty text and no
    // message, and so do zero and a negative count.
    const std::vector<Row> rows = {
        {3, "This looks like a RomanCart or Interspire file"},
        {5, "This looks like a RomanCart or Interspire file"},
        {46, "This looks like a RomanCart or Interspire file"},
        {34, "This looks like a eBay or osCommerce file"},
        {40, "This looks like a eBay or osCommerce file"},
        {41, "This looks like a eBay or osCommerce file"},
        {21, "This looks like a eBid file"},
        {25, "This looks like a Amazon Seller Central file"},
        {29, "This looks like a Amazon Seller Central file"},
        {26, "This looks like a Amazon Marketplace file"},
        {27, "This looks like a PlayTrade file"},
        {54, "This looks like a X-Cart file"},
        {55, "This looks like a Corvex file"},
        {56, "This looks like a CubeCart file"},
        {100, "This looks like a eDirectory file"},
        {30, ""},
        {0, ""},
        {-1, ""},
        {156, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CheckFileType(row.columns), row.text) << row.columns;
}

} // namespace
