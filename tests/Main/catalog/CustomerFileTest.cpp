// The customer file writer: quoting, line ends, and a file put in place only when whole.
#include "Main/catalog/CustomerFile.h"

#include "LockedFolder.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Only double quotes are altered, by doubling: say "hi" is written as "say ""hi""". Commas,
// apostrophes and line breaks pass through as they are, because the outer quotes already hold them
// in one column. An empty value still becomes a pair of quotes.
TEST(CustomerFileValueTest, ValuesAreQuotedWithTheirQuotesDoubled) {
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"", "\"\""},
        {"Ann", "\"Ann\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line1\r\nline2", "\"line1\r\nline2\""},
        {"a,b", "\"a,b\""},
        {"it's", "\"it's\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CustomerFileValue(c.value)), c.written) << c.value;
}

class CustomerFileWriterTest : public vqtest::SandboxTest {};

TEST_F(CustomerFileWriterTest, WritesTheHeaderAndSeventeenQuotedValuesPerLineEachEndingInCrLf) {
    // The test makes neither out nor out/sub, so opening the writer has to leave a folder the file
    // can go into.
    const std::string file = Path("out/sub/customers.csv");
    CCustomerFileWriter writer;
    ASSERT_TRUE(writer.Open(file.c_str()));
    CStringArray values;
    for (const char* value : {"Ann", "A1", "", "1 High St", "", "", "", "Kent", "AB1 2CD", "UK", "", "", "01",
                              "a@b.c", "0", "", "say \"hi\"\r\nbye"})
        values.Add(value);
    ASSERT_TRUE(writer.WriteRow(values));
    // A row of one value is filled up with 16 empty quoted values, so that each line keeps the 17
    // columns of the heading.
    CStringArray shortRow;
    shortRow.Add("Bob");
    ASSERT_TRUE(writer.WriteRow(shortRow));
    // Rows must not show under the final name until Commit.
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(
        vqtest::ReadWholeFile(file),
        std::string(kCustomerFileHeading) +
            "\r\n\"Ann\",\"A1\",\"\",\"1 High St\",\"\",\"\",\"\",\"Kent\",\"AB1 "
            "2CD\",\"UK\",\"\",\"\",\"01\","
            "\"a@b.c\",\"0\",\"\",\"say \"\"hi\"\"\r\nbye\"\r\n"
            "\"Bob\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    // Nothing of the work file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("out/sub")), fs::directory_iterator()), 1);
}

TEST_F(CustomerFileWriterTest, AnExportThatCannotFinishLeavesTheOldFile) {
    fs::create_directories(Path("locked"));
    const std::string file = Path("locked/customers.csv");
    vqtest::WriteWholeFile(file, "old\r\n");
    {
        vqtest::LockedFolder lock(Path("locked"));
        // The skip leaves the whole test, so the case of the taken name below is not run either.
        if (!lock.Locked())
            GTEST_SKIP() << "the folder cannot be locked here";
        CCustomerFileWriter writer;
        EXPECT_FALSE(writer.Open(file.c_str()));
        // Commit after a failed Open has to fail too, not replace the old file with nothing.
        EXPECT_FALSE(writer.Commit());
    }
    EXPECT_EQ(vqtest::ReadWholeFile(file), "old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("locked")), fs::directory_iterator()), 1);

    // A target that cannot be replaced (a folder of that name): the work file goes, the target stays.
    fs::create_directories(Path("taken/customers.csv"));
    // This folder is writable, so Open succeeds and the failure comes only at Commit.
    CCustomerFileWriter writer;
    ASSERT_TRUE(writer.Open(Path("taken/customers.csv").c_str()));
    EXPECT_FALSE(writer.Commit());
    EXPECT_TRUE(fs::is_directory(Path("taken/customers.csv")));
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("taken")), fs::directory_iterator()), 1);
}

} // namespace
