/*
 * Checks how a delimited text file is split into a header row and records, and in which encoding
 * the text comes out. Most tests are tables of file bytes, reader settings and expected results:
 * the bytes go into one sandbox file, a new reader opens it, and records are read until the end
 * flag is set. Open comes first and leaves the headers ready; each ReadRecord then gives fields, a
 * field count and a broken flag that belong to that record. Further tests read field by field,
 * look fields up by header name and try files that cannot be opened.
 */
#include "Main/import/DelimitedFileReader.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ReaderFields = std::vector<std::string>;
using Records = std::vector<ReaderFields>;

// What the reader's constructor and Open are given. The order of the members matters, since table
// rows fill them by position: {false, true, '\t'} sets the separator third and leaves header mode
// and upper-casing at their defaults.
struct Settings {
    bool keepQuotes = false;
    bool quotesAtFieldStart = true;
    char separator = ',';
    int headerMode = 0;
    bool upperCase = false;
};

const Settings kPlain;
// With quotes kept, the enclosing quotes stay in the field, but a doubled quote inside is still
// reduced to one: "x""y" comes out as "x"y".
const Settings kKeep{true};
// Without quotes at field start no quoted section opens, so a separator between quotes splits the
// field: "a,b",c gives the three fields a, b and c.
const Settings kNoFieldStart{false, false};
const Settings kKeepNoFieldStart{true, false};

// std::string compares by length and not up to the first NUL, which the rows with a zero byte rely
// on.
ReaderFields ToFields(const CStringArray& array) {
    ReaderFields fields;
    for (const CString& text : array)
        fields.push_back(text.str());
    return fields;
}

class DelimitedFileReaderTest : public vqtest::SandboxTest {
protected:
    std::string WriteFile(const std::string& bytes) {
        // Table rows reuse this one path, so the bytes of a row have to be read before the next
        // row is written.
        std::string path = Path("orders.csv");
        vqtest::WriteWholeFile(path, bytes);
        return path;
    }

    // Every record up to the one read together with the end of the file.
    static Records ReadAll(CDelimitedFileReader& reader) {
        Records records;
        bool endOfFile = false;
        // The record that arrives together with the end flag is still a record, so it is added
        // before the flag is tested again; a file of just a header gives one record with one empty
        // field. The limit of 100 turns an end flag that never comes into a failed comparison
        // instead of an endless loop.
        while (!endOfFile && records.size() < 100) {
            reader.ReadRecord(endOfFile);
            records.push_back(ToFields(reader.GetRecordFields()));
        }
        return records;
    }

    Records ReadAll(const std::string& bytes, const Settings& settings, ReaderFields* headers = nullptr) {
        CDelimitedFileReader reader('"', settings.keepQuotes, settings.separator,
                                    settings.quotesAtFieldStart);
        // EXPECT and not ASSERT, since the ASSERT macros of GoogleTest return without a value and
        // do not compile in a function that has a result.
        EXPECT_TRUE(reader.Open(WriteFile(bytes).c_str(), settings.headerMode, settings.upperCase));
        if (headers)
            *headers = ToFields(reader.GetHeaderNames());
        return ReadAll(reader);
    }
};

TEST_F(DelimitedFileReaderTest, RecordsSplitAsTheQuoteAndLineRulesSay) {
    // The first block ends between the CR and the LF.
    constexpr size_t kBorder = CDelimitedFileReader::kBlockSize;
    // The header line takes 3 bytes and this text kBorder - 4, together kBorder - 1, so the CR
    // behind it is the last byte of the first block and the LF the first byte of the second.
    const std::string block(kBorder - 4, 'x');
    struct Row {
        const char* what;
        // CR LF, LF and CR each end a line. Two LF in a row count as one line end, whereas CR CR,
        // LF CR and a repeated CR LF leave an empty line between them, which is read as a record
        // of one empty field. Rows with a zero byte give their length, 8 or 9 bytes, as the text
        // would end at the zero otherwise.
        std::string bytes;
        Settings settings;
        // One inner list for each record. An empty field behind a trailing separator is not in the
        // list, so a,b, gives a and b, while ,a,,b keeps its empty first and third fields.
        Records records;
    };
    // A quoted field closes only at a quote that is followed by a separator, a line end or the end
    // of the file. In "x" ,z a blank follows, so the quote is dropped, the field stays open and
    // takes in the next line as well, giving x ,z more.
    const std::vector<Row> rows = {
        {"quoted separator", "H\r\na,\"b,c\",d", kPlain, {{"a", "b,c", "d"}}},
        {"quoted separator, quotes kept", "H\r\na,\"b,c\",d", kKeep, {{"a", "\"b,c\"", "d"}}},
        // Standard CSV, and what our own order file writer writes.
        {"doubled quote is one quote", "H\r\n\"x\"\"y\",z", kPlain, {{"x\"y", "z"}}},
        {"doubled quote is one quote, quotes kept", "H\r\n\"x\"\"y\",z", kKeep, {{"\"x\"y\"", "z"}}},
        {"doubled quotes among apostrophes and brackets",
         "H\r\n\"O'Brien \"\"Q\"\" [x] 0\",z",
         kPlain,
         {{"O'Brien \"Q\" [x] 0", "z"}}},
        {"same, quotes kept",
         "H\r\n\"O'Brien \"\"Q\"\" [x] 0\",z",
         kKeep,
         {{"\"O'Brien \"Q\" [x] 0\"", "z"}}},
        {"doubled quote before a separator stays inside", "H\r\n\"a\"\",b\",c", kPlain, {{"a\",b", "c"}}},
        {"doubled quotes at both ends", "H\r\n\"\"\"Rose\"\"\",c", kPlain, {{"\"Rose\"", "c"}}},
        {"only a quote", "H\r\n\"\"\"\",c", kPlain, {{"\"", "c"}}},
        {"empty quoted field", "H\r\n\"\",c", kPlain, {{"", "c"}}},
        {"empty quoted field, quotes kept", "H\r\n\"\",c", kKeep, {{"\"\"", "c"}}},
        {"doubled quote ending a line keeps the field open",
         "H\r\n\"a\"\"\r\nb\",c",
         kPlain,
         {{"a\" b", "c"}}},
        {"doubled quote, tab separated", "H\r\n\"a\"\"\tb\"\tc", {false, true, '\t'}, {{"a\"\tb", "c"}}},
        {"no quoted fields, no doubled quotes", "H\r\na\"\"b,c", kNoFieldStart, {{"ab", "c"}}},
        {"same, quotes kept", "H\r\na\"\"b,c", kKeepNoFieldStart, {{"a\"\"b", "c"}}},
        {"quote then blank stays open", "H\r\n\"x\" ,z\r\nmore", kPlain, {{"x ,z more"}}},
        {"quote inside a field, kept", "H\r\nab\"c,d", kKeep, {{"ab\"c", "d"}}},
        {"quote inside a field, dropped", "H\r\nab\"c,d", kPlain, {{"abc", "d"}}},
        {"no quoted sections without field-start quotes", "H\r\n\"a,b\",c", kNoFieldStart, {{"a", "b", "c"}}},
        {"same, quotes kept", "H\r\n\"a,b\",c", kKeepNoFieldStart, {{"\"a", "b\"", "c"}}},
        {"trailing separator", "H\r\na,b,", kPlain, {{"a", "b"}}},
        {"empty fields between", "H\r\n,a,,b", kPlain, {{"", "a", "", "b"}}},
        {"quoted field over three lines", "H\r\n\"l1\r\nl2\nl3\",x", kPlain, {{"l1 l2 l3", "x"}}},
        {"unclosed quote at the end of the file", "H\r\na,\"open\r\nrest", kPlain, {{"a", "open rest"}}},
        {"CR LF", "H\r\na,b\r\nc,d\r\n", kPlain, {{"a", "b"}, {"c", "d"}}},
        {"LF", "H\na,b\nc,d\n", kPlain, {{"a", "b"}, {"c", "d"}}},
        {"CR", "H\ra,b\rc,d\r", kPlain, {{"a", "b"}, {"c", "d"}}},
        {"last line without a line end", "H\r\na,b\r\nc,d", kPlain, {{"a", "b"}, {"c", "d"}}},
        {"LF LF is one line end", "H\na\n\nb", kPlain, {{"a"}, {"b"}}},
        {"CR LF CR LF leaves an empty line", "H\r\na\r\n\r\nb", kPlain, {{"a"}, {""}, {"b"}}},
        {"CR CR leaves an empty line", "H\ra\r\rb", kPlain, {{"a"}, {""}, {"b"}}},
        {"LF CR leaves an empty line", "H\na\n\rb", kPlain, {{"a"}, {""}, {"b"}}},
        {"header only", "H\r\n", kPlain, {{""}}},
        {"tab separated", "H\r\na\t\"b\tc\"\td", {false, true, '\t'}, {{"a", "b\tc", "d"}}},
        {"zero byte kept in its field",
         std::string("H\r\na\0b,c", 8),
         kPlain,
         {{std::string("a\0b", 3), "c"}}},
        {"zero byte in a quoted field",
         std::string("H\r\n\"\0\",c\0", 9),
         kPlain,
         {{std::string(1, '\0'), std::string("c\0", 2)}}},
        {"CR LF across the block border", "H\r\n" + block + "\r\nz", kPlain, {{block}, {"z"}}},
        {"quoted field across the block border",
         "H\r\n" + std::string(kBorder - 12, 'q') + ",\"a,b" + std::string(20, 'c') + "\",d",
         kPlain,
         {{std::string(kBorder - 12, 'q'), "a,b" + std::string(20, 'c'), "d"}}},
        {"zero byte in a later block hides nothing",
         "H\r\n" + std::string(kBorder + 188, 'y') + std::string(1, '\0') + "tail\r\nnext",
         kPlain,
         {{std::string(kBorder + 188, 'y') + std::string(1, '\0') + "tail"}, {"next"}}},
    };
    // In the row with a quoted field across the border, 3 bytes of header line, kBorder - 12 of q
    // and the five of ,"a,b come to kBorder - 4. Four of the 20 c therefore stand in the first
    // block and 16 in the second, and the quoted state has to survive the change of block.
    for (const Row& row : rows)
        EXPECT_EQ(ReadAll(row.bytes, row.settings), row.records) << row.what;
}

TEST_F(DelimitedFileReaderTest, HeaderRowIsTrimmedUnquotedAndCutByMode) {
    struct Row {
        const char* what;
        std::string bytes;
        Settings settings;
        ReaderFields headers;
        Records records;
    };
    // In mode 2 the names before order-id are cut from the header row alone. The data row is not
    // shifted: of 1 and 2 the 1 now belongs to order-id, although three names stood in the file.
    const Settings mode2{false, true, '\t', 2};
    // Mode 3 cuts in the same way at payments-status, so an order-id behind it stays as the second
    // name.
    const Settings mode3{false, true, '\t', 3};
    // Header names lose surrounding blanks, and their quotes too, even where the settings keep
    // quotes in records: "SKU", EAN gives SKU and EAN. An empty name at the end is dropped, but
    // one between others stays, so that the names behind it keep their column.
    const std::vector<Row> rows = {
        {"trailing empty header", "Order,Total,\r\n1,2", kPlain, {"Order", "Total"}, {{"1", "2"}}},
        {"empty header between", "A,,B\r\n1,2,3", kPlain, {"A", "", "B"}, {{"1", "2", "3"}}},
        {"quoted and blank", "\"SKU\", EAN\r\n1,2", kPlain, {"SKU", "EAN"}, {{"1", "2"}}},
        {"quoted and blank, quotes kept", "\"SKU\", EAN\r\n1,2", kKeep, {"SKU", "EAN"}, {{"1", "2"}}},
        {"upper-cased", "sku,Ean\r\n1,2", {false, true, ',', 0, true}, {"SKU", "EAN"}, {{"1", "2"}}},
        {"mode 2 cuts before order-id",
         "Report x\torder-id\tsku\r\n1\t2",
         mode2,
         {"order-id", "sku"},
         {{"1", "2"}}},
        {"mode 2 keeps a row starting with it",
         "order-id\tsku\r\n1\t2",
         mode2,
         {"order-id", "sku"},
         {{"1", "2"}}},
        {"mode 3 cuts before payments-status",
         "x\tpayments-status\torder-id\r\n1\t2",
         mode3,
         {"payments-status", "order-id"},
         {{"1", "2"}}},
        {"mode 0 cuts nothing", "x order-id,a\r\n1,2", kPlain, {"x order-id", "a"}, {{"1", "2"}}},
        {"header field over two lines", "\"He\r\nad\",X\r\nr1,r2", kPlain, {"He ad", "X"}, {{"r1", "r2"}}},
        {"empty header row", "\r\na,b", kPlain, {}, {{"a", "b"}}},
        {"empty file", "", kPlain, {}, {{""}}},
    };
    for (const Row& row : rows) {
        ReaderFields headers;
        // An empty header row gives no names, yet the line after it is still the first record. An
        // empty file gives no names and one record with one empty field.
        EXPECT_EQ(ReadAll(row.bytes, row.settings, &headers), row.records) << row.what;
        EXPECT_EQ(headers, row.headers) << row.what;
    }
}

// A file whose first line is data is told by that line's field count, as a record's is counted.
TEST_F(DelimitedFileReaderTest, FirstLineFieldCountCountsAnEmptyLastField) {
    const struct {
        const char* what;
        std::string bytes;
        Settings settings;
        // The names leave out an empty last header and the fields count it: A,B, has 2 names but 3
        // fields, as its last separator opens a third one.
        int names;
        // An empty first line counts 0 fields, unlike an empty record line, which counts 1.
        int fields;
    } rows[] = {
        {"full line", "A,B,C\r\n1,2,3", kPlain, 3, 3},
        {"empty last field", "A,B,\r\n1,2,3", kPlain, 2, 3},
        {"empty quoted last field, quotes kept", "A,B,\"\"\r\n1,2,3", kKeep, 2, 3},
        {"quoted field over two lines", "\"A\r\nB\",C,\r\n1,2,3", kPlain, 2, 3},
        {"empty first line", "\r\n1,2", kPlain, 0, 0},
    };
    for (const auto& row : rows) {
        CDelimitedFileReader reader('"', row.settings.keepQuotes, row.settings.separator,
                                    row.settings.quotesAtFieldStart);
        ASSERT_TRUE(reader.Open(WriteFile(row.bytes).c_str(), 0, false)) << row.what;
        EXPECT_EQ(reader.GetHeaderCount(), row.names) << row.what;
        EXPECT_EQ(reader.GetHeaderFieldCount(), row.fields) << row.what;
        // The next record's count is its own.
        bool endOfFile = false;
        reader.ReadRecord(endOfFile);
        // The record is 1,2,3 in each row but the last, where 1,2 follows the empty first line. In
        // the rows with 2 names this also shows that the record is counted by its own separators.
        EXPECT_EQ(reader.GetRecordFieldCount(), row.fields == 0 ? 2 : 3) << row.what;
    }
}

TEST_F(DelimitedFileReaderTest, TextComesOutAsUtf8WhateverTheFileWasWritten) {
    const std::string euro = "\xE2\x82\xAC";
    const std::string eAcute = "\xC3\xA9";
    // The header row takes 3 bytes, so a character after a block's size less 4 of 'p' starts at the
    // first block's last byte, after one 'p' fewer at the one before it.
    constexpr size_t kBorder = CDelimitedFileReader::kBlockSize;
    // The ,z behind the character shows that splitting goes on at the right byte once the
    // character's parts from both blocks are joined.
    auto acrossBorder = [](const std::string& character, size_t padding) {
        return "H\r\n" + std::string(padding, 'p') + character + ",z";
    };
    struct Row {
        const char* what;
        // A byte-order mark is taken off the first name, but it does not settle the encoding: with
        // a lone E9 behind it the file is still read as Windows-1252.
        std::string bytes;
        ReaderFields headers;
        Records records;
    };
    // In the row decided for the whole file the last byte, E9, stands in the fourth block, and
    // still the early C3 A9 is read as two Windows-1252 characters and comes out as the four bytes
    // C3 83 C2 A9. A character cut off at the end of the file has the same effect: E2 82 becomes
    // two characters, not an error.
    const std::vector<Row> rows = {
        {"Windows-1252",
         "Name\r\nCaf\xE9,\x80 5,\x93q\x94",
         {"Name"},
         {{"Caf" + eAcute, euro + " 5", "\xE2\x80\x9Cq\xE2\x80\x9D"}}},
        {"UTF-8", "Name\r\nCaf" + eAcute + "," + euro, {"Name"}, {{"Caf" + eAcute, euro}}},
        {"UTF-8 with byte-order mark",
         "\xEF\xBB\xBFSKU,Name\r\n" + eAcute + ",b",
         {"SKU", "Name"},
         {{eAcute, "b"}}},
        {"byte-order mark before Windows-1252", "\xEF\xBB\xBFSKU\r\n\xE9", {"SKU"}, {{eAcute}}},
        {"two-byte character across the block border",
         acrossBorder(eAcute, kBorder - 4),
         {"H"},
         {{std::string(kBorder - 4, 'p') + eAcute, "z"}}},
        {"three-byte character, two bytes in the first block",
         acrossBorder(euro, kBorder - 5),
         {"H"},
         {{std::string(kBorder - 5, 'p') + euro, "z"}}},
        {"three-byte character, one byte in the first block",
         acrossBorder(euro, kBorder - 4),
         {"H"},
         {{std::string(kBorder - 4, 'p') + euro, "z"}}},
        // One byte that is not UTF-8 far into the file makes the whole file Windows-1252.
        {"decided for the whole file",
         "H\r\n" + eAcute + "\r\n" + std::string(3 * kBorder, 'k') + "\xE9",
         {"H"},
         {{"\xC3\x83\xC2\xA9"}, {std::string(3 * kBorder, 'k') + eAcute}}},
        {"truncated character at the end", "H\r\nab\xE2\x82", {"H"}, {{"ab\xC3\xA2\xE2\x80\x9A"}}},
    };
    for (const Row& row : rows) {
        ReaderFields headers;
        EXPECT_EQ(ReadAll(row.bytes, kPlain, &headers), row.records) << row.what;
        EXPECT_EQ(headers, row.headers) << row.what;
    }
}

TEST_F(DelimitedFileReaderTest, UnclosedQuoteSwallowsAtMostTwentyThousandLinesAndBreaksItsRecord) {
    // The field opens at "a and no quote follows it, so only the limit on continuation lines can
    // end the record before the file does.
    std::string bytes = "H\n\"a\n";
    // One line more than the limit. The record takes the a and kMaxContinuationLines of these
    // lines, which leaves one over to be the line past the limit.
    for (int i = 0; i < CDelimitedFileReader::kMaxContinuationLines + 1; ++i)
        bytes += "x\n";
    // There is no line end behind it, so reading this record also sets the end flag checked last.
    bytes += "tail";
    CDelimitedFileReader reader('"', false, ',', true);
    ASSERT_TRUE(reader.Open(WriteFile(bytes).c_str(), 0, false));
    bool endOfFile = false;
    reader.ReadRecord(endOfFile);
    std::string swallowed = "a";
    // Each swallowed line adds one blank, for the line end, and its x.
    for (int i = 0; i < CDelimitedFileReader::kMaxContinuationLines; ++i)
        swallowed += " x";
    EXPECT_EQ(ToFields(reader.GetRecordFields()), ReaderFields{swallowed});
    // The record is handed out with its text although it is broken, so a caller has to ask for
    // this before using the fields.
    EXPECT_TRUE(reader.IsRecordBroken());
    reader.ReadRecord(endOfFile);
    EXPECT_EQ(ToFields(reader.GetRecordFields()), ReaderFields{"tail"})
        << "the line past the limit is dropped, the next one is a record";
    EXPECT_FALSE(reader.IsRecordBroken());
    EXPECT_TRUE(endOfFile);
}

// What a caller needs to refuse a record: whether it was cut short (a trailing separator still
// closes an empty last field) and whether a quoted field in it never closed.
TEST_F(DelimitedFileReaderTest, RecordsTellTheirFieldCountAndWhetherTheyAreBroken) {
    struct Row {
        const char* what;
        std::string bytes;
        Settings settings;
        // The count is one more than the separators outside quotes, so 1,2, has 3 fields although
        // the list of fields would leave out the empty last one, 1,"," has 2 and an empty line has
        // 1.
        std::vector<int> counts;
        // In 3,"x"" the last two quotes stand for one quote inside the field, so the field is
        // still open when the file ends. Where quotes open nothing, as with kNoFieldStart, 3,"open
        // is a complete record.
        std::vector<bool> broken;
    };
    // An open quote draws the following lines into its field: 3,"open with 4,5 on the next line is
    // one record of 2 fields, the comma of 4,5 being text.
    const std::vector<Row> rows = {
        {"full rows", "A,B,C\r\n1,2,3\r\n4,5,6", kPlain, {3, 3}, {false, false}},
        {"empty last field", "A,B,C\r\n1,2,\r\n4,5,", kPlain, {3, 3}, {false, false}},
        {"cut short", "A,B,C\r\n1,2\r\n4", kPlain, {2, 1}, {false, false}},
        {"empty line", "A,B\r\n\r\n1,2", kPlain, {1, 2}, {false, false}},
        {"quoted separator last", "A,B\r\n1,\",\"\r\n2,\"\"", kPlain, {2, 2}, {false, false}},
        {"over two lines", "A,B\r\n\"1\r\n\",2,\r\n3,4", kPlain, {3, 2}, {false, false}},
        {"unclosed at the end", "A,B\r\n1,2\r\n3,\"open\r\n4,5", kPlain, {2, 2}, {false, true}},
        {"unclosed, quotes kept", "A,B\r\n3,\"open", kKeep, {2}, {true}},
        {"a doubled quote closes nothing", "A,B\r\n3,\"x\"\"", kPlain, {2}, {true}},
        {"no quoted fields, nothing opens", "A,B\r\n3,\"open", kNoFieldStart, {2}, {false}},
    };
    for (const Row& row : rows) {
        CDelimitedFileReader reader('"', row.settings.keepQuotes, row.settings.separator,
                                    row.settings.quotesAtFieldStart);
        ASSERT_TRUE(reader.Open(WriteFile(row.bytes).c_str(), 0, false)) << row.what;
        std::vector<int> counts;
        std::vector<bool> broken;
        bool endOfFile = false;
        // The limit of 10 ends the loop should the end flag not come. Both lists grow in step, so
        // the same position in each belongs to the same record.
        while (!endOfFile && counts.size() < 10) {
            reader.ReadRecord(endOfFile);
            counts.push_back(reader.GetRecordFieldCount());
            broken.push_back(reader.IsRecordBroken());
        }
        EXPECT_EQ(counts, row.counts) << row.what;
        EXPECT_EQ(broken, row.broken) << row.what;
    }
}

TEST_F(DelimitedFileReaderTest, FieldByFieldWithCurrentLineAndEndFlags) {
    CDelimitedFileReader reader('"', false, ',', true);
    ASSERT_TRUE(reader.Open(WriteFile("H1,H2\r\n\"l1\r\nl2\r\nl3\",x\r\nlast").c_str(), 0, false));
    // endOfRecord starts as true, so the false expected after the first field must have been set
    // by ReadField itself.
    bool endOfRecord = true, endOfFile = false;
    EXPECT_EQ(reader.ReadField(endOfRecord, endOfFile), "l1 l2 l3");
    EXPECT_FALSE(endOfRecord);
    // The current line is the last line read from the file, as it stands there: with its quote and
    // with the x that has not been asked for yet, but without l1 and l2, which belong to the same
    // field.
    EXPECT_EQ(reader.GetCurrentLine(), "l3\",x");
    EXPECT_EQ(reader.ReadField(endOfRecord, endOfFile), "x");
    EXPECT_TRUE(endOfRecord);
    EXPECT_FALSE(endOfFile);
    // No line end follows this field, so one call reports the end of the record and the end of the
    // file together.
    EXPECT_EQ(reader.ReadField(endOfRecord, endOfFile), "last");
    EXPECT_TRUE(endOfRecord);
    EXPECT_TRUE(endOfFile);
    EXPECT_EQ(reader.GetCurrentLine(), "last");
    // Past the end: empty fields with both flags set, and the flag is never cleared.
    EXPECT_EQ(reader.ReadField(endOfRecord, endOfFile), "");
    EXPECT_TRUE(endOfRecord);
    EXPECT_TRUE(endOfFile);
    // A record asked for with the flag already set reads nothing.
    EXPECT_TRUE(reader.ReadRecord(endOfFile));
    // The list has no field at all, which differs from an empty line, where it holds one empty
    // field.
    EXPECT_TRUE(reader.GetRecordFields().IsEmpty());
}

TEST_F(DelimitedFileReaderTest, FieldByNameRotatesFromTheLastMatch) {
    CDelimitedFileReader reader('"', false, ',', true);
    // Six headers but five values, which leaves Extra as a header without a value in the record.
    ASSERT_TRUE(
        reader.Open(WriteFile("Id,Custom1,Name,Custom2,Name,Extra\r\n1,c1,n1,c2,n2").c_str(), 0, false));
    bool endOfFile = false;
    reader.ReadRecord(endOfFile);
    struct Lookup {
        // A name that begins with ! matches headers that start with the rest of it, so ! alone
        // takes whichever header is next. Other names must match in full and in case: custom1 and
        // IdLonger find nothing.
        const char* name;
        const char* value;
        // This tells of the header and not of the value: Extra is found and gives empty text.
        bool found;
    };
    // The order of the rows is part of the test, as a lookup starts behind the header matched last
    // and wraps round. Name gives the third column, then the fifth, then the third again; !Custom
    // goes on from there to the fourth and then round to the second; after Extra in the sixth, !
    // wraps to Id.
    const std::vector<Lookup> lookups = {
        {"Name", "n1", true},    {"Name", "n2", true},   {"Name", "n1", true},    {"!Custom", "c2", true},
        {"!Custom", "c1", true}, {"custom1", "", false}, {"Extra", "", true},     {"!", "1", true},
        {"Missing", "", false},  {"Id", "1", true},      {"IdLonger", "", false},
    };
    for (const Lookup& lookup : lookups) {
        // Starts with the wrong answer, so the check below passes only if the call sets it.
        bool found = !lookup.found;
        EXPECT_EQ(reader.GetFieldByName(lookup.name, found), lookup.value) << lookup.name;
        EXPECT_EQ(found, lookup.found) << lookup.name;
    }
    reader.RewindHeader();
    EXPECT_EQ(reader.GetNextHeaderName(), "Id");
    // Both headers called Name are counted.
    EXPECT_EQ(reader.GetHeaderCount(), 6);
    reader.Close();
    // Set to true so that the lookup on the closed reader has to clear it.
    bool found = true;
    EXPECT_EQ(reader.GetFieldByName("Name", found), "") << "a closed reader has no headers";
    EXPECT_FALSE(found);
}

TEST_F(DelimitedFileReaderTest, FileThatCannotBeOpenedGivesFalse) {
    // A folder would pass a plain test for existence and still cannot be read as a file, so Open
    // must refuse it just as it refuses a missing path.
    std::filesystem::create_directories(Path("folder"));
    for (const std::string& path : {Path("missing.csv"), Path("folder")}) {
        CDelimitedFileReader reader('"', true, ',', true);
        EXPECT_FALSE(reader.Open(path.c_str(), 0, false)) << path;
        EXPECT_EQ(reader.GetHeaderCount(), 0);
        // Both start as false, so the end flag below comes from ReadField. A loop that runs until
        // the end flag is set therefore stops after one call even when Open has failed.
        bool endOfRecord = false, endOfFile = false;
        EXPECT_EQ(reader.ReadField(endOfRecord, endOfFile), "");
        EXPECT_TRUE(endOfFile) << "nothing to read is the end of the data";
    }
}

// A quoted address of two lines is one field; where its lines meet, one blank stands between
// their texts, so "Flat 3" and "Old Mill" never run into one word.
TEST_F(DelimitedFileReaderTest, LinesOfAQuotedFieldMeetAtOneBlank) {
    const struct {
        const char* what;
        std::string bytes;
        Settings settings;
        // The blank is added only where it parts two texts. None is added if the text before
        // already ends in one or the next line starts with blanks, an empty line between adds no
        // second one, and a line end right after the opening quote or right before the closing one
        // adds none, also when the quotes are kept.
        Records records;
    } cases[] = {
        {"two lines", "H\r\n\"Flat 3\r\nOld Mill\",x", kPlain, {{"Flat 3 Old Mill", "x"}}},
        {"LF and CR line ends", "H\r\n\"a\nb\rc\",x", kPlain, {{"a b c", "x"}}},
        {"quotes kept", "H\r\n\"Flat 3\r\nOld Mill\",x", kKeep, {{"\"Flat 3 Old Mill\"", "x"}}},
        {"a blank before the line end", "H\r\n\"Flat 3 \r\nOld Mill\",x", kPlain, {{"Flat 3 Old Mill", "x"}}},
        {"blanks after the line end are kept as they are",
         "H\r\n\"Flat 3\r\n  Old Mill\",x",
         kPlain,
         {{"Flat 3  Old Mill", "x"}}},
        {"an empty line between", "H\r\n\"Flat 3\r\n\r\nOld Mill\",x", kPlain, {{"Flat 3 Old Mill", "x"}}},
        {"a line end first", "H\r\n\"\r\nOld Mill\",x", kPlain, {{"Old Mill", "x"}}},
        {"a line end first, quotes kept", "H\r\n\"\r\nOld Mill\",x", kKeep, {{"\"Old Mill\"", "x"}}},
        {"a line end last", "H\r\n\"Flat 3\r\n\",x", kPlain, {{"Flat 3", "x"}}},
        {"a line end last, quotes kept", "H\r\n\"Flat 3\r\n\",x", kKeep, {{"\"Flat 3\"", "x"}}},
        {"a separator after the line end", "H\r\n\"a\r\n,b\",x", kPlain, {{"a ,b", "x"}}},
        {"a doubled quote after the line end", "H\r\n\"a\r\n\"\"b\"\"\",x", kPlain, {{"a \"b\"", "x"}}},
        {"the next field starts clean", "H\r\n\"a\r\nb\",\"c\",d", kPlain, {{"a b", "c", "d"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAll(c.bytes, c.settings), c.records) << c.what;
}

TEST_F(DelimitedFileReaderTest, LineBreaksInsideQuotesAreKeptWhenAsked) {
    const struct {
        // Line ends in quotes come back as CR LF even where the file has a lone LF: the three
        // lines x, y and z are written with LF and expected with CR LF.
        const char* bytes;
        bool keepQuotes;
        Records records;
    } cases[] = {
        {"A,B\r\n\"Flat \"\"B\"\"\r\nBack Lane\",2\r\n3,4",
         false,
         {{"Flat \"B\"\r\nBack Lane", "2"}, {"3", "4"}}},
        {"A,B\r\n\"x\ny\nz\",2", true, {{"\"x\r\ny\r\nz\"", "2"}}},
        // A line break outside quotes still ends the record.
        {"A,B\r\nx,y\r\nz,w", false, {{"x", "y"}, {"z", "w"}}},
    };
    for (const auto& c : cases) {
        CDelimitedFileReader reader('"', c.keepQuotes, ',', true);
        // Set ahead of Open, since the header row is already available when Open returns.
        reader.SetKeepLineBreaks(true);
        ASSERT_TRUE(reader.Open(WriteFile(c.bytes).c_str(), 0, false));
        EXPECT_EQ(ReadAll(reader), c.records) << c.bytes;
    }
}

} // namespace
