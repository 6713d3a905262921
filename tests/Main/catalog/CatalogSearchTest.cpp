// Typed search texts as LIKE values: found as typed, wildcards and quotes included, on a real site
// database, and no statement changed by them.
#include "Main/catalog/CatalogSearch.h"

#include "Common/Database/DBProductDetails.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class CatalogSearchTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        const char* titles[] = {"O'Brien's mug", "'; DELETE FROM TProductMain; --",
                                "100% wool",     "50 percent",
                                "snake_case",    "snakeXcase",
                                "back\\slash",   "plain"};
        long id = 0;
        for (const char* title : titles) {
            ++id;
            Db().ExecuteBound("insert into TProductMain (nID, sSKU, nState) values (?, ?, 0)",
                              {static_cast<long long>(id), "SKU" + std::to_string(id)});
            Db().ExecuteBound(
                "insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle) values (?, ?, 0, ?)",
                {static_cast<long long>(id), static_cast<long long>(id), std::string(title)});
        }
    }
    std::set<long> Find(const CString& typed) {
        CDBProductDetails products(&Db().GetDatabase());
        products.m_strFilter = LikeContainsCondition("sTitle");
        products.SetParameters({std::string(LikeContainsPattern(typed))});
        products.Open();
        std::set<long> found;
        for (; !products.IsEOF(); products.MoveNext())
            found.insert(products.m_nID);
        return found;
    }
};

TEST_F(CatalogSearchTest, TypedTextsAreFoundAsTypedAndChangeNothing) {
    struct Case {
        const char* typed;
        std::set<long> found;
    };
    const Case cases[] = {
        {"'", {1, 2}},
        {"O'Brien", {1}},
        {"'; DELETE FROM TProductMain; --", {2}},
        {"%", {3}},
        {"0%", {3}},
        {"_", {5}},
        {"e_c", {5}},
        {"\\", {7}},
        {"k\\s", {7}},
        {"MUG", {1}},
        {"", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"[a]", {}},
        {"*", {}},
        {"?", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.typed), c.found) << c.typed;
    EXPECT_STREQ(Value("select count(*) from TProductMain"), "8");
    EXPECT_STREQ(LikeContainsPattern("a%b_c\\"), "%a\\%b\\_c\\\\%");
}

} // namespace
