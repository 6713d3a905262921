// Our VQ_OrderStatus.ini as the programs deliver it: every rule selects the orders it names over the
// run's join of a real site database, and every action changes what it says, through the statements
// the run builds around them.
#include "OrderProcessor/RuleCatalogue.h"

#include "Platform/Afx/Time.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The run's selection, as the orders recordset opens it.
constexpr const char* kJoin =
    "TCustomValues RIGHT JOIN (TCustomer AS Delivery RIGHT JOIN (TCustomer AS Invoice RIGHT JOIN (TOrderLine "
    "RIGHT JOIN TOrder ON TOrderLine.nOrderSeq = TOrder.nOrderSeq) ON Invoice.nCustSeq = TOrder.nInvoiceSeq) "
    "ON Delivery.nCustSeq = TOrder.nDeliverySeq) ON TCustomValues.nOrderSeq = TOrder.nOrderSeq";

CString DaysAgo(long days) {
    return (CTime::GetCurrentTime() - CTimeSpan(days, 0, 0, 0)).Format("%Y/%m/%d %H:%M");
}

CString Formatted(const CString& format, const CString& value) {
    CString text;
    text.Format(format, value);
    return text;
}

class ShippedCatalogueTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        std::filesystem::copy_file(VQ_RULE_CATALOGUE_FILE, ProgramFolder() + "/VQ_OrderStatus.ini");
        catalogue.Load();

        Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (3, 65535, 'Yellow')");
        Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (4, 4227072, 'Green')");
        struct Order {
            long seq;
            const char* id;
            long state, paid, shipped, colour;
            CString paidOn, shippedOn;
            const char* courier;
            const char* tracking;
        };
        const Order orders[] = {
            // Orders hold the colour value: 1 and 5 are Yellow, the others have none.
            {1, "A1", 0, 10, 0, 65535, DaysAgo(10), "", "Parcelforce", ""},
            {2, "A2", 0, 10, 0, -1, DaysAgo(1), "", "DPD", ""},
            {3, "A3", 0, 6, 1, -1, "", DaysAgo(10), "DPD", "Out for delivery"},
            {4, "A4", 0, 10, 1, -1, DaysAgo(12), DaysAgo(10), "DPD", "Delivered"},
            {5, "A5", 1, 6, 0, 65535, "", "", "DPD", "Out for delivery"},
        };
        for (const Order& o : orders) {
            CString sql;
            sql.Format(
                "INSERT INTO TOrder (nOrderSeq, sOrderID, nState, nPaymentStatus, nShippedStatus, "
                "nColourSeq, sPaymentDate, sDispatchDate, sCourier, sTrackingInfo, dGrandTotal, dTotalPaid, "
                "sOrderDate) VALUES (%ld, '%s', %ld, %ld, %ld, %ld, '%s', '%s', '%s', '%s', 12.5, 0, '%s')",
                o.seq, o.id, o.state, o.paid, o.shipped, o.colour, o.paidOn, o.shippedOn, o.courier,
                o.tracking, DaysAgo(20));
            Exec(sql);
        }
        // Order 1 has two lines: the join gives it twice.
        Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, nQty) VALUES (1, 1, 1)");
        Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, nQty) VALUES (1, 2, 3)");
        // Order 4 was found delivered by an earlier run.
        Exec("INSERT INTO TCustomValues (nOrderSeq, C22) VALUES (4, '2026/12/01 09:00')");
    }

    // The live orders a rule finds with a value, as the run selects them.
    std::set<long> Selected(const CatalogueEntry& rule, const CString& value) {
        const CString sql = "SELECT DISTINCT [TOrder].[nOrderSeq] FROM " + CString(kJoin) + " WHERE " +
                            Formatted(rule.SQL, value) + " AND [TOrder].[nState] = 0";
        std::vector<CStringArray> rows;
        EXPECT_TRUE(Db().QueryRowsBound(sql, {}, rows)) << sql.GetString();
        std::set<long> found;
        for (const CStringArray& row : rows)
            found.insert(atol(row[0]));
        return found;
    }

    // The statement the run builds for an action on one order.
    void Apply(const CatalogueEntry& action, const CString& value, long order) {
        CString assignments = Formatted(action.SQL, value);
        assignments.Replace("{{TODAY}}", "2026/12/15 10:30");
        assignments.Replace("{{TOMORROW}}", "2026/12/16 10:30");
        CString sql;
        if (assignments.Find("TCustomValues") >= 0) {
            CString key;
            key.Format("SELECT nOrderSeq FROM TCustomValues WHERE nOrderSeq = %ld", order);
            if (Value(key).IsEmpty()) {
                key.Format("INSERT INTO [TCustomValues] (nOrderSeq) VALUES (%ld)", order);
                Exec(key);
            }
            sql.Format("UPDATE [TCustomValues] INNER JOIN [TOrder] ON [TCustomValues].[nOrderSeq] = "
                       "[TOrder].[nOrderSeq] Set %s where [TOrder].[nOrderSeq] = %ld",
                       assignments, order);
        } else {
            sql.Format("Update [TOrder] Set %s where [nOrderSeq] = %ld", assignments, order);
        }
        EXPECT_TRUE(Db().Execute(sql)) << sql.GetString();
    }

    CRuleCatalogue catalogue;
};

TEST_F(ShippedCatalogueTest, EntriesAreCompleteAndTakeTheirValueOnlyInsideQuotes) {
    ASSERT_GE(catalogue.GetRuleCount(), 8);
    ASSERT_GE(catalogue.GetActionCount(), 7);
    for (const auto* list : {&catalogue.Rules(), &catalogue.Actions()}) {
        std::set<int> ids;
        for (const CatalogueEntry& entry : *list) {
            SCOPED_TRACE(entry.Name.GetString());
            EXPECT_TRUE(ids.insert(entry.ID).second) << "ID " << entry.ID << " twice";
            EXPECT_FALSE(entry.Name.IsEmpty());
            EXPECT_FALSE(entry.SQL.IsEmpty());
            // The value is never SQL of its own: a text sits in quotes, a colour in Val('...').
            const int at = entry.SQL.Find("%s");
            switch (entry.Type) {
            case kCatalogueColourValue:
                EXPECT_NE(entry.SQL.Find("Val('%s')"), -1);
                break;
            case kCatalogueTextValue:
                EXPECT_NE(entry.SQL.Find("'%s'"), -1);
                break;
            case kCatalogueNoValue:
                EXPECT_EQ(at, -1);
                break;
            default:
                ADD_FAILURE() << "Type " << entry.Type;
            }
            EXPECT_EQ(entry.SQL.Find("%s", at + 1), -1) << "one value only";
            // Any other "%" would be taken for a format of its own.
            CString others = entry.SQL;
            others.Replace("%s", "");
            EXPECT_EQ(others.Find('%'), -1);
        }
    }
    // The Options window's sample mapping: the first rule takes a colour, the second action sets one.
    EXPECT_EQ(catalogue.Rule(0)->Type, kCatalogueColourValue);
    EXPECT_EQ(catalogue.Action(1)->Type, kCatalogueColourValue);
}

TEST_F(ShippedCatalogueTest, EachRuleSelectsTheLiveOrdersItNames) {
    struct Case {
        int position;
        const char* value;
        std::set<long> orders;
    };
    const Case cases[] = {
        {0, "65535", {1}},            // colour (order 5 is deleted)
        {0, "255", {}},               // a colour no order has
        {0, "3", {}},                 // Yellow's key is no colour an order has
        {1, "5", {1}},                // paid 10 days ago, not shipped; order 2 paid only yesterday
        {2, "", {3}},                 // not paid
        {3, "DPD", {2, 3, 4}},        // courier
        {4, "7", {3}},                // shipped 10 days ago, order 4 already found delivered
        {5, "Out for delivery", {3}}, // tracking text
        {6, "A2", {2}},               // order ID
        {6, "A2'' OR ''1''=''1", {}}, // a quote, doubled as the run doubles it, stays in the text
        {7, "", {1, 2, 3, 4}},        // every live order (the run narrows it by its dates and list)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " " + c.value);
        const CatalogueEntry* rule = catalogue.Rule(c.position);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(Selected(*rule, c.value), c.orders);
    }
}

TEST_F(ShippedCatalogueTest, EachActionChangesWhatItSays) {
    struct Case {
        int position;
        const char* value;
        long order;
        const char* query;
        const char* result;
    };
    const Case cases[] = {
        {0, "", 2, "SELECT nShippedStatus || ' ' || sDispatchDate FROM TOrder WHERE nOrderSeq = 2",
         "1 2026/12/15 10:30"},
        // The order takes the value itself, a colour of the site's or not.
        {1, "4227072", 2, "SELECT nColourSeq FROM TOrder WHERE nOrderSeq = 2", "4227072"},
        {1, "255", 2, "SELECT nColourSeq FROM TOrder WHERE nOrderSeq = 2", "255"},
        {1, "-1", 2, "SELECT nColourSeq FROM TOrder WHERE nOrderSeq = 2", "-1"},
        {2, "", 3,
         "SELECT nPaymentStatus || ' ' || sPaymentDate || ' ' || dTotalPaid FROM TOrder WHERE nOrderSeq = 3",
         "10 2026/12/15 10:30 12.5"},
        {3, "Left with neighbour at O''Brien''s", 2, "SELECT sTrackingInfo FROM TOrder WHERE nOrderSeq = 2",
         "Left with neighbour at O'Brien's"},
        {4, "Royal Mail", 2, "SELECT sCourier FROM TOrder WHERE nOrderSeq = 2", "Royal Mail"},
        // Order 2 has no custom values yet: the row is added first.
        {5, "Checked", 2, "SELECT C20 FROM TCustomValues WHERE nOrderSeq = 2", "Checked"},
        {6, "", 4, "SELECT C19 || ' ' || C22 FROM TCustomValues WHERE nOrderSeq = 4",
         "2026/12/16 10:30 2026/12/01 09:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " " + c.value);
        const CatalogueEntry* action = catalogue.Action(c.position);
        ASSERT_NE(action, nullptr);
        Apply(*action, c.value, c.order);
        EXPECT_EQ(Value(c.query), c.result);
    }
    // Nothing but the named orders changed.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE nShippedStatus = 1"), "3");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE sCourier = 'Royal Mail'"), "1");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TCustomValues"), "2");
}

} // namespace
