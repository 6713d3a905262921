/*
 * Checks the functions that work out an order's item count, paid total, weight, product links and
 * postage from its rows in TOrder and TOrderLine. The fixture writes orders, lines and products
 * with SQL, a test calls the function, as a rule on order 1, and reads the result back with
 * further queries. Order 2 is a copy that must keep its values. Tests that write orders for each
 * table row delete the old ones first, because they reuse the same keys. Database errors surface
 * as message boxes, which ExpectNoReports turns into failures.
 */
#include "Common/Orders/OrderTotals.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/SqlDialect.h"
#include "Platform/Afx/CRuntime.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Filled by position: the first four values are given and the rest default to 0, which stands for
// no weight, no product link and no postage yet. {2, "CD2", "", 1} is thus a line that still has
// to be looked up.
struct Line {
    long lineSeq;
    const char* sku;
    const char* title;
    long qty;
    double weight = 0;
    long productSeq = 0;
    double pnp = 0;
    double pnpTax = 0;
};

struct Product {
    long id;
    const char* sku;
    const char* title;
    double weight;
};

// Postage and tax are held as text with two decimals, so that 3.33 can be compared exactly. The
// weight stays a double and is compared with a tolerance.
struct LineState {
    double weight;
    long productSeq;
    std::string pnp;
    std::string pnpTax;
    bool operator==(const LineState&) const = default;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& os, const LineState& s) {
    return os << "{" << s.weight << ", " << s.productSeq << ", " << s.pnp << ", " << s.pnpTax << "}";
}

// Orders on the site's real database. Orders 1 and 2 are written alike, so that a statement that
// reaches past its own order shows on order 2.
class OrderTotalsTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        // AddOrder writes nInvoiceSeq 1 and nDeliverySeq 2, which are the keys of these two rows.
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName) VALUES (1, 0, 0, 'Invoice')");
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName) VALUES (2, 1, 0, 'Delivery')");
    }

    void AddOrder(long orderSeq, const CString& extraColumns = CString(),
                  const CString& extraValues = CString()) {
        CString sql;
        // The old values are known so that a test can tell an untouched order: 7 items, weight 0,
        // grand total 25.50, 3.00 paid and an original total of 0.
        sql.Format("INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, nTotalItems, dWeight, "
                   "dGrandTotal, dTotalPaid, dOriginalGrandTotal, sPaymentDate, nPaymentStatus%s) VALUES "
                   "(%ld, 1, 2, 0, 7, 0, 25.5, 3, 0, '', 0%s)",
                   extraColumns.GetString(), orderSeq, extraValues.GetString());
        Exec(sql);
    }
    void AddLine(long orderSeq, const Line& line) {
        CString sql;
        // Weight and postage are written with two decimals, so a finer test value would be stored
        // rounded. SKU and title have their quotes doubled, which names such as Bob's Mug need.
        sql.Format(
            "INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sSKU, sItemTitle, nQty, dWeight, nProductSeq, "
            "dPnP, dPnPTax) VALUES (%ld, %ld, '%s', '%s', %ld, %.2f, %ld, %.2f, %.2f)",
            orderSeq, line.lineSeq, EscapeSqlQuotes(line.sku).GetString(),
            EscapeSqlQuotes(line.title).GetString(), line.qty, line.weight, line.productSeq, line.pnp,
            line.pnpTax);
        Exec(sql);
    }
    // The order with its lines, and the same again as order 2 with line keys 1000 higher.
    void AddOrders(const std::vector<Line>& lines) {
        AddOrder(1);
        AddOrder(2);
        for (const Line& line : lines) {
            AddLine(1, line);
            Line copy = line;
            copy.lineSeq += 1000;
            AddLine(2, copy);
        }
    }
    void AddProduct(const Product& p) {
        CString sql;
        // SKU and weight go into TProductMain and the title into TProductMinor, tied by nID. A
        // weight looked up by title therefore needs both tables.
        sql.Format("INSERT INTO TProductMain (nID, sSKU, dWeight, nState) VALUES (%ld, '%s', %.2f, 0)", p.id,
                   EscapeSqlQuotes(p.sku).GetString(), p.weight);
        Exec(sql);
        sql.Format("INSERT INTO TProductMinor (nID, sTitle, nSellingPlatform) VALUES (%ld, '%s', 0)", p.id,
                   EscapeSqlQuotes(p.title).GetString());
        Exec(sql);
    }
    CString OrderValue(const char* column, long orderSeq = 1) {
        CString sql;
        sql.Format("SELECT %s FROM TOrder WHERE nOrderSeq = %ld", column, orderSeq);
        return Value(sql);
    }
    double OrderNumber(const char* column, long orderSeq = 1) {
        return AfxAtof(OrderValue(column, orderSeq));
    }
    // Finds the line by its key alone, which works because AddOrders keeps the line keys of the
    // two orders apart. It runs one query per column, since Value returns a single value.
    LineState LineOf(long lineSeq) {
        CString sql;
        sql.Format("SELECT dWeight FROM TOrderLine WHERE nOrderLineSeq = %ld", lineSeq);
        LineState state;
        state.weight = AfxAtof(Value(sql));
        sql.Format("SELECT nProductSeq FROM TOrderLine WHERE nOrderLineSeq = %ld", lineSeq);
        state.productSeq = AfxAtol(Value(sql));
        sql.Format("SELECT dPnP FROM TOrderLine WHERE nOrderLineSeq = %ld", lineSeq);
        state.pnp = Format2(AfxAtof(Value(sql)));
        sql.Format("SELECT dPnPTax FROM TOrderLine WHERE nOrderLineSeq = %ld", lineSeq);
        state.pnpTax = Format2(AfxAtof(Value(sql)));
        return state;
    }
    static std::string Format2(double value) {
        CString text;
        text.Format("%.2f", value);
        return text.GetString();
    }
    std::vector<LineState> LinesOf(const std::vector<long>& lineSeqs) {
        std::vector<LineState> states;
        for (long seq : lineSeqs)
            states.push_back(LineOf(seq));
        return states;
    }
    // Makes a failure of each message box shown so far and prints its text. The test goes on after
    // it, so several boxes are all listed.
    void ExpectNoReports() {
        for (const vqtest::ShownMessageBox& box : boxes.Shown())
            ADD_FAILURE() << box.caption << ": " << box.text;
    }
};

// ---- item count and paid totals ------------------------------------------------------------------

TEST_F(OrderTotalsTest, ItemCountIsTheSumOfQuantitiesUnlessThatIsZero) {
    struct Case {
        const char* name;
        std::vector<long> quantities;
        long expected;
    };
    // The old count of 7 stays unless the sum is above 0. Quantities 2 and -2 cancel to 0, and a
    // lone -3 is not stored either, so the rule is wider than the zero in the test's name.
    const std::vector<Case> cases = {
        {"two lines", {2, 3}, 5},
        {"one line", {1}, 1},
        {"no lines keeps the old count", {}, 7},
        {"quantities summing to 0 keep it", {0, 0}, 7},
        {"a return line cancelling another keeps it", {2, -2}, 7},
        {"a negative sum keeps it", {-3}, 7},
    };
    for (const Case& c : cases) {
        Exec("DELETE FROM TOrder");
        Exec("DELETE FROM TOrderLine");
        std::vector<Line> lines;
        long seq = 1;
        for (long qty : c.quantities)
            lines.push_back({seq++, "S", "T", qty});
        AddOrders(lines);
        UpdateOrderItemCount(Db(), 1);
        EXPECT_EQ(AfxAtol(OrderValue("nTotalItems")), c.expected) << c.name;
        // Order 2 has the same quantities, so a statement without its WHERE would replace this 7
        // in the rows with a sum above 0.
        EXPECT_EQ(AfxAtol(OrderValue("nTotalItems", 2)), 7) << c.name << ": order 2 untouched";
    }
    ExpectNoReports();
}

// A missing payment date, empty or NULL, sets the paid amount to 0 even with status 10. With a
// date, statuses 10 and 1 set it to the grand total, while 9 and 6 leave the old 3.00.
TEST_F(OrderTotalsTest, TotalPaidFollowsThePaymentDateAndStatus) {
    struct Case {
        const char* name;
        const char* paymentDate; // nullptr: NULL
        long status;
        double expectedPaid;
    };
    // Grand total 25.50, old total paid 3.00.
    const std::vector<Case> cases = {
        {"paid", "2009/03/31 14:05", 10, 25.5},
        {"received counts as paid", "2009/03/31 14:05", 1, 25.5},
        {"partly paid keeps its amount", "2009/03/31 14:05", 9, 3},
        {"pending with a date keeps its amount", "2009/03/31 14:05", 6, 3},
        {"no payment date", "", 10, 0},
        {"payment date NULL", nullptr, 10, 0},
    };
    for (const Case& c : cases) {
        Exec("DELETE FROM TOrder");
        Exec("DELETE FROM TOrderLine");
        AddOrders({{1, "A", "a", 2}, {2, "B", "b", 4}});
        CString sql;
        // NULL must stand in the SQL without quotes, so it gets a statement of its own. Neither
        // statement has a WHERE: order 2 receives the same date and status and would change as
        // well if the function reached past order 1.
        if (c.paymentDate)
            sql.Format("UPDATE TOrder SET sPaymentDate = '%s', nPaymentStatus = %ld", c.paymentDate,
                       c.status);
        else
            sql.Format("UPDATE TOrder SET sPaymentDate = NULL, nPaymentStatus = %ld", c.status);
        Exec(sql);
        UpdateOrderTotalPaid(Db(), 1);
        EXPECT_DOUBLE_EQ(OrderNumber("dTotalPaid"), c.expectedPaid) << c.name;
        // UpdateOrderTotalPaid also copies the grand total into dOriginalGrandTotal and renews the
        // item count, here 2 + 4 = 6. Both happen in each of these rows, whatever the date and
        // status.
        EXPECT_DOUBLE_EQ(OrderNumber("dOriginalGrandTotal"), 25.5) << c.name;
        EXPECT_EQ(AfxAtol(OrderValue("nTotalItems")), 6) << c.name;
        EXPECT_DOUBLE_EQ(OrderNumber("dTotalPaid", 2), 3) << c.name << ": order 2 untouched";
        EXPECT_DOUBLE_EQ(OrderNumber("dOriginalGrandTotal", 2), 0) << c.name;
        EXPECT_EQ(AfxAtol(OrderValue("nTotalItems", 2)), 7) << c.name;
    }
    ExpectNoReports();
}

// ---- weight -----------------------------------------------------------------------------------------

TEST_F(OrderTotalsTest, WeightFromTheProducts) {
    AddProduct({12, "AB1", "Blue Mug", 0.4});
    AddProduct({13, "CD2", "Bob's Mug", 0.25});
    AddProduct({14, "O'Neil-1", "Quote SKU", 1.5});
    AddProduct({15, "", "Jim's Tea", 0.3});
    AddOrders({
        {1, "AB1", "whatever the title", 3}, // by SKU: 3 x 0.4
        {2, "", "Bob's Mug", 2},             // by title, its apostrophe doubled: 2 x 0.25
        {3, "O'Neil-1", "", 1},              // an SKU holding a quote
        {4, "XX9", "Blue Mug", 2},           // an SKU that matches nothing: no fallback to the title
        {5, "AB1", "", 1, 0.7},              // has its weight already
        {6, "", "Jim's Tea", 10},            // a title whose product has no SKU
    });
    // The order's weight is 0, so the lines are walked even without force. A line with a weight
    // keeps it; the others get the product's weight times the quantity.
    double weight = RecalculateOrderWeight(Db(), 1, false);
    // The returned sum may carry binary rounding from the additions, hence the small tolerance
    // around 6.9.
    EXPECT_NEAR(weight, 1.2 + 0.5 + 1.5 + 0 + 0.7 + 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(OrderNumber("dWeight"), 6.9);
    const std::vector<double> expected = {1.2, 0.5, 1.5, 0, 0.7, 3.0};
    // The line keys run from 1 in the order of the table, so index i belongs to line i + 1. Each
    // line stores the weight of its whole quantity, 1.2 for three mugs of 0.4.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(LineOf(static_cast<long>(i) + 1).weight, expected[i]) << "line " << i + 1;
    EXPECT_DOUBLE_EQ(OrderNumber("dWeight", 2), 0) << "order 2 untouched";
    EXPECT_DOUBLE_EQ(LineOf(1001).weight, 0);
    ExpectNoReports();
}

TEST_F(OrderTotalsTest, WeightWithAndWithoutForce) {
    AddProduct({12, "AB1", "Blue Mug", 0.4});
    AddOrders({{1, "AB1", "", 3, 2.0}, {2, "ZZ", "", 1, 0.5}});
    // Sets both orders, so that order 2 can show later that a forced run on order 1 left it at
    // 2.5.
    Exec("UPDATE TOrder SET dWeight = 2.5");

    // An order that has a weight keeps it, and nothing is written.
    EXPECT_DOUBLE_EQ(RecalculateOrderWeight(Db(), 1, false), 2.5);
    EXPECT_DOUBLE_EQ(LineOf(1).weight, 2.0);
    EXPECT_DOUBLE_EQ(LineOf(2).weight, 0.5);
    EXPECT_DOUBLE_EQ(OrderNumber("dWeight"), 2.5);

    // With force every line is looked up again, also those that had a weight; a line whose product
    // is not found gets 0.
    EXPECT_NEAR(RecalculateOrderWeight(Db(), 1, true), 1.2, 1e-9);
    EXPECT_DOUBLE_EQ(LineOf(1).weight, 1.2);
    EXPECT_DOUBLE_EQ(LineOf(2).weight, 0);
    EXPECT_DOUBLE_EQ(OrderNumber("dWeight"), 1.2);
    EXPECT_DOUBLE_EQ(OrderNumber("dWeight", 2), 2.5);

    // Nothing found and no force: the order's weight stays 0 and is not written.
    Exec("UPDATE TOrder SET dWeight = 0 WHERE nOrderSeq = 2");
    // Takes away what a lookup could find. Together with line weights of 0 this makes the unforced
    // run on order 2 walk its lines and still end at 0.
    Exec("DELETE FROM TProductMain");
    Exec("UPDATE TOrderLine SET dWeight = 0");
    EXPECT_DOUBLE_EQ(RecalculateOrderWeight(Db(), 2, false), 0);
    EXPECT_DOUBLE_EQ(OrderNumber("dWeight", 2), 0);
    ExpectNoReports();
}

TEST_F(OrderTotalsTest, SkusAndTitlesCannotChangeTheLookup) {
    AddProduct({12, "AB1", "Blue Mug", 0.4});
    AddProduct({13, "CD2", "Red Mug", 0.6});
    // Spliced in as they stand, each of these would match a product.
    AddOrders({
        {1, "x' OR sSKU <> '", "", 1},
        {2, "", "x' OR sTitle <> '", 1},
        {3, "x' OR '1'='1", "", 1},
    });
    // The texts hold quotes and must each reach the query as one literal with the quotes doubled.
    // Then they equal no SKU or title, and each line counts as having no product.
    EXPECT_DOUBLE_EQ(RecalculateOrderWeight(Db(), 1, false), 0);
    // The returned list has a comma in front of each entry, the first included. An entry of -1 is
    // a line that was looked up without finding a product, and the same -1 is stored in
    // nProductSeq.
    EXPECT_STREQ(LinkOrderLinesToProducts(Db(), 1, false), ",-1,-1,-1");
    for (long seq : {1L, 2L, 3L}) {
        EXPECT_DOUBLE_EQ(LineOf(seq).weight, 0) << seq;
        EXPECT_EQ(LineOf(seq).productSeq, -1) << seq;
    }
    ExpectNoReports();
}

// ---- product links ----------------------------------------------------------------------------------

TEST_F(OrderTotalsTest, ProductLinks) {
    AddProduct({12, "AB1", "Blue Mug", 0.4});
    AddProduct({13, "O'Neil-1", "Bob's Mug", 0.25});
    AddProduct({14, "", "Jim's Tea", 0.3});
    struct Case {
        const char* name;
        std::vector<Line> lines;
        bool force;
        const char* expectedList;
        std::vector<long> expectedLinks;
    };
    const std::vector<Case> cases = {
        {"linked line kept, unknown product marked -1",
         {{1, "ZZ", "", 1, 0, 12}, {2, "NOPE", "Nothing", 1}},
         false,
         ",12,-1",
         {12, -1}},
        {"by SKU, SKU with a quote, by title with an apostrophe",
         {{1, "AB1", "", 1}, {2, "O'Neil-1", "", 1}, {3, "", "Jim's Tea", 1}},
         false,
         ",12,13,14",
         {12, 13, 14}},
        {"the SKU decides when there is one", {{1, "ZZ", "Blue Mug", 1}}, false, ",-1", {-1}},
        {"force looks linked lines up again",
         {{1, "AB1", "", 1, 0, 99}, {2, "ZZ", "", 1, 0, 13}},
         true,
         ",12,-1",
         {12, -1}},
        {"a line marked -1 is looked up again", {{1, "AB1", "", 1, 0, -1}}, false, ",12", {12}},
        {"no lines", {}, false, "", {}},
    };
    for (const Case& c : cases) {
        Exec("DELETE FROM TOrder");
        Exec("DELETE FROM TOrderLine");
        AddOrders(c.lines);
        EXPECT_STREQ(LinkOrderLinesToProducts(Db(), 1, c.force), c.expectedList) << c.name;
        for (size_t i = 0; i < c.expectedLinks.size(); ++i) {
            // expectedLinks runs parallel to lines, so a new row needs one link for each of its
            // lines.
            EXPECT_EQ(LineOf(c.lines[i].lineSeq).productSeq, c.expectedLinks[i]) << c.name << ", line " << i;
            // The copy started with the same link as the line of order 1, so it must still hold
            // the value from the table and not the new one.
            EXPECT_EQ(LineOf(c.lines[i].lineSeq + 1000).productSeq, c.lines[i].productSeq)
                << c.name << ": order 2 untouched";
        }
    }
    ExpectNoReports();
}

// ---- postage spread -----------------------------------------------------------------------------------

TEST_F(OrderTotalsTest, PostageSpreadOverTheLines) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> lines; // P&P and tax before
        double orderPnP;
        double orderTax;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // If the lines hold no postage, the amount is divided by their number: 10.00 / 3 = 3.33 for
    // two lines, and the last takes 10.00 - 6.66 = 3.34. Otherwise a line's share is rounded
    // first: 1.00 of 3.00 is 0.33, times 10.00 is 3.30, and the last takes 3.40. Taking the rest
    // on the last line makes the sum match the order to the cent.
    const std::vector<Case> cases = {
        {"equal shares, the last takes the rest",
         {{0, 0}, {0, 0}, {0, 0}},
         10.00,
         1.00,
         {{"3.33", "0.33"}, {"3.33", "0.33"}, {"3.34", "0.34"}}},
        {"one line takes everything", {{0, 0}}, 4.95, 0.99, {{"4.95", "0.99"}}},
        {"in proportion to what the lines hold",
         {{1.00, 0.20}, {3.00, 0.60}},
         8.00,
         1.60,
         {{"2.00", "0.40"}, {"6.00", "1.20"}}},
        {"the share is rounded before it is multiplied",
         {{1.00, 0}, {1.00, 0}, {1.00, 0}},
         10.00,
         0,
         {{"3.30", "0.00"}, {"3.30", "0.00"}, {"3.40", "0.00"}}},
        {"lines without tax: the last line takes the order's tax",
         {{2.00, 0}, {2.00, 0}},
         6.00,
         1.20,
         {{"3.00", "0.00"}, {"3.00", "1.20"}}},
        {"P&P already adds up: nothing changes, even when the tax does not",
         {{4.00, 0.10}, {6.00, 0.10}},
         10.00,
         2.00,
         {{"4.00", "0.10"}, {"6.00", "0.10"}}},
        {"spread already made: nothing changes",
         {{3.33, 0.33}, {3.33, 0.33}, {3.34, 0.34}},
         10.00,
         1.00,
         {{"3.33", "0.33"}, {"3.33", "0.33"}, {"3.34", "0.34"}}},
        {"no postage at all", {{1.00, 0}, {2.00, 0}}, 0, 0, {{"0.00", "0.00"}, {"0.00", "0.00"}}},
    };
    for (const Case& c : cases) {
        Exec("DELETE FROM TOrder");
        Exec("DELETE FROM TOrderLine");
        std::vector<Line> lines;
        std::vector<long> seqs, otherSeqs;
        long seq = 1;
        for (const auto& [pnp, tax] : c.lines) {
            // The two zeros are weight and product link, which have to be given to reach the
            // postage fields behind them. The table's amounts thus become what the line holds
            // before the spread.
            lines.push_back({seq, "S", "T", 1, 0, 0, pnp, tax});
            seqs.push_back(seq);
            otherSeqs.push_back(seq + 1000);
            ++seq;
        }
        AddOrders(lines);
        // A spread already made must stay as it is. The 3.33 of a first run would have the rounded
        // share 0.33 and turn into 3.30, so the check that the lines already add up to the order's
        // P&P keeps repeated calls from moving cents. That check looks at P&P alone, not at the
        // tax.
        DistributeOrderPnP(Db(), 1, c.orderPnP, c.orderTax);
        std::vector<LineState> states = LinesOf(seqs);
        // Ends the test on a mismatch, because the loop below uses the same index for both
        // vectors.
        ASSERT_EQ(states.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < states.size(); ++i) {
            EXPECT_EQ(states[i].pnp, c.expected[i].first) << c.name << ", line " << i + 1;
            EXPECT_EQ(states[i].pnpTax, c.expected[i].second) << c.name << ", line " << i + 1;
        }
        std::vector<LineState> others = LinesOf(otherSeqs);
        for (size_t i = 0; i < others.size(); ++i) {
            // Order 2 had the same postage before the call, so it is compared with the table's
            // starting values in their two-decimal form.
            EXPECT_EQ(others[i].pnp, Format2(c.lines[i].first)) << c.name << ": order 2 untouched";
            EXPECT_EQ(others[i].pnpTax, Format2(c.lines[i].second)) << c.name << ": order 2 untouched";
        }
    }
    ExpectNoReports();
}

// An order without lines has no last line to take the rest and no count to divide by. The call
// must pass over it without an error and without adding a line.
TEST_F(OrderTotalsTest, PostageSpreadOverNoLinesChangesNothing) {
    AddOrder(1);
    DistributeOrderPnP(Db(), 1, 10.00, 1.00);
    EXPECT_STREQ(Value("SELECT COUNT(*) FROM TOrderLine"), "0");
    ExpectNoReports();
}

// ---- helpers and failures ---------------------------------------------------------------------------

TEST_F(OrderTotalsTest, QueryDoubleValueAndRounding) {
    AddOrder(1);
    AddOrder(2);
    // Puts a number into a text column and sets the date to NULL, so that the cases below can ask
    // for fields that are not doubles.
    Exec("UPDATE TOrder SET dWeight = 2.75, sPaymentDate = NULL, sPaymentMethod = '7.5', nPaymentStatus = 10 "
         "WHERE nOrderSeq = 1");
    Exec("UPDATE TOrder SET dWeight = NULL WHERE nOrderSeq = 2");
    // Only a field of a double column gives its value.
    struct Case {
        const char* sql;
        double expected;
    };
    // The value is the first field of the first row, so the second query gives the grand total
    // 25.5 and not the weight. No row, a NULL, an integer column holding 10 and the text 7.5 all
    // give 0, and none of them counts as an error to report.
    const std::vector<Case> cases = {
        {"SELECT dWeight FROM TOrder WHERE nOrderSeq = 1", 2.75},
        {"SELECT dGrandTotal, dWeight FROM TOrder WHERE nOrderSeq = 1", 25.5},
        {"SELECT dWeight FROM TOrder WHERE nOrderSeq = 99", 0},
        {"SELECT dWeight FROM TOrder WHERE nOrderSeq = 2", 0},
        {"SELECT nPaymentStatus FROM TOrder WHERE nOrderSeq = 1", 0},
        {"SELECT sPaymentMethod FROM TOrder WHERE nOrderSeq = 1", 0},
        {"SELECT sPaymentDate FROM TOrder WHERE nOrderSeq = 1", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(QueryDoubleValue(Db(), c.sql), c.expected) << c.sql;
    ExpectNoReports();

    // Halves go away from zero on both sides: -1.235001 lies just past the half and becomes -1.24.
    const std::vector<std::pair<double, double>> rounding = {
        {10.0 / 3, 3.33}, {2.0 / 3, 0.67}, {-1.235001, -1.24}, {4.995001, 5.0}, {0.004, 0}};
    for (const auto& [value, expected] : rounding)
        EXPECT_DOUBLE_EQ(RoundTo2Decimals(value), expected) << value;
    // Stored amounts must be what their "%.2f" text reads back as, to the bit: binary ties
    // (1.005 is just below, 2.675 too), halves of a cent, huge and tiny values, signs.
    const double printed[] = {1.005, 2.675, 0.125, 0.375, -0.005, -2.345, 1e20, 123456789.995,
                              5e-324, -0.0, 0.015, 1.115, 99.995, 1e300};
    for (double value : printed) {
        // Printed with two decimals, 1e300 has 301 digits before the point, so the buffer must
        // hold 305 characters with the ending zero.
        char text[400];
        std::snprintf(text, sizeof text, "%.2f", value);
        const double expected = std::strtod(text, nullptr);
        const double got = RoundTo2Decimals(value);
        // Compared apart from the value, because -0.0 == 0.0 is true and EXPECT_EQ alone would
        // miss a lost sign.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << text;
        EXPECT_EQ(got, expected) << text;
    }
    // NaN is unequal to itself, so it needs isnan instead of a row in the table above.
    EXPECT_TRUE(std::isnan(RoundTo2Decimals(std::nan(""))));
}

TEST_F(OrderTotalsTest, FailuresAreReportedAndGiveWhatWasReached) {
    // The 0 is the same as for a query without rows; only the message box tells a failed query
    // from an empty one.
    EXPECT_DOUBLE_EQ(QueryDoubleValue(Db(), "SELECT nothing FROM NoSuchTable"), 0);
    // Ends the test if no box was shown, since the next line reads the first one.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("WendleHelper Error"), std::string::npos) << boxes.Shown()[0].text;

    // Without the product table the lookup fails and is reported; the walk goes on and the weights
    // the lines had are summed.
    AddOrders({{1, "AB1", "", 1, 0.5}, {2, "CD2", "", 1}, {3, "EF3", "", 1, 0.25}});
    Exec("DROP TABLE TProductMain");
    EXPECT_DOUBLE_EQ(RecalculateOrderWeight(Db(), 1, false), 0.75);
    EXPECT_DOUBLE_EQ(OrderNumber("dWeight"), 0.75);
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

} // namespace
