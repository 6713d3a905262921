// A scheduled run of an eBay type that fetches its orders: the run engine with the channels the
// scheduler installs, the Trading API stand-in over TLS the client verifies, and the task's site.
#include "Automation/RunEngine.h"

#include "Automation/ScheduleOptions.h"
#include "Automation/TaskRecord.h"
#include "Common/Database/DBAccess.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/EBidImport.h"
#include "Main/channels/EbayImport.h"
#include "Main/channels/EbayStandIn.h"
#include "Main/channels/EdirectoryImport.h"
#include "Main/channels/InstallChannels.h"
#include "Main/channels/OsCommerceImport.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/MarketplaceClients.h"
#include "Main/import/OrderImporters.h"
#include "Main/mail/EbayShippingClient.h"
#include "Main/mail/RemoteProcess.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include "FakeRunEngineWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kTaskSite = "Tea Shop";
constexpr const char* kTypeKey = "Auctions [eBay]";

// One small order of a GetOrders reply: one line, paid or not, the buyer's address as given.
std::string OrderElement(long record, const std::string& street2, const std::string& city, bool paid = true) {
    const std::string n = std::to_string(record);
    return "<Order><OrderID>" + n +
           "</OrderID><OrderStatus>Completed</OrderStatus>"
           "<AmountPaid currencyID=\"GBP\">" +
           (paid ? "10.00" : "0.0") +
           "</AmountPaid>"
           "<CheckoutStatus><eBayPaymentStatus>NoPaymentFailure</eBayPaymentStatus><PaymentMethod>PayPal"
           "</PaymentMethod><Status>Complete</Status></CheckoutStatus>"
           "<ShippingDetails><SellingManagerSalesRecordNumber>" +
           n +
           "</SellingManagerSalesRecordNumber>"
           "</ShippingDetails><CreatedTime>2026-12-14T10:00:00.000Z</CreatedTime>"
           "<ShippingAddress><Name>Buyer " +
           n + "</Name><Street1>1 High Street</Street1><Street2>" + street2 + "</Street2><CityName>" + city +
           "</CityName><PostalCode>CT1 1AB</PostalCode><Country>GB</Country>"
           "<CountryName>United Kingdom</CountryName><AddressID>" +
           n +
           "</AddressID></ShippingAddress>"
           "<Subtotal currencyID=\"GBP\">10.00</Subtotal><Total currencyID=\"GBP\">10.00</Total>"
           "<TransactionArray><Transaction><Buyer><Email>b" +
           n +
           "@example.com</Email></Buyer>"
           "<Item><ItemID>9" +
           n +
           "</ItemID><Title>Teapot</Title></Item>"
           "<QuantityPurchased>1</QuantityPurchased><TransactionID>7" +
           n +
           "</TransactionID>"
           "<TransactionPrice currencyID=\"GBP\">10.00</TransactionPrice>"
           "<OrderLineItemID>9" +
           n + "-7" + n +
           "</OrderLineItemID></Transaction></TransactionArray>"
           "<BuyerUserID>buyer" +
           n + "</BuyerUserID>" + (paid ? "<PaidTime>2026-12-14T10:05:00.000Z</PaidTime>" : "") +
           "<SellerUserID>teashop_uk</SellerUserID></Order>";
}

std::string OrdersReply(const std::string& orders) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soapenv:Envelope xmlns:soapenv=\"http://schemas."
           "xmlsoap.org/soap/envelope/\"><soapenv:Body><GetOrdersResponse xmlns=\"urn:ebay:apis:"
           "eBLBaseComponents\"><Ack>Success</Ack><HasMoreOrders>false</HasMoreOrders><OrderArray>" +
           orders + "</OrderArray></GetOrdersResponse></soapenv:Body></soapenv:Envelope>\n";
}

class EbayScheduledRunTest : public vqtest::EbayStandInOn<vqtest::SiteDatabaseTest> {
protected:
    void SetUp() override {
        EbayStandInOn::SetUp();
        vqtest::WriteOrderTypeNames(ProgramFolder(), vqtest::kOrderTypeNames);
        g_OrderTypeNameList.RemoveAll();
        g_strImportedOrderIds.Empty();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        InstallChannels();
        // The task's site is not the current one: the orders go where the task says.
        taskSite = AddSite(kTaskSite);
        // The type as its window writes it: the UK site, five days back, the traffic logged, live.
        CString record;
        record.Format("#[3][0][2014-08-23T12:00:14.000Z][%s][5][1][0]", vqtest::kEbayToken);
        CImportOrdersDlg setup(false, nullptr, kTaskSite, true, false, ProgramFolder().c_str());
        setup.m_Types.count = 0;
        ASSERT_GE(setup.AddImportType(CEbayImport::kOrderType, "Auctions", record, false), 0);
        ASSERT_TRUE(setup.SaveImportTypes());
        clock.emplace(2026, 12, 15, 9, 0, 0);
        options.emplace();
        engine.emplace(*options, window);
        task = options->AddTask("auctions", TaskTimeOnDemand, TaskDownload, 0, 0, 0x7F, "owner@example.com",
                                "", 10, kTaskSite, "", kTypeKey);
    }
    void TearDown() override {
        engine.reset();
        options.reset();
        clock.reset();
        for (int type : {CEBidImport::kOrderType, COsCommerceImport::kOrderType,
                         CEdirectoryImport::kOrderType, CEbayImport::kOrderType})
            SetOrderImporterMaker(type, {});
        SetEbayOrdersClientMaker({});
        SetEbayAccountLinkClientMaker({});
        SetEbayShippingClientFactory({});
        g_OrderTypeNameList.RemoveAll();
        g_strImportedOrderIds.Empty();
        EbayStandInOn::TearDown();
    }

    // The task run at once, its timers fired as the window would until the run rests.
    void RunTask() {
        engine->RunNow(task);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (engine->IsBusy() && std::chrono::steady_clock::now() < limit) {
            if (window.Has(CRunEngine::TimerDownloadEnd))
                engine->OnTimer(CRunEngine::TimerDownloadEnd);
            else if (window.Has(CRunEngine::TimerProgram))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            else
                break;
        }
        EXPECT_FALSE(engine->IsBusy());
    }
    CString TaskSiteValue(const CString& sql) {
        CDBAccess db(taskSite, true);
        return QueryValueText(db, sql);
    }
    long Holding(const std::string& text) const {
        long count = 0;
        for (const std::string& line : LogLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    std::string Joined() const {
        std::string all;
        for (const std::string& line : LogLines())
            all += line + "\n";
        return all;
    }
    std::string Fetched() const { return ProgramFolder() + "/EbayOrders.csv"; }

    CSiteSession taskSite;
    std::optional<vqtest::FakeClock> clock;
    FakeWindow window;
    std::optional<CScheduleOptions> options;
    std::optional<CRunEngine> engine;
    int task = -1;
};

TEST_F(EbayScheduledRunTest, TheFetchedOrdersLandInTheTasksSiteAndTheFileGoes) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    Reply("GetOrders.1.xml", "GetOrders-page1-more.xml");
    Reply("GetOrders.2.xml", "GetOrders-page2-absent.xml");
    Reply("GetOrders.3.xml", "GetOrders-page3-last.xml");
    RunTask();

    EXPECT_EQ(Calls(), (std::vector<std::string>{"GeteBayDetails", "GetOrders", "GetOrders", "GetOrders"}));
    EXPECT_EQ(Holding("Run Failed."), 0) << Joined();
    EXPECT_EQ(Holding(std::string("There are orders to Process for [") + kTaskSite + "]"), 1) << Joined();
    // The three orders, one of them without a sales record number and keyed by its order id.
    EXPECT_EQ(TaskSiteValue("select count(*) from TOrder"), "3");
    for (const char* number : {"1041", "1042", "140112233445-2612345678016"}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(TaskSiteValue(CString("select count(*) from TOrder where sSalesNum = '") + number + "'"),
                  "1");
    }
    // The fetched file leaves "Listed On" empty, so the seller line alone names the account.
    EXPECT_EQ(TaskSiteValue("select count(*) from TOrder where sListedOn = 'teashop_uk'"), "3");
    EXPECT_EQ(TaskSiteValue("select count(*) from TCustomer where sName = 'Zo\xC3\xAB Bront\xC3\xAB'"), "2")
        << "invoice and delivery customer";
    EXPECT_EQ(Value("select count(*) from TOrder"), "0") << "the current site is not the task's";
    EXPECT_FALSE(fs::exists(Fetched())) << "the fetched file goes once its orders are stored";
    EXPECT_TRUE(fs::exists(ProgramFolder() + "/EbaySent.xml")) << "the type logs its traffic, masked";
}

// The shipped marking of the run's orders: each line of an order with a courier is completed on
// the service with the account of the type that fetched it; a line without a courier is refused
// and nothing is sent for it.
TEST_F(EbayScheduledRunTest, ShippingTheRunsOrdersCompletesTheirSalesOnTheService) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    Reply("GetOrders.1.xml", "GetOrders-page1-more.xml");
    Reply("GetOrders.2.xml", "GetOrders-page2-absent.xml");
    Reply("GetOrders.3.xml", "GetOrders-page3-last.xml");
    Reply("CompleteSale.xml", "CompleteSale-success.xml");
    RunTask();
    ASSERT_EQ(TaskSiteValue("select count(*) from TOrder"), "3") << Joined();

    CSiteSession::ScopedCurrent current(taskSite);
    ClearConnectionNameCache();
    CDBAccess db(taskSite, true);
    ASSERT_TRUE(
        db.Execute("update TOrder set sCourier = 'Hermes', sTrackingID = 'H1 & 2' where sSalesNum = '1042'"));
    const CString twoLines = QueryValueText(db, "select nOrderSeq from TOrder where sSalesNum = '1042'");
    const CString noCourier =
        QueryValueText(db, "select nOrderSeq from TOrder where sSalesNum = '140112233445-2612345678016'");
    CWendleOrdersDlg orders;
    orders.SetSilent(true);
    CRemoteProcess process(orders);
    CString ids = twoLines + "," + noCourier;
    EXPECT_FALSE(process.MarkOrdersShipped(db, ids));
    EXPECT_EQ(ids, twoLines + "," + twoLines) << "the refused line's order is not kept";
    EXPECT_EQ(Holding("A courier has not been defined for Item 140112233445"), 1) << Joined();

    const std::vector<nlohmann::json> requests = Requests();
    ASSERT_EQ(requests.size(), 6u);
    std::vector<std::string> items;
    for (size_t i = 4; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i]["call"], "CompleteSale");
        std::string body = requests[i]["body"];
        items.push_back(CEbayHttpClient::ReadElement(body, "ns1:ItemID"));
        EXPECT_EQ(CEbayHttpClient::ReadElement(body, "ns1:ShippingCarrierUsed"), "Hermes");
        EXPECT_EQ(CEbayHttpClient::ReadElement(body, "ns1:ShipmentTrackingNumber"), "H1 &amp; 2");
    }
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"120223344556", "130334455667"}));
    ClearConnectionNameCache();
}

// A service that cannot be reached, or one the CA setting does not vouch for: the run fails
// before anything is written.
TEST_F(EbayScheduledRunTest, WithoutAVerifiedServiceTheRunFailsAndWritesNothing) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    Reply("GetOrders.xml", "GetOrders-page3-last.xml");
    for (const char* what : {"no CA for the server", "stand-in stopped"}) {
        SCOPED_TRACE(what);
        if (std::string(what) == "stand-in stopped") {
            SetMarketplaceSetting("CaFile", CaFile());
            StopStandIn();
        } else {
            SetMarketplaceSetting("CaFile", "");
        }
        const long before = Holding("Ebay: There is a problem retrieving orders (45). Run Failed.");
        RunTask();
        EXPECT_EQ(Holding("Ebay: There is a problem retrieving orders (45). Run Failed."), before + 1)
            << Joined();
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(TaskSiteValue("select count(*) from TOrder"), "0");
        EXPECT_EQ(TaskSiteValue("select count(*) from TCustomer"), "0");
        EXPECT_FALSE(fs::exists(Fetched()));
    }
}

// A buyer whose address holds the words eBay puts around its records keeps the order, and the
// file stays in the English layout: the marks count only as lines of their own.
TEST_F(EbayScheduledRunTest, BuyersWritingTheFilesOwnMarksKeepTheirOrders) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    ReplyText("GetOrders.xml",
              OrdersReply(OrderElement(3001, "Seller ID: ann", "Leeds") +
                          OrderElement(3002, "Flat 2", "3 record(s) downloaded") +
                          OrderElement(3003, "Verkaufsprotokollnummer 7", "Bonn") +
                          OrderElement(3004, "Mitgliedsname des Verk\xC3\xA4ufers: x", "Ely")));
    RunTask();
    EXPECT_EQ(Holding("Run Failed."), 0) << Joined();
    EXPECT_EQ(Holding("4 items successfully processed. 0 lines removed"), 1) << Joined();
    EXPECT_EQ(TaskSiteValue(
                  "select group_concat(sSalesNum) from (select sSalesNum from TOrder order by sSalesNum)"),
              "3001,3002,3003,3004");
    EXPECT_EQ(TaskSiteValue("select sAddress2 from TCustomer where sName = 'Buyer 3001' and nType = 0"),
              "Seller ID: ann");
    EXPECT_EQ(TaskSiteValue("select sAddress3 from TCustomer where sName = 'Buyer 3002' and nType = 0"),
              "3 record(s) downloaded");
    EXPECT_EQ(TaskSiteValue("select sAddress2 from TCustomer where sName = 'Buyer 3003' and nType = 0"),
              "Verkaufsprotokollnummer 7");
    // The seller line after the records still names the account.
    EXPECT_EQ(TaskSiteValue("select count(*) from TOrder where sListedOn = 'teashop_uk'"), "4");
}

// An order that eBay's reply cuts short is left out with a line, the others come in, and the run
// says it failed, so that the next retrieval brings the order whole.
TEST_F(EbayScheduledRunTest, AnOrderCutShortInTheReplyIsLeftOutAndTheRunFails) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    const std::string cut = OrderElement(3102, "", "York");
    ReplyText("GetOrders.xml",
              OrdersReply(OrderElement(3101, "", "Hull") + cut.substr(0, cut.find("<TransactionArray>")) +
                          OrderElement(3103, "", "Bath")));
    RunTask();
    EXPECT_EQ(Holding("Ebay: The order 3102 in eBay's reply is cut short; it is left out"), 1) << Joined();
    EXPECT_EQ(Holding("Ebay: 1 order was cut short in eBay's reply and left out. Run Failed."), 1)
        << Joined();
    EXPECT_EQ(Holding("Run completed successfully"), 0) << Joined();
    EXPECT_EQ(TaskSiteValue(
                  "select group_concat(sSalesNum) from (select sSalesNum from TOrder order by sSalesNum)"),
              "3101,3103");
    EXPECT_EQ(TaskSiteValue("select sAddress3 from TCustomer where sName = 'Buyer 3103' and nType = 0"),
              "Bath");
}

// A reply of many thousands of orders is read in one pass, within the call's time limit: before,
// each order was searched for from the start of what was left, and 300,000 small orders took minutes.
TEST_F(EbayScheduledRunTest, AReplyOfManyThousandOrdersIsReadInSeconds) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    SetMarketplaceSetting("TotalLimitSeconds", 60L);
    // Orders without lines write no row: the reading is what is timed.
    std::string orders = OrderElement(3201, "", "Hull");
    for (long n = 0; n < 300000; ++n)
        orders += "<Order><OrderID>" + std::to_string(400000 + n) + "</OrderID></Order>";
    orders += OrderElement(3202, "", "Bath");
    ReplyText("GetOrders.xml", OrdersReply(orders));
    // Processor time, which a busy machine does not stretch as it does the wall clock.
    const std::clock_t start = std::clock();
    RunTask();
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_EQ(Holding("Run Failed."), 0) << Joined();
    EXPECT_EQ(TaskSiteValue(
                  "select group_concat(sSalesNum) from (select sSalesNum from TOrder order by sSalesNum)"),
              "3201,3202");
    EXPECT_LT(seconds, 20.0);
}

} // namespace
