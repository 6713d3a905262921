#include "Common/Settings/PrivateProfile.h"

#include "Common/Settings/RegistryKey.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

class PrivateProfileTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        vqtest::WriteWholeFile(ProgramFolder() + "/Fields.ini", kFieldFile);
    }
};

TEST_F(PrivateProfileTest, TheCacheMatchesLiterallyWhileTheProfileFunctionsDoNot) {
    struct Row {
        const char* section;
        const char* key;
        bool foundDirect;
        const char* valueDirect;
        bool foundCached;
        const char* valueCached;
    };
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
    EXPECT_TRUE(cached.GetString("Fields", "Flag", value, ""));
    EXPECT_STREQ(value, "2");
}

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
    for (CPrivateProfile* profile : {&direct, &cached}) {
        bool flag = false;
        EXPECT_TRUE(profile->GetBool("Fields", "Flag", flag, false));
        EXPECT_TRUE(flag);
        EXPECT_FALSE(profile->GetBool("Fields", "Missing", flag, true));
        EXPECT_TRUE(flag);
        EXPECT_TRUE(profile->GetBool("Fields", "Number", flag, true));
        EXPECT_EQ(flag, profile == &direct) << "0x10 is 0 for atol";
    }
}

TEST_F(PrivateProfileTest, CacheIniTurnsTheCacheOffForEveryObject) {
    CRegistryKey registry;
    { CPrivateProfile profile("Fields.ini", true, true); }
    EXPECT_EQ(registry.ReadDword(RegKeyUtilities, "", "CacheIni", 7), 1u) << "written back on first use";

    registry.WriteBool(RegKeyUtilities, "", "CacheIni", false);
    CPrivateProfile profile("Fields.ini", true, true);
    CString value;
    EXPECT_TRUE(profile.GetString("Fields", "Spaced", value, ""));
    EXPECT_STREQ(value, "x");
    int number = 0;
    EXPECT_FALSE(profile.GetInt("Fields", "Count", number, 5));
    EXPECT_EQ(registry.ReadDword(RegKeyUtilities, "", "CacheIni", 7), 0u);
}

TEST_F(PrivateProfileTest, WritesGoToTheFileButNotIntoACopyAlreadyRead) {
    CPrivateProfile cached("Fields.ini", true, true);
    CString value;
    ASSERT_TRUE(cached.GetString("Fields", "Name", value, ""));

    EXPECT_TRUE(cached.WriteString("Fields", "Name", "Invoice"));
    EXPECT_TRUE(cached.WriteInt("Added", "Count", -12));
    EXPECT_TRUE(cached.WriteBool("Added", "On", true));
    EXPECT_TRUE(cached.GetString("Fields", "Name", value, ""));
    EXPECT_STREQ(value, "Order");
    EXPECT_FALSE(cached.GetString("Added", "Count", value, "none"));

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
    ASSERT_EQ(names.GetSize(), 4);
    EXPECT_STREQ(names[3], "Added");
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
    ASSERT_EQ(lines.GetSize(), 7) << "the list is emptied before each read";
    EXPECT_STREQ(lines[1], "Spaced=x");

    struct Row {
        const char* line;
        const char* key;
        const char* value;
    };
    const Row rows[] = {
        {"Name=Order", "Name", "Order"},
        {"Formula=a=b", "Formula", "a=b"},
        {"NoEquals", "", ""},
        {"=v", "", "v"},
        {"k=", "k", ""},
    };
    for (const Row& row : rows) {
        CString key = "old", value = "old";
        EXPECT_TRUE(CPrivateProfile::SplitKeyValue(row.line, key, value));
        EXPECT_STREQ(key, row.key) << row.line;
        EXPECT_STREQ(value, row.value) << row.line;
    }
}

TEST_F(PrivateProfileTest, TheCacheReadsUtf16FilesAsTheProfileFunctionsDo) {
    // "[Kunden]\r\nName=Müller\r\n" as Windows writes a Unicode INI file.
    std::string utf16 = "\xFF\xFE";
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
        EXPECT_STREQ(value, "M\xC3\xBCller") << useCache;
    }
}

TEST_F(PrivateProfileTest, TheCacheWaitsForAFileThatIsBeingWritten) {
    std::string path = Path("Late.ini");
    std::vector<DWORD> pauses;
    std::function<void()> duringPause;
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
    EXPECT_TRUE(late.GetString("Types", "Type1", value, ""));
    EXPECT_STREQ(value, "Amazon");
    EXPECT_EQ(pauses, (std::vector<DWORD>{500, 500}));

    pauses.clear();
    duringPause = nullptr;
    CPrivateProfile missing(Path("Missing.ini").c_str(), false, true);
    EXPECT_FALSE(missing.GetString("Types", "Type1", value, "none"));
    EXPECT_STREQ(value, "none");
    EXPECT_EQ(pauses, std::vector<DWORD>(9, 500)) << "ten reads, half a second apart";
}

} // namespace
