/*
 * Checks the file that keeps the lines of a run on disk, so that they outlast a killed program.
 * While a mark is set with a file, the log hands each new line to it as well as to its list, until
 * the mark is reset or the lines are taken into the file. The writer holds its file while it runs,
 * which is how FindLeftovers and Adopt tell a file in use from one whose writer has gone. Where no
 * file can be made, the same calls work on lines kept in memory.
 */
#include "Common/Settings/RunLinesFile.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class RunLinesFileTest : public vqtest::SandboxTest {
protected:
    std::string Folder() const { return ProgramFolder() + "/Run lines"; }
    // Gives the stored lines without the header and without line ends, whether they are on disk or
    // in memory.
    static std::vector<std::string> LinesOf(const CRunLinesFile& file) {
        std::vector<std::string> lines;
        file.ForEachLine([&](const CString& line) { lines.emplace_back(line.GetString()); });
        return lines;
    }

    // Fixes the time, so the log stamps its lines with 09:00:00 and the text can be compared
    // exactly.
    vqtest::FakeClock clock{2026, 12, 15, 9, 0, 0};
};

TEST_F(RunLinesFileTest, TheMarkedLinesOfTheLogGoToTheFileAsTheyCome) {
    CMemoryListBox list;
    CLogFile log(true, 17);
    log.SetListBox(&list);
    // Five marked lines against a limit of three: the list drops two, yet the file and
    // TakeMarkedLines still have all five.
    log.SetListLimit(3);
    CRunLinesFile file;
    file.Create({"owner@example.com", 0x50});
    ASSERT_TRUE(file.IsOnDisk());
    EXPECT_EQ(file.Folder(), Folder()) << "beside the program log";
    log.AddLine("before the mark");
    log.SetMark(true, &file);
    for (int i = 1; i <= 5; ++i)
        log.AddLine("line " + std::to_string(i));
    // On disk at once: a kill now loses none of them.
    const std::string text = vqtest::ReadWholeFile(file.Path().GetString());
    // The header ends with an empty line, and the conditions are written in decimal, so 0x50
    // appears as 80. The line added before the mark is absent.
    EXPECT_EQ(text, "To: owner@example.com\r\nConditions: 80\r\n\r\n"
                    "   09:00:00 line 1\r\n   09:00:00 line 2\r\n   09:00:00 line 3\r\n"
                    "   09:00:00 line 4\r\n   09:00:00 line 5\r\n");
    EXPECT_EQ(list.GetCount(), 3) << "the list keeps its limit";
    const CStringArray taken = log.TakeMarkedLines();
    ASSERT_EQ(taken.GetSize(), 5);
    EXPECT_EQ(taken[0], "   09:00:00 line 1");
    // The log was given a pointer to the file, and the file is destroyed before the log, so the
    // mark has to be let go of first.
    log.ResetMark();
    log.AddLine("after the mark");
    EXPECT_EQ(LinesOf(file).size(), 5u) << "the file is let go of";
    log.SetListBox(nullptr);
}

TEST_F(RunLinesFileTest, ARunWhoseLinesAreCollectedInMemoryLeavesThoseInTheFile) {
    CMemoryListBox list;
    CLogFile log(true, 17);
    log.SetListBox(&list);
    CRunLinesFile file;
    file.Create({"owner@example.com", 0x10});
    log.SetMark(true, &file);
    log.AddLine("to the list");
    {
        CStringArray memory;
        CLogFile::ScopedToMemory toMemory(log, memory);
        log.AddLine("collected one");
        log.AddLine("collected two. Run Failed.");
        // Must run while the lines still go to memory, as it is those that end up in the file.
        // They replace what was there: the line that went to the list is gone, and the two
        // collected lines carry no time stamp. It also ends the writing to the file, so the next
        // line does not reach it.
        log.TakeMarkedLinesIntoFile();
    }
    EXPECT_EQ(LinesOf(file), (std::vector<std::string>{"collected one", "collected two. Run Failed."}))
        << "as TakeMarkedLines gives them";
    log.AddLine("after the mark");
    EXPECT_EQ(LinesOf(file).size(), 2u);
    log.SetListBox(nullptr);
}

// A leftover is a .run file that no writer holds, so the file of the running run and notes.txt are
// both passed over. The time at the start of the names gives the order, 070000 before 080000.
TEST_F(RunLinesFileTest, OnlyTheFilesOfWritersThatHaveGoneAreLeftovers) {
    CRunLinesFile running;
    running.Create({"owner@example.com", 0x10});
    running.Append("a line of the running run");
    CRunLinesFile finder;
    EXPECT_TRUE(finder.FindLeftovers().empty()) << "its writer holds it";
    CRunLinesFile thief;
    // Taking over a file that is still being written would mix two runs, so Adopt refuses it.
    EXPECT_FALSE(thief.Adopt(running.Path()));

    // A killed writer's file: its lock went with it, the last line may lack its line end.
    vqtest::WriteWholeFile(
        Folder() + "/20261215-080000-abc.run",
        "To: a@example.com; b@example.com\r\nConditions: 32\r\n\r\nfirst\r\nsecond\r\nhalf");
    // The kill came in the middle of the first header line. Half an address must not be used as a
    // recipient, so the field reads as empty.
    vqtest::WriteWholeFile(Folder() + "/20261215-070000-abc.run", "To: a@exa");
    vqtest::WriteWholeFile(Folder() + "/notes.txt", "not a run");
    const std::vector<CString> leftovers = finder.FindLeftovers();
    ASSERT_EQ(leftovers.size(), 2u);
    EXPECT_TRUE(leftovers[0].GetString() == Folder() + "/20261215-070000-abc.run") << "oldest first";

    CRunLinesFile cut;
    ASSERT_TRUE(cut.Adopt(leftovers[0]));
    EXPECT_EQ(cut.GetFields().to, "") << "a header cut by the kill names nobody to mail";
    CRunLinesFile left;
    ASSERT_TRUE(left.Adopt(leftovers[1]));
    EXPECT_EQ(left.GetFields().to, "a@example.com; b@example.com");
    EXPECT_EQ(left.GetFields().conditions, 32u);
    left.Append("closing");
    // Append goes straight on after the last byte, so a last line without a line end is joined
    // with the new one: half and closing become one line.
    EXPECT_EQ(LinesOf(left), (std::vector<std::string>{"first", "second", "halfclosing"}));
    left.Remove();
    EXPECT_FALSE(std::filesystem::exists(leftovers[1].GetString()));
}

TEST_F(RunLinesFileTest, WithoutAFileTheLinesAreKeptInMemory) {
    // A file where the folder should be: nothing can be made there.
    vqtest::WriteWholeFile(Folder(), "in the way");
    CRunLinesFile file;
    file.Create({"owner@example.com", 0x10});
    // Failing to make the file is no error for the caller. Append and ForEachLine go on working,
    // and IsOnDisk is what tells the two cases apart.
    EXPECT_FALSE(file.IsOnDisk());
    file.Append("one");
    file.Append("two");
    EXPECT_EQ(LinesOf(file), (std::vector<std::string>{"one", "two"}));
}

} // namespace
