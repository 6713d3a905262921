// The order line window's arithmetic on its texts: taxes and totals as typed, the inclusive
// display, the quantity's weight and shipped rules, the sample line and the product fill.
#include "Main/orders/OrderItemValues.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The pound sign in UTF-8. Literals below are split after it because a hex escape takes in every
// hex digit that follows, so an amount written straight on would become part of the escape.
constexpr char kItemPound[] = "\xC2\xA3";

std::string ItemMoney(const char* amount) {
    return std::string(kItemPound) + amount;
}

class OrderItemValuesTest : public vqtest::SandboxTest {
protected:
    // A line of the given net texts, shown as the inclusive box says.
    COrderItemValues Line(const char* price, const char* qty, const char* rate, const char* tax,
                          bool inclusive) {
        COrderItemValues line(kItemPound);
        line.m_sItemPrice = ItemMoney(price).c_str();
        line.m_sItemQty = qty;
        line.m_sVatRate = rate;
        line.m_sItemTax = ItemMoney(tax).c_str();
        // P&P starts at zero with no tax, so the P&P results of a case come only from what the
        // case types.
        line.m_sItemPnP = ItemMoney("0.00").c_str();
        line.m_sItemPnPTax = ItemMoney("0.00").c_str();
        line.m_sItemWeight = "2.00KG";
        // Set before RecalcTotals, which leaves the price text as the window would show it: net
        // when false, gross when true.
        line.m_bUseVATInclusivePrices = inclusive;
        line.RecalcTotals(true);
        return line;
    }
};

TEST_F(OrderItemValuesTest, LeavingAFieldWorksTheLineOutFromTheTwoDecimalTexts) {
    // The values index the target array further down, so both must keep the same order.
    enum Field { Price, Qty, Rate, PnP };
    struct Case {
        const char* name;
        bool inclusive;
        const char *price, *qty, *rate, *tax; // the line before, net
        Field field;
        const char* typed;
        const char *shownPrice, *shownQty, *itemTax, *itemTotal, *pnpTax, *pnpTotal, *total;
    };
    // Traced: 10.00 x 2 gives an item total of 20.00, tax of 4.00 and a line total of 24.00. P&P
    // of 5.00 brings tax of 1.00 and its own total of 6.00, but the line total stays at 24.00
    // because it leaves P&P out. While gross, a net 10.00 moved to 5 per cent shows 10.50, and a
    // typed 24.00 at 20 per cent holds 4.00 of tax.
    const Case cases[] = {
        {"10.00 x 2 at 20 per cent", false, "0.00", "2", "20", "0.00", Price,
         "\xC2\xA3"
         "10.00",
         "10.00", "2", "4.00", "20.00", "0.00", "0.00", "24.00"},
        {"P&P 5.00 at 20 per cent", false, "10.00", "2", "20", "4.00", PnP,
         "\xC2\xA3"
         "5.00",
         "10.00", "2", "4.00", "20.00", "1.00", "6.00", "24.00"},
        {"rate 20 to 5 while gross", true, "10.00", "1", "20", "2.00", Rate, "5", "10.50", "1", "0.50",
         "10.50", "0.00", "0.00", "10.50"},
        // Not a quantity: left as typed for OK to name, nothing worked out from it.
        {"quantity -3 is left alone", false, "10.00", "2", "20", "4.00", Qty, "-3", "10.00", "-3", "4.00",
         "20.00", "0.00", "0.00", "24.00"},
        {"price typed gross", true, "10.00", "1", "20", "2.00", Price,
         "\xC2\xA3"
         "24.00",
         "24.00", "1", "4.00", "24.00", "0.00", "0.00", "24.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrderItemValues line = Line(c.price, c.qty, c.rate, c.tax, c.inclusive);
        // Must be taken before the typed text goes in, as the handlers get the earlier line from
        // it.
        const COrderItemValues::Before before = line.Remember();
        CString* target[] = {&line.m_sItemPrice, &line.m_sItemQty, &line.m_sVatRate, &line.m_sItemPnP};
        *target[c.field] = c.typed;
        // Quantity has a handler of its own because it also affects the weight and the shipped
        // quantity; the other three fields share one.
        if (c.field == Qty)
            line.QuantityLeft(before);
        else
            line.PriceFieldLeft(before);
        EXPECT_EQ(line.m_sItemPrice.str(), ItemMoney(c.shownPrice));
        EXPECT_EQ(line.m_sItemQty.str(), c.shownQty);
        EXPECT_EQ(line.m_sItemTax.str(), ItemMoney(c.itemTax));
        EXPECT_EQ(line.m_sItemTotal.str(), ItemMoney(c.itemTotal));
        EXPECT_EQ(line.m_sItemPnPTax.str(), ItemMoney(c.pnpTax));
        EXPECT_EQ(line.m_sItemPnPTotal.str(), ItemMoney(c.pnpTotal));
        EXPECT_EQ(line.m_sTotal.str(), ItemMoney(c.total));
    }
}

TEST_F(OrderItemValuesTest, InclusivePricesShowGrossAndOkHandsBackNet) {
    COrderItemValues line = Line("10.00", "1", "20", "2.00", false);
    line.m_bUseVATInclusivePrices = true;
    // Called after the flag has its new value: 10.00 net plus 2.00 tax is shown as 12.00.
    line.InclusiveChanged();
    EXPECT_EQ(line.m_sItemPrice.str(), ItemMoney("12.00"));
    // The item total shows the amount with its tax.
    EXPECT_EQ(line.m_sItemTotal.str(), ItemMoney("12.00"));
    // Accept rewrites the texts to net, so it runs on a copy and the shown line can still be
    // switched back below.
    COrderItemValues accepted = line;
    accepted.Accept();
    EXPECT_EQ(accepted.m_sItemPrice.str(), ItemMoney("10.00"));
    EXPECT_EQ(accepted.m_sItemTotal.str(), ItemMoney("10.00"));
    line.m_bUseVATInclusivePrices = false;
    line.InclusiveChanged();
    EXPECT_EQ(line.m_sItemPrice.str(), ItemMoney("10.00"));
    // The texts are net already, so Accept must not take the tax off a second time.
    line.Accept();
    EXPECT_EQ(line.m_sItemPrice.str(), ItemMoney("10.00"));
}

TEST_F(OrderItemValuesTest, OverriddenTaxSurvivesUntilPriceOrQuantityChange) {
    COrderItemValues line = Line("10.00", "2", "20", "4.00", false);
    line.m_bOverrideTax = true;
    // This snapshot still holds the worked-out tax of 4.00, from before the 3.00 is typed.
    COrderItemValues::Before before = line.Remember();
    line.m_sItemTax = ItemMoney("3.00").c_str();
    line.RecalcTotals(true);
    line.m_sVatRate = "5";
    // Only the rate differs in price terms, so the overridden tax stays and the handler reports
    // false.
    EXPECT_FALSE(line.PriceFieldLeft(before));
    EXPECT_EQ(line.m_sItemTax.str(), ItemMoney("3.00"));
    // A fresh snapshot, now with tax 3.00 and rate 5, so that the quantity is the one change seen
    // next.
    before = line.Remember();
    line.m_sItemQty = "3";
    line.QuantityLeft(before);
    // 3 x 10.00 at 5 per cent is 1.50: the quantity change replaces the overridden 3.00, using the
    // rate typed earlier.
    EXPECT_EQ(line.m_sItemTax.str(), ItemMoney("1.50"));
}

TEST_F(OrderItemValuesTest, QuantityScalesTheWeightAndCapsTheShippedQuantity) {
    // Weight follows the ratio of the quantities: 2.00KG for 2 becomes 6.00KG for 6, and 1.00KG
    // for 3 becomes 1.33KG for 4. From a quantity of 0 there is no ratio, so the weight stays, as
    // does a text that is no weight. Going from 5 to 3 also cuts 5 shipped down to 3.
    struct Case {
        const char *qtyBefore, *qtyAfter, *weightBefore, *shippedBefore, *weightAfter, *shippedAfter;
    };
    // A line's weight scales from its own weight: none is made up for a weight of 0.
    const Case cases[] = {
        {"2", "6", "2.00KG", "0", "6.00KG", "0"}, {"0", "4", "2.00KG", "0", "2.00KG", "0"},
        {"2", "4", "0.00KG", "0", "0.00KG", "0"}, {"3", "4", "0.00KG", "0", "0.00KG", "0"},
        {"3", "4", "1.00KG", "0", "1.33KG", "0"}, {"5", "3", "5.00KG", "5", "3.00KG", "3"},
        {"2", "2", "0.00KG", "0", "0.00KG", "0"}, {"2", "4", "heavy", "0", "heavy", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qtyBefore) + " to " + c.qtyAfter);
        COrderItemValues line = Line("1.00", c.qtyBefore, "20", "0.00", false);
        // Weight and shipped are set before Remember so that the snapshot holds the case's own
        // values.
        line.m_sItemWeight = c.weightBefore;
        line.m_sShipped = c.shippedBefore;
        const COrderItemValues::Before before = line.Remember();
        line.m_sItemQty = c.qtyAfter;
        line.QuantityLeft(before);
        EXPECT_EQ(line.m_sItemWeight.str(), c.weightAfter);
        EXPECT_EQ(line.m_sShipped.str(), c.shippedAfter);
    }
    // The line's quantity is 3: 5 shipped is capped at 3, -1 ends at 0 and 2 is kept.
    const struct { const char *typed, *kept; } shipped[] = {{"5", "3"}, {"-1", "0"}, {"2", "2"}};
    for (const auto& s : shipped) {
        COrderItemValues line = Line("1.00", "3", "20", "0.00", false);
        line.m_sShipped = s.typed;
        line.ShippedLeft("0");
        EXPECT_EQ(line.m_sShipped.str(), s.kept) << s.typed;
    }
}

TEST_F(OrderItemValuesTest, OkNamesTheFirstBoxThatHoldsNoValueItTakes) {
    using Box = COrderItemValues::Box;
    // The member pointer lets each case spoil one text of a line that is otherwise good.
    struct Case {
        CString COrderItemValues::*field;
        const char* typed;
        Box bad;
    };
    // Amounts may be empty or have the minus on either side of the symbol, but take no trailing
    // letters. A quantity must be present, whole and not negative. A rate may have decimals and a
    // percent sign but no minus, and a weight may have its unit in lower case.
    const Case cases[] = {
        {&COrderItemValues::m_sItemPrice, "abc", Box::UnitPrice},
        {&COrderItemValues::m_sItemPrice, "3.50p", Box::UnitPrice},
        {&COrderItemValues::m_sItemPrice, "\xC2\xA3-3.50", Box::None},
        {&COrderItemValues::m_sItemPrice,
         "-\xC2\xA3"
         "3.50",
         Box::None},
        {&COrderItemValues::m_sItemPrice, "", Box::None},
        {&COrderItemValues::m_sItemQty, "-2", Box::Quantity},
        {&COrderItemValues::m_sItemQty, "2.5", Box::Quantity},
        {&COrderItemValues::m_sItemQty, "", Box::Quantity},
        {&COrderItemValues::m_sItemQty, "0", Box::None},
        {&COrderItemValues::m_sShipped, "one", Box::Shipped},
        {&COrderItemValues::m_sVatRate, "-5", Box::VatRate},
        {&COrderItemValues::m_sVatRate, "17.5%", Box::None},
        {&COrderItemValues::m_sItemPnP, "$$1", Box::PnP},
        {&COrderItemValues::m_sItemPnPTax, "x", Box::PnPTax},
        {&COrderItemValues::m_sItemWeight, "heavy", Box::Weight},
        {&COrderItemValues::m_sItemWeight, "1.5kg", Box::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        COrderItemValues line = Line("10.00", "2", "20", "4.00", false);
        // The untouched line has to pass first, or a bad box found afterwards might not be the
        // case's doing.
        ASSERT_EQ(line.FirstBadBox(), Box::None);
        line.*c.field = c.typed;
        EXPECT_EQ(line.FirstBadBox(), c.bad);
    }
    // Prices shown gross: a price that is no amount is left as typed when the box is left, for OK
    // to name, not turned into 0.
    COrderItemValues gross = Line("10.00", "2", "20", "4.00", true);
    const COrderItemValues::Before shown = gross.Remember();
    gross.m_sItemPrice = "abc";
    gross.PriceFieldLeft(shown);
    EXPECT_EQ(gross.m_sItemPrice, "abc");
    EXPECT_EQ(gross.FirstBadBox(), Box::UnitPrice);
    COrderItemValues line = Line("10.00", "2", "20", "4.00", false);
    line.m_sItemQty = "-2";
    // The message quotes the text in the box, so the line must hold the bad quantity before it is
    // asked for.
    EXPECT_EQ(line.BadBoxMessage(Box::Quantity).str(),
              "The Quantity box holds \"-2\", which the line cannot take: type a whole number of 0 or more."
              "\n\nThe line is not saved until then.");
    // The minus before the symbol is read as the line's amount, not as 0.
    EXPECT_DOUBLE_EQ(TextAmount("-\xC2\xA3"
                                "3.50"),
                     -3.5);
}

TEST_F(OrderItemValuesTest, TheSampleLineStartsAndTheLastAcceptedLineFollows) {
    COrderItemValues sample(kItemPound);
    // With nothing stored yet, reading gives the sample line.
    sample.ReadStored();
    EXPECT_EQ(sample.m_sItemCode, "1234567");
    EXPECT_EQ(sample.m_sProductCode, "NW421");
    EXPECT_EQ(sample.m_sItemDesc, "Sample product title");
    EXPECT_EQ(sample.m_sItemWeight, "1.00KG");
    sample.RecalcTotals(true);
    EXPECT_EQ(sample.m_sItemTotal.str(), ItemMoney("0.85"));
    EXPECT_EQ(sample.m_sItemPnPTotal.str(), ItemMoney("0.29"));
    // Item 0.85 plus tax 0.15; the P&P total of 0.29 is not part of it.
    EXPECT_EQ(sample.m_sTotal.str(), ItemMoney("1.00"));
    EXPECT_EQ(sample.m_sItemTax.str(), ItemMoney("0.15"));

    // An empty item code is stored empty and so reads as the sample's again.
    sample.m_sItemCode.Empty();
    sample.m_sItemDesc = "Blue mug";
    sample.Accept();
    sample.Store();
    // A new object, so "Blue mug" can reach it only through what Store kept.
    COrderItemValues next(kItemPound);
    next.ReadStored();
    EXPECT_EQ(next.m_sItemCode, "1234567");
    EXPECT_EQ(next.m_sItemDesc, "Blue mug");

    next.m_bUseLastStoredItem = false;
    // Storing with the flag off makes the next object start blank, with neither "Blue mug" nor the
    // sample.
    next.Store();
    COrderItemValues blank(kItemPound);
    blank.ReadStored();
    EXPECT_EQ(blank.m_sItemDesc, "");
    EXPECT_EQ(blank.m_sItemPrice, "");
    EXPECT_EQ(blank.m_sShipped, "0");
    // An empty price counts as 0, so a blank line can still be worked out.
    EXPECT_EQ(TextAmount(blank.m_sItemPrice), 0);
}

TEST_F(OrderItemValuesTest, AProductFillsTheLineAndItsCurrencyOnlyWhenItHasOne) {
    // Quantity 4 and the item code are there to be replaced: a filled line starts at quantity 1
    // with an empty code.
    COrderItemValues line = Line("1.00", "4", "20", "0.80", false);
    line.m_sItemCode = "KEEP";
    // The numbers in order are price 10.00, P&P 2.00, rate 20 and weight 1.5, as the expected
    // texts below show. The empty text is the currency, which makes the line keep its pound sign.
    ProductPick product{"MUG-1", "Blue mug", 10.0, 2.0, 20.0, 1.5, "", 7};
    line.FillFromProduct(product);
    EXPECT_EQ(line.m_Currency.GetSymbol().str(), kItemPound);
    EXPECT_EQ(line.m_sItemCode, "");
    EXPECT_EQ(line.m_sProductCode, "MUG-1");
    EXPECT_EQ(line.m_sItemQty, "1");
    EXPECT_EQ(line.m_sVatRate, "20.00");
    EXPECT_EQ(line.m_sItemTax.str(), ItemMoney("2.00"));
    // P&P 2.00 at 20 per cent gives 0.40, while the line total of 12.00 takes in only price and
    // item tax.
    EXPECT_EQ(line.m_sItemPnPTax.str(), ItemMoney("0.40"));
    EXPECT_EQ(line.m_sItemWeight, "1.50KG");
    EXPECT_EQ(line.m_sTotal.str(), ItemMoney("12.00"));

    product.sCurrency = "$";
    line.FillFromProduct(product);
    EXPECT_EQ(line.m_sItemPrice, "$10.00");
    // The copy back takes the product's currency even when it has none.
    product.sCurrency = "";
    line.m_sItemQty = "3";
    // Unlike FillFromProduct, this keeps the line's quantity, so the tax is 3 x 10.00 at 20 per
    // cent = 6.00.
    line.CopyBackFromProduct(product);
    EXPECT_EQ(line.m_sItemPrice, "10.00");
    EXPECT_EQ(line.m_sItemTax, "6.00");
    EXPECT_EQ(line.m_sItemQty, "3");
}

TEST(OrderItemSearch, TheCodeSearchedForIsAValue) {
    // The code is upper-cased to match UCase, beyond ASCII as well. The LIKE wildcards % and _ and
    // the backslash get a backslash in front, and a quote is doubled. C++ doubles each backslash
    // again, so a\b is searched for as A\\B.
    const struct {
        const char *code, *filter;
    } cases[] = {
        {"NW421", "UCase(sSKU) LIKE '%NW421%' ESCAPE '\\' AND [TProductMain].[nState] = 0"},
        {"50%_OFF", "UCase(sSKU) LIKE '%50\\%\\_OFF%' ESCAPE '\\' AND [TProductMain].[nState] = 0"},
        {"O'Neil", "UCase(sSKU) LIKE '%O''NEIL%' ESCAPE '\\' AND [TProductMain].[nState] = 0"},
        {"a\\b", "UCase(sSKU) LIKE '%A\\\\B%' ESCAPE '\\' AND [TProductMain].[nState] = 0"},
        {"\xC5\x82-1", "UCase(sSKU) LIKE '%\xC5\x81-1%' ESCAPE '\\' AND [TProductMain].[nState] = 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductCodeFilter(c.code, true).str(), c.filter) << c.code;
    // False leaves out the state condition, and an empty code gives a pattern that matches a SKU
    // of any text.
    EXPECT_EQ(ProductCodeFilter("", false).str(), "UCase(sSKU) LIKE '%%' ESCAPE '\\'");
}

} // namespace
