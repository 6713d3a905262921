/*
 * Checks how a profile object reads and writes INI files, mostly by asking two or three access
 * paths the same question and comparing the answers. A direct object goes through the Windows
 * profile functions, a cached one searches a copy of the text taken at its first read, and after
 * ReadWholeFile an object answers from a parsed copy that follows the direct rules. Copies keep
 * their contents when the file changes later, so the order of reads, writes and object creation
 * decides what a test sees. The last test compares a batch of writes with the same writes made
 * singly, byte for byte.
 */
#include "Common/Settings/PrivateProfile.h"

#include "Common/Settings/RegistryKey.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The field file of an order list, as the field editor leaves it: CR LF lines, one key with a
// blank before "=", a section header in lower case, and a last line without its line end.
const std::string kFieldFile = "[Fields]\r\n"
                               "Name=Order\r\n"
                               "Spaced =x\r\n"
                               "Count=99999\r\n"
                               "Number=0x10\r\n"
                               "Flag=2\r\n"
                               "Empty=\r\n"
                               "Quoted=\"q\"\r\n"
                               "[lower]\r\n"
                               "Key=low\r\n"
                               "[Last]\r\n"
                               "Tail=end of file";

// Gives the tests a Fields.ini in the program folder, where an object built with a bare file name
// and true as its second argument looks for it. With false the name is taken as a path as it
// stands, which is how the tests on other files open theirs.
class PrivateProfileTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        vqtest::WriteWholeFile(ProgramFolder() + "/Fields.ini", kFieldFile);
    }
};

// The cache wants the exact text of section and key: "Spaced =x" is no match for Spaced, and
// neither "name" nor "Lower" finds its entry. In return it reports an empty value as found and
// keeps the quotes of "q", where the direct path falls back to the default and strips them.
TEST_F(PrivateProfileTest, TheCacheMatchesLiterallyWhileTheProfileFunctionsDoNot) {
    struct Row {
        const char* section;
        const char* key;
        bool foundDirect;
        const char* valueDirect;
        bool foundCached;
        const char* valueCached;
    };
    // Columns are section, key, then found and value for the direct path and for the cache. A miss
    // must hand out the default "dflt", which also overwrites what the previous call left in the
    // shared variable.
    const Row rows[] = {
        {"Fields", "Name", true, "Order", true, "Order"}, // the first key, through the header's CR LF
        {"Fields", "Spaced", true, "x", false, "dflt"},
        {"Fields", "name", true, "Order", false, "dflt"},
        {"Lower", "Key", true, "low", false, "dflt"},
        {"lower", "Key", true, "low", true, "low"},
        {"Last", "Tail", true, "end of file", true, "end of file"},
        {"Fields", "Empty", false, "dflt", true, ""},
        {"Fields", "Quoted", true, "q", true, "\"q\""},
        {"Fields", "Key", false, "dflt", false, "dflt"}, // a key of the next section
        {"Fields", "Missing", false, "dflt", false, "dflt"},
        {"Nowhere", "Name", false, "dflt", false, "dflt"},
    };
    // The same file as an editor here saves it, with LF line ends: the copy reads it alike.
    std::string lineFeeds = kFieldFile;
    // Removes the CR and leaves the LF in place. After the erase the position holds the LF, so the
    // search goes on from there without skipping anything: in "[Fields]\r\n" the CR at 8 goes and
    // index 8 is then the LF.
    for (size_t at = lineFeeds.find("\r\n"); at != std::string::npos; at = lineFeeds.find("\r\n", at))
        lineFeeds.erase(at, 1);
    for (const std::string& text : {kFieldFile, lineFeeds}) {
        const bool crlf = text == kFieldFile;
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        vqtest::WriteWholeFile(ProgramFolder() + "/Fields.ini", text);
        // Both objects are made anew for each text, because a cached object would go on answering
        // from the copy it took of the earlier one.
        CPrivateProfile direct("Fields.ini", true, false);
        CPrivateProfile cached("Fields.ini", true, true);
        for (const Row& row : rows) {
            CString value;
            EXPECT_EQ(direct.GetString(row.section, row.key, value, "dflt"), row.foundDirect)
                << row.section << "/" << row.key;
            EXPECT_STREQ(value, row.valueDirect) << row.section << "/" << row.key;
            EXPECT_EQ(cached.GetString(row.section, row.key, value, "dflt"), row.foundCached)
                << "cached " << row.section << "/" << row.key;
            EXPECT_STREQ(value, row.valueCached) << "cached " << row.section << "/" << row.key;
        }
        // Back to a section asked for before: its remembered place must be found again.
        CString value;
        // The rows end in other sections and in misses, so this lookup has to move back to the
        // first section.
        EXPECT_TRUE(cached.GetString("Fields", "Flag", value, ""));
        EXPECT_STREQ(value, "2");
    }
}

// The direct path tells a missing number by a marker value, so a stored 99999 comes back as not
// found with the default -1, while the cache finds the text and converts it. A found key whose
// text is no decimal number still counts as found: atol stops at the x of 0x10 and yields 0.
TEST_F(PrivateProfileTest, NumbersAndFlagsWithAndWithoutTheCache) {
    struct Row {
        const char* key;
        bool foundDirect;
        int valueDirect;
        bool foundCached;
        int valueCached;
    };
    const Row rows[] = {
        {"Count", false, -1, true, 99999}, // 99999 marks a missing key for the profile functions
        {"Number", true, 16, true, 0},     // Windows reads hex, atol does not
        {"Flag", true, 2, true, 2},
        {"Missing", false, -1, false, -1},
    };
    CPrivateProfile direct("Fields.ini", true, false);
    CPrivateProfile cached("Fields.ini", true, true);
    for (const Row& row : rows) {
        int number = 0;
        EXPECT_EQ(direct.GetInt("Fields", row.key, number, -1), row.foundDirect) << row.key;
        EXPECT_EQ(number, row.valueDirect) << row.key;
        EXPECT_EQ(cached.GetInt("Fields", row.key, number, -1), row.foundCached) << "cached " << row.key;
        EXPECT_EQ(number, row.valueCached) << "cached " << row.key;
    }
    // A flag is true for a number other than 0, so 2 counts as true.
    for (CPrivateProfile* profile : {&direct, &cached}) {
        bool flag = false;
        EXPECT_TRUE(profile->GetBool("Fields", "Flag", flag, false));
        EXPECT_TRUE(flag);
        EXPECT_FALSE(profile->GetBool("Fields", "Missing", flag, true));
        EXPECT_TRUE(flag);
        // The default is true here, so the cached result false can come only from the stored text:
        // the key is found, its value converts to 0, and the default is not used. The direct path
        // gets 16 and therefore true.
        EXPECT_TRUE(profile->GetBool("Fields", "Number", flag, true));
        EXPECT_EQ(flag, profile == &direct) << "0x10 is 0 for atol";
    }
}

TEST_F(PrivateProfileTest, CacheIniTurnsTheCacheOffForEveryObject) {
    CRegistryKey registry;
    { CPrivateProfile profile("Fields.ini", true, true); }
    // The fallback 7 is a value the setting does not take here, so reading 1 proves that the entry
    // was really stored by creating the object.
    EXPECT_EQ(registry.ReadDword(RegKeyUtilities, "", "CacheIni", 7), 1u) << "written back on first use";

    // Has to be stored before the next object is made, since that object is the one expected to
    // obey it.
    registry.WriteBool(RegKeyUtilities, "", "CacheIni", false);
    CPrivateProfile profile("Fields.ini", true, true);
    CString value;
    // Finding "Spaced" shows that the direct path answered, although the object asked for the
    // cache; the literal search would miss it. The number below proves the same the other way
    // round, as 99999 is refused only by the direct path.
    EXPECT_TRUE(profile.GetString("Fields", "Spaced", value, ""));
    EXPECT_STREQ(value, "x");
    int number = 0;
    EXPECT_FALSE(profile.GetInt("Fields", "Count", number, 5));
    // A setting that already exists is left alone: it stays 0 and is not replaced by the 1 stored
    // on first use.
    EXPECT_EQ(registry.ReadDword(RegKeyUtilities, "", "CacheIni", 7), 0u);
}

TEST_F(PrivateProfileTest, WritesGoToTheFileButNotIntoACopyAlreadyRead) {
    CPrivateProfile cached("Fields.ini", true, true);
    CString value;
    // This read takes the copy. Without it the first read would come after the writes and the copy
    // would already hold them.
    ASSERT_TRUE(cached.GetString("Fields", "Name", value, ""));

    EXPECT_TRUE(cached.WriteString("Fields", "Name", "Invoice"));
    EXPECT_TRUE(cached.WriteInt("Added", "Count", -12));
    EXPECT_TRUE(cached.WriteBool("Added", "On", true));
    // The object does not see its own writes: the old name is still returned, and the section
    // added on disk is unknown to the copy.
    EXPECT_TRUE(cached.GetString("Fields", "Name", value, ""));
    EXPECT_STREQ(value, "Order");
    EXPECT_FALSE(cached.GetString("Added", "Count", value, "none"));

    // A second object without the cache shows that the three writes did reach the file, including
    // the negative number and the flag.
    CPrivateProfile direct("Fields.ini", true, false);
    EXPECT_TRUE(direct.GetString("Fields", "Name", value, ""));
    EXPECT_STREQ(value, "Invoice");
    int number = 0;
    EXPECT_TRUE(direct.GetInt("Added", "Count", number, 0));
    EXPECT_EQ(number, -12);
    bool flag = false;
    EXPECT_TRUE(direct.GetBool("Added", "On", flag, false));
    EXPECT_TRUE(flag);
    // Section lists never come from the copy.
    CStringArray& names = cached.GetSectionNames();
    // Three sections from the field file plus the new one, which is listed last because it was
    // appended to the file.
    ASSERT_EQ(names.GetSize(), 4);
    EXPECT_STREQ(names[3], "Added");
    // The field file ends without a line end, so the write has to finish that line before it adds
    // the header; otherwise "[Added]" would become part of the Tail value.
    EXPECT_NE(vqtest::ReadWholeFile(ProgramFolder() + "/Fields.ini").find("Tail=end of file\r\n[Added]\r\n"),
              std::string::npos);
}

TEST_F(PrivateProfileTest, SectionListsAndSplitLines) {
    CPrivateProfile profile(CString(ProgramFolder().c_str()) + "/Fields.ini", false, true);
    EXPECT_STREQ(profile.GetPath(), (ProgramFolder() + "/Fields.ini").c_str());
    CStringArray& names = profile.GetSectionNames();
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_STREQ(names[1], "lower");
    profile.GetSection("Nowhere");
    CStringArray& lines = profile.GetSection("FIELDS");
    // Name, Spaced, Count, Number, Flag, Empty and Quoted make seven. The section is found in
    // another case, and the blank before "=" is gone from the returned line although the file has
    // it, even for an object that asked for the cache.
    ASSERT_EQ(lines.GetSize(), 7) << "the list is emptied before each read";
    EXPECT_STREQ(lines[1], "Spaced=x");

    struct Row {
        const char* line;
        const char* key;
        const char* value;
    };
    // The split is at the first "=", so "Formula=a=b" keeps "a=b" as its value. A line without "="
    // gives two empty strings and still returns true, so callers can't use the result to detect
    // it.
    const Row rows[] = {
        {"Name=Order", "Name", "Order"},
        {"Formula=a=b", "Formula", "a=b"},
        {"NoEquals", "", ""},
        {"=v", "", "v"},
        {"k=", "k", ""},
    };
    for (const Row& row : rows) {
        // Both start as "old" so that a part left unset would show up instead of passing as empty.
        CString key = "old", value = "old";
        EXPECT_TRUE(CPrivateProfile::SplitKeyValue(row.line, key, value));
        EXPECT_STREQ(key, row.key) << row.line;
        EXPECT_STREQ(value, row.value) << row.line;
    }
}

TEST_F(PrivateProfileTest, TheCacheReadsUtf16FilesAsTheProfileFunctionsDo) {
    // "[Kunden]\r\nName=Müller\r\n" as Windows writes a Unicode INI file.
    std::string utf16 = "\xFF\xFE";
    // Writes the low byte first, to match the mark FF FE: the u umlaut, U+00FC, becomes FC 00. One
    // unit per character is enough up to U+FFFF. The loop stops at 0 because the literal's array
    // includes its terminator, which must not end up in the file.
    for (char32_t c : U"[Kunden]\r\nName=M\u00FCller\r\n") {
        if (c == 0)
            break;
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    vqtest::WriteWholeFile(Path("Kunden.ini"), utf16);
    for (bool useCache : {false, true}) {
        CPrivateProfile profile(Path("Kunden.ini").c_str(), false, useCache);
        CString value;
        EXPECT_TRUE(profile.GetString("Kunden", "Name", value, "")) << useCache;
        // The value comes back as UTF-8, C3 BC for the umlaut, with either setting.
        EXPECT_STREQ(value, "M\xC3\xBCller") << useCache;
    }
}

TEST_F(PrivateProfileTest, TheCacheWaitsForAFileThatIsBeingWritten) {
    std::string path = Path("Late.ini");
    std::vector<DWORD> pauses;
    std::function<void()> duringPause;
    // Stands in for the real sleep, so the waits are recorded and take no time. The callback holds
    // references to pauses and duringPause; both are declared before it and so outlive it.
    vqtest::FakeSleep sleeps([&](DWORD ms) {
        pauses.push_back(ms);
        if (duringPause)
            duringPause();
    });
    // The writer finishes during the second pause.
    duringPause = [&] {
        if (pauses.size() == 2)
            vqtest::WriteWholeFile(path, "[Types]\r\nType1=Amazon\r\n");
    };
    CPrivateProfile late(path.c_str(), false, true);
    CString value;
    // The first two reads find no file and are each followed by a pause. The file appears within
    // the second pause, the third read succeeds, and so exactly two pauses are recorded.
    EXPECT_TRUE(late.GetString("Types", "Type1", value, ""));
    EXPECT_STREQ(value, "Amazon");
    EXPECT_EQ(pauses, (std::vector<DWORD>{500, 500}));

    pauses.clear();
    // Detaches the writer, which would otherwise write Late.ini again at the second pause. The
    // callback tests for an empty function before calling it, since calling one throws.
    duringPause = nullptr;
    CPrivateProfile missing(Path("Missing.ini").c_str(), false, true);
    EXPECT_FALSE(missing.GetString("Types", "Type1", value, "none"));
    EXPECT_STREQ(value, "none");
    // Nine pauses lie between ten reads, as there is no wait after the last. The round brackets
    // matter: they make nine elements of 500, whereas braces would make the two elements 9 and
    // 500.
    EXPECT_EQ(pauses, std::vector<DWORD>(9, 500)) << "ten reads, half a second apart";
}

// After ReadWholeFile the object drops the literal matching of the cache: case and outer blanks of
// a name are ignored, quotes are stripped, and Empty and Count are treated as the direct path
// treats them. The expected values are taken from the direct object, not written out here.
TEST_F(PrivateProfileTest, AWholeFileReadAnswersAsTheProfileFunctionsDo) {
    // Every key of every section of the field file, names asked in other cases and with blanks.
    struct Key {
        const char* section;
        const char* key;
    };
    const Key keys[] = {{"Fields", "Name"},  {"fields", " NAME "}, {"Fields", "Spaced"},
                        {"Fields", "Count"}, {"Fields", "Number"}, {"Fields", "Flag"},
                        {"Fields", "Empty"}, {"Fields", "Quoted"}, {"LOWER", "Key"},
                        {"Last", "Tail"},    {"Fields", "Key"},    {"Nowhere", "Name"}};
    CPrivateProfile direct("Fields.ini", true, false);
    CPrivateProfile whole("Fields.ini", true, true);
    ASSERT_TRUE(whole.ReadWholeFile());
    for (const Key& key : keys) {
        SCOPED_TRACE(std::string(key.section) + "/" + key.key);
        CString directValue, wholeValue;
        EXPECT_EQ(whole.GetString(key.section, key.key, wholeValue, "dflt"),
                  direct.GetString(key.section, key.key, directValue, "dflt"));
        EXPECT_STREQ(wholeValue, directValue);
        int directNumber = 0, wholeNumber = 0;
        EXPECT_EQ(whole.GetInt(key.section, key.key, wholeNumber, -1),
                  direct.GetInt(key.section, key.key, directNumber, -1));
        EXPECT_EQ(wholeNumber, directNumber);
    }
    for (const char* section : {"Fields", "lower", "Nowhere"}) {
        SCOPED_TRACE(section);
        // A copy of the returned list, while the other is held by reference; the two come from
        // different objects, so neither read disturbs the other.
        const CStringArray wholeLines = whole.GetSection(section);
        const CStringArray& directLines = direct.GetSection(section);
        ASSERT_EQ(wholeLines.GetSize(), directLines.GetSize());
        for (int i = 0; i < wholeLines.GetSize(); ++i)
            EXPECT_STREQ(wholeLines[i], directLines[i]);
    }
    EXPECT_EQ(whole.GetSectionNames().GetSize(), 3);

    // Read once: later changes of the file are not seen, and a value is cut as the buffer cuts it.
    vqtest::WriteWholeFile(ProgramFolder() + "/Fields.ini",
                           "[Fields]\r\nName=" + std::string(1500, 'v') + "\r\n");
    CString value;
    EXPECT_TRUE(whole.GetString("Fields", "Name", value, ""));
    EXPECT_STREQ(value, "Order");
    // A second call replaces the copy, and only then is the new text seen. The 1500 characters are
    // cut to one less than the buffer size, which leaves room for the terminating zero, and Flag
    // is gone because the new file holds nothing but Name.
    ASSERT_TRUE(whole.ReadWholeFile());
    EXPECT_TRUE(whole.GetString("Fields", "Name", value, ""));
    EXPECT_EQ(value.GetLength(), CPrivateProfile::kValueBufferSize - 1);
    EXPECT_FALSE(whole.GetString("Fields", "Flag", value, "gone"));

    // A failed read reports false and leaves the object usable: later lookups simply give the
    // default.
    CPrivateProfile missing(Path("Missing.ini").c_str(), false, false);
    EXPECT_FALSE(missing.ReadWholeFile());
    EXPECT_FALSE(missing.GetString("Fields", "Name", value, "none"));
    EXPECT_STREQ(value, "none");
}

// A batch of changes ends each file exactly as the same changes made one by one: existing keys
// keep their spelling and place, new keys follow the section's last line, blank lines that close
// a section stay after it, line ends and encodings are kept, refused changes are left out.
TEST_F(PrivateProfileTest, ABatchOfWritesLeavesTheFileAsWritesOfOneKeyEach) {
    std::string utf16 = "\xFF\xFE";
    for (char32_t c : U"[Kunden]\r\nName=M\u00FCller\r\n") {
        if (c == 0)
            break;
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    struct Case {
        const char* what;
        std::string before;
    };
    // An empty text stands for a file that does not exist yet, not for an empty file.
    const Case cases[] = {
        {"a new file", ""},
        {"CR LF, a last line without its end", kFieldFile},
        {"LF only, blank lines closing a section", "[A]\nx=1\n\n\n[B]\ny=2\n"},
        {"Windows-1252", "[Kunden]\r\nName=M\xFCller\r\n"},
        {"UTF-16", utf16},
        {"a section twice", "[A]\r\nx=1\r\n[B]\r\n[a]\r\nx=2\r\n"},
        {"a key twice, blank lines inside a section", "[A]\r\nx=1\r\n\r\nX=2\r\n\r\n[C]\r\nz=1\r\n"},
    };
    // An entry without a value removes the key, and one without key and value removes the whole
    // section. The list runs in order against every starting text, so an entry can mean different
    // things: C/z replaces z=1 where that line exists and adds a key elsewhere, in a section that
    // C/z2 has created by then.
    const std::vector<ProfileWrite> writes = {
        {"Fields", "name", "Invoice"}, // an existing key in another case
        {"A", "x", "changed"},
        {"A", "new", "after the last line"},
        {"Kunden", "Stadt", "K\xC3\xB6ln"},
        {"Kunden", "Euro", "\x80 5"}, // Windows-1252 text
        {"Added", "First", " kept blanks "},
        {"Added", "Second", ""},
        {"A", "new", "again"},
        {"Fields", "Flag", std::nullopt},  // the key goes
        {"B", std::nullopt, std::nullopt}, // the section goes
        {"Absent", "Key", std::nullopt},
        {"Absent", std::nullopt, std::nullopt},
        {"Refused", "bad=key", "v"},
        {"Refused", "line", "two\r\nlines"},
        {"Re]fused", "key", "v"},
        // Back and forth between sections, a key removed between additions, names not ASCII.
        {"C", "z2", "1"},
        {"A", "X", "first of two"},
        {"A", "more", "after C"},
        {"A", "x", std::nullopt},
        {"A", "after the removal", "1"},
        {"A", "N\xC3\xA4me", "umlaut"},
        {"A", "n\xC3\xA4me", "again"},
        {"C", "z", "changed"},
        {"Last", "Tail", "end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string single = Path("single.ini");
        const std::string batch = Path("batch.ini");
        // Clears what the previous case left, so that a case with an empty text really starts
        // without a file.
        std::remove(single.c_str());
        std::remove(batch.c_str());
        if (!c.before.empty()) {
            vqtest::WriteWholeFile(single, c.before);
            vqtest::WriteWholeFile(batch, c.before);
        }
        std::vector<bool> expected;
        // The reference run: one call per change, in list order, with a null pointer for an absent
        // key or value. Its results serve as the expected answers, so the test does not state for
        // itself which changes are refused.
        for (const ProfileWrite& write : writes)
            expected.push_back(WritePrivateProfileStringA(
                                   write.section.c_str(), write.key ? write.key->c_str() : nullptr,
                                   write.value ? write.value->c_str() : nullptr, single.c_str()) != FALSE);
        std::vector<bool> taken;
        // Fills one flag per change, in list order. The return value speaks for the batch as a
        // whole, and a refused entry shows up only in its flag.
        ASSERT_TRUE(WritePrivateProfileStrings(writes, batch.c_str(), &taken));
        EXPECT_EQ(taken, expected);
        EXPECT_EQ(vqtest::ReadWholeFile(batch), vqtest::ReadWholeFile(single));
    }

    // Through the profile object: the writes wait for the commit; a batch never committed is dropped.
    const std::string path = Path("object.ini");
    {
        CPrivateProfile profile(path.c_str(), false, false);
        profile.BeginWriteBatch();
        // Within a batch, true means that the change was accepted for the commit, not that it is
        // on disk. A value with a line break is turned down at once, and the commit below still
        // succeeds with the other two.
        EXPECT_TRUE(profile.WriteString("S", "Name", "v"));
        EXPECT_TRUE(profile.WriteInt("S", "Number", -7));
        EXPECT_FALSE(profile.WriteString("S", "Bad", "a\nb"));
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing written before the commit";
        EXPECT_TRUE(profile.CommitWriteBatch());
        EXPECT_EQ(vqtest::ReadWholeFile(path), "[S]\r\nName=v\r\nNumber=-7\r\n");
        EXPECT_TRUE(profile.WriteBool("S", "Flag", true))
            << "after the commit, writes go straight to the file";
        EXPECT_EQ(vqtest::ReadWholeFile(path), "[S]\r\nName=v\r\nNumber=-7\r\nFlag=1\r\n");
        // The block ends with this batch open, so the object is destroyed without a commit and the
        // file must stay as it was.
        profile.BeginWriteBatch();
        profile.WriteString("S", "Dropped", "x");
    }
    EXPECT_EQ(vqtest::ReadWholeFile(path), "[S]\r\nName=v\r\nNumber=-7\r\nFlag=1\r\n");
    // A folder that does not exist: the commit fails.
    CPrivateProfile nowhere(Path("no/such/folder/x.ini").c_str(), false, false);
    nowhere.BeginWriteBatch();
    // Accepted although the folder is missing, because the path is not written to before the
    // commit; the failure can be seen only in the commit's result, which callers therefore have to
    // check.
    EXPECT_TRUE(nowhere.WriteString("S", "k", "v"));
    EXPECT_FALSE(nowhere.CommitWriteBatch());
}

} // namespace
