/*
 * Checks how CRegistryKey turns a key id, a subkey and a storefront version into a registry path,
 * and how it reads, writes and lists values there. The storefront version is shared state that
 * changes the paths, so the fixture forces it to 30 before each test. Some tests use the registry
 * API directly, to plant raw numbers or to see whether a key exists without touching it. The last
 * test has three child processes write at the same time and then reads their values back.
 */
#include "Common/Settings/RegistryKey.h"

#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

class RegistryKeyTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Forced, because an unforced call would leave a version set by an earlier test in place.
        SetStorefrontVersion(30, true);
    }

    // Stores a raw DWORD the way another program of the family might have left it.
    static void StoreDword(const char* path, const char* name, DWORD value) {
        HKEY key = nullptr;
        // Creates the key if it is missing. A failed ASSERT_EQ leaves this helper but not the
        // calling test, which goes on to its reads.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }

    static bool KeyExists(const char* path) {
        HKEY key = nullptr;
        // Opening does not create the key, so the check does not alter what it looks for.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    CRegistryKey reg;
};

TEST_F(RegistryKeyTest, KeyPathsFollowTheKeyTable) {
    struct Row {
        int id;
        const char* subkey;
        int version;
        const char* path;
    };
    // A version of -1 stands for the current one, hence Catalog30 for the Sites row, while 7 and
    // 11 are taken as given. RegKeyAbsolute uses the subkey as the whole path. Ids such as 0, 23
    // and 99 fall back to the root, with the subkey still appended.
    const Row rows[] = {
        {RegKeyOrderProcessing, "\\Log", -1, "Software\\FennickOrders\\FNKD\\Log"},
        {RegKeyUtilities, "", -1, "Software\\Quarrow\\Utilities"},
        {RegKeyMakerRoot, "\\AutoSizes\\Import", -1, "Software\\Quarrow\\AutoSizes\\Import"},
        {RegKeyWendleOrders, "", -1, "Software\\Quarrow\\WendleOrders"},
        {RegKeyStorefront, "", 7, "Software\\Corvex\\Catalog7"},
        {RegKeyStorefront, "", 11, "Software\\Corvex\\Catalog11"},
        {RegKeyStorefront, "\\Sites", -1, "Software\\Corvex\\Catalog30\\Sites"},
        {RegKeyAbsolute, "Software\\Microsoft\\Internet Explorer", -1,
         "Software\\Microsoft\\Internet Explorer"},
        {40, "", -1, "Software\\Quarrow\\EBid"},
        {0, "\\X", -1, "Software\\Quarrow\\X"},
        {23, "", -1, "Software\\Quarrow"},
        {99, "", -1, "Software\\Quarrow"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(reg.BuildKeyPath(row.id, row.subkey, row.version), row.path)
            << "id " << row.id << " subkey " << row.subkey;
}

TEST_F(RegistryKeyTest, OldStorefrontVersionsMoveTheRootAndTheStorefrontKey) {
    SetStorefrontVersion(11, true);
    // Version 11 slips a V11 level in below the root, but the order processing key in the next
    // check stays where it was.
    EXPECT_STREQ(reg.BuildKeyPath(RegKeyUtilities, ""), "Software\\Quarrow\\V11\\Utilities");
    EXPECT_STREQ(reg.BuildKeyPath(RegKeyOrderProcessing, ""), "Software\\FennickOrders\\FNKD");
    EXPECT_STREQ(reg.BuildKeyPath(RegKeyStorefront, ""), "Software\\Corvex\\Catalog11");
    SetStorefrontVersion(12, true);
    EXPECT_STREQ(reg.BuildKeyPath(RegKeyStorefront, ""), "Software\\Tovrane\\2013");
}

TEST_F(RegistryKeyTest, StorefrontVersionIsSetOnceUnlessForced) {
    SetStorefrontVersion(0, false, true);
    SetStorefrontVersion(30);
    // A version is already set and this call is not forced, so 75 is ignored and 30 stays.
    SetStorefrontVersion(75);
    EXPECT_EQ(GetStorefrontVersion(), 30);
    EXPECT_STREQ(GetStorefrontVersionText(), "30");
    SetStorefrontVersion(75, true);
    EXPECT_EQ(GetStorefrontVersion(), 75);
    EXPECT_STREQ(GetStorefrontVersionText(), "75");
    EXPECT_TRUE(IsLegacyStorefrontDatabase());
    SetStorefrontVersion(30, true);
    // These checks are not plain number comparisons: 30 counts as neither 9 or later nor 12 or
    // later.
    EXPECT_FALSE(IsStorefrontVersion9OrLater());
    EXPECT_FALSE(IsStorefrontVersion12OrLater());
    EXPECT_FALSE(IsLegacyStorefrontDatabase());
}

TEST_F(RegistryKeyTest, NumbersAndFlagsFollowTheValueConventions) {
    const char* path = "Software\\FennickOrders\\FNKD\\Numbers";
    StoreDword(path, "Minus99", static_cast<DWORD>(-99));
    StoreDword(path, "Zero", 0);
    StoreDword(path, "Two", 2);
    StoreDword(path, "One", 1);
    StoreDword(path, "Negative", static_cast<DWORD>(-5));
    // A stored -99 reads as "not set" and gives the default, 7. Zero and other negative numbers,
    // such as -5, are returned as they are.
    EXPECT_EQ(reg.ReadLong(RegKeyOrderProcessing, "\\Numbers", "Minus99", 7), 7);
    EXPECT_EQ(reg.ReadLong(RegKeyOrderProcessing, "\\Numbers", "Zero", 7), 0);
    EXPECT_EQ(reg.ReadLong(RegKeyOrderProcessing, "\\Numbers", "Negative", 7), -5);
    // A stored 2 is false even with a default of true: the default is for a missing value, not for
    // an odd one.
    EXPECT_FALSE(reg.ReadBool(RegKeyOrderProcessing, "\\Numbers", "Two", true));
    EXPECT_TRUE(reg.ReadBool(RegKeyOrderProcessing, "\\Numbers", "One", false));
    EXPECT_TRUE(reg.ReadBool(RegKeyOrderProcessing, "\\Numbers", "Missing", true));
    EXPECT_FALSE(reg.ReadBool(RegKeyOrderProcessing, "\\Numbers", "Zero", true));

    reg.WriteBool(RegKeyOrderProcessing, "\\Numbers", "Flag", true);
    EXPECT_EQ(reg.ReadDword(RegKeyOrderProcessing, "\\Numbers", "Flag", 9), 1u);
    reg.WriteLong(RegKeyOrderProcessing, "\\Numbers", "Count", 123456);
    // Subkey and value names match whatever their case, here \numbers and COUNT for \Numbers and
    // Count.
    EXPECT_EQ(reg.ReadLong(RegKeyOrderProcessing, "\\numbers", "COUNT", 0), 123456);
}

TEST_F(RegistryKeyTest, ReadingANumberCreatesItsKeyButReadingTextDoesNot) {
    EXPECT_EQ(reg.ReadDword(RegKeyOrderProcessing, "\\Fresh", "Any", 42), 42u);
    // Looking up a number leaves an empty key behind even when the default is returned.
    EXPECT_TRUE(KeyExists("Software\\FennickOrders\\FNKD\\Fresh"));
    EXPECT_STREQ(reg.ReadString(RegKeyOrderProcessing, "\\Other", "Any", "def"), "def");
    EXPECT_FALSE(KeyExists("Software\\FennickOrders\\FNKD\\Other"));
}

TEST_F(RegistryKeyTest, TextsAndDoubles) {
    reg.WriteString(RegKeyUtilities, "", "Empty", "");
    reg.WriteString(RegKeyUtilities, "", "Name", "Café Shop");
    reg.WriteString(RegKeyUtilities, "", "NotANumber", "abc");
    reg.WriteDouble(RegKeyUtilities, "", "Rate", 2.5);
    // A stored empty text cannot be told from a missing one; both give the default.
    EXPECT_STREQ(reg.ReadString(RegKeyUtilities, "", "Empty", "default"), "default");
    EXPECT_STREQ(reg.ReadString(RegKeyUtilities, "", "Name", "default"), "Café Shop");
    // Doubles are stored as text with six decimals, so a text read sees 2.500000 for 2.5.
    EXPECT_STREQ(reg.ReadString(RegKeyUtilities, "", "Rate", ""), "2.500000");
    EXPECT_DOUBLE_EQ(reg.ReadDouble(RegKeyUtilities, "", "Rate", 0), 2.5);
    // Text that is not a number gives 0, not the default of 9; the default is used when the value
    // is missing, as in the next check.
    EXPECT_DOUBLE_EQ(reg.ReadDouble(RegKeyUtilities, "", "NotANumber", 9), 0.0);
    EXPECT_DOUBLE_EQ(reg.ReadDouble(RegKeyUtilities, "", "Missing", 1.25), 1.25);
}

TEST_F(RegistryKeyTest, EnumerationListsInStoredOrderAndKeepsTheListWhenTheKeyIsMissing) {
    // Zeta is written before Alpha so that stored order and alphabetical order differ. The parent
    // key \Tasks comes into being with its first subkey.
    reg.WriteString(RegKeyOrderProcessing, "\\Tasks\\Zeta", "Name", "z");
    reg.WriteString(RegKeyOrderProcessing, "\\Tasks\\Alpha", "Name", "a");
    reg.WriteString(RegKeyOrderProcessing, "\\Tasks", "Text", "t");
    reg.WriteDword(RegKeyOrderProcessing, "\\Tasks", "Number", 3);
    reg.WriteString(RegKeyOrderProcessing, "\\Tasks", "Another", "x");

    CStringArray keys;
    keys.Add("kept");
    reg.EnumKeys(RegKeyOrderProcessing, keys, "\\NoSuchKey");
    ASSERT_EQ(keys.GetSize(), 1);
    EXPECT_STREQ(keys[0], "kept");

    // An existing key replaces the list's contents, so "kept" is gone; one without subkeys, as
    // below, leaves the list empty.
    reg.EnumKeys(RegKeyOrderProcessing, keys, "\\Tasks");
    ASSERT_EQ(keys.GetSize(), 2);
    EXPECT_STREQ(keys[0], "Zeta");
    EXPECT_STREQ(keys[1], "Alpha");

    reg.EnumKeys(RegKeyOrderProcessing, keys, "\\Tasks\\Alpha");
    EXPECT_EQ(keys.GetSize(), 0);

    CStringArray values;
    reg.EnumValues(RegKeyOrderProcessing, values, "\\Tasks");
    ASSERT_EQ(values.GetSize(), 2);
    EXPECT_STREQ(values[0], "Text");
    EXPECT_STREQ(values[1], "Another");
    // With the last argument true, values that are not text are listed too, so Number takes its
    // place between Text and Another.
    reg.EnumValues(RegKeyOrderProcessing, values, "\\Tasks", -1, true);
    ASSERT_EQ(values.GetSize(), 3);
    EXPECT_STREQ(values[1], "Number");
}

VQ_CHILD(write_settings) {
    // A child is a program of its own and does not run the fixture's SetUp, so it sets the version
    // itself to get the same paths.
    SetStorefrontVersion(30, true);
    CRegistryKey reg;
    for (int i = 0; i < 100; ++i) {
        CString name;
        name.Format("%s-%d", args[0].c_str(), i);
        // The children share this key but not the value names: "a" writes a-0 to a-99. A write
        // that put back an outdated copy of the key would lose another child's values.
        reg.WriteLong(RegKeyOrderProcessing, "\\Shared", name, i);
        reg.WriteString(RegKeyUtilities, "\\" + CString(args[0].c_str()), "Last", name);
    }
    return 0;
}

TEST_F(RegistryKeyTest, ProgramsWritingAtOnceLoseNothing) {
    ASSERT_EQ(vqtest::RunChildren(
                  {{"write_settings", {"a"}}, {"write_settings", {"b"}}, {"write_settings", {"c"}}}),
              0);
    for (const char* who : {"a", "b", "c"}) {
        for (int i = 0; i < 100; ++i) {
            CString name;
            name.Format("%s-%d", who, i);
            // The fallback of -1 is outside the written range of 0 to 99, so a lost value cannot
            // pass for a stored one.
            EXPECT_EQ(reg.ReadLong(RegKeyOrderProcessing, "\\Shared", name, -1), i) << name;
        }
        // Each child overwrites its own Last 100 times, so the text from its final round, such as
        // a-99, must remain.
        EXPECT_STREQ(reg.ReadString(RegKeyUtilities, "\\" + CString(who), "Last", ""), CString(who) + "-99");
    }
}

} // namespace
