/*
 * Checks that reading a file line by line gives the same UTF-8 lines as decoding it in one piece.
 * LinesOf writes the raw bytes to a sandbox file, opens a reader on it and calls Next until it
 * returns false, so a case is a byte string and the full list of lines expected from it.
 */
#include "Main/channels/WorkLineReader.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WorkLineReaderTest : public vqtest::SandboxTest {
protected:
    std::vector<std::string> LinesOf(const std::string& bytes) {
        const std::string path = Path("work.csv");
        vqtest::WriteWholeFile(path, bytes);
        CWorkLineReader reader;
        EXPECT_TRUE(reader.Open(path.c_str()));
        std::vector<std::string> lines;
        for (CString line; reader.Next(line);)
            lines.push_back(line.GetString());
        return lines;
    }
};

// The lines as a decode of the whole file would split them; the encoding is the whole file's, so
// a Windows-1252 byte on a later line makes the earlier lines Windows-1252 too.
TEST_F(WorkLineReaderTest, LinesAndEncodingAreTheWholeFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // "\r\r\n\n\r" splits as CR, CR LF, LF, CR: four line ends, so four empty lines. In the late
    // Windows-1252 case the lone A3 is not valid UTF-8, so C3 A9 on the line before is read as two
    // characters and comes out as C3 83 C2 A9.
    const Case cases[] = {
        {"every line end", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"blank lines stay, a last line end makes no line", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
        {"CR before CR LF, LF before CR", "\r\r\n\n\r", {"", "", "", ""}},
        {"empty file", "", {}},
        {"the byte-order mark goes", "\xEF\xBB\xBFx\r\ny", {"x", "y"}},
        {"a mark alone is no line", "\xEF\xBB\xBF", {}},
        {"UTF-8 kept", "caf\xC3\xA9\r\n\xC2\xA3z", {"caf\xC3\xA9", "\xC2\xA3z"}},
        {"a late Windows-1252 byte", "caf\xC3\xA9\r\n\xA3z", {"caf\xC3\x83\xC2\xA9", "\xC2\xA3z"}},
        {"a character cut by a line end", "\xC3\n\xA9", {"\xC3\x83", "\xC2\xA9"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.what;
}

// Next has to stay callable after a failed Open and report that there is no line.
TEST_F(WorkLineReaderTest, AMissingFileIsNotOpened) {
    CWorkLineReader reader;
    EXPECT_FALSE(reader.Open(Path("missing.csv").c_str()));
    CString line;
    EXPECT_FALSE(reader.Next(line));
}

} // namespace
