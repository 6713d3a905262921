/*
 * Checks what an order import does around its order lines: finding or creating the shop's product,
 * changing stock, adding component lines, spreading postage and settling differences between lines
 * and order totals. A test inserts rows through the fixture, fills a line in CTestProductImport,
 * calls one or more steps and then reads the line slots or the tables. CRecordingSeam takes the
 * place of the product definitions where the question is what the import asks of them; the other
 * tests leave the seam alone. The seam is shared by the whole program, so a replaced one must be
 * put back after the test. The answers kept per SKU are tested on their own, without a database.
 */
#include "Main/import/ImportProductSeam.h"
#include "Main/import/OrderImport.h"
#include "Main/import/ProductAnswers.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Platform/Afx/CRuntime.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Opens the importer's slots and its order-added flag to the tests, which set by hand what reading
// and writing an order would otherwise have set.
class CTestProductImport : public COrderImport {
public:
    struct Options {
        bool createProducts = false;
        bool updateStock = false;
        bool paidOnly = false;
        long channel = 4; // its code column: sFennick
    };
    // The base receives the address of newProducts before that member is initialised. That is
    // allowed as long as the base only keeps the address: the member's own initialiser sets it to
    // 0 afterwards.
    CTestProductImport(CDBAccess* database, const Options& o)
        : COrderImport(o.paidOnly, CString(), 0, 0, false, false, 0.0, o.channel, true, nullptr, &newProducts,
                       false, o.createProducts, o.updateStock, "Section", "My Shop", false, database) {}
    bool Import(long&) override { return true; }

    using COrderImport::m_arrOrder;
    using COrderImport::m_arrOrderLine;
    using COrderImport::m_bOrderAdded;

    void FillLine(long orderSeq, const CString& sku, const CString& qty,
                  const CString& productSeq = CString()) {
        // Slots keep their values from call to call, so all are cleared first and a test sees only
        // what it passed. An empty productSeq stands for a line without a product.
        for (int i = 0; i < kLineSlots; ++i)
            m_arrOrderLine[i].Empty();
        m_arrOrderLine[kLineOrderSeq].Format("%ld", orderSeq);
        m_arrOrderLine[kLineSKU] = sku;
        m_arrOrderLine[kLineItemTitle] = "Item " + sku;
        m_arrOrderLine[kLineQty] = qty;
        m_arrOrderLine[kLineProductSeq] = productSeq;
    }
    long newProducts = 0;
};

// Records what the import asks of the product definitions and answers as told; reads as the
// default does.
class CRecordingSeam : public CDefaultImportProductSeam {
public:
    struct StockCall {
        long productId;
        std::string sku, title;
        long channel, quantity;
    };
    bool ChangesProducts() const override { return true; }
    CString AddFromOrderLine(CDBAccess&, long* newProductCount, bool, const CStringArray& line,
                             const CString& currency, const CString& section, long& productId, long channel,
                             bool, double costPrice, bool& wrote) override {
        wrote = true;
        // One string per call lets a test compare all the arguments at once. std::to_string writes
        // six decimals, so a cost price of 3.5 reads 3.500000.
        added.push_back(std::string(line[kLineSKU].GetString()) + "|" + currency.GetString() + "|" +
                        section.GetString() + "|" + std::to_string(channel) + "|" +
                        std::to_string(costPrice));
        // Goes through the pointer the importer was built with, so the count shows up in the
        // test's newProducts.
        ++*newProductCount;
        productId = createdId;
        return createdSKU;
    }
    CString UpdateStockForOrderLine(CDBAccess&, long*, bool, long productId, const CString& sku,
                                    const CString& title, bool, long channel, long quantity,
                                    const StockSettings&, CStockAnswers*, std::vector<StockMove>*) override {
        stock.push_back({productId, sku.GetString(), title.GetString(), channel, quantity});
        // Each call takes the next prepared answer from the front; once they are used up, the
        // answer is empty.
        CString answer = answers.empty() ? CString() : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::string> added;
    std::vector<StockCall> stock;
    std::vector<CString> answers;
    // What AddFromOrderLine hands back as the new product. A test sets both before the import
    // asks.
    CString createdSKU;
    long createdId = -1;
};

class OrderImportProductsTest : public vqtest::SiteDatabaseTest {
protected:
    // The base comes first. From then on the log's lines are also collected in list, where
    // LogCount searches them.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        listBox.emplace(g_Log, &list);
    }
    // A recording seam is a local of its test and no longer exists at this point, so the previous
    // one goes back before anything else is taken down. This runs as well for tests that never
    // called Install; they pass the null that previousSeam starts with.
    void TearDown() override {
        SetImportProductSeam(previousSeam);
        listBox.reset();
        SiteDatabaseTest::TearDown();
    }
    // For one call per test: a second would overwrite previousSeam with the first recording seam,
    // and the one from before the test would be lost.
    void Install(CImportProductSeam* seam) { previousSeam = SetImportProductSeam(seam); }
    // A product with its minor row; components as "[..][..]".
    void Product(long id, const char* sku, const char* title, const char* code = "", long pack = 0,
                 bool componentsOnOrder = false, const char* ids = "", const char* qtys = "") {
        CString sql;
        // The texts go into the statement as they are, so a caller doubles any quote. The EAN is
        // made from the id, EAN2 for product 2, which is what the component test expects as the
        // item id.
        sql.Format("insert into TProductMain (nID, sSKU, sEAN, sFennick, nSellPackSize, bComponentsOnOrder, "
                   "sComponentID, sComponentQty) values (%ld, '%s', 'EAN%ld', '%s', %ld, %d, '%s', '%s')",
                   id, sku, id, code, pack, componentsOnOrder ? 1 : 0, ids, qtys);
        Exec(sql);
        sql.Format("insert into TProductMinor (nID, sTitle) values (%ld, '%s')", id, title);
        Exec(sql);
    }
    void Order(long orderSeq, double subTotal, double subTotalTax, double pnp, double pnpTax) {
        CString sql;
        sql.Format("insert into TOrder (nOrderSeq, sSalesNum, nState, dSubTotal, dSubTotalTax, dTotalPnP, "
                   "dTotalPnPTax) values (%ld, 'S%ld', 0, %.2f, %.2f, %.2f, %.2f)",
                   orderSeq, orderSeq, subTotal, subTotalTax, pnp, pnpTax);
        Exec(sql);
    }
    // Price and total are given separately, so a test can make them disagree and see which of the
    // two a step writes.
    void Line(long lineSeq, long orderSeq, long qty, double price, double total, double tax = 0,
              double pnp = 0, double pnpTax = 0) {
        CString sql;
        sql.Format(
            "insert into TOrderLine (nOrderLineSeq, nOrderSeq, nQty, dPrice, dTotal, dTax, dPnP, dPnPTax) "
            "values (%ld, %ld, %ld, %.2f, %.2f, %.2f, %.2f, %.2f)",
            lineSeq, orderSeq, qty, price, total, tax, pnp, pnpTax);
        Exec(sql);
    }
    CString LineValue(const char* column, long lineSeq) {
        CString sql;
        sql.Format("select %s from TOrderLine where nOrderLineSeq = %ld", column, lineSeq);
        return Value(sql);
    }
    // Counts the lines that contain the text, not its occurrences: a line with it twice counts
    // once.
    int LogCount(const std::string& text) const {
        int count = 0;
        for (const CString& line : list.Lines())
            count += std::string(line.GetString()).find(text) != std::string::npos;
        return count;
    }

    // Declared before listBox so that it is destroyed after it; the log must not be left with a
    // list that is gone.
    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
    CImportProductSeam* previousSeam = nullptr;
    CTestProductImport::Options options;
};

TEST_F(OrderImportProductsTest, LookupFindsTheShopProductAndCountsItsPacks) {
    Product(1, "SHOP-6", "Six pack", "CH6", 6);
    Product(2, "SHOP-0", "Pack of none", "CH0", 0);
    Product(3, "DIRECT", "Direct", "", 12);
    Product(4, "Bob''s", "Quoted", "Q''1", 2); // the fixture's own statement doubles them
    struct Case {
        const char* given;
        long channel;
        const char* sku;
        const char* productSeq;
        const char* qty;
    };
    // Every line asks for 3, so a match by channel code multiplies by the pack size: 3 x 6 = 18
    // for CH6. Where nothing matches, the SKU stays as given and the product id stays empty.
    const Case cases[] = {
        {"CH6", 4, "SHOP-6", "1", "18"},              // the channel's code, packs of 6
        {"CH0", 4, "SHOP-0", "2", "3"},               // a pack size of 0 counts as 1
        {"DIRECT", 4, "DIRECT", "3", "3"},            // matched by its SKU: the quantity stays
        {"DIRECT", -1, "DIRECT", "3", "3"},           // no channel: by SKU only
        {"CH6", -1, "CH6", "", "3"},                  // no channel: the code is no SKU
        {"Q'1", 4, "Bob's", "4", "6"},                // quotes in the code and the SKU
        {"x' or '1'='1", 4, "x' or '1'='1", "", "3"}, // no statement of its own
        {"", 4, "", "", "3"},
    };
    for (const Case& c : cases) {
        options.channel = c.channel;
        // The channel is fixed when an importer is built, so each case needs its own; no answer of
        // an earlier case can carry over either.
        CTestProductImport importer(&Db(), options);
        importer.FillLine(1, c.given, "3");
        importer.LookupLineProduct(-1.0);
        EXPECT_EQ(importer.m_arrOrderLine[kLineSKU], c.sku) << c.given;
        EXPECT_EQ(importer.m_arrOrderLine[kLineProductSeq], c.productSeq) << c.given;
        EXPECT_EQ(importer.m_arrOrderLine[kLineQty], c.qty) << c.given;
    }
}

TEST_F(OrderImportProductsTest, CreatingProductsGoesThroughTheSeam) {
    CRecordingSeam seam;
    // Sixty characters, more than the 50 the line is expected to keep. The currency below is 70
    // long and must reach the seam cut to 50 as well.
    seam.createdSKU = CString('N', 60);
    seam.createdId = 42;
    Install(&seam);
    options.createProducts = true;
    CTestProductImport importer(&Db(), options);
    importer.m_arrOrder[kOrderCurrency] = CString('C', 70);
    importer.FillLine(1, "CODE", "2");
    importer.LookupLineProduct(3.5);
    ASSERT_EQ(seam.added.size(), 1u);
    // The 3.5 given to LookupLineProduct arrives as the cost price; the section and the channel
    // are those the importer was built with.
    EXPECT_EQ(seam.added[0], "CODE|" + std::string(50, 'C') + "|Section|4|3.500000");
    EXPECT_EQ(importer.newProducts, 1);
    EXPECT_EQ(importer.m_arrOrderLine[kLineSKU], CString('N', 50));
    EXPECT_EQ(importer.m_arrOrderLine[kLineProductSeq], "42");
    EXPECT_EQ(importer.m_arrOrderLine[kLineQty], "2") << "no product row: a pack of 1";
}

TEST_F(OrderImportProductsTest, StockChangesOnlyForAddedAndWhenAskedPaidOrders) {
    Product(1, "SHOP-6", "Six pack", "CH6", 6);
    CRecordingSeam seam;
    Install(&seam);
    options.updateStock = true;
    // With this on, the payment status decides as well: below, "10" lets the stock change and "1"
    // does not.
    options.paidOnly = true;
    CTestProductImport importer(&Db(), options);
    importer.m_arrOrder[kOrderPaymentStatus] = "10";

    importer.m_bOrderAdded = false;
    importer.FillLine(1, "CH6", "2", "1");
    // Nothing to do is no failure: the call returns true for an order that is skipped, and only
    // the untouched record shows that the seam was not asked.
    EXPECT_TRUE(importer.UpdateStockForLine());
    EXPECT_TRUE(seam.stock.empty()) << "an order that was there already";

    importer.m_bOrderAdded = true;
    importer.m_arrOrder[kOrderPaymentStatus] = "1";
    EXPECT_TRUE(importer.UpdateStockForLine());
    EXPECT_TRUE(seam.stock.empty()) << "not paid";

    importer.m_arrOrder[kOrderPaymentStatus] = "10";
    // One answer for each of the three calls that follow: a single SKU, nothing, and two SKUs at
    // once.
    seam.answers = {"SHOP-6", "", "A,B"};
    importer.FillLine(1, "CH6", "2", "1");
    EXPECT_TRUE(importer.UpdateStockForLine());
    importer.FillLine(1, "CH6", "1", "99"); // an id without a row
    EXPECT_TRUE(importer.UpdateStockForLine());
    importer.FillLine(1, "OTHER", "4");
    EXPECT_TRUE(importer.UpdateStockForLine());
    ASSERT_EQ(seam.stock.size(), 3u);
    // The line named product 1, yet the seam is given -1 and has to go by the SKU.
    EXPECT_EQ(seam.stock[0].productId, -1);
    EXPECT_EQ(seam.stock[0].sku, "SHOP-6") << "the channel code made the shop's SKU";
    EXPECT_EQ(seam.stock[0].title, "Item CH6");
    EXPECT_EQ(seam.stock[0].channel, 4);
    // The product comes in packs of 6, but no 12 is passed on: multiplying by the pack belongs to
    // LookupLineProduct, which this test does not call.
    EXPECT_EQ(seam.stock[0].quantity, 2) << "the quantity as the line holds it";
    EXPECT_EQ(seam.stock[1].quantity, 1);
    EXPECT_EQ(seam.stock[2].sku, "OTHER");
    EXPECT_EQ(importer.GetStockUpdatedProducts(), "SHOP-6,A,B") << "an empty answer keeps the list";
}

TEST_F(OrderImportProductsTest, ComponentLinesFollowTheProductsTree) {
    // Kit: Bolt x2, Box x1 (and Extra, which has no quantity). Box: Kit x1 (a cycle), Lid x3.
    // Bolt lists components but does not add them to orders.
    Product(1, "KIT", "Kit", "", 0, true, "[2][3][5]", "[2][1]");
    Product(2, "BOLT", "Bolt", "", 0, false, "[5]", "[1]");
    Product(3, "BOX", "Box", "", 0, true, "[1][4]", "[1][3]");
    Product(4, "LID", "Lid");
    Product(5, "EXTRA", "Extra");
    CTestProductImport importer(&Db(), options);
    // Two kits are ordered, so each quantity in the tree is multiplied by 2. The price set next
    // must not reach the component lines, while the shipped mark must.
    importer.FillLine(7, "KIT", "2", "1");
    importer.m_arrOrderLine[kLinePrice] = "9.99";
    importer.m_arrOrderLine[kLineShipped] = "1";
    importer.AddComponentLines();

    EXPECT_EQ(importer.m_arrOrderLine[kLineSKU], "KIT") << "the importer's line is left as it was";
    EXPECT_EQ(importer.m_arrOrderLine[kLinePrice], "9.99");
    struct Expected {
        const char* sku;
        const char* title;
        const char* qty;
        const char* product;
    };
    // In the order the lines are written. Bolt is 2 x 2 = 4 and Box 2 x 1 = 2; inside Box, Kit is
    // 2 x 1 = 2 and Lid 2 x 3 = 6. The inner Kit gets a line but is not opened again, or the walk
    // would never end. Extra is missing both times: Kit gives it no quantity, and Bolt's own list
    // is not followed.
    const Expected expected[] = {{"BOLT", "Bolt", "4", "2"},
                                 {"BOX", "Box", "2", "3"},
                                 {"KIT", "Kit", "2", "1"},
                                 {"LID", "Lid", "6", "4"}};
    // The loop below looks at the first four rows only, so a fifth would go unnoticed without this
    // count.
    ASSERT_EQ(Value("select count(*) from TOrderLine"), "4");
    CRecordset rs(&Db().GetDatabase());
    rs.Open(CRecordset::forwardOnly,
            "select sSKU, sItemTitle, nQty, nProductSeq, nOrderSeq, dPrice, dTotal, sItemID, nShipped from "
            "TOrderLine order by nOrderLineSeq",
            CRecordset::readOnly);
    for (const Expected& e : expected) {
        ASSERT_FALSE(rs.IsEOF());
        CString value;
        // The cast selects the overload that takes a column index; a plain 0 could also be taken
        // for a null column name. The indexes follow the order of the select list.
        rs.GetFieldValue(short(0), value);
        EXPECT_EQ(value, e.sku);
        rs.GetFieldValue(short(1), value);
        EXPECT_EQ(value, e.title);
        rs.GetFieldValue(short(2), value);
        EXPECT_EQ(value, e.qty) << e.sku;
        rs.GetFieldValue(short(3), value);
        EXPECT_EQ(value, e.product);
        rs.GetFieldValue(short(4), value);
        EXPECT_EQ(value, "7");
        rs.GetFieldValue(short(5), value);
        EXPECT_EQ(AfxAtof(value), 0.0);
        rs.GetFieldValue(short(6), value);
        EXPECT_EQ(AfxAtof(value), 0.0);
        rs.GetFieldValue(short(7), value);
        EXPECT_EQ(value, CString("EAN") + e.product);
        rs.GetFieldValue(short(8), value);
        EXPECT_EQ(value, "1") << "shipped as the line it belongs to";
        rs.MoveNext();
    }
    rs.Close();
    // Once, for the Kit met inside Box; a second message would mean that the cycle had been walked
    // further.
    EXPECT_EQ(LogCount("component of itself"), 1);
}

TEST_F(OrderImportProductsTest, ComponentLinesNeedAProductWithComponentsOnOrder) {
    Product(1, "PLAIN", "Plain", "", 0, false, "[2]", "[1]");
    Product(2, "PART", "Part");
    CTestProductImport importer(&Db(), options);
    // In turn: a product that lists a component but does not add it to orders, a line without a
    // product, an id without a row, and text that is more than a number. None may add a line or
    // fail.
    for (const char* productSeq : {"1", "", "99", "1; delete from TOrderLine"}) {
        importer.FillLine(7, "X", "2", productSeq);
        importer.AddComponentLines();
    }
    EXPECT_EQ(Value("select count(*) from TOrderLine"), "0");
}

TEST_F(OrderImportProductsTest, ComponentsAndFollowUpsGoWithTheirOrder) {
    Product(1, "KIT", "Kit", "", 0, true, "[2]", "[1]");
    Product(2, "BOLT", "Bolt");
    Order(1, 0, 0, 10.00, 0);
    // Inserted before the order is begun, so the roll-back below must leave this row and undo only
    // what came after it.
    Line(11, 1, 1, 0, 0);
    CTestProductImport importer(&Db(), options);
    ASSERT_TRUE(importer.BeginOrder());
    importer.FillLine(1, "KIT", "1", "1");
    importer.AddComponentLines();
    // Two lines share the 10.00: the one inserted above and the Bolt line just added.
    importer.DistributePostage(1, 10.00, 0, 2);
    importer.LinkLinesToProducts(1);
    EXPECT_TRUE(importer.IsOrderOpen()) << "the follow-ups join the order's transaction";
    EXPECT_FALSE(importer.EndOrder(false));
    EXPECT_EQ(Value("select count(*) from TOrderLine"), "1");
    EXPECT_EQ(AfxAtof(LineValue("dPnP", 11)), 0.0);

    importer.FillLine(1, "KIT", "1", "1");
    importer.AddComponentLines();
    EXPECT_EQ(Value("select count(*) from TOrderLine"), "2") << "on its own it commits";
}

TEST_F(OrderImportProductsTest, PostageIsSpreadAndTheLastLineTakesWhatIsLeft) {
    Order(1, 10.00, 2.00, 10.00, 2.00);
    Line(11, 1, 2, 1.50, 3.00, 0.60);
    Line(12, 1, 1, 3.00, 3.00, 0.60);
    Line(13, 1, 1, 99.00, 4.00, 0.80); // a price that is not its total shows whether it was written
    CTestProductImport importer(&Db(), options);
    // 10.00 over 3 lines is 3.33 each and 2.00 is 0.67 each. Rounded, they add up to 9.99 and
    // 2.01, one cent under and one cent over the order's figures.
    importer.DistributePostage(1, 10.00, 2.00, 3);
    for (long line : {11L, 12L, 13L}) {
        EXPECT_EQ(AfxAtof(LineValue("dPnP", line)), 3.33);
        EXPECT_EQ(AfxAtof(LineValue("dPnPTax", line)), 0.67);
    }
    // The last line takes both differences: 3.33 + 0.01 = 3.34 for the postage and 0.67 - 0.01 =
    // 0.66 for its tax, so the sums are 10.00 and 2.00 again.
    importer.RecalculateImportedLines("1");
    EXPECT_EQ(AfxAtof(LineValue("dPnP", 13)), 3.34);
    EXPECT_EQ(AfxAtof(LineValue("dPnPTax", 13)), 0.66);
    EXPECT_EQ(AfxAtof(LineValue("dPnP", 12)), 3.33);
    EXPECT_EQ(AfxAtof(LineValue("dPrice", 13)), 99.00) << "goods and tax added up already";
    EXPECT_EQ(AfxAtof(LineValue("dTotal", 13)), 4.00);

    // Nothing to spread, or no lines to spread it over.
    importer.DistributePostage(1, 0, 0, 3);
    importer.DistributePostage(1, 5, 1, 0);
    EXPECT_EQ(AfxAtof(LineValue("dPnP", 11)), 3.33);
}

TEST_F(OrderImportProductsTest, RecalculationGivesEachOrdersDifferenceToItsLastLine) {
    Order(1, 10.00, 1.00, 0, 0); // goods 0.50 short
    Line(11, 1, 1, 4.00, 4.00, 0.50);
    Line(12, 1, 1, 5.50, 5.50, 0.50);
    Order(2, 12.00, 0, 0, 0); // the last line holds two
    Line(21, 2, 1, 5.00, 5.00);
    Line(22, 2, 2, 3.00, 6.00);
    // It is 0.50 short as well, so its line would change if the order were reached.
    Order(3, 1.00, 0, 0, 0); // not in the list
    Line(31, 3, 1, 0.50, 0.50);
    CTestProductImport importer(&Db(), options);
    importer.RecalculateImportedLines("1,2,x) or (1=1");
    EXPECT_EQ(AfxAtof(LineValue("dTotal", 12)), 6.00);
    EXPECT_EQ(AfxAtof(LineValue("dPrice", 12)), 6.00) << "a line of one: its price is its total";
    EXPECT_EQ(AfxAtof(LineValue("dTotal", 11)), 4.00);
    EXPECT_EQ(AfxAtof(LineValue("dTax", 12)), 0.50);
    EXPECT_EQ(AfxAtof(LineValue("dTotal", 22)), 7.00);
    EXPECT_EQ(AfxAtof(LineValue("dPrice", 22)), 3.00);
    EXPECT_EQ(AfxAtof(LineValue("dTotal", 31)), 0.50);
}

// The orders are read a batch at a time: the ones past the first batch are settled too.
TEST_F(OrderImportProductsTest, RecalculationReachesEveryBatchOfALongImport) {
    constexpr long kOrders = 1203;
    // One transaction around the 2406 inserts saves a commit for each. It has to end before the
    // importer starts its own work.
    Exec("begin");
    // The comma-separated order ids; inside this test the name hides the fixture's list of log
    // lines.
    CString list;
    for (long order = 1; order <= kOrders; ++order) {
        Order(order, 10.00, 0, 0, 0); // every order 1.00 short in its goods
        // The line takes the order's number as its own id, so LineValue can be asked with the
        // order number below.
        Line(order, order, 1, 9.00, 9.00);
        list += (order == 1 ? "" : ",") + FormatLongText(order);
    }
    Exec("commit");
    CTestProductImport importer(&Db(), options);
    importer.RecalculateImportedLines(list);
    // The orders on either side of 500 and of 1000, where an order could be lost between two
    // reads, and the very last one, which belongs to a batch that is not full.
    for (long order : {1L, 500L, 501L, 1000L, 1001L, kOrders})
        EXPECT_EQ(AfxAtof(LineValue("dTotal", order)), 10.00) << "order " << order;
}

TEST_F(OrderImportProductsTest, TheSeamIsReplacedAndRestored) {
    CRecordingSeam seam;
    // Setting a seam returns the one it replaces. The test puts the original back itself, before
    // its own seam goes out of scope.
    CImportProductSeam* original = SetImportProductSeam(&seam);
    EXPECT_EQ(&GetImportProductSeam(), &seam);
    EXPECT_EQ(SetImportProductSeam(original), &seam);
    EXPECT_TRUE(GetImportProductSeam().ChangesProducts()) << "the default creates products";
}

// An import remembers the stock rows it found between orders, and takes each line's stock from the
// figures its own writes left; another program's write and an order rolled back make it read them
// again.
TEST_F(OrderImportProductsTest, RememberedStockIsReadAgainAfterAnotherWriterOrARollBack) {
    Exec("insert into TProductMain (nID, sSKU, bUseStockControl, nCurrentStock) values (1, 'ONE', 1, 100)");
    Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle) values (1, 1, 0, 'One')");
    options.updateStock = true;
    // One importer for all four orders: what is tested is the stock it remembers from one order to
    // the next.
    CTestProductImport importer(&Db(), options);
    importer.m_arrOrder[kOrderPaymentStatus] = "10";
    // Begins an order, takes stock for each quantity and then commits or rolls back as keep says.
    // It must return void, because ASSERT_TRUE leaves the function with a bare return.
    auto order = [&](std::vector<const char*> quantities, bool keep) {
        ASSERT_TRUE(importer.BeginOrder());
        // No order row is written here, so the flag is set by hand; without it UpdateStockForLine
        // would pass over the lines.
        importer.m_bOrderAdded = true;
        for (const char* quantity : quantities) {
            importer.FillLine(1, "ONE", quantity);
            importer.UpdateStockForLine();
        }
        EXPECT_EQ(importer.EndOrder(keep), keep);
    };
    auto stock = [&] { return Value("select nCurrentStock from TProductMain where nID = 1"); };
    // 100 - 1 - 2 = 97: the second line has to count from the figure left by the first.
    order({"1", "2"}, true);
    EXPECT_EQ(stock(), "97");
    {
        // A connection of its own plays the other program; it closes at the end of the block,
        // before the next order begins.
        CDBAccess other(Site());
        ASSERT_TRUE(other.Execute("update TProductMain set nCurrentStock = 50 where nID = 1"));
    }
    // 50 - 1 = 49. Working on from the remembered 97 would give 96 and wipe out the other
    // program's figure.
    order({"1"}, true);
    EXPECT_EQ(stock(), "49") << "another program's figure";
    order({"5"}, false);
    EXPECT_EQ(stock(), "49");
    // 49 - 1 = 48. Had the importer kept the 44 of the order that was rolled back, this would come
    // to 43.
    order({"1"}, true);
    EXPECT_EQ(stock(), "48") << "the figure the rolled-back order did not leave";
}

// The product definitions may add a product or a row of one that a stock look-up of an earlier
// order would now find first: the remembered rows go.
TEST_F(OrderImportProductsTest, RememberedStockGoesWhenTheDefinitionsAddARow) {
    // Two products of SKU X, each with a code of its own: the first has no row for the channel or
    // shared (platform 3 only) until a line names it by its code, which gives it the shared row a
    // line's product needs; from then on it is the one a look-up of X finds.
    Exec("insert into TProductMain (nID, sSKU, sFennick, bUseStockControl, nCurrentStock) values (10, 'X', "
         "'BX', 1, 100)");
    Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle) values (101, 10, 3, 'B')");
    Exec("insert into TProductMain (nID, sSKU, sFennick, bUseStockControl, nCurrentStock) values (20, 'X', "
         "'AX', 1, 100)");
    Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle) values (201, 20, 0, 'A')");
    options.updateStock = true;
    // Lets the look-up go to the product definitions, which add the missing shared row. No
    // recording seam is installed, because that row has to be really written.
    options.createProducts = true;
    CTestProductImport importer(&Db(), options);
    importer.m_arrOrder[kOrderPaymentStatus] = "10";
    // The order matters. AX comes first, and X is found as product 20, the only one with a shared
    // row. BX then gives product 10 its shared row, so X must be looked up afresh.
    for (const char* code : {"AX", "BX"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(importer.BeginOrder());
        importer.m_bOrderAdded = true;
        importer.FillLine(1, code, "1");
        importer.LookupLineProduct(-1.0);
        EXPECT_EQ(importer.m_arrOrderLine[kLineSKU], "X");
        importer.UpdateStockForLine();
        EXPECT_TRUE(importer.EndOrder(true));
    }
    // One piece from each product. If the rows remembered from the AX order were still used,
    // product 20 would be at 98 and product 10 still at 100.
    EXPECT_EQ(Value("select nCurrentStock from TProductMain where nID = 20"), "99");
    EXPECT_EQ(Value("select nCurrentStock from TProductMain where nID = 10"), "99")
        << "X finds the first product once it has its shared row";
}

// A product added makes every SKU found nowhere before worth asking again, and only those: the
// SKUs found keep their answers, and a miss met after the forgetting is forgotten at the next one.
TEST(ProductAnswersTest, AddingAProductForgetsTheMissesOnly) {
    CProductAnswers answers;
    // The first value marks the SKU as found, and the id follows it. The empty braces below leave
    // the mark unset, which makes those entries misses.
    answers.RememberSku("HIT", {true, "7", "0.5"});
    answers.RememberSku("MISS-1", {});
    answers.RememberSku("MISS-2", {});
    answers.ForgetMisses();
    EXPECT_EQ(answers.bySku.size(), 1u);
    ASSERT_TRUE(answers.bySku.contains("HIT"));
    EXPECT_EQ(answers.bySku["HIT"].id, "7");

    // The same SKU misses again after being forgotten. It must be noted as a miss anew, or the
    // next ForgetMisses would leave it in place.
    answers.RememberSku("MISS-1", {});
    answers.RememberSku("LATER", {true, "9", "1"});
    answers.ForgetMisses();
    EXPECT_FALSE(answers.bySku.contains("MISS-1"));
    EXPECT_TRUE(answers.bySku.contains("LATER"));
    // With no misses left the call changes nothing: HIT and LATER remain.
    answers.ForgetMisses();
    EXPECT_EQ(answers.bySku.size(), 2u) << "nothing left to forget";
}

} // namespace
