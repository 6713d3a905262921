// The order lines page's arithmetic in memory: the totals a line brings, the common VAT rate, the
// insurance and P&P taxes, removing lines, the 200-line limit and the currency symbol.
#include "Main/orders/OrderLinesEditor.h"

#include "Main/orders/OrderItemValues.h"

#include <gtest/gtest.h>

namespace {

// The tax is passed in, not worked out from the rate, so a test can give taxes already rounded per
// line. dTotal is the net goods amount without P&P, and the weight is that of the whole line, not
// of one item.
OrderLineSlot EditorLine(const char* sku, long qty, double price, double vat, double tax, double pnp = 0,
                         double pnpTax = 0, double weight = 0) {
    OrderLineSlot line;
    line.sSKU = line.sItemID = sku;
    line.sItemTitle = sku;
    line.nQty = qty;
    line.dPrice = price;
    line.dVAT = vat;
    line.dTax = tax;
    line.dPnP = pnp;
    line.dPnPTax = pnpTax;
    line.dTotal = qty * price;
    line.dWeight = weight;
    return line;
}

TEST(OrderLinesEditor, LinesAddTheirAmountsAndTheFirstBringsItsSymbol) {
    COrderLinesEditor order("");
    order.AddLine(EditorLine("A", 2, 10.0, 20, 4.0, 5.0, 1.0, 1.5), "$");
    // The order already has "$" from the first line, so this symbol is not taken.
    order.AddLine(EditorLine("B", 1, 3.0, 20, 0.6, 0, 0, 0.5), "#");
    EXPECT_EQ(order.m_sCurrency, "$");
    // 2 x 10.00 + 3.00 = 23.00. With 5.00 P&P the net total is 28.00, and goods tax 4.60 plus P&P
    // tax 1.00 brings the grand total to 33.60.
    EXPECT_DOUBLE_EQ(order.m_dSubTotal, 23.0);
    EXPECT_DOUBLE_EQ(order.m_dSubTotalTax, 4.6);
    EXPECT_DOUBLE_EQ(order.m_dTotalPnP, 5.0);
    EXPECT_DOUBLE_EQ(order.m_dTotalTax, 5.6);
    // 1.5 + 0.5: the first line's weight is not multiplied by its quantity of 2.
    EXPECT_DOUBLE_EQ(order.m_dWeight, 2.0);
    EXPECT_EQ(order.m_nTotalItems, 3);
    EXPECT_EQ(order.m_sGrandTotalText, "$33.60");
    EXPECT_EQ(order.m_sNetTotalText, "$28.00");
    EXPECT_TRUE(order.m_bPageChanged);
    // An added line keeps sequence 0, while a stored one has a number of its own, such as 41 in
    // the removal test.
    EXPECT_EQ(order.Line(1).nOrderLineSeq, 0);
}

TEST(OrderLinesEditor, LinesOfOneRateTakeTheirGoodsTaxFromTheSubtotal) {
    struct Case {
        const char* name;
        double secondRate;
        double secondTax;
        double goodsTax;
        const char* taxText;
    };
    // 0.33 at 20 per cent rounds to 0.07 a line; two lines are 0.66 whose tax is 0.132.
    const Case cases[] = {
        {"one rate", 20, 0.07, 0.132, "$0.13"},
        {"two rates", 5, 0.02, 0.09, "$0.09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrderLinesEditor order("$");
        order.AddLine(EditorLine("A", 1, 0.33, 20, 0.07), "$");
        // A single line is not yet a common rate.
        EXPECT_DOUBLE_EQ(order.m_dSubTotalTax, 0.07);
        order.AddLine(EditorLine("B", 1, 0.33, c.secondRate, c.secondTax), "$");
        // With one rate the tax is 0.66 at 20 per cent = 0.132, not the sum 0.14, and only the
        // text is rounded. Two rates have no common one, so the line taxes are added: 0.07 + 0.02.
        EXPECT_DOUBLE_EQ(order.m_dSubTotalTax, c.goodsTax);
        EXPECT_EQ(order.m_sTaxText, c.taxText);
    }
}

TEST(OrderLinesEditor, EditingOnlyWordsOrRateChangesNoTotal) {
    COrderLinesEditor order("$");
    order.AddLine(EditorLine("A", 2, 10.0, 20, 4.0), "$");
    // A marker text that any new working out of the totals would overwrite.
    order.m_sGrandTotalText = "as shown";
    OrderLineSlot edited = order.Line(0);
    edited.sItemTitle = "Renamed";
    edited.dVAT = 5;
    order.EditLine(0, edited);
    EXPECT_EQ(order.m_sGrandTotalText, "as shown");
    EXPECT_EQ(order.Line(0).sItemTitle, "Renamed");

    edited.nQty = 5;
    order.EditLine(0, edited);
    // The edited line still carries dTotal 20.00 from two items, so 50.00 shows that quantity and
    // price were worked out again instead of that field being taken as given.
    EXPECT_DOUBLE_EQ(order.m_dSubTotal, 50.0);
    EXPECT_EQ(order.m_nTotalItems, 5);
}

TEST(OrderLinesEditor, RemovedLinesLeaveTheTotalsAndAreMarkedForTheSave) {
    COrderLinesEditor order("$");
    OrderLineSlot stored = EditorLine("S", 3, 2.0, 20, 1.2);
    // Pushed straight into the list like a line already in the database, so the totals it brings
    // have to be set by hand below.
    order.m_Lines.push_back(stored);
    order.m_Lines.back().nOrderLineSeq = 41;
    order.m_dSubTotal = 6.0;
    order.m_dSubTotalTax = 1.2;
    order.m_nTotalItems = 3;
    order.AddLine(EditorLine("N", 1, 4.0, 20, 0.8), "$");
    // Removed lines stay in the list, so the indexes do not move and the count remains 2.
    order.RemoveLine(1);
    order.RemoveLine(0);
    // The negated number still tells which stored row the line was; a line added and then removed
    // has no such number and gets the constant instead.
    EXPECT_EQ(order.Line(0).nOrderLineSeq, -41);
    EXPECT_EQ(order.Line(1).nOrderLineSeq, COrderLinesEditor::kAddedThenRemoved);
    EXPECT_EQ(order.GetLineCount(), 2);
    EXPECT_DOUBLE_EQ(order.m_dSubTotal, 0.0);
    // Adding and subtracting fractions such as 1.2 and 0.8 can leave a tiny remainder, so an exact
    // zero is not asked for.
    EXPECT_NEAR(order.m_dSubTotalTax, 0.0, 1e-9);
    EXPECT_EQ(order.m_nTotalItems, 0);
}

TEST(OrderLinesEditor, ChangedInsuranceAndPnPKeepTheirTaxRate) {
    struct Case {
        const char* name;
        double pnp, pnpTax, goodsTax, subtotal;
        const char* typed;
        double newTax;
    };
    // The old rate comes from the amounts: 2 on 10 is 20 per cent, so 15.00 brings 3.00. From a
    // P&P of 0.00 there is no such rate, so the goods' 20 on 100 is used and 5.00 brings 1.00.
    const Case cases[] = {
        {"P&P 10.00 to 15.00 keeps its rate", 10, 2, 0, 50, "$15.00", 3.0},
        {"P&P from 0.00 takes the goods ratio", 0, 0, 20, 100, "$5.00", 1.0},
        {"P&P 0.00 with no goods tax stays untaxed", 0, 0, 0, 100, "$5.00", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrderLinesEditor order("$");
        order.m_dTotalPnP = c.pnp;
        order.m_dTotalPnPTax = c.pnpTax;
        order.m_dSubTotalTax = c.goodsTax;
        order.m_dSubTotal = c.subtotal;
        order.m_dNetTotal = c.subtotal + c.pnp;
        // The texts must match the amounts before one is typed over, so that the typed text is the
        // only difference ApplyAmountEdits finds.
        order.RefreshTotalTexts();
        order.m_sPnPText = c.typed;
        EXPECT_TRUE(order.ApplyAmountEdits());
        EXPECT_DOUBLE_EQ(order.m_dTotalPnPTax, c.newTax);
        EXPECT_DOUBLE_EQ(order.m_dTotalTax, c.goodsTax + c.newTax);
        // The edit has been taken in, so a second call finds nothing changed.
        EXPECT_FALSE(order.ApplyAmountEdits());
    }
    COrderLinesEditor insured("$");
    insured.m_dInsurance = 4;
    insured.m_dInsuranceTax = 0.8;
    insured.RefreshTotalTexts();
    insured.m_sInsuranceText = "$6.00";
    EXPECT_TRUE(insured.ApplyAmountEdits());
    // 0.8 on 4 is 20 per cent, so 6.00 brings 1.20 and the grand total is 7.20.
    EXPECT_DOUBLE_EQ(insured.m_dInsuranceTax, 1.2);
    EXPECT_EQ(insured.m_sGrandTotalText, "$7.20");
}

TEST(OrderLinesEditor, BulkAddStopsAtTwoHundredLinesAndCountsWhatItLeftOut) {
    COrderLinesEditor order("$");
    // Filled directly to one line short of the limit.
    for (int i = 0; i < 199; ++i)
        order.m_Lines.push_back(EditorLine("OLD", 1, 1.0, 20, 0.2));
    std::vector<OrderLineSlot> rows(10, EditorLine("NEW", 1, 1.0, 20, 0.2));
    // The result is the number of rows left out: one of the ten fits.
    EXPECT_EQ(order.BulkAdd(rows), 9);
    EXPECT_EQ(order.GetLineCount(), 200);
    EXPECT_FALSE(order.CanAddLines());
    EXPECT_EQ(order.BulkAdd(rows), 10);
}

TEST(OrderLinesEditor, ANewSymbolReplacesTheOldOneOrGoesInFrontKeepingEveryDigit) {
    const struct {
        const char *symbol, *before, *after;
        bool taken;
    } cases[] = {
        {"$",
         "\xC2\xA3"
         "12.50",
         "$12.50", true},
        {"$", "12.50", "$12.50", true},
        {"\xE2\x82\xAC", "-1.50", "-\xE2\x82\xAC"
                                  "1.50",
         true},
        {"$",
         "-\xC2\xA3"
         "1.50",
         "-$1.50", true},
        {"US", "12.50", "12.50", false},
        {"", "12.50", "12.50", false},
    };
    // The symbol goes after a leading minus. "US" and the empty symbol are refused, which leaves
    // both texts as they were and the page unmarked.
    for (const auto& c : cases) {
        COrderLinesEditor order("");
        order.m_sOutstandingText = c.before;
        order.m_sGrandTotalText = c.before;
        EXPECT_EQ(order.ChangeCurrency(c.symbol), c.taken) << c.symbol;
        EXPECT_EQ(order.m_sOutstandingText, c.after) << c.symbol;
        EXPECT_EQ(order.m_sGrandTotalText, c.after) << c.symbol;
        EXPECT_EQ(order.m_bPageChanged, c.taken);
    }
    // A line's change works out what is still owed again, in the current symbol.
    COrderLinesEditor order("");
    order.m_sOutstandingText = "7.00";
    order.m_dTotalPaid = 0.2;
    order.ChangeCurrency("$");
    order.AddLine(EditorLine("A", 1, 1.0, 20, 0.2), "$");
    // 1.00 + 0.20 tax - 0.20 paid; the earlier 7.00 is dropped.
    EXPECT_EQ(order.m_sOutstandingText, "$1.00");
}

TEST(OrderLinesEditor, TheLineWindowsTextsBecomeTheLine) {
    COrderItemValues item("$");
    item.m_sItemCode = "IC";
    item.m_sProductCode = "O'Neil's";
    item.m_sItemDesc = "Mug";
    item.m_sItemQty = "2";
    item.m_sShipped = "1";
    item.m_sItemPrice = "$10.00";
    item.m_sVatRate = "20.00";
    item.m_sItemTax = "$4.00";
    item.m_sItemTotal = "$20.00";
    item.m_sItemPnP = "$5.00";
    item.m_sItemPnPTax = "$1.00";
    item.m_sItemWeight = "1.50KG";
    // Symbol and unit are stripped to give plain numbers, while the apostrophes in the product
    // code stay as typed.
    const OrderLineSlot line = LineFromItemValues(item);
    EXPECT_EQ(line.sSKU, "O'Neil's");
    EXPECT_EQ(line.nQty, 2);
    EXPECT_EQ(line.nShipped, 1);
    EXPECT_DOUBLE_EQ(line.dPrice, 10.0);
    EXPECT_DOUBLE_EQ(line.dTotal, 20.0);
    EXPECT_DOUBLE_EQ(line.dWeight, 1.5);

    // Built without a symbol, so the "$" in its texts can come only from the formatter passed
    // below.
    COrderItemValues back("");
    ItemValuesFromLine(line, CCurrencyFormatter("$"), back);
    EXPECT_EQ(back.m_sItemPrice, "$10.00");
    EXPECT_EQ(back.m_sVatRate, "20.00");
    EXPECT_EQ(back.m_sItemWeight, "1.50KG");
    EXPECT_EQ(back.m_sItemQty, "2");
}

} // namespace
