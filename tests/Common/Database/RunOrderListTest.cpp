#include "Common/Database/RunOrderList.h"

#include "Platform/Db/DBException.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RunOrderListTest : public vqtest::SiteDatabaseTest {
protected:
    CString CountFound(CDBAccess& database) {
        CString count;
        database.QueryValue("SELECT COUNT(*) FROM TOrder WHERE " +
                                RunOrderListCondition("[TOrder].[nOrderSeq]", false),
                            count, true);
        return count;
    }
};

// The list stands in a table of the connection that stored it: the condition finds exactly the
// list's orders there (an item that is no number finds none), and no other connection sees it.
TEST_F(RunOrderListTest, TheConditionFindsTheListsOrdersOnItsOwnConnection) {
    Db().GetDatabase().BeginTrans();
    CString ids;
    for (long seq = 1; seq <= 2000; ++seq) {
        CString sql;
        sql.Format("insert into TOrder (nOrderSeq, sSalesNum, nState) values (%ld, 'S%ld', 0)", seq, seq);
        Exec(sql);
        if (seq % 2 == 0)
            ids.AppendFormat("%s%ld", ids.IsEmpty() ? "" : ",", seq);
    }
    Db().GetDatabase().CommitTrans();
    ids += ",7 OR 1=1,x,,4,99999";

    StoreRunOrderList(Db().GetDatabase(), false, ids);
    EXPECT_EQ(std::string(CountFound(Db()).GetString()), "1000");
    EXPECT_EQ(
        std::string(Value("SELECT COUNT(*) FROM TOrder WHERE " +
                          RunOrderListCondition("[TOrder].[nOrderSeq]", false) + " AND nOrderSeq > 1990")
                        .GetString()),
        "5");

    CDBAccess other(true);
    EXPECT_TRUE(CountFound(other).IsEmpty());
    // The connection that has the table refuses a second one and keeps its list.
    EXPECT_THROW(StoreRunOrderList(Db().GetDatabase(), false, "1"), CDBException);
    EXPECT_EQ(std::string(CountFound(Db()).GetString()), "1000");
    EXPECT_FALSE(Db().GetDatabase().IsTransactionPending());
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
