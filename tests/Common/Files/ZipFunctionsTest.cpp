/*
 * Checks the writing and reading of zip archives against outside tools: what AddFileToZip writes
 * is opened by unzip, and what ExtractZip reads comes from zip, from CraftZip or from
 * AddFileToZip. Tests work in a sandbox folder and compare return codes, the lines in the file
 * list and the tree left on disk. MakeFile gives sources a fixed time, so that times can be
 * followed through an archive and back. Other tests kill writers in child processes or plant .part
 * files, to check that no broken archive is left and that leftovers of dead processes get cleared.
 */
#include "Common/Files/ZipFunctions.h"

#include "support/AfxText.h"
#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 2021-03-04 05:06:08 local time (the tests run in UTC) and its DOS form.
constexpr time_t kFileTime = 1614834368;
// The date word is years since 1980, month and day: 41, 3, 4, or 0x5264. The time word is hour,
// minute and half the seconds: 5, 6, 4, or 0x28C4. The seconds are even, so kFileTime comes back
// exactly after a trip through an archive; an odd second would come back one lower.
constexpr DWORD kFileDosTime = ((41u << 9 | 3u << 5 | 4u) << 16) | (5u << 11 | 6u << 5 | 4u);

using vqtest::Items;

void SetFileTime(const std::string& path, time_t time) {
    // Sets access and modification time alike, in whole seconds, which is what FileTime compares.
    // With AT_SYMLINK_NOFOLLOW a link's own time would change, not its target's.
    struct timespec times[2] = {{time, 0}, {time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

time_t FileTime(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mtime;
}

struct CraftedEntry {
    std::string name;
    std::string data;
};

// Writes entries exactly as named, which the tools would refuse to do for hostile names.
void CraftZip(const std::string& path, const std::vector<CraftedEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // A failed ASSERT leaves only this helper; the calling test goes on with whatever is on disk.
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        // minizip takes a non-zero dosDate as it is, so extracted entries should get kFileTime,
        // which the overwrite test relies on.
        zip_fileinfo info{};
        info.dosDate = kFileDosTime;
        ASSERT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, 9),
                  ZIP_OK);
        zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size()));
        zipCloseFileInZip(zip);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

struct EntryInfo {
    std::string name;
    uLong method = 0;
    uLong dosDate = 0;
    bool encrypted = false;
};

std::vector<EntryInfo> ReadEntries(const std::string& path) {
    std::vector<EntryInfo> entries;
    unzFile zip = unzOpen64(path.c_str());
    // An archive that cannot be opened gives an empty list, so callers check the size before they
    // index.
    if (!zip)
        return entries;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        // minizip writes no terminator when a name fills the buffer; the zeroed last byte, kept
        // out of the size passed, ends the string even then.
        char name[1025] = {};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0);
        entries.push_back({name, info.compression_method, info.dosDate, (info.flag & 1) != 0});
    }
    unzClose(zip);
    return entries;
}

// Adds one file to a zip as the backups do, for a test that kills it part-way.
// The marker file tells the test that the write begins now.
VQ_CHILD(ZipWriter) {
    // The arguments are the source, the zip, the mode and the marker. AddFileToZip writes the
    // zip's path back into filePath, so it needs a variable.
    CString filePath = args.at(0).c_str();
    vqtest::WriteWholeFile(args.at(3), "");
    return AddFileToZip(filePath, args.at(1).c_str(), false, false, "", args.at(2) == "append") == ZipDone
               ? 0
               : 1;
}

VQ_CHILD(ExitAtOnce) {
    return 0;
}

int WaitForChild(pid_t pid) {
    int status = 0;
    // Reaps the child. Until then a finished process still holds its id, and would look alive to
    // code that asks for it.
    waitpid(pid, &status, 0);
    // A child killed by SIGKILL gives 128 + 9 = 137, which cannot be taken for a normal success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The entry names as Debian's unzip reads them, once it has tested every entry; nullopt when the
// archive does not pass the test.
std::optional<std::set<std::string>> TestedEntryNames(const std::string& zip) {
    if (vqtest::RunProgram({"unzip", "-tq", zip}).exitCode != 0)
        return std::nullopt;
    vqtest::ProgramResult list = vqtest::RunProgram({"unzip", "-Z1", zip});
    if (list.exitCode != 0)
        return std::nullopt;
    // The listing has one name per line. A set drops their order, so archives compare by what they
    // hold.
    std::set<std::string> names;
    std::istringstream lines(list.output);
    for (std::string line; std::getline(lines, line);)
        names.insert(line);
    return names;
}

class ZipFunctionsTest : public vqtest::SandboxTest {
protected:
    std::string MakeFile(const std::string& name, const std::string& bytes) {
        std::string path = Path(name);
        vqtest::WriteWholeFile(path, bytes);
        SetFileTime(path, kFileTime);
        return path;
    }

    // Some kilobytes over one buffer, so that the copy loops run more than once.
    static std::string LongText() {
        std::string text;
        for (int i = 0; text.size() < 40000; ++i)
            text += "order line " + std::to_string(i) + ";\r\n";
        return text;
    }

    // Extraction without a destination works in the current folder.
    struct CurrentFolder {
        // The old folder is taken in the initializer, before the body changes it. The current
        // folder belongs to the whole process, so paths used while one of these lives have to be
        // absolute.
        explicit CurrentFolder(const std::string& folder) : m_old(fs::current_path()) {
            fs::create_directories(folder);
            fs::current_path(folder);
        }
        // Runs on a failed ASSERT's early return too, so later tests start from the usual folder.
        ~CurrentFolder() { fs::current_path(m_old); }
        fs::path m_old;
    };
};

TEST_F(ZipFunctionsTest, FileDosTimeIsTheLocalLastWriteTime) {
    struct Row {
        time_t time;
        DWORD dos;
    };
    // Seconds are halved and rounded down: 8 and 9 both give 4, and 59 gives 29. DOS dates start
    // in 1980, so 1970 becomes year 0, month 1, day 1.
    const std::vector<Row> rows = {
        {kFileTime, kFileDosTime},
        {kFileTime + 1, kFileDosTime}, // two-second steps
        {1704067199,
         ((43u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u)}, // 2023-12-31 23:59:59
        {0, (1u << 5 | 1u) << 16},                                            // before 1980: its first day
    };
    for (const auto& row : rows) {
        std::string path = MakeFile("timed.txt", "x");
        SetFileTime(path, row.time);
        DWORD dos = 0;
        EXPECT_EQ(GetFileDosTime(path.c_str(), dos), 1);
        EXPECT_EQ(dos, row.dos) << row.time;
    }
    // A missing file returns 0 and must leave the caller's value as it was.
    DWORD untouched = 12345;
    EXPECT_EQ(GetFileDosTime(Path("missing.txt").c_str(), untouched), 0);
    EXPECT_EQ(untouched, 12345u);
}

TEST_F(ZipFunctionsTest, WrittenArchivesOpenWithUnzipWithAndWithoutPassword) {
    const std::string text = LongText();
    struct Row {
        const char* password;
    };
    for (const Row& row : std::vector<Row>{{""}, {"S3cret!x"}}) {
        std::string source = MakeFile("data/orders.csv", text);
        CString filePath = source.c_str();
        std::string zipPath = Path("backup.zip");
        // The two flags after the zip path ask for a free name beside the source and for deleting
        // the source; then come entry name, append, full path and password. With append off, the
        // second row replaces the first row's archive.
        ASSERT_EQ(AddFileToZip(filePath, zipPath.c_str(), false, false, "", false, false, row.password),
                  ZipDone);
        EXPECT_STREQ(filePath, zipPath.c_str()) << "the path argument comes back as the zip";
        EXPECT_TRUE(fs::exists(source));

        auto entries = ReadEntries(zipPath);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "orders.csv");
        EXPECT_EQ(entries[0].method, static_cast<uLong>(Z_DEFLATED));
        EXPECT_EQ(entries[0].dosDate, kFileDosTime);
        EXPECT_EQ(entries[0].encrypted, *row.password != '\0');

        std::string out = Path(std::string("unzipped") + (*row.password ? "-pw" : ""));
        fs::create_directories(out);
        std::vector<std::string> args = {"unzip", "-o", "-q"};
        if (*row.password)
            args.insert(args.end(), {"-P", row.password});
        args.push_back(zipPath);
        vqtest::ProgramResult run = vqtest::RunProgram(args, out);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(vqtest::ReadWholeFile(out + "/orders.csv"), text);
        EXPECT_EQ(FileTime(out + "/orders.csv"), kFileTime);

        // The good copy goes first, so that a file found afterwards could only come from the wrong
        // password.
        if (*row.password) {
            fs::remove(out + "/orders.csv");
            EXPECT_NE(vqtest::RunProgram({"unzip", "-o", "-q", "-P", "wrong", zipPath}, out).exitCode, 0);
            EXPECT_FALSE(fs::exists(out + "/orders.csv"));
        }
    }
}

TEST_F(ZipFunctionsTest, EntryNamesFollowTheArguments) {
    struct Row {
        const char* entryName;
        bool fullPath;
        std::string expected;
    };
    const std::string source = MakeFile("x/y/z.txt", "zed");
    // A full path wins over a given entry name. It loses its leading slash, so that it unpacks
    // below a folder and not at the root.
    const std::vector<Row> rows = {
        {"", false, "z.txt"},
        {"renamed.txt", false, "renamed.txt"},
        {"renamed.txt", true, source.substr(1)}, // full paths are stored without their root
    };
    for (const auto& row : rows) {
        CString filePath = source.c_str();
        ASSERT_EQ(AddFileToZip(filePath, Path("names.zip").c_str(), false, false, row.entryName, false,
                               row.fullPath),
                  ZipDone);
        auto entries = ReadEntries(Path("names.zip"));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, row.expected);
    }
}

TEST_F(ZipFunctionsTest, UniqueNamesSkipExistingZips) {
    struct Row {
        std::string source;
        std::vector<std::string> existing;
        std::string expected;
    };
    // The zip takes the source's name with its extension replaced, and numbering starts at 2: with
    // orders.zip and orders2.zip there, the next is orders3.zip. The dot in my.dir belongs to a
    // folder and must not be taken for the start of an extension. Each row has a folder to itself,
    // so no row's zip gets in another's way.
    const std::vector<Row> rows = {
        {"u1/orders.csv", {}, "u1/orders.zip"},
        {"u2/orders.csv", {"u2/orders.zip"}, "u2/orders2.zip"},
        {"u3/orders.csv", {"u3/orders.zip", "u3/orders2.zip"}, "u3/orders3.zip"},
        {"u4/my.dir/orders", {}, "u4/my.dir/orders.zip"},
    };
    for (const auto& row : rows) {
        std::string source = MakeFile(row.source, "a;b\r\n");
        for (const auto& name : row.existing)
            vqtest::WriteWholeFile(Path(name), "old");
        CString filePath = source.c_str();
        // The given zip path goes unused when a free name is asked for; the name chosen comes back
        // in filePath.
        ASSERT_EQ(AddFileToZip(filePath, "ignored.zip", true, true), ZipDone) << row.source;
        EXPECT_STREQ(filePath, Path(row.expected).c_str());
        EXPECT_EQ(ReadEntries(Path(row.expected)).size(), 1u);
        EXPECT_FALSE(fs::exists(source)) << "delete source after a successful zip";
        for (const auto& name : row.existing)
            EXPECT_EQ(vqtest::ReadWholeFile(Path(name)), "old");
    }
}

TEST_F(ZipFunctionsTest, AppendAddsToAnArchiveAndCreatesAMissingOne) {
    std::string zipPath = Path("append.zip");
    // The archive does not exist yet at the first file, so append has to create it; the second
    // must keep the first.
    for (const char* name : {"one.txt", "two.txt"}) {
        CString filePath = MakeFile(name, name).c_str();
        ASSERT_EQ(AddFileToZip(filePath, zipPath.c_str(), false, false, "", true), ZipDone);
    }
    // A zip from Debian's tool takes our entry too.
    MakeFile("tool.txt", "tool");
    ASSERT_EQ(vqtest::RunProgram({"zip", "-q", "tool.zip", "tool.txt"}, Temp()).exitCode, 0);
    CString filePath = MakeFile("three.txt", "three").c_str();
    // The password belongs to the entry, not to the archive, so one zip can mix plain and
    // encrypted entries. unzip ignores -P for the plain ones.
    ASSERT_EQ(AddFileToZip(filePath, Path("tool.zip").c_str(), false, false, "", true, false, "pw"), ZipDone);

    fs::create_directories(Path("out"));
    ASSERT_EQ(vqtest::RunProgram({"unzip", "-q", "-P", "pw", zipPath, "-d", "a"}, Path("out")).exitCode, 0);
    vqtest::ProgramResult run =
        vqtest::RunProgram({"unzip", "-q", "-P", "pw", Path("tool.zip"), "-d", "b"}, Path("out"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(vqtest::ListTree(Path("out")),
              (std::vector<std::string>{"a", "a/one.txt", "a/two.txt", "b", "b/three.txt", "b/tool.txt"}));

    // Without append the archive is replaced.
    filePath = MakeFile("four.txt", "four").c_str();
    ASSERT_EQ(AddFileToZip(filePath, zipPath.c_str(), false, false), ZipDone);
    ASSERT_EQ(ReadEntries(zipPath).size(), 1u);
    EXPECT_EQ(ReadEntries(zipPath)[0].name, "four.txt");
}

TEST_F(ZipFunctionsTest, FailuresLeaveThePathsAndFilesAlone) {
    struct Row {
        std::string source;
        std::string zip;
        bool append;
        int expected;
    };
    fs::create_directories(Path("folder"));
    MakeFile("good.txt", "good");
    vqtest::WriteWholeFile(Path("notes.zip"), "not a zip at all");
    // A folder can be opened for reading but not read, hence its own code. A missing folder above
    // the zip is not created.
    const std::vector<Row> rows = {
        {Path("missing.txt"), Path("m.zip"), false, ZipSourceNotOpened},
        {Path("missing.txt"), Path("notes.zip"), true, ZipSourceNotOpened},
        {Path("folder"), Path("f.zip"), false, ZipSourceNotRead},
        {Path("good.txt"), Path("no/such/folder/g.zip"), false, ZipCannotOpen},
        // A file that is no zip is not replaced by an append.
        {Path("good.txt"), Path("notes.zip"), true, ZipCannotOpen},
    };
    for (const auto& row : rows) {
        CString filePath = row.source.c_str();
        // Deleting the source is asked for in each row, so the checks below also show that a
        // failed write keeps it.
        EXPECT_EQ(AddFileToZip(filePath, row.zip.c_str(), false, true, "", row.append), row.expected)
            << row.source;
        EXPECT_STREQ(filePath, row.source.c_str());
    }
    EXPECT_FALSE(fs::exists(Path("m.zip")));
    EXPECT_TRUE(fs::is_directory(Path("folder")));
    EXPECT_EQ(vqtest::ReadWholeFile(Path("good.txt")), "good");
    EXPECT_EQ(vqtest::ReadWholeFile(Path("notes.zip")), "not a zip at all");
}

TEST_F(ZipFunctionsTest, ExtractsArchivesOfDebianZipWithFolders) {
    const std::string text = LongText();
    MakeFile("src/top.txt", "top");
    MakeFile("src/a/b.txt", text);
    MakeFile("src/a/c/d.txt", "deep");
    struct Row {
        std::string password;
    };
    for (const Row& row : std::vector<Row>{{""}, {"zipPass1"}}) {
        std::vector<std::string> args = {"zip", "-q", "-r"};
        if (!row.password.empty())
            args.insert(args.end(), {"-P", row.password});
        args.insert(args.end(), {Path("tool.zip"), "top.txt", "a"});
        // zip updates an archive that exists, so without the removal the second row would keep
        // entries of the first.
        fs::remove(Path("tool.zip"));
        ASSERT_EQ(vqtest::RunProgram(args, Path("src")).exitCode, 0);

        // Into a destination the entries' folders are dropped; folder entries are no failures.
        std::string dest = Path("dest" + row.password);
        CStringArray files;
        // After the list come the flags for going on after a failure and for overwriting, then the
        // overwrite text and the password.
        ASSERT_EQ(
            ExtractZip(Path("tool.zip").c_str(), dest.c_str(), files, false, true, "", row.password.c_str()),
            ZipDone);
        // The list has the files under the paths they were written to, in archive order; the
        // folder entries that zip -r stores add no lines.
        EXPECT_EQ(Items(files),
                  (std::vector<std::string>{dest + "/top.txt", dest + "/b.txt", dest + "/d.txt"}));
        EXPECT_EQ(vqtest::ReadWholeFile(dest + "/b.txt"), text);
        EXPECT_EQ(vqtest::ReadWholeFile(dest + "/d.txt"), "deep");
        EXPECT_EQ(FileTime(dest + "/d.txt"), kFileTime);
        EXPECT_EQ(vqtest::ListTree(dest), (std::vector<std::string>{"b.txt", "d.txt", "top.txt"}));

        // Without one they are made under the current folder.
        std::string here = Path("here" + row.password);
        CurrentFolder current(here);
        files.RemoveAll();
        ASSERT_EQ(ExtractZip(Path("tool.zip").c_str(), "", files, false, true, "", row.password.c_str()),
                  ZipDone);
        EXPECT_EQ(Items(files), (std::vector<std::string>{"top.txt", "a/b.txt", "a/c/d.txt"}));
        EXPECT_EQ(vqtest::ReadWholeFile(here + "/a/c/d.txt"), "deep");
        EXPECT_EQ(vqtest::ListTree(here),
                  (std::vector<std::string>{"a", "a/b.txt", "a/c", "a/c/d.txt", "top.txt"}));
    }
}

TEST_F(ZipFunctionsTest, BackslashNamesAndOurOwnArchivesExtract) {
    // The zip format uses forward slashes, yet some writers store backslashes. Here the backslash
    // divides folder x from file y.txt: a destination drops the x, the current folder keeps it.
    // The destination does not exist beforehand and gets made.
    CraftZip(Path("back.zip"), {{"x\\y.txt", "why"}});
    CStringArray files;
    ASSERT_EQ(ExtractZip(Path("back.zip").c_str(), Path("out").c_str(), files, false, true), ZipDone);
    EXPECT_EQ(Items(files), std::vector<std::string>{Path("out/y.txt")});
    {
        CurrentFolder current(Path("here"));
        files.RemoveAll();
        ASSERT_EQ(ExtractZip(Path("back.zip").c_str(), "", files, false, true), ZipDone);
        EXPECT_EQ(vqtest::ReadWholeFile(Path("here/x/y.txt")), "why");
    }

    CString filePath = MakeFile("ours.txt", LongText()).c_str();
    ASSERT_EQ(AddFileToZip(filePath, Path("ours.zip").c_str(), false, false, "", false, false, "pw12"),
              ZipDone);
    files.RemoveAll();
    ASSERT_EQ(ExtractZip(Path("ours.zip").c_str(), Path("mine").c_str(), files, false, true, "", "pw12"),
              ZipDone);
    EXPECT_EQ(vqtest::ReadWholeFile(Path("mine/ours.txt")), LongText());
}

TEST_F(ZipFunctionsTest, WrongPasswordStopsAfterTheFirstEntryAndLeavesNoFile) {
    MakeFile("src/first.txt", LongText());
    MakeFile("src/second.txt", "second");
    vqtest::ProgramResult locked = vqtest::RunProgram(
        {"zip", "-q", "-P", "right", Path("locked.zip"), "first.txt", "second.txt"}, Path("src"));
    ASSERT_EQ(locked.exitCode, 0) << locked.output;
    MakeFile("src/small.txt", "tiny");
    // With -0 the data is stored, not deflated, so a wrong password gives bytes that no inflate
    // step would trip over; the failure has to come from a check.
    vqtest::ProgramResult stored =
        vqtest::RunProgram({"zip", "-q", "-0", "-P", "right", Path("stored.zip"), "small.txt"}, Path("src"));
    ASSERT_EQ(stored.exitCode, 0) << stored.output;

    struct Row {
        std::string zip;
        std::string password;
        std::string firstTarget;
    };
    const std::vector<Row> rows = {
        {Path("locked.zip"), "wrong", "first.txt"},
        {Path("locked.zip"), "", "first.txt"},
        {Path("stored.zip"), "wrong", "small.txt"},
    };
    for (const auto& row : rows) {
        std::string dest = Path("dest");
        fs::remove_all(dest);
        CStringArray files;
        // Going on after failures is switched on, yet a failed check still ends the run:
        // second.txt is neither written nor listed.
        EXPECT_EQ(ExtractZip(row.zip.c_str(), dest.c_str(), files, true, true, "", row.password.c_str()),
                  ZipCheckFailed);
        EXPECT_EQ(Items(files),
                  std::vector<std::string>{"** Check failed : " + dest + "/" + row.firstTarget});
        EXPECT_EQ(vqtest::ListTree(dest), std::vector<std::string>{}) << "nothing half-written";
    }
}

TEST_F(ZipFunctionsTest, OverwriteRulesForExistingFiles) {
    CraftZip(Path("new.zip"), {{"target.txt", "new"}});
    struct Row {
        bool overwrite;
        const char* overwriteText;
        bool replaced;
    };
    // Without the overwrite flag a file is replaced only when the text occurs in its name: "targ"
    // is in target.txt, "other" is not. An empty text matches nothing.
    const std::vector<Row> rows = {
        {false, "", false},
        {false, "other", false},
        {false, "targ", true},
        {true, "", true},
    };
    for (const auto& row : rows) {
        std::string target = MakeFile("out/target.txt", "old");
        // A time apart from kFileTime shows whether the old file was left alone or given the
        // entry's time.
        SetFileTime(target, kFileTime + 1000);
        CStringArray files;
        // Skipping an existing file is no failure: ZipDone comes back though going on is off, and
        // a line in the list tells of it.
        ASSERT_EQ(ExtractZip(Path("new.zip").c_str(), Path("out").c_str(), files, false, row.overwrite,
                             row.overwriteText),
                  ZipDone);
        if (row.replaced) {
            EXPECT_EQ(Items(files), std::vector<std::string>{target});
            EXPECT_EQ(vqtest::ReadWholeFile(target), "new");
            EXPECT_EQ(FileTime(target), kFileTime);
        } else {
            EXPECT_EQ(Items(files), std::vector<std::string>{"** File exists : " + target});
            EXPECT_EQ(vqtest::ReadWholeFile(target), "old");
            EXPECT_EQ(FileTime(target), kFileTime + 1000);
        }
        EXPECT_EQ(vqtest::ListTree(Path("out")), std::vector<std::string>{"target.txt"});
    }
}

TEST_F(ZipFunctionsTest, FilesThatCannotBeCreatedAreListed) {
    CraftZip(Path("two.zip"), {{"blocked.txt", "one"}, {"free.txt", "two"}});
    struct Row {
        bool goOn;
        int expected;
        std::vector<std::string> files;
    };
    const std::string dest = Path("out");
    // With going on, the result is ZipDone in spite of blocked.txt, so a caller has to look for
    // lines that start with ** to learn of it.
    const std::vector<Row> rows = {
        {false, ZipCannotCreate, {"** Can't create : " + dest + "/blocked.txt"}},
        {true, ZipDone, {"** Can't create : " + dest + "/blocked.txt", dest + "/free.txt"}},
    };
    for (const auto& row : rows) {
        fs::remove_all(dest);
        fs::create_directories(dest + "/blocked.txt"); // a folder in the file's place
        CStringArray files;
        EXPECT_EQ(ExtractZip(Path("two.zip").c_str(), dest.c_str(), files, row.goOn, true), row.expected);
        EXPECT_EQ(Items(files), row.files);
        EXPECT_TRUE(fs::is_directory(dest + "/blocked.txt"));
        EXPECT_EQ(fs::exists(dest + "/free.txt"), row.goOn);
    }
}

TEST_F(ZipFunctionsTest, EntriesThatWouldLandOutsideAreRefused) {
    // A symbolic link entry pointing out of the folder, as Debian's zip stores it with -y.
    fs::create_directories(Path("src"));
    fs::create_symlink(Path("outside"), Path("src/link"));
    ASSERT_EQ(vqtest::RunProgram({"zip", "-q", "-y", Path("link.zip"), "link"}, Path("src")).exitCode, 0);

    struct Row {
        std::string name;
        std::string zip;
    };
    std::vector<Row> rows;
    for (std::string name :
         {"../evil.txt", "/abs.txt", "a/../../b", "..\\evil.txt", "C:\\evil.txt", "a/.."}) {
        std::string zip = Path("hostile" + std::to_string(rows.size()) + ".zip");
        // safe.txt comes first, so an extractor that checked names one by one as it wrote would
        // leave it behind. The list and the tree below show that nothing was written before the
        // refusal.
        CraftZip(zip, {{"safe.txt", "fine"}, {name, "evil"}});
        rows.push_back({name, zip});
    }
    rows.push_back({"link", Path("link.zip")});

    for (const auto& row : rows) {
        // With a destination the entries' folders are dropped, and ../evil.txt could have become
        // plain evil.txt; it is refused all the same.
        for (bool withDest : {true, false}) {
            std::string inner = Path("jail/inner");
            fs::remove_all(Path("jail"));
            fs::create_directories(inner);
            CStringArray files;
            int result = 0;
            if (withDest) {
                result = ExtractZip(row.zip.c_str(), inner.c_str(), files, true, true);
            } else {
                CurrentFolder current(inner);
                result = ExtractZip(row.zip.c_str(), "", files, true, true);
            }
            EXPECT_EQ(result, ZipUnsafeEntry) << row.name;
            EXPECT_EQ(Items(files), std::vector<std::string>{"** Unsafe entry : " + row.name});
            EXPECT_EQ(vqtest::ListTree(Path("jail")), std::vector<std::string>{"inner"}) << row.name;
            EXPECT_FALSE(fs::exists(Path("evil.txt")));
            EXPECT_FALSE(fs::exists("/abs.txt"));
            EXPECT_FALSE(fs::exists(Path("outside")));
        }
    }
}

TEST_F(ZipFunctionsTest, AWriterKilledPartWayLeavesTheOldArchiveOrTheNewOne) {
    // Data that does not compress, so that the write takes long enough to be hit in its middle.
    std::mt19937 random(611);
    std::string bytes(3 << 20, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    const std::string source = MakeFile("big.bin", bytes);
    const std::string pristine = Path("pristine.zip");
    CraftZip(pristine, {{"one.txt", "one"}});
    fs::create_directories(Path("w"));

    struct Row {
        std::string mode;
        std::set<std::string> before; // empty: no archive before
    };
    for (const Row& row : std::vector<Row>{{"new", {}}, {"append", {"one.txt"}}}) {
        const std::string zip = Path("w/" + row.mode + ".zip");
        // Each attempt starts from the same state, no archive or a fresh copy of pristine, so one
        // attempt's outcome cannot hide another's.
        auto reset = [&] {
            fs::remove(zip);
            if (!row.before.empty())
                fs::copy_file(pristine, zip);
        };
        std::set<std::string> after = row.before;
        after.insert("big.bin");

        const std::string marker = Path("writing");
        // Starts a writer and returns once it has begun writing.
        auto startWriter = [&] {
            // The old marker has to go first, or the wait would end before the new writer has
            // begun.
            fs::remove(marker);
            const pid_t pid = vqtest::StartChild("ZipWriter", {source, zip, row.mode, marker});
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!fs::exists(marker) && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            return pid;
        };

        // One write to its end shows how long a write takes on this machine.
        reset();
        pid_t pid = startWriter();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(WaitForChild(pid), 0);
        const auto span =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_EQ(TestedEntryNames(zip), after);

        // Delays run from 0 to the measured span, so the 15 kills spread over the write. One may
        // come after the writer is done, and then the new archive is expected.
        std::uniform_int_distribution<long long> delay(0, span.count());
        for (int attempt = 0; attempt < 15; ++attempt) {
            reset();
            pid = startWriter();
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            // A writer that has already exited keeps its id until WaitForChild reaps it, so the
            // signal cannot reach another process.
            kill(pid, SIGKILL);
            WaitForChild(pid);
            // No file at all is a valid outcome only where there was none before; in append mode
            // it falls through and counts as a broken archive.
            if (row.before.empty() && !fs::exists(zip))
                continue;
            const auto names = TestedEntryNames(zip);
            if (!names) {
                ADD_FAILURE() << row.mode << " attempt " << attempt << ": a broken archive";
                continue;
            }
            EXPECT_TRUE(*names == after || *names == row.before) << row.mode << " attempt " << attempt;
        }
    }

    // What the killed writers left beside each archive goes with the next write of that archive.
    for (const char* mode : {"new", "append"}) {
        CString filePath = source.c_str();
        ASSERT_EQ(AddFileToZip(filePath, Path(std::string("w/") + mode + ".zip").c_str(), false, false),
                  ZipDone);
    }
    for (const auto& name : vqtest::ListTree(Path("w")))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

// A write removes the parts its own archive's dead writers left, and nothing else: not another
// file's, not a running writer's here, not one whose writer elsewhere still holds its lock.
TEST_F(ZipFunctionsTest, AWriteRemovesOnlyItsOwnArchivesLeftovers) {
    const pid_t dead = vqtest::StartChild("ExitAtOnce", {});
    ASSERT_EQ(WaitForChild(dead), 0);
    const std::string gone = std::to_string(dead);
    // AddFileToZip runs in this process, so the id of the test itself stands for a running writer.
    const std::string live = std::to_string(getpid());
    const std::string source = MakeFile("order.txt", "order");
    for (const char* password : {"", "secret"}) {
        SCOPED_TRACE(*password ? "with a password" : "plain");
        const std::string folder = Path(std::string("w") + password);
        fs::create_directories(folder);
        // A part is named after its archive, its writer's process id and a number, as in
        // a.zip.1234.0.part. The archive's name has to match from its start, which keeps the part
        // of xa.zip.
        const struct {
            std::string name;
            bool stays;
        } rows[] = {
            {"a.zip." + gone + ".0.part", false}, // its writer is gone
            {"a.zip." + gone + ".7.part", false}, // the same, a later attempt
            {"a.zip." + gone + ".1.part", true},  // locked below, as by a writer on another machine
            {"a.zip." + live + ".2.part", true},  // its writer runs
            {"b.zip." + gone + ".0.part", true},  // another archive's
            {"xa.zip." + gone + ".0.part", true}, // a name that only ends like it
            {"a.zip.part", true},                 // no writer's name
        };
        for (const auto& row : rows)
            vqtest::WriteWholeFile(folder + "/" + row.name, "left over");
        const int held = open((folder + "/a.zip." + gone + ".1.part").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        // flock ties the lock to this open file, not to the process, so AddFileToZip meets it
        // although it runs in the same process. The id is dead, so the lock is the only thing that
        // keeps this part.
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

        CString filePath = source.c_str();
        EXPECT_EQ(AddFileToZip(filePath, (folder + "/a.zip").c_str(), false, false, CString(), false, false,
                               password),
                  ZipDone);
        close(held);
        std::vector<std::string> expected{"a.zip"};
        for (const auto& row : rows)
            if (row.stays)
                expected.push_back(row.name);
        // ListTree gives sorted names, and whether the dead or the live id sorts first can change
        // from run to run.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(vqtest::ListTree(folder), expected);
        // The cleaning must not harm the new archive either, so it is read back.
        CStringArray files;
        const std::string out = Path(std::string("out") + password);
        fs::create_directories(out);
        EXPECT_EQ(
            ExtractZip((folder + "/a.zip").c_str(), out.c_str(), files, false, true, CString(), password),
            ZipDone);
        EXPECT_EQ(Items(files), std::vector<std::string>{out + "/order.txt"});
    }
}

TEST_F(ZipFunctionsTest, PartsOfDeadWritersGoWithTheNextExtraction) {
    const pid_t dead = vqtest::StartChild("ExitAtOnce", {});
    ASSERT_EQ(WaitForChild(dead), 0);
    const std::string live = std::to_string(getpid());
    const std::string dest = Path("out");
    fs::create_directories(dest);
    // Unlike a write, an extraction also clears dead writers' parts of other files in the
    // destination: that of other.bin goes too, though the archive has no such entry. The live id's
    // part stays, and so do notes.part and x.y.part, which carry no process id and number.
    for (const std::string& name :
         {"order.txt." + std::to_string(dead) + ".0.part", "other.bin." + std::to_string(dead) + ".7.part",
          "order.txt." + live + ".3.part", std::string("notes.part"), std::string("x.y.part")})
        vqtest::WriteWholeFile(dest + "/" + name, "left over");
    CraftZip(Path("a.zip"), {{"order.txt", "order"}});

    CStringArray files;
    ASSERT_EQ(ExtractZip(Path("a.zip").c_str(), dest.c_str(), files, false, true), ZipDone);
    EXPECT_EQ(
        vqtest::ListTree(dest),
        (std::vector<std::string>{"notes.part", "order.txt", "order.txt." + live + ".3.part", "x.y.part"}));
}

TEST_F(ZipFunctionsTest, ArchivesPastTheLimitsOrWithClashingOrForgedNamesAreRefused) {
    // 5 MiB of zeros shrink to a few kilobytes, so this row shows that the limit of 1 MiB is on
    // the unpacked bytes, not on the archive's size.
    const std::string zeros(5 << 20, '\0');
    const std::string half(600 << 10, '\0');
    // Cut at the name limit it would end in a separator and pass for a folder.
    const std::string longName = std::string(1023, 'a') + "/evil.txt";
    const ZipLimits oneMegabyte{1 << 20, 1000};
    struct Row {
        std::string label;
        // Names clash by the path they come to, not by their spelling: a backslash, a doubled
        // slash or a single dot makes no difference, so both spellings in the table mean x/y.txt.
        std::vector<CraftedEntry> entries;
        ZipLimits limits;
        // Picks between a destination, which drops the entries' folders, and the current folder,
        // which keeps them. That decides whether a/order.txt and b/order.txt clash.
        bool intoFolder;
        int expected;
        // A line break in a name comes out as ?, so a name cannot put a line of its own into the
        // list.
        std::vector<std::string> lines; // "@" stands for where the files land
        std::vector<std::string> tree;
    };
    // Each half is 614400 bytes: one of them and a single byte fit into 1048576, two make 1228800
    // and do not. Files unpacked before the limit is hit stay and are listed, as a.bin does. Too
    // many entries, a repeated name or a bad name refuse the archive before a file is written.
    // Exactly 2 entries pass a limit of 2.
    const std::vector<Row> rows = {
        {"zeros that unpack past the limit",
         {{"zeros.bin", zeros}},
         oneMegabyte,
         true,
         ZipOverLimit,
         {"** Too large : @zeros.bin"},
         {}},
        {"entries past the limit together",
         {{"a.bin", half}, {"b.bin", half}},
         oneMegabyte,
         true,
         ZipOverLimit,
         {"@a.bin", "** Too large : @b.bin"},
         {"a.bin"}},
        {"more entries than allowed",
         {{"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}},
         {0, 2},
         true,
         ZipOverLimit,
         {"** Too many entries : 3"},
         {}},
        {"within the limits",
         {{"a.bin", half}, {"2.txt", "2"}},
         {1 << 20, 2},
         true,
         ZipDone,
         {"@a.bin", "@2.txt"},
         {"2.txt", "a.bin"}},
        {"one name twice",
         {{"order.txt", "first"}, {"order.txt", "second"}},
         {},
         true,
         ZipDuplicateName,
         {"** Duplicate name : order.txt"},
         {}},
        {"two folders, one name, into a folder",
         {{"a/order.txt", "a"}, {"b/order.txt", "b"}},
         {},
         true,
         ZipDuplicateName,
         {"** Duplicate name : b/order.txt"},
         {}},
        {"two folders, one name, folders kept",
         {{"a/order.txt", "a"}, {"b/order.txt", "b"}},
         {},
         false,
         ZipDone,
         {"@a/order.txt", "@b/order.txt"},
         {"a", "a/order.txt", "b", "b/order.txt"}},
        {"one path spelt two ways",
         {{"x\\y.txt", "1"}, {"x//./y.txt", "2"}},
         {},
         false,
         ZipDuplicateName,
         {"** Duplicate name : x//./y.txt"},
         {}},
        {"a name longer than the limit",
         {{longName, "evil"}},
         {},
         true,
         ZipUnsafeEntry,
         {"** Name too long : " + longName.substr(0, 60) + "..."},
         {}},
        {"a line feed in a name",
         {{"a\n** Check failed : b.txt", "x"}},
         {},
         true,
         ZipUnsafeEntry,
         {"** Unsafe entry : a?** Check failed : b.txt"},
         {}},
        {"a carriage return in a name",
         {{"c\r.txt", "x"}},
         {},
         false,
         ZipUnsafeEntry,
         {"** Unsafe entry : c?.txt"},
         {}},
    };
    for (const auto& row : rows) {
        const std::string zip = Path("limits.zip");
        fs::remove(zip);
        CraftZip(zip, row.entries);
        const std::string folder = Path("out");
        fs::remove_all(folder);
        fs::create_directories(folder);
        CStringArray files;
        int result = 0;
        if (row.intoFolder) {
            // Going on is switched on for each row, yet limit and name refusals still come back as
            // errors.
            result = ExtractZip(zip.c_str(), folder.c_str(), files, true, true, "", "", row.limits);
        } else {
            CurrentFolder current(folder);
            result = ExtractZip(zip.c_str(), "", files, true, true, "", "", row.limits);
        }
        EXPECT_EQ(result, row.expected) << row.label;
        std::vector<std::string> lines;
        for (std::string line : row.lines) {
            // Each expected line has at most one @; without a destination it becomes nothing,
            // since paths are then relative.
            if (size_t at = line.find('@'); at != std::string::npos)
                line.replace(at, 1, row.intoFolder ? folder + "/" : "");
            lines.push_back(line);
        }
        EXPECT_EQ(Items(files), lines) << row.label;
        EXPECT_EQ(vqtest::ListTree(folder), row.tree) << row.label;
    }
}

TEST_F(ZipFunctionsTest, ArchivesThatCannotBeOpened) {
    // Starts with PK like a real archive, so a look at the first two bytes is not enough to refuse
    // it.
    vqtest::WriteWholeFile(Path("text.zip"), "PK but not really a zip");
    for (const std::string& zip : {Path("missing.zip"), Path("text.zip")}) {
        CStringArray files;
        // The list stays empty: the result code alone reports an archive that cannot be opened.
        EXPECT_EQ(ExtractZip(zip.c_str(), Path("out").c_str(), files, true, true), ZipCannotOpen) << zip;
        EXPECT_EQ(files.GetSize(), 0);
    }
}

} // namespace
