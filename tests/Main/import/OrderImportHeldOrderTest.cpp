/*
 * Runs the same order data through two routes of COrderImport and compares what the database then
 * holds. The first test writes each case row by row with the later passes, then held, and compares
 * the order row, its lines and the product links added. The second writes held orders with their
 * lines checked during writing, then with RecalculateImportedLines called afterwards, and compares
 * the line amounts. Small importer subclasses fill the inherited slots and call the writers in
 * order, since a line needs its order's key first. Closing queries look for known figures, so two
 * routes that both did nothing would not pass.
 */
#include "Main/import/OrderImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/CRuntime.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Values are text, as they go into the line slots. A blank leaves its slot empty, so a blank
// weight or productSeq stands for an import that gave none, which is not the same as "0".
struct LineCase {
    const char* sku;
    const char* title;
    const char* qty;
    const char* weight;
    const char* productSeq;
};

struct OrderCase {
    const char* name;
    const char* orderWeight;
    const char* paymentDate;
    const char* paymentStatus;
    const char* courier;
    // Put in its slot only after the lines are written. In four cases it differs from the sum of
    // the line quantities (3 against 4, 2 against 3, 7 against no lines, 5 against 0), so a route
    // that stored the other figure would show up.
    const char* totalItems;
    std::vector<LineCase> lines;
};

// The same order from the same slots, written the way the importers always did (the row, the
// lines, the row again, then the weight, link and paid passes over what was stored) or held and
// written once.
class CTwoWayImport : public COrderImport {
public:
    // Both routes run with these same settings, so a difference between the stored rows can only
    // come from the route taken.
    explicit CTwoWayImport(CDBAccess* database)
        : COrderImport(false, "GBP", 0, 0, false, false, 20.0, 4, false, nullptr, nullptr, false, false,
                       false, CString(), "My Shop", false, database) {}
    // Does nothing: the tests read no file and drive the inherited writers through Write instead.
    bool Import(long&) override { return true; }

    // The order's key, -1 when it was not kept.
    long Write(const OrderCase& order, const CString& salesNum, bool held) {
        // Once this succeeds, each way out of the method goes through EndOrder exactly once, with
        // true to keep the order and false to give it up.
        if (!BeginOrder())
            return -1;
        // The test uses one importer for all its orders, so values left from the previous one must
        // go. The item count shows why: it is set only after the lines, and the first WriteOrder
        // would otherwise store the last order's count.
        for (int i = 0; i < kOrderSlots; ++i)
            m_arrOrder[i].Empty();
        m_arrOrder[kOrderSalesNum] = salesNum;
        m_arrOrder[kOrderOrderID] = salesNum;
        m_arrOrder[kOrderInvoiceSeq] = "1";
        m_arrOrder[kOrderDeliverySeq] = "2";
        m_arrOrder[kOrderOrderDate] = "2026/05/01 10:00";
        m_arrOrder[kOrderPaymentDate] = order.paymentDate;
        m_arrOrder[kOrderPaymentStatus] = order.paymentStatus;
        m_arrOrder[kOrderShippedStatus] = "0";
        m_arrOrder[kOrderInvoiceStatus] = "0";
        m_arrOrder[kOrderPackingListStatus] = "0";
        m_arrOrder[kOrderCourier] = order.courier;
        m_arrOrder[kOrderWeight] = order.orderWeight;
        m_arrOrder[kOrderSubTotal] = "10.00";
        m_arrOrder[kOrderGrandTotal] = "12.34";
        bool ignored = false;
        // Either call gives the order's key before any line is written, because each line carries
        // it in kLineOrderSeq. The routes differ in when the row's final figures are stored.
        const long orderSeq = held ? BeginOrderRow(ignored) : WriteOrder(ignored);
        // The comma runs EndOrder(false) first and then returns -1. An ignored order counts as a
        // failure here, as no case is meant to be skipped.
        if (orderSeq == -1 || ignored)
            return EndOrder(false), -1;
        for (const LineCase& line : order.lines) {
            for (int i = 0; i < kLineSlots; ++i)
                m_arrOrderLine[i].Empty();
            m_arrOrderLine[kLineOrderSeq].Format("%ld", orderSeq);
            m_arrOrderLine[kLineSKU] = line.sku;
            m_arrOrderLine[kLineItemTitle] = line.title;
            m_arrOrderLine[kLineQty] = line.qty;
            m_arrOrderLine[kLineWeight] = line.weight;
            m_arrOrderLine[kLineProductSeq] = line.productSeq;
            m_arrOrderLine[kLinePrice] = "5.00";
            if (WriteOrderLine() == -1)
                return EndOrder(false), -1;
        }
        // The figures an importer works out after its lines.
        m_arrOrder[kOrderTotalItems] = order.totalItems;
        m_arrOrder[kOrderTotalTax] = "2.34";
        if (held) {
            // Stands in for the second WriteOrder and the three passes of the other branch, so it
            // has to bring about all that they store.
            if (FinishOrderRow(orderSeq) == -1)
                return EndOrder(false), -1;
        } else {
            // Passing the key makes this a second write of the row begun above, now with the count
            // and tax set after the lines. It comes before the passes because they work on stored
            // rows.
            if (WriteOrder(ignored, orderSeq) == -1)
                return EndOrder(false), -1;
            UpdateOrderWeight(orderSeq);
            LinkLinesToProducts(orderSeq);
            UpdatePaidTotals(orderSeq);
        }
        // A key is returned only if the order could also be closed as kept.
        return EndOrder(true) ? orderSeq : -1;
    }
};

class OrderImportHeldOrderTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        // The default courier outlives a single test, so the earlier value is saved here and put
        // back in TearDown.
        previousCourier = GetImportDefaultCourier();
        SetImportDefaultCourier("Parcel Co");
        // Customers 1 and 2 are the ones that both importers name in their invoice and delivery
        // slots.
        Exec("insert into TCustomer (nCustSeq, sName, nType) values (1, 'Ann Buyer', 0)");
        Exec("insert into TCustomer (nCustSeq, sName, nType) values (2, 'Ann Buyer', 1)");
        // Two products share SKU A: the first stored is the one a look-up by SKU finds.
        Product(11, "A", "Alpha", 0.25);
        // The weight of 9 gives a wrong match away: two of SKU A must weigh 2 x 0.25 = 0.5, while
        // this product would make it 18.
        Product(14, "A", "Alpha again", 9);
        // Found by its SKU but without a weight. One case also links a line of SKU A to this
        // product, to tell a weight taken through the link (0) from one taken through the SKU
        // (0.25).
        Product(12, "B", "Beta", 0);
        // With no SKU of its own, this product can be matched only by its title.
        Product(13, "", "Titled", 1.5);
    }
    void TearDown() override {
        SetImportDefaultCourier(previousCourier);
        SiteDatabaseTest::TearDown();
    }
    // A product is spread over two tables under one id: SKU and weight in TProductMain, title in
    // TProductMinor.
    void Product(long id, const char* sku, const char* title, double weight) {
        CString sql;
        sql.Format("insert into TProductMain (nID, sSKU, dWeight) values (%ld, '%s', %.2f)", id, sku, weight);
        Exec(sql);
        sql.Format("insert into TProductMinor (nID, sTitle) values (%ld, '%s')", id, title);
        Exec(sql);
    }
    std::vector<std::string> Columns(const char* table) {
        std::vector<CStringArray> rows;
        EXPECT_TRUE(Db().QueryRowsBound(CString("PRAGMA table_info(") + table + ")", {}, rows));
        std::vector<std::string> names;
        for (const CStringArray& row : rows)
            names.push_back(row[1].GetString());
        return names;
    }
    // The rows as column name to text, without the columns that differ between the two orders
    // by their nature (keys, sales number, the minute of the import).
    std::vector<std::map<std::string, std::string>> Rows(const char* table, const char* order,
                                                         long orderSeq) {
        const std::vector<std::string> names = Columns(table);
        std::vector<CStringArray> rows;
        EXPECT_TRUE(
            Db().QueryRowsBound(CString("select * from ") + table + " where nOrderSeq = ? order by " + order,
                                {static_cast<long long>(orderSeq)}, rows));
        std::vector<std::map<std::string, std::string>> result;
        for (const CStringArray& row : rows) {
            auto& named = result.emplace_back();
            // Values of "select *" come in the order that table_info lists the columns, so one
            // index serves both. A column added to the table later is compared without a change
            // here.
            for (size_t i = 0; i < names.size(); ++i) {
                const std::string& name = names[i];
                if (name == "ID" || name == "nOrderSeq" || name == "nOrderLineSeq" || name == "sSalesNum" ||
                    name == "sOrderID" || name == "sImportDate")
                    continue;
                named[name] = row[static_cast<int>(i)].GetString();
            }
        }
        return result;
    }
    CString previousCourier;
};

TEST_F(OrderImportHeldOrderTest, StoresWhatTheRowFirstWritesAndThePassesStored) {
    const OrderCase cases[] = {
        {"products found, weights from them",
         "",
         "2026/05/01 10:05",
         "10",
         "",
         "3",
         {{"A", "Alpha", "2", "", ""}, {"B", "Beta", "1", "", ""}}},
        {"a product missing: no link, no weight",
         "",
         "",
         "6",
         "Royal Mail",
         "3",
         {{"Z", "Zed", "3", "", ""}, {"A", "Alpha", "1", "", ""}}},
        {"the order's weight given: lines keep theirs",
         "2.50",
         "2026/05/01 10:05",
         "1",
         "",
         "2",
         {{"A", "Alpha", "2", "", ""}}},
        {"a line's own weight kept, the other looked up",
         "",
         "2026/05/01 10:05",
         "3",
         "",
         "4",
         {{"A", "Alpha", "2", "1.00", ""}, {"A", "Alpha", "2", "", ""}}},
        {"linked already: the link stays, the weight is the SKU's",
         "",
         "",
         "10",
         "",
         "1",
         {{"A", "Alpha", "1", "", "12"}}},
        {"no SKU: found by title",
         "",
         "2026/05/01 10:05",
         "10",
         "",
         "2",
         {{"", "Titled", "2", "", ""}, {"", "Nothing called so", "1", "", ""}}},
        {"no lines: the order's own count and weight", "1.25", "", "6", "", "7", {}},
        {"quantities of nothing: the order's count stays",
         "",
         "",
         "6",
         "",
         "5",
         {{"B", "Beta", "0", "", ""}}},
    };
    CTwoWayImport importer(&Db());
    int number = 0;
    for (const OrderCase& order : cases) {
        SCOPED_TRACE(order.name);
        ++number;
        // The link list grows over the importer's life, so each write's share is cut out by
        // length: what follows `before` belongs to the first write, and what follows both belongs
        // to the held one.
        const CString before = importer.GetProductLinkList();
        const long written = importer.Write(order, "OLD-" + CString(std::to_string(number).c_str()), false);
        const CString oldLinks = importer.GetProductLinkList().Mid(before.GetLength());
        const long held = importer.Write(order, "NEW-" + CString(std::to_string(number).c_str()), true);
        const CString newLinks = importer.GetProductLinkList().Mid(before.GetLength() + oldLinks.GetLength());
        // Must come before the comparisons: with -1 for both keys, Rows would find nothing twice
        // and the empty results would be equal.
        ASSERT_NE(written, -1);
        ASSERT_NE(held, -1);
        EXPECT_EQ(Rows("TOrder", "nOrderSeq", held), Rows("TOrder", "nOrderSeq", written));
        // Line numbers differ between the two orders, so lines are paired by their position when
        // sorted by number.
        EXPECT_EQ(Rows("TOrderLine", "nOrderLineSeq", held), Rows("TOrderLine", "nOrderLineSeq", written));
        EXPECT_EQ(newLinks, oldLinks);
    }
    // The cases mean something only if the passes did something.
    EXPECT_EQ(Value("select nProductSeq from TOrderLine where sSKU = 'Z'"), "-1");
    // Blank although SetUp sets a default courier: neither route may fill it in for this order.
    EXPECT_EQ(Value("select sCourier from TOrder where sSalesNum = 'NEW-1'"), "");
    // Two lines, each stored by both routes: the first line of case one and the second line of
    // case four, both 2 x 0.25.
    EXPECT_EQ(Value("select count(*) from TOrderLine where dWeight = 0.5"), "4");
    EXPECT_EQ(Value("select nProductSeq from TOrderLine where sItemTitle = 'Titled'"), "13");
}

// An order's amounts against its lines': the last line takes what they lack. orphan: a line of
// another order is stored under the new order's number already.
struct CheckedLine {
    const char* qty;
    const char* total;
    const char* tax;
    const char* pnp;
    const char* pnpTax;
};

// Each order amount is held against the sum of one line column: subTotal against total,
// subTotalTax against tax, totalPnP against pnp and totalPnPTax against pnpTax.
struct CheckCase {
    const char* name;
    const char* subTotal;
    const char* subTotalTax;
    const char* totalPnP;
    const char* totalPnPTax;
    std::vector<CheckedLine> lines;
    bool orphan;
    // Whether the lines are checked as they are written, or left to the check after the file.
    bool checkedAsWritten;
};

// Writes held orders; an order whose lines were not checked as they were written gets the check
// after the file, as the native import gives it.
class CLineCheckImport : public COrderImport {
public:
    CLineCheckImport(CDBAccess* database, bool checks)
        : COrderImport(false, "GBP", 0, 0, false, false, 20.0, 4, false, nullptr, nullptr, false, false,
                       false, CString(), "My Shop", false, database),
          m_checks(checks) {}
    bool Import(long&) override { return true; }
    // Tells the base class whether to check lines while they are written. Even when true, the base
    // may leave an order to the later check, which LinesChecked then reports.
    bool ChecksHeldLines() const override { return m_checks; }

    // checkedAsWritten is set only when the order was kept; on a return of -1 the caller's value
    // is untouched.
    long Write(const CheckCase& order, const CString& salesNum, bool& checkedAsWritten) {
        if (!BeginOrder())
            return -1;
        for (int i = 0; i < kOrderSlots; ++i)
            m_arrOrder[i].Empty();
        m_arrOrder[kOrderSalesNum] = salesNum;
        m_arrOrder[kOrderInvoiceSeq] = "1";
        m_arrOrder[kOrderDeliverySeq] = "2";
        m_arrOrder[kOrderPaymentStatus] = "10";
        m_arrOrder[kOrderShippedStatus] = "0";
        m_arrOrder[kOrderSubTotal] = order.subTotal;
        m_arrOrder[kOrderSubTotalTax] = order.subTotalTax;
        m_arrOrder[kOrderTotalPnP] = order.totalPnP;
        m_arrOrder[kOrderTotalPnPTax] = order.totalPnPTax;
        bool ignored = false;
        const long orderSeq = BeginOrderRow(ignored);
        if (orderSeq == -1 || ignored)
            return EndOrder(false), -1;
        for (const CheckedLine& line : order.lines) {
            for (int i = 0; i < kLineSlots; ++i)
                m_arrOrderLine[i].Empty();
            m_arrOrderLine[kLineOrderSeq] = FormatLongText(orderSeq);
            m_arrOrderLine[kLineSKU] = "S";
            m_arrOrderLine[kLineQty] = line.qty;
            // The price is the line's total whatever the quantity, so for the line of two it is
            // not a unit price.
            m_arrOrderLine[kLinePrice] = line.total;
            m_arrOrderLine[kLineTotal] = line.total;
            m_arrOrderLine[kLineTax] = line.tax;
            m_arrOrderLine[kLinePnP] = line.pnp;
            m_arrOrderLine[kLinePnPTax] = line.pnpTax;
            if (WriteOrderLine() == -1)
                return EndOrder(false), -1;
        }
        if (FinishOrderRow(orderSeq) == -1 || !EndOrder(true))
            return -1;
        checkedAsWritten = LinesChecked();
        // Runs only for orders not yet checked, so each order's lines get one check, by one route
        // or the other.
        if (!checkedAsWritten)
            RecalculateImportedLines(FormatLongText(orderSeq));
        return orderSeq;
    }

private:
    bool m_checks;
};

// The check as the lines are written stores what the check after the file stores, to the last bit
// of every amount and its type; and leaves to that check the orders it cannot take whole.
TEST_F(OrderImportHeldOrderTest, LinesCheckedAsWrittenAreStoredAsTheLaterCheckStoresThem) {
    const CheckCase cases[] = {
        {"goods short, the last line one of its kind: total and price move",
         "10.00",
         "0",
         "0",
         "0",
         {{"1", "4.99", "0", "0", "0"}, {"1", "5.00", "0", "0", "0"}},
         false,
         true},
        {"goods short, the last line two: the total moves",
         "10.00",
         "0",
         "0",
         "0",
         {{"1", "4.99", "0", "0", "0"}, {"2", "5.00", "0", "0", "0"}},
         false,
         true},
        {"tax split line by line",
         "10.00",
         "1.67",
         "0",
         "0",
         {{"1", "5.00", "0.83", "0", "0"}, {"1", "5.00", "0.83", "0", "0"}},
         false,
         true},
        {"postage on the order only",
         "5.00",
         "0",
         "3.95",
         "0.79",
         {{"1", "5.00", "0", "0", "0"}},
         false,
         true},
        {"a difference that leaves the last line at minus nothing",
         "1.00",
         "0.70",
         "0",
         "0",
         {{"1", "0.50", "0.70", "0", "0"}, {"1", "0.50", "0.10", "0", "0"}},
         false,
         true},
        {"negative lines", "-4.17", "-0.83", "0", "0", {{"1", "-4.16", "-0.84", "0", "0"}}, false, true},
        {"lines that add up",
         "10.00",
         "2.00",
         "1.00",
         "0.20",
         {{"1", "5.00", "1.00", "0.50", "0.10"}, {"1", "5.00", "1.00", "0.50", "0.10"}},
         false,
         true},
        {"no lines", "10.00", "0", "0", "0", {}, false, true},
        {"an amount of thirteen digits",
         "1000000000000.00",
         "0",
         "0",
         "0",
         {{"1", "999999999999.99", "0", "0", "0"}},
         false,
         false},
        {"a line stored under the number already",
         "10.00",
         "0",
         "0",
         "0",
         {{"1", "4.99", "0", "0", "0"}},
         true,
         false},
    };
    CRegistryKey registry;
    // Each order numbered from here on: the orphan line waits under the number it will take.
    long next = 100;
    auto write = [&](const CheckCase& c, bool checks, const CString& salesNum, bool& checkedAsWritten) {
        next += 10;
        // The counter holds the last number used, so storing next - 1 makes the coming order take
        // `next`. The orphan line depends on this, as it is stored under that number beforehand.
        registry.WriteLong(RegKeyOrderProcessing, COrderImport::kCounterSubkey, "nOrderSeq", next - 1);
        if (c.orphan) {
            CString sql;
            // Line numbers start from next * 1000, far above those of the ordinary lines, which
            // lets the closing queries pick out the orphan cases by nOrderLineSeq >= 100000.
            sql.Format("insert into TOrderLine (nOrderLineSeq, nOrderSeq, nQty, dTotal, dTax, dPnP, dPnPTax) "
                       "values (%ld, %ld, 2, 3.00, 0.50, 0, 0)",
                       next * 1000, next);
            Exec(sql);
        }
        // Made anew for each order, after the counter and any orphan line are in place.
        CLineCheckImport importer(&Db(), checks);
        return importer.Write(c, salesNum, checkedAsWritten);
    };
    auto lines = [&](long orderSeq) {
        std::vector<CStringArray> rows;
        EXPECT_TRUE(Db().QueryRowsBound("select nOrderLineSeq from TOrderLine where nOrderSeq = ? order by "
                                        "nOrderLineSeq",
                                        {static_cast<long long>(orderSeq)}, rows));
        std::vector<long long> seqs;
        for (const CStringArray& row : rows)
            seqs.push_back(AfxAtol(row[0]));
        return seqs;
    };
    int number = 0;
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        // checkedLater starts as true so that the EXPECT_FALSE below passes only if Write really
        // set it.
        bool checkedNow = false, checkedLater = true;
        const long now = write(c, true, "NOW-" + FormatLongText(number), checkedNow);
        const long later = write(c, false, "LATER-" + FormatLongText(number), checkedLater);
        ASSERT_NE(now, -1);
        ASSERT_NE(later, -1);
        EXPECT_EQ(checkedNow, c.checkedAsWritten);
        // Were this true, both orders would have been checked as written and the comparison would
        // prove nothing.
        EXPECT_FALSE(checkedLater);
        const std::vector<long long> nowLines = lines(now);
        const std::vector<long long> laterLines = lines(later);
        ASSERT_EQ(nowLines.size(), laterLines.size());
        for (size_t i = 0; i < nowLines.size(); ++i) {
            // Compared in the database: the same number, stored as the same type.
            CString same = "select count(*) from TOrderLine a, TOrderLine b where a.nOrderLineSeq = ? and "
                           "b.nOrderLineSeq = ?";
            // IS also holds between two nulls, where = would not; the orphan line is inserted
            // without a dPrice. The typeof test tells an integer 0 from a real 0.0, which compare
            // as equal.
            for (const char* column : {"nQty", "dPrice", "dTotal", "dTax", "dPnP", "dPnPTax"})
                same += CString(" and a.") + column + " IS b." + column + " and typeof(a." + column +
                        ") = typeof(b." + column + ")";
            EXPECT_EQ(Db().QueryLong(same, {nowLines[i], laterLines[i]}), 1) << "line " << i;
        }
    }
    // The cases mean something only if the check moved something.
    EXPECT_EQ(Value("select count(*) from TOrderLine where dTotal = 5.01 and dPrice = 5.01"), "2");
    EXPECT_EQ(Value("select count(*) from TOrderLine where dPnP = 3.95 and dPnPTax = 0.79"), "2");
    // The lines' tax of 0.80 is 0.10 over the order's 0.70, so the last line falls from 0.10 to
    // zero. Binary fractions may leave a tiny negative remainder, yet what is stored must equal 0.
    EXPECT_EQ(Value("select count(*) from TOrderLine where dTax = 0 and dTotal = 0.5"), "2");
    // A new line is numbered above every line the site holds, so the one stored already comes first.
    EXPECT_EQ(
        Value("select count(*) from TOrderLine where nOrderLineSeq >= 100000 and nQty = 2 and dTotal = 3"),
        "2")
        << "the line stored already keeps its amounts";
    // The stored line's 3.00 and the new line's 4.99 make 7.99 of 10.00, so the new line takes the
    // missing 2.01 and becomes 7.00.
    EXPECT_EQ(Value("select count(*) from TOrderLine where nOrderLineSeq >= 100000 and dTotal = 7"), "2")
        << "the line written after it is the last: it takes what the goods lack";
}

} // namespace
