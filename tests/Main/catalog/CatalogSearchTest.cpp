// Typed search texts as LIKE values: found as typed, wildcards and quotes included, the case of
// every letter aside, on a real site database, and no statement changed by them.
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
        for (const char* title : titles)
            Product(++id, title);
    }
    void Product(long id, const char* title) {
        Db().ExecuteBound("insert into TProductMain (nID, sSKU, nState) values (?, ?, 0)",
                          {static_cast<long long>(id), "SKU" + std::to_string(id)});
        Db().ExecuteBound(
            "insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle) values (?, ?, 0, ?)",
            {static_cast<long long>(id), static_cast<long long>(id), std::string(title)});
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
    EXPECT_STREQ(LikeContainsPattern("a%b_c\\"), "%A\\%B\\_C\\\\%");
    EXPECT_STREQ(LikeText("50%_off\\x"), "50\\%\\_OFF\\\\X");
}

// SQLite's LIKE folds ASCII letters only; a search folds every letter whose other case is as long,
// as the finds over shown rows do, stored and typed in either case.
TEST_F(CatalogSearchTest, EveryLetterIsFoundInEitherCase) {
    Product(11, "\xC5\x81ucja \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 mug");        // Łucja Żółć mug
    Product(12, "ZO\xC3\x8B jug");                                           // ZOË jug
    Product(13, "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD cup");                     // иван cup
    Product(14, "\xC3\x86\xC3\x98\xC3\x85 bowl");                            // ÆØÅ bowl
    Product(15, "Kaffeetasse \xE2\x80\x9E\xC3\x96lwei\xC3\x9F\xE2\x80\x9C"); // Kaffeetasse „Ölweiß“
    struct Case {
        const char* typed;
        std::set<long> found;
    };
    const Case cases[] = {
        {"\xC5\x82ucja", {11}},                                  // łucja
        {"\xC5\x81UCJA \xC5\xBB\xC3\x93\xC5\x81\xC4\x86", {11}}, // ŁUCJA ŻÓŁĆ
        {"zo\xC3\xAB", {12}},                                    // zoë
        {"Zo\xC3\x8B JUG", {12}},                                // ZoË JUG
        {"\xD0\x98\xD0\x92\xD0\x90\xD0\x9D", {13}},              // ИВАН
        {"\xC3\xA6\xC3\xB8\xC3\xA5", {14}},                      // æøå
        {"\xC3\xB6lwei\xC3\x9F", {15}},                          // ölweiß
        {"\xE2\x80\x9E\xC3\xB6", {15}},                          // „ö
        {"\xC5\x82_cja", {}},                                    // ł_cja: "_" is no wildcard
        {"MUG", {1, 11}},
        {"zoe", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.typed), c.found) << c.typed;
}

} // namespace
