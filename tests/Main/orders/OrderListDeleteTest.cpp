#include "Main/orders/OrderListDelete.h"

#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Orders 1 to 5 live (1 with its state written as 0, the others never written), order 9 deleted
// already; each has two lines, custom values and a waiting order step, and a customer of its own.
class OrderListDeleteTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        for (long order : {1L, 2L, 3L, 4L, 5L, 9L}) {
            CString sql;
            const char* state = order == 9 ? "1" : order == 1 ? "0" : "NULL";
            sql.Format("INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nState) VALUES (%ld, %ld, %s)", order,
                       order, state);
            Exec(sql);
            sql.Format("INSERT INTO TCustomer (nCustSeq, sName, nType) VALUES (%ld, 'C%ld', 0)", order,
                       order);
            Exec(sql);
            for (long line = 1; line <= 2; ++line) {
                sql.Format("INSERT INTO TOrderLine (nOrderLineSeq, nOrderSeq, nQty) VALUES (%ld, %ld, 1)",
                           order * 10 + line, order);
                Exec(sql);
            }
            sql.Format("INSERT INTO TCustomValues (nOrderSeq, C1) VALUES (%ld, 'v')", order);
            Exec(sql);
            sql.Format("INSERT INTO TOrderStepsWaiting (nOrderSeq, sImportType, nRuns) VALUES (%ld, 'x', 0)",
                       order);
            Exec(sql);
            sql.Format("INSERT INTO TMovedOrders (nOrderSeq, sMove, nSourceOrderSeq) VALUES (%ld, 'm', 1)",
                       order);
            Exec(sql);
        }
    }

    // Each order as "number:state", the state "-" when never written.
    std::string States() {
        return Value("SELECT group_concat(nOrderSeq || ':' || coalesce(nState, '-'), ' ') FROM "
                     "(SELECT * FROM TOrder ORDER BY nOrderSeq)")
            .GetString();
    }
    // The orders that still have rows in the table.
    std::string OrdersIn(const char* table) {
        CString sql;
        sql.Format("SELECT group_concat(nOrderSeq, ' ') FROM (SELECT DISTINCT nOrderSeq FROM %s ORDER BY "
                   "nOrderSeq)",
                   table);
        return Value(sql).GetString();
    }
    std::string Everything() {
        return States() + " | " + OrdersIn("TOrderLine") + " | " + OrdersIn("TCustomValues") + " | " +
               OrdersIn("TOrderStepsWaiting") + " | " + OrdersIn("TMovedOrders") + " | " +
               Value("SELECT COUNT(*) FROM TOrderLine").GetString() + " lines, " +
               Value("SELECT COUNT(*) FROM TCustomer").GetString() + " customers";
    }
};

TEST_F(OrderListDeleteTest, DeletingAndUndeletingChangeOnlyTheTickedOrdersState) {
    ASSERT_TRUE(COrderListDelete::SetDeleted(Db(), {2, 4}, true, false));
    EXPECT_EQ(Everything(),
              "1:0 2:1 3:- 4:1 5:- 9:1 | 1 2 3 4 5 9 | 1 2 3 4 5 9 | 1 2 3 4 5 9 | 1 2 3 4 5 9 | 12 lines, "
              "6 customers");
    // Undeleting never purges, whatever the option says.
    ASSERT_TRUE(COrderListDelete::SetDeleted(Db(), {4, 9}, false, true));
    EXPECT_EQ(Everything(),
              "1:0 2:1 3:- 4:0 5:- 9:0 | 1 2 3 4 5 9 | 1 2 3 4 5 9 | 1 2 3 4 5 9 | 1 2 3 4 5 9 | 12 lines, "
              "6 customers");
    // An order number not in the database changes nothing.
    ASSERT_TRUE(COrderListDelete::SetDeleted(Db(), {77}, true, false));
    EXPECT_EQ(States(), "1:0 2:1 3:- 4:0 5:- 9:0");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderListDeleteTest, PurgeRemovesEveryDeletedOrderWithItsRowsAndKeepsTheCustomers) {
    ASSERT_TRUE(COrderListDelete::SetDeleted(Db(), {2, 4}, true, true));
    EXPECT_EQ(Everything(), "1:0 3:- 5:- | 1 3 5 | 1 3 5 | 1 3 5 | 1 3 5 | 6 lines, 6 customers");
    // Nothing ticked still purges what another program marked deleted.
    Exec("UPDATE TOrder SET nState = 1 WHERE nOrderSeq = 5");
    ASSERT_TRUE(COrderListDelete::SetDeleted(Db(), {}, true, true));
    EXPECT_EQ(Everything(), "1:0 3:- | 1 3 | 1 3 | 1 3 | 1 3 | 4 lines, 6 customers");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderListDeleteTest, FailedPurgeLeavesEveryOrderAsItWasAndIsReported) {
    const std::string before = Everything();
    // The last table of the purge gone: the state change and the earlier deletes must roll back.
    Exec("ALTER TABLE TOrderStepsWaiting RENAME TO TStepsAside");
    EXPECT_FALSE(COrderListDelete::SetDeleted(Db(), {2, 4}, true, true));
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().back().text.find("TOrderStepsWaiting"), std::string::npos)
        << boxes.Shown().back().text;
    EXPECT_FALSE(Db().GetDatabase().IsTransactionPending());
    Exec("ALTER TABLE TStepsAside RENAME TO TOrderStepsWaiting");
    EXPECT_EQ(Everything(), before);

    // The connection works on afterwards.
    ASSERT_TRUE(COrderListDelete::SetDeleted(Db(), {3}, true, false));
    EXPECT_EQ(States(), "1:0 2:- 3:1 4:- 5:- 9:1");
}

TEST(OrderListDeleteIds, TakesTheWholeNumbersOfTheList) {
    struct Case {
        const char* text;
        std::vector<long> ids;
    };
    const Case cases[] = {
        {"", {}},
        {"7", {7}},
        {"1,2,30", {1, 2, 30}},
        {" 4 , 5 ,", {4, 5}},
        {"1;DROP TABLE TOrder,x,8", {8}},
        {"2.5,3", {3}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(COrderListDelete::ParseOrderIds(row.text), row.ids) << row.text;
}

} // namespace
