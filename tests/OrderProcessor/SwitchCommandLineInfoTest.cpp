/*
 * Checks that an argument list, parsed by CSwitchCommandLineInfo and then read by
 * COrderRunOptions::ReadSwitches, ends in the right option fields or the right refusal lines. The
 * parser pairs names with values; ReadSwitches decides which switches count and whether their
 * values are acceptable, and returns false once it has refused something. ParseArguments therefore
 * comes first, on a fresh pair of objects for each argument list. The fixture puts site folders
 * and a loose file into the program folder, because -S and -L are checked against what is on disk.
 */
#include "Platform/Win/SwitchCommandLineInfo.h"
#include "OrderProcessor/OrderRunOptions.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The defaults are what a command line without -B must leave behind, so a row names just the
// fields that differ. Both rule groups are on by default, but -B alone turns both off, and -D and
// -N each bring one back. That is why batch rows state deliveries and others.
struct Expected {
    bool batch = false;
    const char* site = "";
    const char* from = "";
    const char* to = "";
    const char* ids = "";
    bool deliveries = true;
    bool others = true;
    long handle = 0;
    int indent = 0;
    // The switches refused, in the order their lines come.
    std::vector<std::string> refused = {};
};

struct Case {
    std::vector<const char*> arguments;
    Expected expected;
};

// Takes its argument by value, so a row can fill in the other fields by name and have the batch
// flag added.
Expected Batch(Expected e) {
    e.batch = true;
    return e;
}

class SwitchCommandLineInfoTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Both folders must exist for their rows: -S with a name that has no folder is refused, as
        // "Nowhere" shows. "My Shop" also has a blank in its name, which must come through as part
        // of one argument.
        for (const char* site : {"My Shop", "Other"})
            std::filesystem::create_directories(ProgramFolder() + "/websites/" + site);
        // Not a folder: no site, whatever its name.
        vqtest::WriteWholeFile(ProgramFolder() + "/websites/Loose", "");
    }
};

TEST_F(SwitchCommandLineInfoTest, SwitchesAreReadAsTheStartReadsThemAndBadValuesAreRefused) {
    // A traced row: in "-W -B -W 77 -I x" the first -W is followed by another switch and so reads
    // "TRUE", the second gives 77 and wins, and "x" converts to 0. In "-I -2" the "-2" counts as a
    // switch, so -I is left with "TRUE" and the indent stays 0. An empty -O is accepted and gives
    // no IDs, while a bare -S is refused, since no site folder is called "TRUE".
    const Case cases[] = {
        {{}, {}},
        // Upper case only, after "-" or "/"; a longer name is another switch.
        {{"-b"}, {}},
        {{"-BO"}, {}},
        {{"/B"}, Batch({.deliveries = false, .others = false})},
        {{"-B", "-I", "3"}, Batch({.deliveries = false, .others = false, .indent = 3})},
        {{"-B", "-D"}, Batch({.deliveries = true, .others = false})},
        {{"-B", "/N", "-D"}, Batch({.deliveries = true, .others = true})},
        // A value follows its switch; an argument after the value is dropped.
        {{"-B", "-O", "12,13", "14"}, Batch({.ids = "12,13", .deliveries = false, .others = false})},
        // Batch switches without B are not read.
        {{"-S", "My Shop", "-O", "1", "-W", "5", "-D"}, {}},
        // The later value wins.
        {{"-B", "-S", "My Shop", "-S", "Other"},
         Batch({.site = "Other", .deliveries = false, .others = false})},
        {{"-B", "-O", ""}, Batch({.deliveries = false, .others = false})},
        {{"-W", "-B", "-W", "77", "-I", "x"}, Batch({.deliveries = false, .others = false, .handle = 77})},
        // A bare switch reads "TRUE", converted as the C run time converts it.
        {{"-B", "-W", "-I"}, Batch({.deliveries = false, .others = false})},
        {{"-B", "-W", "12abc", "-I", "-2"}, Batch({.deliveries = false, .others = false, .handle = 12})},
        {{"-B", "-F", "2026/12/15 10:30", "-T", "2026/12"},
         Batch({.from = "2026/12/15 10:30", .to = "2026/12", .deliveries = false, .others = false})},
        // Refused: nothing of the line is to run.
        {{"-B", "-O", "1;DELETE"}, Batch({.deliveries = false, .others = false, .refused = {"O"}})},
        {{"-B", "-O", "1) OR (1=1"}, Batch({.deliveries = false, .others = false, .refused = {"O"}})},
        {{"-B", "-O", "1,,2"}, Batch({.deliveries = false, .others = false, .refused = {"O"}})},
        {{"-B", "-O", "1, 2"}, Batch({.deliveries = false, .others = false, .refused = {"O"}})},
        {{"-B", "-O", "3,"}, Batch({.deliveries = false, .others = false, .refused = {"O"}})},
        // "-1" is a switch of its own, so O is left "TRUE".
        {{"-B", "-O", "-1"}, Batch({.deliveries = false, .others = false, .refused = {"O"}})},
        {{"-B", "-S", "../x"}, Batch({.deliveries = false, .others = false, .refused = {"S"}})},
        {{"-B", "-S", "Nowhere"}, Batch({.deliveries = false, .others = false, .refused = {"S"}})},
        {{"-B", "-S", "Loose"}, Batch({.deliveries = false, .others = false, .refused = {"S"}})},
        {{"-B", "-S"}, Batch({.deliveries = false, .others = false, .refused = {"S"}})},
        {{"-B", "-F", "x"}, Batch({.deliveries = false, .others = false, .refused = {"F"}})},
        {{"-B", "-F", "2026/12/15 10:30' OR '1'='1"},
         Batch({.deliveries = false, .others = false, .refused = {"F"}})},
        {{"-B", "-T", "2026/12/15 10:30:00"},
         Batch({.deliveries = false, .others = false, .refused = {"T"}})},
        {{"-B", "-T", "2026-12-15"}, Batch({.deliveries = false, .others = false, .refused = {"T"}})},
        {{"-B", "-S", "../x", "-F", "x", "-O", "1;DELETE", "-D"},
         Batch({.deliveries = true, .others = false, .refused = {"S", "F", "O"}})},
    };
    for (const Case& c : cases) {
        // Brackets keep empty arguments and blanks visible in a failure message: "-B" with an
        // empty -O prints as [-B] [-O] [].
        std::string line;
        std::vector<CString> arguments;
        for (const char* argument : c.arguments) {
            line += std::string(" [") + argument + "]";
            arguments.emplace_back(argument);
        }
        SCOPED_TRACE(line);
        // New objects for each row, so that no switch of an earlier row can stay set.
        CSwitchCommandLineInfo info;
        info.ParseArguments(arguments);
        COrderRunOptions options;
        CStringArray refusals;
        // The fields below are compared for refused rows too: a refused value must leave its field
        // empty, while accepted switches still count. In the last row -D turns the delivery rules
        // on although S, F and O are refused.
        EXPECT_EQ(options.ReadSwitches(info, refusals), c.expected.refused.empty());
        EXPECT_EQ(options.m_bBatch, c.expected.batch);
        EXPECT_EQ(options.m_strSite, c.expected.site);
        EXPECT_EQ(options.m_strFromDate, c.expected.from);
        EXPECT_EQ(options.m_strToDate, c.expected.to);
        EXPECT_EQ(options.m_strOrderIds, c.expected.ids);
        EXPECT_EQ(options.m_bDeliveryRules, c.expected.deliveries);
        EXPECT_EQ(options.m_bOtherRules, c.expected.others);
        EXPECT_EQ(options.m_nListHandle, c.expected.handle);
        EXPECT_EQ(options.m_nIndent, c.expected.indent);
        // Must be an ASSERT: the loop uses the same index for both lists, and a surplus refusal
        // would read past the end of the expected ones.
        ASSERT_EQ(refusals.GetSize(), static_cast<int>(c.expected.refused.size()));
        // Position 0 means that the line starts with this text. The blank after the letter keeps a
        // longer switch name from matching.
        for (int i = 0; i < refusals.GetSize(); ++i)
            EXPECT_EQ(refusals[i].Find(("Refused the switch -" + c.expected.refused[i] + " ").c_str()), 0)
                << refusals[i].GetString();
    }
}

// A list too long for one argument comes in a file named by "-L", checked as "-O" is.
TEST_F(SwitchCommandLineInfoTest, AnOrderListFileIsReadAndCheckedAsTheListIs) {
    // orderIds is what -O gives beside the file, empty for no -O at all; ids is the joined list,
    // compared only when nothing is refused.
    struct FileCase {
        const char* text; // nullptr: no such file
        const char* orderIds;
        const char* ids;
        bool refused;
    };
    // The numbers of -O come before those of the file: "1,2" and "4,5" give "1,2,4,5". A line end
    // after the list is dropped, but one inside it refuses the file. An empty file adds nothing
    // and is no error.
    const FileCase cases[] = {
        {"4,5,6", "", "4,5,6", false},
        {"4,5,6\r\n", "", "4,5,6", false},
        {"4,5", "1,2", "1,2,4,5", false},
        {"", "1", "1", false},
        {"4;DELETE FROM TOrder", "", "", true},
        {"4,5\n6", "", "", true},
        {"4,,5", "", "", true},
        {nullptr, "", "", true},
    };
    // Only a name of the program folder: a path is refused, even to a good list.
    vqtest::WriteWholeFile(Path("ids.txt"), "4,5");
    // The first name loses its leading "/", which would otherwise make the argument a switch of
    // its own instead of the value of -L.
    for (const std::string& name :
         {Path("ids.txt").substr(1), std::string("../ids.txt"), std::string("..")}) {
        CSwitchCommandLineInfo info;
        info.ParseArguments({"-B", "-L", name.c_str()});
        COrderRunOptions options;
        CStringArray refusals;
        EXPECT_FALSE(options.ReadSwitches(info, refusals)) << name;
        EXPECT_TRUE(options.m_strOrderIds.IsEmpty()) << name;
    }
    const std::string file = ProgramFolder() + "/_ids.txt";
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        // Clears the previous row's file, so that the nullptr row really finds none. Removing a
        // file that does not exist is no error, which the first row relies on.
        std::filesystem::remove(file);
        if (c.text)
            vqtest::WriteWholeFile(file, c.text);
        // -L stands before -O here, yet the numbers of -O come first in the result: the order of
        // the switches does not decide the order of the list.
        std::vector<CString> arguments = {"-B", "-L", "_ids.txt"};
        if (*c.orderIds) {
            arguments.emplace_back("-O");
            arguments.emplace_back(c.orderIds);
        }
        CSwitchCommandLineInfo info;
        info.ParseArguments(arguments);
        COrderRunOptions options;
        CStringArray refusals;
        EXPECT_EQ(options.ReadSwitches(info, refusals), !c.refused);
        if (c.refused) {
            ASSERT_EQ(refusals.GetSize(), 1);
            EXPECT_EQ(refusals[0].Find("Refused the switch -L "), 0) << refusals[0].GetString();
        } else {
            EXPECT_EQ(options.m_strOrderIds, c.ids);
        }
    }
    // Thirty thousand numbers, past what one argument may hold.
    std::string many;
    // The comma goes before every number but the first, because a trailing one would be refused.
    // The text has 138,894 digits and 29,999 commas, 168,893 characters in all.
    for (int id = 1; id <= 30000; ++id)
        many += (id > 1 ? "," : "") + std::to_string(id);
    vqtest::WriteWholeFile(file, many);
    CSwitchCommandLineInfo info;
    info.ParseArguments({"-B", "-L", "_ids.txt"});
    COrderRunOptions options;
    CStringArray refusals;
    EXPECT_TRUE(options.ReadSwitches(info, refusals));
    // Comparing the whole text shows a list cut short anywhere, which a check of its beginning
    // would miss.
    EXPECT_EQ(options.m_strOrderIds.str(), many);
}

// "stray" follows a value that is already complete and is dropped. The password keeps its
// semicolon and quote unchanged.
TEST(SwitchCommandLineInfo, NamesAreKeptAsTypedAndTheLoginIsTakenAsGiven) {
    CSwitchCommandLineInfo info;
    info.ParseArguments({"-B", "-U", "sa", "/P", "p;w\"d", "-s", "lower", "stray", "-"});
    CString value;
    EXPECT_TRUE(info.GetSwitch("s", value));
    EXPECT_EQ(value, "lower");
    EXPECT_FALSE(info.GetSwitch("S", value));
    // The lone "-" is a switch with an empty name, and like any bare switch it reads "TRUE".
    EXPECT_TRUE(info.GetSwitch("", value));
    EXPECT_EQ(value, "TRUE");
    COrderRunOptions options;
    CStringArray refusals;
    // "lower" names no site folder, but nothing is refused: it belongs to "s", and the site is
    // read from "S" alone.
    EXPECT_TRUE(options.ReadSwitches(info, refusals));
    EXPECT_EQ(options.m_strSqlUser, "sa");
    EXPECT_EQ(options.m_strSqlPassword, "p;w\"d");
    EXPECT_EQ(options.m_strSite, "");
}

} // namespace
