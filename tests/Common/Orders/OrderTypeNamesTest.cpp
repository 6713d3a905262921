/*
 * Tests the order type names read from VQ_Types.ini, the search for a name's index, the step from
 * name to sales channel, and the currency, price and WHERE clause helpers declared beside them. A
 * test writes the ini file first and then asks for names; the first request that needs them fills
 * g_OrderTypeNameList. That list and g_nLastOrderTypeIndex are globals that outlive a test, so the
 * fixture clears both before and after each one. Once names are loaded, a second file counts only
 * after Forget.
 */
#include "Common/Orders/OrderTypeNames.h"

#include "Common/Settings/RegistryKey.h"
#include "support/AfxText.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqtest::kEuro;
using vqtest::kPound;

// Names as an installation has them: one per order type 0 to 13, Type1 naming type 0.
const std::vector<std::string> kInstalledNames = {
    "Native File", "eBay",      "Amazon Marketplace", "Amazon Seller Central",
    "PlayTrade",   "RomanCart", "FTP Native",         "eBid",
    "osCommerce",  "Corvex",    "CubeCart",           "Interspire",
    "eDirectory",  "X-Cart",
};

class OrderTypeNamesTest : public vqtest::SandboxTest {
protected:
    // The sandbox is set up before the globals are cleared and taken down after them, so no test
    // starts with names read from another test's file.
    void SetUp() override {
        SandboxTest::SetUp();
        Forget();
    }
    void TearDown() override {
        Forget();
        SandboxTest::TearDown();
    }
    // Returns both globals to their state before first use: an empty list makes the next request
    // read the file, and -1 means no index is remembered. They go together, because an index kept
    // from an old list means nothing in a new one. No lock is taken here, so it must not run while
    // importer threads do.
    static void Forget() {
        g_OrderTypeNameList.RemoveAll();
        g_nLastOrderTypeIndex = -1;
    }
    // Values "Type<n>=<name>" in the section "Import", numbered from 1 unless the pair says otherwise.
    void WriteTypes(const std::vector<std::pair<int, std::string>>& values) {
        // The section [Other] stands first and has a Type1 of its own, so a reader that ignored
        // section names would answer "not this one" for order type 0.
        std::string text = "[Other]\r\nType1=not this one\r\n[Import]\r\n";
        for (const auto& [number, name] : values)
            text += "Type" + std::to_string(number) + "=" + name + "\r\n";
        vqtest::WriteWholeFile(ProgramFolder() + "/VQ_Types.ini", text);
    }
    void WriteInstalledTypes() {
        std::vector<std::pair<int, std::string>> values;
        // The file numbers names from 1 while order types count from 0: "eBay", at index 1, is
        // written as Type2.
        for (size_t i = 0; i < kInstalledNames.size(); ++i)
            values.emplace_back(static_cast<int>(i) + 1, kInstalledNames[i]);
        WriteTypes(values);
    }

    // Lives as long as the fixture, so a test can ask at its end which message boxes were shown.
    vqtest::ScriptedMessageBoxes boxes;
};

// Type<n> in the file names order type n-1. The first case writes Type13 and Type14 before Type3,
// so names must be found by number and not by the order of lines. Types outside the list, such as
// 14 and -1, give an empty text.
TEST_F(OrderTypeNamesTest, NamesComeFromTheImportSectionInOrderUntilTheFirstGap) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> values;
        std::vector<std::pair<int, std::string>> expected; // order type, name
    };
    const std::vector<Case> cases = {
        {"fourteen names",
         {{1, "Native File"},
          {2, "eBay"},
          {13, "eDirectory"},
          {14, "X-Cart"},
          {3, "a"},
          {4, "b"},
          {5, "c"},
          {6, "d"},
          {7, "e"},
          {8, "f"},
          {9, "g"},
          {10, "h"},
          {11, "i"},
          {12, "j"}},
         {{0, "Native File"}, {1, "eBay"}, {12, "eDirectory"}, {13, "X-Cart"}, {14, ""}, {-1, ""}}},
        {"Type6 missing hides Type7",
         {{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {5, "E"}, {7, "G"}},
         {{0, "A"}, {4, "E"}, {5, ""}, {6, ""}}},
        {"an empty value ends the list", {{1, "A"}, {2, ""}, {3, "C"}}, {{0, "A"}, {1, ""}, {2, ""}}},
        {"no Type1", {{2, "B"}}, {{0, ""}, {1, ""}}},
    };
    for (const Case& c : cases) {
        // Without this the fourteen names of the first case would go on answering for the later,
        // shorter files.
        Forget();
        WriteTypes(c.values);
        for (const auto& [type, name] : c.expected)
            EXPECT_STREQ(GetOrderTypeName(type), name.c_str()) << c.name << ", type " << type;
    }
}

TEST_F(OrderTypeNamesTest, AnEmptyListIsReadAgainButALoadedOneIsKept) {
    // Each request looks for the file again, and must not wait for it to appear.
    std::vector<DWORD> pauses;
    {
        // Collects the length of each pause asked for while the file is missing; the inner block
        // ends the fake sleep before the file is written.
        vqtest::FakeSleep sleeps([&](DWORD ms) { pauses.push_back(ms); });
        for (int i = 0; i < 5; ++i) {
            EXPECT_STREQ(GetOrderTypeName(0), "") << "no file yet";
            EXPECT_EQ(FindOrderTypeIndex("eBay"), -1);
        }
    }
    EXPECT_TRUE(pauses.empty());
    // Forget is deliberately not called: the failed requests above must leave nothing behind that
    // keeps the new file from being read.
    WriteInstalledTypes();
    EXPECT_STREQ(GetOrderTypeName(1), "eBay") << "an empty list looks at the file again";

    // The list now holds fourteen names, so this file is not read: type 1 stays "eBay" instead of
    // becoming "Also changed".
    WriteTypes({{1, "Changed"}, {2, "Also changed"}});
    EXPECT_STREQ(GetOrderTypeName(1), "eBay") << "a changed file counts from the next start";
    EXPECT_EQ(FindOrderTypeIndex("Also changed"), -1);
}

// Letter case and trailing spaces count: "cubecart" and "CubeCart " give -1 although index 10 was
// found just before. The repeated "CubeCart" row asks again while its own index is the remembered
// one.
TEST_F(OrderTypeNamesTest, FindOrderTypeIndexMatchesExactly) {
    WriteInstalledTypes();
    struct Case {
        const char* name;
        int expected;
    };
    // In sequence: the remembered index must not answer for another name.
    const std::vector<Case> cases = {
        {"CubeCart", 10},   {"CubeCart", 10}, {"cubecart", -1}, {"CubeCart ", -1}, {"eBay", 1},
        {"Native File", 0}, {"X-Cart", 13},   {"", -1},         {"Corvex", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindOrderTypeIndex(c.name), c.expected) << "'" << c.name << "'";
}

// Importers of several sites run at once, each filling the list on first use and reading it for
// every order: no reader may see a half-filled list or another's remembered index.
TEST_F(OrderTypeNamesTest, ImportersOnSeveralThreadsFillAndReadOneWholeList) {
    WriteInstalledTypes();
    constexpr int kImporters = 4;
    // Counts the threads that have not yet reached the starting line.
    std::atomic<int> waiting{kImporters};
    // One slot per thread, so the threads write without a lock; the slots are read after the
    // joins. An empty text means no mismatch.
    std::vector<std::string> wrong(kImporters);
    std::vector<std::thread> importers;
    for (int t = 0; t < kImporters; ++t)
        importers.emplace_back([&, t] {
            // All start together, so that the first requests meet the empty list.
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            for (int round = 0; round < 300 && wrong[t].empty(); ++round) {
                // 5 and 14 share no factor, so each thread passes through all fourteen types from
                // its own offset: thread 0 asks for 0, 5, 10, 1 and thread 1 for 1, 6, 11, 2.
                // Threads therefore tend to want different indexes at the same time, which puts
                // the remembered one to the test.
                const int type = (round * 5 + t) % static_cast<int>(kInstalledNames.size());
                const std::string& name = kInstalledNames[static_cast<size_t>(type)];
                if (std::string(GetOrderTypeName(type).GetString()) != name)
                    wrong[t] = "name of type " + std::to_string(type);
                else if (FindOrderTypeIndex(name.c_str()) != type)
                    wrong[t] = "index of " + name;
            }
        });
    // Joining comes before the checks: it makes the slots complete, and destroying a thread that
    // is still joinable would end the program.
    for (std::thread& importer : importers)
        importer.join();
    for (int t = 0; t < kImporters; ++t)
        EXPECT_EQ(wrong[t], "") << "importer " << t;
    // If each of the four importers had appended its own reading, the list would hold 56 names
    // instead of 14, and the name lookups above could still have passed.
    EXPECT_EQ(g_OrderTypeNameList.GetSize(), static_cast<int>(kInstalledNames.size())) << "filled once";
}

// The channel is mostly the order type less one, but not for two names: "FTP Native" is type 6
// with channel 4, and "RomanCart" is type 5 with channel 5. "Native File" is a known type without
// a channel and gives -1, just as an unknown name does.
TEST_F(OrderTypeNamesTest, OrderTypeFromNameGivesTheSalesChannel) {
    WriteInstalledTypes();
    struct Case {
        const char* name;
        int channel;
    };
    const std::vector<Case> cases = {
        {"eBay", 0},
        {"Amazon Marketplace", 1},
        {"Amazon Seller Central", 2},
        {"PlayTrade", 3},
        {"FTP Native", 4},
        {"RomanCart", 5},
        {"eBid", 6},
        {"osCommerce", 7},
        {"Corvex", 8},
        {"CubeCart", 9},
        {"Interspire", 10},
        {"eDirectory", 11},
        {"X-Cart", 12},
        {"Native File", -1},
        {"ebay", -1},
        {"Unknown", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderTypeFromName(c.name), c.channel) << c.name;
    // An unknown name is reported by -1 alone, without a message to the user.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderTypeNamesTest, OrderTypeFromNameWithFewNamesOrTwoTypesOfOneName) {
    // Types 10 (CubeCart) and 9 (Corvex) named alike: CubeCart is compared first.
    WriteTypes({{1, "N"},
                {2, "E"},
                {3, "M"},
                {4, "S"},
                {5, "P"},
                {6, "R"},
                {7, "F"},
                {8, "B"},
                {9, "O"},
                {10, "Shop"},
                {11, "Shop"}});
    // Type10 and Type11 in the file are order types 9 and 10, with channels 8 and 9, so the answer
    // 9 shows that type 10 won.
    EXPECT_EQ(OrderTypeFromName("Shop"), 9);

    // Types the file does not name have no name at all: an empty text must not find one of them.
    Forget();
    WriteTypes({{1, "N"}, {2, "E"}});
    EXPECT_EQ(OrderTypeFromName(""), -1);
    // "E" is Type2, so order type 1 and channel 0, although it does not read "eBay": the channel
    // hangs on the place in the list, not on the wording.
    EXPECT_EQ(OrderTypeFromName("E"), 0);
}

// Codes match in any letter case and with spaces around them, and an unknown code comes back in
// capitals, so "chf" gives "CHF". Length is counted in characters: "\xC2\xA5" is two bytes but one
// character, and so takes the default. When the default is empty too, the import currency steps
// in, here the pound.
TEST_F(OrderTypeNamesTest, CurrencySymbols) {
    struct Case {
        const char* code;
        const char* defaultSymbol;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"GBP", "$", kPound},
        {"usd", "", "$"},
        {"USD", "", "$"},
        {"EUR", "", kEuro},
        {"eur", "", kEuro},
        {"CDN", "", "$"},
        {"CAD", "", "$"},
        {" EUR ", "", kEuro},
        // A code the table does not know keeps its own code rather than printing as pounds.
        {"JPY", "", "JPY"},
        {"chf", "$", "CHF"},
        // Only whole codes count, not letters that run across two of them.
        {"PUS", "", "PUS"},
        {"DEU", "", "DEU"},
        {"US", "", "US"},
        {"GBPX", "", "GBPX"},
        // One character: a known symbol stands for itself, anything else takes the default.
        {kEuro, "$", kEuro},
        {kPound, "$", kPound},
        {"$", "", "$"},
        {"X", "$", "$"},
        {"X", "", kPound},
        {"\xC2\xA5", "$", "$"},
        {"", "$", "$"},
        {"", "", kPound},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetCurrencySymbol(c.code, c.defaultSymbol), c.expected)
            << "'" << c.code << "' default '" << c.defaultSymbol << "'";
}

TEST_F(OrderTypeNamesTest, TheDefaultImportCurrencyIsASetting) {
    EXPECT_STREQ(GetDefaultImportCurrency(), kPound);
    // The setting is changed after it was already read once, so the next call must look it up
    // afresh.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "DefaultImportCurrency", kEuro);
    EXPECT_STREQ(GetDefaultImportCurrency(), kEuro);
    EXPECT_STREQ(GetCurrencySymbol("X", ""), kEuro);
    EXPECT_STREQ(GetCurrencySymbol("", ""), kEuro);
    // The setting only fills in where there is no other answer; a known code keeps its own symbol.
    EXPECT_STREQ(GetCurrencySymbol("GBP", ""), kPound);
}

// Outer spaces go first, then one leading character unless it is a digit, a point or a minus;
// after a minus the symbol is dropped and the sign kept. So "EUR 5" loses just its "E", and "$ 5"
// keeps the inner space.
TEST_F(OrderTypeNamesTest, StripCurrencySymbolDropsOneLeadingCharacter) {
    struct Case {
        const char* price;
        const char* expected;
    };
    // The symbol bytes stand in a literal of their own because a hex escape takes in every hex
    // digit that follows: joined up, "\xA3" and "12.50" would be read as one escape \xA312.
    const std::vector<Case> cases = {
        {"\xC2\xA3"
         "12.50",
         "12.50"},
        {"\xE2\x82\xAC"
         "3",
         "3"},
        {"-3.00", "-3.00"},
        // A negative amount as money is written: its sign before the symbol.
        {"-\xC2\xA3"
         "4.17",
         "-4.17"},
        {" -$0.50", "-0.50"},
        {"-", "-"},
        {".75", ".75"},
        {"  $4.00  ", "4.00"},
        {"EUR 5", "UR 5"},
        {"$ 5", " 5"},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(StripCurrencySymbol(c.price), c.expected) << "'" << c.price << "'";
}

// WHERE is recognised in all capitals or all small letters; with "Where", or with none, the whole
// statement comes back. Capitals are looked for first, wherever they stand, which is why the row
// with 'WHERE x' gives "x'".
TEST_F(OrderTypeNamesTest, WhereClauseBody) {
    struct Case {
        const char* sql;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"SELECT * FROM TOrder WHERE nState = 0", "nState = 0"},
        {"select * from TOrder where nState = 0 AND nOrderSeq = 3", "nState = 0 AND nOrderSeq = 3"},
        {"SELECT * FROM TOrder Where nState = 0", "SELECT * FROM TOrder Where nState = 0"},
        {"SELECT * FROM TOrder WHERE a = 1 where b = 2", "a = 1 where b = 2"},
        {"select * from t where a = 'WHERE x'", "x'"},
        {"SELECT * FROM TOrder", "SELECT * FROM TOrder"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetWhereClauseBody(c.sql), c.expected) << c.sql;
}

} // namespace
