/*
 * Runs the customer import on small text files and checks what reaches the database table and the
 * log. Each import test writes a file, hands it to an importer and reads TCustomer back with
 * one-value queries, while log lines are searched through the fixture. The importer returns a row
 * count and separately appends nCustSeq numbers to a comma list that the caller owns. The last
 * test needs neither file nor table: it holds the quote stripping of two importers against one
 * list of results.
 */
#include "Main/import/NativeCustomerImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Main/import/NativeImportFixture.h"
#include "Main/import/ProductImport.h"

#include <filesystem>

namespace {

using vqtest::ExportRow;

class CustomerImportTest : public vqtest::NativeImportFileTest {
protected:
    // The two can differ: a customer who is already there and is not overwritten still counts, but
    // puts no number into ids.
    struct Result {
        long count = 0;
        CString ids;
    };
    // The list starts empty here, so ids holds just what this one run added. Tests that begin with
    // a filled list call the importer themselves.
    Result Import(const std::string& file, const char* kind = "Customer", bool overwrite = false) {
        Result result;
        CNativeCustomerImport importer(file.c_str(), overwrite, false);
        result.count = importer.Import(result.ids, kind, &Db());
        return result;
    }
    CString Customer(const char* buyerID, const char* column) {
        return Value(CString("select ") + column + " from TCustomer where sBuyerID = '" + buyerID + "'");
    }
    // The nCustSeq of the customers, by buyer ID in the order given, joined by commas.
    CString Seqs(std::initializer_list<const char*> buyerIDs) {
        CString list;
        for (const char* id : buyerIDs)
            list = AppendCommaList(list, Customer(id, "nCustSeq"));
        return list;
    }
    // Whatever became of the import, no work file stays behind in the program folder.
    void ExpectNoWorkFiles() {
        // rfind with start position 0 can match only at the very beginning, so it gives 0 for a
        // name that starts with _dwd and npos for a name that merely holds it further on.
        for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder()))
            EXPECT_NE(entry.path().filename().string().rfind("_dwd", 0), 0u) << entry.path();
    }
};

TEST_F(CustomerImportTest, ColumnsAreTakenByNameWhateverTheFileHolds) {
    struct Case {
        const char* name;
        std::vector<std::string> columns;
        std::vector<ExportRow> rows;
        // The kind decides what an absent or unusable Type becomes: no value, or a 3, is stored as
        // 0 from a customer file and as 2 from a supplier file. The 1 of the customer file and the
        // 0 of the supplier file are stored as they stand.
        const char* kind;
        // buyer ID, column, stored value
        std::vector<std::tuple<const char*, const char*, const char*>> stored;
        const char* unreadLine; // nullptr: no unread columns logged
    };
    const std::vector<Case> cases{
        {"reordered and missing columns",
         {"ID", "Name", "Tel"},
         {{{"ID", "c1"}, {"Name", "Ann"}, {"Tel", "0123"}}},
         "Customer",
         {{"c1", "sName", "Ann"},
          {"c1", "sTel", "0123"},
          {"c1", "sCompany", ""},
          {"c1", "sNotes", ""},
          {"c1", "nType", "0"}},
         nullptr},
        {"an extra column",
         {"Name", "ID", "Website", "Email"},
         {{{"ID", "c2"}, {"Name", "Bob"}, {"Website", "b.example"}, {"Email", "b@b"}}},
         "Customer",
         {{"c2", "sEmail", "b@b"}, {"c2", "sName", "Bob"}},
         "The following fields appear in the file but are not read in: [Website]"},
        {"quoted commas and apostrophes",
         {"ID", "Name", "Address1", "Notes"},
         {{{"ID", "c3"}, {"Name", "O'Brien"}, {"Address1", "1 High St, Flat 2"}, {"Notes", "one, two"}}},
         "Customer",
         {{"c3", "sName", "O'Brien"}, {"c3", "sAddress1", "1 High St, Flat 2"}, {"c3", "sNotes", "one, two"}},
         nullptr},
        {"types of a customer file",
         {"ID", "Name", "Type"},
         {{{"ID", "t1"}, {"Name", "A"}, {"Type", "1"}},
          {{"ID", "t2"}, {"Name", "B"}, {"Type", "3"}},
          {{"ID", "t3"}, {"Name", "C"}}},
         "Customer",
         {{"t1", "nType", "1"}, {"t2", "nType", "0"}, {"t3", "nType", "0"}},
         nullptr},
        {"types of a supplier file",
         {"ID", "Name", "Type"},
         {{{"ID", "s1"}, {"Name", "A"}, {"Type", "0"}},
          {{"ID", "s2"}, {"Name", "B"}, {"Type", "3"}},
          {{"ID", "s3"}, {"Name", "C"}}},
         "Supplier",
         {{"s1", "nType", "0"}, {"s2", "nType", "2"}, {"s3", "nType", "2"}},
         nullptr},
        // The unread test looks for the name inside the expected list: "ostCode" is found in
        // "PostCode," and is not named, though nothing reads it; names compare with case.
        {"a column whose name ends an expected one",
         {"ID", "Name", "ostCode", "Ode"},
         {{{"ID", "c4"}, {"Name", "Di"}, {"ostCode", "K9"}, {"Ode", "x"}}},
         "Customer",
         {{"c4", "sPostCode", ""}, {"c4", "sCode", ""}},
         "The following fields appear in the file but are not read in: [Ode]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, so it is emptied first; the row count below must come from
        // this case alone.
        Exec("delete from TCustomer");
        // Lines left over from the case before could satisfy a Logged check, or spoil the one that
        // expects no unread columns.
        list.ResetContent();
        const Result result =
            Import(WriteFile("customers.csv", vqtest::DelimitedText(c.columns, c.rows)), c.kind);
        EXPECT_EQ(result.count, static_cast<long>(c.rows.size()));
        EXPECT_EQ(Count("TCustomer"), FormatLongText(static_cast<long>(c.rows.size())));
        for (const auto& [buyerID, column, value] : c.stored)
            EXPECT_EQ(Customer(buyerID, column), value) << buyerID << " " << column;
        if (c.unreadLine)
            EXPECT_TRUE(Logged(c.unreadLine));
        else
            EXPECT_FALSE(Logged("are not read in"));
        CString fields;
        // The number is 17 in each case although the files have three or four columns, so it does
        // not count the columns of the file.
        fields.Format("17 fields per %s found (Fennick Order Processing format)", c.kind);
        EXPECT_TRUE(Logged(fields.GetString()));
    }
    ExpectNoWorkFiles();
}

TEST_F(CustomerImportTest, RowsWithoutAnIdAndBlankLinesAreLeftOut) {
    // Of the five lines after the header two are blank and one has an empty ID, which leaves Ann
    // and Cy and so a result of 2.
    const std::string file =
        WriteFile("customers.csv", "Name,ID,Tel\r\nAnn,a1,1\r\n\r\nNo Id,,2\r\n\r\nCy,c1,3\r\n");
    CString ids = "7";
    CNativeCustomerImport importer(file.c_str(), false, false);
    EXPECT_EQ(importer.Import(ids, "Customer", &Db()), 2);
    EXPECT_EQ(ids, "7," + Seqs({"a1", "c1"})) << "numbers are appended to what the list held";
    EXPECT_EQ(Count("TCustomer"), "2");
    EXPECT_TRUE(Logged("Line removed - does not have a valid main field ID [No Id,,2]"));
    EXPECT_TRUE(Logged("2 blank lines removed"));
    EXPECT_TRUE(Logged("New customer a1 added"));
    EXPECT_TRUE(std::filesystem::exists(file)) << "the user's file stays";
}

// A NUL in a customer's row leaves that row out by name; the rows after it are read as ever.
TEST_F(CustomerImportTest, ARowWithANulByteIsLeftOutAndTheRestRead) {
    // The length has to be given, as a string built from the literal alone would end at the NUL
    // after the B. It is 13 bytes for the header line, 10 for Ann, 10 for the row with the NUL and
    // 9 for Cy, 42 together, and must change along with the text.
    const std::string file = WriteFile("customers.csv", std::string("Name,ID,Tel\r\nAnn,a1,1\r\nB\0b,b1,2\r\n"
                                                                    "Cy,c1,3\r\n",
                                                                    42));
    CString ids;
    CNativeCustomerImport importer(file.c_str(), false, false);
    EXPECT_EQ(importer.Import(ids, "Customer", &Db()), 2);
    EXPECT_EQ(ids, Seqs({"a1", "c1"}));
    EXPECT_EQ(Customer("c1", "sTel"), "3");
    // The line as the rewrite into the customer columns left it.
    EXPECT_TRUE(Logged("Line has been removed - a field of it holds a NUL character ["));
    // The log shows the NUL as a backslash and a 0, two printable characters, so the rest of the
    // line stays readable behind it.
    EXPECT_TRUE(Logged("B\\0b"));
    ExpectNoWorkFiles();
}

TEST_F(CustomerImportTest, ACustomerLeftAsItWasAddsNoNumber) {
    const std::string file =
        WriteFile("customers.csv", vqtest::DelimitedText({"ID", "Name"}, {{{"ID", "a1"}, {"Name", "Ann"}},
                                                                          {{"ID", "b1"}, {"Name", "Bob"}}}));
    const Result first = Import(file);
    ASSERT_EQ(first.count, 2);
    // Kept for the overwriting run further down: the same numbers there show that an overwrite
    // keeps the customer's nCustSeq.
    const CString seqs = Seqs({"a1", "b1"});
    EXPECT_EQ(first.ids, seqs);

    // Written under the same name, so the path in file leads to the new text. The IDs stay and
    // only the names change, which makes each row a clash with a stored customer.
    WriteFile("customers.csv", vqtest::DelimitedText({"ID", "Name"}, {{{"ID", "a1"}, {"Name", "Ann B"}},
                                                                      {{"ID", "b1"}, {"Name", "Bob B"}}}));
    list.ResetContent();
    const Result left = Import(file);
    EXPECT_EQ(left.count, 2);
    EXPECT_EQ(left.ids, "");
    EXPECT_TRUE(Logged("Customer a1 ignored as already exists"));
    EXPECT_EQ(Customer("a1", "sName"), "Ann");

    const Result overwritten = Import(file, "Customer", true);
    EXPECT_EQ(overwritten.count, 2);
    EXPECT_EQ(overwritten.ids, seqs);
    EXPECT_EQ(Customer("a1", "sName"), "Ann B");
    EXPECT_EQ(Count("TCustomer"), "2");
}

TEST_F(CustomerImportTest, AFileThatCannotBeReadImportsNothing) {
    // Filled beforehand, to show that a failed import leaves the caller's list as it was.
    CString ids = "3";
    CNativeCustomerImport importer(Path("missing.csv").c_str(), false, false);
    EXPECT_EQ(importer.Import(ids, "Customer", &Db()), 0);
    EXPECT_EQ(ids, "3");
    EXPECT_TRUE(Logged("Can't copy"));
    // Two line ends and nothing else: there is not even a header, and the result is 0 rows, not a
    // customer with empty fields.
    const Result empty = Import(WriteFile("empty.csv", "\r\n\r\n"));
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(Count("TCustomer"), "0");
    ExpectNoWorkFiles();
}

TEST(FileImportQuotes, AnOpeningQuoteGoesWithTheLastCharacter) {
    struct Case {
        const char* field;
        const char* stripped;
    };
    // An opening quote takes the last character with it, whatever that is: "Smith loses its h and
    // gives Smit, and a lone quote gives empty text. Without a quote in first place nothing is
    // taken, so Sm"ith" keeps both of its quotes.
    const Case cases[] = {
        {"\"Smith\"", "Smith"},     {"\"Smith", "Smit"}, {"Smith", "Smith"}, {"", ""}, {"\"", ""},
        {"Sm\"ith\"", "Sm\"ith\""},
    };
    CNativeCustomerImport customers("x", false, false);
    // Import is overridden to do nothing, as only StripFieldQuotes is wanted from the base class.
    class TestProductImport : public CProductImport {
    public:
        TestProductImport() : CProductImport("x", 0, false, 4) {}
        long Import(CString&, CDBAccess*) override { return 0; }
    } products;
    for (const Case& c : cases) {
        // Both importers are held to the same results, so a change to the stripping in one has to
        // be matched in the other.
        EXPECT_EQ(customers.StripQuotes(c.field), c.stripped) << c.field;
        EXPECT_EQ(products.StripFieldQuotes(c.field), c.stripped) << c.field;
    }
}

} // namespace
