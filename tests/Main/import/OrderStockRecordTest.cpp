// The stock each order took, kept with the order: orders imported by types that update stock or
// not, paid where stock follows payment, edited, deleted and undeleted with the option on or off,
// purged, moved to another site and refunded. After every step a product's stock is its stock
// before less what the orders hold of it, here or moved away (and what left the site with orders
// for good), and only what an order took ever comes back.
#include "NativeImportFixture.h"

#include "Common/Sites/Sites.h"
#include "Main/import/NativeOrderCopy.h"
#include "Main/import/NativeRefunds.h"
#include "Main/orders/OrderLinesEditor.h"
#include "Main/orders/OrderListDelete.h"
#include "Main/orders/OrderMove.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/OrderStock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqtest::DelimitedText;
using vqtest::ExportRow;

// Both constants repeat the nCurrentStock values that Reset inserts, and the expected figures in
// the step table start from them too, so a change to one has to be made in all three places.
constexpr long kMugStock = 10;
constexpr long kKitStock = 5;

// Gives nullptr when the site's data source cannot be set up. The fixture uses it to open Archive,
// and MoveOrder hands it to COrderMove as the way to open the target site, so a move works through
// a connection of its own and not through `archive`.
std::unique_ptr<CDBAccess> OpenSite(const CString& site) {
    CSiteSession session = MakeSiteSession(site);
    if (!session.EnsureSiteDSN())
        return nullptr;
    return std::make_unique<CDBAccess>(session);
}

// Works on two sites at once: Db() is the home site "My Shop", where orders are imported, and
// `archive` is a second site with the same products, to which orders can be moved and from which
// they can come back.
class OrderStockRecordTest : public vqtest::NativeImportFileTest {
protected:
    void SetUp() override {
        NativeImportFileTest::SetUp();
        AddSite("Archive");
        archive = OpenSite("Archive");
        ASSERT_TRUE(archive && archive->IsOpen());
        // Read before InstallOrderCopy, because the service is shared by the whole program and
        // TearDown has to put back the one that was there.
        previousCopier = GetOrderCopyService();
        InstallOrderCopy();
        InstallOrderRefunds();
    }
    void TearDown() override {
        // The second site is closed first, in the reverse order of SetUp, while what the base
        // fixture set up still stands.
        archive.reset();
        SetOrderCopyService(previousCopier);
        SetOrderRefundService(nullptr);
        NativeImportFileTest::TearDown();
    }

    // Both sites as new: no orders; a mug, and a kit made of two mugs, both in stock control.
    void Reset() {
        // Both sites get the same products under the same ids, so ids 7 and 8 mean the mug and the
        // kit on either side of a move and one constant serves to check both stocks.
        for (CDBAccess* db : {&Db(), archive.get()}) {
            for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues", "TOrderStock",
                                      "TProductMain", "TProductMinor"})
                ASSERT_TRUE(db->Execute(CString("DELETE FROM ") + table));
            ASSERT_TRUE(db->Execute("INSERT INTO TProductMain (nID, sSKU, bUseStockControl, nCurrentStock, "
                                    "nOutOfStockLvl) VALUES (7, 'MUG', 1, 10, 0)"));
            // The two bracketed lists run in parallel: component 7 goes with quantity 2. Selling
            // one kit therefore takes one kit and two mugs, which brings stocks of 5 and 10 to 4
            // and 8.
            ASSERT_TRUE(db->Execute("INSERT INTO TProductMain (nID, sSKU, bUseStockControl, nCurrentStock, "
                                    "nOutOfStockLvl, sComponentID, sComponentQty) VALUES (8, 'KIT', 1, 5, 0, "
                                    "'[7]', '[2]')"));
            ASSERT_TRUE(db->Execute("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, "
                                    "sTitle) VALUES (70, 7, 0, 0, 'Mug')"));
            ASSERT_TRUE(db->Execute("INSERT INTO TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, "
                                    "sTitle) VALUES (80, 8, 0, 0, 'Kit')"));
        }
    }

    // Import turns these into two separate flags: kNoStock sets neither, kStock sets only the one
    // for updating stock, and kStockWhenPaid sets both, which puts the taking off until the order
    // is paid.
    enum Type { kNoStock, kStock, kStockWhenPaid };
    // Imports order `key` of `quantity` x `sku` through a native import type.
    void Import(const char* key, const char* sku, const char* quantity, bool paid, Type type) {
        const std::vector<std::string> columns = {"Order ID",      "Invoice Customer", "SKU",
                                                  "Item title",    "Item quantity",    "Item total",
                                                  "Payment status"};
        const ExportRow row = {{"Order ID", key},
                               {"Invoice Customer", "Ann Smith"},
                               {"SKU", sku},
                               {"Item title", sku},
                               {"Item quantity", quantity},
                               {"Item total", "10.00"},
                               {"Payment status", paid ? "10" : "6"}};
        // The file is named after the order, so orders A and B of one case are written to separate
        // files.
        const std::string file = WriteFile(std::string(key) + ".csv", DelimitedText(columns, {row}));
        long newProducts = 0;
        long count = 0;
        CString lastInvoice;
        // The first argument ties stock to payment and the one before "Section" turns stock
        // updates on. The others are the same for every type, so a difference in stock between two
        // cases can come only from the type, the payment status and the line itself.
        CNativeImport importer(type == kStockWhenPaid, CString(), 0, 0, "My Shop", false, type != kNoStock,
                               "Section", file.c_str(), false, false, 0.0, false, &lastInvoice, &newProducts,
                               false, CString(), false, false, &Db());
        importer.SetDateLayout(0);
        ASSERT_TRUE(importer.Import(count));
        ASSERT_EQ(count, 1) << key;
    }
    // Finds the order by its sales number, which stays with it through a move, where the sequence
    // number belongs to one site's database. Reset empties TOrder before each case, so a key names
    // one order there.
    long Seq(CDBAccess& db, const char* key) {
        return db.QueryLong("SELECT nOrderSeq FROM TOrder WHERE sSalesNum = ?", {std::string(key)});
    }
    // The order list's Delete button over one order (a deleted one undeletes), with "Put stock back
    // when orders are deleted" on or off, as the window calls it.
    void Delete(CDBAccess& db, long order, bool deleted, bool stockBack, bool purge = false) {
        // Whether stock comes back is decided by the pointer alone: with null the order is deleted
        // or undeleted and its stock and record are left as they are.
        COrderStock stock(db, false);
        ASSERT_TRUE(COrderListDelete::SetDeleted(db, {order}, deleted, purge, stockBack ? &stock : nullptr));
    }
    // The Order Details window's line editor changing a line of the order by `change` units.
    void EditLine(long order, const char* sku, long change) {
        // The stock change is made inside a write transaction opened here, as ChangeLine is given
        // none of its own, and the commit is reached only when the change did not fail.
        ASSERT_TRUE(Db().GetDatabase().BeginWriteTrans());
        COrderStock stock(Db(), false);
        stock.ChangeLine(order, sku, sku, 6, change);
        ASSERT_FALSE(stock.Failed());
        Db().GetDatabase().CommitTrans();
    }
    void MoveOrder(CDBAccess& from, const char* fromSite, long order, const char* toSite) {
        COrderMove::Result result;
        // The folder is taken from the path of the source site's order database, so it has to
        // belong to the same site as `from`.
        ASSERT_TRUE(COrderMove(from, fromSite, FolderOfFile(GetSiteOrderDatabasePath(fromSite)), &OpenSite)
                        .Move(toSite, {order}, false, result));
        // An order that stays behind is told by the count, and the move's own message is printed
        // to say why.
        ASSERT_EQ(result.nMoved, 1) << result.strMessage.GetString();
    }
    long Stock(CDBAccess& db, long product) {
        return db.QueryLong("SELECT nCurrentStock FROM TProductMain WHERE nID = ?",
                            {CRecordset::Cell(static_cast<long long>(product))});
    }
    // What the orders of a site hold of a product by their records.
    long Held(CDBAccess& db, long product) {
        // Rows already given back are left out, so an order deleted with the option on counts for
        // nothing although its rows may still be there. A kit shows up under both products: one
        // kit sold gives 2 for product 7 and 1 for product 8.
        const long held =
            db.QueryLong("SELECT SUM(nQty) FROM TOrderStock WHERE bGivenBack = 0 AND nProductSeq = ?",
                         {CRecordset::Cell(static_cast<long long>(product))});
        // SUM over no rows is NULL and not 0, so a negative answer is taken as nothing held.
        return held < 0 ? 0 : held;
    }

    std::unique_ptr<CDBAccess> archive;
    COrderCopyService* previousCopier = nullptr;
};

TEST_F(OrderStockRecordTest, StockComesBackOnlyAsOrdersTookIt) {
    // `mug` and `kit` are the home site's whole stock after the step, not the change it makes.
    // Steps build on each other, so one put in the middle shifts the figures of those after it.
    struct Step {
        const char* what;
        std::function<void()> run;
        long mug;
        long kit;
        // Mugs that left with orders no record holds any more: purged after a delete that kept
        // their stock out.
        long gone = 0;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // An order stored before the record: its stock follows its lines, and no record is kept.
        bool unrecorded = false;
    };
    // Looks the order up when a step runs. The table is built before any order exists, and a move
    // changes the number, so a value taken once would be wrong.
    auto a = [&] { return Seq(Db(), "A"); };
    // How to read the figures, by the line edits: the import takes nothing (10), 2 more take 2
    // (8), 4 fewer give back only the 2 held (10), 1 more takes 1 (9), and the delete returns that
    // 1 (10). In the purge case A keeps its 3 mugs when deleted with the option off. Purging then
    // removes its record, so 3 goes into `gone`: 10 - 0 held - 3 = 7.
    const std::vector<Case> cases = {
        {"a type that does not update stock: nothing comes back",
         {{"import", [&] { Import("A", "MUG", "3", true, kNoStock); }, 10, 5},
          {"delete", [&] { Delete(Db(), a(), true, true); }, 10, 5},
          {"undelete", [&] { Delete(Db(), a(), false, true); }, 10, 5},
          {"delete again", [&] { Delete(Db(), a(), true, true); }, 10, 5}}},
        {"a type that updates stock: a delete gives back, an undelete takes again",
         {{"import", [&] { Import("A", "MUG", "3", false, kStock); }, 7, 5},
          {"delete", [&] { Delete(Db(), a(), true, true); }, 10, 5},
          {"undelete", [&] { Delete(Db(), a(), false, true); }, 7, 5},
          {"delete again", [&] { Delete(Db(), a(), true, true); }, 10, 5}}},
        {"deleted with the option off, the order keeps its stock; nothing is taken twice",
         {{"import", [&] { Import("A", "MUG", "3", false, kStock); }, 7, 5},
          {"delete, option off", [&] { Delete(Db(), a(), true, false); }, 7, 5},
          {"undelete, option on", [&] { Delete(Db(), a(), false, true); }, 7, 5},
          {"delete, option on", [&] { Delete(Db(), a(), true, true); }, 10, 5},
          {"undelete, option off", [&] { Delete(Db(), a(), false, false); }, 10, 5},
          {"delete, option on", [&] { Delete(Db(), a(), true, true); }, 10, 5}}},
        {"stock only for paid orders: paying with stock on payment takes it",
         {{"import unpaid", [&] { Import("A", "MUG", "3", false, kStockWhenPaid); }, 10, 5},
          {"mark paid", [&] { ASSERT_TRUE(MarkOrderPaid(Db(), a(), "2026/01/05 10:00", true, 30.0)); }, 7, 5},
          {"delete", [&] { Delete(Db(), a(), true, true); }, 10, 5},
          {"undelete", [&] { Delete(Db(), a(), false, true); }, 7, 5}}},
        {"taken at import, not taken again when paid",
         {{"import unpaid", [&] { Import("A", "MUG", "3", false, kStock); }, 7, 5},
          {"mark paid", [&] { ASSERT_TRUE(MarkOrderPaid(Db(), a(), "2026/01/05 10:00", true, 30.0)); }, 7, 5},
          {"delete", [&] { Delete(Db(), a(), true, true); }, 10, 5}}},
        {"a kit takes itself and its parts, and gives both back",
         {{"import", [&] { Import("A", "KIT", "1", true, kStock); }, 8, 4},
          {"delete", [&] { Delete(Db(), a(), true, true); }, 10, 5},
          {"undelete", [&] { Delete(Db(), a(), false, true); }, 8, 4}}},
        {"line edits take what they add and give back no more than the order holds",
         {{"import", [&] { Import("A", "MUG", "3", true, kNoStock); }, 10, 5},
          {"2 more", [&] { EditLine(a(), "MUG", 2); }, 8, 5},
          {"4 fewer", [&] { EditLine(a(), "MUG", -4); }, 10, 5},
          {"1 more", [&] { EditLine(a(), "MUG", 1); }, 9, 5},
          {"delete", [&] { Delete(Db(), a(), true, true); }, 10, 5}}},
        {"a purge gives nothing back twice and forgets the record",
         {{"import", [&] { Import("A", "MUG", "3", true, kStock); }, 7, 5},
          {"import B", [&] { Import("B", "MUG", "2", true, kStock); }, 5, 5},
          {"delete A, option off", [&] { Delete(Db(), a(), true, false); }, 5, 5},
          {"delete B and purge", [&] { Delete(Db(), Seq(Db(), "B"), true, true, true); }, 7, 5, 3},
          {"nothing left", [&] { EXPECT_EQ(Count("TOrderStock"), "0"); }, 7, 5, 3}}},
        {"a refund holds nothing",
         {{"import", [&] { Import("A", "MUG", "3", true, kStock); }, 7, 5},
          {"refund and delete it",
           [&] {
               // The refund is an order of its own with a MUG on it, but it took no stock.
               // Deleting, undeleting and deleting it again must leave 7, and the 3 mugs come back
               // only with the order itself.
               const long refund =
                   GetOrderRefundService()->CreateRefundOrder(a(), 5.0, "Refund", "MUG", "R", false);
               ASSERT_GT(refund, 0);
               Delete(Db(), refund, true, true);
               Delete(Db(), refund, false, true);
               Delete(Db(), refund, true, true);
           },
           7, 5},
          {"delete the order", [&] { Delete(Db(), a(), true, true); }, 10, 5}}},
        {"a move: the goods stay taken, the record stays home and holds them again on the way back",
         {{"import a kit", [&] { Import("A", "KIT", "1", true, kStock); }, 8, 4},
          {"move",
           [&] {
               // The order leaves TOrder at home, but its TOrderStock rows stay. The check after
               // the step proves it: mugs are 8 only because Held still gives 2.
               MoveOrder(Db(), "My Shop", a(), "Archive");
               ASSERT_GT(Seq(*archive, "A"), 0);
               EXPECT_EQ(Count("TOrder"), "0");
           },
           8, 4},
          {"deleted and undeleted there",
           [&] {
               // No record came along to Archive, so even with the option on neither call may
               // touch its stock. It is read after each of them, since a wrong return and a wrong
               // taking would cancel out by the end of the step.
               Delete(*archive, Seq(*archive, "A"), true, true);
               EXPECT_EQ(Stock(*archive, 7), kMugStock);
               Delete(*archive, Seq(*archive, "A"), false, true);
               EXPECT_EQ(Stock(*archive, 7), kMugStock);
           },
           8, 4},
          {"moved back", [&] { MoveOrder(*archive, "Archive", Seq(*archive, "A"), "My Shop"); }, 8, 4},
          {"deleted at home", [&] { Delete(Db(), a(), true, true); }, 10, 5}}},
        {"an order stored before the record follows its lines",
         {{"import", [&] { Import("A", "MUG", "3", true, kNoStock); }, 10, 5},
          {"stored before", [&] { Exec("UPDATE TOrder SET bStockNotRecorded = 1"); }, 10, 5},
          {"delete", [&] { Delete(Db(), a(), true, true); }, 13, 5},
          {"undelete", [&] { Delete(Db(), a(), false, true); }, 10, 5},
          {"an edit gives back without a record", [&] { EditLine(a(), "MUG", -1); }, 11, 5}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh stock, so cases can be added or reordered freely, while
        // steps within one cannot.
        Reset();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.run();
            EXPECT_EQ(Stock(Db(), 7), step.mug);
            EXPECT_EQ(Stock(Db(), 8), step.kit);
            // An unrecorded order moves stock by its lines: its 3 mugs were never taken, yet the
            // delete brings 10 to 13. The sum over records cannot explain that, so only the fixed
            // figures are checked.
            if (!c.unrecorded) {
                // The fixed figures above catch wrong stock, and this catches a record that has
                // drifted from it. Both are needed, as a later delete gives back what the record
                // says.
                EXPECT_EQ(Stock(Db(), 7), kMugStock - Held(Db(), 7) - step.gone);
                EXPECT_EQ(Stock(Db(), 8), kKitStock - Held(Db(), 8));
            }
            // Checked after every step of every case, so work on the home site that reaches the
            // other site's stock shows at once.
            EXPECT_EQ(Stock(*archive, 7), kMugStock - Held(*archive, 7));
        }
    }
    // None of the steps, moves and refunds included, may stop to show a message box.
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
