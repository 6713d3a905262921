// The VAT window's arithmetic and settings; the price changes it asks for, on a real site database.
#include "Main/catalog/VATAdjustment.h"

#include "Common/Settings/RegistryKey.h"
#include "Main/catalog/ProductBulkEdits.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The percentage is the gap between the two tax factors, taken relative to the new one: 17.5 to 20
// gives (1.2 - 1.175) / 1.2 = 2.08333 %. Direction 1 lowers the stored prices and 0 raises them;
// an unchanged rate gives 1 with a zero percentage. Rates are texts, and one without a number
// counts as 0.
TEST(VATAdjustmentCalculation, GivesThePercentageAndDirectionOfARateChange) {
    struct Case {
        const char* oldRate;
        const char* newRate;
        const char* percentage;
        long direction;
    };
    const Case cases[] = {
        {"17.5", "20", "2.08333", 1},   {"20", "17.5", "2.12766", 0}, {"20", "5", "14.28571", 0},
        {"20", "20", "0.00000", 1},     {"abc", "0", "0.00000", 1},   {"0", "x", "0.00000", 1},
        {"15 %", "17.5", "2.12766", 1},
    };
    for (const Case& c : cases) {
        // Both outputs start with values no case expects, so a call that returned true without
        // setting them would fail.
        CString percentage = "unchanged";
        long direction = -1;
        ASSERT_TRUE(CalculateVATAdjustment(c.oldRate, c.newRate, percentage, direction)) << c.oldRate;
        EXPECT_STREQ(percentage, c.percentage) << c.oldRate << " to " << c.newRate;
        EXPECT_EQ(direction, c.direction) << c.oldRate << " to " << c.newRate;
    }
}

// A refusal must leave both outputs as they were, so the results of the last good calculation
// survive a bad entry.
TEST(VATAdjustmentCalculation, RefusesANewRateOfMinusOneHundred) {
    CString percentage = "2.08333";
    long direction = 1;
    EXPECT_FALSE(CalculateVATAdjustment("20", "-100", percentage, direction));
    EXPECT_FALSE(CalculateVATAdjustment("20", "-100.000", percentage, direction));
    EXPECT_STREQ(percentage, "2.08333");
    EXPECT_EQ(direction, 1);
}

class VATAdjustmentTest : public vqtest::SiteDatabaseTest {};

TEST_F(VATAdjustmentTest, SettingsReadTheirDefaultsAndReadBackWhatWasWritten) {
    const VATAdjustmentSettings defaults = VATAdjustmentSettings::Read();
    EXPECT_EQ(defaults.nAdjustment, 1);
    EXPECT_STREQ(defaults.sPercentage, "2.08333");
    EXPECT_STREQ(defaults.sNewRate, "20");
    EXPECT_STREQ(defaults.sOldRate, "17.5");
    EXPECT_STREQ(defaults.sRate, "20");

    // The values follow the field order of the struct: adjustment, percentage, new rate, old rate,
    // rate. Each differs from its default, so reading defaults again could not pass.
    VATAdjustmentSettings changed{0, "14.28571", "5", "20", "5"};
    changed.Write();
    const VATAdjustmentSettings read = VATAdjustmentSettings::Read();
    EXPECT_EQ(read.nAdjustment, 0);
    EXPECT_STREQ(read.sPercentage, "14.28571");
    EXPECT_STREQ(read.sNewRate, "5");
    EXPECT_STREQ(read.sOldRate, "20");
    EXPECT_STREQ(read.sRate, "5");
    // Reads the stored value past the settings struct. The fallback of 7 would show up if Write
    // had used another key or name.
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\VAT", "Adjustment", 7), 0);
}

// Lowering a price without tax by the calculated percentage cancels the higher rate: 100 * 1.175 =
// 117.5, and 97.91667 * 1.2 is 117.5 again to within the rounding of the percentage.
TEST_F(VATAdjustmentTest, TheCalculatedPercentageKeepsInclusivePricesWhereTheyWere) {
    Exec("insert into TProductMain (nID, sSKU) values (1, 'A')");
    Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, dPrice, dVATRate) values (1, 1, 0, 100, "
         "17.5)");
    Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, dPrice, dVATRate) values (2, 1, 2, "
         "117.5, 17.5)");
    CString percentage;
    long direction = -1;
    ASSERT_TRUE(CalculateVATAdjustment("17.5", "20", percentage, direction));
    // The edit takes a flag that is true for raising prices, hence the comparison of direction
    // with 0.
    ASSERT_TRUE(CProductBulkEdits(Db()).AdjustPricesForVAT(ReadDecimalText(percentage), direction == 0,
                                                           ReadDecimalText("20"), ""));
    EXPECT_NEAR(std::atof(Value("select dPrice from TProductMinor where nSubID = 1")), 97.91667, 1e-9);
    // The percentage has only five decimals, so the product 138.0625 is met closely but not
    // exactly; the tolerance allows for that.
    EXPECT_NEAR(std::atof(Value("select dPrice from TProductMinor where nSubID = 2")) * 1.2, 117.5 * 1.175,
                1e-3);
    EXPECT_STREQ(Value("select count(*) from TProductMinor where dVATRate = 20"), "2");
}

} // namespace
