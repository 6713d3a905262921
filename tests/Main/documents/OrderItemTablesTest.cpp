/*
 * Checks the HTML tables that take the place of the ordered-items and packing-list keys, and the
 * cutter that breaks long text into pieces. The table tests fill an order record, hand it to a
 * table builder with a template text, and pass the resulting ValueText through
 * FinishOrderMacroText with HTML on. The expected text is put together from small row helpers and
 * compared character by character, so padding blanks and attribute order count. The cutter tests
 * first fix exact pieces for chosen widths, then check general rules on awkward input.
 */
#include "Main/documents/OrderItemTables.h"

#include "Main/documents/OrderMacroExpander.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens the table that the Total row closes with its end tag. The runs of blanks in the headings
// are part of the expected output, so reflowing these literals must not change them.
const char* const kHeader =
    "<b>Items ordered</b><br><table width=\"95%\" border=\"0\"><tr valignClass=10><td><b>Code               "
    "</b></td><td><b>Description                        </b></td><td><b><div align=\"right\">           "
    "Quantity</div></b></td><td><b><div align=\"right\">               Price</div></b></td><td><b><div "
    "align=\"right\">            Cost</div></b></td></tr>";

// Puts the cells in as given, without escaping, so callers pass the text as it should look after
// escaping. The long-title case relies on this to place a break tag inside the title cell.
std::string ItemRow(const char* code, const char* title, const char* qty, const char* price,
                    const char* cost) {
    // Starting from a std::string makes each + join text; two plain character pointers cannot be
    // added.
    return std::string("<tr valign=\"top\"><td>") + code + "</td><td>" + title +
           "</td><td><div align=\"right\">" + qty + "</div></td><td><div align=\"right\">" + price +
           "</div></td><td><div align=\"right\">" + cost + "</div></td></tr>";
}

// The three leading cells hold the same blank text that the first test passes to the builder. A
// test with another blank text has to spell out its own rows.
std::string Total(const char* label, const char* amount) {
    return std::string("<tr valign=\"top\"><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>") + label +
           "</td><td><div align=\"right\">" + amount + "</div></td></tr>";
}

// Sets the fields that differ from line to line. The order-wide amounts are left for the test
// loop, which writes them into each line.
ItemsOrderedLine Line(const char* id, const char* title, const char* sku, long qty, double price,
                      double total) {
    ItemsOrderedLine line;
    line.sItemID = id;
    line.sItemTitle = title;
    line.sSKU = sku;
    line.nQty = qty;
    line.dPrice = price;
    line.dTotal = total;
    return line;
}

struct OrderedCase {
    const char* name;
    const char* templateText;
    std::vector<ItemsOrderedLine> lines;
    // Order-wide amounts, copied into each line of the case before the table is built.
    double pnp, insurance;
    std::string expected;
};

TEST(OrderItemTablesTest, ItemsOrderedTableRowsAndTotals) {
    // The grand total row is the same for all cases because the loop fixes the amount at 9. It
    // also closes the table.
    const std::string total =
        "<tr valign=\"top\"><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td><b>Total</b></td>"
        "<td><div align=\"right\"><b>$9.00</b></div></td></tr></table>";
    const std::string title100(100, 'x');
    const std::vector<OrderedCase> cases{
        {"no shipping: no shipping row; the item id is the code",
         "[%ITEMS_ORDERED%]",
         {Line("I1", "Mug", "K1", 2, 2.5, 5)},
         0,
         0,
         kHeader + ItemRow("I1", "Mug", "2", "$2.50", "$5.00") + Total("Total Sales", "$5.00") +
             Total("SubTotal", "$5.00") + Total("Tax", "$1.00") + total},
        {"insurance alone gives the shipping row; form 3 shows SKU / id",
         "[%ITEMS_ORDERED3%] and [%ITEMS_ORDERED%]",
         {Line("I1", "Mug", "K1", 2, 2.5, 5)},
         0,
         1.5,
         kHeader + ItemRow("K1 / I1", "Mug", "2", "$2.50", "$5.00") + Total("Total Sales", "$5.00") +
             Total("Shipping/Handling", "$1.50") + Total("SubTotal", "$6.50") + Total("Tax", "$1.00") +
             total},
        {"quantity 0 hides quantity and price; price 0 and total 0 give empty cells; form 2 the SKU",
         "[%ITEMS_ORDERED2%]",
         {Line("I1", "Gift", "K1", 0, 3, 3), Line("I2", "Free", "K2", 4, 0, 0)},
         0,
         0,
         kHeader + ItemRow("K1", "Gift", "", "", "$3.00") + ItemRow("K2", "Free", "4", "", "") +
             Total("Total Sales", "$3.00") + Total("SubTotal", "$3.00") + Total("Tax", "$1.00") + total},
        {"a line without id, title and SKU shows no quantity",
         "[%ITEMS_ORDERED%]",
         {Line("", "", "", 1, 3, 3)},
         0,
         0,
         kHeader + ItemRow("", "", "", "", "$3.00") + Total("Total Sales", "$3.00") +
             Total("SubTotal", "$3.00") + Total("Tax", "$1.00") + total},
        {"a title of 100 characters without blanks goes on at 78",
         "[%ITEMS_ORDERED%]",
         {Line("I1", title100.c_str(), "K1", 1, 1, 1)},
         0,
         0,
         kHeader +
             ItemRow("I1", (std::string(78, 'x') + "<br>" + std::string(22, 'x')).c_str(), "1", "$1.00",
                     "$1.00") +
             Total("Total Sales", "$1.00") + Total("SubTotal", "$1.00") + Total("Tax", "$1.00") + total},
    };
    OrderSubstRecord record;
    // The record names the currency by its code while the expected amounts carry the dollar sign.
    record.Currency = "USD";
    for (const OrderedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is const, so the order-wide amounts go into a copy of its lines.
        std::vector<ItemsOrderedLine> lines = c.lines;
        for (ItemsOrderedLine& line : lines) {
            line.dTotalPnP = c.pnp;
            line.dInsurance = c.insurance;
            // The Tax row joins both taxes: 0.75 + 0.25 gives the $1.00 in each expected table.
            line.dSubTotalTax = 0.75;
            line.dTotalPnPTax = 0.25;
            // Differs on purpose from the sum of the other rows: the first case comes to 5.00 +
            // 1.00 = 6.00, yet its Total row shows $9.00. The total must therefore come from this
            // field and not be added up again.
            line.dGrandTotal = 9;
        }
        // The key in the template picks what the code column shows. The insurance case holds both
        // form 3 and the plain key, and form 3 wins with "K1 / I1".
        const ValueText table = BuildItemsOrderedTable(ValueText(c.templateText), record, "&nbsp;", lines);
        EXPECT_EQ(FinishOrderMacroText(table, true).GetString(), c.expected);
    }
}

// With no line to take amounts from, the totals are $0.00 and still printed, unlike a zero price
// in an item row, which leaves its cell empty. No shipping row appears.
TEST(OrderItemTablesTest, AnOrderWithoutLinesStillHasItsTotals) {
    OrderSubstRecord record;
    record.Currency = "USD";
    // A dash as the blank text shows that the filler cells come from this argument and are not
    // fixed in the builder.
    const ValueText table = BuildItemsOrderedTable(ValueText("[%ITEMS_ORDERED%]"), record, "-", {});
    const std::string blank = "<tr valign=\"top\"><td>-</td><td>-</td><td>-</td><td>";
    EXPECT_EQ(FinishOrderMacroText(table, true).GetString(),
              kHeader + blank + "Total Sales</td><td><div align=\"right\">$0.00</div></td></tr>" + blank +
                  "SubTotal</td><td><div align=\"right\">$0.00</div></td></tr>" + blank +
                  "Tax</td><td><div align=\"right\">$0.00</div></td></tr>" + blank +
                  "<b>Total</b></td><td><div align=\"right\"><b>$0.00</b></div></td></tr></table>");
}

TEST(OrderItemTablesTest, PackingTableCellsAreEscapedDataAndQuantityZeroIsEmpty) {
    OrderSubstRecord record;
    for (const char* title : {"Mug <b>", "Plate & \"cup\""})
        record.ItemTitles.Add(title);
    // The item arrays run in parallel: the entries at one index make one row, so each array needs
    // an entry for each title.
    record.ItemIDs.Add("I1");
    record.ItemIDs.Add("I2");
    record.ItemSKUs.Add("K'1");
    record.ItemSKUs.Add("K2");
    record.ItemQtys.Add("3");
    record.ItemQtys.Add("0");
    const ValueText table = BuildPackingTable(ValueText("[%ITEMS_PACKING_LIST3%]"), record, "&nbsp;");
    // The table ends with a row of three blank cells and has no totals. The quote in K'1 becomes
    // &#39;, and quantity "0" leaves its cell empty though the row stays.
    EXPECT_EQ(
        FinishOrderMacroText(table, true).GetString(),
        std::string("<table width=\"95%\" border=\"0\"><tr valignClass=10><td><b>Code               </b>"
                    "</td><td><b>Description                        </b></td><td><b><div align=\"right\">"
                    "           Quantity</div></b></td></tr>") +
            "<tr valign=\"top\"><td>K&#39;1 / I1</td><td>Mug &lt;b&gt;</td><td><div align=\"right\">3</div>"
            "</td></tr>" +
            "<tr valign=\"top\"><td>K2 / I2</td><td>Plate &amp; &quot;cup&quot;</td><td><div "
            "align=\"right\"></div></td></tr>" +
            "<tr valign=\"top\"><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr></table>");
    // The packing keys choose the code, not the items-ordered ones.
    const ValueText byId =
        BuildPackingTable(ValueText("[%ITEMS_ORDERED3%][%ITEMS_PACKING_LIST%]"), record, "");
    // Find gives -1 when the text is absent. Had the items-ordered form 3 been followed, the cell
    // would read "K&#39;1 / I1" and this search would fail.
    EXPECT_NE(FinishOrderMacroText(byId, true).Find("<td>I1</td>"), -1);
}

struct BreakCase {
    const char* line;
    int width;
    std::vector<std::string> pieces;
};

// At width 10 the first ten characters of "Flat 12 Long Road" end inside "Long", so the cut moves
// back to the blank, which is dropped. "Flat 12 Lo" is exactly ten long and stays whole. A word
// longer than the width is cut at the width, empty text gives no piece, and width 0 acts as 1.
TEST(OrderItemTablesTest, BreakAtWidthCutsAtWordsAndEnds) {
    const std::vector<BreakCase> cases{
        {"Flat 12 Long Road", 10, {"Flat 12", "Long Road"}},
        {"Flat 12 Lo", 10, {"Flat 12 Lo"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"", 10, {}},
        {"word", 0, {"w", "o", "r", "d"}},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.line);
        CStringArray pieces;
        BreakAtWidth(c.line, c.width, pieces);
        // Copied into a standard vector so that one comparison covers both the number of pieces
        // and their text.
        std::vector<std::string> got;
        for (int i = 0; i < pieces.GetSize(); ++i)
            got.push_back(pieces[i].GetString());
        EXPECT_EQ(got, c.pieces);
    }
}

TEST(OrderItemTablesTest, BreakAtWidthAlwaysEndsAndKeepsEveryCharacter) {
    // Narrow widths with blanks at the front made the cutter take nothing; each must still end,
    // lose nothing and never split a character.
    for (const char* line : {"  lead", " a b", " \xC3\xABx \xC3\xAB", "   ", "a  b  c"})
        for (int width : {-1, 1, 2, 3}) {
            SCOPED_TRACE(std::string(line) + " / " + std::to_string(width));
            CStringArray pieces;
            BreakAtWidth(line, width, pieces);
            CString joined;
            for (int i = 0; i < pieces.GetSize(); ++i) {
                joined += pieces[i];
                // The letter is two bytes in UTF-8, C3 then AB. A piece passes if it holds the
                // whole pair or no C3 at all, even at width 1.
                EXPECT_EQ(pieces[i].Find("\xC3\xAB") >= 0 || pieces[i].Find('\xC3') < 0, true);
            }
            CString expected = line;
            // Blanks at a cut may be dropped, so they are removed from both sides and the
            // comparison covers the other characters. For the line of blanks alone both sides
            // become empty.
            expected.Remove(' ');
            joined.Remove(' ');
            EXPECT_EQ(joined, expected);
        }
}

} // namespace
