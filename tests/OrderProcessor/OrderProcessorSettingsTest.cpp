/*
 * Stores settings through COrderProcessorSettings and checks them from two sides: a second object
 * loads them back, and CRegistryKey reads the raw names and values underneath. Where a test needs
 * a state to load that is not the result of a Save, such as a marked number or a count beyond the
 * table, it writes the raw values first and then calls Load. The list box of the fixture shows
 * whether loading wrote a line. The last site and the column widths go through static functions,
 * without a settings object, and the last site also depends on which site folders exist.
 */
#include "OrderProcessor/OrderProcessorSettings.h"

#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "LogListSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The settings, mappings and column widths lie under this subkey of RegKeyOrderProcessing; "Last
// Site" lies one level up and is written with an empty subkey.
constexpr const char* kSubkey = "\\FennickDelivery";

CString Numbered(const char* name, int n) {
    CString text;
    text.Format("%s%d", name, n);
    return text;
}

// Names, numbers and flags follow n, so that values stored under the wrong mapping or field show
// up. The flags use different remainders: n = 1 gives no delivery check but memo and store on, n =
// 3 turns the memo off as well.
MappingRecord SampleMapping(int n) {
    MappingRecord mapping;
    mapping.Name = Numbered("Mapping ", n);
    mapping.TestType = n;
    mapping.TestValue = Numbered("!!/tmp/orders", n);
    mapping.DeliveredAction = n + 1;
    mapping.DeliveredValue = "4227072";
    mapping.NotDeliveredAction = n + 2;
    mapping.NotDeliveredValue = "it's late";
    mapping.DeliveryCheck = n % 2 == 0;
    mapping.Memo = n % 3 != 0;
    mapping.StoreDelivery = n % 2 != 0;
    return mapping;
}

using OrderProcessorSettingsTest = LogListSandboxTest;

// No courier page is named until the user names one: no made-up address is ever asked.
TEST_F(OrderProcessorSettingsTest, AFreshInstallationHasNoMappingsNoTimerAndNoCourierPage) {
    COrderProcessorSettings settings;
    // Filled before Load, to show that loading replaces what the object held: the two mappings
    // must go and the website must not stay.
    settings.Mappings.resize(2);
    settings.Website = "left over";
    settings.Load();
    EXPECT_EQ(settings.UpdateInterval, 15);
    EXPECT_FALSE(settings.SchedulerOn);
    EXPECT_FALSE(settings.PlaySound);
    EXPECT_EQ(settings.Sound, "");
    EXPECT_EQ(settings.Website, "");
    EXPECT_EQ(settings.Website2, "");
    EXPECT_TRUE(settings.Mappings.empty());
    EXPECT_EQ(COrderProcessorSettings::ReadLastSite(), "Website1");
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(COrderProcessorSettings::ReadColumnWidth(column), column == 0 ? 150 : 175);
    // An installation with nothing stored is a normal state, so loading it writes no line.
    EXPECT_EQ(box.GetCount(), 0);
}

TEST_F(OrderProcessorSettingsTest, WhatIsSavedIsReadBackUnderTheStoredNames) {
    COrderProcessorSettings saved;
    saved.UpdateInterval = 3600;
    saved.SchedulerOn = true;
    saved.PlaySound = true;
    saved.Sound = "/home/me/ding.wav";
    saved.Website = "https://a.example/track?id=[%ORD_NUM%]";
    saved.Website2 = "https://b.example/feed";
    // From 0 to 3 each of the three flags is saved both on and off.
    for (int n = 0; n < 4; ++n)
        saved.Mappings.push_back(SampleMapping(n));
    saved.Save();

    COrderProcessorSettings read;
    read.Load();
    EXPECT_EQ(read.UpdateInterval, 3600);
    EXPECT_TRUE(read.SchedulerOn);
    EXPECT_TRUE(read.PlaySound);
    EXPECT_EQ(read.Sound, saved.Sound);
    EXPECT_EQ(read.Website, saved.Website);
    EXPECT_EQ(read.Website2, saved.Website2);
    ASSERT_EQ(read.Mappings.size(), 4u);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(read.Mappings[n], SampleMapping(n)) << n;

    // The names other programs and older versions read.
    CRegistryKey key;
    // The mapping's index from 0 is the end of the value's name, so "MappingName3" belongs to the
    // fourth mapping. The default given to each read differs from the value expected, so a name
    // that is not stored fails.
    EXPECT_EQ(key.ReadLong(RegKeyOrderProcessing, kSubkey, "NumMappings", -1), 4);
    EXPECT_EQ(key.ReadLong(RegKeyOrderProcessing, kSubkey, "Upgrade1", -1), 1);
    EXPECT_EQ(key.ReadString(RegKeyOrderProcessing, kSubkey, "MappingName3", ""), "Mapping 3");
    // For n = 2 the sample's action for an order not delivered is n + 2 = 4.
    EXPECT_EQ(key.ReadLong(RegKeyOrderProcessing, kSubkey, "MappingNonDelAction2", -1), 4);
    EXPECT_EQ(key.ReadString(RegKeyOrderProcessing, kSubkey, "MappingDelActionValue1", ""), "4227072");
    // Flags are stored as 0 and 1. For n = 1 the delivery check is off (1 % 2 is not 0) and the
    // memo is on (1 % 3 is not 0).
    EXPECT_EQ(key.ReadLong(RegKeyOrderProcessing, kSubkey, "MappingDeliveryCheck1", -1), 0);
    EXPECT_EQ(key.ReadLong(RegKeyOrderProcessing, kSubkey, "MappingMemo1", -1), 1);
}

TEST_F(OrderProcessorSettingsTest, UnsavedFlagsReadAsOnAndMarkedNumbersAsTheirDefaults) {
    CRegistryKey key;
    key.WriteLong(RegKeyOrderProcessing, kSubkey, "NumMappings", 1);
    key.WriteString(RegKeyOrderProcessing, kSubkey, "MappingName0", "Old");
    // -99 marks a number as missing; a flag is on only when it holds exactly 1.
    key.WriteLong(RegKeyOrderProcessing, kSubkey, "UpdateInterval", -99);
    key.WriteLong(RegKeyOrderProcessing, kSubkey, "SchedulerOn", 2);
    key.WriteString(RegKeyOrderProcessing, kSubkey, "Website", "");
    COrderProcessorSettings settings;
    settings.Load();
    EXPECT_EQ(settings.UpdateInterval, 15);
    EXPECT_FALSE(settings.SchedulerOn);
    EXPECT_EQ(settings.Website, COrderProcessorSettings::kDefaultWebsite);
    ASSERT_EQ(settings.Mappings.size(), 1u);
    // Only the name was stored, so every other field must come out as in a new MappingRecord; the
    // defaults of Load and of the record have to stay the same.
    MappingRecord expected;
    expected.Name = "Old";
    EXPECT_EQ(settings.Mappings[0], expected);
    EXPECT_TRUE(settings.Mappings[0].Memo);
    EXPECT_TRUE(settings.Mappings[0].StoreDelivery);
}

TEST_F(OrderProcessorSettingsTest, FewerMappingsSavedLeaveTheOldValuesUnread) {
    COrderProcessorSettings settings;
    for (int n = 0; n < 5; ++n)
        settings.Mappings.push_back(SampleMapping(n));
    settings.Save();
    // The second save writes a smaller count and does not remove the values of mappings 3 and 4.
    // NumMappings alone keeps them from being read, so it must never be raised without writing the
    // entries it then covers.
    settings.Mappings.resize(3);
    settings.Save();

    CRegistryKey key;
    EXPECT_EQ(key.ReadLong(RegKeyOrderProcessing, kSubkey, "NumMappings", -1), 3);
    EXPECT_EQ(key.ReadString(RegKeyOrderProcessing, kSubkey, "MappingName4", ""), "Mapping 4");
    COrderProcessorSettings read;
    read.Load();
    EXPECT_EQ(read.Mappings.size(), 3u);
}

TEST_F(OrderProcessorSettingsTest, AStoredCountOutsideTheTableReadsNoMoreThanItHolds) {
    struct Case {
        long stored;
        size_t read;
        bool logged;
    };
    // 600 is cut to the table's 500 with a line in the list, exactly 500 is read whole without
    // one, and a negative count reads as none, also without a line.
    for (const Case& c : {Case{600, 500, true}, Case{500, 500, false}, Case{-3, 0, false}}) {
        SCOPED_TRACE(c.stored);
        box.ResetContent();
        CRegistryKey key;
        key.WriteLong(RegKeyOrderProcessing, kSubkey, "NumMappings", c.stored);
        key.WriteString(RegKeyOrderProcessing, kSubkey, "MappingName499", "Last");
        // Index 499 is the last that fits and index 500 the first that does not: finding "Last" at
        // the back shows that the limit is not off by one.
        key.WriteString(RegKeyOrderProcessing, kSubkey, "MappingName500", "Beyond");
        COrderProcessorSettings settings;
        settings.Load();
        ASSERT_EQ(settings.Mappings.size(), c.read);
        if (c.read == 500) {
            EXPECT_EQ(settings.Mappings.back().Name, "Last");
        }
        ASSERT_EQ(box.GetCount(), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_NE(box.GetText(0).Find("600 mappings are stored: only the first 500 are read"), -1)
                << box.GetText(0).GetString();
        }
    }
}

TEST_F(OrderProcessorSettingsTest, ColumnWidthsAndTheLastSite) {
    COrderProcessorSettings::WriteColumnWidth(2, 300);
    EXPECT_EQ(COrderProcessorSettings::ReadColumnWidth(2), 300);
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, kSubkey, "ColWidth2", -1), 300);
    // Writing the width of column 2 leaves column 3 at its default.
    EXPECT_EQ(COrderProcessorSettings::ReadColumnWidth(3), 175);
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "My Shop");
    EXPECT_EQ(COrderProcessorSettings::ReadLastSite(), "My Shop");
}

// A new home (no "Last Site") over a program folder that holds sites, or a stored site removed
// since: the site read is one that is there, the first by name.
TEST_F(OrderProcessorSettingsTest, TheLastSiteIsOneThatIsThere) {
    // "Empty" gets a folder but no database. By name it comes before "Shop A", so it would be the
    // answer if a folder alone made a site.
    for (const char* site : {"Shop B", "Shop A", "Empty"}) {
        ASSERT_TRUE(std::filesystem::create_directories(GetSiteFolder(site).str()));
    }
    for (const char* site : {"Shop B", "Shop A"}) {
        // One letter is enough: the site counts because the database file is there, not because it
        // can be opened.
        std::ofstream(GetSiteOrderDatabasePath(site).str()) << "x";
    }
    EXPECT_EQ(COrderProcessorSettings::ReadLastSite(), "Shop A");
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "Shop B");
    EXPECT_EQ(COrderProcessorSettings::ReadLastSite(), "Shop B");
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "Gone Shop");
    // The fallback is again the first site by name, not "Shop B", which was the last one found.
    EXPECT_EQ(COrderProcessorSettings::ReadLastSite(), "Shop A");
}

} // namespace
