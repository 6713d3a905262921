/*
 * Runs ExtractZippedOrderFile on files put at import/orders.txt in a sandbox: a password-protected
 * zip whose first entry is the order file must be replaced in place by its text, and other files
 * must keep their bytes. The tests compare the file with what was put there, and most also compare
 * the text added to the head argument and the lines written to the run log. The temporary folder
 * is moved into the sandbox, so leftovers of unpacking can be found there. The last two tests
 * store the password and the limits as registry settings, which later calls have to follow.
 */
#include "Common/Files/ZippedOrderFile.h"

#include "Common/Files/ZipFunctions.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Six lines are more than the four that go into the head text, so a test can see where the head
// stops.
const std::string kSixLines = "H1;x\r\nH2;y\r\nH3\r\nH4\r\nH5\r\nH6\r\n";

class ZippedOrderFileTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(30, true);
        fs::create_directories(Path("tmp"));
        // With TMPDIR inside the sandbox, what unpacking writes to the temporary folder lands
        // where ExpectNoTraces can list it.
        m_env.Set("TMPDIR", Path("tmp"));
        fs::create_directories(Path("src"));
        fs::create_directories(Path("import"));
    }

    // Entries of the given names and texts, added one by one as the order export does.
    void ZipEntries(const std::string& zip, const std::vector<std::pair<std::string, std::string>>& entries,
                    const std::string& password) {
        // One source file is overwritten for each entry, and the name inside the zip comes from
        // the separate name argument. The order of the list is the order in the archive, which
        // matters because the first entry decides whether the zip is an order file.
        for (const auto& [name, text] : entries) {
            vqtest::WriteWholeFile(Path("src/entry"), text);
            CString filePath = Path("src/entry").c_str();
            // A fatal assertion in a helper leaves only the helper. The test itself goes on, so a
            // zip that could not be built shows up as further failures there.
            ASSERT_EQ(
                AddFileToZip(filePath, zip.c_str(), false, true, name.c_str(), true, false, password.c_str()),
                ZipDone);
        }
    }

    // Debian's zip, with separate arguments and no shell.
    void ToolZip(const std::string& zip, const std::string& text, const std::string& password) {
        vqtest::WriteWholeFile(Path("src") + "/" + kOrderFileIdentityName, text);
        // The program runs inside src with a bare file name, so the entry is stored without a
        // folder in front. It would add to an archive that already exists, which is why callers
        // remove the old file first.
        vqtest::ProgramResult run =
            vqtest::RunProgram({"zip", "-q", "-P", password, zip, kOrderFileIdentityName}, Path("src"));
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }

    // The run log's lines of one call, without their time.
    static std::vector<std::string> Logged(const std::function<void()>& call) {
        CStringArray lines;
        {
            // The inner block ends both redirections before the collected lines are read. The box
            // is declared before the object that points the log at it, so it is destroyed after
            // it.
            CMemoryListBox box;
            CLogFile::ScopedListBox toBox(g_Log, &box);
            CLogFile::ScopedToMemory toMemory(g_Log, lines);
            call();
        }
        std::vector<std::string> text;
        for (int i = 0; i < lines.GetSize(); ++i)
            text.push_back(lines[i].GetString());
        return text;
    }
    // The tests compare whole log lines, so this wording has to follow the text the program logs.
    static std::string Refusal(const std::string& path, const std::string& reason) {
        return "The zip " + path + " was not unpacked as an order file: " + reason;
    }

    // Nothing of an archive may stay in the program folder or in the unpack folder.
    void ExpectNoTraces(const std::string& label) {
        EXPECT_EQ(vqtest::ListTree(ProgramFolder()), std::vector<std::string>{}) << label;
        EXPECT_EQ(vqtest::ListTree(Path("tmp")), std::vector<std::string>{}) << label;
        // The archive with the entry ../../evil.txt would write here if it were unpacked in a
        // folder directly below tmp.
        EXPECT_FALSE(fs::exists(Path("evil.txt"))) << label;
    }

    // A member lives until the test body has run, while a local in SetUp would already be gone by
    // then.
    vqtest::ScopedEnv m_env;
};

TEST_F(ZippedOrderFileTest, FilesThatAreNoZipAreLeftAlone) {
    struct Row {
        std::string label;
        // No value means that no file is created, which differs from an empty text, where a file
        // of zero bytes exists.
        std::optional<std::string> bytes;
        std::string reason; // the run log's, "" for no line
    };
    // Three bytes stop one short of the signature PK 03 04, so that row counts as plain data and
    // logs nothing. The last row has all four bytes, gets as far as the zip reader, and its error
    // code appears in the log line.
    const std::vector<Row> rows = {
        {"delimited text", kSixLines, ""},
        {"shorter than a signature", std::string("PK\x03", 3), ""},
        {"empty", "", ""},
        {"missing", std::nullopt, ""},
        {"zip signature but no zip", std::string("PK\x03\x04 and then nothing of a zip"),
         "it could not be read as a zip (-2)"},
    };
    for (const auto& row : rows) {
        const std::string path = Path("import/orders.txt");
        // The rows share one path, and the "missing" row relies on the file of the row before
        // being gone.
        fs::remove(path);
        if (row.bytes)
            vqtest::WriteWholeFile(path, *row.bytes);
        // A text set beforehand shows whether the call touches the head when it unpacks nothing.
        CString head = "before";
        const std::vector<std::string> lines = Logged(
            [&] { EXPECT_STREQ(ExtractZippedOrderFile(path.c_str(), head), path.c_str()) << row.label; });
        EXPECT_EQ(lines, row.reason.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{Refusal(path, row.reason)})
            << row.label;
        EXPECT_STREQ(head, "before") << row.label;
        // For the missing file this also checks that the call does not create one.
        EXPECT_EQ(fs::exists(path), row.bytes.has_value());
        if (row.bytes) {
            EXPECT_EQ(vqtest::ReadWholeFile(path), *row.bytes) << row.label;
        }
        ExpectNoTraces(row.label);
    }
}

TEST_F(ZippedOrderFileTest, ZippedOrderFilesAreUnpackedInPlace) {
    const std::string identity = kOrderFileIdentityName;
    const std::string password = kDefaultOrderFilePassword;
    struct Row {
        std::string label;
        std::string text;
        std::function<void(const std::string& zip)> make;
        std::string head;
    };
    // The head gets lines without their line ends: the first four of six become H1;xH2;yH3H4. In
    // the second row e;f has no line end and is left out, giving a;bc;d. The third row also shows
    // that an extra entry does no harm and is not kept.
    const std::vector<Row> rows = {
        {"our zip, head takes four lines", kSixLines,
         [&](const std::string& zip) {
             ZipEntries(zip, {{identity, kSixLines}}, password);
         },
         "H1;xH2;yH3H4"},
        {"Debian's zip, the last line comes with the end", "a;b\r\nc;d\r\ne;f",
         [&](const std::string& zip) { ToolZip(zip, "a;b\r\nc;d\r\ne;f", password); }, "a;bc;d"},
        {"one line adds nothing", "only;line\r\n",
         [&](const std::string& zip) {
             ZipEntries(zip, {{identity, "only;line\r\n"}, {"extra.txt", "x"}}, password);
         },
         ""},
    };
    for (const auto& row : rows) {
        const std::string path = Path("import/orders.txt");
        fs::remove(path);
        row.make(path);
        // The prefix must survive, since the call appends to the head and does not replace it.
        CString head = "pre:";
        const std::vector<std::string> lines = Logged(
            [&] { EXPECT_STREQ(ExtractZippedOrderFile(path.c_str(), head), path.c_str()) << row.label; });
        EXPECT_EQ(lines, std::vector<std::string>{}) << row.label;
        EXPECT_EQ(vqtest::ReadWholeFile(path), row.text) << row.label;
        EXPECT_STREQ(head, ("pre:" + row.head).c_str()) << row.label;
        // The unpacked text takes the place of the zip under the same name, with no copy of the
        // zip beside it.
        EXPECT_EQ(vqtest::ListTree(Path("import")), std::vector<std::string>{"orders.txt"}) << row.label;
        ExpectNoTraces(row.label);
    }
}

TEST_F(ZippedOrderFileTest, OtherArchivesStayZipsAndLeaveNothingBehind) {
    const std::string identity = kOrderFileIdentityName;
    const std::string password = kDefaultOrderFilePassword;
    struct Row {
        std::string label;
        std::function<void(const std::string& zip)> make;
        std::string reason; // what the run log says of it
    };
    // Each row breaks one condition. The order file as second entry is not enough, and sub/ plus
    // the identity name collides with the first entry once its folder is dropped.
    const std::vector<Row> rows = {
        {"first entry has another name",
         [&](const std::string& zip) {
             ZipEntries(zip, {{"other.txt", "x"}, {identity, kSixLines}}, password);
         },
         "its first entry is not VQOrd.txt"},
        {"wrong password",
         [&](const std::string& zip) {
             ZipEntries(zip, {{identity, kSixLines}}, "Wrong123");
         },
         "the order-file password does not open it"},
        {"identity in a zip of Debian's with another password",
         [&](const std::string& zip) { ToolZip(zip, kSixLines, "Other999"); },
         "the order-file password does not open it"},
        {"a later entry that lands on the identity's name",
         [&](const std::string& zip) {
             ZipEntries(zip, {{identity, kSixLines}, {"sub/" + identity, "forged;order\r\n"}}, password);
         },
         "two of its entries would be written to one file"},
        {"an entry that points outside",
         [&](const std::string& zip) {
             zipFile file = zipOpen64(zip.c_str(), APPEND_STATUS_CREATE);
             // The first name passes the check on the first entry, so it is the path of the second
             // one that causes the refusal. Both are written without a password.
             for (const char* name : {kOrderFileIdentityName, "../../evil.txt"}) {
                 zip_fileinfo info{};
                 zipOpenNewFileInZip(file, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9);
                 zipWriteInFileInZip(file, "evil", 4);
                 zipCloseFileInZip(file);
             }
             zipClose(file, nullptr);
         },
         "an entry would be written outside its folder"},
    };
    for (const auto& row : rows) {
        const std::string path = Path("import/orders.txt");
        fs::remove(path);
        row.make(path);
        // The bytes are taken before the call, as they are the only record of what the import file
        // held.
        const std::string zipBytes = vqtest::ReadWholeFile(path);
        CString head = "pre:";
        const std::vector<std::string> lines = Logged(
            [&] { EXPECT_STREQ(ExtractZippedOrderFile(path.c_str(), head), path.c_str()) << row.label; });
        EXPECT_EQ(lines, std::vector<std::string>{Refusal(path, row.reason)}) << row.label;
        EXPECT_EQ(vqtest::ReadWholeFile(path), zipBytes) << row.label << ": the import file is still the zip";
        EXPECT_STREQ(head, "pre:") << row.label;
        EXPECT_EQ(vqtest::ListTree(Path("import")), std::vector<std::string>{"orders.txt"}) << row.label;
        ExpectNoTraces(row.label);
    }
}

TEST_F(ZippedOrderFileTest, ThePasswordIsASetting) {
    EXPECT_STREQ(GetOrderFilePassword(), kDefaultOrderFilePassword);
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\OrderImport", "OrderFilePassword", "Site5678");
    EXPECT_STREQ(GetOrderFilePassword(), "Site5678");

    struct Row {
        std::string password;
        bool accepted;
    };
    // Once a password is stored it replaces the default and is not tried beside it, so a zip made
    // with the default is now refused.
    for (const Row& row : std::vector<Row>{{kDefaultOrderFilePassword, false}, {"Site5678", true}}) {
        const std::string path = Path("import/orders.txt");
        fs::remove(path);
        ZipEntries(path, {{kOrderFileIdentityName, kSixLines}}, row.password);
        CString head;
        ExtractZippedOrderFile(path.c_str(), head);
        // A refused file is still the zip and so differs from the text, which lets one comparison
        // serve both rows.
        EXPECT_EQ(vqtest::ReadWholeFile(path) == kSixLines, row.accepted) << row.password;
        ExpectNoTraces(row.password);
    }
}

TEST_F(ZippedOrderFileTest, UnpackLimitsAreSettings) {
    const ZipLimits defaults = GetOrderFileLimits();
    // The setting counts megabytes: 1 becomes 1,048,576 bytes. The value is widened to 64 bits
    // before the shift, because 4096 megabytes would already overflow 32 bits.
    EXPECT_EQ(defaults.maxUnpackedBytes, uint64_t{kDefaultOrderFileMaxUnpackedMB} << 20);
    EXPECT_EQ(defaults.maxEntries, kDefaultOrderFileMaxEntries);

    const std::string identity = kOrderFileIdentityName;
    // Two megabytes of order lines, which pack into a few kilobytes.
    std::string big;
    // The text ends at or just above 2,097,152 bytes, about twice what the one-megabyte row
    // allows. The small zip is refused all the same, so the unpacked size is what counts.
    while (big.size() < (2u << 20))
        big += "1001;ACME;0000000000000000000000000000000000000000000000000000000000000000\r\n";
    struct Row {
        std::string label;
        DWORD maxMegabytes; // 0: the setting is not written
        DWORD maxEntries;
        std::vector<std::pair<std::string, std::string>> entries;
        bool accepted;
    };
    // The row for the defaults has to come first, because later rows write settings that stay for
    // the rest of the test. Three entries fail against a limit of 2 and pass against 3, so the
    // limit itself is still allowed.
    const std::vector<Row> rows = {
        {"the defaults take a large order file",
         0,
         0,
         {{identity, big}, {"a.txt", "a"}, {"b.txt", "b"}},
         true},
        {"unpacked past the size setting", 1, 1000, {{identity, big}}, false},
        {"more entries than the setting",
         512,
         2,
         {{identity, kSixLines}, {"a.txt", "a"}, {"b.txt", "b"}},
         false},
        {"as many entries as the setting",
         512,
         3,
         {{identity, kSixLines}, {"a.txt", "a"}, {"b.txt", "b"}},
         true},
    };
    for (const auto& row : rows) {
        if (row.maxMegabytes != 0) {
            CRegistryKey().WriteDword(RegKeyOrderProcessing, "\\OrderImport", "OrderFileMaxUnpackedMB",
                                      row.maxMegabytes);
            CRegistryKey().WriteDword(RegKeyOrderProcessing, "\\OrderImport", "OrderFileMaxEntries",
                                      row.maxEntries);
            EXPECT_EQ(GetOrderFileLimits().maxUnpackedBytes, uint64_t{row.maxMegabytes} << 20) << row.label;
            EXPECT_EQ(GetOrderFileLimits().maxEntries, row.maxEntries) << row.label;
        }
        const std::string path = Path("import/orders.txt");
        fs::remove(path);
        ZipEntries(path, row.entries, kDefaultOrderFilePassword);
        const std::string zipBytes = vqtest::ReadWholeFile(path);
        CString head;
        const std::vector<std::string> lines = Logged([&] { ExtractZippedOrderFile(path.c_str(), head); });
        EXPECT_EQ(lines, row.accepted ? std::vector<std::string>{}
                                      : std::vector<std::string>{Refusal(
                                            path, "it holds more entries or unpacks to more data than the "
                                                  "order-file limits allow")})
            << row.label;
        const std::string now = vqtest::ReadWholeFile(path);
        // Comparing inside EXPECT_TRUE keeps a failure message down to the size, where EXPECT_EQ
        // would print megabytes of text.
        EXPECT_TRUE(now == (row.accepted ? row.entries[0].second : zipBytes))
            << row.label << ": " << now.size();
        ExpectNoTraces(row.label);
    }
}

} // namespace
