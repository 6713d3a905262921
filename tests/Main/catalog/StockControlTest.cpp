// Stock of order lines and their components, reorder levels and the bulk product edits, on a real
// site database.
#include "Main/catalog/StockControl.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/ProgressSink.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/catalog/CatalogNotices.h"
#include "Main/catalog/ProductBulkEdits.h"
#include "Main/catalog/ReorderLevels.h"
#include "Main/catalog/StockAnswers.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Records what the bulk steps would show.
class CRecordingNotices : public CCatalogNotices, public CProgressSink {
public:
    // The object is its own progress sink, so messages and progress windows are recorded in one
    // place.
    CProgressSink* Progress() override { return this; }
    void ShowAssistantMessage(const CString& message) override { messages.push_back(message.GetString()); }
    // Keeps caption and text as one string and counts the window as open. Close counts it down
    // again, so a test that ends with open at 0 has seen as many closes as opens.
    void Open(UINT, const CString& text, const CString& caption) override {
        opened.push_back(std::string(caption.GetString()) + ": " + text.GetString());
        ++open;
    }
    void SetRange(int, int, int) override {}
    void SetPos(int, int) override {}
    void Close() override { --open; }

    std::vector<std::string> messages;
    std::vector<std::string> opened;
    int open = 0;
};

// The tests put products and platform rows straight into the tables, run the stock code on them
// and read the numbers back with SQL. What the code logs or shows ends up in list and notices.
class StockControlTest : public vqtest::SiteDatabaseTest {
protected:
    // From here the log's lines go to list, where Logged finds them, and notices go to the
    // recorder. The notices in use before are kept for TearDown.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        listBox.emplace(g_Log, &list);
        previousNotices = SetCatalogNotices(&notices);
    }
    // Undoes SetUp in reverse. The recorder is a member of this fixture, so leaving it installed
    // would leave a pointer to a destroyed object behind for the next test.
    void TearDown() override {
        SetCatalogNotices(previousNotices);
        listBox.reset();
        SiteDatabaseTest::TearDown();
    }

    // The defaults describe a stock-controlled product with 100 in stock and no components, so a
    // test names only what matters to it.
    struct ProductRow {
        long id;
        const char* sku;
        int useStockControl = 1;
        long currentStock = 100;
        long outOfStockLevel = 0;
        const char* componentIds = "";
        const char* componentQtys = "";
    };
    // The texts go into the SQL as they are, so they must not contain an apostrophe. The EAN is
    // made from the number, EAN1 for product 1, and the supplier is an empty text, not NULL.
    void Product(const ProductRow& p) {
        CString sql;
        sql.Format(
            "insert into TProductMain (nID, sSKU, sEAN, bUseStockControl, nCurrentStock, nOutOfStockLvl, "
            "sComponentID, sComponentQty, sSupplier) values (%ld, '%s', 'EAN%ld', %d, %ld, %ld, '%s', '%s', "
            "'')",
            p.id, p.sku, p.id, p.useStockControl, p.currentStock, p.outOfStockLevel, p.componentIds,
            p.componentQtys);
        Exec(sql);
    }
    // A platform row; its nSubID is the product number times 10 plus the platform.
    void Platform(long id, int platform, long siteStock = 0, const char* title = "Widget") {
        // Each row starts at a price of 10 and a VAT rate of 20, the figures the price checks of
        // the bulk edits start from.
        CString sql;
        sql.Format(
            "insert into TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, sTitle, dPrice, dVATRate) "
            "values (%ld, %ld, %d, %ld, '%s', 10.0, 20.0)",
            id * 10 + platform, id, platform, siteStock, title);
        Exec(sql);
    }
    // Reads the table itself and not an object's memory, so it shows what was really written,
    // including changes in a transaction still open on this connection.
    CString Stock(long id) {
        CString sql;
        sql.Format("select nCurrentStock from TProductMain where nID = %ld", id);
        return Value(sql);
    }
    CString SiteStock(long subId) {
        CString sql;
        sql.Format("select nSiteStock from TProductMinor where nSubID = %ld", subId);
        return Value(sql);
    }
    // Finds the text anywhere in a line. The list is not emptied within a test, so a match may
    // come from any earlier step of it.
    bool Logged(const std::string& text) const {
        for (const CString& line : list.Lines())
            if (std::string(line.GetString()).find(text) != std::string::npos)
                return true;
        return false;
    }
    // Handed to CStockControl, it keeps a test independent of the stored settings; the constructor
    // without it reads them.
    StockSettings settings;
    CMemoryListBox list;
    // Optional, so that the redirection can begin in SetUp and end in TearDown instead of lasting
    // as long as the fixture.
    std::optional<CLogFile::ScopedListBox> listBox;
    CRecordingNotices notices;
    CCatalogNotices* previousNotices = nullptr;
};

TEST_F(StockControlTest, SiteStockIsTakenFirstAndTheRestFromTheCurrentStock) {
    struct Case {
        const char* name;
        long siteStock, currentStock, outOfStockLevel, factor, quantity;
        const char* siteAfter;
        const char* currentAfter;
        const char* result;
    };
    // The units are factor times quantity. With 3 in site stock and 10 in current stock, 5 units
    // take the 3 first and the other 2 from the current stock, leaving 0 and 8. Only a site stock
    // above 0 takes part, for sales and returns alike: -2 stays as it is and the current stock
    // bears the change. The product is named once its current stock is at or below its level, so
    // 10 less 2 against a level of 8 gives "1".
    const Case cases[] = {
        {"site stock covers part", 3, 10, 0, 1, 5, "0", "8", ""},
        {"site stock covers all", 5, 10, 0, 1, 2, "3", "10", ""},
        {"no site stock, reaches its level", 0, 10, 8, 1, 2, "0", "8", "1"},
        {"factor multiplies", 0, 10, 0, 2, 3, "0", "4", ""},
        {"negative site stock stays", -2, 10, 0, 1, 3, "-2", "7", ""},
        {"returned units raise the site stock", 3, 10, 0, 1, -4, "7", "10", ""},
        {"returned units raise the current stock", 0, 10, 0, 1, -4, "0", "14", ""},
        {"overdrawn to below zero", 1, 2, 0, 1, 5, "0", "-2", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses product 1 and platform row 15 again, so the rows of the case before have
        // to go first.
        Exec("delete from TProductMain");
        Exec("delete from TProductMinor");
        Product({1, "SKU1", 1, c.currentStock, c.outOfStockLevel});
        // Platform 5 is the row that channel 4 uses; its nSubID is 15.
        Platform(1, 5, c.siteStock);
        CStockControl stock(Db(), false, settings);
        // A product number of -1 means none is given, and the SKU is used to find the product.
        EXPECT_EQ(stock.UpdateStockForOrderLine(-1, "SKU1", "", c.factor, 4, c.quantity), c.result);
        EXPECT_EQ(SiteStock(15), c.siteAfter);
        EXPECT_EQ(Stock(1), c.currentAfter);
    }
    // A platform row without a site stock is given 0, as before unchanged site stocks were left
    // unwritten.
    Exec("update TProductMinor set nSiteStock = NULL");
    CStockControl stock(Db(), false, settings);
    stock.UpdateStockForOrderLine(-1, "SKU1", "", 1, 4, 1);
    EXPECT_EQ(SiteStock(15), "0");
    EXPECT_EQ(Value("select count(*) from TProductMinor where nSiteStock is null"), "0");
}

TEST_F(StockControlTest, TheChannelPicksThePlatformRowAndFallsBackToTheDefaultRow) {
    // BOTH has the default row 0 and the row of platform 1; NEITHER has just a row of platform 3.
    // The current stocks of 50 show whether anything was taken past the site stock.
    Product({1, "BOTH", 1, 50});
    Platform(1, 0, 10);
    Platform(1, 1, 10);
    Product({2, "NEITHER", 1, 50});
    Platform(2, 3, 10);
    CStockControl stock(Db(), true, settings);

    stock.UpdateStockForOrderLine(-1, "BOTH", "", 1, 0, 4); // eBay: platform 1
    EXPECT_EQ(SiteStock(11), "6");
    EXPECT_EQ(SiteStock(10), "10");
    stock.UpdateStockForOrderLine(-1, "BOTH", "", 1, 5, 3); // RomanCart: the default row
    EXPECT_EQ(SiteStock(10), "7");
    stock.UpdateStockForOrderLine(1, "", "", 1, 1, 2); // by number, Amazon: no row 2, so row 0
    EXPECT_EQ(SiteStock(10), "5");
    // Both products carry the title Widget, but only the second has a row of platform 3. The
    // channel therefore has a part in finding a product by title.
    stock.UpdateStockForOrderLine(-1, "", "Widget", 1, 3, 1); // by title, PlayTrade: platform 3
    EXPECT_EQ(SiteStock(23), "9");

    // The product exists, yet without a usable platform row not even its current stock is touched.
    stock.UpdateStockForOrderLine(-1, "NEITHER", "", 1, 0, 4); // no row 1, no row 0: unchanged
    EXPECT_EQ(Stock(2), "50");
    EXPECT_EQ(SiteStock(23), "9");
    // With no number, SKU or title there is nothing to look for, and an unknown SKU ends the same
    // way: an empty result and no change.
    EXPECT_EQ(stock.UpdateStockForOrderLine(-1, "", "", 1, 0, 4), "");
    EXPECT_EQ(stock.UpdateStockForOrderLine(-1, "UNKNOWN", "", 1, 0, 4), "");
    EXPECT_TRUE(Logged("Product found (BOTH)"));
    // From the first line above: the site stock covered all 4 units, 10 down to 6, so the current
    // stock still stands at 50.
    EXPECT_TRUE(Logged("BOTH stock updated. 50 remaining (site stock (6))"));
}

TEST_F(StockControlTest, HoldsStockSettingPicksTheStockControlledProductOfASharedSku) {
    Product({1, "SHARED", 0, 50});
    Platform(1, 0);
    Product({2, "SHARED", 1, 50});
    Platform(2, 0);

    // The first product with the SKU is taken even though it has no stock control. The search does
    // not go on to the second, so neither stock moves.
    CStockControl({Db(), false, settings}).UpdateStockForOrderLine(-1, "SHARED", "", 1, 4, 5);
    EXPECT_EQ(Stock(1), "50"); // the first match, without stock control
    EXPECT_EQ(Stock(2), "50");

    // Has to be written before the next CStockControl is made. With 1 the product without stock
    // control is passed over and the 5 units come off product 2, 50 to 45.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "OtherProductHoldsStock", 1);
    CStockControl stock(Db(), false); // reads the setting
    stock.UpdateStockForOrderLine(-1, "SHARED", "", 1, 4, 5);
    EXPECT_EQ(Stock(1), "50");
    EXPECT_EQ(Stock(2), "45");
}

TEST_F(StockControlTest, ComponentsAreLoweredAlongTheChainAndACycleIsTakenOnce) {
    // Component numbers and quantities are two bracketed lists matched by position: one KIT holds
    // two of product 12 and one of product 57. Quantities multiply on the way down, so 3 kits take
    // 3 x 1 x 2 = 6 of product 80 through product 57.
    Product({1, "KIT", 1, 100, 0, "[12][57]", "[2][1]"});
    Platform(1, 0);
    Product({12, "BOLT", 1, 10, 4});
    Platform(12, 0);
    Product({57, "BOX", 1, 10, 7, "[80]", "[2]"});
    Platform(57, 0);
    // Closes two loops, one to its direct holder and one to the kit at the top. Without the check
    // for products already on the chain the walk would never end. The 0 in third place has no
    // quantity beside it and moves none of the stocks checked.
    Product({80, "FOAM", 1, 100, 0, "[57][1][0]", "[1][1]"}); // 57 and 1 contain 80 already
    Platform(80, 0);

    CStockControl stock(Db(), true, settings);
    const CString outOfStock = stock.UpdateStockForOrderLine(-1, "KIT", "", 1, 4, 3);
    EXPECT_EQ(Stock(1), "97");
    EXPECT_EQ(Stock(12), "4");  // 3 x 2
    EXPECT_EQ(Stock(57), "7");  // 3 x 1
    EXPECT_EQ(Stock(80), "94"); // 3 x 1 x 2
    // Products 12 and 57 have come down exactly to their levels of 4 and 7. The kit at 97 and
    // product 80 at 94 are far above theirs and are not named.
    EXPECT_EQ(outOfStock, "12,57");
    EXPECT_TRUE(Logged("Component 57 of product 80 contains itself - skipped"));
    EXPECT_TRUE(Logged("Component 1 of product 80 contains itself - skipped"));

    // Stock control off on the kit itself: only its components move; a component ordered again
    // is named once.
    Exec("update TProductMain set bUseStockControl = 0 where nID = 1");
    EXPECT_EQ(stock.UpdateStockForOrderLine(1, "", "", 1, 4, 1), "12,57");
    EXPECT_EQ(Stock(1), "97");
    // One more kit takes 2 bolts, 4 down to 2, while the kit itself stays at 97.
    EXPECT_EQ(Stock(12), "2");
    EXPECT_TRUE(Logged("Stock control NOT enabled ()"));
}

TEST_F(StockControlTest, InTheCallersTransactionTheChangeIsTheCallersToKeep) {
    Product({1, "SKU1", 1, 10});
    Platform(1, 0);
    CStockControl stock(Db(), false, settings);
    // Asserted, since without an open transaction the rollback below would prove nothing.
    ASSERT_TRUE(Db().GetDatabase().BeginWriteTrans());
    stock.UpdateStockForOrderLine(-1, "SKU1", "", 1, 4, 4);
    // Still pending: the update joined the transaction and did not commit it. The stock of 6 is
    // seen on this connection only until the caller decides, and the rollback brings back 10.
    EXPECT_TRUE(Db().GetDatabase().IsTransactionPending());
    EXPECT_EQ(Stock(1), "6");
    Db().GetDatabase().Rollback();
    EXPECT_EQ(Stock(1), "10");

    stock.UpdateStockForOrderLine(-1, "SKU1", "", 1, 4, 4);
    // With no transaction around it the update finishes its own, so nothing stays open and the 6
    // is kept.
    EXPECT_FALSE(Db().GetDatabase().IsTransactionPending());
    EXPECT_EQ(Stock(1), "6");
}

// Two programs each lowering one product's stock, one line at a time.
VQ_CHILD(lower_stock) {
    // Declared first, so it is destroyed last and outlives the database access and the stock
    // object that follow.
    vqtest::ChildSite site;
    // The first argument is the number of lines, the second "1" to wrap them in transactions. The
    // other return codes tell the parent that the child never did its work: 2 when the database
    // did not open, 3 when a transaction did not start.
    const int lines = std::stoi(args.at(0));
    const bool inTransaction = args.at(1) == "1";
    CDBAccess db;
    if (!db.IsOpen())
        return 2;
    CStockControl stock(db, false, StockSettings());
    for (int line = 0; line < lines; ++line) {
        // The importer's way: a few lines in each transaction of its own.
        if (inTransaction && !db.GetDatabase().IsTransactionPending() && !db.GetDatabase().BeginWriteTrans())
            return 3;
        stock.UpdateStockForOrderLine(-1, "SHARED", "", 1, 4, 1);
        if (inTransaction && line % 7 == 6)
            db.GetDatabase().CommitTrans();
    }
    // 200 lines make 28 full transactions and 4 lines over. Without this commit those 4 would
    // still be pending when the child ends.
    if (db.GetDatabase().IsTransactionPending())
        db.GetDatabase().CommitTrans();
    return 0;
}

// One child groups its lines in transactions and the other lets each line stand alone, so both
// ways compete for the same row. Together they take 400 units: 50 from the site stock and 350 from
// the current stock, 1000 down to 650. If one program overwrote the other's change, more than 650
// would remain.
TEST_F(StockControlTest, TwoProgramsLoweringOneProductLoseNothing) {
    Product({1, "SHARED", 1, 1000});
    Platform(1, 5, 50);
    ASSERT_EQ(vqtest::RunChildren({{"lower_stock", {"200", "1"}}, {"lower_stock", {"200", "0"}}}), 0);
    EXPECT_EQ(SiteStock(15), "0");
    EXPECT_EQ(Stock(1), "650");
}

// What an import remembers of the rows it found gives every line what a fresh read gives it: the
// same lines against two copies of one catalogue, one of them remembering, take the same stock and
// name the same products, through components, platform rows, site stock and products not found.
TEST_F(StockControlTest, RememberedRowsGiveEachLineWhatAFreshReadGives) {
    // A second site with its own tables. The two copies never share a row, so any difference
    // between them comes from the remembering.
    CDBAccess fresh(AddSite("Fresh"));
    ASSERT_TRUE(fresh.IsOpen());
    struct Row {
        long id;
        const char* sku;
        int useStockControl;
        long currentStock, outOfStockLevel;
        const char* componentIds;
        const char* componentQtys;
        // nSellingPlatform, nSiteStock (-1: none stored), title; nSubID is nID x 10 + platform.
        std::vector<std::tuple<int, long, const char*>> platforms;
    };
    // Each product stands for one way a remembered row could go stale or be mixed up: the kit and
    // the box hold each other, two products share a SKU, and one has rows for two platforms.
    const Row catalogue[] = {
        {1, "KIT", 1, 100, 0, "[12][57]", "[2][1]", {{0, 0, "Kit"}}},
        {12, "BOLT", 1, 10, 4, "", "", {{0, 0, "Bolt"}}},
        {57, "BOX", 1, 10, 7, "[1]", "[1]", {{0, 0, "Boxed"}}}, // holds the kit that holds it
        {3, "SITE", 1, 20, 0, "", "", {{0, 2, "Site"}, {1, 4, "Site"}}},
        {4, "NOSITE", 1, 20, 0, "", "", {{0, -1, "No site stock"}}},
        {5, "SHARED", 0, 30, 0, "", "", {{0, 0, "Shared"}}},
        {6, "SHARED", 1, 30, 0, "", "", {{0, 0, "Shared"}}},
        {7, "ELSEWHERE", 1, 30, 0, "", "", {{3, 0, "Elsewhere"}}},
    };
    for (CDBAccess* db : {&Db(), &fresh}) {
        for (const Row& row : catalogue) {
            CString sql;
            sql.Format(
                "insert into TProductMain (nID, sSKU, bUseStockControl, nCurrentStock, nOutOfStockLvl, "
                "sComponentID, sComponentQty) values (%ld, '%s', %d, %ld, %ld, '%s', '%s')",
                row.id, row.sku, row.useStockControl, row.currentStock, row.outOfStockLevel, row.componentIds,
                row.componentQtys);
            ASSERT_TRUE(db->Execute(sql));
            for (const auto& [platform, siteStock, title] : row.platforms) {
                // The site stock goes in as text, so that -1 can become the word NULL. The
                // temporary string from to_string lives until the statement ends, which is long
                // enough for Format.
                sql.Format("insert into TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, sTitle) "
                           "values (%ld, %ld, %d, %s, '%s')",
                           row.id * 10 + platform, row.id, platform,
                           siteStock < 0 ? "NULL" : std::to_string(siteStock).c_str(), title);
                ASSERT_TRUE(db->Execute(sql));
            }
        }
    }
    struct Line {
        long productId;
        const char* sku;
        const char* title;
        long factor, channel, quantity;
        bool onlyStockControlled;
    };
    // The order matters, as later lines meet rows that earlier ones have read and changed.
    // Repeated lines ask for the same answer again after a change, and the two spellings of BOLT
    // must not end in two remembered stocks for one row.
    const Line lines[] = {
        {-1, "KIT", "", 1, 4, 1, false},       // the kit and its components, the cycle taken once
        {-1, "BOLT", "", 1, 4, 3, false},      // a component on a line of its own
        {-1, "bolt", "", 1, 4, 1, false},      // the same row under another spelling
        {12, "", "", 2, 4, 1, false},          // by number
        {-1, "KIT", "", 1, 4, 2, false},       // the bolts reach their level
        {-1, "", "Boxed", 1, 4, 1, false},     // by title
        {-1, "SITE", "", 1, 0, 3, false},      // platform 1: its site stock first
        {-1, "SITE", "", 1, 0, 3, false},      // the site stock runs out
        {-1, "SITE", "", 1, 5, 3, false},      // another channel: the default row
        {-1, "SITE", "", 1, 0, -6, false},     // returned units
        {-1, "NOSITE", "", 1, 4, 1, false},    // a site stock of none becomes 0
        {-1, "NOSITE", "", 1, 4, 1, false},    //
        {-1, "SHARED", "", 1, 4, 2, false},    // the first product of the SKU, no stock control
        {-1, "SHARED", "", 1, 4, 2, true},     // only the stock-controlled one
        {-1, "SHARED", "", 1, 4, 2, false},    //
        {-1, "ELSEWHERE", "", 1, 4, 1, false}, // no row for the channel, none shared
        {-1, "NOTHING", "", 1, 4, 1, false},   // no such product
        {-1, "NOTHING", "", 1, 4, 1, false},   //
    };
    // Lives outside the loop while a new CStockControl is made for every line, so this object
    // alone carries anything from one line to the next.
    CStockAnswers remembered;
    for (const Line& line : lines) {
        SCOPED_TRACE(std::string(line.sku) + line.title);
        StockSettings lineSettings = settings;
        // The setting changes from line to line with the same memory in use, so what was
        // remembered for SHARED without the setting must not answer for SHARED with it.
        lineSettings.nProductHoldsStock = line.onlyStockControlled ? 1 : 0;
        CStockControl remembering(Db(), false, lineSettings, &remembered);
        CStockControl reading(fresh, false, lineSettings);
        // Compared line by line and not just at the end, so a failure points at the first line
        // where the two part. The result lists the products at or below their level.
        EXPECT_EQ(remembering.UpdateStockForOrderLine(line.productId, line.sku, line.title, line.factor,
                                                      line.channel, line.quantity),
                  reading.UpdateStockForOrderLine(line.productId, line.sku, line.title, line.factor,
                                                  line.channel, line.quantity));
    }
    // The type of the site stock is compared too, so a stored NULL or a number kept as text cannot
    // pass for a plain 0. Sorting by key lets the two results be compared row by row.
    for (const char* sql :
         {"select nID, nCurrentStock from TProductMain order by nID",
          "select nSubID, nSiteStock, typeof(nSiteStock) from TProductMinor order by nSubID"}) {
        std::vector<CStringArray> mine, theirs;
        ASSERT_TRUE(Db().QueryRowsBound(sql, {}, mine));
        ASSERT_TRUE(fresh.QueryRowsBound(sql, {}, theirs));
        ASSERT_EQ(mine.size(), theirs.size());
        for (size_t i = 0; i < mine.size(); ++i) {
            std::string a, b;
            for (int j = 0; j < mine[i].GetSize(); ++j) {
                a += std::string(mine[i][j].GetString()) + "|";
                b += std::string(theirs[i][j].GetString()) + "|";
            }
            EXPECT_EQ(a, b);
        }
    }
    // The lines mean something only if they moved the stock.
    EXPECT_EQ(Stock(12), "-4");
    // Platform 1 has 4 in site stock. The first 3 units leave 1, and the next 3 take that and 2 of
    // the current stock, 18. The other channel uses up the 2 of the default row and 1 more, 17.
    // The 6 returned units find no site stock and go to the current stock, 23.
    EXPECT_EQ(Stock(3), "23");
    EXPECT_EQ(Stock(6), "28");
}

// Adds a sales history and a fixed day to the stock fixture, because a reorder level comes from
// what was sold in a number of days before now.
class ReorderLevelsTest : public StockControlTest {
protected:
    // An order of the given date and state with one line of the product.
    void Sale(long product, long qty, const char* date, int state = 0) {
        // One number serves as the key of both the order and its line, so a sale needs no lookup
        // to join them.
        ++orderSeq;
        CString sql;
        sql.Format("insert into TOrder (nOrderSeq, sOrderDate, nState) values (%ld, '%s', %d)", orderSeq,
                   date, state);
        Exec(sql);
        sql.Format("insert into TOrderLine (nOrderLineSeq, nOrderSeq, nProductSeq, nQty) values (%ld, %ld, "
                   "%ld, %ld)",
                   orderSeq, orderSeq, product, qty);
        Exec(sql);
    }
    long orderSeq = 0;
    // Days are counted back from the start of this date, so the order dates in the tests are
    // chosen around it. 2024 is a leap year: 30 days back is 14 February.
    vqtest::FakeClock clock{2024, 3, 15, 10, 30};
};

TEST_F(ReorderLevelsTest, LevelsFollowTheModeAndRoundToPacks) {
    // Together the five sales of product 7 test the edges of the period. Only the 40, the 5 and
    // the 3 can ever count.
    Sale(7, 40, "2024/03/01 09:00");
    Sale(7, 5, "2024/02/14 00:01");
    Sale(7, 100, "2024/02/14 00:00");    // exactly at the start of 30 days back: not counted
    Sale(7, 100, "2024/03/10 09:00", 1); // a deleted order
    Sale(7, 3, "2024/03/13 12:00");      // inside 2 days? no: 2 days back starts 2024/03/13 00:00
    Sale(8, 100, "2024/03/14 09:00");    // another product

    struct Case {
        const char* name;
        long mode, reorderDays, calcDays, packSize;
        bool addLeadTime;
        long leadDays, minimum, outOfStockIn;
        bool batches;
        long level, outOfStockOut;
    };
    // Sold in the last 30 days: 48; in the last 21: 43; in the last 2: 3.
    const Case cases[] = {
        {"worked example", 1, 14, 30, 12, true, 7, 10, 40, true, 36, 36},
        {"batches off", 1, 14, 30, 12, true, 7, 10, 40, false, 33, 33},
        {"mode 1 without lead time", 1, 14, 30, 0, false, 7, 0, 5, true, 22, 5},
        {"mode 0, reorder and lead days back", 0, 14, 0, 0, true, 7, 0, 0, true, 43, 0},
        {"mode 0 without sales gives the minimum", 0, 0, 0, 0, false, 0, 6, 9, true, 6, 6},
        {"mode 2 uses only the lead time", 2, 14, 30, 0, true, 2, 0, 0, true, 3, 0},
        {"mode 1 with 0 calculation days gives the minimum", 1, 14, 0, 0, true, 7, 4, 0, true, 4, 0},
        {"unknown mode counts from today", 9, 14, 30, 0, true, 7, 1, 0, true, 1, 0},
        {"multiple of the pack stays", 0, 14, 0, 43, true, 7, 0, 0, true, 43, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockSettings s;
        s.bStockInBatches = c.batches;
        // Passed by reference and changed by the call, so every case needs a copy of its own.
        long outOfStock = c.outOfStockIn;
        EXPECT_EQ(CReorderLevels(Db(), s).ComputeReorderLevel(c.mode, c.reorderDays, c.calcDays, c.packSize,
                                                              c.addLeadTime, c.leadDays, 7, c.minimum,
                                                              outOfStock),
                  c.level);
        EXPECT_EQ(outOfStock, c.outOfStockOut);
    }
}

TEST_F(ReorderLevelsTest, RecalculationChangesOnlyTheListedProductsAndNamesThoseBelowTheirLevel) {
    for (long id : {12, 57, 60}) {
        Product({id, "P", 1, 5, 0});
        // Nothing was sold, so the level is the minimum of 8 for each of the three, and the
        // out-of-stock level of 7 lies below it and stays.
        Exec("update TProductMain set bUseStockDays = 1, nStockCalcMode = 0, nReorderDays = 10, "
             "nMinimumLevel = 8, nOutOfStockLvl = 7 where nID = " +
             CString(std::to_string(id).c_str()));
    }
    Product({70, "NO DAYS", 1, 5, 0});
    // Has a minimum but no stock days, so no recalculation may give it a level.
    Exec("update TProductMain set nMinimumLevel = 8 where nID = 70");
    // Above the coming level of 8, so product 57 is recalculated like product 12 but not named.
    Exec("update TProductMain set nCurrentStock = 9 where nID = 57");

    CReorderLevels levels(Db(), settings);
    // The list may start with a comma. True is the automatic run, which writes to the log and
    // opens no window; the runs with false below use the notices instead.
    EXPECT_EQ(levels.CalculateReorderLevels(true, ",12,57"), "12");
    EXPECT_EQ(Value("select nReorderStockLvl || '/' || nOutOfStockLvl from TProductMain where nID = 12"),
              "8/7");
    EXPECT_EQ(Value("select nReorderStockLvl from TProductMain where nID = 60"), "");
    EXPECT_TRUE(Logged("Automatic Stock Reorder Levels being Calculated"));
    EXPECT_TRUE(Logged("2 products need their stock updating"));
    EXPECT_TRUE(Logged("Completed Automatic Stock Reorder Levels Calculations"));
    EXPECT_TRUE(notices.opened.empty());

    // Every product with stock days on; those set already are left alone.
    EXPECT_EQ(levels.CalculateReorderLevels(false, ""), "60");
    EXPECT_EQ(Value("select nReorderStockLvl from TProductMain where nID = 60"), "8");
    EXPECT_EQ(Value("select nReorderStockLvl from TProductMain where nID = 70"), "");
    // All are set by now, so the same call finds nothing. It still opens and closes a progress
    // window, which makes the two counted below.
    EXPECT_EQ(levels.CalculateReorderLevels(false, ""), "");
    EXPECT_EQ(notices.messages,
              (std::vector<std::string>{"Products reorder levels have been updated",
                                        "No Products were found to update reorder levels for"}));
    EXPECT_EQ(notices.opened.size(), 2u);
    EXPECT_EQ(notices.open, 0);
    levels.CalculateReorderLevels(true, "");
    EXPECT_TRUE(Logged("No products need their stock reorder levels updating"));

    // A list that is not of numbers reaches no SQL.
    EXPECT_EQ(levels.CalculateReorderLevels(true, ",12) or (1=1"), "");
    // Asserted because back() on an empty list would be undefined.
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().back().text.find("not a product number"), std::string::npos);
}

TEST_F(StockControlTest, BulkEditsChangeTheListedProducts) {
    Product({1, "A", 0, 5});
    Platform(1, 0);
    Platform(1, 2);
    Product({2, "B", 0, 5});
    Platform(2, 0);
    CProductBulkEdits edits(Db());

    // Only the fields that are set get written. The minimum level is left unset here, so the first
    // update does not touch it.
    ProductStockEdits stockEdits;
    stockEdits.useStockControl = true;
    stockEdits.reorderLevel = CString("12");
    stockEdits.calculation = ProductStockEdits::Calculation{1, true, "30"};
    EXPECT_TRUE(edits.UpdateProducts(stockEdits, "2"));
    // The columns are joined into one text: stock control 1 and level 12, then mode 1 and lead
    // time 1, then 30 days.
    EXPECT_EQ(
        Value(
            "select bUseStockControl || nReorderStockLvl || '/' || nStockCalcMode || bAddLeadTime || '/' || "
            "nStockCalcDays from TProductMain where nID = 2"),
        "112/11/30");
    EXPECT_EQ(Value("select bUseStockControl from TProductMain where nID = 1"), "0");
    stockEdits.minimumLevel = CString("3; delete from TProductMain");
    // One value that is no number refuses the whole edit. The empty list would have reached all
    // products, yet product 1 still has stock control off, so nothing was written in part.
    EXPECT_FALSE(edits.UpdateProducts(stockEdits, ""));
    EXPECT_EQ(Value("select count(*) from TProductMain where bUseStockControl = 1"), "1");

    EXPECT_TRUE(edits.SetVATRate(17.5, "1"));
    // The rate belongs to the platform rows, so both rows of product 1 change.
    EXPECT_EQ(Value("select group_concat(dVATRate) from TProductMinor where nID = 1"), "17.5,17.5");
    EXPECT_EQ(Value("select dVATRate from TProductMinor where nID = 2"), "20.0");
    // Adds 20 percent to each price, 10 to 12, and sets the rate to the third argument. The checks
    // round because the prices are floating-point numbers.
    EXPECT_TRUE(edits.AdjustPricesForVAT(20, true, 20, ""));
    EXPECT_EQ(Value("select group_concat(round(dPrice, 6)) from TProductMinor"), "12.0,12.0,12.0");
    // With false the percentage comes off the price as it stands: 12 less 50 percent is 6, not the
    // 8 that dividing by 1.5 would give.
    EXPECT_TRUE(edits.AdjustPricesForVAT(50, false, 0, "2"));
    EXPECT_EQ(Value("select round(dPrice, 6) || '/' || dVATRate from TProductMinor where nID = 2"),
              "6.0/0.0");
    // Four messages for four edits that went through; the refused one showed none. The wording
    // depends on whether a list was given.
    EXPECT_EQ(notices.messages, (std::vector<std::string>{"Selected products have been updated",
                                                          "Selected products have been updated",
                                                          "All products have been updated",
                                                          "Selected products have been updated"}));
    EXPECT_EQ(notices.open, 0);

    // The last argument allows an existing supplier to be replaced. The first call succeeds
    // without it because the supplier is still empty, the second is refused for that reason.
    EXPECT_TRUE(edits.SetSupplier("A", "O'Brien Ltd", false));
    EXPECT_FALSE(edits.SetSupplier("A", "Other", false));
    EXPECT_EQ(Value("select sSupplier from TProductMain where nID = 1"), "O'Brien Ltd");
    EXPECT_TRUE(edits.SetSupplier("A", "Other", true));
    EXPECT_EQ(Value("select sSupplier from TProductMain where nID = 1"), "Other");
    // The whole text is compared as a SKU. No product has it, so the call fails and both products
    // remain.
    EXPECT_FALSE(edits.SetSupplier("'; delete from TProductMain; --", "X", true));
    EXPECT_EQ(Value("select count(*) from TProductMain"), "2");
}

TEST_F(StockControlTest, AddedStockOffersStockControlAndNeedsAMatch) {
    Product({1, "A", 0, 5});
    Platform(1, 0, 0, "Blue widget");
    CProductBulkEdits edits(Db());

    // The answer has to be set before the call that asks. No refuses only the stock control: the 4
    // units are added all the same, 5 to 9.
    boxes.Answer(IDNO);
    EXPECT_TRUE(edits.AddStockToProduct("A", "", 4));
    EXPECT_EQ(Value("select bUseStockControl || '/' || nCurrentStock from TProductMain"), "0/9");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "Would you like to turn stock control on for this product (Blue widget)");

    boxes.Answer(IDYES);
    // Found by EAN this time, with a negative amount that lowers the stock, 9 to 7. Yes turns
    // stock control on, which is why the next call has nothing to ask.
    EXPECT_TRUE(edits.AddStockToProduct("", "EAN1", -2));
    EXPECT_EQ(Value("select bUseStockControl || '/' || nCurrentStock from TProductMain"), "1/7");
    EXPECT_TRUE(edits.AddStockToProduct("a", "", 1)); // stock control on: no question
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(Stock(1), "8");

    // A product whose stock was never set counts from 0.
    Exec("insert into TProductMain (nID, sSKU, bUseStockControl) values (3, 'UNSET', 1)");
    EXPECT_TRUE(edits.AddStockToProduct("UNSET", "", 4));
    EXPECT_EQ(Stock(3), "4");

    // An unknown SKU and a call with neither SKU nor EAN both fail before any question, so the
    // count of boxes stays at two.
    EXPECT_FALSE(edits.AddStockToProduct("NONE", "", 4));
    EXPECT_FALSE(edits.AddStockToProduct("", "", 4));
    EXPECT_EQ(Stock(1), "8");
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

// A long list is read a part at a time: every listed product, and only those, whichever part it
// falls in and in whatever order and repeats the list names it.
TEST_F(ReorderLevelsTest, ALongListReachesEveryListedProductAcrossItsParts) {
    constexpr long kListed = 1201;
    // Makes products 1 to 1300 in one statement. With no sales the level is the minimum of 8 for
    // each; every hundredth holds 9 and the others 0, so just the hundreds are above it.
    Exec(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1300) "
        "INSERT INTO TProductMain (nID, sSKU, bUseStockControl, bUseStockDays, nStockCalcMode, nReorderDays, "
        "nMinimumLevel, nOutOfStockLvl, nCurrentStock) SELECT x, 'P' || x, 1, 1, 0, 10, 8, 7, "
        "CASE WHEN x % 100 = 0 THEN 9 ELSE 0 END FROM n");
    std::string list;
    // Counts down from 1201 and names 501 twice, so neither the order nor the repeat of the list
    // can help the result.
    for (long id = kListed; id >= 1; --id)
        list += "," + std::to_string(id) + (id == 501 ? ",501" : "");
    CReorderLevels levels(Db(), settings);
    const CString below = levels.CalculateReorderLevels(true, list.c_str());
    EXPECT_EQ(Value("select count(*) from TProductMain where nReorderStockLvl = 8"), "1201");
    // Products 1202 to 1300 were not listed and must be untouched: 99 rows.
    EXPECT_EQ(Value("select count(*) from TProductMain where nID > 1201 and nReorderStockLvl is null"), "99");
    // Named below their level in number order: all but the hundreds, which hold stock of 9.
    int position = 0;
    std::vector<long> named;
    // Tokenize sets the position to -1 only on the call after the last item, so the last number is
    // still taken.
    for (CString item = below.Tokenize(",", position); position >= 0; item = below.Tokenize(",", position))
        named.push_back(atol(item));
    // The listed products less the twelve hundreds from 100 to 1200. A repeat of 501 in the answer
    // would make it 1190.
    ASSERT_EQ(named.size(), 1189u);
    EXPECT_TRUE(std::is_sorted(named.begin(), named.end()));
    EXPECT_EQ(named.front(), 1);
    EXPECT_EQ(named.back(), 1201);
    // The list has 1202 entries, but the repeated 501 counts as one product.
    EXPECT_TRUE(Logged("1201 products need their stock updating"));
}

} // namespace
