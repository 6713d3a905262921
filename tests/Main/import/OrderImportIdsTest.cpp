// Order, line and customer numbers handed out by the import, wherever the user's counters stand
// against the ids a site's tables hold: through a real import of an order file and through a move
// of orders to another site and back. The counters are the user's, shared by every site, so they
// may stand below ids a table holds (orders moved away and back, a database from another machine,
// settings restored from an earlier file, another user's imports), with gaps above them, or above
// every id. Each case is checked for numbers held twice and for the lines and customers of every
// order, those that were there and those written.
#include "Common/Database/DBAccess.h"
#include "Common/Files/PartFile.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Main/import/NativeImportFixture.h"
#include "Main/import/NativeOrderCopy.h"
#include "Main/import/OrderImport.h"
#include "Main/orders/OrderMove.h"
#include "Main/orders/OrderServices.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The three counters, each with the ids its table holds before a case.
struct IdsCounters {
    long order = 0;
    long line = 0;
    long customer = 0;
};

// Stores the counters; 0 leaves none stored, as on an installation that never imported.
void IdsStoreCounters(const IdsCounters& counters) {
    CRegistryKey registry;
    const std::pair<const char*, long> values[] = {
        {"nOrderSeq", counters.order}, {"nOrderLineSeq", counters.line}, {"nCustSeq", counters.customer}};
    for (const auto& [name, value] : values) {
        if (value > 0)
            registry.WriteLong(RegKeyOrderProcessing, COrderImport::kCounterSubkey, name, value);
        else
            registry.DeleteValue(RegKeyOrderProcessing, COrderImport::kCounterSubkey, name);
    }
}

// The ids of the three tables that more than one row holds, as "TOrder 4, TOrderLine 7"; empty
// when every number is held once.
std::string IdsHeldTwice(CDBAccess& db) {
    std::string held;
    const std::pair<const char*, const char*> tables[] = {
        {"TOrder", "nOrderSeq"}, {"TOrderLine", "nOrderLineSeq"}, {"TCustomer", "nCustSeq"}};
    for (const auto& [table, id] : tables) {
        const CString ids =
            QueryValueText(db, CString("select group_concat(") + id + ", ' ') from (select " + id + " from " +
                                   table + " group by " + id + " having count(*) > 1 order by " + id + ")");
        if (!ids.IsEmpty())
            held += (held.empty() ? "" : ", ") + std::string(table) + " " + ids.GetString();
    }
    return held;
}

// An order's lines in their order, each " / SKU|title|quantity".
std::string IdsLinesOf(CDBAccess& db, const std::string& salesNum) {
    std::vector<CStringArray> rows;
    EXPECT_TRUE(db.QueryRowsBound("select l.sSKU, l.sItemTitle, l.nQty from TOrderLine l join TOrder o on "
                                  "l.nOrderSeq = o.nOrderSeq where o.sSalesNum = ? order by l.nOrderLineSeq",
                                  {salesNum}, rows));
    std::string text;
    for (const CStringArray& row : rows)
        text += std::string(" / ") + row[0].GetString() + "|" + row[1].GetString() + "|" + row[2].GetString();
    return text;
}

// An order as its site holds it, its numbers aside: sales number, total, invoice customer's name,
// then its lines. Empty when the site does not hold it once.
std::string IdsOrderAsStored(CDBAccess& db, const std::string& salesNum) {
    const std::vector<CRecordset::Cell> key{salesNum};
    if (db.QueryLong("select count(*) from TOrder where sSalesNum = ?", key) != 1)
        return std::string();
    std::vector<CStringArray> rows;
    EXPECT_TRUE(
        db.QueryRowsBound("select o.sSalesNum, o.dGrandTotal, (select group_concat(c.sName, '+') from "
                          "TCustomer c where c.nCustSeq = o.nInvoiceSeq) from TOrder o where "
                          "o.sSalesNum = ?",
                          key, rows));
    std::string text;
    for (int i = 0; i < rows.at(0).GetSize(); ++i)
        text += std::string(i ? "|" : "") + rows[0][i].GetString();
    return text + IdsLinesOf(db, salesNum);
}

// Every order's row with its lines' numbers, for orders that no import or move should touch.
std::string IdsRowsOf(CDBAccess& db, const CString& salesNumLike) {
    return QueryValueText(db, "select group_concat(o.nOrderSeq || ':' || o.sSalesNum || ':' || "
                              "o.nInvoiceSeq || ':' || l.nOrderLineSeq || ':' || l.sSKU, ' ') from (select * "
                              "from TOrder order by nOrderSeq) o join TOrderLine l on l.nOrderSeq = "
                              "o.nOrderSeq where o.sSalesNum like '" +
                                  salesNumLike + "'")
        .GetString();
}

CRecordset::Cell IdsCell(long value) {
    return CRecordset::Cell(static_cast<long long>(value));
}

// An order of a site under the given numbers: its customer "Buyer <salesNum>" and one line per
// line id, "SKU-A" or "SKU-B" by turns, titled after the order.
void IdsSeedOrder(CDBAccess& db, long orderSeq, long custSeq, const std::vector<long>& lineSeqs,
                  const std::string& salesNum) {
    ASSERT_TRUE(
        db.ExecuteBound("insert into TCustomer (nCustSeq, sName, sBuyerID, nType) values (?, ?, ?, 0)",
                        {IdsCell(custSeq), "Buyer " + salesNum, "buyer-" + salesNum}));
    ASSERT_TRUE(db.ExecuteBound(
        "insert into TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum, sInvoiceNumber, sCheckoutDate, "
        "nState, dGrandTotal, nPaymentStatus, nShippedStatus, sOrderChangeDate) values (?, ?, ?, ?, ?, "
        "'2026/01/05 10:00', 0, ?, 10, 0, '')",
        {IdsCell(orderSeq), IdsCell(custSeq), IdsCell(custSeq), salesNum, "INV-" + salesNum,
         CRecordset::Cell(orderSeq * 2.5)}));
    int n = 0;
    for (long lineSeq : lineSeqs) {
        ++n;
        ASSERT_TRUE(db.ExecuteBound(
            "insert into TOrderLine (nOrderLineSeq, nOrderSeq, sItemTitle, sSKU, nQty, "
            "nProductSeq, nShipped) values (?, ?, ?, ?, ?, 0, 0)",
            {IdsCell(lineSeq), IdsCell(orderSeq), "Item " + salesNum + " " + std::to_string(n),
             std::string(n % 2 ? "SKU-A" : "SKU-B"), IdsCell(n)}));
    }
}

void IdsEmptyTables(CDBAccess& db) {
    for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues"})
        ASSERT_TRUE(db.Execute(CString("delete from ") + table));
}

std::string IdsOrdersFile(int first, int last) {
    std::ostringstream text;
    CNativeOrderFileWriter writer(text, 3);
    writer.WriteHeader();
    for (int n = first; n <= last; ++n)
        writer.WriteOrder(vqtest::NumberedOrder(n, n % 3 + 1));
    return text.str();
}

class OrderImportIdsTest : public vqtest::NativeImportFileTest {};

// Order files imported into a site whose tables hold ids the counters never saw. Held orders "H<i>"
// each have two lines and a customer of their own, numbered from separate lists so that the
// counters of the three tables are tried apart.
TEST_F(OrderImportIdsTest, AnImportWritesEveryNumberFreeWhereverTheCountersStand) {
    struct ImportCase {
        const char* name;
        IdsCounters counters;
        // Another user imports orders N11 to N15 first with these counters, and N12 is deleted.
        bool anotherUser = false;
        IdsCounters anotherUsersCounters;
    };
    const std::vector<long> heldOrders{1, 2, 3, 6, 7, 8, 9, 10};
    const std::vector<long> heldLines{1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    const std::vector<long> heldCustomers{1, 2, 5, 6, 7, 8, 9, 10};
    const std::vector<ImportCase> cases{
        {"counters below a gap", {3, 4, 2}, false, {}},
        {"no counters stored", {0, 0, 0}, false, {}},
        {"counters above the tables' highest ids", {50, 60, 70}, false, {}},
        {"counters far above", {1500000000, 1600000000, 1700000000}, false, {}},
        {"counters at the highest number a counter holds", {2147483647, 2147483647, 2147483647}, false, {}},
        {"another user's counters", {3, 4, 2}, true, {30, 40, 50}},
    };
    const std::string ours = WriteFile("ours.txt", IdsOrdersFile(1, 5));
    const std::string theirs = WriteFile("theirs.txt", IdsOrdersFile(11, 15));
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        IdsEmptyTables(Db());
        for (size_t i = 0; i < heldOrders.size(); ++i)
            IdsSeedOrder(Db(), heldOrders[i], heldCustomers[i], {heldLines[2 * i], heldLines[2 * i + 1]},
                         "H" + std::to_string(heldOrders[i]));
        std::vector<std::string> theirOrders;
        if (c.anotherUser) {
            IdsStoreCounters(c.anotherUsersCounters);
            ASSERT_EQ(Run(theirs).count, 5);
            const CString n12 = Order("N12", "nOrderSeq");
            Exec("delete from TOrderLine where nOrderSeq = " + n12);
            Exec(
                "delete from TCustomer where nCustSeq in (select nInvoiceSeq from TOrder where nOrderSeq = " +
                n12 + ") or nCustSeq in (select nDeliverySeq from TOrder where nOrderSeq = " + n12 + ")");
            Exec("delete from TOrder where nOrderSeq = " + n12);
            for (const char* salesNum : {"N11", "N13", "N14", "N15"})
                theirOrders.push_back(IdsOrderAsStored(Db(), salesNum));
        }
        const std::string heldBefore = IdsRowsOf(Db(), "H%");
        const std::string theirsBefore = IdsRowsOf(Db(), "N1_");
        std::vector<std::string> heldOrdersBefore;
        for (long seq : heldOrders)
            heldOrdersBefore.push_back(IdsOrderAsStored(Db(), "H" + std::to_string(seq)));
        IdsStoreCounters(c.counters);

        const Result result = Run(ours);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.count, 5);

        EXPECT_EQ(IdsHeldTwice(Db()), "");
        EXPECT_EQ(IdsRowsOf(Db(), "H%"), heldBefore) << "the orders held keep their numbers and lines";
        EXPECT_EQ(IdsRowsOf(Db(), "N1_"), theirsBefore) << "so do the other user's";
        for (size_t i = 0; i < heldOrders.size(); ++i)
            EXPECT_EQ(IdsOrderAsStored(Db(), "H" + std::to_string(heldOrders[i])), heldOrdersBefore[i]);
        for (int n = 1; n <= 5; ++n) {
            const NativeFileOrder order = vqtest::NumberedOrder(n, n % 3 + 1);
            std::string expected;
            for (const NativeFileLine& line : order.lines)
                expected += " / " + line.sku + "|" + line.title + "|1";
            EXPECT_EQ(Count("TOrder", ("sSalesNum = '" + order.salesNumber + "'").c_str()), "1");
            EXPECT_EQ(IdsLinesOf(Db(), order.salesNumber), expected);
            EXPECT_EQ(std::string(Customer(order.salesNumber, 0, "sName").GetString()), order.invoice.name);
        }
        if (c.anotherUser) {
            int i = 0;
            for (const char* salesNum : {"N11", "N13", "N14", "N15"})
                EXPECT_EQ(IdsOrderAsStored(Db(), salesNum), theirOrders[i++]);
        }
        // The run went on above the counters and every id held, and left the counters past what it
        // handed out.
        const CString newOrders =
            "select nOrderSeq from TOrder where sSalesNum in ('N1','N2','N3','N4','N5')";
        const CString newCustomers =
            "select nInvoiceSeq from TOrder where sSalesNum in ('N1','N2','N3','N4','N5') "
            "union select nDeliverySeq from TOrder where sSalesNum in "
            "('N1','N2','N3','N4','N5')";
        struct NewRows {
            const char* table;
            const char* id;
            CString of;
            long counter;
        };
        const NewRows tables[] = {
            {"TOrder", "nOrderSeq", "nOrderSeq in (" + newOrders + ")", c.counters.order},
            {"TOrderLine", "nOrderLineSeq", "nOrderSeq in (" + newOrders + ")", c.counters.line},
            {"TCustomer", "nCustSeq", "nCustSeq in (" + newCustomers + ")", c.counters.customer},
        };
        for (const NewRows& t : tables) {
            const CString from = CString(") from ") + t.table + " where ";
            const CString heldSql = CString("select max(") + t.id + from;
            const CString firstSql = CString("select min(") + t.id + from;
            const long heldTop = AfxAtol(Value(heldSql + "not (" + t.of + ")"));
            const long lowest = std::max(heldTop, t.counter < 2147483647L ? t.counter : 0L);
            EXPECT_EQ(AfxAtol(Value(firstSql + t.of)), lowest + 1) << t.table;
            EXPECT_GE(CRegistryKey().ReadLong(RegKeyOrderProcessing, COrderImport::kCounterSubkey, t.id, 0),
                      AfxAtol(Value(CString("select max(") + t.id + ") from " + t.table)))
                << t.table;
        }
    }
}

// Orders moved from "My Shop" to "Archive" and back through the move's own interface. My Shop holds
// ten orders, M-1 to M-10, whose numbers the counters never saw (a shop brought from another
// machine): order i with customer i and lines 10i+1 and 10i+2.
class OrderImportIdsMoveTest : public vqtest::SiteDatabaseTest {
protected:
    static std::unique_ptr<CDBAccess> OpenSite(const CString& site) {
        CSiteSession session = MakeSiteSession(site);
        if (!session.EnsureSiteDSN())
            return nullptr;
        return std::make_unique<CDBAccess>(session);
    }
    static CString FolderOf(const CString& site) { return FolderOfFile(GetSiteOrderDatabasePath(site)); }

    void SetUp() override {
        SiteDatabaseTest::SetUp();
        AddSite("Archive");
        archive = OpenSite("Archive");
        ASSERT_TRUE(archive && archive->IsOpen());
        previousCopier = GetOrderCopyService();
        InstallOrderCopy();
        for (CDBAccess* db : {&Db(), archive.get()}) {
            ASSERT_TRUE(db->Execute("insert into TProductMain (nID, sSKU, bUseStockControl, nCurrentStock) "
                                    "values (1, 'SKU-A', 1, 40)"));
            ASSERT_TRUE(db->Execute("insert into TProductMain (nID, sSKU, bUseStockControl, nCurrentStock) "
                                    "values (2, 'SKU-B', 1, 70)"));
        }
    }
    void TearDown() override {
        archive.reset();
        SetOrderCopyService(previousCopier);
        SiteDatabaseTest::TearDown();
    }

    // Moves the orders of `from` with these sales numbers to the other site; false when the move
    // did not move them all.
    bool MoveTo(CDBAccess& from, const CString& fromSite, const CString& toSite,
                const std::vector<std::string>& salesNums) {
        std::vector<long> orders;
        for (const std::string& salesNum : salesNums)
            orders.push_back(from.QueryLong("select nOrderSeq from TOrder where sSalesNum = ?", {salesNum}));
        COrderMove move(from, fromSite, FolderOf(fromSite), &OpenSite);
        COrderMove::Result result;
        const bool moved = move.Move(toSite, orders, false, result);
        EXPECT_TRUE(moved) << result.strMessage.GetString();
        EXPECT_EQ(result.nMoved, static_cast<long>(salesNums.size())) << result.strMessage.GetString();
        return moved && result.nMoved == static_cast<long>(salesNums.size());
    }

    std::unique_ptr<CDBAccess> archive;
    COrderCopyService* previousCopier = nullptr;
};

TEST_F(OrderImportIdsMoveTest, OrdersMovedAwayAndBackTakeNumbersNoOtherRowHolds) {
    struct MoveCase {
        const char* name;
        // Before the move to the archive and before the move back; -1: left as the first move left them.
        IdsCounters beforeAway;
        IdsCounters beforeBack{-1, -1, -1};
        std::vector<std::string> moved;
        // Orders another user wrote into the archive before (A-<id>), under their own numbers, with
        // this user's counters at 1 (this user wrote A-1).
        std::vector<long> archiveHeld;
    };
    const std::vector<MoveCase> cases{
        {"counters that never saw the shop", {0, 0, 0}, {-1, -1, -1}, {"M-2", "M-3"}, {}},
        {"counters below the gaps the move left", {0, 0, 0}, {1, 1, 1}, {"M-2", "M-5"}, {}},
        {"counters above every id", {500, 600, 700}, {-1, -1, -1}, {"M-2", "M-3"}, {}},
        {"counters far above", {1900000000, 1900000000, 1900000000}, {-1, -1, -1}, {"M-2", "M-3", "M-7"}, {}},
        {"counters of another user's site", {1, 1, 1}, {1, 1, 1}, {"M-2", "M-3", "M-5"}, {1, 4, 5, 6}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (CDBAccess* db : {&Db(), archive.get()})
            IdsEmptyTables(*db);
        Db().GetDatabase().BeginTrans();
        for (long seq = 1; seq <= 10; ++seq)
            IdsSeedOrder(Db(), seq, seq, {seq * 10 + 1, seq * 10 + 2}, "M-" + std::to_string(seq));
        Db().GetDatabase().CommitTrans();
        for (long seq : c.archiveHeld)
            IdsSeedOrder(*archive, seq, seq, {seq * 10 + 1, seq * 10 + 2}, "A-" + std::to_string(seq));
        std::vector<std::string> all;
        for (long seq = 1; seq <= 10; ++seq)
            all.push_back("M-" + std::to_string(seq));
        std::vector<std::string> before;
        for (const std::string& salesNum : all)
            before.push_back(IdsOrderAsStored(Db(), salesNum));
        const std::string archiveBefore = IdsRowsOf(*archive, "A-%");
        auto stayed = [&] {
            // The orders that never moved, with their numbers.
            std::string rows;
            for (const std::string& salesNum : all)
                if (std::find(c.moved.begin(), c.moved.end(), salesNum) == c.moved.end())
                    rows += IdsRowsOf(Db(), salesNum.c_str()) + " ";
            return rows;
        };
        const std::string stayedBefore = stayed();
        IdsStoreCounters(c.beforeAway);

        ASSERT_TRUE(MoveTo(Db(), "My Shop", "Archive", c.moved));
        EXPECT_EQ(IdsHeldTwice(*archive), "") << "in the archive";
        EXPECT_EQ(IdsRowsOf(*archive, "A-%"), archiveBefore) << "the archive's own orders as they were";
        for (size_t i = 0; i < all.size(); ++i) {
            const bool moved = std::find(c.moved.begin(), c.moved.end(), all[i]) != c.moved.end();
            EXPECT_EQ(IdsOrderAsStored(moved ? *archive : Db(), all[i]), before[i]) << all[i];
            EXPECT_EQ(IdsOrderAsStored(moved ? Db() : *archive, all[i]), "") << all[i] << " in one site only";
        }

        if (c.beforeBack.order != -1)
            IdsStoreCounters(c.beforeBack);
        ASSERT_TRUE(MoveTo(*archive, "Archive", "My Shop", c.moved));
        EXPECT_EQ(IdsHeldTwice(Db()), "") << "in My Shop";
        EXPECT_EQ(IdsHeldTwice(*archive), "") << "in the archive";
        EXPECT_EQ(stayed(), stayedBefore) << "the orders that never moved keep their numbers and lines";
        EXPECT_EQ(IdsRowsOf(*archive, "A-%"), archiveBefore);
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(IdsOrderAsStored(Db(), all[i]), before[i]) << all[i];
            EXPECT_EQ(IdsOrderAsStored(*archive, all[i]), "") << all[i];
        }
        EXPECT_EQ(QueryValueText(Db(), "select count(*) from TOrder").GetString(), std::string("10"));
    }
}

} // namespace
