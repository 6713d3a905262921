/*
 * Checks how CFileGen reads and writes files in a test's sandbox folder. The line tests put exact
 * bytes on disk, read them back through ReadAll and compare the texts together with the end flags;
 * the others step through ReadChar, AtEnd, WriteLine and Close. The mode given to Open decides
 * what is possible: 1 reads and does not create, 2 appends and creates, 3 reads and appends
 * through one object. Without an open file, reads give an empty line or 0 and writes return false.
 */
#include "Common/Files/FileGen.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<std::string, bool>>;

class FileGenTest : public vqtest::SandboxTest {
protected:
    // Every line with its end flag, up to and including the first true, then one call more.
    Lines ReadAll(const std::string& bytes) {
        std::string path = Path("Orders.txt");
        vqtest::WriteWholeFile(path, bytes);
        CFileGen file;
        EXPECT_TRUE(file.Open(path.c_str(), 1));
        return ReadAll(file);
    }

    static Lines ReadAll(CFileGen& file) {
        Lines lines;
        CString line;
        bool atEnd = false;
        // The cap of 100 keeps a reader that never reports the end from looping for good; the
        // comparison then fails on the surplus lines.
        while (!atEnd && lines.size() < 100) {
            atEnd = file.ReadLine(line);
            lines.emplace_back(line.str(), atEnd);
        }
        // Reading on past the end must give an empty line with true again, so each expected list
        // closes with that pair.
        atEnd = file.ReadLine(line);
        lines.emplace_back(line.str(), atEnd);
        return lines;
    }
};

TEST_F(FileGenTest, EveryKindOfLineEndReadsAsOne) {
    // 8091 characters and a CR fill 8092 bytes, so the LF of the split pair is the first byte of
    // the next block. In the row with a lone CR that place holds the y, which must not be
    // swallowed.
    const std::string x8091(8091, 'x');
    // Starting at offset 3, 20000 characters reach past the borders at 8092 and 16184.
    const std::string longLine(20000, 'L');
    struct Row {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    // A CR or an LF ends a line and takes one following LF with it, but not a following CR. So LF
    // LF is one end, while CR CR and LF CR are two with an empty line between. The last line
    // already carries true, whether or not a line end follows it.
    const std::vector<Row> rows = {
        {"CR LF", "a\r\nb\r\n", {{"a", false}, {"b", true}, {"", true}}},
        {"no final line end", "a\r\nb", {{"a", false}, {"b", true}, {"", true}}},
        {"LF LF is one end", "a\n\nb", {{"a", false}, {"b", true}, {"", true}}},
        {"CR LF CR LF", "a\r\n\r\nb", {{"a", false}, {"", false}, {"b", true}, {"", true}}},
        {"CR", "a\rb", {{"a", false}, {"b", true}, {"", true}}},
        {"CR CR", "a\r\rb", {{"a", false}, {"", false}, {"b", true}, {"", true}}},
        {"LF CR", "a\n\rb", {{"a", false}, {"", false}, {"b", true}, {"", true}}},
        {"empty file", "", {{"", true}, {"", true}}},
        // A zero byte is a character of its line (a buyer's text may hold one): nothing after it
        // is lost or moved.
        {"zero byte",
         std::string("a\r\nb\0c\r\nd", 9),
         {{"a", false}, {std::string("b\0c", 3), false}, {"d", true}, {"", true}}},
        {"zero bytes at a line's start and end",
         std::string("\0a\0\r\n\0", 6),
         {{std::string("\0a\0", 3), false}, {std::string(1, '\0'), true}, {"", true}}},
        {"CR LF split by the block border", x8091 + "\r\ny", {{x8091, false}, {"y", true}, {"", true}}},
        {"CR at the block border", x8091 + "\ry", {{x8091, false}, {"y", true}, {"", true}}},
        {"line across two borders",
         "a\r\n" + longLine + "\r\nz",
         {{"a", false}, {longLine, false}, {"z", true}, {"", true}}},
        {"zero byte in a later block",
         std::string(9000, 'x') + '\0' + "\r\nseen\r\n" + std::string(8000, 'y'),
         {{std::string(9000, 'x') + '\0', false},
          {"seen", false},
          {std::string(8000, 'y'), true},
          {"", true}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ReadAll(row.bytes), row.lines) << row.what;
}

TEST_F(FileGenTest, ReadCharGivesEveryByteAndAtEndTellsAZeroByteFromTheEnd) {
    std::string path = Path("Chars.txt");
    // The literal is split because a hex escape takes in the hex digits that follow, and b is one.
    // The length 4 keeps the bytes from the zero on.
    vqtest::WriteWholeFile(path, std::string("\xA7"
                                             "b\0c",
                                             4));
    CFileGen file;
    EXPECT_EQ(file.ReadChar(), 0) << "no file open";
    ASSERT_TRUE(file.Open(path.c_str(), 1));
    EXPECT_EQ(file.ReadChar(), '\xA7') << "bytes pass unconverted";
    EXPECT_EQ(file.ReadChar(), 'b');
    EXPECT_EQ(file.ReadChar(), 0);
    EXPECT_FALSE(file.AtEnd()) << "a zero byte of the file";
    EXPECT_EQ(file.ReadChar(), 'c');
    // Past the end the result is 0 as well, so a caller has to ask AtEnd after a 0.
    EXPECT_EQ(file.ReadChar(), 0);
    EXPECT_TRUE(file.AtEnd());
}

TEST_F(FileGenTest, WriteLineAppendsAfterWhatIsThere) {
    std::string path = Path("Out.txt");
    vqtest::WriteWholeFile(path, "a\r\n");
    {
        CFileGen file;
        ASSERT_TRUE(file.Open(path.c_str(), 2));
        EXPECT_TRUE(file.WriteLine("x", true));
        // With false the line stays open and the next write continues it: y and the later z become
        // yz.
        EXPECT_TRUE(file.WriteLine("y", false));
    }
    EXPECT_EQ(vqtest::ReadWholeFile(path), "a\r\nx\r\ny");

    CFileGen both;
    ASSERT_TRUE(both.Open(path.c_str(), 3));
    CString line;
    EXPECT_FALSE(both.ReadLine(line));
    EXPECT_STREQ(line, "a");
    EXPECT_TRUE(both.WriteLine("z", true));
    // The object is still open here, so the text has to reach the file before WriteLine returns.
    EXPECT_EQ(vqtest::ReadWholeFile(path), "a\r\nx\r\nyz\r\n");
    // The write must not move the reader to the end of the file.
    EXPECT_EQ(ReadAll(both), (Lines{{"x", false}, {"yz", true}, {"", true}}));

    std::string created = Path("New.txt");
    CFileGen fresh;
    ASSERT_TRUE(fresh.Open(created.c_str(), 2));
    EXPECT_TRUE(fresh.WriteLine("first", true));
    fresh.Close();
    fresh.Close();
    EXPECT_EQ(vqtest::ReadWholeFile(created), "first\r\n");
    EXPECT_FALSE(fresh.WriteLine("after close", true));
}

TEST_F(FileGenTest, AFileThatCannotBeOpenedReadsAsEmptyAndTakesNoWrites) {
    std::string path = Path("Missing.txt");
    CFileGen missing;
    EXPECT_FALSE(missing.Open(path.c_str(), 1));
    EXPECT_FALSE(missing.Open(path.c_str(), 1)) << "mode 1 never creates the file";
    // The old text shows that ReadLine empties its argument even when nothing can be read.
    CString line = "stale";
    EXPECT_TRUE(missing.ReadLine(line));
    EXPECT_STREQ(line, "");
    EXPECT_FALSE(missing.WriteLine("x", true));

    vqtest::WriteWholeFile(path, "keep\r\n");
    CFileGen readOnly;
    ASSERT_TRUE(readOnly.Open(path.c_str(), 1));
    EXPECT_FALSE(readOnly.WriteLine("x", true));
    EXPECT_EQ(vqtest::ReadWholeFile(path), "keep\r\n");

    // A reopened file is read from its start again.
    EXPECT_EQ(ReadAll(readOnly), (Lines{{"keep", true}, {"", true}}));
    readOnly.Close();
    ASSERT_TRUE(readOnly.Open(path.c_str(), 1));
    EXPECT_EQ(ReadAll(readOnly), (Lines{{"keep", true}, {"", true}}));
}

} // namespace
