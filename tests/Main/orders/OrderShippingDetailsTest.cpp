/*
 * Checks what happens to an order's rows when its shipping details are shown, saved or marked as
 * shipped. The fixture puts two orders with their lines in a site database, stops the clock at a
 * known minute and makes a window. The tests then call COrderShippingDetails and read the result
 * back with SQL through Order and Shipped. Where a marketplace service is set, it is asked before
 * the database changes, and its refusal leaves the order unshipped.
 */
#include "Main/orders/OrderShippingDetails.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "WendleOrdersTestSupport.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The fixture's clock stands at 16:45:30; a dispatch date carries no seconds. Change the two
// together.
constexpr char kShNow[] = "2026/04/02 16:45";

// The marketplace keeps back the orders it was told to.
class ShMarketplace : public COrderMarketplaceService {
public:
    // The ids come in and go out through the same argument: a refusal empties them and returns
    // false. They are recorded first, so a refused call still shows what was asked.
    bool MarkOrdersShipped(CWendleOrdersDlg&, CDBAccess&, CString& orderIds) override {
        calls.push_back(orderIds.str());
        if (refuse)
            orderIds.Empty();
        return !refuse;
    }
    std::vector<std::string> calls;
    bool refuse = false;
};

class OrderShippingDetailsTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        clock.emplace(2026, 4, 2, 16, 45, 30);
        listBox.emplace(g_Log, &list);
        window = std::make_unique<CWendleOrdersDlg>();
        window->SetSiteSettings({"My Shop", "Far Shop", true});
        // Neither 8 nor 9 is an order in the database, so a MarkShipped that worked from this
        // list, or changed it, would be noticed.
        window->SetOrderIdsToProcess("8,9");
        Exec("insert into TOrder (nOrderSeq, nShippedStatus, sDispatchDate, sPostalService, sCourier, "
             "sSalesNum, sOrderChangeDate) values (1, 0, '', 'Parcel', 'DPD', 'S-1', '')");
        // Shipped, yet without a date: a date that turns up here later can only come from the code
        // under test.
        Exec("insert into TOrder (nOrderSeq, nShippedStatus, sDispatchDate, sOrderChangeDate) values "
             "(2, 1, '', '')");
        Exec("insert into TOrderLine (nOrderLineSeq, nOrderSeq, nQty, nShipped) values (11, 1, 2, 0)");
        Exec("insert into TOrderLine (nOrderLineSeq, nOrderSeq, nQty, nShipped) values (21, 2, 3, 0)");
        // With quantity 0 but 4 already shipped, this line shows whether shipping overwrites lines
        // that have no quantity.
        Exec("insert into TOrderLine (nOrderLineSeq, nOrderSeq, nQty, nShipped) values (22, 2, 0, 4)");
    }
    void TearDown() override {
        // The service belongs to a test body that has ended by now, so the global pointer is
        // cleared before anything else is taken down.
        SetOrderMarketplaceService(nullptr);
        window.reset();
        listBox.reset();
        clock.reset();
        SiteDatabaseTest::TearDown();
    }
    // Gives the status, a bar and the date, such as "0|" for an unshipped order without one. A
    // NULL on either side would make the whole text NULL, so the inserts store empty dates.
    std::string Order(long seq) {
        CString sql;
        sql.Format("select nShippedStatus || '|' || sDispatchDate from TOrder where nOrderSeq = %ld", seq);
        return Value(sql).str();
    }
    // The inner select puts the lines in order before they are joined; order 2 starts as "0,4".
    std::string Shipped(long seq) {
        CString sql;
        sql.Format(
            "select group_concat(nShipped, ',') from (select nShipped from TOrderLine where nOrderSeq = "
            "%ld order by nOrderLineSeq)",
            seq);
        return Value(sql).str();
    }

    std::optional<vqtest::FakeClock> clock;
    // Declared before listBox, so it outlives the log's hold on it.
    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
    std::unique_ptr<CWendleOrdersDlg> window;
};

TEST_F(OrderShippingDetailsTest, MarkShippedShipsTheOrderAtOnceAndGivesItsNewDate) {
    EXPECT_EQ(COrderShippingDetails::MarkShipped(*window, 1).str(), kShNow);
    EXPECT_EQ(Order(1), std::string("1|") + kShNow);
    EXPECT_EQ(Shipped(1), "2");
    EXPECT_EQ(Value("select sOrderChangeDate from TOrder where nOrderSeq = 1"), kShNow);
    // The window's own list of orders is left as it was.
    EXPECT_EQ(window->GetOrderIdsToProcess().str(), "8,9");
    EXPECT_EQ(Order(2), "1|");
}

TEST_F(OrderShippingDetailsTest, MarkShippedOnAShippedOrderKeepsItsRowAndShowsNoDate) {
    EXPECT_TRUE(COrderShippingDetails::MarkShipped(*window, 2).IsEmpty());
    EXPECT_EQ(Order(2), "1|");
    // Its lines with a quantity are shipped all the same, as the ship action does.
    EXPECT_EQ(Shipped(2), "3,4");
    // An order that does not exist gives an empty date as well, not an error.
    EXPECT_TRUE(COrderShippingDetails::MarkShipped(*window, 404).IsEmpty());
}

TEST_F(OrderShippingDetailsTest, TheMarketplaceIsAskedFirstAndARefusalShowsNoDate) {
    ShMarketplace marketplace;
    SetOrderMarketplaceService(&marketplace);
    vqtest::ChangeShippingOptions(*window, [](CShippingOptionValues& v) { v.bShippingRemoteEnabled = true; });
    marketplace.refuse = true;
    EXPECT_TRUE(COrderShippingDetails::MarkShipped(*window, 1).IsEmpty());
    EXPECT_EQ(Order(1), "0|");
    marketplace.refuse = false;
    EXPECT_EQ(COrderShippingDetails::MarkShipped(*window, 1).str(), kShNow);
    // Both calls carry order 1 alone, not the window's own 8,9, and the refused order could be
    // sent again.
    EXPECT_EQ(marketplace.calls, (std::vector<std::string>{"1", "1"}));
}

TEST_F(OrderShippingDetailsTest, TextsAndDispatchDateAreStoredAsTyped) {
    OrderShippingTexts texts;
    ASSERT_TRUE(COrderShippingDetails::Load(Db(), 1, texts));
    EXPECT_EQ(texts.sPostalService.str(), "Parcel");
    EXPECT_EQ(texts.sCourier.str(), "DPD");
    EXPECT_EQ(texts.sSalesNum.str(), "S-1");
    // The apostrophes here and in the tracking number would break an SQL text that did not double
    // them.
    texts.sPostalService = "Jo's Couriers";
    texts.sShippingInstructions = "Leave by the shed";
    texts.sTrackingID = "TR'1";
    ASSERT_TRUE(COrderShippingDetails::Save(Db(), 1, texts, nullptr));
    // Saving the same texts again must not double the apostrophes in the stored values. A null
    // date leaves the dispatch date as it is.
    ASSERT_TRUE(COrderShippingDetails::Save(Db(), 1, texts, nullptr));
    // sTrackingInfo was not set by the insert, and a NULL would swallow the joined text, hence the
    // ifnull. The two bars at the end stand before an empty tracking info and an empty date.
    EXPECT_EQ(
        Value("select sPostalService || '|' || sShippingInstructions || '|' || sCourier || '|' || "
              "sTrackingID || '|' || ifnull(sTrackingInfo, '') || '|' || sDispatchDate from TOrder where "
              "nOrderSeq = 1"),
        "Jo's Couriers|Leave by the shed|DPD|TR'1||");

    // Single digits are padded, so month 5, day 1, 7 hours and 3 minutes give 2026/05/01 07:03.
    const CString date = COrderShippingDetails::DispatchStamp(2026, 5, 1, 7, 3);
    ASSERT_TRUE(COrderShippingDetails::Save(Db(), 1, texts, &date));
    EXPECT_EQ(Value("select sDispatchDate from TOrder where nOrderSeq = 1"), "2026/05/01 07:03");

    // Nothing has been stored yet, so this is the default.
    EXPECT_EQ(COrderShippingDetails::LastPostageType().str(), "RoyalMail First Class");
    COrderShippingDetails::StoreLastPostageType(texts.sPostalService);
    EXPECT_EQ(COrderShippingDetails::LastPostageType().str(), "Jo's Couriers");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderShippingDetailsTest, AnInvoiceNumberIsUsedAsInvoiceOrSalesNumber) {
    Exec("update TOrder set sInvoiceNumber = 'INV0007' where nOrderSeq = 2");
    EXPECT_TRUE(COrderShippingDetails::IsInvoiceNumberUsed(Db(), "INV0007"));
    // S-1 is the sales number of order 1, which has no invoice number of its own.
    EXPECT_TRUE(COrderShippingDetails::IsInvoiceNumberUsed(Db(), "S-1"));
    EXPECT_FALSE(COrderShippingDetails::IsInvoiceNumberUsed(Db(), "INV0008"));
    // The quotes are part of the number looked for. Were they to end the SQL text, '1'='1' would
    // hold for each row and the answer would be true.
    EXPECT_FALSE(COrderShippingDetails::IsInvoiceNumberUsed(Db(), "x' or '1'='1"));
}

} // namespace
