/*
 * Checks how shipped orders are reported to eBay, with a test database, a scripted eBay client and
 * an in-memory log list. The fixture puts process-wide hooks in place (client factory, results
 * window, log list box) and takes them down again, because they refer back to the fixture. A test
 * inserts orders and lines, hands MarkOrdersShipped a comma-separated id list, then reads the ids
 * left in that list, the sales the client recorded and the lines logged. An id stays in the list
 * once per line that counts as marked, so an order with two good lines appears twice.
 */
#include "Main/mail/RemoteProcess.h"

#include "../orders/WendleOrdersTestSupport.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/mail/EbayShippingClient.h"
#include "Main/mail/RemoteProcessService.h"
#include "Main/mail/ResultsCapture.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/OrdersWindowSide.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "support/SiteDatabase.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Sale {
    std::string connection, item, transaction, courier, tracking, comment, buyer;
};

// The eBay channel as the shipped marking sees it: each sale is recorded and answered with the
// result scripted for its item (0 when none is), or with an exception.
class StandInEbay {
public:
    class Client : public CEbayShippingClient {
    public:
        Client(StandInEbay& ebay, const CString& connection) : m_ebay(ebay), m_connection(connection.str()) {}
        int CompleteSale(const CString& itemId, const CString& transactionId, const CString& courier,
                         const CString& trackingId, const CString& comment, const CString& buyerId) override {
            // Recorded before the scripted outcome is applied, so a sale that throws or fails
            // still counts as sent.
            m_ebay.sales.push_back({m_connection, itemId.str(), transactionId.str(), courier.str(),
                                    trackingId.str(), comment.str(), buyerId.str()});
            if (m_ebay.throwingItem == itemId.str())
                throw std::runtime_error("broken reply");
            auto it = m_ebay.results.find(itemId.str());
            return it == m_ebay.results.end() ? 0 : it->second;
        }

    private:
        StandInEbay& m_ebay;
        std::string m_connection;
    };

    // The factory lambda captures this object, so TearDown has to reset the factory before the
    // fixture is destroyed. A test that skips this call runs without an eBay client.
    void Install() {
        SetEbayShippingClientFactory(
            [this](const CString& connection) { return std::make_unique<Client>(*this, connection); });
    }

    std::vector<Sale> sales;
    std::map<std::string, int> results;
    std::string throwingItem;
};

// Only what the step asks of a window: that there is one.
class PresentWindow : public COrdersWindowSide {
public:
    int GetRowCount() const override { return 0; }
    bool IsRowTicked(int) const override { return false; }
    void SetRowTicked(int, bool) override {}
    bool GetRowKeys(int, OrderRowKeys&) const override { return false; }
    int GetFirstSelectedRow() const override { return -1; }
    void TakeDialogData() override {}
    CString GetControlText(int) const override { return "&Ship Orders"; }
    void SetControlText(int, const CString&) override {}
    void EnableControl(int, bool) override {}
    void ShowControl(int, bool) override {}
    void UpdateFilterPanel() override {}
    unsigned StartTimer(unsigned, unsigned) override { return 0; }
    void KillTimer(unsigned) override {}
    void RefillList() override {}
    void ShowAssistantMessage(const CString&) override {}
    void ShowMessage(const CString&) override {}
};

// What one call of the results window hook was given. The lines are stored whole, so a test has to
// cut off the 12-character time prefix itself before comparing.
struct ShownRemoteResults {
    std::string title;
    std::vector<std::string> lines;
};

class RemoteProcessTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        // Order type 1 is eBay, 2 Amazon.
        vqtest::WriteWholeFile(ProgramFolder() + "/VQ_Types.ini", "[Import]\r\nType1=Native\r\nType2=eBay\r\n"
                                                                  "Type3=Amazon\r\n");
        // The type names and the connection cache outlive a single test. Without clearing them
        // here, values from an earlier test's ini file or database could stand in for the ones
        // just written.
        g_OrderTypeNameList.RemoveAll();
        ClearConnectionNameCache();
        listBox.emplace(g_Log, &list);
        window = std::make_unique<CWendleOrdersDlg>();
        window->SetSiteSettings({"My Shop", "", true});
        window->SetSilent(true);
        g_sDefaultCourier.Empty();
        SetResultsWindow([this](const CString& title, const CStringArray& lines) {
            ShownRemoteResults shown{title.str(), {}};
            for (int i = 0; i < lines.GetSize(); ++i)
                shown.lines.push_back(lines[i].str());
            results.push_back(shown);
        });
        ebayConnection = GetConnectionId(&Db(), "#eBay|site 3|token");
        amazonConnection = GetConnectionId(&Db(), "#Amazon|seller");
        // An order with connection 0 counts as having none, so a failed lookup here would quietly
        // turn the eBay orders into unconnected ones and change what the tests prove.
        ASSERT_GT(ebayConnection, 0);
        ASSERT_GT(amazonConnection, 0);
        Exec("insert into TCustomer (nCustSeq, sBuyerID) values (1, 'buyer-one')");
    }
    void TearDown() override {
        // The hooks go before the objects they lead to: the factory and results lambdas capture
        // members of this fixture, and one test registers a marketplace service that lives on its
        // own stack.
        SetEbayShippingClientFactory(nullptr);
        SetResultsWindow(nullptr);
        SetOrderMarketplaceService(nullptr);
        window.reset();
        listBox.reset();
        ClearConnectionNameCache();
        g_OrderTypeNameList.RemoveAll();
        g_sDefaultCourier.Empty();
        SiteDatabaseTest::TearDown();
    }

    // Transaction and tracking ids are built from the order number: order 2 gets T2 and TRACK2.
    // The texts go into the SQL unescaped, so source and courier must not contain a single quote.
    void Order(long order, long connection, const char* source, const char* courier = "Royal Mail") {
        CString sql;
        sql.Format(
            "insert into TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nConnectID, sSalesSource, sCourier, "
            "sTransactionID, sTrackingID, nShippedStatus, sDispatchDate) values (%ld, 1, 1, %ld, '%s', "
            "'%s', 'T%ld', 'TRACK%ld', 0, '')",
            order, connection, source, courier, order, order);
        Exec(sql);
    }
    void Line(long line, long order, const char* item) {
        CString sql;
        sql.Format(
            "insert into TOrderLine (nOrderLineSeq, nOrderSeq, sItemID, nQty, nShipped) values (%ld, %ld, "
            "'%s', 1, 0)",
            line, order, item);
        Exec(sql);
    }

    // The kept list, sorted: the rows come in the database's order.
    static std::vector<std::string> Sorted(const CString& ids) {
        std::vector<std::string> each;
        std::string text = ids.str();
        size_t start = 0;
        // An empty text gives no parts instead of one empty part. Otherwise each pass takes the
        // text up to the next comma, so "2,1,2" becomes 1, 2, 2 once sorted: repeats stay, and the
        // order is by text, not by number.
        while (!text.empty() && start <= text.size()) {
            size_t comma = text.find(',', start);
            each.push_back(
                text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        std::sort(each.begin(), each.end());
        return each;
    }
    std::vector<std::string> ListLines() {
        std::vector<std::string> lines;
        // Drops the 12-character time prefix, which changes from run to run. A line shorter than
        // 12 characters would make substr throw.
        for (const CString& line : list.Lines())
            lines.push_back(line.str().substr(12));
        return lines;
    }
    bool Listed(const std::string& text) {
        std::vector<std::string> lines = ListLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
    std::unique_ptr<CWendleOrdersDlg> window;
    std::vector<ShownRemoteResults> results;
    StandInEbay ebay;
    long ebayConnection = 0;
    long amazonConnection = 0;
};

// One run covers six situations, one per order. Orders without an eBay connection or with another
// sales source are kept without a call to eBay, while eBay orders are judged line by line.
TEST_F(RemoteProcessTest, EachEbayLineDecidesWhetherItsOrderIsKept) {
    ebay.Install();
    Order(1, 0, "eBay"); // no connection: nothing to tell
    Line(11, 1, "I11");
    Order(2, ebayConnection, "eBay");
    Line(21, 2, "I21");
    Line(22, 2, "I22");
    Order(3, ebayConnection, "eBay");
    Line(31, 3, "I31");
    Order(4, amazonConnection, "Amazon"); // another channel after the failure
    Line(41, 4, "I41");
    Order(5, ebayConnection, "eBay"); // no lines at all
    Order(6, ebayConnection, "Unknown shop");
    Line(61, 6, "I61");
    ebay.results["I31"] = CEbayShippingClient::kErrorReply;

    CString ids = "1,2,3,4,5,6";
    CRemoteProcess process(*window);
    EXPECT_FALSE(process.MarkOrdersShipped(Db(), ids));
    EXPECT_EQ(Sorted(ids), (std::vector<std::string>{"1", "2", "2", "4", "6"}));
    // Counts are of lines.
    EXPECT_TRUE(Listed("5 orders marked as shipped. 1 orders failed to ship."));

    std::vector<std::string> items;
    for (const Sale& sale : ebay.sales) {
        items.push_back(sale.item);
        EXPECT_EQ(sale.connection, "#eBay|site 3|token");
        EXPECT_EQ(sale.courier, "Royal Mail");
        EXPECT_EQ(sale.buyer, "buyer-one");
        EXPECT_EQ(sale.tracking, "TRACK" + sale.item.substr(1, 1));
        EXPECT_EQ(sale.transaction, "T" + sale.item.substr(1, 1));
    }
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"I21", "I22", "I31"}));
    // Unattended: no window, whichever line failed last.
    EXPECT_TRUE(results.empty());
}

TEST_F(RemoteProcessTest, WithAWindowTheLinesGoToTheResultsWindowOnlyWhenTheLastEbayLineFailed) {
    ebay.Install();
    PresentWindow side;
    window->SetWindowSide(&side);
    window->SetSilent(false);
    Order(7, ebayConnection, "eBay");
    Line(71, 7, "FIRST");
    Line(72, 7, "SECOND");
    // The failing field names a position, not an item: FIRST stands for whichever line is sent
    // first. Either failure keeps one id and gives the same summary, but the results window opens
    // just for the second.
    struct Row {
        const char* failing;
        std::vector<std::string> kept;
        bool shown;
        const char* summary;
    };
    for (const Row& row : {Row{"FIRST", {"7"}, false, "1 orders marked as shipped. 1 orders failed to ship."},
                           Row{"SECOND", {"7"}, true, "1 orders marked as shipped. 1 orders failed to ship."},
                           Row{"", {"7", "7"}, false, "2 orders marked as shipped"}}) {
        SCOPED_TRACE(row.failing);
        // Which line comes last is the database's choice: fail the one it sends second.
        ebay.sales.clear();
        ebay.results.clear();
        results.clear();
        list.ResetContent();
        CString ids = "7";
        std::string second;
        {
            // A dry pass learns the order in which the lines come.
            CRemoteProcess probe(*window);
            CString probeIds = "7";
            probe.MarkOrdersShipped(Db(), probeIds);
            // Two sales must exist here, or at would throw; they do because no result is scripted
            // yet. The real run is expected to send the lines in the same order.
            second = ebay.sales.at(1).item;
        }
        ebay.sales.clear();
        results.clear();
        const std::string first = second == "FIRST" ? "SECOND" : "FIRST";
        // The two failing rows use different codes, which shows that a missing reply counts as a
        // failure just like an error reply.
        if (std::string(row.failing) == "FIRST")
            ebay.results[first] = CEbayShippingClient::kNoReply;
        else if (std::string(row.failing) == "SECOND")
            ebay.results[second] = CEbayShippingClient::kErrorReply;

        CRemoteProcess process(*window);
        EXPECT_EQ(process.MarkOrdersShipped(Db(), ids), std::string(row.failing).empty());
        EXPECT_EQ(Sorted(ids), row.kept);
        ASSERT_EQ(results.size(), row.shown ? 1u : 0u);
        if (row.shown) {
            EXPECT_EQ(results[0].title, "Remote file retrieval results");
            ASSERT_FALSE(results[0].lines.empty());
            EXPECT_EQ(results[0].lines.back().substr(12), row.summary);
        }
        // Captured, never in the run's own list.
        EXPECT_TRUE(ListLines().empty());
    }
}

TEST_F(RemoteProcessTest, CourierFallsBackToTheDefaultAndAMissingOneFailsTheLine) {
    ebay.Install();
    vqtest::ChangeShippingOptions(*window, [](CShippingOptionValues& shipping) {
        shipping.bShippingRemoteCommentEnabled = true;
        shipping.sShippingComments[0] = "first";
        shipping.sShippingComments[1] = "second";
    });
    Order(1, ebayConnection, "eBay", "");
    Line(11, 1, "NOCOURIER");
    struct Row {
        const char* defaultCourier;
        std::vector<std::string> kept;
        const char* sentCourier; // empty: nothing sent
    };
    // First row: the order has no courier, so the default is sent and id 1 is kept. Second row:
    // there is no default either, so the line fails before eBay is called and nothing is kept.
    for (const Row& row : {Row{"Parcelforce", {"1"}, "Parcelforce"}, Row{"", {}, ""}}) {
        SCOPED_TRACE(row.defaultCourier);
        ebay.sales.clear();
        list.ResetContent();
        vqtest::ChangeShippingOptions(
            *window, [](CShippingOptionValues& shipping) { shipping.nShippingNextRemoteComment = 0; });
        g_sDefaultCourier = row.defaultCourier;
        CString ids = "1";
        CRemoteProcess process(*window);
        EXPECT_EQ(process.MarkOrdersShipped(Db(), ids), !row.kept.empty());
        EXPECT_EQ(Sorted(ids), row.kept);
        if (*row.sentCourier) {
            ASSERT_EQ(ebay.sales.size(), 1u);
            EXPECT_EQ(ebay.sales[0].courier, row.sentCourier);
            EXPECT_EQ(window->GetShippingOptions().nShippingNextRemoteComment, 1);
        } else {
            EXPECT_TRUE(ebay.sales.empty());
            EXPECT_TRUE(Listed("A courier has not been defined for Item NOCOURIER"));
            // No comment was taken for the line.
            EXPECT_EQ(window->GetShippingOptions().nShippingNextRemoteComment, 0);
        }
    }
}

TEST_F(RemoteProcessTest, EachLineSentTakesTheNextCommentAndNoneWhenSwitchedOff) {
    ebay.Install();
    Order(1, ebayConnection, "eBay");
    Line(11, 1, "A");
    Line(12, 1, "B");
    Order(2, ebayConnection, "eBay");
    Line(21, 2, "C");
    vqtest::ChangeShippingOptions(*window, [](CShippingOptionValues& shipping) {
        for (int i = 0; i < CWendleOrdersDlg::kShippingCommentCount; ++i)
            shipping.sShippingComments[i].Empty();
        shipping.sShippingComments[0] = "zero";
        shipping.sShippingComments[2] = "two";
    });

    struct Row {
        bool on;
        std::vector<std::string> comments;
    };
    // Starting at 0, the first line sent takes slot 0, the second passes over the empty slot 1 to
    // slot 2, and the third wraps round to slot 0. The index carries over between orders. Switched
    // off, the lines are still sent, with an empty comment.
    for (const Row& row : {Row{true, {"zero", "two", "zero"}}, Row{false, {"", "", ""}}}) {
        SCOPED_TRACE(row.on);
        ebay.sales.clear();
        vqtest::ChangeShippingOptions(*window, [&](CShippingOptionValues& shipping) {
            shipping.bShippingRemoteCommentEnabled = row.on;
            shipping.nShippingNextRemoteComment = 0;
        });
        CString ids = "1,2";
        CRemoteProcess process(*window);
        EXPECT_TRUE(process.MarkOrdersShipped(Db(), ids));
        std::vector<std::string> comments;
        for (const Sale& sale : ebay.sales)
            comments.push_back(sale.comment);
        // Compared by position without item ids, because the database decides which line is sent
        // first.
        EXPECT_EQ(comments, row.comments);
    }
}

// Goes in through the dialog instead of calling CRemoteProcess directly, so the order status in
// the database is checked as well. Install is left out at first, which leaves no client factory in
// place.
TEST_F(RemoteProcessTest, WithoutTheChannelOrWithAFailingClientNoEbayOrderIsShipped) {
    Order(1, 0, "eBay");
    Line(11, 1, "PLAIN");
    Order(2, ebayConnection, "eBay");
    Line(21, 2, "EBAY");
    vqtest::ChangeShippingOptions(
        *window, [](CShippingOptionValues& shipping) { shipping.bShippingRemoteEnabled = true; });
    CRemoteProcessService service;
    SetOrderMarketplaceService(&service);
    window->SetOrderIdsToProcess("1,2");
    window->AutoMarkShipped(true);
    EXPECT_TRUE(Listed("Ebay: the eBay channel is not available"));
    EXPECT_TRUE(Listed("1 orders marked as shipped. 1 orders failed to ship."));
    // The inner query sorts by order number so that the joined text reads by order: order 1, which
    // has no connection, became shipped and order 2 stayed at 0.
    EXPECT_EQ(Value("select group_concat(nShippedStatus) from (select nShippedStatus from TOrder order by "
                    "nOrderSeq)"),
              "1,0");

    // A client that breaks fails its line instead of counting it as marked.
    Exec("update TOrder set nShippedStatus = 0");
    ebay.Install();
    ebay.throwingItem = "EBAY";
    window->AutoMarkShipped(true);
    EXPECT_EQ(ebay.sales.size(), 1u);
    EXPECT_EQ(Value("select group_concat(nShippedStatus) from (select nShippedStatus from TOrder order by "
                    "nOrderSeq)"),
              "1,0");
}

TEST_F(RemoteProcessTest, AnEmptyListIsReportedAndKeepsNothing) {
    ebay.Install();
    // An order that could be marked is present, so an empty list taken to mean every order would
    // show up in ids.
    Order(1, 0, "eBay");
    Line(11, 1, "PLAIN");
    CString ids = "";
    CRemoteProcess process(*window);
    EXPECT_TRUE(process.MarkOrdersShipped(Db(), ids));
    EXPECT_TRUE(ids.IsEmpty());
    EXPECT_TRUE(ebay.sales.empty());
}

} // namespace
