// Moving orders from "My Shop" to "Archive" through the native importer's copy: what moves, what
// stays, stock and order numbers; and programs killed part-way through a move, whose half-done move
// the next one finishes without losing or doubling an order.
#include "Main/orders/OrderMove.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/PartFile.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/LogFile.h"
#include "Common/Sites/Sites.h"
#include "Main/import/NativeOrderCopy.h"
#include "Main/orders/OrderLinesEditor.h"
#include "Main/orders/OrderListDelete.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/OrderStock.h"
#include "support/ChildProcess.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMoveLinesPerOrder = 2;
constexpr long kMoveStockA = 40;
constexpr long kMoveStockB = 70;

std::unique_ptr<CDBAccess> OpenMoveSite(const CString& site) {
    CSiteSession session = MakeSiteSession(site);
    if (!session.EnsureSiteDSN())
        return nullptr;
    return std::make_unique<CDBAccess>(session);
}

CString MoveSiteFolder() {
    return FolderOfFile(GetSiteOrderDatabasePath("My Shop"));
}

COrderMove MakeMyShopMove(CDBAccess& source) {
    return COrderMove(source, "My Shop", MoveSiteFolder(), &OpenMoveSite);
}

CRecordset::Cell MoveCell(long value) {
    return CRecordset::Cell(static_cast<long long>(value));
}

// Order `seq` of a site: sales number "M-<seq>" (or `key`), invoice "INV-<seq>", checked out on
// `date`, two lines (SKU-A x1, SKU-B x2) and a custom value naming where it was written.
void SeedMoveOrder(CDBAccess& db, long seq, const std::string& key, const std::string& note,
                   const std::string& date = "2026/01/05 10:00") {
    ASSERT_TRUE(db.ExecuteBound("INSERT INTO TCustomer (nCustSeq, sName, nType) VALUES (?, ?, 0)",
                                {MoveCell(seq), "Buyer " + std::to_string(seq)}));
    ASSERT_TRUE(db.ExecuteBound(
        "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum, sInvoiceNumber, sCheckoutDate, "
        "nState, dGrandTotal, nPaymentStatus, nShippedStatus, sOrderChangeDate) "
        "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 10, 0, '')",
        {MoveCell(seq), MoveCell(seq), MoveCell(seq), key, "INV-" + std::to_string(seq), date,
         CRecordset::Cell(seq * 2.5)}));
    for (long line = 1; line <= kMoveLinesPerOrder; ++line)
        ASSERT_TRUE(
            db.ExecuteBound("INSERT INTO TOrderLine (nOrderLineSeq, nOrderSeq, sItemTitle, sSKU, nQty, "
                            "nProductSeq, nShipped) VALUES (?, ?, ?, ?, ?, 0, 0)",
                            {MoveCell(seq * 10 + line), MoveCell(seq), std::string("Item"),
                             std::string(line == 1 ? "SKU-A" : "SKU-B"), MoveCell(line)}));
    ASSERT_TRUE(
        db.ExecuteBound("INSERT INTO TCustomValues (nOrderSeq, C1) VALUES (?, ?)", {MoveCell(seq), note}));
}

std::string MoveKey(long seq) {
    return "M-" + std::to_string(seq);
}

class OrderMoveTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        AddSite("Archive");
        archive = OpenMoveSite("Archive");
        ASSERT_TRUE(archive && archive->IsOpen());
        previousCopier = GetOrderCopyService();
        InstallOrderCopy();
        for (CDBAccess* db : {&Db(), archive.get()}) {
            ASSERT_TRUE(db->Execute("INSERT INTO TProductMain (nID, sSKU, bUseStockControl, nCurrentStock) "
                                    "VALUES (1, 'SKU-A', 1, 40)"));
            ASSERT_TRUE(db->Execute("INSERT INTO TProductMain (nID, sSKU, bUseStockControl, nCurrentStock) "
                                    "VALUES (2, 'SKU-B', 1, 70)"));
        }
    }
    void TearDown() override {
        archive.reset();
        SetOrderCopyService(previousCopier);
        SiteDatabaseTest::TearDown();
    }

    void SeedSource(long count) {
        Db().GetDatabase().BeginTrans();
        for (long seq = 1; seq <= count; ++seq)
            SeedMoveOrder(Db(), seq, MoveKey(seq), "moved");
        Db().GetDatabase().CommitTrans();
    }
    static std::string Text(CDBAccess& db, const char* sql) { return QueryValueText(db, sql).GetString(); }
    // The sales numbers of a site, by their number.
    static std::string Keys(CDBAccess& db) {
        return Text(db, "SELECT group_concat(sSalesNum, ' ') FROM (SELECT sSalesNum FROM TOrder ORDER BY "
                        "CAST(substr(sSalesNum, 3) AS INTEGER))");
    }
    // Orders of a site not whole: a line or the custom values missing or doubled.
    static std::string Broken(CDBAccess& db) {
        CString sql;
        sql.Format(
            "SELECT count(*) FROM TOrder o WHERE (SELECT count(*) FROM TOrderLine l WHERE l.nOrderSeq = "
            "o.nOrderSeq) <> %d OR (SELECT count(*) FROM TCustomValues c WHERE c.nOrderSeq = "
            "o.nOrderSeq) <> 1",
            kMoveLinesPerOrder);
        return QueryValueText(db, sql).GetString();
    }
    // Rows of the source that belong to no order.
    std::string SourceStrays() {
        return Text(Db(),
                    "SELECT (SELECT count(*) FROM TOrderLine WHERE nOrderSeq NOT IN (SELECT nOrderSeq FROM "
                    "TOrder)) + (SELECT count(*) FROM TCustomValues WHERE nOrderSeq NOT IN (SELECT "
                    "nOrderSeq FROM TOrder))");
    }
    // Every order of the seeded `count` in exactly one site, each whole; an order in both only while
    // a journal names its move. `heldBefore`: an order the archive held before the move, left out.
    void ExpectEachOrderOnce(long count, bool allowJournaled, long heldBefore = 0) {
        const bool journal = std::filesystem::exists(COrderMove::JournalPath(MoveSiteFolder()).GetString());
        // By invoice number: a sales number may be empty or shared.
        for (long seq = 1; seq <= count; ++seq) {
            if (seq == heldBefore)
                continue;
            const std::string invoice = "INV-" + std::to_string(seq);
            const std::vector<CRecordset::Cell> key{invoice};
            const long here = Db().QueryLong("SELECT count(*) FROM TOrder WHERE sInvoiceNumber = ?", key);
            const long there =
                archive->QueryLong("SELECT count(*) FROM TOrder WHERE sInvoiceNumber = ?", key);
            EXPECT_LE(there, 1) << invoice << " doubled in the archive";
            EXPECT_GE(here + there, 1) << invoice << " lost";
            if (here + there > 1) {
                EXPECT_TRUE(allowJournaled && journal) << invoice << " in both sites with no move under way";
            }
        }
        EXPECT_EQ(Broken(Db()), "0");
        EXPECT_EQ(Broken(*archive), "0");
        EXPECT_EQ(SourceStrays(), "0");
    }

    std::unique_ptr<CDBAccess> archive;
    COrderCopyService* previousCopier = nullptr;
};

TEST_F(OrderMoveTest, MovesTheChosenOrdersWholeAndLeavesWhatTheTargetHoldsUnlessOverwriting) {
    const struct {
        const char* name;
        std::vector<long> orders;
        bool overwrite;
        // An order of this number that the archive holds before the move, with one line only.
        long alreadyThere;
        const char* sourceAfter;
        const char* archiveAfter;
        const char* message;
    } cases[] = {
        {"all rows",
         {1, 2, 3, 4, 5},
         false,
         0,
         "",
         "M-1 M-2 M-3 M-4 M-5",
         "5 orders moved from My Shop to Archive"},
        {"ticked rows", {4, 2}, false, 0, "M-1 M-3 M-5", "M-2 M-4", "2 orders moved from My Shop to Archive"},
        {"one", {3}, false, 0, "M-1 M-2 M-4 M-5", "M-3", "1 order moved from My Shop to Archive"},
        {"held, no overwrite",
         {1, 2, 3},
         false,
         2,
         "M-2 M-4 M-5",
         "M-1 M-2 M-3",
         "2 orders moved from My Shop to Archive. 1 order already in Archive stayed in My Shop"},
        {"held, overwrite",
         {1, 2, 3},
         true,
         2,
         "M-4 M-5",
         "M-1 M-2 M-3",
         "3 orders moved from My Shop to Archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (CDBAccess* db : {&Db(), archive.get()})
            for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues"})
                ASSERT_TRUE(db->Execute(CString("DELETE FROM ") + table));
        SeedSource(5);
        if (c.alreadyThere) {
            SeedMoveOrder(*archive, 900, MoveKey(c.alreadyThere), "was there");
            ASSERT_TRUE(archive->Execute("DELETE FROM TOrderLine WHERE nOrderLineSeq = 9002"));
        }
        COrderMove::Result result;
        EXPECT_TRUE(MakeMyShopMove(Db()).Move("Archive", c.orders, c.overwrite, result));
        EXPECT_EQ(result.strMessage.GetString(), std::string(c.message));
        EXPECT_EQ(Keys(Db()), c.sourceAfter);
        EXPECT_EQ(Keys(*archive), c.archiveAfter);
        EXPECT_EQ(SourceStrays(), "0");
        // Each moved order arrived with its lines and custom values; a held one kept its own.
        EXPECT_EQ(Text(*archive,
                       "SELECT count(*) FROM TOrder o WHERE (SELECT count(*) FROM TOrderLine l WHERE "
                       "l.nOrderSeq = o.nOrderSeq) <> 2"),
                  c.alreadyThere && !c.overwrite ? "1" : "0");
        EXPECT_EQ(Text(*archive,
                       "SELECT group_concat(C1, ' ') FROM (SELECT c.C1 FROM TCustomValues c, TOrder o "
                       "WHERE c.nOrderSeq = o.nOrderSeq AND o.sSalesNum = 'M-2')"),
                  c.alreadyThere && !c.overwrite                    ? "was there"
                  : Keys(*archive).find("M-2") != std::string::npos ? "moved"
                                                                    : "");
        EXPECT_FALSE(std::filesystem::exists(COrderMove::JournalPath(MoveSiteFolder()).GetString()));
    }
}

TEST_F(OrderMoveTest, StockStaysAsItWasInBothSitesAndOrdersKeepTheirNumbers) {
    // The archive's own order 1 has the number the source's first order has.
    SeedMoveOrder(*archive, 1, "A-1", "archive's own");
    SeedSource(3);
    // A deleted eBay order stays deleted and eBay's, which the copy alone would not keep.
    Exec("UPDATE TOrder SET nState = 1, nOrderType = 1 WHERE nOrderSeq = 2");
    Exec("UPDATE TOrder SET nOrderType = 8 WHERE nOrderSeq <> 2");
    COrderMove::Result result;
    ASSERT_TRUE(MakeMyShopMove(Db()).Move("Archive", {1, 2, 3}, false, result));
    for (CDBAccess* db : {&Db(), archive.get()}) {
        EXPECT_EQ(Text(*db, "SELECT nCurrentStock FROM TProductMain WHERE sSKU = 'SKU-A'"),
                  std::to_string(kMoveStockA));
        EXPECT_EQ(Text(*db, "SELECT nCurrentStock FROM TProductMain WHERE sSKU = 'SKU-B'"),
                  std::to_string(kMoveStockB));
    }
    // Sales and invoice numbers and totals come along; the archive numbers the orders its own way.
    EXPECT_EQ(Text(*archive,
                   "SELECT group_concat(sSalesNum || '/' || sInvoiceNumber || '/' || CAST(dGrandTotal * "
                   "100 AS INTEGER), ' ') FROM (SELECT * FROM TOrder ORDER BY sSalesNum)"),
              "A-1/INV-1/250 M-1/INV-1/250 M-2/INV-2/500 M-3/INV-3/750");
    EXPECT_EQ(Text(*archive,
                   "SELECT group_concat(sSalesNum || '/' || nState || '/' || nOrderType, ' ') FROM (SELECT "
                   "* FROM TOrder WHERE sSalesNum LIKE 'M-%' ORDER BY sSalesNum)"),
              "M-1/0/8 M-2/1/1 M-3/0/8");
    EXPECT_EQ(Text(*archive, "SELECT count(DISTINCT nOrderSeq) FROM TOrder"), "4");
    EXPECT_EQ(Text(*archive, "SELECT sSalesNum FROM TOrder WHERE nOrderSeq = 1"), "A-1");
    EXPECT_EQ(Text(*archive,
                   "SELECT count(*) FROM TOrderLine l WHERE l.nOrderSeq NOT IN (SELECT nOrderSeq FROM "
                   "TOrder)"),
              "0");
}

// Orders whose sales number is empty or shared: none leaves the source without a copy of its own,
// and no order of the target that happens to share the number changes with them.
TEST_F(OrderMoveTest, OrdersWithoutAUniqueSalesNumberAreNeverLostAndTouchNoOtherOrder) {
    Db().GetDatabase().BeginTrans();
    SeedMoveOrder(Db(), 1, "", "moved");
    SeedMoveOrder(Db(), 2, "", "moved");
    SeedMoveOrder(Db(), 3, "M-3", "moved");
    SeedMoveOrder(Db(), 4, "M-3", "moved");
    Db().GetDatabase().CommitTrans();
    ASSERT_TRUE(Db().Execute("UPDATE TOrder SET nState = 1 WHERE nOrderSeq IN (2, 4)"));
    // The archive's own order with no sales number, live.
    SeedMoveOrder(*archive, 90, "", "archived");

    COrderMove::Result result;
    MakeMyShopMove(Db()).Move("Archive", {1, 2, 3, 4}, false, result);
    for (long seq = 1; seq <= 4; ++seq) {
        SCOPED_TRACE(seq);
        const long here = Db().QueryLong("SELECT count(*) FROM TOrder WHERE nOrderSeq = ?", {MoveCell(seq)});
        const long there = archive->QueryLong("SELECT count(*) FROM TOrder WHERE sInvoiceNumber = ?",
                                              {"INV-" + std::to_string(seq)});
        EXPECT_EQ(here + there, 1) << "in exactly one site";
    }
    EXPECT_EQ(Text(*archive, "SELECT nState FROM TOrder WHERE sInvoiceNumber = 'INV-90'"), "0")
        << "the archive's own order keeps its state";
    EXPECT_EQ(Broken(Db()), "0");
    EXPECT_EQ(Broken(*archive), "0");
    EXPECT_EQ(SourceStrays(), "0");
}

// A deleted order or a refund arrives deleted or a refund whatever its sales number; an order of
// no type stays of no type. Each order is read wherever it ended up, by its invoice number.
TEST_F(OrderMoveTest, EachOrderKeepsItsStateAndTypeWhateverItsSalesNumber) {
    const struct {
        const char* name;
        // Orders 1 and 2 of the source: sales number, nState, nOrderType ("" for none).
        const char* key[2];
        long state[2];
        const char* type[2];
        bool overwrite;
    } cases[] = {
        {"deleted, no sales number", {"", "P-2"}, {1, 0}, {"", "8"}, false},
        {"refund, no sales number", {"", "P-2"}, {0, 0}, {"1", ""}, false},
        {"deleted and refund, both no sales number", {"", ""}, {1, 0}, {"", "1"}, false},
        {"deleted, shared sales number", {"S-1", "S-1"}, {1, 0}, {"8", "8"}, false},
        {"refund after a live order, shared", {"S-1", "S-1"}, {0, 1}, {"8", "1"}, false},
        {"deleted, no sales number, overwriting", {"", "P-2"}, {1, 0}, {"", "8"}, true},
        {"refund, no sales number, overwriting", {"", "P-2"}, {0, 0}, {"1", ""}, true},
        {"deleted refund, unique, overwriting", {"U-1", "P-2"}, {1, 0}, {"1", "8"}, true},
        {"deleted and refund, both no sales number, overwriting", {"", ""}, {1, 0}, {"", "1"}, true},
        {"refund after a live order, shared, overwriting", {"S-1", "S-1"}, {0, 1}, {"8", "1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (CDBAccess* db : {&Db(), archive.get()})
            for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues"})
                ASSERT_TRUE(db->Execute(CString("DELETE FROM ") + table));
        for (long seq = 1; seq <= 2; ++seq) {
            SeedMoveOrder(Db(), seq, c.key[seq - 1], "moved");
            const std::string type = c.type[seq - 1];
            ASSERT_TRUE(Db().ExecuteBound("UPDATE TOrder SET nState = ?, nOrderType = ? WHERE nOrderSeq = ?",
                                          {MoveCell(c.state[seq - 1]),
                                           type.empty() ? CRecordset::Cell() : MoveCell(std::stol(type)),
                                           MoveCell(seq)}));
        }
        COrderMove::Result result;
        MakeMyShopMove(Db()).Move("Archive", {1, 2}, c.overwrite, result);
        for (long seq = 1; seq <= 2; ++seq) {
            SCOPED_TRACE(seq);
            const std::vector<CRecordset::Cell> invoice{"INV-" + std::to_string(seq)};
            const long here = Db().QueryLong("SELECT count(*) FROM TOrder WHERE sInvoiceNumber = ?", invoice);
            const long there =
                archive->QueryLong("SELECT count(*) FROM TOrder WHERE sInvoiceNumber = ?", invoice);
            ASSERT_EQ(here + there, 1) << "in exactly one site";
            CString stateAndType;
            ASSERT_TRUE((here ? Db() : *archive)
                            .QueryValue("SELECT nState || '/' || IFNULL(nOrderType, '') FROM TOrder WHERE "
                                        "sInvoiceNumber = ?",
                                        invoice, stateAndType));
            EXPECT_EQ(stateAndType.GetString(), std::to_string(c.state[seq - 1]) + "/" + c.type[seq - 1])
                << (here ? "in My Shop" : "in Archive");
        }
        EXPECT_FALSE(std::filesystem::exists(COrderMove::JournalPath(MoveSiteFolder()).GetString()));
    }
}

// An order moved away and back keeps what was paid for it, the grand total it was first stored with
// and its payment status: the details show what is still owed, wherever it is.
TEST_F(OrderMoveTest, AnOrderMovedAwayAndBackKeepsWhatWasPaid) {
    const struct {
        const char* name;
        long status;
        const char* paymentDate;
        double grandTotal;
        // "" for a value never set.
        const char* paid;
        const char* originalTotal;
        const char* outstanding;
        const char* statusText;
    } cases[] = {
        {"part paid, then more ordered", 9, "2026/01/06 09:00", 58.70, "45.2", "45.2",
         "\xC2\xA3"
         "13.50",
         "Partial Payment Received"},
        {"paid in full", 10, "2026/01/06 09:00", 30.00, "30.0", "25.0",
         "\xC2\xA3"
         "0.00",
         "Full Payment Received"},
        {"overpaid", 11, "2026/01/06 09:00", 20.00, "25.5", "20.0",
         "-\xC2\xA3"
         "5.50",
         "Excessive Payment Received"},
        {"nothing paid yet", 6, "", 12.00, "0.0", "12.0",
         "\xC2\xA3"
         "12.00",
         "Pending"},
        {"paid amount never stored", 9, "2026/01/06 09:00", 12.00, "", "",
         "\xC2\xA3"
         "12.00",
         "Partial Payment Received"},
    };
    auto amount = [](const char* text) {
        return *text ? CRecordset::Cell(std::stod(text)) : CRecordset::Cell();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (CDBAccess* db : {&Db(), archive.get()})
            for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues"})
                ASSERT_TRUE(db->Execute(CString("DELETE FROM ") + table));
        SeedMoveOrder(Db(), 1, "M-1", "moved");
        // Every other amount of the order, each its own.
        Exec("UPDATE TOrder SET dSubTotal = 40.1, dSubTotalTax = 8.02, dTotalPnP = 5.5, dTotalPnPTax = 1.1, "
             "dInsurance = 2, dInsuranceTax = 0.4, nFees = 1.25, dTotalTax = 9.52 WHERE nOrderSeq = 1");
        ASSERT_TRUE(
            Db().ExecuteBound("UPDATE TOrder SET nPaymentStatus = ?, sPaymentDate = ?, dGrandTotal = ?, "
                              "dTotalPaid = ?, dOriginalGrandTotal = ?, sCurrency = ? WHERE nOrderSeq = 1",
                              {MoveCell(c.status), std::string(c.paymentDate), CRecordset::Cell(c.grandTotal),
                               amount(c.paid), amount(c.originalTotal), std::string("\xC2\xA3")}));
        const std::string stored =
            "SELECT nPaymentStatus || '/' || IFNULL(dTotalPaid, '') || '/' || IFNULL(dOriginalGrandTotal, "
            "'') || "
            "'/' || dGrandTotal || '/' || dSubTotal || '/' || dSubTotalTax || '/' || dTotalPnP || '/' || "
            "dTotalPnPTax || '/' || dInsurance || '/' || dInsuranceTax || '/' || nFees || '/' || dTotalTax "
            "FROM "
            "TOrder WHERE sSalesNum = 'M-1'";
        const std::string before = Text(Db(), stored.c_str());
        ASSERT_EQ(before, std::to_string(c.status) + "/" + c.paid + "/" + c.originalTotal + "/" +
                              Text(Db(), "SELECT dGrandTotal FROM TOrder") +
                              "/40.1/8.02/5.5/1.1/2.0/0.4/1.25/9.52");

        COrderMove::Result result;
        ASSERT_TRUE(MakeMyShopMove(Db()).Move("Archive", {1}, false, result));
        ASSERT_EQ(Keys(*archive), "M-1");
        EXPECT_EQ(Text(*archive, stored.c_str()), before) << "in Archive";
        const long there = archive->QueryLong("SELECT nOrderSeq FROM TOrder WHERE sSalesNum = 'M-1'");
        for (const bool back : {false, true}) {
            SCOPED_TRACE(back ? "back in My Shop" : "in Archive");
            CDBAccess& site = back ? Db() : *archive;
            const long seq = site.QueryLong("SELECT nOrderSeq FROM TOrder WHERE sSalesNum = 'M-1'");
            COrderLinesEditor details("\xC2\xA3");
            CString condition;
            condition.Format("[TOrder].[nOrderSeq] = %ld", seq);
            ASSERT_TRUE(details.Load(site, condition, seq));
            EXPECT_EQ(details.m_sOutstandingText.GetString(), std::string(c.outstanding));
            EXPECT_EQ(details.m_sPaymentStatusText.GetString(), std::string(c.statusText));
            EXPECT_EQ(Text(site, stored.c_str()), before);
            if (!back) {
                COrderMove::Result again;
                ASSERT_TRUE(COrderMove(*archive, "Archive", FolderOfFile(GetSiteOrderDatabasePath("Archive")),
                                       &OpenMoveSite)
                                .Move("My Shop", {there}, false, again));
                ASSERT_EQ(Keys(Db()), "M-1");
            }
        }
    }
}

// ---- an order moved away and back is the order it was ------------------------------------------

// The columns of a table as the database holds them, but for those named.
std::vector<std::string> StoredColumns(CDBAccess& db, const char* table, std::set<std::string> left) {
    std::vector<CStringArray> rows;
    EXPECT_TRUE(db.QueryRowsBound(CString("SELECT name FROM pragma_table_info('") + table + "')", {}, rows));
    std::vector<std::string> columns;
    for (const CStringArray& row : rows)
        if (!left.count(row[0].GetString()))
            columns.push_back(row[0].GetString());
    return columns;
}

// Every value of the rows the condition picks, each as SQLite quotes it (type and all), rows in the
// order given.
std::string QuotedRows(CDBAccess& db, const char* table, const std::set<std::string>& left,
                       const std::string& where, const std::string& order) {
    std::string values;
    for (const std::string& column : StoredColumns(db, table, left))
        values += (values.empty() ? "" : " || '|' || ") + ("'" + column + "=' || quote(" + column + ")");
    return QueryValueText(db, ("SELECT group_concat(v, ' / ') FROM (SELECT " + values + " AS v FROM " +
                               table + " WHERE " + where + (order.empty() ? "" : " ORDER BY " + order) + ")")
                                  .c_str())
        .GetString();
}

// The order of this invoice number whole: its row, its lines, its two customers, custom values,
// waiting steps and the record of its channel account; all but the numbers each site gives its own
// rows, and the import date, which is the move's.
std::string WholeOrder(CDBAccess& db, const std::string& invoice) {
    const std::string seq = "(SELECT nOrderSeq FROM TOrder WHERE sInvoiceNumber = '" + invoice + "')";
    std::string whole = QuotedRows(
        db, "TOrder", {"nOrderSeq", "ID", "nInvoiceSeq", "nDeliverySeq", "sImportDate", "nConnectID"},
        "sInvoiceNumber = '" + invoice + "'", "");
    const std::string account =
        "SELECT quote(sConnect) FROM TConnect WHERE nConnectID = (SELECT nConnectID FROM "
        "TOrder WHERE sInvoiceNumber = '" +
        invoice + "')";
    whole += std::string("\naccount: ") + QueryValueText(db, account.c_str()).GetString();
    whole += "\nlines: " + QuotedRows(db, "TOrderLine", {"nOrderSeq", "nOrderLineSeq", "nProductSeq"},
                                      "nOrderSeq = " + seq, "nOrderLineSeq");
    for (const char* customer : {"nInvoiceSeq", "nDeliverySeq"})
        whole += std::string("\n") + customer + ": " +
                 QuotedRows(db, "TCustomer", {"nCustSeq", "ID"},
                            std::string("nCustSeq = (SELECT ") + customer +
                                " FROM TOrder WHERE sInvoiceNumber = '" + invoice + "')",
                            "");
    whole += "\ncustom: " + QuotedRows(db, "TCustomValues", {"nOrderSeq"}, "nOrderSeq = " + seq, "");
    whole += "\nwaiting: " +
             QuotedRows(db, "TOrderStepsWaiting", {"nOrderSeq"}, "nOrderSeq = " + seq, "sImportType");
    return whole;
}

// A value for every column of the row, each its own: text (with a quote in it), whole and real
// numbers with more places than two, as the column's declared type asks.
void FillEveryColumn(CDBAccess& db, const char* table, const std::string& where,
                     const std::set<std::string>& left, int seed) {
    std::vector<CStringArray> rows;
    ASSERT_TRUE(db.QueryRowsBound(CString("SELECT name, lower(type) FROM pragma_table_info('") + table + "')",
                                  {}, rows));
    std::string assignments;
    std::vector<CRecordset::Cell> values;
    int n = seed;
    for (const CStringArray& row : rows) {
        const std::string name = row[0].GetString(), type = row[1].GetString();
        if (left.count(name))
            continue;
        ++n;
        assignments += (assignments.empty() ? "" : ", ") + name + " = ?";
        if (type.find("double") != std::string::npos || type.find("float") != std::string::npos)
            values.push_back(CRecordset::Cell(n + 0.125 + n / 1000.0));
        else if (type.find("bit") != std::string::npos)
            values.push_back(CRecordset::Cell(static_cast<long long>(n % 2)));
        else if (type.find("int") != std::string::npos || type.find("long") != std::string::npos)
            values.push_back(CRecordset::Cell(static_cast<long long>(n * 7)));
        else
            values.push_back(CRecordset::Cell(name.substr(1) + " O'Neil " + std::to_string(n)));
    }
    ASSERT_TRUE(db.ExecuteBound(
        CString(("UPDATE " + std::string(table) + " SET " + assignments + " WHERE " + where).c_str()),
        values));
}

// Order `seq`: every column of it, its two lines and its customers set; custom values (some NULL),
// a waiting step and a channel account (record 1 or 2 of the site).
void SeedWholeOrder(CDBAccess& db, long seq, const std::string& salesNum) {
    SeedMoveOrder(db, seq, salesNum, "moved");
    const std::string order = "nOrderSeq = " + std::to_string(seq);
    const int seed = static_cast<int>(seq) * 100;
    FillEveryColumn(
        db, "TOrder", order,
        {"nOrderSeq", "ID", "nInvoiceSeq", "nDeliverySeq", "sSalesNum", "sInvoiceNumber", "nConnectID"},
        seed);
    ASSERT_TRUE(db.ExecuteBound(
        "UPDATE TOrder SET nConnectID = ?, sImportDate = '2020/01/01 00:00', nPaymentStatus = 9 "
        "WHERE nOrderSeq = ?",
        {MoveCell(seq % 2 + 1), MoveCell(seq)}));
    // What was never set stays unset.
    if (seq % 3 == 0) {
        ASSERT_TRUE(
            db.ExecuteBound("UPDATE TOrder SET dTotalPaid = NULL, sSalesName = NULL, nOrderType = NULL WHERE "
                            "nOrderSeq = ?",
                            {MoveCell(seq)}));
    }
    for (long line = 1; line <= kMoveLinesPerOrder; ++line)
        FillEveryColumn(db, "TOrderLine", "nOrderLineSeq = " + std::to_string(seq * 10 + line),
                        {"nOrderSeq", "nOrderLineSeq", "nProductSeq", "sSKU"},
                        seed + static_cast<int>(line) * 30);
    // A title longer than the slot's cut.
    ASSERT_TRUE(db.ExecuteBound("UPDATE TOrderLine SET sItemTitle = ? WHERE nOrderLineSeq = ?",
                                {std::string(1500, 'T'), MoveCell(seq * 10 + 1)}));
    ASSERT_TRUE(db.ExecuteBound("INSERT INTO TCustomer (nCustSeq, sName, nType) VALUES (?, 'Delivery', 1)",
                                {MoveCell(seq + 5000)}));
    ASSERT_TRUE(db.ExecuteBound("UPDATE TOrder SET nDeliverySeq = ? WHERE nOrderSeq = ?",
                                {MoveCell(seq + 5000), MoveCell(seq)}));
    for (long customer : {seq, seq + 5000})
        FillEveryColumn(db, "TCustomer", "nCustSeq = " + std::to_string(customer),
                        {"nCustSeq", "ID", "nType"}, seed + 60 + static_cast<int>(customer % 7));
    // The import would give a customer without a buyer id the name as one, and move the second
    // address line up into an empty first.
    ASSERT_TRUE(db.ExecuteBound("UPDATE TCustomer SET sBuyerID = '', sAddress1 = NULL WHERE nCustSeq = ?",
                                {MoveCell(seq)}));
    FillEveryColumn(db, "TCustomValues", order, {"nOrderSeq"}, seed);
    ASSERT_TRUE(
        db.ExecuteBound("UPDATE TCustomValues SET C7 = NULL, C9 = '' WHERE nOrderSeq = ?", {MoveCell(seq)}));
    ASSERT_TRUE(
        db.ExecuteBound("INSERT INTO TOrderStepsWaiting (nOrderSeq, sImportType, nRuns) VALUES (?, ?, ?)",
                        {MoveCell(seq), std::string("Web shop [Native]"), MoveCell(seq % 3)}));
}

void SeedAccounts(CDBAccess& db, const std::vector<std::string>& records) {
    ASSERT_TRUE(db.Execute("DELETE FROM TConnect"));
    long number = 0;
    for (const std::string& record : records) {
        CString scrambled;
        ScrambleTextReversed(record.c_str(), scrambled);
        ASSERT_TRUE(db.ExecuteBound("INSERT INTO TConnect (nID, nConnectID, sConnect) VALUES (?, ?, ?)",
                                    {MoveCell(++number), MoveCell(number), scrambled.str()}));
    }
}

TEST_F(OrderMoveTest, AnOrderMovedAwayAndBackIsTheOrderItWasColumnForColumn) {
    // Sales numbers of orders 1 to 6: one the archive holds too, two empty, two shared, one unique.
    const std::vector<std::string> salesNumbers{"W-1", "", "", "S-4", "S-4", "W-6"};
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwriting" : "not overwriting");
        for (CDBAccess* db : {&Db(), archive.get()})
            for (const char* table :
                 {"TOrder", "TOrderLine", "TCustomer", "TCustomValues", "TOrderStepsWaiting", "TMovedOrders"})
                ASSERT_TRUE(db->Execute(CString("DELETE FROM ") + table));
        // Records 1 and 2 of the archive are other accounts: the copy must not keep the number alone.
        SeedAccounts(Db(), {"#ebay:shop", "#amazon:shop"});
        SeedAccounts(*archive, {"#ebay:archive", "#amazon:archive"});
        for (long seq = 1; seq <= 6; ++seq)
            SeedWholeOrder(Db(), seq, salesNumbers[static_cast<size_t>(seq - 1)]);
        // The archive's own orders: one of W-1's number, printed and numbered its own way, and two whose
        // numbers are empty or S-4.
        SeedWholeOrder(*archive, 91, "W-1");
        ASSERT_TRUE(archive->Execute("UPDATE TOrder SET sInvoiceNumber = 'INV-BH0005', nInvoiceStatus = 3, "
                                     "nPackingListStatus = 4, sArchive = 'kept' WHERE nOrderSeq = 91"));
        SeedWholeOrder(*archive, 92, "");
        SeedWholeOrder(*archive, 93, "S-4");
        std::map<std::string, std::string> before;
        for (long seq = 1; seq <= 6; ++seq)
            before["INV-" + std::to_string(seq)] = WholeOrder(Db(), "INV-" + std::to_string(seq));
        for (const char* own : {"INV-BH0005", "INV-92", "INV-93"})
            before[own] = WholeOrder(*archive, own);
        ASSERT_NE(before["INV-1"], before["INV-2"]);

        COrderMove::Result there;
        ASSERT_TRUE(MakeMyShopMove(Db()).Move("Archive", {1, 2, 3, 4, 5, 6}, overwrite, there));
        EXPECT_EQ(there.nMoved, overwrite ? 6 : 5) << there.strMessage.GetString();
        EXPECT_EQ(there.nStayed, overwrite ? 0 : 1);
        EXPECT_EQ(Text(Db(), "SELECT group_concat(sInvoiceNumber) FROM TOrder"), overwrite ? "" : "INV-1");
        std::vector<long> moved;
        for (long seq = overwrite ? 1 : 2; seq <= 6; ++seq) {
            const std::string invoice = "INV-" + std::to_string(seq);
            SCOPED_TRACE(invoice + " in Archive");
            EXPECT_EQ(WholeOrder(*archive, invoice), before[invoice]);
            EXPECT_NE(
                Text(*archive,
                     ("SELECT sImportDate FROM TOrder WHERE sInvoiceNumber = '" + invoice + "'").c_str()),
                "2020/01/01 00:00")
                << "the import date is the move's";
            moved.push_back(
                archive->QueryLong("SELECT nOrderSeq FROM TOrder WHERE sInvoiceNumber = ?", {invoice}));
        }
        // The archive's own orders are as they were, but the one a move overwrites.
        for (const char* own : {"INV-BH0005", "INV-92", "INV-93"}) {
            SCOPED_TRACE(own);
            if (overwrite && std::string(own) == "INV-BH0005")
                EXPECT_EQ(Text(*archive, "SELECT count(*) FROM TOrder WHERE sInvoiceNumber = 'INV-BH0005'"),
                          "0");
            else
                EXPECT_EQ(WholeOrder(*archive, own), before[own]);
        }
        EXPECT_EQ(Text(*archive, "SELECT count(*) FROM TMovedOrders"), "0") << "records of a finished move";

        COrderMove::Result back;
        ASSERT_TRUE(
            COrderMove(*archive, "Archive", FolderOfFile(GetSiteOrderDatabasePath("Archive")), &OpenMoveSite)
                .Move("My Shop", moved, overwrite, back));
        EXPECT_EQ(back.nMoved, static_cast<long>(moved.size())) << back.strMessage.GetString();
        for (long seq = 1; seq <= 6; ++seq) {
            const std::string invoice = "INV-" + std::to_string(seq);
            SCOPED_TRACE(invoice + " back in My Shop");
            EXPECT_EQ(WholeOrder(Db(), invoice), before[invoice]);
        }
        EXPECT_EQ(Text(Db(), "SELECT count(*) FROM TMovedOrders"), "0");
    }
}

// Two orders of one sales number in different batches of a move: neither finds or overwrites the
// other's copy, with overwrite or without; both move.
TEST_F(OrderMoveTest, OrdersSharingASalesNumberAcrossBatchesAreNeverLost) {
    constexpr long kOrders = 60;
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwriting" : "not overwriting");
        for (CDBAccess* db : {&Db(), archive.get()})
            for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues"})
                ASSERT_TRUE(db->Execute(CString("DELETE FROM ") + table));
        SeedSource(kOrders);
        // The first batch takes orders 1 to 50, the second the rest.
        Exec("UPDATE TOrder SET sSalesNum = 'M-1' WHERE nOrderSeq = 55");
        Exec("UPDATE TOrder SET sSalesNum = '' WHERE nOrderSeq IN (7, 57)");
        std::vector<long> all;
        for (long seq = 1; seq <= kOrders; ++seq)
            all.push_back(seq);
        COrderMove::Result result;
        MakeMyShopMove(Db()).Move("Archive", all, overwrite, result);
        for (long seq = 1; seq <= kOrders; ++seq) {
            const std::vector<CRecordset::Cell> invoice{"INV-" + std::to_string(seq)};
            EXPECT_EQ(Db().QueryLong("SELECT count(*) FROM TOrder WHERE sInvoiceNumber = ?", invoice) +
                          archive->QueryLong("SELECT count(*) FROM TOrder WHERE sInvoiceNumber = ?", invoice),
                      1)
                << "order " << seq << " in exactly one site";
        }
        EXPECT_EQ(result.nMoved, kOrders) << result.strMessage.GetString();
        EXPECT_EQ(Broken(Db()), "0");
        EXPECT_EQ(Broken(*archive), "0");
        EXPECT_EQ(SourceStrays(), "0");
    }
}

TEST_F(OrderMoveTest, NoTargetOrTheSiteItselfMovesNothing) {
    SeedSource(2);
    for (const char* target : {"", "My Shop", "Nowhere"}) {
        SCOPED_TRACE(target);
        COrderMove::Result result;
        EXPECT_FALSE(MakeMyShopMove(Db()).Move(target, {1, 2}, false, result));
        EXPECT_FALSE(result.strMessage.IsEmpty());
        EXPECT_EQ(Keys(Db()), "M-1 M-2");
        EXPECT_EQ(Keys(*archive), "");
    }
}

} // namespace

// A copy service that stops the program for good at a chosen point of the first batch: "before" the
// copy, after "half" of its orders or after "all" of them were copied into the target.
namespace {

class CStoppingCopy : public COrderCopyService {
public:
    CStoppingCopy(std::string stop, std::string marker)
        : m_stop(std::move(stop)), m_marker(std::move(marker)) {}
    bool CopyOrders(CDBAccess& source, CDBAccess& target, const CString& orderIds, Existing existing,
                    const CString& move, CString& copiedIds) override {
        std::vector<long> orders = COrderListDelete::ParseOrderIds(orderIds);
        if (m_stop == "half")
            orders.resize(orders.size() / 2);
        if (m_stop != "before") {
            CString some;
            for (long order : orders) {
                CString text;
                text.Format("%ld", order);
                some += (some.IsEmpty() ? "" : ",") + text;
            }
            m_real.CopyOrders(source, target, some, existing, move, copiedIds);
        }
        std::ofstream(m_marker) << "stopped";
        for (;;)
            pause();
    }

private:
    CNativeOrderCopy m_real;
    std::string m_stop;
    std::string m_marker;
};

} // namespace

// args: overwrite (0 or 1), where to stop ("before", "half", "all", or "none" to run to the end,
// "finish" to finish a move cut short and move nothing more), the marker file.
VQ_CHILD(move_my_shop_orders) {
    vqtest::ChildSite site;
    CNativeOrderCopy real;
    CStoppingCopy stopping(args.at(1), args.at(2));
    const bool toTheEnd = args.at(1) == "none" || args.at(1) == "finish";
    SetOrderCopyService(toTheEnd ? static_cast<COrderCopyService*>(&real) : &stopping);
    CDBAccess source;
    if (!source.IsOpen())
        return 2;
    std::vector<CStringArray> rows;
    source.QueryRowsBound("SELECT nOrderSeq FROM TOrder", {}, rows);
    std::vector<long> orders;
    if (args.at(1) != "finish") {
        for (const CStringArray& row : rows)
            orders.push_back(std::atol(row[0].GetString()));
    }
    std::ofstream(args.at(2) + ".started") << "started";
    COrderMove::Result result;
    return MakeMyShopMove(source).Move("Archive", orders, args.at(0) == "1", result) ? 0 : 3;
}

namespace {

class OrderMoveKillTest : public OrderMoveTest {
protected:
    static bool WaitForMoveFile(const std::string& path) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(path)) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    static void KillMover(pid_t pid) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
};

TEST_F(OrderMoveKillTest, AMoveKilledAtEachStepIsFinishedByTheNextOne) {
    constexpr long kOrders = 8;
    const struct {
        const char* stop;
        bool overwrite;
    } cases[] = {{"before", false}, {"half", false}, {"all", false},
                 {"before", true},  {"half", true},  {"all", true}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stop) + (c.overwrite ? " overwriting" : ""));
        for (CDBAccess* db : {&Db(), archive.get()})
            for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues"})
                ASSERT_TRUE(db->Execute(CString("DELETE FROM ") + table));
        SeedSource(kOrders);
        // With overwrite the archive's older copy of M-2 is replaced; without, M-2 stays at home.
        SeedMoveOrder(*archive, 900, MoveKey(2), "was there");
        const std::string marker = Path("stopped" + std::to_string(++round));
        const pid_t pid =
            vqtest::StartChild("move_my_shop_orders", {c.overwrite ? "1" : "0", c.stop, marker});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForMoveFile(marker));
        KillMover(pid);
        ExpectEachOrderOnce(kOrders, true, 2);

        // The next move (of nothing more) finishes the one cut short first.
        COrderMove::Result result;
        ASSERT_TRUE(MakeMyShopMove(Db()).Move("Archive", {}, c.overwrite, result));
        ExpectEachOrderOnce(kOrders, false, 2);
        EXPECT_EQ(Keys(Db()), c.overwrite ? "" : "M-2");
        EXPECT_EQ(Keys(*archive), "M-1 M-2 M-3 M-4 M-5 M-6 M-7 M-8");
        EXPECT_EQ(Text(*archive,
                       "SELECT C1 FROM TCustomValues c, TOrder o WHERE c.nOrderSeq = o.nOrderSeq AND "
                       "o.sSalesNum = 'M-2'"),
                  c.overwrite ? "moved" : "was there");
        EXPECT_NE(result.strMessage.Find("moved from My Shop to Archive"), -1)
            << result.strMessage.GetString();
        EXPECT_FALSE(std::filesystem::exists(COrderMove::JournalPath(MoveSiteFolder()).GetString()));
    }
}

// A move cut short names its source and target to whoever asks before a site goes (a site's delete):
// both sites are told with how to finish it, any other site is not, and a finished move names none.
TEST_F(OrderMoveKillTest, AMoveCutShortNamesItsTwoSitesUntilItIsFinished) {
    AddSite("Outlet");
    SeedSource(4);
    const std::string marker = Path("stopped");
    const pid_t pid = vqtest::StartChild("move_my_shop_orders", {"0", "half", marker});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForMoveFile(marker));
    KillMover(pid);
    const auto named = [](const char* site) {
        std::vector<std::string> texts;
        for (const CString& text : COrderMove::UnfinishedMovesNaming(site))
            texts.push_back(text.GetString());
        return texts;
    };
    EXPECT_EQ(named("Archive"),
              std::vector<std::string>{"a move of orders from \"My Shop\" to it was cut short: "
                                       "open \"My Shop\" and move orders to finish it"});
    EXPECT_EQ(
        named("My Shop"),
        std::vector<std::string>{"a move of its orders to \"Archive\" was cut short: open it and move orders "
                                 "to finish it"});
    EXPECT_EQ(named("Outlet"), std::vector<std::string>{});

    COrderMove::Result result;
    ASSERT_TRUE(MakeMyShopMove(Db()).Move("Archive", {}, false, result));
    EXPECT_EQ(named("Archive"), std::vector<std::string>{});
    EXPECT_EQ(named("My Shop"), std::vector<std::string>{});
}

// The copies a killed move made are known by their records, not by sales numbers: finishing copies
// none of them again and leaves none in the source, whatever its sales number.
TEST_F(OrderMoveKillTest, AMoveKilledAfterCopyingOrdersWithoutOwnSalesNumbersEndsWithEachInOneSite) {
    constexpr long kOrders = 8;
    int round = 0;
    for (const char* stop : {"half", "all"}) {
        for (const bool overwrite : {false, true}) {
            SCOPED_TRACE(std::string(stop) + (overwrite ? " overwriting" : ""));
            for (CDBAccess* db : {&Db(), archive.get()})
                for (const char* table :
                     {"TOrder", "TOrderLine", "TCustomer", "TCustomValues", "TMovedOrders"})
                    ASSERT_TRUE(db->Execute(CString("DELETE FROM ") + table));
            SeedSource(kOrders);
            Exec("UPDATE TOrder SET sSalesNum = '' WHERE nOrderSeq IN (1, 3)");
            Exec("UPDATE TOrder SET sSalesNum = 'M-6' WHERE nOrderSeq = 7");
            // The archive's own order of no sales number stays its own.
            SeedMoveOrder(*archive, 900, "", "was there");
            const std::string marker = Path("copied" + std::to_string(++round));
            const pid_t pid =
                vqtest::StartChild("move_my_shop_orders", {overwrite ? "1" : "0", stop, marker});
            ASSERT_GT(pid, 0);
            ASSERT_TRUE(WaitForMoveFile(marker));
            KillMover(pid);
            ExpectEachOrderOnce(kOrders, true);
            EXPECT_NE(Text(*archive, "SELECT count(*) FROM TMovedOrders"), "0");

            COrderMove::Result result;
            ASSERT_TRUE(MakeMyShopMove(Db()).Move("Archive", {}, overwrite, result));
            ExpectEachOrderOnce(kOrders, false);
            EXPECT_EQ(Text(Db(), "SELECT count(*) FROM TOrder"), "0");
            EXPECT_EQ(Text(*archive, "SELECT count(*) FROM TOrder"), std::to_string(kOrders + 1));
            EXPECT_EQ(Text(*archive,
                           "SELECT C1 FROM TCustomValues c, TOrder o WHERE c.nOrderSeq = o.nOrderSeq "
                           "AND o.sInvoiceNumber = 'INV-900'"),
                      "was there");
            EXPECT_EQ(result.nFailed, 0) << result.strMessage.GetString();
            EXPECT_EQ(result.strMessage.Find("could not be copied"), -1) << result.strMessage.GetString();
            EXPECT_EQ(Text(*archive, "SELECT count(*) FROM TMovedOrders"), "0");
            EXPECT_FALSE(std::filesystem::exists(COrderMove::JournalPath(MoveSiteFolder()).GetString()));
        }
    }
}

// A move killed part-way, then its target renamed: in the sites window the journal follows and the
// next move finishes it there; renamed by hand or deleted, the journal blocks no move, nothing
// leaves the source for the copies nobody can open, and the user is told what finishing would do.
TEST_F(OrderMoveKillTest, AMoveCutShortWhoseTargetIsRenamedOrGoneBlocksNoLaterMove) {
    constexpr long kOrders = 8;
    enum class Then { RenamedInTheSitesWindow, RenamedByHand, Deleted };
    const struct {
        const char* what;
        Then then;
    } cases[] = {{"renamed in the sites window", Then::RenamedInTheSitesWindow},
                 {"renamed by hand", Then::RenamedByHand},
                 {"deleted", Then::Deleted}};
    AddSite("Third");
    const std::string sites = FolderOfFile(MoveSiteFolder()).str();
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        if (!archive) {
            AddSite("Archive");
            archive = OpenMoveSite("Archive");
            ASSERT_TRUE(archive && archive->IsOpen());
        }
        for (CDBAccess* db : {&Db(), archive.get()})
            for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues", "TMovedOrders"})
                ASSERT_TRUE(db->Execute(CString("DELETE FROM ") + table));
        SeedSource(kOrders);
        const std::string marker = Path("renamed" + std::to_string(round));
        const pid_t pid = vqtest::StartChild("move_my_shop_orders", {"0", "half", marker});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForMoveFile(marker));
        KillMover(pid);
        const long left = std::atol(Text(Db(), "SELECT count(*) FROM TOrder").c_str());
        ASSERT_GT(left, 0);
        archive.reset();

        const std::string gone = "Archive " + std::to_string(round);
        switch (c.then) {
        case Then::RenamedInTheSitesWindow:
            ASSERT_EQ(RenameSite("Archive", gone.c_str()), SiteChange::Done);
            break;
        case Then::RenamedByHand:
            std::filesystem::rename(sites + "/Archive", sites + "/" + gone);
            break;
        case Then::Deleted:
            std::filesystem::remove_all(sites + "/Archive");
            break;
        }
        // A new move, to another site, of the orders the source still lists.
        std::vector<CStringArray> rows;
        ASSERT_TRUE(Db().QueryRowsBound("SELECT nOrderSeq FROM TOrder", {}, rows));
        std::vector<long> orders;
        for (const CStringArray& row : rows)
            orders.push_back(std::atol(row[0].GetString()));
        COrderMove::Result result;
        ASSERT_TRUE(MakeMyShopMove(Db()).Move("Third", orders, false, result))
            << result.strMessage.GetString();
        const std::string message = result.strMessage.GetString();
        std::unique_ptr<CDBAccess> third = OpenMoveSite("Third");
        ASSERT_TRUE(third && third->IsOpen());
        EXPECT_FALSE(std::filesystem::exists(COrderMove::JournalPath(MoveSiteFolder()).GetString()));
        EXPECT_EQ(Text(Db(), "SELECT count(*) FROM TOrder"), "0") << message;
        if (c.then == Then::RenamedInTheSitesWindow) {
            // The cut-short move ended in the renamed site; the new one found nothing left to move.
            std::unique_ptr<CDBAccess> renamed = OpenMoveSite(gone.c_str());
            ASSERT_TRUE(renamed && renamed->IsOpen());
            EXPECT_EQ(Keys(*renamed), "M-1 M-2 M-3 M-4 M-5 M-6 M-7 M-8");
            EXPECT_EQ(Text(*renamed, "SELECT count(*) FROM TMovedOrders"), "0");
            EXPECT_EQ(Text(*third, "SELECT count(*) FROM TOrder"), "0");
            EXPECT_NE(message.find("moved from My Shop to " + gone), std::string::npos) << message;
            EXPECT_FALSE(result.bJournalSetAside);
            EXPECT_EQ(message.find("\"Archive\""), std::string::npos) << message;
        } else {
            // The orders the source still had went to the new target, whole and once.
            EXPECT_EQ(Text(*third, "SELECT count(*) FROM TOrder"), std::to_string(left));
            EXPECT_EQ(Broken(*third), "0");
            const std::string aside = MoveSiteFolder().str() + "/MoveOrders to Archive.journal";
            const std::string told = "A move of " + std::to_string(left) +
                                     " orders from My Shop to \"Archive\" was cut short, and there is no "
                                     "site \"Archive\" now. Finishing it would copy them to \"Archive\" and "
                                     "remove them from My Shop; they stay in My Shop.";
            EXPECT_EQ(message.rfind(told, 0), 0u) << message;
            EXPECT_TRUE(result.bJournalSetAside);
            EXPECT_NE(message.find("rename " + aside + " to MoveOrders.journal"), std::string::npos)
                << message;
            EXPECT_NE(message.find(std::to_string(left) + " orders moved from My Shop to Third"),
                      std::string::npos)
                << message;
            // Set aside whole: with the site back under its name and the file back, the move can be
            // finished.
            EXPECT_EQ(vqtest::ReadWholeFile(aside).rfind("Orders being moved\nArchive\n0\n", 0), 0u);
            std::filesystem::remove(aside);
        }
        ASSERT_TRUE(third->Execute("DELETE FROM TOrder"));
    }
}

// The stock of SKU-A an order took goes back to the site that gave it, once, and only while the
// order is there: whichever way it travelled, deleted wherever it ended, whether a move of it was
// killed part-way and finished by the next one. Each step is followed by SKU-A's stock in both sites.
TEST_F(OrderMoveKillTest, StockComesBackOnlyToTheSiteThatGaveIt) {
    CDBAccess& home = Db();
    AddSite("Outlet");
    const std::unique_ptr<CDBAccess> outlet = OpenMoveSite("Outlet");
    ASSERT_TRUE(outlet && outlet->IsOpen());
    ASSERT_TRUE(outlet->Execute(
        "INSERT INTO TProductMain (nID, sSKU, bUseStockControl, nCurrentStock) VALUES (1, 'SKU-A', 1, 40)"));
    const auto seq = [](CDBAccess& site) {
        return site.QueryLong("SELECT nOrderSeq FROM TOrder WHERE sSalesNum = 'M-1'");
    };
    // The Order Details window's line editor adding (or taking off) units of SKU-A.
    const auto take = [&](CDBAccess& site, long units) {
        ASSERT_TRUE(site.GetDatabase().BeginWriteTrans());
        COrderStock stock(site, false);
        stock.ChangeLine(seq(site), "SKU-A", "Item", 6, units);
        ASSERT_FALSE(stock.Failed());
        site.GetDatabase().CommitTrans();
    };
    const auto move = [&](CDBAccess& from, const char* fromSite, const char* toSite) {
        COrderMove::Result result;
        ASSERT_TRUE(
            COrderMove(from, fromSite, FolderOfFile(GetSiteOrderDatabasePath(fromSite)), &OpenMoveSite)
                .Move(toSite, {seq(from)}, false, result))
            << result.strMessage.GetString();
        EXPECT_EQ(result.nMoved, 1) << result.strMessage.GetString();
    };
    // The order list's Delete (or undelete) with "Put stock back when orders are deleted" on.
    const auto remove = [&](CDBAccess& site, bool deleted) {
        COrderStock stock(site, false);
        ASSERT_TRUE(COrderListDelete::SetDeleted(site, {seq(site)}, deleted, false, &stock));
    };
    int round = 0;
    // A move to the archive killed at `stop` of its copy, then finished by the next move.
    const auto killedMove = [&](const char* stop) {
        const std::string marker = Path("stock" + std::to_string(++round));
        const pid_t pid = vqtest::StartChild("move_my_shop_orders", {"0", stop, marker});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForMoveFile(marker));
        KillMover(pid);
        ExpectEachOrderOnce(1, true);
        EXPECT_EQ(Text(home, "SELECT nCurrentStock FROM TProductMain WHERE nID = 1"), "37");
        COrderMove::Result result;
        ASSERT_TRUE(MakeMyShopMove(home).Move("Archive", {}, false, result)) << result.strMessage.GetString();
        ExpectEachOrderOnce(1, false);
        ASSERT_EQ(Keys(*archive), "M-1");
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        // SKU-A's stock afterwards in My Shop and in the archive (both start at 40, as Outlet does).
        long home;
        long archive;
    };
    const auto took3 = Step{"3 taken in My Shop", [&] { take(home, 3); }, 37, 40};
    // A move moves no stock: the levels stay as they were.
    const auto awayWith = [&](long homeStock, long archiveStock) {
        return Step{"to the archive", [&] { move(home, "My Shop", "Archive"); }, homeStock, archiveStock};
    };
    const auto backWith = [&](long homeStock, long archiveStock) {
        return Step{"back to My Shop", [&] { move(*archive, "Archive", "My Shop"); }, homeStock,
                    archiveStock};
    };
    const Step away = awayWith(37, 40);
    const Step back = backWith(37, 40);
    const struct {
        const char* what;
        std::vector<Step> steps;
    } journeys[] = {
        {"there and back, deleted at home",
         {took3,
          away,
          back,
          {"deleted in My Shop", [&] { remove(home, true); }, 40, 40},
          {"undeleted", [&] { remove(home, false); }, 37, 40},
          {"deleted again", [&] { remove(home, true); }, 40, 40}}},
        {"deleted where it was moved to",
         {took3,
          away,
          {"deleted in the archive", [&] { remove(*archive, true); }, 37, 40},
          {"undeleted there", [&] { remove(*archive, false); }, 37, 40},
          {"deleted there again", [&] { remove(*archive, true); }, 37, 40}}},
        {"through a third site and home, deleted at home",
         {took3,
          away,
          {"on to Outlet", [&] { move(*archive, "Archive", "Outlet"); }, 37, 40},
          {"home from Outlet", [&] { move(*outlet, "Outlet", "My Shop"); }, 37, 40},
          {"deleted in My Shop", [&] { remove(home, true); }, 40, 40}}},
        {"there, back and there again, deleted there",
         {took3, away, back, away, {"deleted in the archive", [&] { remove(*archive, true); }, 37, 40}}},
        {"taken in both sites: each gives back its own",
         {took3,
          away,
          {"2 more taken in the archive", [&] { take(*archive, 2); }, 37, 38},
          backWith(37, 38),
          {"deleted in My Shop", [&] { remove(home, true); }, 40, 38},
          {"undeleted", [&] { remove(home, false); }, 37, 38},
          awayWith(37, 38),
          {"deleted in the archive", [&] { remove(*archive, true); }, 37, 40}}},
        {"deleted away, brought back, undeleted and deleted at home",
         {took3,
          away,
          {"deleted in the archive", [&] { remove(*archive, true); }, 37, 40},
          back,
          {"undeleted in My Shop", [&] { remove(home, false); }, 37, 40},
          {"deleted in My Shop", [&] { remove(home, true); }, 40, 40}}},
        {"a move killed before its copy, finished, then back and deleted",
         {took3,
          {"killed, finished", [&] { killedMove("before"); }, 37, 40},
          back,
          {"deleted in My Shop", [&] { remove(home, true); }, 40, 40}}},
        {"a move killed after its copy, finished, then back and deleted",
         {took3,
          {"killed, finished", [&] { killedMove("all"); }, 37, 40},
          back,
          {"deleted in My Shop", [&] { remove(home, true); }, 40, 40}}},
        {"a move killed after its copy, finished, deleted in the archive",
         {took3,
          {"killed, finished", [&] { killedMove("all"); }, 37, 40},
          {"deleted in the archive", [&] { remove(*archive, true); }, 37, 40}}},
    };
    for (const auto& journey : journeys) {
        SCOPED_TRACE(journey.what);
        for (CDBAccess* db : {&home, archive.get(), outlet.get()}) {
            for (const char* table :
                 {"TOrder", "TOrderLine", "TCustomer", "TCustomValues", "TMovedOrders", "TOrderStock"})
                ASSERT_TRUE(db->Execute(CString("DELETE FROM ") + table));
            ASSERT_TRUE(db->Execute("UPDATE TProductMain SET nCurrentStock = 40 WHERE nID = 1"));
            // The product's row the line editor takes from.
            ASSERT_TRUE(db->Execute("DELETE FROM TProductMinor"));
            ASSERT_TRUE(
                db->Execute("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, sTitle) "
                            "VALUES (10, 1, 0, 0, 'Item')"));
        }
        SeedSource(1);
        for (const Step& step : journey.steps) {
            SCOPED_TRACE(step.what);
            step.run();
            if (HasFatalFailure())
                return;
            EXPECT_EQ(Text(home, "SELECT nCurrentStock FROM TProductMain WHERE nID = 1"),
                      std::to_string(step.home));
            EXPECT_EQ(Text(*archive, "SELECT nCurrentStock FROM TProductMain WHERE nID = 1"),
                      std::to_string(step.archive));
            // Outlet never gives any.
            EXPECT_EQ(Text(*outlet, "SELECT nCurrentStock FROM TProductMain WHERE nID = 1"), "40");
            EXPECT_EQ(home.QueryLong("SELECT count(*) FROM TOrder") +
                          archive->QueryLong("SELECT count(*) FROM TOrder") +
                          outlet->QueryLong("SELECT count(*) FROM TOrder"),
                      1);
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// A journal's writer killed before its rename leaves a part; the next move sweeps it.
TEST_F(OrderMoveKillTest, APartOfAJournalAKillLeftIsSwept) {
    SeedSource(2);
    const pid_t pid = vqtest::StartChild("move_my_shop_orders", {"0", "before", Path("parted")});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForMoveFile(Path("parted")));
    KillMover(pid);
    // As a writer killed between its part and the rename leaves it.
    const std::string part = std::string(COrderMove::JournalPath(MoveSiteFolder()).GetString()) + "." +
                             std::to_string(pid) + ".0.part";
    vqtest::WriteWholeFile(part, "Orders being moved\n");
    COrderMove::Result result;
    ASSERT_TRUE(MakeMyShopMove(Db()).Move("Archive", {}, false, result));
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_EQ(Keys(*archive), "M-1 M-2");
}

// Kills at random moments of a move and of the finishing of one (VQ_MOVE_KILLS rounds, 5 unless
// asked for more), each followed by a check of both sites; orders whose sales number is empty or
// shared with another are among them. The last restart finishes the move.
TEST_F(OrderMoveKillTest, RandomKillsLoseAndDoubleNoOrderAndTheRestartsFinishTheMove) {
    constexpr long kOrders = 400;
    const char* wanted = std::getenv("VQ_MOVE_KILLS");
    const int kills = wanted ? std::atoi(wanted) : 5;
    std::random_device seeder;
    const unsigned seed = seeder();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    SeedSource(kOrders);
    Exec("UPDATE TOrder SET sSalesNum = '' WHERE nOrderSeq % 17 = 0");
    Exec("UPDATE TOrder SET sSalesNum = 'M-' || (nOrderSeq - 1) WHERE nOrderSeq % 13 = 0");
    for (int kill = 0; kill < kills; ++kill) {
        for (const char* what : {"none", "finish"}) {
            SCOPED_TRACE(std::string(what) + " " + std::to_string(kill));
            const std::string marker = Path(std::string("random") + what + std::to_string(kill));
            const pid_t pid = vqtest::StartChild("move_my_shop_orders", {"0", what, marker});
            ASSERT_GT(pid, 0);
            ASSERT_TRUE(WaitForMoveFile(marker + ".started"));
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(random)));
            KillMover(pid);
            ExpectEachOrderOnce(kOrders, true);
            if (HasFailure())
                return;
        }
    }
    ASSERT_EQ(vqtest::RunChildren({{"move_my_shop_orders", {"0", "none", Path("last")}}}), 0);
    ExpectEachOrderOnce(kOrders, false);
    EXPECT_EQ(Text(Db(), "SELECT count(*) FROM TOrder"), "0");
    EXPECT_EQ(Text(*archive, "SELECT count(*) FROM TOrder"), std::to_string(kOrders));
    EXPECT_EQ(Text(*archive, "SELECT count(*) FROM TMovedOrders"), "0");
    for (const auto& entry : std::filesystem::directory_iterator(MoveSiteFolder().GetString()))
        EXPECT_EQ(entry.path().filename().string().find("MoveOrders.journal."), std::string::npos)
            << entry.path() << " left behind";
}

} // namespace
