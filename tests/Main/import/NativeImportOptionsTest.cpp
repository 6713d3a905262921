/*
 * Checks how import options travel between the settings store and a CNativeImportOptions object,
 * and how choosing a shop format fills its fields. The store tests write raw values, call Load, or
 * call Save and read the raw values back, spelling the stored names out by hand so that a changed
 * name shows up. The preset tests pin each shop's column heading, and the chooser tests apply a
 * list position and compare every field the choice may touch. A last table covers reading a number
 * from a storefront's version text. Tests that reach the store or the file system run in the
 * sandbox fixture; the plain ones work in memory.
 */
#include "Main/import/NativeImportOptions.h"

#include "Common/Settings/RegistryKey.h"
#include "NativeImportFixture.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixture's SetOption writes under this same subkey, so both test helpers and importer runs
// look at one place.
constexpr const char* kNativeOptionsSubkey = "\\FNKD";

DWORD StoredDword(const CString& name) {
    // A marker no test stores, so that a missing value shows as such.
    return CRegistryKey().ReadDword(RegKeyOrderProcessing, kNativeOptionsSubkey, name, 0xBAD);
}
// The fallback differs from an empty string, so a value stored as "" and one never stored can be
// told apart.
CString StoredText(const CString& name) {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, kNativeOptionsSubkey, name, "<missing>");
}
// Takes the full stored name and does not go through NativeOptionValueName, so a test can plant
// values under a name that function would not give.
void StoreDword(const CString& name, DWORD value) {
    CRegistryKey().WriteDword(RegKeyOrderProcessing, kNativeOptionsSubkey, name, value);
}
void StoreText(const CString& name, const CString& text) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, kNativeOptionsSubkey, name, text);
}

using NativeImportOptionsTest = vqtest::SandboxTest;

// The number is appended as plain decimal digits, so 12 ends in "12", while 0 and -1 both leave
// the name bare. The flag alone picks the prefix: "CC" when set, "NA" otherwise.
TEST(NativeOptionValueNameTest, PrefixFromTheCubeCartFlagAndSuffixOnlyAboveZero) {
    struct Row {
        const char* name;
        bool cubeCart;
        long number;
        const char* stored;
    };
    const Row rows[] = {
        {"NativeImportDateFormat", false, 0, "NANativeImportDateFormat"},
        {"NativeImportDateFormat", true, 2, "CCNativeImportDateFormat2"},
        {"NativeSplitVAT", false, 3, "NANativeSplitVAT3"},
        {"NativeImportFormat", true, 0, "CCNativeImportFormat"},
        {"NativeRetailPrices", false, -1, "NANativeRetailPrices"},
        {"NativeVATExclusive", false, 12, "NANativeVATExclusive12"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NativeOptionValueName(row.name, row.cubeCart, row.number), row.stored)
            << row.name << " " << row.cubeCart << " " << row.number;
}

TEST_F(NativeImportOptionsTest, NothingStoredGivesTheDefaults) {
    CNativeImportOptions options(true, false, 0);
    // These three fields get values other than the defaults first, so the checks below prove that
    // Load overwrites a field whose value is missing instead of leaving it as it was.
    options.m_nDateFormat = 3;
    options.m_sNewHeading = "Order ID";
    options.m_bSplitVat = true;
    ASSERT_TRUE(options.Load());
    EXPECT_EQ(options.m_nDateFormat, 0);
    EXPECT_EQ(options.m_sNewHeading, kNativeDefaultNewHeading);
    EXPECT_FALSE(options.m_bUseNewHeading);
    EXPECT_FALSE(options.m_bDontSplitVat);
    // The list has its default even while the flag that goes with it is off.
    EXPECT_EQ(options.m_sDontSplitVatLocations, "Guernsey,Jersey,Alderney");
    EXPECT_EQ(options.m_sVatCountryCodes, kNativeDefaultVatCountries);
    EXPECT_FALSE(options.m_bSplitVat);
    EXPECT_FALSE(options.m_bRetailPrices);
    EXPECT_FALSE(options.m_bVatExclusive);
    EXPECT_EQ(options.m_nImportFormat, 0);
    EXPECT_FALSE(options.m_bUseDifferentInvoiceNumbers);
}

// A flag counts as set only when the stored number is exactly 1: both 2 and 0xFFFFFFFF load as
// false. For the text lists, a stored empty string is treated like a missing value and gives the
// default, while "Sark" replaces the default whole and is not added to it.
TEST_F(NativeImportOptionsTest, FlagsAreTrueOnlyForOneAndAnEmptyListGivesItsDefault) {
    StoreDword("NANativeSplitVAT", 1);
    StoreDword("NANativeRetailPrices", 2);
    StoreDword("NANativeVATExclusive", 0xFFFFFFFF);
    StoreDword("NativeUseDifferentInvoiceNumbers", 1);
    StoreText("NANativeVatCountryCodes", "");
    StoreText("NANativeDontSplitVatLocations", "Sark");

    CNativeImportOptions options(true, false, 0);
    ASSERT_TRUE(options.Load());
    EXPECT_TRUE(options.m_bSplitVat);
    EXPECT_FALSE(options.m_bRetailPrices);
    EXPECT_FALSE(options.m_bVatExclusive);
    EXPECT_TRUE(options.m_bUseDifferentInvoiceNumbers);
    EXPECT_EQ(options.m_sVatCountryCodes, kNativeDefaultVatCountries);
    EXPECT_EQ(options.m_sDontSplitVatLocations, "Sark");
}

TEST_F(NativeImportOptionsTest, SaveStoresUnderPrefixedNumberedNamesAndTheInvoiceFlagUnderItsPlainName) {
    struct Row {
        bool cubeCart;
        long number;
        const char* prefix;
        const char* suffix;
    };
    // The order matters: the native type saves first and the CubeCart type second, so the check
    // after the loop can show that the second save did not touch the first one's heading.
    const Row rows[] = {{false, 0, "NA", ""}, {true, 2, "CC", "2"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.prefix) + row.suffix);
        CNativeImportOptions options(true, row.cubeCart, row.number);
        options.m_nDateFormat = 4;
        // Each type stores its own prefix as the heading, so the two saved values differ and an
        // overwrite would be visible.
        options.m_sNewHeading = row.prefix;
        options.m_bUseNewHeading = true;
        options.m_bDontSplitVat = true;
        options.m_sDontSplitVatLocations = "Sark";
        options.m_sVatCountryCodes = "France,Germany";
        options.m_bSplitVat = true;
        options.m_bRetailPrices = true;
        options.m_bVatExclusive = true;
        options.m_nImportFormat = 3;
        // The invoice flag has one stored name shared by both types, so it goes from 0 in the
        // first round to 1 in the second.
        options.m_bUseDifferentInvoiceNumbers = row.cubeCart;
        ASSERT_TRUE(options.Save());

        // Builds the expected name from literals, for example "CC" + "NativeSplitVAT" + "2", so
        // the check does not depend on the function that Save may use for it.
        auto name = [&](const char* value) { return CString(row.prefix) + value + row.suffix; };
        EXPECT_EQ(StoredDword(name("NativeImportDateFormat")), 4u);
        EXPECT_EQ(StoredText(name("NativeImportNewHeading")), row.prefix);
        // Set flags must be stored as 1, the one number that Load takes as true.
        for (const char* flag : {"NativeImportUseNewHeading", "NativeDontSplitVat", "NativeSplitVAT",
                                 "NativeRetailPrices", "NativeVATExclusive"})
            EXPECT_EQ(StoredDword(name(flag)), 1u) << flag;
        EXPECT_EQ(StoredText(name("NativeDontSplitVatLocations")), "Sark");
        EXPECT_EQ(StoredText(name("NativeVatCountryCodes")), "France,Germany");
        EXPECT_EQ(StoredDword(name("NativeImportFormat")), 3u);
        EXPECT_EQ(StoredDword("NativeUseDifferentInvoiceNumbers"), row.cubeCart ? 1u : 0u);
        EXPECT_EQ(StoredDword("SettingsUpgraded4"), 1u);
    }
    // The CubeCart type's save left the native type's values alone.
    EXPECT_EQ(StoredText("NANativeImportNewHeading"), "NA");
}

// Type 2 starts with a date format of 4 under its own numbered name and 1 under the unnumbered
// one. Before the flag is set, Load gives the unnumbered 1. Save then writes that 1 over the
// numbered 4, and later loads read the numbered values.
TEST_F(NativeImportOptionsTest, UnnumberedValuesAreReadUntilASaveSetsTheUpgradeFlag) {
    StoreDword("NANativeImportDateFormat", 1);
    StoreText("NANativeVatCountryCodes", "France");
    StoreDword("NANativeRetailPrices", 1);
    StoreDword("NANativeImportDateFormat2", 4);

    CNativeImportOptions before(true, false, 2);
    ASSERT_TRUE(before.Load());
    EXPECT_EQ(before.m_nDateFormat, 1);
    EXPECT_EQ(before.m_sVatCountryCodes, "France");
    EXPECT_TRUE(before.m_bRetailPrices);

    // Both new values differ from the unnumbered ones, so the second Load can return them only
    // from type 2's own names.
    before.m_sVatCountryCodes = "Germany";
    before.m_bRetailPrices = false;
    ASSERT_TRUE(before.Save());
    // The unnumbered values stay for import types that have not saved yet.
    EXPECT_EQ(StoredText("NANativeVatCountryCodes"), "France");

    CNativeImportOptions after(true, false, 2);
    ASSERT_TRUE(after.Load());
    // Still 1, now from the numbered name: the value loaded earlier was saved over the 4.
    EXPECT_EQ(after.m_nDateFormat, 1);
    EXPECT_EQ(after.m_sVatCountryCodes, "Germany");
    EXPECT_FALSE(after.m_bRetailPrices);
    // From now on another numbered type sees its own (missing) values, not the unnumbered ones.
    CNativeImportOptions other(true, false, 3);
    ASSERT_TRUE(other.Load());
    // The flag is one for the whole store, so type 2's save also switches type 3. Its list is
    // missing and falls back to the default, although "France" is still stored unnumbered.
    EXPECT_EQ(other.m_sVatCountryCodes, kNativeDefaultVatCountries);
}

// The settings folder is pointed below a regular file, where no folder can be created, so the
// write has to fail. Save must then return false and show exactly one message box.
TEST_F(NativeImportOptionsTest, AStoreThatCannotBeWrittenIsReportedOnSave) {
    vqtest::WriteWholeFile(Path("not-a-folder"), "x");
    vqtest::ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", Path("not-a-folder/config"));
    vqtest::ScriptedMessageBoxes boxes;

    CNativeImportOptions options(true, false, 1);
    EXPECT_FALSE(options.Save());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Native Options Error");
}

// The counts include repeated placeholder names such as "NA", since HeadingNames keeps duplicates.
TEST(ShopFormatPresetTest, HeadersHoldTheirShopsColumnNames) {
    struct Row {
        long format;
        const char* name;
        char delimiter;
        size_t count;
        const char* first;
        const char* last;
    };
    const Row rows[] = {
        {kFormatMagento, "Magento", ',', 52, "Order ID", "Item total"},
        {kFormatEkmPowershop, "ekmPowershop", ',', 45, "NA", "NA"},
        {kFormatPinnacleCart, "Pinnacle Cart", ',', 204, "Order date", "ExtraField120"},
        {kFormatStorefrontOnline, "Corvex Online/Pelvar", ';', 115, "Order date", "Item title3"},
        {kFormatPayPal, "PayPal", ',', 26, "Order date", "Item ID"},
    };
    for (const Row& row : rows) {
        const ShopFormatPreset& preset = GetShopFormatPreset(row.format);
        EXPECT_STREQ(preset.name, row.name);
        std::vector<std::string> names = vqtest::HeadingNames(preset.heading, row.delimiter);
        // An assertion, not an expectation: it ends the test on a wrong count, so the fixed
        // positions read from the Pinnacle Cart list further down stay within its 204 names.
        ASSERT_EQ(names.size(), row.count) << row.name;
        EXPECT_EQ(names.front(), row.first) << row.name;
        EXPECT_EQ(names.back(), row.last) << row.name;
    }
    // The storefront's header is one column to a semicolon: a comma would split a name.
    EXPECT_EQ(GetShopFormatPreset(kFormatStorefrontOnline).heading.Find(','), -1);

    std::vector<std::string> pinnacle =
        vqtest::HeadingNames(GetShopFormatPreset(kFormatPinnacleCart).heading, ',');
    // Two numbered runs follow this column. Entered value n sits at index 35 + n, so value 48 is
    // at 83; ExtraField n sits at 83 + n, which puts ExtraField120 at 203, the last of the 204
    // names.
    EXPECT_EQ(pinnacle[35], "Item weight");
    EXPECT_EQ(pinnacle[36], "Custom:Entered val. 1");
    EXPECT_EQ(pinnacle[45], "Custom:Entered val. 10");
    EXPECT_EQ(pinnacle[83], "Custom:Entered val. 48");
    EXPECT_EQ(pinnacle[84], "ExtraField1");
    EXPECT_EQ(pinnacle[92], "ExtraField9");

    // A number on either side of the preset range falls back to the custom format, so callers get
    // a usable preset for any stored number tried here.
    for (long outOfRange : {-1L, 6L})
        EXPECT_STREQ(GetShopFormatPreset(outOfRange).name, "Custom format");
}

// The standard format takes position 0, which shifts each shop format to its own number plus one.
// ApplyChosenFormat takes these positions, not format numbers.
TEST(ShopFormatPresetTest, TheChooserListsTheStandardFormatFirstThenTheShopFormats) {
    CStringArray entries = CNativeImportOptions::ChooserEntries();
    ASSERT_EQ(entries.GetSize(), kShopFormatCount + 1);
    EXPECT_EQ(entries[0], "Standard FNKD format");
    EXPECT_EQ(entries[1], "Custom format");
    EXPECT_EQ(entries[4], "Pinnacle Cart");
    EXPECT_EQ(entries[6], "PayPal");
}

// Positions -1 and 0 only leave the new heading off; format, heading, date format and VAT flags
// stay as they were. Position 1 turns the heading on and selects the custom format but keeps the
// typed heading. Positions 2 to 6 replace the heading, date format and both VAT flags with the
// preset's.
TEST(ApplyChosenFormatTest, AChosenShopFormatSetsItsPreset) {
    struct Row {
        int choice;
        bool useNewHeading;
        long format;
        const char* headingStart; // nullptr: the heading typed in stays
        long dateFormat;
        bool retailPrices;
        bool vatExclusive;
    };
    // Start from values no preset gives, so that every change shows.
    const Row rows[] = {
        {-1, false, 2, nullptr, 2, true, false},
        {0, false, 2, nullptr, 2, true, false},
        {1, true, kFormatCustom, nullptr, 2, true, false},
        {2, true, kFormatMagento, "Order ID,Order date,Order Status", 1, false, false},
        {3, true, kFormatEkmPowershop, "NA,Payment method,Order ID", 0, true, false},
        {4, true, kFormatPinnacleCart, "Order date,Order ID,NA,Payment Status", 4, true, true},
        {5, true, kFormatStorefrontOnline, "Order date;Order ID;Invoice Email", 0, true, false},
        {6, true, kFormatPayPal, "Order date,NA,NA,Invoice Customer", 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.choice);
        // A fresh object for each row keeps one choice's preset from showing up in the next.
        CNativeImportOptions options(true, false, 0);
        options.m_sNewHeading = "Order ID,Typed";
        options.m_nImportFormat = 2;
        options.m_nDateFormat = 2;
        options.m_bRetailPrices = true;
        EXPECT_TRUE(options.ApplyChosenFormat(row.choice));
        EXPECT_EQ(options.m_bUseNewHeading, row.useNewHeading);
        EXPECT_EQ(options.m_nImportFormat, row.format);
        // Find returning 0 means the heading begins with this text; the start is enough to tell
        // the presets apart.
        if (row.headingStart)
            EXPECT_EQ(options.m_sNewHeading.Find(row.headingStart), 0) << options.m_sNewHeading.GetString();
        else
            EXPECT_EQ(options.m_sNewHeading, "Order ID,Typed");
        EXPECT_EQ(options.m_nDateFormat, row.dateFormat);
        EXPECT_EQ(options.m_bRetailPrices, row.retailPrices);
        EXPECT_EQ(options.m_bVatExclusive, row.vatExclusive);
    }
}

// Both flags start true here, which the table above does not cover for the VAT-exclusive one, so
// this shows that a preset also switches flags off.
TEST(ApplyChosenFormatTest, PayPalClearsBothVatFlags) {
    CNativeImportOptions options(true, false, 0);
    options.m_bRetailPrices = true;
    options.m_bVatExclusive = true;
    ASSERT_TRUE(options.ApplyChosenFormat(kFormatPayPal + 1));
    EXPECT_FALSE(options.m_bRetailPrices);
    EXPECT_FALSE(options.m_bVatExclusive);
}

TEST_F(NativeImportOptionsTest, AChooserAnswerBeyondTheListIsReportedAndChangesNothing) {
    vqtest::ScriptedMessageBoxes boxes;
    CNativeImportOptions options(true, false, 0);
    // The list holds kShopFormatCount + 1 entries, so its last position is kShopFormatCount and
    // this is the first one past the end.
    EXPECT_FALSE(options.ApplyChosenFormat(kShopFormatCount + 1));
    EXPECT_FALSE(options.m_bUseNewHeading);
    EXPECT_EQ(options.m_nImportFormat, 0);
    EXPECT_EQ(options.m_sNewHeading, kNativeDefaultNewHeading);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Native Options Error");
}

// Only the exact text "7 MU" gives 75; "7 MU SP1" and "7 mu" give 7, so the match covers the whole
// text and its case. Otherwise leading spaces and a sign are accepted, reading stops at the first
// other character ("10.5" gives 10), text without a leading number gives 0, and a number too large
// is held at 2147483647 instead of wrapping.
TEST(StorefrontVersionNumberTest, LeadingNumberAsAtolReadsItAndSevenMuAsSeventyFive) {
    struct Row {
        const char* text;
        long number;
    };
    const Row rows[] = {
        {"7 MU", 75},
        {"7", 7},
        {"2013", 2013},
        {"Enterprise", 0},
        {"", 0},
        {"  12", 12},
        {"+9", 9},
        {"-3", -3},
        {"10.5", 10},
        {"7 MU SP1", 7},
        {"7 mu", 7},
        {"13 Pro", 13},
        {"99999999999", 2147483647},
    };
    for (const Row& row : rows)
        EXPECT_EQ(StorefrontVersionNumber(row.text), row.number) << '"' << row.text << '"';
}

} // namespace
