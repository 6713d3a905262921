// The customer rules over a real site database: removal refused while any order, deleted ones
// included, points at the entry; buyer IDs checked over every TCustomer row; typed texts bound and
// matched as typed; a failing query refuses instead of letting the change through.
#include "Main/catalog/CustomerRules.h"
#include "Main/catalog/CatalogSearch.h"

#include "Common/Database/FNKDAddress.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr char kCrHostileId[] = "'; DELETE FROM TProductMain; --";

class CustomerRulesTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        // ID, nCustSeq, type, state, buyer ID.
        Customer(1, 10, 0, "0", "ann");
        Customer(2, 20, 1, "0", "bob");
        Customer(3, 30, 0, "0", "cat");
        Customer(4, 40, 2, "1", "O'Brien & Co");
        Customer(5, 50, 2, "NULL", "nul");
        Customer(6, 60, 0, "0", "dan");
        // Ann invoices a live order whose delivery customer is gone; Bob receives a deleted order.
        Exec("insert into TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState) values (100, 10, 999, 0)");
        Exec("insert into TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState) values (101, 999, 20, 1)");
        Exec("insert into TProductMain (nID, sSKU) values (1, 'KEEP')");
    }
    void Customer(long id, long seq, long type, const char* state, const char* buyerId) {
        CString sql;
        CString quoted = buyerId;
        quoted.Replace("'", "''");
        sql.Format(
            "insert into TCustomer (ID, nCustSeq, nType, nState, sBuyerID) values (%ld, %ld, %ld, %s, '%s')",
            id, seq, type, state, static_cast<const char*>(quoted));
        Exec(sql);
    }
    std::string State(long id) {
        CString sql;
        sql.Format("select nState from TCustomer where ID = %ld", id);
        return Value(sql).str();
    }
};

TEST_F(CustomerRulesTest, AnEntryOrdersPointAtStaysAndAFreeOneIsMarkedDeleted) {
    const struct {
        long id;
        CustomerRemoval result;
        const char* state;
    } cases[] = {
        {1, CustomerRemoval::Referenced, "0"}, // invoice customer, the delivery customer missing
        {2, CustomerRemoval::Referenced, "0"}, // delivery customer of a deleted order
        {3, CustomerRemoval::Removed, "1"},
        {77, CustomerRemoval::Removed, ""}, // no such entry: nothing to mark
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemoveCustomer(Db(), c.id), c.result) << c.id;
        EXPECT_EQ(State(c.id), c.state) << c.id;
    }
    EXPECT_TRUE(ReinstateCustomer(Db(), 3));
    EXPECT_TRUE(ReinstateCustomer(Db(), 4));
    EXPECT_EQ(State(3), "0");
    EXPECT_EQ(State(4), "0");
    EXPECT_EQ(std::string(CustomerBuyerId(Db(), 4)), "O'Brien & Co");
    EXPECT_EQ(std::string(CustomerBuyerId(Db(), 77)), "");
}

TEST_F(CustomerRulesTest, AnOrderCheckThatFailsRefusesTheRemoval) {
    Exec("ALTER TABLE TOrder RENAME TO TOrderElsewhere");
    EXPECT_EQ(RemoveCustomer(Db(), 6), CustomerRemoval::Failed);
    EXPECT_EQ(State(6), "0");
    EXPECT_FALSE(boxes.Shown().empty());
}

TEST_F(CustomerRulesTest, BuyerIdsAreCheckedOverEveryRowAsTyped) {
    const struct {
        const char* id;
        BuyerIdUse use;
    } cases[] = {
        {"ann", BuyerIdUse::Live},
        {"ANN", BuyerIdUse::Live}, // the engine compares text without case
        {"bob", BuyerIdUse::Live}, // a delivery customer's ID is taken for suppliers too
        {"O'Brien & Co", BuyerIdUse::Deleted},
        {"nul", BuyerIdUse::Deleted}, // no state counts as not live
        {"nobody", BuyerIdUse::Free},
        {kCrHostileId, BuyerIdUse::Free},
        {"%", BuyerIdUse::Free},
        {"_nn", BuyerIdUse::Free},
        {"'", BuyerIdUse::Free},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckBuyerId(Db(), c.id), c.use) << c.id;
    EXPECT_EQ(Value("select count(*) from TProductMain"), "1");
    EXPECT_EQ(Value("select count(*) from TCustomer"), "6");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CustomerRulesTest, ABuyerIdCheckThatFailsIsNeverFree) {
    Exec("ALTER TABLE TCustomer RENAME TO TCustomerElsewhere");
    EXPECT_EQ(CheckBuyerId(Db(), "nobody"), BuyerIdUse::Failed);
}

TEST_F(CustomerRulesTest, LikePatternsFindTheTypedTextAnywhereAndNothingElse) {
    Exec("delete from TCustomer");
    const char* ids[] = {"50% off", "500", "a_b", "axb", "it's", "back\\slash", "[x]"};
    long id = 1;
    for (const char* buyerId : ids)
        Customer(id, id, 0, "0", buyerId), ++id;
    const struct {
        const char* typed;
        std::set<std::string> found;
    } cases[] = {
        {"%", {"50% off"}},
        {"0%", {"50% off"}},
        {"_", {"a_b"}},
        {"'", {"it's"}},
        {"\\", {"back\\slash"}},
        {"[x]", {"[x]"}},
        {"*", {}},
        {"B", {"a_b", "axb", "back\\slash"}},
        {kCrHostileId, {}},
        {"", {"50% off", "500", "a_b", "axb", "it's", "back\\slash", "[x]"}},
    };
    for (const auto& c : cases) {
        CFNKDAddress customers(&Db().GetDatabase());
        customers.m_strFilter = LikeContainsCondition("sBuyerID");
        customers.SetParameters({LikeContainsPattern(c.typed).str()});
        ASSERT_TRUE(customers.Open()) << c.typed;
        std::set<std::string> found;
        for (; !customers.IsEOF(); customers.MoveNext())
            found.insert(customers.m_sBuyerID.str());
        EXPECT_EQ(found, c.found) << c.typed;
    }
    EXPECT_EQ(Value("select count(*) from TProductMain"), "1");
}

} // namespace
