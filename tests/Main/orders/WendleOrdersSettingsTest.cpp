/*
 * Checks how the settings of CWendleOrdersDlg travel between the registry, the object and a saved
 * settings file. One table pairs each value name with its default, a different stored value and a
 * getter, and the loading tests run it against an empty registry, a filled one and one full of
 * -99. The other tests follow what loading and saving write, the upgrade markers, the archive
 * values kept per site, site renames and the backup on closing. Some settings end up in globals
 * and not in the object, so the fixture resets these around each test, and a test that loads twice
 * may have to do so in between.
 */
#include "Main/orders/WendleOrdersDlg.h"

#include "Common/Files/ZipFunctions.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "WendleOrdersTestSupport.h"
#include "support/AfxText.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqtest::AllRegistryValues;
using vqtest::OrderKeyValue;

using vqtest::Text;

// Supplies an isolated registry and program folder, with globals reset on entry and exit, so that
// the defaults seen by one test do not depend on what another one loaded.
class WendleOrdersSettingsTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        vqtest::ResetOrderWindowGlobals();
    }
    void TearDown() override {
        // The globals are reset while the sandbox still exists, the mirror image of SetUp.
        vqtest::ResetOrderWindowGlobals();
        SandboxTest::TearDown();
    }

    // Builds a window and loads it at once, so registry values must be stored before the call. The
    // number passed is what GetOrdersToProcess later returns. The caller owns the window and
    // decides when its destructor runs, which matters where snapshots are compared.
    std::unique_ptr<CWendleOrdersDlg> Loaded(long orders = 0) {
        auto window = std::make_unique<CWendleOrdersDlg>();
        window->LoadSettings(orders);
        return window;
    }

    // Tests may also create key objects of their own; they all work on the same sandboxed store,
    // so a value written through one is read through another.
    CRegistryKey registry;
    vqtest::ScriptedMessageBoxes boxes;
};

// Rows of the settings table: the value name, how it is stored, its default as loaded, a stored
// value that differs from the default, and where the object keeps it.
enum class Kind { Number, Flag, Text };
// Default and stored value are kept as text whatever the kind, which lets one comparison serve
// numbers, flags and texts alike.
struct SettingCase {
    const char* name;
    Kind kind;
    std::string defaultValue;
    std::string storedValue;
    // Turns the loaded setting into the same text form as the table. Rows whose setting lives in a
    // global ignore the window argument, but they still depend on a load having run first.
    std::function<std::string(CWendleOrdersDlg&)> loaded;
};

// Flags pass through here as well, so true reads as "1" and false as "0", matching the table's
// texts.
std::string N(long value) {
    return std::to_string(value);
}

// The table is built on the first call and shared from then on, so callers may hold references
// into it and loop over it inside another loop. A new setting needs one row here to be covered by
// the default, stored value and -99 checks.
const std::vector<SettingCase>& SettingCases() {
    using W = CWendleOrdersDlg;
    // For the feature mask, 7307198 leaves 62 when divided by 64, so bits 0x2 and 0x20 are already
    // in it and the OR changes nothing. The stored 0x100 | 0x22 is 290 and holds both bits too.
    // The effect of the upgrade itself shows in the test that starts from a mask of 0.
    static const std::vector<SettingCase> cases = {
        {"Last Site", Kind::Text, "Website1", "Shop A",
         [](W& w) { return Text(w.GetSiteSettings().strLastSite); }},
        {"Remote drive name", Kind::Text, "", "R:", [](W& w) { return Text(w.GetRemoteDriveName()); }},
        {"Remote Path", Kind::Text, "", "/srv/shops", [](W& w) { return Text(w.GetRemotePath()); }},
        {"Last Remote Site", Kind::Text, "Website1", "Far",
         [](W& w) { return Text(w.GetSiteSettings().strLastRemoteSite); }},
        {"Use Local Sites", Kind::Flag, "1", "0", [](W& w) { return N(w.GetSiteSettings().bUseLocalSites); }},
        // With no markers stored both upgrade bits are switched on.
        {"FeaturesAvailable", Kind::Number, N(7307198 | 0x2 | 0x20), N(0x100 | 0x22),
         [](W& w) { return N(w.GetFeatures().nFeaturesAvailable); }},
        {"FeaturesAvailable2", Kind::Number, "11", "3",
         [](W& w) { return N(w.GetFeatures().nFeaturesAvailable2); }},
        {"FeaturesSelect", Kind::Flag, "1", "0", [](W& w) { return N(w.GetFeatures().bFeaturesSelect); }},
        {"ShippingRemoteEnabled", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetShippingOptions().bShippingRemoteEnabled); }},
        {"ShippingNextRemoteComment", Kind::Number, "0", "4",
         [](W& w) { return N(w.GetShippingOptions().nShippingNextRemoteComment); }},
        {"ShippingRemoteCommentEnabled", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetShippingOptions().bShippingRemoteCommentEnabled); }},
        {"ShippingDefaultCourier", Kind::Text, "", "Royal Mail", [](W&) { return Text(g_sDefaultCourier); }},
        {"ShippingComments0", Kind::Text, "Great communication. A pleasure to do business with.", "Ta",
         [](W& w) { return Text(w.GetShippingOptions().sShippingComments[0]); }},
        {"ShippingComments4", Kind::Text, "Hope to deal with you again. Thank you.", "Bye",
         [](W& w) { return Text(w.GetShippingOptions().sShippingComments[4]); }},
        {"ShippingComments5", Kind::Text, "", "Five",
         [](W& w) { return Text(w.GetShippingOptions().sShippingComments[5]); }},
        {"ShippingComments9", Kind::Text, "", "Nine",
         [](W& w) { return Text(w.GetShippingOptions().sShippingComments[9]); }},
        {"AutoRefresh", Kind::Flag, "0", "1", [](W& w) { return N(w.GetListSettings().bAutoRefresh); }},
        {"AutoRefresh2", Kind::Flag, "0", "1", [](W& w) { return N(w.GetListSettings().bAutoRefresh2); }},
        {"DisplayDeletedOptions", Kind::Number, "1", "2",
         [](W& w) { return N(w.GetListSettings().nDisplayDeletedOptions); }},
        {"DisplayOrderRefunds", Kind::Flag, "1", "0",
         [](W& w) { return N(w.GetListSettings().bDisplayOrderRefunds); }},
        {"DeleteOrdersStockUpdate", Kind::Flag, "1", "0",
         [](W& w) { return N(w.GetOtherSettings().bDeleteOrdersStockUpdate); }},
        {"OtherOptionsUpdateStockOnPaid", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetOtherSettings().bUpdateStockOnPaid); }},
        {"CentralisedIDs", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetOtherSettings().bCentralisedIDs); }},
        {"OtherOptionsStockInBatchesOnReport", Kind::Flag, "1", "0",
         [](W& w) { return N(w.GetOtherSettings().bStockInBatchesOnReport); }},
        {"UntickOnSearch", Kind::Flag, "0", "1", [](W& w) { return N(w.GetListSettings().bUntickOnSearch); }},
        {"SetCheckWhenSelect", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetListSettings().bSetCheckWhenSelect); }},
        {"DisplayOnlyIncludeSelectedLines", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetDocumentOptions().bDisplayOnlyIncludeSelectedLines); }},
        {"DisplayZeroShippedItems", Kind::Flag, "1", "0",
         [](W& w) { return N(w.GetDocumentOptions().bDisplayZeroShippedItems); }},
        {"SalesGroupingName", Kind::Text, " Don't group orders", "By day",
         [](W& w) { return Text(w.GetReportContents().sSalesGroupingName); }},
        {"SalesGroupingSQL", Kind::Text, "", "sOrderDate",
         [](W& w) { return Text(w.GetReportContents().sSalesGroupingSQL); }},
        {"BackUpDatabaseOption", Kind::Number, "0", "2",
         [](W& w) { return N(w.GetBackupSettings().nBackUpDatabaseOption); }},
        {"MoveAllOrdersSelection", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetMoveSettings().bMoveAllOrdersSelection); }},
        {"MoveOverwriteOrders", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetMoveSettings().bMoveOverwriteOrders); }},
        {"MoveAllOrdersTo", Kind::Text, "", "Shop B",
         [](W& w) { return Text(w.GetMoveSettings().sMoveAllOrdersTo); }},
        {"IncludeCountryPrintName", Kind::Number, "2", "0", [](W&) { return N(g_nIncludeCountryPrintName); }},
        {"AddressBlockWidth", Kind::Number, "35", "40", [](W&) { return N(g_nAddressBlockWidth); }},
        {"EUFormatForAddresses", Kind::Flag, "0", "1", [](W&) { return N(g_bEUFormatForAddresses); }},
        {"DatabaseToRestoreFrom", Kind::Text, "", "/b/x.mdb",
         [](W& w) { return Text(w.GetBackupSettings().sDatabaseToRestoreFrom); }},
        {"DateCriteria", Kind::Number, "4095", "7",
         [](W& w) { return N(w.GetListSettings().nDateCriteria); }},
        {"MasterDateCriteria", Kind::Number, "121288", "8",
         [](W& w) { return N(w.GetListSettings().nMasterDateCriteria); }},
        {"DateFormatToUse", Kind::Number, "0", "3",
         [](W& w) { return N(w.GetListSettings().nDateFormatToUse); }},
        {"ShowGrid", Kind::Flag, "1", "0", [](W& w) { return N(w.GetListSettings().bShowGrid); }},
        {"LastPageShown", Kind::Number, "0", "5", [](W& w) { return N(w.GetListSettings().nLastPageShown); }},
        {"AutomationIntegration", Kind::Flag, "1", "0",
         [](W& w) { return N(w.GetListSettings().bAutomationIntegration); }},
        {"ExportedCustomersFile", Kind::Text, "", "c.csv",
         [](W& w) { return Text(w.GetCustomerExportSettings().sExportedCustomersFile); }},
        {"ExportCustomerType", Kind::Number, "0", "2",
         [](W& w) { return N(w.GetCustomerExportSettings().nExportCustomerType); }},
        {"ExportCustomerPasswordType", Kind::Text, "", "md5",
         [](W& w) { return Text(w.GetCustomerExportSettings().sExportCustomerPasswordType); }},
        {"ExportCustomerPaymentType", Kind::Number, "0", "1",
         [](W& w) { return N(w.GetCustomerExportSettings().nExportCustomerPaymentType); }},
        {"ExportCustomerGroup", Kind::Text, "", "Trade",
         [](W& w) { return Text(w.GetCustomerExportSettings().sExportCustomerGroup); }},
        {"ExportCustomerOrders", Kind::Number, "0", "6",
         [](W& w) { return N(w.GetCustomerExportSettings().nExportCustomerOrders); }},
        {"ExportCustomerNoDupes", Kind::Flag, "1", "0",
         [](W& w) { return N(w.GetCustomerExportSettings().bExportCustomerNoDupes); }},
        {"ExportCustomerAddMemo", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetCustomerExportSettings().bExportCustomerAddMemo); }},
        {"ExportCustomerColour", Kind::Number, "0", "255",
         [](W& w) { return N(w.GetCustomerExportSettings().nExportCustomerColour); }},
        {"UseAdvancedFiltering", Kind::Number, "0", "1",
         [](W& w) { return N(w.GetControls().bUseAdvancedFiltering); }},
        {"UseStoredFilters", Kind::Number, "0", "1",
         [](W& w) { return N(w.GetControls().bUseStoredFilters); }},
        {"StoredFilter", Kind::Number, "-1", "3", [](W& w) { return N(w.GetControls().nStoredFilter); }},
        {"UseSelectedPaidDate", Kind::Number, "0", "1",
         [](W& w) { return N(w.GetControls().bUseSelectedPaidDate); }},
        {"UseSelectedShipDate", Kind::Number, "0", "1",
         [](W& w) { return N(w.GetControls().bUseSelectedShipDate); }},
        {"ShopToFilterOn", Kind::Number, "0", "6", [](W& w) { return N(w.GetControls().nShopToFilterOn); }},
        {"MsgDelayWait", Kind::Number, "10", "25", [](W&) { return N(g_nMsgDelayWait); }},
        {"DBBPath", Kind::Text, ".", "/backups", [](W& w) { return Text(w.GetBackupSettings().sDBBPath); }},
        {"DBMainDays", Kind::Number, "7", "3", [](W& w) { return N(w.GetBackupSettings().nDBMainDays); }},
        {"DBMainChanged", Kind::Flag, "1", "0", [](W& w) { return N(w.GetBackupSettings().bDBMainChanged); }},
        {"DBMainMode", Kind::Number, "0", "1", [](W& w) { return N(w.GetBackupSettings().nDBMainMode); }},
        {"DBMainZip", Kind::Flag, "0", "1", [](W& w) { return N(w.GetBackupSettings().bDBMainZip); }},
        {"PickingIncludeTime", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetReportContents().bPickingIncludeTime); }},
        {"PickingCompact", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetReportContents().bPickingCompact); }},
        {"PickingIncludeOrders", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetReportContents().bPickingIncludeOrders); }},
        {"SalesIncludeTime", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetReportContents().bSalesIncludeTime); }},
        {"ProfitIncludePandP", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetReportContents().bProfitIncludePandP); }},
        {"SalesIncludeOrders", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetReportContents().bSalesIncludeOrders); }},
        {"ProfitIncludeOrders", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetReportContents().bProfitIncludeOrders); }},
        {"SalesIncludeProducts", Kind::Flag, "1", "0",
         [](W& w) { return N(w.GetReportContents().bSalesIncludeProducts); }},
        {"OtherCustomersSameAddress", Kind::Flag, "1", "0",
         [](W& w) { return N(w.GetOtherSettings().bOtherCustomersSameAddress); }},
        {"OtherUniqueCustomer", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetOtherSettings().bOtherUniqueCustomer); }},
        {"OtherAutoPurgeOrders", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetOtherSettings().bOtherAutoPurgeOrders); }},
        {"OtherProductHoldsStock", Kind::Number, "0", "2",
         [](W& w) { return N(w.GetOtherSettings().nOtherProductHoldsStock); }},
        {"OtherAutoPurgeProducts", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetOtherSettings().bOtherAutoPurgeProducts); }},
        {"OtherPricesIncludeVAT", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetDocumentOptions().bOtherPricesIncludeVAT); }},
        {"DisplayOptionsShowTopOrders", Kind::Number, "1000", "50",
         [](W& w) { return N(w.GetListSettings().nShowTopOrders); }},
        {"DisplayOptionsShowTopOrdersOn", Kind::Flag, "0", "1",
         [](W& w) { return N(w.GetListSettings().bShowTopOrdersOn); }},
        {"ItemSelectionColour", Kind::Number, "0", "65280", [](W&) { return N(g_nItemSelectionColour); }},
        {"DisplaySortingCaseInsensitive", Kind::Flag, "0", "1", [](W&) { return N(g_bSortCaseInsensitive); }},
        {"ViewSortColumn", Kind::Number, "-99", "4",
         [](W& w) { return N(w.GetOrderList().m_nViewSortColumn); }},
        {"CurrentView", Kind::Number, "0", "2", [](W& w) { return N(w.GetOrderList().m_nCurrentView); }},
    };
    return cases;
}

// Flags are stored as numbers just like the Number kind, so Text is the only kind treated
// differently. std::stol throws on anything that does not start with a number, so the values of
// such rows must be decimal text.
void StoreSettingValue(CRegistryKey& registry, const SettingCase& row, const std::string& value) {
    if (row.kind == Kind::Text)
        registry.WriteString(RegKeyOrderProcessing, "", row.name, value.c_str());
    else
        registry.WriteLong(RegKeyOrderProcessing, "", row.name, std::stol(value));
}

// Nothing is stored before the load, so every value must come from the loader's own defaults. The
// second half holds the option pages' tables against the same list, so a default changed in one
// place and not in the other fails here.
TEST_F(WendleOrdersSettingsTest, AnEmptyRegistryLoadsEveryDefault) {
    auto window = Loaded();
    for (const SettingCase& row : SettingCases())
        EXPECT_EQ(row.loaded(*window), row.defaultValue) << row.name;
    // The file name is joined straight onto the program path, so the path has to bring its own
    // trailing separator.
    EXPECT_EQ(Text(window->GetBackupSettings().sSettingsFile), Text(GetProgramPath()) + "VQ_FNKDSetings.zvs");
    EXPECT_TRUE(window->GetListSettings().bGetSelectedItemsTotal);
    // These are the defaults of comments 1 to 3, hence the i - 1 below. Comments 0 and 4 have rows
    // in the table, and the loop after it covers 5 to 9, which start empty.
    const char* comments[] = {"Good buyer, prompt payment, valued customer, highly recommended.",
                              "Thank you for an easy, pleasant transaction. Excellent buyer. A++++++.",
                              "Quick response and fast payment. Perfect! THANKS!!"};
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Text(window->GetShippingOptions().sShippingComments[i]), comments[i - 1]);
    for (int i = 5; i < 10; ++i)
        EXPECT_TRUE(window->GetShippingOptions().sShippingComments[i].IsEmpty());
    // The option pages' own tables name the same defaults.
    for (int i = 0; i < CDisplayOptionValues::kRowCount; ++i) {
        // Rows are matched by name, and an option without a row in the settings table is passed
        // over. Text options are skipped because only the numeric default is compared.
        const OptionValueRow& option = CDisplayOptionValues::kRows[i];
        for (const SettingCase& row : SettingCases())
            if (option.kind != OptionValueRow::Text && std::string(option.name) == row.name) {
                EXPECT_EQ(N(option.numberDefault), row.defaultValue) << option.name;
            }
    }
    for (int i = 0; i < COtherOptionValues::kRowCount; ++i) {
        // The same match for the other options page, this time without a check on the kind, so
        // each of its rows that shares a name with the settings table is compared by its numeric
        // default.
        const OptionValueRow& option = COtherOptionValues::kRows[i];
        for (const SettingCase& row : SettingCases())
            if (std::string(option.name) == row.name) {
                EXPECT_EQ(N(option.numberDefault), row.defaultValue) << option.name;
            }
    }
}

TEST_F(WendleOrdersSettingsTest, StoredValuesLoadAndMinus99ReadsAsTheDefault) {
    // The whole table is stored before one load, so a value read from the wrong name would show up
    // as another row's value or as a default.
    for (const SettingCase& row : SettingCases())
        StoreSettingValue(registry, row, row.storedValue);
    // Markers set, so the stored mask loads as it is.
    registry.WriteLong(RegKeyOrderProcessing, "", "FeatureUpgrade1", 1);
    registry.WriteLong(RegKeyOrderProcessing, "", "FeatureUpgrade2", 1);
    {
        // The first window is gone before the globals are reset and the store is rewritten, so it
        // can't affect the second load.
        auto window = Loaded();
        for (const SettingCase& row : SettingCases())
            EXPECT_EQ(row.loaded(*window), row.storedValue) << row.name;
    }
    // Globals such as g_nAddressBlockWidth still hold what the first load put there, in that case
    // 40. Without the reset, a loader that simply skipped -99 would leave them and the cause of a
    // failure would be harder to see.
    vqtest::ResetOrderWindowGlobals();
    // Only numbers and flags get -99. Texts keep their stored values, which is why the check below
    // leaves them out.
    for (const SettingCase& row : SettingCases())
        if (row.kind != Kind::Text)
            registry.WriteLong(RegKeyOrderProcessing, "", row.name, -99);
    // The two markers written earlier are still in the registry for this load.
    auto window = Loaded();
    for (const SettingCase& row : SettingCases()) {
        if (row.kind == Kind::Text)
            continue;
        // The mask's default is taken before the upgrade bits, which the markers now leave off.
        const std::string expected =
            std::string(row.name) == "FeaturesAvailable" ? "7307198" : row.defaultValue;
        EXPECT_EQ(row.loaded(*window), expected) << row.name;
    }
}

// A stored number below the lowest allowed value is raised to it: -5 for the shop and -1 for the
// view both become 0. An empty stored text counts as not stored, so the site name and the sales
// grouping fall back to their defaults.
TEST_F(WendleOrdersSettingsTest, OutOfRangeAndEmptyValuesTakeTheirFloorOrDefault) {
    registry.WriteLong(RegKeyOrderProcessing, "", "ShopToFilterOn", -5);
    registry.WriteLong(RegKeyOrderProcessing, "", "CurrentView", -1);
    registry.WriteString(RegKeyOrderProcessing, "", "Last Site", "");
    registry.WriteString(RegKeyOrderProcessing, "", "SalesGroupingName", "");
    // The 7 goes through LoadSettings and is unrelated to the stored values; it is read back at
    // the end.
    auto window = Loaded(7);
    EXPECT_EQ(window->GetControls().nShopToFilterOn, 0);
    EXPECT_EQ(window->GetOrderList().m_nCurrentView, 0);
    EXPECT_EQ(Text(window->GetSiteSettings().strLastSite), "Website1");
    EXPECT_EQ(Text(window->GetReportContents().sSalesGroupingName), " Don't group orders");
    EXPECT_EQ(window->GetOrdersToProcess(), 7);
}

TEST_F(WendleOrdersSettingsTest, LoadingWritesBackOnlyTheTwoValuesOtherProgramsRead) {
    // Taken before the window exists. Names already present are then erased from the later
    // snapshot, which leaves just what the load added.
    auto before = AllRegistryValues();
    {
        auto window = Loaded();
        // The snapshot is taken while the window is still alive, so it shows what loading wrote
        // and nothing a destructor might add.
        auto after = AllRegistryValues();
        for (const auto& [name, value] : before)
            after.erase(name);
        // This value lives under RegKeyWendleOrders and not under the order processing key, so
        // OrderKeyValue can't build its name and the path is put together by hand.
        const std::string selectedTotal =
            std::string(CRegistryKey().BuildKeyPath(RegKeyWendleOrders, "").GetString()) +
            "\\GetSelectedItemsTotal";
        // A snapshot value is the registry type, a colon and the data. Type 4 is a number and type
        // 1 a text, so "4:10" is the default delay of 10 and "4:1" a flag that is on.
        EXPECT_EQ(after, (std::map<std::string, std::string>{{OrderKeyValue("", "MsgDelayWait"), "4:10"},
                                                             {selectedTotal, "4:1"}}));
    }
    // Stored values are written back as they are.
    registry.WriteLong(RegKeyOrderProcessing, "", "MsgDelayWait", 25);
    registry.WriteBool(RegKeyWendleOrders, "", "GetSelectedItemsTotal", false);
    auto window = Loaded();
    EXPECT_EQ(g_nMsgDelayWait, 25);
    EXPECT_FALSE(window->GetListSettings().bGetSelectedItemsTotal);
    // The fallbacks passed to these two reads, 0 and true, also differ from what was stored, so a
    // deleted value could not pass as a kept one.
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", "MsgDelayWait", 0), 25);
    EXPECT_FALSE(registry.ReadBool(RegKeyWendleOrders, "", "GetSelectedItemsTotal", true));
}

// Without markers, a load adds the bits 0x2 and 0x20 to the stored mask, and a save then records
// the markers. From there on the mask loads as stored, so a user's choice to switch the bits off
// survives.
TEST_F(WendleOrdersSettingsTest, UpgradeBitsAreSwitchedOnOnceAndThenKeptAsSaved) {
    registry.WriteLong(RegKeyOrderProcessing, "", "FeaturesAvailable", 0);
    {
        auto window = Loaded();
        // The stored mask is 0, so the result is just the two bits: 2 + 32 = 34.
        EXPECT_EQ(window->GetFeatures().nFeaturesAvailable, 34);
        // The save has to happen for the upgrade to count as done, as it writes both the new mask
        // and the markers. The argument false keeps the field records, where true would free them.
        window->SaveSettings(false);
    }
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", "FeaturesAvailable", -1), 34);
    // A save sets all three markers, although the two bits checked here are tied to the first two.
    // The fallback of -1 makes a missing marker fail.
    for (const char* marker : {"FeatureUpgrade1", "FeatureUpgrade2", "FeatureUpgrade3"})
        EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", marker, -1), 1) << marker;
    // The user switches both bits off; later loads keep them off.
    registry.WriteLong(RegKeyOrderProcessing, "", "FeaturesAvailable", 0);
    // The temporary window lasts until the end of the statement, so the value is read while it is
    // still alive. With the markers set, 0 stays 0, and 34 below stays 34.
    EXPECT_EQ(Loaded()->GetFeatures().nFeaturesAvailable, 0);
    registry.WriteLong(RegKeyOrderProcessing, "", "FeaturesAvailable", 34);
    EXPECT_EQ(Loaded()->GetFeatures().nFeaturesAvailable, 34);
}

// The archive date and target are stored per site, and two key forms are read: the site name
// alone, and the site name after a backslash. A value in the backslash form takes precedence over
// one in the plain form.
TEST_F(WendleOrdersSettingsTest, ArchivePairsFollowTheLastSiteAndTheBackslashFormWins) {
    struct Row {
        bool useLocal;
        const char* runOn;     // value under "<site>", or null
        const char* backslash; // value under "\<site>", or null
        long expectedDate;
    };
    // With neither form stored the date is 40. With 12 in the plain form and 30 in the backslash
    // form, the result is 30. The last row uses remote sites, so its 15 is stored and found under
    // "Far B" and not under "Shop A".
    const std::vector<Row> rows = {
        {true, nullptr, nullptr, 40}, {true, "12", nullptr, 12},  {true, nullptr, "30", 30},
        {true, "12", "30", 30},       {false, "15", nullptr, 15},
    };
    for (const Row& row : rows) {
        vqtest::ResetOrderWindowGlobals();
        CRegistryKey fresh;
        fresh.WriteString(RegKeyOrderProcessing, "", "Last Site", "Shop A");
        fresh.WriteString(RegKeyOrderProcessing, "", "Last Remote Site", "Far B");
        fresh.WriteLong(RegKeyOrderProcessing, "", "Use Local Sites", row.useLocal ? 1 : 0);
        // Follows the choice LoadSettings has to make: the last local site when local sites are
        // used, otherwise the last remote one.
        const CString site = row.useLocal ? "Shop A" : "Far B";
        // Clear what the previous row left.
        for (const CString& s :
             {CString("Shop A"), CString("\\Shop A"), CString("Far B"), CString("\\Far B")}) {
            // -99 and an empty text both read as not stored, so they serve as clearing. Without
            // this, the 12 of the second row would still be there in the third, which expects the
            // plain form to be empty.
            fresh.WriteLong(RegKeyOrderProcessing, s, "AutoArchiveDate", -99);
            fresh.WriteString(RegKeyOrderProcessing, s, "AutoArchiveTo", "");
        }
        if (row.runOn) {
            fresh.WriteLong(RegKeyOrderProcessing, site, "AutoArchiveDate", std::stol(row.runOn));
            fresh.WriteString(RegKeyOrderProcessing, site, "AutoArchiveTo", "/run-on");
        }
        if (row.backslash) {
            fresh.WriteLong(RegKeyOrderProcessing, "\\" + site, "AutoArchiveDate", std::stol(row.backslash));
            fresh.WriteString(RegKeyOrderProcessing, "\\" + site, "AutoArchiveTo", "/backslash");
        }
        auto window = Loaded();
        EXPECT_EQ(window->GetBackupSettings().nAutoArchiveDate, row.expectedDate) << Text(site);
        // The target must come from the same form as the date. The two different paths show which
        // one was read, so a date from one form paired with a target from the other would fail.
        const std::string expectedTo = row.backslash ? "/backslash" : row.runOn ? "/run-on" : "";
        EXPECT_EQ(Text(window->GetBackupSettings().sAutoArchiveTo), expectedTo) << Text(site);
        // No row stores these four, so they must come out at their defaults whichever form
        // supplied the date.
        EXPECT_TRUE(window->GetBackupSettings().bAutoArchiveOn);
        EXPECT_TRUE(window->GetBackupSettings().bAutoArchiveOverWrite);
        EXPECT_FALSE(window->GetBackupSettings().bAutoArchiveNoAsk);
        EXPECT_EQ(window->GetBackupSettings().nAutoArchiveDaysCheck, 7);
    }
}

// Covers one save in full: where the archive values go, which values are left unwritten, and what
// happens to the views files. Reading accepts both key forms, but saving uses the backslash form
// alone.
TEST_F(WendleOrdersSettingsTest, SavingWritesArchiveValuesUnderTheBackslashFormAndCopiesTheViewsBackup) {
    vqtest::WriteWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini", "[Views]\r\nNumViews=1\r\n");
    // A leftover .new file with other content lies beside the real one. After the save it must be
    // gone, and its text must not have found its way into the backup.
    vqtest::WriteWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.new", "half");
    registry.WriteString(RegKeyOrderProcessing, "", "Last Site", "Shop A");
    auto window = Loaded();
    COrderBackupSettings backup = window->GetBackupSettings();
    backup.nAutoArchiveDate = 21;
    window->SetBackupSettings(backup);
    // The list holds raw pointers and takes over this record, which is freed by a save with true
    // or, failing that, by the window's destructor. The 68 and the 120 are the two numbers that
    // matter here, as the save stores them as name and value under \IDWidths.
    window->GetOrderList().m_arrViewFields.push_back(
        new CViewField(68, "Order", 0, 120, "x", 0, 1, 1, 0, false, false, 100));
    window->SaveSettings(false);
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "\\Shop A", "AutoArchiveDate", 0), 21);
    auto values = AllRegistryValues();
    // The count is checked before any lookup with square brackets on that name, since such a
    // lookup on a map would itself create the entry.
    EXPECT_EQ(values.count(OrderKeyValue("Shop A", "AutoArchiveDate")), 0u);
    EXPECT_EQ(values[OrderKeyValue("\\IDWidths", "68")], "4:120");
    // Type 1 with nothing after the colon is a text value that exists and is empty, which is not
    // the same as a missing one.
    EXPECT_EQ(values[OrderKeyValue("\\OrderViews", "LFont")], "1:");
    // SaveSettings does not write these two, although LoadSettings reads both.
    EXPECT_EQ(values.count(OrderKeyValue("", "CurrentView")), 0u);
    EXPECT_EQ(values.count(OrderKeyValue("", "FeaturesSelect")), 0u);
    EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.bak"),
              "[Views]\r\nNumViews=1\r\n");
    // The complete listing is compared, so it shows both that the .new file is gone and that no
    // further file was left behind.
    EXPECT_EQ(vqtest::ListTree(ProgramFolder()),
              (std::vector<std::string>{"VQ_FennickOrderUsrFields.bak", "VQ_FennickOrderUsrFields.ini"}));
    // A release save frees the field records; the destructor then has nothing left to free.
    window->SaveSettings(true);
    // The list must be emptied along with the records, or the destructor would free the same
    // pointers a second time.
    EXPECT_TRUE(window->GetOrderList().m_arrViewFields.empty());
}

// Changes one setting in each of several groups and checks that the save takes its values from the
// object's current groups and not from what was loaded.
TEST_F(WendleOrdersSettingsTest, GroupsHandedBackAreWhatTheNextSaveWrites) {
    // As the options sheet and the window hand them back: one setting of each group.
    struct Row {
        const char* name;
        std::function<void(CWendleOrdersDlg&)> change;
        // Written in the snapshot's form, type and value, so it also checks that flags are stored
        // as numbers and texts as texts.
        std::string stored;
    };
    const std::vector<Row> rows = {
        {"OtherPricesIncludeVAT",
         [](CWendleOrdersDlg& w) {
             vqtest::ChangeDocumentOptions(w,
                                           [](COrderDocumentOptions& d) { d.bOtherPricesIncludeVAT = true; });
         },
         "4:1"},
        {"SalesGroupingSQL",
         [](CWendleOrdersDlg& w) {
             vqtest::ChangeReportContents(w,
                                          [](CReportContentOptions& r) { r.sSalesGroupingSQL = "sCountry"; });
         },
         "1:sCountry"},
        {"ShippingComments3",
         [](CWendleOrdersDlg& w) {
             vqtest::ChangeShippingOptions(w,
                                           [](CShippingOptionValues& s) { s.sShippingComments[3] = "Ta"; });
         },
         "1:Ta"},
        {"OtherOptionsUpdateStockOnPaid",
         [](CWendleOrdersDlg& w) {
             vqtest::ChangeOtherSettings(w, [](COrderOtherSettings& o) { o.bUpdateStockOnPaid = true; });
         },
         "4:1"},
        {"FeaturesAvailable2", [](CWendleOrdersDlg& w) { vqtest::ChangeFeatures(w, 5, 3); }, "4:3"},
        {"UseSelectedShipDate", [](CWendleOrdersDlg& w) { w.GetControls().bUseSelectedShipDate = 1; }, "4:1"},
    };
    auto window = Loaded();
    // All changes are made to one window before a single save. If handing back one group also put
    // old values into another, an earlier change would be lost and its row would fail.
    for (const Row& row : rows)
        row.change(*window);
    // ChangeFeatures was given 5 and 3, and the 3 is what FeaturesAvailable2 must hold. The ship
    // date flag was set through the reference from GetControls and needs no handing back.
    window->SaveSettings(false);
    auto values = AllRegistryValues();
    for (const Row& row : rows)
        EXPECT_EQ(values[OrderKeyValue("", row.name)], row.stored) << row.name;
}

// With SetDontSaveSettings on, a save must leave the registry and the files alone, so that it
// can't overwrite what a restore has just put there.
TEST_F(WendleOrdersSettingsTest, SavingAfterARestoreWritesNothingAndLeavesTheViewsFiles) {
    vqtest::WriteWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini", "ini");
    vqtest::WriteWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.new", "new");
    auto window = Loaded();
    window->SetDontSaveSettings(true);
    // Marks the views as changed, so that the save has work pending on the views files and must
    // still leave them untouched.
    window->GetOrderList().m_bViewsChanged = true;
    // Taken after the load, because loading itself writes two values that would otherwise be
    // blamed on the save.
    const auto values = AllRegistryValues();
    const auto files = vqtest::ListTree(Temp());
    window->SaveSettings(false);
    EXPECT_EQ(AllRegistryValues(), values);
    EXPECT_EQ(vqtest::ListTree(Temp()), files);
    // The listing holds names only, so the content of the .new file is checked on its own.
    EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.new"), "new");
}

// Sites renamed while the object is open, one of them its own: Save Settings then holds no setting
// under an old name or naming one, and a value that only contains an old name stays as it was.
TEST_F(WendleOrdersSettingsTest, SitesRenamedWhileOpenLeaveNoOldNameInTheSavedSettings) {
    // Both sites need a folder for the rename to act on. The check at the end expects the folders
    // under the old names to be gone.
    for (const char* site : {"Shop A", "Archive"})
        std::filesystem::create_directories(GetSiteFolder(site).str());
    registry.WriteString(RegKeyOrderProcessing, "", "Last Site", "Shop A");
    // Two of these values name the site Archive, one of them under the key of Shop A. The grouping
    // name merely begins with the same word and must survive unchanged.
    registry.WriteString(RegKeyOrderProcessing, "", "MoveAllOrdersTo", "Archive");
    registry.WriteString(RegKeyOrderProcessing, "", "SalesGroupingName", "Archive orders");
    registry.WriteString(RegKeyOrderProcessing, "\\Shop A", "AutoArchiveTo", "Archive");
    auto window = Loaded();
    const struct {
        const char* from;
        const char* to;
    } renames[] = {{"Archive", "Old Orders"}, {"Shop A", "Shop B"}};
    // Archive is renamed while it is just a site the settings refer to, and Shop A while it is the
    // object's own site, so both cases are covered.
    for (const auto& rename : renames) {
        ASSERT_EQ(RenameSite(rename.from, rename.to), SiteChange::Done) << rename.from;
        // The object still holds the names it loaded before the rename. It has to be told after
        // each one, or the save below would write the old names from memory.
        window->FollowSiteRename(rename.from, rename.to);
    }
    EXPECT_EQ(Text(window->SiteName()), "Shop B");

    const std::string saved = Path("renamed.zvs");
    CString error;
    ASSERT_TRUE(window->SaveSettingsToFile(saved.c_str(), error)) << Text(error);
    std::filesystem::create_directories(Path("unpacked"));
    CStringArray files;
    // The settings file is a zip archive, so it is unpacked and the registry part inside is read
    // as plain text.
    ASSERT_EQ(ExtractZip(saved.c_str(), Path("unpacked").c_str(), files, false, true), ZipDone);
    const std::string ini = vqtest::ReadWholeFile(Path("unpacked/Reg_Settings.ini"));
    // A text setting is written as name, equals sign, "sz:", value and line end. Including the
    // line end makes sure the whole value matches and not just its beginning.
    for (const char* line : {"Last Site=sz:Shop B\r\n", "MoveAllOrdersTo=sz:Old Orders\r\n",
                             "AutoArchiveTo=sz:Old Orders\r\n", "SalesGroupingName=sz:Archive orders\r\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
    // "Shop A" must not occur anywhere in the text. Archive is searched for as a complete value,
    // because the word also occurs inside AutoArchiveTo and in the grouping name, where it
    // belongs.
    for (const char* old : {"Shop A", "=sz:Archive\r\n"})
        EXPECT_EQ(ini.find(old), std::string::npos) << old << ini;
    // The site's own key must have moved as well, with the backslash form now carrying the new
    // name.
    EXPECT_NE(ini.find("=FNKD|\\Shop B\r\n"), std::string::npos) << ini;
    for (const char* site : {"Shop A", "Archive"})
        EXPECT_FALSE(std::filesystem::exists(GetSiteFolder(site).str())) << site;
}

// The backup command's dialog is the window's; here it only counts and answers.
class CountingBackupWindow : public CWendleOrdersDlg {
public:
    void OnBackupDatabase() override {
        ++backups;
        g_nBackupDatabaseResult = answer;
    }
    int backups = 0;
    long answer = 1;
};

// Mode 0 backs up at every close, mode 1 when the last check is at least DBMainDays old, and mode
// 2 not at all. Only mode 1 stamps the check date.
TEST_F(WendleOrdersSettingsTest, ClosingBacksUpByModeAndTheDaysSinceTheLastCheck) {
    // Fixed at noon, the same time of day as the stored dates, so the differences in days come out
    // whole.
    vqtest::FakeClock clock(2024, 3, 20, 12, 0, 0);
    const CString now = FormatTimeStamp(CTime(2024, 3, 20, 12, 0, 0));
    struct Row {
        const char* what;
        long mode;
        const char* lastCheck; // null: missing
        long answer;
        int backups;
        bool closes;
        bool stamped;
    };
    // With a limit of 7 days, the 17th is 3 days back and not due, the 12th is 8 days back and
    // due, and the 13th is exactly 7 days back and due as well. A missing or unreadable date
    // counts as due. In mode 1 the date is stamped even when no backup was needed or the user
    // cancelled it.
    const std::vector<Row> rows = {
        {"three days ago", 1, "[2024][3][17][12][0][0]", 1, 0, true, true},
        {"eight days ago", 1, "[2024][3][12][12][0][0]", 1, 1, true, true},
        {"exactly seven days", 1, "[2024][3][13][12][0][0]", 1, 1, true, true},
        {"never checked", 1, nullptr, 1, 1, true, true},
        {"unreadable date", 1, "yesterday", 1, 1, true, true},
        {"every close", 0, "[2024][3][19][12][0][0]", 1, 1, true, false},
        {"never", 2, "[2024][1][1][12][0][0]", 1, 0, true, false},
        {"cancelled backup", 1, "[2024][3][1][12][0][0]", 2, 1, false, true},
    };
    for (const Row& row : rows) {
        // The rows share one store, so each writes every value it depends on. A missing date is
        // written as an empty text, which clears the stamp left by the row before.
        CRegistryKey fresh;
        fresh.WriteLong(RegKeyOrderProcessing, "", "DBMainMode", row.mode);
        fresh.WriteLong(RegKeyOrderProcessing, "", "DBMainDays", 7);
        fresh.WriteString(RegKeyOrderProcessing, "", "LastExitCheckDate", row.lastCheck ? row.lastCheck : "");
        // Set to 0 as a telltale: SaveSettings writes 1 here, so the value shows afterwards
        // whether closing saved the settings.
        fresh.WriteLong(RegKeyOrderProcessing, "", "FeatureUpgrade3", 0);
        CountingBackupWindow window;
        window.LoadSettings(0);
        window.answer = row.answer;
        // OnClose returns whether the window may close. A cancelled backup makes it return false,
        // and IsClosing must then be false too, so the window stays usable.
        EXPECT_EQ(window.OnClose(), row.closes) << row.what;
        EXPECT_EQ(window.backups, row.backups) << row.what;
        EXPECT_EQ(window.IsClosing(), row.closes) << row.what;
        const CString stored = fresh.ReadString(RegKeyOrderProcessing, "", "LastExitCheckDate", "");
        // A row that is not stamped must still hold exactly the text it started with.
        EXPECT_EQ(Text(stored), row.stamped ? Text(now) : std::string(row.lastCheck ? row.lastCheck : ""))
            << row.what;
        // The settings are saved only when the window closes.
        EXPECT_EQ(fresh.ReadLong(RegKeyOrderProcessing, "", "FeatureUpgrade3", 0), row.closes ? 1 : 0)
            << row.what;
    }
}

// The parts are year, month, day, hour, minute and second without leading zeros, so March is [3].
// Writing and reading are checked against the same fixed text, not just against each other.
TEST(TimeStampTest, WritesAndReadsTheBracketedForm) {
    const CTime time(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ(Text(FormatTimeStamp(time)), "[2024][3][5][7][8][9]");
    CTime back;
    // If parsing failed, the comparison after it would look at a time that was not read from the
    // text, so the test stops here.
    ASSERT_TRUE(ParseTimeStamp("[2024][3][5][7][8][9]", back));
    EXPECT_EQ(back.GetTime(), time.GetTime());
    // The whole text must match: an empty one, one with three parts, a different date form and one
    // with a trailing character are all refused. Closing relies on this to treat an unreadable
    // date as due.
    for (const char* bad : {"", "[2024][3][5]", "2024-03-05 07:08:09", "[2024][3][5][7][8][9]x"})
        EXPECT_FALSE(ParseTimeStamp(bad, back)) << bad;
}

} // namespace
