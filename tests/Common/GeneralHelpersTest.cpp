/*
 * Pins down the results of the general helper functions, mostly with tables of inputs and expected
 * outputs, including odd input such as empty, null or unclosed text. Tests that touch files or
 * stored settings run in a sandbox, and those that depend on time, sleeping or windows put a fake
 * in place for as long as the fake object lives. One test forks a real child process, and its
 * order of closing pipes and waiting matters. The last group fills a user store and a machine-wide
 * store to show which setting wins when storefront folders are looked up.
 */
#include "Common/GeneralHelpers.h"

#include "Common/ErrorReport.h"
#include "Common/RegistryKey.h"
#include "Platform/Win/Desktop.h"
#include "Platform/Win/Registry.h"
#include "Platform/Win/System.h"
#include "support/FakeClock.h"
#include "support/FakeDesktop.h"
#include "support/Sandbox.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class GeneralHelpersTest : public vqtest::SandboxTest {};

// Copies the list into a standard vector, which the test macros can compare as a whole and print
// on failure.
std::vector<std::string> Items(const CStringArray& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.GetSize(); ++i)
        items.emplace_back(list.GetAt(i));
    return items;
}

// Files, folders and processes.

TEST_F(GeneralHelpersTest, ProgramPathIsTheProgramFolderAndTheName) {
    EXPECT_STREQ(GetProgramPath("QuarlLog.txt"), (ProgramFolder() + "/QuarlLog.txt").c_str());
    // Backslashes in the name come out as slashes, so paths written in the Windows way work here.
    EXPECT_STREQ(GetProgramPath("websites\\My Shop\\VQ_Orders.mdb"),
                 (ProgramFolder() + "/websites/My Shop/VQ_Orders.mdb").c_str());
    // Without a name the result is the folder with its closing slash, ready for a name to be
    // appended.
    EXPECT_STREQ(GetProgramPath(), (ProgramFolder() + "/").c_str());
}

TEST_F(GeneralHelpersTest, WaitForFileTriesAndPausesOnlyBetweenTries) {
    vqtest::WriteWholeFile(Path("here.txt"), "x");
    fs::create_directories(Path("folder"));
    // With zero tries the answer is false even though the file exists, because no look is taken.
    EXPECT_FALSE(WaitForFile(Path("here.txt").c_str(), 0, 1000));
    EXPECT_TRUE(WaitForFile(Path("here.txt").c_str(), 1, 1000));
    EXPECT_TRUE(WaitForFile(Path("folder").c_str(), 1, 1000));

    std::vector<DWORD> pauses;
    std::function<void()> duringPause;
    // The fake notes each pause instead of sleeping and can run an action during it, which lets a
    // file appear between two tries.
    vqtest::FakeSleep sleeps([&](DWORD ms) {
        pauses.push_back(ms);
        if (duringPause)
            duringPause();
    });
    // Three tries have two gaps between them, hence two pauses of 300.
    EXPECT_FALSE(WaitForFile(Path("missing.txt").c_str(), 3, 300));
    EXPECT_EQ(pauses, (std::vector<DWORD>{300, 300})) << "no pause after the last try";

    pauses.clear();
    // The file is created in the first pause, so the second of five tries finds it and no further
    // pause follows.
    duringPause = [&] { vqtest::WriteWholeFile(Path("late.txt"), "x"); };
    EXPECT_TRUE(WaitForFile(Path("late.txt").c_str(), 5, 1000));
    EXPECT_EQ(pauses, std::vector<DWORD>{1000}) << "found at the try after it appeared";
}

TEST_F(GeneralHelpersTest, WriteFileTextReplacesTheFileAndReadFileTextReadsItBack) {
    std::string path = Path("note.txt");
    // The old content is longer than the new, so a write that did not cut the file would leave a
    // tail behind.
    vqtest::WriteWholeFile(path, "a much longer old content\r\n");
    EXPECT_TRUE(WriteFileText(path.c_str(), "line one\r\nline two"));
    EXPECT_EQ(vqtest::ReadWholeFile(path), "line one\r\nline two");
    EXPECT_STREQ(ReadFileText(path.c_str()), "line one\r\nline two");

    // Writing an empty text succeeds and leaves a file of zero bytes.
    EXPECT_TRUE(WriteFileText(path.c_str(), ""));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_STREQ(ReadFileText(path.c_str()), "");
}

TEST_F(GeneralHelpersTest, FileTextFailuresGiveEmptyOrFalse) {
    // The length is given because the text holds a zero byte: 6 + 1 + 5 = 12. Reading gives only
    // the part before that byte.
    vqtest::WriteWholeFile(Path("nul.bin"), std::string("before\0after", 12));
    EXPECT_STREQ(ReadFileText(Path("nul.bin").c_str()), "before");
    // A missing file reads as an empty text, just as an empty file does, so the result alone
    // cannot tell them apart.
    EXPECT_STREQ(ReadFileText(Path("missing.txt").c_str()), "");

    // The flag is global and may have been set earlier, so it is cleared before the call under
    // test.
    g_bExceptionHandled = false;
    EXPECT_FALSE(WriteFileText(Path("no/such/folder/x.txt").c_str(), "text"));
    EXPECT_FALSE(g_bExceptionHandled) << "a plain failure is not an exception";
}

TEST_F(GeneralHelpersTest, CreateFolderPathCreatesEveryFolderOfThePath) {
    // With true the last part is taken as a file name and only the folders before it are made;
    // with false the last part becomes a folder too.
    CreateFolderPath((Temp() + "\\backup\\daily\\orders.zip").c_str(), true);
    EXPECT_TRUE(fs::is_directory(Path("backup/daily")));
    EXPECT_FALSE(fs::exists(Path("backup/daily/orders.zip")));

    CreateFolderPath((Temp() + "/backup/daily/more").c_str(), false);
    EXPECT_TRUE(fs::is_directory(Path("backup/daily/more")));
}

TEST_F(GeneralHelpersTest, FindFilesListsOneKindOfEntry) {
    std::string folder = Path("websites");
    vqtest::WriteWholeFile(folder + "/b.txt", "");
    // The names are created out of order and in mixed case. The results come sorted without regard
    // to case: another stands before Shop, though a plain byte order would put the capital first.
    vqtest::WriteWholeFile(folder + "/A.txt", "");
    fs::create_directories(folder + "/Shop");
    fs::create_directories(folder + "/another");

    CStringArray list;
    EXPECT_TRUE(FindFiles(folder.c_str(), list, false, false));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"A.txt", "b.txt"}));

    list.RemoveAll();
    // The third argument picks folders instead of files, and the fourth asks for full paths. A
    // slash at the end of the folder is not doubled in them.
    EXPECT_TRUE(FindFiles((folder + "/").c_str(), list, true, true));
    EXPECT_EQ(Items(list), (std::vector<std::string>{folder + "/another", folder + "/Shop"}));

    list.RemoveAll();
    // Results are added to what the list already holds, so a caller who wants only new ones has to
    // clear it first.
    list.Add("kept");
    EXPECT_TRUE(FindFiles(folder.c_str(), list, true, false));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"kept", "another", "Shop"}));
}

TEST_F(GeneralHelpersTest, FindFilesCountsDotEntriesOnlyWhenFoldersAreAsked) {
    std::string onlyFiles = Path("files");
    vqtest::WriteWholeFile(onlyFiles + "/a.txt", "");
    fs::create_directories(Path("empty"));

    CStringArray list;
    // The return value does not say that something was listed. When folders are asked for, the
    // entries . and .. make it true although the list stays empty; an empty folder searched for
    // files gives false.
    EXPECT_TRUE(FindFiles(onlyFiles.c_str(), list, true, false));
    EXPECT_EQ(list.GetSize(), 0);
    EXPECT_FALSE(FindFiles(Path("empty").c_str(), list, false, false));
    EXPECT_FALSE(FindFiles(Path("missing").c_str(), list, true, false));
    EXPECT_EQ(list.GetSize(), 0);
}

TEST(GeneralHelpers, PathsSplitAtTheLastBackslashElseTheLastSlash) {
    struct Row {
        const char* path;
        const char* name;
        const char* folder;
        const char* separator;
    };
    // A path without a separator, or with one at its very end, comes back whole as the name, with
    // an empty folder and a slash as separator.
    const Row rows[] = {
        {"C:\\Prog\\VQ_PKQ.exe", "VQ_PKQ.exe", "C:\\Prog", "\\"},
        {"http://www.example.com/shop/orders.xml", "orders.xml", "http://www.example.com/shop", "/"},
        {"/home/vq/websites/Shop", "Shop", "/home/vq/websites", "/"},
        // A backslash wins over a later slash.
        {"C:\\data\\a/b", "a/b", "C:\\data", "\\"},
        {"C:\\Prog\\", "C:\\Prog\\", "", "/"},
        {"plain.txt", "plain.txt", "", "/"},
        {"", "", "", "/"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(GetFileNameFromPath(row.path), row.name) << row.path;
        // Both outputs start with old text, so a row with an empty folder proves that the call
        // clears it.
        CString folder = "old", separator = "old";
        EXPECT_STREQ(SplitPath(row.path, folder, separator), row.name) << row.path;
        EXPECT_STREQ(folder, row.folder) << row.path;
        EXPECT_STREQ(separator, row.separator) << row.path;
    }
}

TEST(GeneralHelpers, JoinPathAddsTheSeparatorOnlyWhenMissing) {
    struct Row {
        const char* folder;
        const char* name;
        bool noSeparatorForEmpty;
        const char* separator;
        const char* joined;
    };
    // A folder that already ends in the separator gets no second one. An empty folder still gets
    // one unless the flag is set. Backslashes end up as slashes, while another separator such as a
    // comma and a space is used as it is.
    const Row rows[] = {
        {"/data", "a.txt", false, "/", "/data/a.txt"},
        {"/data/", "a.txt", false, "/", "/data/a.txt"},
        {"", "a.txt", false, "/", "/a.txt"},
        {"", "a.txt", true, "/", "a.txt"},
        {"websites\\Shop", "VQ_Orders.mdb", false, "\\", "websites/Shop/VQ_Orders.mdb"},
        {"websites\\", "Shop", false, "\\", "websites/Shop"},
        {"ftp/out", "TestFile.txt", false, "\\", "ftp/out/TestFile.txt"},
        {"a", "b", false, ", ", "a, b"},
        {"a, ", "b", false, ", ", "a, b"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(JoinPath(row.folder, row.name, row.noSeparatorForEmpty, row.separator), row.joined)
            << row.folder << " + " << row.name;
    EXPECT_STREQ(JoinPath("/data", "a.txt"), "/data/a.txt");
}

TEST(GeneralHelpers, BackslashIfMissingGivesTheSystemSeparator) {
    EXPECT_STREQ(BackslashIfMissing("/data"), "/");
    EXPECT_STREQ(BackslashIfMissing(""), "/");
    EXPECT_STREQ(BackslashIfMissing("/data/"), "");
    // A backslash at the end also counts as a separator, though the one handed out is a slash.
    EXPECT_STREQ(BackslashIfMissing("C:\\data\\"), "");
}

TEST(GeneralHelpers, UpdateWindowChainRepaintsAtMostTwentyWindowsUpwards) {
    vqtest::FakeDesktop desktop;
    HWND top = desktop.Add("Top");
    HWND child = desktop.Add("Child", top);
    UpdateWindowChain(child);
    // The window itself comes first, then its parent.
    EXPECT_EQ(desktop.repainted, (std::vector<HWND>{child, top}));

    // Thirty levels below the top make a chain of 31 windows. The walk starts at the deepest and
    // stops after 20, so the top ones are not reached.
    HWND deepest = top;
    for (int i = 0; i < 30; ++i)
        deepest = desktop.Add("Level", deepest);
    desktop.repainted.clear();
    UpdateWindowChain(deepest);
    ASSERT_EQ(desktop.repainted.size(), 20u);
    EXPECT_EQ(desktop.repainted.front(), deepest);

    desktop.repainted.clear();
    UpdateWindowChain(nullptr);
    EXPECT_TRUE(desktop.repainted.empty());
}

TEST(GeneralHelpers, WaitForProcessRepaintsUntilTheProcessEnds) {
    vqtest::FakeDesktop desktop;
    HWND window = desktop.Add("Orders");
    struct Case {
        const char* name;
        // Counted from 1, so 2 means that the child ends while the second pause is running.
        int endsDuringPause; // 0: runs on
        int seconds;
        std::vector<DWORD> pauses;
        size_t repaints;
        DWORD code;
    };
    // One pause of 250 comes first, then each turn repaints and pauses 500. One second allows two
    // turns, hence 250, 500, 500 and two repaints. In the first case the wait stops after one
    // turn, long before its 30 seconds.
    const Case cases[] = {
        {"ends during the first turn", 2, 30, {250, 500}, 1, 0},
        {"runs past the wait", 0, 1, {250, 500, 500}, 2, STILL_ACTIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The child ends when the test closes the pipe.
        int release[2];
        ASSERT_EQ(pipe(release), 0);
        pid_t child = fork();
        if (child == 0) {
            // The child must close its own copy of the write end. With that copy open, its read
            // would never see the end of the pipe and it would not exit.
            close(release[1]);
            char byte;
            // Closing the pipe makes read return 0, which ends the loop. Only a read interrupted
            // by a signal is tried again.
            while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
            }
            // Leaves at once, without the exit handlers and buffered output that the child
            // inherited from the test program.
            _exit(0);
        }
        close(release[0]);
        // Returns only when the child has really ended, so the next look at the process cannot
        // come too early and add a turn.
        auto endChild = [&] {
            close(release[1]);
            siginfo_t info{};
            // Until it has ended, without collecting it: that is WaitForProcess's part.
            waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
        };
        std::vector<DWORD> pauses;
        HANDLE process = OpenProcessForPid(child);
        desktop.repainted.clear();
        {
            vqtest::FakeSleep sleeps([&](DWORD ms) {
                pauses.push_back(ms);
                // The count is at least 1 here, so a value of 0 never matches and that child keeps
                // running.
                if (static_cast<int>(pauses.size()) == c.endsDuringPause)
                    endChild();
            });
            WaitForProcess(window, process, c.seconds);
        }
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(desktop.repainted.size(), c.repaints) << "one repaint a turn, two turns a second";
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        EXPECT_EQ(code, c.code);
        // The child that outlived the wait must be ended before waitpid, which would otherwise
        // block forever.
        if (c.endsDuringPause == 0)
            endChild();
        CloseHandle(process);
        // Collects the child if that has not happened yet; if it has, the call fails at once and
        // the result does not matter.
        waitpid(child, nullptr, 0);
    }
}

// Texts, fields and numbers.

TEST(GeneralHelpers, ExtractBracketFieldReadsOneFieldAtATime) {
    struct Row {
        const char* text;
        int start;
        const char* field;
        int next;
    };
    // The start is the index of an opening bracket, and the result is where the next field starts
    // or -1 at the end. For [][x] the field is empty but the result is 2, so only the result tells
    // an empty field from none.
    const Row rows[] = {
        {"[a][b]", 0, "a", 3}, {"[a][b]", 3, "b", -1}, {"[a][b]", -1, "", -1},
        {"[abc", 0, "", -1},   {"[][x]", 0, "", 2},    {"[a]b", 0, "a", 3},
    };
    for (const Row& row : rows) {
        CString field = "stale";
        EXPECT_EQ(ExtractBracketField(row.text, row.start, field), row.next) << row.text << " @" << row.start;
        EXPECT_STREQ(field, row.field) << row.text << " @" << row.start;
    }
}

TEST(GeneralHelpers, NextBracketFieldWalksTheFields) {
    // The position is -2 before the first field, then the index of the closing bracket just read,
    // here 2 and 5, and -1 when no field is left. Further calls stay at -1, so a loop can stop
    // there.
    int position = -2;
    EXPECT_STREQ(NextBracketField("[a][b]", position), "a");
    EXPECT_EQ(position, 2);
    EXPECT_STREQ(NextBracketField("[a][b]", position), "b");
    EXPECT_EQ(position, 5);
    EXPECT_STREQ(NextBracketField("[a][b]", position), "");
    EXPECT_EQ(position, -1);
    EXPECT_STREQ(NextBracketField("[a][b]", position), "");
    EXPECT_EQ(position, -1);

    position = -2;
    EXPECT_STREQ(NextBracketField("x[open", position), "");
    EXPECT_EQ(position, -1);
}

TEST(GeneralHelpers, ExtractNestedBracketTextKeepsInnerBrackets) {
    struct Row {
        const char* text;
        int start;
        const char* result;
        int position;
    };
    // The position ends just past the matching bracket: in x[a[b]c]y that bracket is at 7, giving
    // 8. Without a closing bracket the rest of the text is returned, and the position is the
    // length of the text. A closing bracket before the first opening one is skipped.
    const Row rows[] = {
        {"x[a[b]c]y", 0, "a[b]c", 8}, {"x[a[b]c]y", -2, "a[b]c", 8}, {"[one][two]", 5, "two", 10},
        {"[a[b", 0, "a[b", 4},        {"no brackets", 0, "", 11},    {"][a]", 0, "a", 4},
    };
    for (const Row& row : rows) {
        int position = row.start;
        EXPECT_STREQ(ExtractNestedBracketText(row.text, position), row.result) << row.text;
        EXPECT_EQ(position, row.position) << row.text;
    }
}

TEST(GeneralHelpers, SmallTextBuilders) {
    struct Row {
        std::function<CString()> build;
        const char* expected;
    };
    // Quotes are stripped only as a pair, so a text with just an opening quote is kept, but a lone
    // quote becomes empty. RemoveSpaces takes out spaces and leaves the tab. An index is added
    // only when it is above the given limit.
    const std::vector<Row> rows = {
        {[] { return AppendNumber("Row", 12); }, "Row12"},
        {[] { return AppendLongNumber("Row", -7); }, "Row-7"},
        {[] { return AppendIndexIfAbove("ImportSettings", 1, 0); }, "ImportSettings1"},
        {[] { return AppendIndexIfAbove("ImportSettings", 0, 0); }, "ImportSettings"},
        {[] { return FormatLongText(-42); }, "-42"},
        {[] { return WrapNumber(5, "'"); }, "'5'"},
        {[] { return WrapText("a b", "\""); }, "\"a b\""},
        {[] { return AppendCommaList("", "5"); }, "5"},
        {[] { return AppendCommaList("3", "5"); }, "3,5"},
        {[] { return AppendCommaList("3,4", ""); }, "3,4"},
        {[] { return AppendCommaList("", ""); }, ""},
        {[] { return StripQuotes("\"quoted\""); }, "quoted"},
        {[] { return StripQuotes("\""); }, ""},
        {[] { return StripQuotes("\"\""); }, ""},
        {[] { return StripQuotes("\"half"); }, "\"half"},
        {[] { return RemoveSpaces(" a b\tc "); }, "ab\tc"},
        {[] { return EscapeSqlQuotes("O'Neil's"); }, "O''Neil''s"},
    };
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_STREQ(rows[i].build(), rows[i].expected) << "row " << i;

    CStringArray list;
    AddIfNotEmpty(list, "a");
    AddIfNotEmpty(list, "");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a"}));
}

TEST(GeneralHelpers, ToPlainTextMapsTypographicCharacters) {
    struct Row {
        std::string text;
        const char* plain;
    };
    // Some literals are split because a hex escape takes in each hex digit that follows: \xA3
    // directly before 5 would be read as one larger number. Opening double quotes turn into one
    // single quote and closing ones into two double quotes, so the two sides do not match.
    const Row rows[] = {
        {"\xC2\xA3"
         "5",
         "5"},
        {"20\xC2\xB0", "20 degrees"},
        {"it\xE2\x80\x99s \xE2\x80\x9Cok\xE2\x80\x9D", "it's 'ok\"\""},
        {"wait\xE2\x80\xA6", "wait..."},
        {"a\xE2\x80\x93"
         "b\xE2\x80\x94"
         "c\xC2\xB7"
         "d",
         "a-b-c-d"},
        {"Caf\xC3\xA9 Espa\xC3\xB1"
         "a",
         "Cafe Espana"},
        {"Stra\xC3\x9F"
         "e",
         "StraBe"},
        {"\xC2\xBD\xC2\xBC\xC2\xBE", "1/21/43/4"},
        {"X\xE2\x84\xA2 \xC2\xA9 \xC2\xAE", "X(TM) (c) (R)"},
        {"5\xC2\xB5m 3m\xC2\xB2 \xC2\xB1", "5 mewm 3m squared +-"},
        {"no\xC2\xA0"
         "break\x1A\x1D\x1E|",
         "no break   |"},
        {"tab\tline\r\n\x01\x7F", "tab\tline\r\n\x7F"},
        // Characters that code page 1252 has but the map does not, and ones it lacks, go.
        {"\xE2\x82\xAC"
         "1 \xC3\xA8 \xE4\xB8\xAD",
         "1  "},
        // Bytes that are not UTF-8 are read as code page 1252.
        {"\xA3"
         "5 \x92"
         "a\xE9",
         "5 'ae"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(ToPlainText(row.text.c_str()), row.plain) << row.text;
}

TEST(GeneralHelpers, EscapeHtmlWritesEntitiesWithinTheMaximum) {
    struct Row {
        std::string text;
        int maximum;
        const char* extra;
        const char* escaped;
    };
    // The result stays shorter than the maximum, and an entity is written whole or not at all.
    // With 6, "Tom " has 4 characters and &amp; would make 9, so it stops there. With 10 those 9
    // fit, but one more space would reach 10. A maximum of -1 sets no limit. Characters in the
    // extra text stay as they are, and typographic quotes become plain ones before they are
    // escaped.
    const Row rows[] = {
        {"Tom & Jerry <3>", -1, "", "Tom &amp; Jerry &#60;3&gt;"},
        {"Tom & Jerry <3>", 6, "", "Tom "},
        {"Tom & Jerry <3>", 10, "", "Tom &amp;"},
        {"say \"hi\" '@'", -1, "", "say &#34;hi&#34; &#39;&#64;&#39;"},
        {"say \"hi\" '@'", -1, "'@", "say &#34;hi&#34; '@'"},
        {"*+=-/_:.,()\\!$%#;", -1, "", "*+=-/_:.,()\\!$%#;"},
        {"abcdef", 4, "", "abc"},
        {"abc", 0, "", ""},
        {"\xC2\xA3"
         "5 \xE2\x80\x9C"
         "x",
         -1, "", "5 &#39;x"},
        {"a\r\n", -1, "", "a&#13;&#10;"},
    };
    for (const Row& row : rows) {
        CString text = row.text.c_str();
        EscapeHtml(text, row.maximum, row.extra);
        EXPECT_STREQ(text, row.escaped) << row.text << " max " << row.maximum;
    }
}

TEST(GeneralHelpers, IsNumberTextAllowsDigitsAndPointsOnly) {
    EXPECT_FALSE(IsNumberText(nullptr));
    struct Row {
        const char* text;
        bool number;
    };
    // Only the characters are checked, not the form: an empty text and 1..2. both pass, while a
    // sign, a space or a comma fails.
    const Row rows[] = {{"", true},     {"123", true}, {"1.5", true}, {"1..2.", true},
                        {"1,5", false}, {"-1", false}, {" 1", false}, {"1e3", false}};
    for (const Row& row : rows)
        EXPECT_EQ(IsNumberText(row.text), row.number) << row.text;
}

TEST(GeneralHelpers, FormatWindowsErrorAppendsTheSystemText) {
    // The code is an errno value here, and its system text is added in brackets.
    EXPECT_STREQ(FormatWindowsError("Cannot open the file", ENOENT),
                 "Cannot open the file [No such file or directory]");
}

TEST(GeneralHelpers, FormatNowTextGivesDateTimeOrPartOfDay) {
    vqtest::FakeClock clock(2024, 3, 7, 10, 59, 58);
    // The first argument leaves out the time. When the second is set, the result is the part of
    // the day instead.
    EXPECT_STREQ(FormatNowText(true, false), "2024-03-07");
    EXPECT_STREQ(FormatNowText(false, false), "2024-03-07-10-59-58");
    struct Row {
        int hour, minute;
        const char* part;
    };
    // AM runs to 10:59, MID from 11:00 to 12:59, and PM starts at 13:00.
    const Row rows[] = {{0, 0, "AM"},    {10, 59, "AM"}, {11, 0, "MID"},
                        {12, 59, "MID"}, {13, 0, "PM"},  {23, 59, "PM"}};
    for (const Row& row : rows) {
        clock.Set(2024, 3, 7, row.hour, row.minute, 0);
        EXPECT_STREQ(FormatNowText(true, true), row.part) << row.hour << ":" << row.minute;
    }
}

TEST(GeneralHelpers, RoundNumberTextRoundsHalfAwayFromZero) {
    struct Row {
        const char* text;
        int decimals;
        const char* rounded;
    };
    // Numbers are read from the front of the text, so 12abc counts as 12 and abc as 0. A negative
    // number of decimals acts like 0.
    const Row rows[] = {
        {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.5", 0, "3"},      {"-2.5", 0, "-3"},
        {"1.005", 2, "1.01"}, {"0", 2, "0.00"},       {"12abc", 1, "12.0"}, {"abc", 2, "0.00"},
        {"  7.25", 1, "7.3"}, {"2.4", -1, "2"},
    };
    for (const Row& row : rows) {
        CString text = row.text;
        RoundNumberText(text, row.decimals);
        EXPECT_STREQ(text, row.rounded) << row.text << " to " << row.decimals;
    }
    // Parsing moves the number 0.000001 away from zero. The double nearest to 1.005 lies slightly
    // below it and would round to 1.00; as 1.005001 it gives 1.01. Zero moves upwards.
    EXPECT_DOUBLE_EQ(ParseNumberForRounding("-3"), -3.000001);
    EXPECT_DOUBLE_EQ(ParseNumberForRounding("0"), 0.000001);
}

TEST(GeneralHelpers, SnapVatRateBands) {
    // The pairs sit at the edges of the bands. Below 1 the rate is 0, yet 1 and 1.5 give 20 and
    // from 2 it is 5, so the results do not rise steadily. The last change lies between 18.49 and
    // 18.5.
    const std::pair<double, double> rows[] = {
        {0.99, 0},  {1, 20},      {1.5, 20},     {2, 5},     {4, 5},   {9, 15}, {15.99, 15},
        {16, 17.5}, {17.5, 17.5}, {18.49, 17.5}, {18.5, 20}, {25, 20}, {-3, 0}};
    for (const auto& [computed, snapped] : rows)
        EXPECT_EQ(SnapVatRate(computed), snapped) << computed;
}

// Machine, windows and data.

TEST(GeneralHelpers, ComputerNameIsShortAndUpperCase) {
    CString name = GetThisComputerName();
    EXPECT_FALSE(name.IsEmpty());
    // Fifteen characters is the longest a NetBIOS computer name can be.
    EXPECT_LE(name.GetLength(), 15);
    CString upper = name;
    upper.MakeUpper();
    EXPECT_STREQ(name, upper);
}

TEST(GeneralHelpers, PrinterAndClipboardGoThroughTheDesktop) {
    EXPECT_STREQ(GetDefaultPrinterName(""), "") << "the default desktop has no printers";
    EXPECT_FALSE(CopyTextToClipboard("text")) << "the default desktop has no clipboard";

    vqtest::FakeDesktop desktop;
    // A name that was chosen is returned without a look at the printers, as this desktop has none
    // yet.
    EXPECT_STREQ(GetDefaultPrinterName("Chosen"), "Chosen");
    EXPECT_STREQ(GetDefaultPrinterName(""), "");
    desktop.printers = {"Laser", "Labels"};
    EXPECT_STREQ(GetDefaultPrinterName(""), "Laser");

    EXPECT_TRUE(CopyTextToClipboard("order 12"));
    EXPECT_EQ(desktop.clipboard, "order 12");
    desktop.clipboardWorks = false;
    EXPECT_FALSE(CopyTextToClipboard("again"));
    EXPECT_FALSE(CopyTextToClipboard(nullptr));
}

TEST(GeneralHelpers, FindWindowByTitleMatchesBothPartsOfAPattern) {
    vqtest::FakeDesktop desktop;
    HWND untitled = desktop.Add("");
    HWND printOnly = desktop.Add("Print preview");
    HWND both = desktop.Add("Print - Invoice 12");
    (void)untitled;
    // No window has the first title, so the pattern is tried on the top windows. The parts on both
    // sides of # must occur in the title, which rules out the print preview.
    EXPECT_EQ(FindWindowByTitle("nothing", "Print#Invoice"), both);
    // An empty part after # matches any title, so the first window with Print wins.
    EXPECT_EQ(FindWindowByTitle("nothing", "Print#"), printOnly);
    EXPECT_EQ(FindWindowByTitle("nothing", ""), printOnly) << "the first window that has a title";
    EXPECT_EQ(FindWindowByTitle("nothing", "Delivery#Note"), nullptr);
}

TEST(GeneralHelpers, FindWindowByTitleSearchesTheChildrenOfTheFirstMatch) {
    vqtest::FakeDesktop desktop;
    HWND browser = desktop.Add("invoice.htm - Browser");
    HWND frame = desktop.Add("Frame", browser);
    // The dialog is a grandchild of the browser window, so the search has to go deeper than direct
    // children.
    HWND printDialog = desktop.Add("Print", frame);
    desktop.Add("Print", desktop.Add("Other window"));
    EXPECT_EQ(FindWindowByTitle("invoice.htm", "Print"), printDialog);
    EXPECT_EQ(FindWindowByTitle("invoice.htm", "Save"), nullptr);
    EXPECT_EQ(FindWindowByTitle("missing.htm", "Save"), nullptr);
    // A later search does not see the match of an earlier one.
    EXPECT_EQ(FindWindowByTitle("invoice.htm", "Print"), printDialog);
    EXPECT_EQ(FindWindowByTitle("nothing", "nothing"), nullptr);
}

// Both stores are empty at the start of a test, and the version set in SetUp is the one the calls
// ask for, so the values written are the ones looked up.
class StorefrontFolderTest : public vqtest::SandboxTest {
protected:
    static constexpr int kVersion = 11;

    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(kVersion, true);
    }

    // The machine-wide store is read-only: fill a scratch user store and copy it into place.
    void WriteMachineValue(const char* subkey, const char* name, const char* value) {
        vqtest::ScopedEnv env;
        // The user store follows this variable, so the value goes to a scratch file and not among
        // the user's own settings. The scratch folder stays for the whole test.
        env.Set("XDG_CONFIG_HOME", Path("machine-scratch"));
        CRegistryKey().WriteString(RegKeyStorefront, subkey, name, value);
        // Saving needs the folder of the machine store to exist.
        fs::create_directories(fs::path(RegStoreFile(HKEY_LOCAL_MACHINE)).parent_path());
        ASSERT_EQ(RegSaveStore(HKEY_CURRENT_USER, RegStoreFile(HKEY_LOCAL_MACHINE)), ERROR_SUCCESS);
    }
    void WriteUserValue(const char* subkey, const char* name, const char* value) {
        CRegistryKey().WriteString(RegKeyStorefront, subkey, name, value);
    }
};

TEST_F(StorefrontFolderTest, SiteFolderPrefersTheSitesFolderOverTheInstallRoot) {
    WriteUserValue("", "Site", "MyShop");
    // An empty name writes the default value of the key.
    WriteUserValue("\\Original\\InstallRoot", "", "/opt/corvex");

    // An empty site is filled from the stored value; one that is already given is kept, as the
    // calls below show.
    CString site;
    EXPECT_STREQ(GetStorefrontSiteFolder(site, "", "\\Sites", kVersion), "/opt/corvex/Sites/MyShop");
    EXPECT_STREQ(site, "MyShop");

    WriteMachineValue("\\Sites", "SitesFolder", "/srv/corvex-sites");
    site = "Given";
    // The machine's sites folder is used as it stands, without the \Sites argument. A folder
    // passed by the caller beats both settings and does get the sub-folder added.
    EXPECT_STREQ(GetStorefrontSiteFolder(site, "", "\\Sites", kVersion), "/srv/corvex-sites/Given");
    EXPECT_STREQ(GetStorefrontSiteFolder(site, "/else", "\\Sub", kVersion), "/else/Sub/Given");
}

TEST_F(StorefrontFolderTest, SitesFolderTakesTheSitesSubFolderWhenItExists) {
    WriteUserValue("", "Site", "MyShop");
    std::string root = Path("corvex");
    WriteUserValue("\\Original\\InstallRoot", "", root.c_str());
    // Unlike the call for a single site, this one overwrites what the site held before.
    CString site = "stale";
    EXPECT_STREQ(GetStorefrontSitesFolder(site, kVersion), root.c_str());
    EXPECT_STREQ(site, "MyShop");

    fs::create_directories(root + "/Sites");
    EXPECT_STREQ(GetStorefrontSitesFolder(site, kVersion), (root + "/Sites").c_str());

    // The stored folder now ends in a slash. The Sites folder below it is still found and joined
    // with a single slash.
    WriteMachineValue("\\Sites", "SitesFolder", (root + "/").c_str());
    EXPECT_STREQ(GetStorefrontSitesFolder(site, kVersion), (root + "/Sites").c_str());
}

TEST_F(StorefrontFolderTest, NothingStoredGivesEmptyTexts) {
    // With nothing stored the old site text must be cleared too, so a caller does not go on with a
    // stale name.
    CString site = "stale";
    EXPECT_STREQ(GetStorefrontSitesFolder(site, kVersion), "");
    EXPECT_STREQ(site, "");
}

} // namespace
