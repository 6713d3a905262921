// vq_check run as a process on a site filled by the native importer: a whole import passes, and each
// kind of damage to the stored orders is named on a line of its own.
#include "Common/Settings/RegistryKey.h"
#include "Main/catalog/AddressRules.h"
#include "Main/import/NativeImportFixture.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vqtest {
namespace {

// Imports a small orders file into a sandbox site, runs the VQ_CHECK_PROGRAM executable on the
// result and asserts on its exit code and printed lines. The columns and rows below become one
// delimited file, which is both the source of the import and the yardstick the check compares the
// stored orders with. The fixture imports it before each test; a test then leaves the site as
// imported, brings it to the processed state, or damages it through SQL or raw bytes before
// running the check. Exit code 0 stands for a pass, 1 for findings and 2 for bad use.
const std::vector<std::string> kColumns = {"Order ID",
                                           "Order number",
                                           "Invoice Customer",
                                           "Invoice Address line 1",
                                           "Invoice Postcode",
                                           "Invoice Country",
                                           "Delivery Customer",
                                           "Delivery Address line 1",
                                           "Delivery Postcode",
                                           "Delivery Country",
                                           "Item ID",
                                           "Item title",
                                           "SKU",
                                           "Item quantity",
                                           "Item price",
                                           "Custom:Entered val. 1",
                                           "Custom:Entered val. 2"};

// Three orders of one, two and three lines; lower-case addresses, so that formatting shows, and no
// payment, so that marking them paid shows.
std::vector<ExportRow> FileRows() {
    std::vector<ExportRow> rows;
    // Appends one row per order line and repeats the order's own columns on each, so A1002 with
    // two lines gives two rows that differ only in item ID, title and SKU.
    auto order = [&](const std::string& id, const std::string& buyer, const std::string& receiver,
                     int lines) {
        for (int line = 1; line <= lines; ++line)
            rows.push_back({{"Order ID", id},
                            {"Order number", id},
                            {"Invoice Customer", buyer},
                            {"Invoice Address line 1", "12 high street"},
                            {"Invoice Postcode", "ct1 2ab"},
                            {"Invoice Country", "United Kingdom"},
                            {"Delivery Customer", receiver},
                            {"Delivery Address line 1", "3 low road"},
                            {"Delivery Postcode", "me4 5xy"},
                            {"Delivery Country", "United Kingdom"},
                            {"Item ID", "IT" + std::to_string(line)},
                            {"Item title", "Garden widget " + std::to_string(line)},
                            {"SKU", "SKU-" + std::to_string(line)},
                            {"Item quantity", "1"},
                            {"Item price", "\xC2\xA3"
                                           "4.50"},
                            {"Custom:Entered val. 1", "gift " + id},
                            {"Custom:Entered val. 2", "wrap"}});
    };
    // The sizes 1, 2 and 3 make six rows in all. The damage cases count on A1002 having two lines,
    // and the apostrophe and the non-ASCII letter in A1001 take the import through quoting and
    // UTF-8.
    order("A1001", "anna o'brien", "zo\xC3\xAB smith", 1);
    order("A1002", "carl dunn", "dora dunn", 2);
    order("A1003", "eve fox", "eve fox", 3);
    return rows;
}

// Each test starts from its own freshly imported site, because SetUp runs again for every test.
class SiteCheckTest : public NativeImportFileTest {
protected:
    void SetUp() override {
        NativeImportFileTest::SetUp();
        CRegistryKey().WriteString(RegKeyOrderProcessing, CString(), "Last Site", "My Shop");
        // The path is kept in the member because Check hands the same file to the tool later.
        file = WriteFile("orders.csv", DelimitedText(kColumns, FileRows()));
        ASSERT_TRUE(Run(file).ok);
        // Six rows must have become three orders; otherwise the import did not group rows by
        // order, and later expectations would fail for the wrong reason.
        ASSERT_EQ(Count("TOrder"), "3");
    }

    // The sandbox folder holds no env.sh: the tool takes this process's sandbox environment.
    ProgramResult Check(const std::vector<std::string>& options = {}) {
        // The folder and the orders file come first by position, and options follow them.
        std::vector<std::string> args = {VQ_CHECK_PROGRAM, Temp(), file};
        args.insert(args.end(), options.begin(), options.end());
        return RunProgram(args);
    }

    // What the order steps leave: paid, printed, addresses re-cased by the site's rules.
    void MarkAllProcessed() {
        // Marked paid before the colour step, which then leaves them uncoloured.
        Exec("UPDATE TOrder SET nPaymentStatus = 10, nInvoiceStatus = 1");
        CAddressRules rules;
        rules.LoadRules();
        // group_concat turns the sequence numbers into one comma-separated list, so a single call
        // formats the addresses of every stored order.
        rules.FormatOrderAddresses(&Db(), Value("SELECT group_concat(nOrderSeq) FROM TOrder"));
    }

    std::string file;
};

TEST_F(SiteCheckTest, WholeImportPasses) {
    const ProgramResult result = Check({"--expect-all"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("orders stored: 3 of 3"), std::string::npos) << result.output;
}

TEST_F(SiteCheckTest, ProcessedOrdersPassTheStepsCheckAndUnprocessedOnesFail) {
    ProgramResult result = Check({"--expect-processed"});
    // The same fresh import passes without this option, so the failure comes from the processed
    // state being asked for.
    EXPECT_EQ(result.exitCode, 1);
    for (const char* line : {"order A1001: not marked paid", "order A1002: no colour set",
                             "order A1003: addresses not formatted", "order A1003: never printed"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;

    MarkAllProcessed();
    result = Check({"--expect-all", "--expect-processed"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

// One kind of damage to the stored orders of a processed site, and the line that names it.
struct Damage {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    // Run in the order given, on a site already marked processed.
    std::vector<const char*> statements;
    // Extra options for the check; empty where the damage must be reported without asking for
    // more.
    std::vector<std::string> options;
    // Searched for as a substring, so it may be just the start of what the tool prints.
    const char* line;
};

// A subselect spliced between string literals, so that no case needs to know the sequence number
// the import gave. It finds the number through the TOrder row and yields NULL once that row is
// gone.
#define A1002 "(SELECT nOrderSeq FROM TOrder WHERE sOrderID = 'A1002')"
// Every case harms A1002 alone, leaving an untouched order on either side. DeletedLine takes the
// highest line number, so two lines become one. DuplicatedOrder adds 1000 to the sequence number
// to keep the copy's number apart from the original's. MissingOrderWhenAllAreExpected must delete
// the lines before the order, since the lookup needs the order row. The two unpaid cases share
// payment status 3 and differ in colour: 65535 leads to the payment message, -1 to the colour
// message.
const Damage kDamages[] = {
    {"DeletedLine",
     {"DELETE FROM TOrderLine WHERE nOrderLineSeq = (SELECT MAX(nOrderLineSeq) FROM TOrderLine "
      "WHERE nOrderSeq = " A1002 ")"},
     {},
     "order A1002: has 1 lines, the file gives it 2"},
    {"MissingDeliveryCustomer",
     {"DELETE FROM TCustomer WHERE nCustSeq = (SELECT nDeliverySeq FROM TOrder WHERE sOrderID = 'A1002')"},
     {},
     "order A1002: its delivery customer is missing"},
    {"MissingInvoiceCustomer",
     {"DELETE FROM TCustomer WHERE nCustSeq = (SELECT nInvoiceSeq FROM TOrder WHERE sOrderID = 'A1002')"},
     {},
     "order A1002: its invoice customer is missing"},
    {"ChangedCustomValue",
     {"UPDATE TCustomValues SET C2 = 'paper' WHERE nOrderSeq = " A1002},
     {},
     "order A1002: custom value 2 is \"paper\", the file gives \"wrap\""},
    {"LostCustomValues",
     {"DELETE FROM TCustomValues WHERE nOrderSeq = " A1002},
     {},
     "order A1002: its custom values are missing"},
    {"DuplicatedOrder",
     {"INSERT INTO TOrder (sOrderID, sSalesNum, nOrderSeq, nInvoiceSeq, nDeliverySeq, nPaymentStatus, "
      "nColourSeq, nInvoiceStatus) SELECT sOrderID, sSalesNum, nOrderSeq + 1000, nInvoiceSeq, nDeliverySeq, "
      "10, 2, 1 FROM TOrder WHERE sOrderID = 'A1002'"},
     {},
     "order A1002: stored 2 times"},
    {"MissingOrderWhenAllAreExpected",
     {"DELETE FROM TOrderLine WHERE nOrderSeq = " A1002, "DELETE FROM TOrder WHERE sOrderID = 'A1002'"},
     {"--expect-all"},
     "order A1002: not stored"},
    {"UnpaidOrder",
     {"UPDATE TOrder SET nPaymentStatus = 3, nColourSeq = 65535 WHERE sOrderID = 'A1002'"},
     {"--expect-processed"},
     "order A1002: not marked paid (payment status 3)"},
    {"UnpaidOrderWithoutColour",
     {"UPDATE TOrder SET nPaymentStatus = 3, nColourSeq = -1 WHERE sOrderID = 'A1002'"},
     {"--expect-processed"},
     "order A1002: no colour set"},
    {"AddressBackInLowerCase",
     {"UPDATE TCustomer SET sAddress1 = 'some street' WHERE nCustSeq = (SELECT nInvoiceSeq FROM TOrder "
      "WHERE sOrderID = 'A1002')"},
     {"--expect-processed"},
     "order A1002: addresses not formatted"},
    {"UnprintedOrder",
     {"UPDATE TOrder SET nInvoiceStatus = 0, nPackingListStatus = 0 WHERE sOrderID = 'A1002'"},
     {"--expect-processed"},
     "order A1002: never printed"},
};
#undef A1002

// Test names show the case's name, not its bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

class SiteCheckDamageTest : public SiteCheckTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(SiteCheckDamageTest, IsNamedForItsOrderOnly) {
    // Without this, the cases run with --expect-processed would also report the two undamaged
    // orders.
    MarkAllProcessed();
    for (const char* sql : GetParam().statements)
        Exec(sql);
    const ProgramResult result = Check(GetParam().options);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find(GetParam().line), std::string::npos) << result.output;
    // The other orders' numbers may not appear anywhere in the output, so a check that blames a
    // neighbour fails here.
    for (const char* other : {"order A1001", "order A1003"})
        EXPECT_EQ(result.output.find(other), std::string::npos) << result.output;
}

// The last argument replaces GoogleTest's numeric suffix with the case's name, so a failure shows
// up as DeletedLine, for example.
INSTANTIATE_TEST_SUITE_P(Damages, SiteCheckDamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST_F(SiteCheckTest, MissingOrderPassesUnlessAllAreExpected) {
    // Lines go first: with the order row deleted, the subselect would find nothing and the lines
    // would stay behind.
    Exec("DELETE FROM TOrderLine WHERE nOrderSeq = (SELECT nOrderSeq FROM TOrder WHERE sOrderID = 'A1003')");
    Exec("DELETE FROM TOrder WHERE sOrderID = 'A1003'");
    const ProgramResult partial = Check();
    EXPECT_EQ(partial.exitCode, 0) << partial.output;
    EXPECT_NE(partial.output.find("orders stored: 2 of 3"), std::string::npos) << partial.output;
    // Same site, stricter option: the missing order now counts as a finding.
    EXPECT_EQ(Check({"--expect-all"}).exitCode, 1);
}

TEST_F(SiteCheckTest, DamagedDatabaseFileFailsTheIntegrityCheck) {
    // Everything into the file itself, so the damage is not read around from the journal.
    Value("PRAGMA wal_checkpoint(TRUNCATE)");
    const std::string site = SiteFile();
    std::string bytes = ReadWholeFile(site);
    // Garbage over every page but the first: the schema still reads, the tables do not.
    ASSERT_GT(bytes.size(), 8192u);
    // Overwrites up to 64 bytes at offsets 4096, 8192 and so on. The size assertion above ensures
    // that at least those two offsets are hit, and the inner bound keeps a short tail from being
    // written past its end.
    for (size_t i = 4096; i < bytes.size(); i += 4096)
        for (size_t j = 0; j < 64 && i + j < bytes.size(); ++j)
            bytes[i + j] = static_cast<char>(0xA5);
    WriteWholeFile(site, bytes);
    const ProgramResult result = Check();
    EXPECT_EQ(result.exitCode, 1) << result.output;
    // Either message will do, because the damage may surface in the integrity check or already
    // while the database is being read.
    EXPECT_TRUE(result.output.find("integrity check: ") != std::string::npos ||
                result.output.find("cannot read the site database") != std::string::npos)
        << result.output;
}

TEST_F(SiteCheckTest, BadUseExitsTwo) {
    // No arguments, a missing orders file and an unknown option. The argument count printed on
    // failure, 1, 2 or 4, tells which one it was.
    for (const std::vector<std::string>& args : {std::vector<std::string>{VQ_CHECK_PROGRAM},
                                                 {VQ_CHECK_PROGRAM, Temp()},
                                                 {VQ_CHECK_PROGRAM, Temp(), file, "--expect-everything"}})
        EXPECT_EQ(RunProgram(args).exitCode, 2) << args.size();
}

} // namespace
} // namespace vqtest

// The file's own macro ends here: test files are compiled together in batches.
#undef A1002
