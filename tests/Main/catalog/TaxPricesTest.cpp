// The product window's prices with and without tax.
#include "Main/catalog/TaxPrices.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row goes out through PriceIncludingTax and back through PriceExcludingTax. 9.99 at 17.5 is
// 11.73825, rounded to 11.74; divided by 1.175 that is 9.9915, which rounds back to 9.99. Text
// counts as the number it begins with, so "5 pounds" is 5, and as 0 if it begins with none.
TEST(TaxPricesTest, PricesGoWithTaxAndBackAtTwoDecimals) {
    const struct {
        const char* price;
        double rate;
        const char* including;
        const char* backAgain;
    } cases[] = {
        {"10", 20, "12.00", "10.00"},     {"2.5", 20, "3.00", "2.50"}, {"9.99", 17.5, "11.74", "9.99"},
        {"12.00", 0, "12.00", "12.00"},   {"abc", 20, "0.00", "0.00"}, {"", 20, "0.00", "0.00"},
        {"5 pounds", 20, "6.00", "5.00"},
    };
    for (const auto& c : cases) {
        const CString including = PriceIncludingTax(c.price, c.rate);
        EXPECT_EQ(std::string(including), c.including) << c.price;
        EXPECT_EQ(std::string(PriceExcludingTax(including, c.rate)), c.backAgain) << c.price;
    }
    // The rate moves from 20 to 5 under a price shown with tax: the price without it stays.
    EXPECT_EQ(std::string(PriceIncludingTax(PriceExcludingTax("12.00", 20), 5)), "10.50");
}

// At -100 the divisor 1 + rate / 100 would be zero. PriceExcludingTax then hands the price back as
// it came, while -99.99 still counts as usable.
TEST(TaxPricesTest, MinusOneHundredIsRefusedAndNeverDividedBy) {
    EXPECT_FALSE(IsUsableVatRate(-100));
    EXPECT_FALSE(IsUsableVatRate(VatRateOf("-100.00")));
    for (double rate : {-99.99, 0.0, 17.5, 20.0})
        EXPECT_TRUE(IsUsableVatRate(rate)) << rate;
    EXPECT_EQ(std::string(PriceExcludingTax("12.00", -100)), "12.00");
    EXPECT_DOUBLE_EQ(VatRateOf("17.5%"), 17.5);
    EXPECT_DOUBLE_EQ(VatRateOf("VAT"), 0);
}

} // namespace
