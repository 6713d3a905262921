// The display and other option pages' values against the orders object's settings: what each
// change makes the list do and which values are written at once.
#include "Main/orders/OptionsSheetValues.h"

#include "Common/Settings/RegistryKey.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "WendleOrdersTestSupport.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds list and document settings with known starting values, so that one changed field is the
// only difference. Some page values live in globals instead, which are reset before and after each
// test.
class OptionsSheetValuesTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        vqtest::ResetOrderWindowGlobals();
        list.sListFontName = "Arial";
        list.sListFontSize = "8";
        list.sListFontWeight = "400";
        // With 1000 here, a count of 50 is a change, and it refills the list even while the
        // first-orders switch is off.
        list.nShowTopOrders = 1000;
    }
    void TearDown() override {
        vqtest::ResetOrderWindowGlobals();
        SandboxTest::TearDown();
    }
    COrderListSettings list;
    COrderDocumentOptions documents;
};

TEST_F(OptionsSheetValuesTest, TheListIsFilledAgainOnlyWhenAValueItIsFilledByChanged) {
    struct Case {
        const char* change;
        std::function<void(CDisplayOptionValues&)> apply;
        bool refill;
    };
    // Each row makes at most one change to values just read from the settings. The refunds row
    // inverts the flag rather than setting it, so it is a change whatever the default.
    const Case cases[] = {
        {"nothing", [](CDisplayOptionValues&) {}, false},
        {"deleted orders", [](CDisplayOptionValues& v) { v.nDisplayDeletedOptions = 2; }, true},
        {"selected lines", [](CDisplayOptionValues& v) { v.bDisplayOnlyIncludeSelectedLines = true; }, true},
        {"refunds", [](CDisplayOptionValues& v) { v.bDisplayOrderRefunds = !v.bDisplayOrderRefunds; }, true},
        {"font name", [](CDisplayOptionValues& v) { v.strListFontName = "Tahoma"; }, true},
        {"font size", [](CDisplayOptionValues& v) { v.strListFontSize = "10"; }, true},
        {"sort case", [](CDisplayOptionValues& v) { v.bSortCaseInsensitive = true; }, true},
        {"first orders only", [](CDisplayOptionValues& v) { v.bShowTopOrdersOn = true; }, true},
        {"first orders count", [](CDisplayOptionValues& v) { v.nShowTopOrders = 50; }, true},
        {"auto refresh", [](CDisplayOptionValues& v) { v.bAutoRefresh = true; }, false},
        {"zero shipped", [](CDisplayOptionValues& v) { v.bDisplayZeroShippedItems = true; }, false},
        {"untick on search", [](CDisplayOptionValues& v) { v.bUntickOnSearch = true; }, false},
        {"selection colour", [](CDisplayOptionValues& v) { v.nItemSelectionColour = 0x123456; }, false},
    };
    for (const Case& c : cases) {
        // Every row works on its own copies, so a change taken back by one row can't make the next
        // look unchanged.
        COrderListSettings changedList = list;
        COrderDocumentOptions changedDocuments = documents;
        // The sort case and the selection colour live in globals, not in the copies. They must be
        // reset before the page values are read, or one row's change would carry over into the
        // next.
        vqtest::ResetOrderWindowGlobals();
        CDisplayOptionValues values = DisplayPageValues(changedList, changedDocuments);
        c.apply(values);
        EXPECT_EQ(TakeDisplayPageValues(values, changedList, changedDocuments), c.refill) << c.change;
        // Whatever changed is taken back.
        EXPECT_EQ(DisplayPageValues(changedList, changedDocuments).nShowTopOrders, values.nShowTopOrders);
        EXPECT_EQ(changedDocuments.bDisplayZeroShippedItems, values.bDisplayZeroShippedItems) << c.change;
        EXPECT_EQ(g_nItemSelectionColour, values.nItemSelectionColour) << c.change;
        EXPECT_EQ(g_bSortCaseInsensitive, values.bSortCaseInsensitive) << c.change;
    }
}

TEST_F(OptionsSheetValuesTest, TheFontIsWrittenOnlyWhenItChangedAndTheOtherPageWritesItsOwnValues) {
    CRegistryKey registry;
    CDisplayOptionValues values = DisplayPageValues(list, documents);
    // This is no font change: the flag is written at once, and the font value must still be
    // missing, which the "none" fallback shows.
    values.bSetCheckWhenSelect = true;
    TakeDisplayPageValues(values, list, documents);
    EXPECT_TRUE(registry.ReadBool(RegKeyOrderProcessing, "", "SetCheckWhenSelect", false));
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "\\OrderViews", "LFont", "none").str(), "none");
    // One changed font value writes all three, so the untouched weight 400 and name Arial appear
    // beside the new size 12.
    values.strListFontSize = "12";
    TakeDisplayPageValues(values, list, documents);
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "\\OrderViews", "LSize", "").str(), "12");
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "\\OrderViews", "LWeight", "").str(), "400");
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "\\OrderViews", "LFont", "").str(), "Arial");

    COrderOtherSettings other;
    COtherOptionValues page = OtherPageValues(other);
    page.bUniqueCustomer = true;
    page.nProductHoldsStock = 1;
    page.bUpdateStockOnPaid = true;
    // The call updates the settings object, but not every value it takes is written to the
    // registry at the same time.
    TakeOtherPageValues(page, other);
    EXPECT_TRUE(other.bOtherUniqueCustomer);
    EXPECT_TRUE(other.bUpdateStockOnPaid);
    EXPECT_TRUE(registry.ReadBool(RegKeyOrderProcessing, "", "OtherUniqueCustomer", false));
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", "OtherProductHoldsStock", -1), 1);
    // Written by the next settings save, not here.
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "", "OtherOptionsUpdateStockOnPaid", -1), -1);
}

} // namespace
