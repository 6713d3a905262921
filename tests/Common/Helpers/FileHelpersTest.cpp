/*
 * Checks the file, folder and path helpers. Tests that touch the disk use a sandbox fixture, whose
 * Path, Temp and ProgramFolder supply the locations, and they prepare or verify files with
 * separate support functions, so that a helper is not judged only by its own counterpart. Tests of
 * plain path text need no fixture and run tables of inputs and expected results. Pauses between
 * tries go to a fake sleep, which can also create the awaited file.
 */
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/Desktop.h"
#include "Platform/Win/Registry.h"
#include "Platform/Win/System.h"
#include "support/AfxText.h"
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

// Adds nothing of its own and only names the suite. GoogleTest does not allow TEST and TEST_F in
// one suite, so the tests without a sandbox use the name FileHelpers instead.
class FileHelpersTest : public vqtest::SandboxTest {};

using vqtest::Items;

TEST_F(FileHelpersTest, ProgramPathIsTheProgramFolderAndTheName) {
    EXPECT_STREQ(GetProgramPath("QuarlLog.txt"), (ProgramFolder() + "/QuarlLog.txt").c_str());
    // Backslashes in the name come out as slashes, while the space in the folder name is kept.
    EXPECT_STREQ(GetProgramPath("websites\\My Shop\\VQ_Orders.mdb"),
                 (ProgramFolder() + "/websites/My Shop/VQ_Orders.mdb").c_str());
    EXPECT_STREQ(GetProgramPath(), (ProgramFolder() + "/").c_str());
}

TEST_F(FileHelpersTest, WaitForFileTriesAndPausesOnlyBetweenTries) {
    vqtest::WriteWholeFile(Path("here.txt"), "x");
    fs::create_directories(Path("folder"));
    // With zero tries the answer is false even though the file exists, since nothing is looked up.
    EXPECT_FALSE(WaitForFile(Path("here.txt").c_str(), 0, 1000));
    EXPECT_TRUE(WaitForFile(Path("here.txt").c_str(), 1, 1000));
    EXPECT_TRUE(WaitForFile(Path("folder").c_str(), 1, 1000));

    std::vector<DWORD> pauses;
    // Stays empty for the first wait. Calling an empty std::function throws, hence the check
    // before the call.
    std::function<void()> duringPause;
    vqtest::FakeSleep sleeps([&](DWORD ms) {
        pauses.push_back(ms);
        if (duringPause)
            duringPause();
    });
    EXPECT_FALSE(WaitForFile(Path("missing.txt").c_str(), 3, 300));
    EXPECT_EQ(pauses, (std::vector<DWORD>{300, 300})) << "no pause after the last try";

    pauses.clear();
    // The file appears during the first pause, so the second of the five tries finds it and only
    // one pause is recorded.
    duringPause = [&] { vqtest::WriteWholeFile(Path("late.txt"), "x"); };
    EXPECT_TRUE(WaitForFile(Path("late.txt").c_str(), 5, 1000));
    EXPECT_EQ(pauses, std::vector<DWORD>{1000}) << "found at the try after it appeared";
}

TEST_F(FileHelpersTest, WriteFileTextReplacesTheFileAndReadFileTextReadsItBack) {
    std::string path = Path("note.txt");
    // The old content is longer than the new one, so a write that failed to truncate would leave a
    // visible tail.
    vqtest::WriteWholeFile(path, "a much longer old content\r\n");
    EXPECT_TRUE(WriteFileText(path.c_str(), "line one\r\nline two"));
    EXPECT_EQ(vqtest::ReadWholeFile(path), "line one\r\nline two");
    EXPECT_STREQ(ReadFileText(path.c_str()), "line one\r\nline two");

    EXPECT_TRUE(WriteFileText(path.c_str(), ""));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_STREQ(ReadFileText(path.c_str()), "");
}

TEST_F(FileHelpersTest, FileTextFailuresGiveEmptyOrFalse) {
    // The length 12 (6 + 1 + 5) is needed: without it the string would end at the zero byte and
    // the file would hold only "before". Reading the file back as text does stop there.
    vqtest::WriteWholeFile(Path("nul.bin"), std::string("before\0after", 12));
    EXPECT_STREQ(ReadFileText(Path("nul.bin").c_str()), "before");
    EXPECT_STREQ(ReadFileText(Path("missing.txt").c_str()), "");

    // The flag is global, so it is cleared first and the check below reflects this call alone.
    g_bExceptionHandled = false;
    EXPECT_FALSE(WriteFileText(Path("no/such/folder/x.txt").c_str(), "text"));
    EXPECT_FALSE(g_bExceptionHandled) << "a plain failure is not an exception";
}

TEST_F(FileHelpersTest, CreateFolderPathCreatesEveryFolderOfThePath) {
    // With true the last part counts as a file name: backup and daily are created, orders.zip is
    // not. With false, as below, the last part becomes a folder too, and parents that already
    // exist are no obstacle.
    CreateFolderPath((Temp() + "\\backup\\daily\\orders.zip").c_str(), true);
    EXPECT_TRUE(fs::is_directory(Path("backup/daily")));
    EXPECT_FALSE(fs::exists(Path("backup/daily/orders.zip")));

    CreateFolderPath((Temp() + "/backup/daily/more").c_str(), false);
    EXPECT_TRUE(fs::is_directory(Path("backup/daily/more")));
}

TEST_F(FileHelpersTest, FindFilesListsOneKindOfEntry) {
    std::string folder = Path("websites");
    vqtest::WriteWholeFile(folder + "/b.txt", "");
    vqtest::WriteWholeFile(folder + "/A.txt", "");
    fs::create_directories(folder + "/Shop");
    fs::create_directories(folder + "/another");

    CStringArray list;
    EXPECT_TRUE(FindFiles(folder.c_str(), list, false, false));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"A.txt", "b.txt"}));

    list.RemoveAll();
    // The first flag selects folders instead of files, the second asks for full paths. The
    // trailing slash of the folder must not be doubled in the results.
    EXPECT_TRUE(FindFiles((folder + "/").c_str(), list, true, true));
    EXPECT_EQ(Items(list), (std::vector<std::string>{folder + "/another", folder + "/Shop"}));

    list.RemoveAll();
    // Results are appended and the caller's entries stay in front: "kept" is not sorted in with
    // the new names. Those are ordered without regard to case, as "another" comes before "Shop".
    list.Add("kept");
    EXPECT_TRUE(FindFiles(folder.c_str(), list, true, false));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"kept", "another", "Shop"}));
}

TEST_F(FileHelpersTest, FindFilesCountsDotEntriesOnlyWhenFoldersAreAsked) {
    std::string onlyFiles = Path("files");
    vqtest::WriteWholeFile(onlyFiles + "/a.txt", "");
    fs::create_directories(Path("empty"));

    CStringArray list;
    // True with an empty list: the folder has no subfolder, but its dot entries count as found. A
    // caller who asks for folders must look at the list size, not only at the result.
    EXPECT_TRUE(FindFiles(onlyFiles.c_str(), list, true, false));
    EXPECT_EQ(list.GetSize(), 0);
    EXPECT_FALSE(FindFiles(Path("empty").c_str(), list, false, false));
    EXPECT_FALSE(FindFiles(Path("missing").c_str(), list, true, false));
    EXPECT_EQ(list.GetSize(), 0);
}

TEST(FileHelpers, PathsSplitAtTheLastBackslashElseTheLastSlash) {
    struct Row {
        const char* path;
        const char* name;
        const char* folder;
        const char* separator;
    };
    // A path that ends in its only kind of separator is not split: "C:\Prog\" comes back whole as
    // the name, with an empty folder. Where nothing is split, the separator is reported as a
    // slash.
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
        // Both start as "old", so a path without a folder shows that the outputs are overwritten
        // and not left alone.
        CString folder = "old", separator = "old";
        EXPECT_STREQ(SplitPath(row.path, folder, separator), row.name) << row.path;
        EXPECT_STREQ(folder, row.folder) << row.path;
        EXPECT_STREQ(separator, row.separator) << row.path;
    }
}

TEST(FileHelpers, JoinPathAddsTheSeparatorOnlyWhenMissing) {
    struct Row {
        const char* folder;
        const char* name;
        // Matters for an empty folder only: false gives "/a.txt", true gives "a.txt".
        bool noSeparatorForEmpty;
        const char* separator;
        const char* joined;
    };
    // A backslash separator ends up as a slash in the joined path, and so do backslashes inside
    // the folder. The separator may be longer than one character: "a" and "b" with ", " give "a,
    // b", and a folder that already ends in ", " gets no second one.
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

TEST(FileHelpers, BackslashIfMissingGivesTheSystemSeparator) {
    // The result is only the text to append, not the path. Either kind of slash at the end counts
    // as present, and an empty path still gets one.
    EXPECT_STREQ(BackslashIfMissing("/data"), "/");
    EXPECT_STREQ(BackslashIfMissing(""), "/");
    EXPECT_STREQ(BackslashIfMissing("/data/"), "");
    EXPECT_STREQ(BackslashIfMissing("C:\\data\\"), "");
}

} // namespace
