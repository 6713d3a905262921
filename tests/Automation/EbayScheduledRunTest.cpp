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
#include "Main/channels/EbayGetOrdersReplies.h"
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
#include "support/Sandbox.h"
#include "support/SiteDatabase.h"

#include "FakeRunEngineWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// SetUp adds a site of this name, saves the import type under it and gives it to the task, and the
// log line checked in the first test quotes it. The current site is a different one, so an order
// stored in the wrong place shows.
constexpr const char* kTaskSite = "Tea Shop";
// This joins the type's name to its channel: SetUp saves the type as "Auctions" and the task looks
// it up as "Auctions [eBay]". UseSavedDownload follows the same form with "Downloads [eBay]". If
// the two names drift apart, the task no longer points at the saved type.
constexpr const char* kTypeKey = "Auctions [eBay]";

// One small order of a GetOrders reply: one line, paid or not, the buyer's address as given.
std::string OrderElement(long record, const std::string& street2, const std::string& city, bool paid = true) {
    // One number feeds the ids, name and address record of the order. Record 3001 gives item
    // 93001, transaction 73001, line id 93001-73001 and the name "Buyer 3001". Different records
    // therefore never look like repeated orders or lines of each other.
    const std::string n = std::to_string(record);
    // The street and city go in as they are, without XML escaping, so a caller must not pass an
    // ampersand or an angle bracket. The sales record number and the address come before
    // TransactionArray. The test of a cut-short order relies on that: it cuts there and still
    // expects the number in the log.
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

// Wraps the orders in the SOAP envelope of a successful reply that says no more pages follow, so
// one call fetches everything. The order text is not checked or balanced, which lets a test pass
// an order with its end missing.
std::string OrdersReply(const std::string& orders) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soapenv:Envelope xmlns:soapenv=\"http://schemas."
           "xmlsoap.org/soap/envelope/\"><soapenv:Body><GetOrdersResponse xmlns=\"urn:ebay:apis:"
           "eBLBaseComponents\"><Ack>Success</Ack><HasMoreOrders>false</HasMoreOrders><OrderArray>" +
           orders + "</OrderArray></GetOrdersResponse></soapenv:Body></soapenv:Envelope>\n";
}

// A sales-record download as eBay's site writes it: every name and value quoted, then the count
// and seller lines. A row names the values it has.
std::string SalesRecordDownload(const std::vector<std::string>& header,
                                const std::vector<std::map<std::string, std::string>>& rows) {
    // Writes one line of the file: each field in quotes, commas between, a carriage return and
    // line feed at the end. Quotes inside a field are not doubled, so values must not contain any.
    auto line = [](const std::vector<std::string>& fields) {
        std::string text;
        for (size_t i = 0; i < fields.size(); ++i)
            text += (i ? ",\"" : "\"") + fields[i] + "\"";
        return text + "\r\n";
    };
    std::string text = line(header);
    // Fields follow the order of the header, whatever the order in the map. A name the row lacks
    // becomes an empty quoted field, so each line has as many fields as the header.
    for (const auto& row : rows) {
        std::vector<std::string> fields;
        for (const std::string& name : header) {
            const auto found = row.find(name);
            fields.push_back(found == row.end() ? std::string() : found->second);
        }
        // Counts the header names that the row has and compares that with the size of the row. A
        // mistyped key, such as "Dispatch Date" without its trailing blank where the header has
        // one, would otherwise be dropped silently and the test would check a file it did not mean
        // to write. The header must not repeat a name, or the count comes out too high.
        EXPECT_EQ(
            std::count_if(header.begin(), header.end(), [&](const std::string& n) { return row.count(n); }),
            static_cast<long>(row.size()))
            << "a row names a column the download does not have";
        text += line(fields);
    }
    // The count is of rows written, not of sales. The UK download below holds three sales in five
    // rows, because sale 7002 takes a summary row and two item rows, so its closing line says 5.
    return text + "\r\n" + std::to_string(rows.size()) +
           " record(s) downloaded,from 01-Mar-12 to 10-Mar-12\r\nSeller ID: teashop_uk\r\n";
}

class EbayScheduledRunTest : public vqtest::EbayStandInOn<vqtest::SiteDatabaseTest> {
protected:
    void SetUp() override {
        EbayStandInOn::SetUp();
        vqtest::WriteOrderTypeNames(ProgramFolder(), vqtest::kOrderTypeNames);
        // The type names and the imported order ids are process-wide. They are emptied here and
        // again in TearDown, so that a run neither starts with nor leaves behind what another test
        // put there.
        g_OrderTypeNameList.RemoveAll();
        g_strImportedOrderIds.Empty();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        // Puts the importers and service clients in place through process-wide makers. TearDown
        // sets them back to empty one by one, so a channel added to this call may need a line
        // there too.
        InstallChannels();
        // The task's site is not the current one: the orders go where the task says.
        taskSite = AddSite(kTaskSite);
        // The type as its window writes it: the UK site, five days back, the traffic logged, live.
        CString record;
        record.Format("#[3][0][2014-08-23T12:00:14.000Z][%s][5][1][0]", vqtest::kEbayToken);
        CImportOrdersDlg setup(false, nullptr, kTaskSite, true, false, ProgramFolder().c_str());
        // Empties the dialog's list, so that the save below writes the "Auctions" type alone.
        // UseSavedDownload leaves the count as it finds it and adds its type to the list.
        setup.m_Types.count = 0;
        // The index of the new type comes back, and a negative one stops the set-up. Google Test
        // then skips the test body but still runs TearDown, which copes because resetting an empty
        // optional does nothing.
        ASSERT_GE(setup.AddImportType(CEbayImport::kOrderType, "Auctions", record, false), 0);
        ASSERT_TRUE(setup.SaveImportTypes());
        // The clock is set before the options and the engine are built, so both see 15 December
        // 2026 from their start. That is the day after the creation time that OrderElement writes.
        clock.emplace(2026, 12, 15, 9, 0, 0);
        options.emplace();
        engine.emplace(*options, window);
        // The task is on demand, so it waits for RunNow and no schedule starts it during a test.
        // Its site and type key are what lead the run to the type saved above.
        task = options->AddTask("auctions", TaskTimeOnDemand, TaskDownload, 0, 0, 0x7F, "owner@example.com",
                                "", 10, kTaskSite, "", kTypeKey);
    }
    void TearDown() override {
        // Reverse order of SetUp: the engine works on the options and so goes before them, and the
        // clock goes last of the three.
        engine.reset();
        options.reset();
        clock.reset();
        // An empty maker takes the place of each importer. The makers outlive the fixture, so
        // leaving them would let a later test in the same process reach these importers without
        // having installed them.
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
        // The limit runs on the machine's steady clock and not on the fake clock, so a run that
        // hangs ends the wait after a minute of real time.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The end-of-download timer is looked for first, since firing it is what moves the run on.
        // While just the program timer is set, the loop sleeps 10 ms and looks again. With neither
        // timer set nothing is left to wait for, so the loop stops at once and does not use up the
        // minute.
        while (engine->IsBusy() && std::chrono::steady_clock::now() < limit) {
            if (window.Has(CRunEngine::TimerDownloadEnd))
                engine->OnTimer(CRunEngine::TimerDownloadEnd);
            else if (window.Has(CRunEngine::TimerProgram))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            else
                break;
        }
        // Reports a run that never came to rest, whether by the time limit or for want of a timer.
        // It does not stop the test, so the checks after RunTask still run and show how far it
        // got.
        EXPECT_FALSE(engine->IsBusy());
    }
    // Opens its own connection to the task's site for each query, so it reads what the run has
    // stored. The base class's Value asks the current site instead; mixing them up would make a
    // check look in the wrong database.
    CString TaskSiteValue(const CString& sql) {
        CDBAccess db(taskSite, true);
        return QueryValueText(db, sql);
    }
    // Counts log lines that contain the text, each once however often the text occurs in it. The
    // match is on any part of a line, so "Run Failed." finds each failure whatever precedes it.
    // The log grows over the runs of one test, so a count after a second run covers both.
    long Holding(const std::string& text) const {
        long count = 0;
        for (const std::string& line : LogLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // The whole log as one text, added to failed checks so that the output shows what the run
    // said.
    std::string Joined() const {
        std::string all;
        for (const std::string& line : LogLines())
            all += line + "\n";
        return all;
    }
    // Where the fetch writes the orders before they are imported. The file must be gone after a
    // run that stored them, and must not appear when the service could not be reached.
    std::string Fetched() const { return ProgramFolder() + "/EbayOrders.csv"; }

    // What the task's site holds for the order of the key: its Order ID, dispatch date, shipped
    // status, goods, their VAT, postage and total, then its lines and how many items of them are
    // shipped; empty when the order is not there.
    std::string Stored(const std::string& key) {
        // In SQL a null joined to text makes the whole result null, so the order id and the
        // dispatch date, which may be null, go through ifnull. An example:
        // "24-07560-10002|2024/07/05 12:00|1|16.00|0.00|2.99|18.99|1|2" is a shipped order of one
        // line whose quantity of 2 is shipped. The key is put into the query as it is, so it must
        // not hold an apostrophe.
        return TaskSiteValue(
                   CString("select ifnull(sOrderID, '') || '|' || ifnull(sDispatchDate, '') || '|' || "
                           "nShippedStatus || '|' || printf('%.2f', dSubTotal) || '|' || "
                           "printf('%.2f', dSubTotalTax) || '|' || printf('%.2f', dTotalPnP) || '|' || "
                           "printf('%.2f', dGrandTotal) || '|' || (select count(*) from TOrderLine l "
                           "where l.nOrderSeq = o.nOrderSeq) || '|' || (select ifnull(sum(nShipped), 0) "
                           "from TOrderLine l where l.nOrderSeq = o.nOrderSeq) from TOrder o where "
                           "sSalesNum = '") +
                   key.c_str() + "'")
            .str();
    }
    // The title comes from the last three characters of the item number: 110552233447 is titled
    // "Tea 447". The number therefore needs at least three characters, because a shorter one makes
    // substr throw; lines without an item number or title are written out in braces instead. The
    // price is for one piece, so 8 with a quantity of 2 makes 16.00.
    static vqtest::EbayReplyLine Item(const std::string& item, const std::string& transaction, double price,
                                      long quantity = 1) {
        return {item, transaction, "Tea " + item.substr(item.size() - 3), quantity, price};
    }

    // The task becomes one of its own, for a type that imports the file at the path: a download
    // from eBay's site saved by hand.
    void UseSavedDownload(const std::string& path) {
        // Here the type's record is the file's path, where SetUp gives the bracketed settings of a
        // fetch. The path is merely stored, so the file may be written afterwards, as long as it
        // is there when the task runs.
        CImportOrdersDlg setup(false, nullptr, kTaskSite, true, false, ProgramFolder().c_str());
        ASSERT_GE(setup.AddImportType(CEbayImport::kOrderType, "Downloads", path.c_str(), false), 0);
        ASSERT_TRUE(setup.SaveImportTypes());
        // Replaces the number that RunTask uses, so each later run in the test is of this task and
        // the fetching one stays idle.
        task = options->AddTask("downloads", TaskTimeOnDemand, TaskDownload, 0, 0, 0x7F, "owner@example.com",
                                "", 10, kTaskSite, "", "Downloads [eBay]");
    }
    // What the task's site holds of the order's customer and lines.
    std::string Buyer(const std::string& key) {
        // Follows the order to its delivery customer, one of the two customer rows stored for an
        // order. The town is read from sAddress3 and the state or county from sCounty. The columns
        // are joined without ifnull, so a null in one of them empties the whole answer.
        return TaskSiteValue(
                   CString("select sName || '|' || sAddress1 || '|' || sAddress3 || '|' || sCounty || "
                           "'|' || sPostCode || '|' || sCountry from TCustomer where nCustSeq = "
                           "(select nDeliverySeq from TOrder where sSalesNum = '") +
                   key.c_str() + "')")
            .str();
    }
    std::string Lines(const std::string& key) {
        // The inner query sorts the lines by their sequence number before they are joined with
        // semicolons, so they appear in the order they were stored. The amount is that of the
        // whole line: two mugs at 5.00 read "120663344552|Mug|2|10.00".
        return TaskSiteValue(
                   CString("select group_concat(line, ';') from (select sItemID || '|' || sItemTitle "
                           "|| '|' || nQty || '|' || printf('%.2f', dTotal) as line from TOrderLine "
                           "where nOrderSeq = (select nOrderSeq from TOrder where sSalesNum = '") +
                   key.c_str() + "') order by nOrderLineSeq)")
            .str();
    }

    // Opened by SetUp, and separate from the current site that the base class provides.
    CSiteSession taskSite;
    // Optional, so that the fake time starts and ends inside SetUp and TearDown rather than with
    // the fixture object.
    std::optional<vqtest::FakeClock> clock;
    // Stands in for the window that carries the engine's timers; RunTask looks here to see which
    // are set. It is declared before the engine, which is built with it, so it is destroyed after
    // it.
    FakeWindow window;
    std::optional<CScheduleOptions> options;
    // Built on the options and the window, so it is declared after both and reset first.
    std::optional<CRunEngine> engine;
    // No task until SetUp adds one, or UseSavedDownload puts another in its place.
    int task = -1;
};

// The plain path from end to end: three pages fetched over the verified connection, written to the
// file, imported into the task's site, and the file removed. The page breaks must not lose an
// order, and nothing may reach the current site.
TEST_F(EbayScheduledRunTest, TheFetchedOrdersLandInTheTasksSiteAndTheFileGoes) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    // The number in the name picks the reply for that call of GetOrders. It counts calls, not
    // pages, so it runs on into a second run of the same test. A name without a number, like that
    // of GeteBayDetails, serves the call whenever it comes.
    Reply("GetOrders.1.xml", "GetOrders-page1-more.xml");
    Reply("GetOrders.2.xml", "GetOrders-page2-absent.xml");
    Reply("GetOrders.3.xml", "GetOrders-page3-last.xml");
    RunTask();

    // The details are asked for once, before the first page. The third GetOrders shows that the
    // run went on after page 2 and stopped after page 3.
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
    // The escapes are the UTF-8 bytes of an e with two dots, so the name must pass through reply,
    // file and database unchanged. A hex escape takes in each hex digit that follows it; here a
    // blank and an apostrophe end it.
    EXPECT_EQ(TaskSiteValue("select count(*) from TCustomer where sName = 'Zo\xC3\xAB Bront\xC3\xAB'"), "2")
        << "invoice and delivery customer";
    EXPECT_EQ(Value("select count(*) from TOrder"), "0") << "the current site is not the task's";
    EXPECT_EQ(Holding("Ebay: eBay counted"), 0) << "the pages held every order they counted";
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

    // The marking runs with the task's site as the current one until the test ends. The cached
    // connection names are cleared here and at the end, so names kept for one site are not used
    // for the other.
    CSiteSession::ScopedCurrent current(taskSite);
    ClearConnectionNameCache();
    CDBAccess db(taskSite, true);
    // Only order 1042 gets a courier, so the order without a sales record number is the one to be
    // refused. The ampersand in the tracking number is there to show that it is escaped on its way
    // into the request.
    ASSERT_TRUE(
        db.Execute("update TOrder set sCourier = 'Hermes', sTrackingID = 'H1 & 2' where sSalesNum = '1042'"));
    const CString twoLines = QueryValueText(db, "select nOrderSeq from TOrder where sSalesNum = '1042'");
    const CString noCourier =
        QueryValueText(db, "select nOrderSeq from TOrder where sSalesNum = '140112233445-2612345678016'");
    CWendleOrdersDlg orders;
    orders.SetSilent(true);
    CRemoteProcess process(orders);
    // The list is passed in to be rewritten. Afterwards it holds one entry for each line
    // completed, so order 1042 with its two lines appears twice and the refused order not at all.
    // The call returns false because one line was refused, although the other two went through.
    CString ids = twoLines + "," + noCourier;
    EXPECT_FALSE(process.MarkOrdersShipped(db, ids));
    EXPECT_EQ(ids, twoLines + "," + twoLines) << "the refused line's order is not kept";
    EXPECT_EQ(Holding("A courier has not been defined for Item 140112233445"), 1) << Joined();

    const std::vector<nlohmann::json> requests = Requests();
    // Four requests belong to the fetch, the details and three pages, and two to the lines of
    // order 1042. The loop below therefore starts at index 4, and a different total must stop the
    // test before it reads the wrong requests.
    ASSERT_EQ(requests.size(), 6u);
    std::vector<std::string> items;
    for (size_t i = 4; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i]["call"], "CompleteSale");
        std::string body = requests[i]["body"];
        items.push_back(CEbayHttpClient::ReadElement(body, "ns1:ItemID"));
        EXPECT_EQ(CEbayHttpClient::ReadElement(body, "ns1:ShippingCarrierUsed"), "Hermes");
        // The element is read from the raw body, so the ampersand appears in its escaped form.
        EXPECT_EQ(CEbayHttpClient::ReadElement(body, "ns1:ShipmentTrackingNumber"), "H1 &amp; 2");
    }
    // The order in which the two lines are sent is not part of the check, so the items are sorted
    // first.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"120223344556", "130334455667"}));
    ClearConnectionNameCache();
}

// A service that cannot be reached, or one the CA setting does not vouch for: the run fails
// before anything is written.
TEST_F(EbayScheduledRunTest, WithoutAVerifiedServiceTheRunFailsAndWritesNothing) {
    // The replies are in place although no call should get to ask for them. If the client went on
    // without a verified connection, it would find an order to store and the checks below would
    // fail.
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    Reply("GetOrders.xml", "GetOrders-page3-last.xml");
    for (const char* what : {"no CA for the server", "stand-in stopped"}) {
        SCOPED_TRACE(what);
        if (std::string(what) == "stand-in stopped") {
            // The right CA file is put back, so that the stopped server is the sole reason for the
            // second failure.
            SetMarketplaceSetting("CaFile", CaFile());
            StopStandIn();
        } else {
            SetMarketplaceSetting("CaFile", "");
        }
        // The log still holds the line from the first pass, so each pass expects one more than it
        // found: none then 1, 1 then 2.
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

// Each order of a reply as the site stores it: today's order ids whole, yesterday's as they were
// stored, the dispatch time wherever the reply gives it, and VAT only at the order's own rate.
TEST_F(EbayScheduledRunTest, EachFetchedOrderIsStoredAsItsReplyGivesIt) {
    using vqtest::EbayReplyOrder;
    // One order of the reply and what must come of it. The key is the sales number it is stored
    // under, and the stored text has the form that Stored returns.
    struct Row {
        const char* what;
        EbayReplyOrder order;
        std::string key;
        // Order ID, dispatch date, shipped, goods, their VAT, postage, total, lines, items shipped.
        std::string stored;
    };
    // Each order gets the same postage of 2.99, so a total is the goods plus that: 12.50 gives
    // 15.49. A record of 0 stands for no sales record number, and such an order is keyed by its
    // order id.
    auto order = [](const std::string& id, long record, std::vector<vqtest::EbayReplyLine> lines) {
        EbayReplyOrder made;
        made.orderId = id;
        made.salesRecord = record;
        made.lines = std::move(lines);
        made.postage = 2.99;
        return made;
    };
    EbayReplyOrder shippedOnOrder = order("24-07560-10001", 2003, {Item("110552233447", "2945867811018", 8)});
    shippedOnOrder.shippedOnOrder = "2024-07-05T12:00:00.000Z";
    EbayReplyOrder shippedInDetails =
        order("24-07560-10002", 2004, {Item("110552233448", "2945867811019", 8, 2)});
    shippedInDetails.shippedInDetails = "2024-07-05T12:00:00.000Z";
    // A copy given its own order id, record and item, since otherwise it would count as a repeat
    // of the order it came from. The two times are a day apart, so the stored date shows which was
    // taken: 5 July from the shipping details, not 6 July from the order.
    EbayReplyOrder bothTimes = shippedInDetails;
    bothTimes.orderId = "24-07560-10003";
    bothTimes.salesRecord = 2005;
    bothTimes.lines = {Item("110552233449", "2945867811020", 8)};
    bothTimes.shippedOnOrder = "2024-07-06T12:00:00.000Z";
    // A US order that carries no sales tax, from a seller whose table lists a rate per state.
    EbayReplyOrder tableOnly = order("25-11870-55001", 3001, {Item("120663344551", "3056978922011", 300)});
    tableOnly.currency = "USD";
    tableOnly.countryCode = "US";
    tableOnly.countryName = "United States";
    tableOnly.postage = 16.18;
    // The order's own rate is left empty while the table lists 8.25 and 7.25. The stored VAT must
    // be 0.00 and the total 300.00 + 16.18 = 316.18; a rate taken from the table would split the
    // 300.00.
    tableOnly.salesTax = vqtest::EbaySalesTax("");
    tableOnly.taxTable =
        vqtest::EbayTaxJurisdiction("TX", "8.25") + vqtest::EbayTaxJurisdiction("CA", "7.25");
    EbayReplyOrder tableFirst = order("25-11870-55002", 3002, {Item("120663344552", "3056978922012", 24)});
    // The price includes the tax, so at 20 per cent 24.00 is 20.00 of goods and 4.00 of VAT, and
    // 2.99 postage makes 26.99. The table's 8.25 stands first in the text; a reader that took the
    // first rate it met would store 22.17 and 1.83.
    tableFirst.salesTax = vqtest::EbaySalesTax("20.0");
    tableFirst.taxTable = vqtest::EbayTaxJurisdiction("TX", "8.25");
    tableFirst.taxTableFirst = true;
    // The same amounts with the order's own rate ahead of the table, so the result must not depend
    // on which comes first. New ids and a new item keep it from being a repeat.
    EbayReplyOrder ownFirst = tableFirst;
    ownFirst.orderId = "25-11870-55003";
    ownFirst.salesRecord = 3003;
    ownFirst.lines = {Item("120663344553", "3056978922013", 24)};
    ownFirst.taxTableFirst = false;

    // An id made of item and transaction is stored as the item number alone:
    // 110112233445-1002003004005 becomes 110112233445. Without a sales record number the full id
    // still serves as the key. The combined order adds up its lines: 2 x 8.25 + 10.00 = 26.50, and
    // with postage 29.49.
    const Row rows[] = {
        {"today's id", order("24-07558-27052", 2001, {Item("110552233445", "2945867811016", 12.5)}), "2001",
         "24-07558-27052||0|12.50|0.00|2.99|15.49|1|0"},
        {"today's id on an order of two lines without a sales record number",
         order("24-07559-00310", 0,
               {Item("110552233446", "2945867811017", 5), Item("130334455668", "3004005006008", 7)}),
         "24-07559-00310", "24-07559-00310||0|12.00|0.00|2.99|14.99|2|0"},
        {"yesterday's item and transaction",
         order("110112233445-1002003004005", 1041, {Item("110112233445", "1002003004005", 12.5)}), "1041",
         "110112233445||0|12.50|0.00|2.99|15.49|1|0"},
        {"yesterday's id keys an order without a sales record number",
         order("140112233445-2612345678016", 0, {Item("140112233445", "2612345678016", 4)}),
         "140112233445-2612345678016", "140112233445||0|4.00|0.00|2.99|6.99|1|0"},
        {"yesterday's combined order",
         order("865093024010", 1042,
               {Item("120223344556", "2003004005006", 8.25, 2), Item("130334455667", "3004005006007", 10)}),
         "1042", "865093024010||0|26.50|0.00|2.99|29.49|2|0"},
        {"dispatched, the time on the order", shippedOnOrder, "2003",
         "24-07560-10001|2024/07/05 12:00|1|8.00|0.00|2.99|10.99|1|1"},
        {"dispatched, the time under the shipping details", shippedInDetails, "2004",
         "24-07560-10002|2024/07/05 12:00|1|16.00|0.00|2.99|18.99|1|2"},
        {"the shipping details' time first", bothTimes, "2005",
         "24-07560-10003|2024/07/05 12:00|1|8.00|0.00|2.99|10.99|1|1"},
        {"the seller's tax table is no rate of the order", tableOnly, "3001",
         "25-11870-55001||0|300.00|0.00|16.18|316.18|1|0"},
        {"the order's own rate behind the table", tableFirst, "3002",
         "25-11870-55002||0|20.00|4.00|2.99|26.99|1|0"},
        {"the order's own rate before the table", ownFirst, "3003",
         "25-11870-55003||0|20.00|4.00|2.99|26.99|1|0"},
    };
    // The orders travel in one reply, so the rows also show that one order's rate or dispatch time
    // does not carry over to the next.
    std::vector<EbayReplyOrder> orders;
    for (const Row& row : rows)
        orders.push_back(row.order);
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    // The reply has no call number, so the second run below receives exactly the same orders.
    ReplyText("GetOrders.xml", vqtest::GetOrdersReply(orders, false));
    RunTask();
    ASSERT_EQ(Holding("Run Failed."), 0) << Joined();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Stored(row.key), row.stored);
    }
    // As many orders as rows: a stray one, stored under a key that no row asks for, would show
    // here.
    EXPECT_EQ(TaskSiteValue("select count(*) from TOrder"), std::to_string(std::size(rows)).c_str());

    // The same orders fetched the next day find every one of them stored under its key.
    const CString lines = TaskSiteValue("select count(*) from TOrderLine");
    RunTask();
    EXPECT_EQ(Holding("Run Failed."), 0) << Joined();
    // The 11 is the number of rows above, written out in the log text, so adding a row means
    // changing it here. Orders keyed by their order id must be recognised as well as those with a
    // record number.
    EXPECT_EQ(Holding("11 orders were already in the database and were skipped"), 1) << Joined();
    EXPECT_EQ(TaskSiteValue("select count(*) from TOrder"), std::to_string(std::size(rows)).c_str());
    // Compared with the count taken before the second run, since lines added to an order already
    // there would leave the number of orders unchanged.
    EXPECT_EQ(TaskSiteValue("select count(*) from TOrderLine"), lines);
}

// eBay hands out an order again when it changes while the pages are fetched, and sometimes twice
// in one reply: the site gets each order once, as its latest copy has it.
TEST_F(EbayScheduledRunTest, AnOrderFetchedTwiceIsStoredOnceAsItsLatestCopy) {
    using vqtest::EbayReplyOrder;
    auto order = [](const std::string& id, long record, std::vector<vqtest::EbayReplyLine> lines,
                    double postage) {
        EbayReplyOrder made;
        made.orderId = id;
        made.salesRecord = record;
        made.lines = std::move(lines);
        made.postage = postage;
        return made;
    };
    // Bought on page 1; by page 2 the buyer added an item and the seller dispatched it.
    const EbayReplyOrder early =
        order("26-10001-20001", 4001, {Item("150001000001", "4000000000001", 10)}, 1);
    // The same order id and record as the early copy, with one line more and a dispatch time. The
    // late copy must replace the early one whole: 10.00 + 5.00 + 1.00 postage = 16.00, two lines,
    // both shipped.
    EbayReplyOrder late =
        order("26-10001-20001", 4001,
              {Item("150001000001", "4000000000001", 10), Item("150001000002", "4000000000002", 5)}, 1);
    late.shippedOnOrder = "2024-07-05T12:00:00.000Z";
    // Twice in one page, the postage changed between the copies.
    const EbayReplyOrder twiceFirst =
        order("26-10002-20002", 4002, {Item("150001000003", "4000000000003", 6)}, 1);
    // Differs from the first copy in postage alone, so the total tells which was kept: 6.00 + 2.00
    // = 8.00, against 7.00 for the earlier one.
    const EbayReplyOrder twiceSecond =
        order("26-10002-20002", 4002, {Item("150001000003", "4000000000003", 6)}, 2);
    // An item bought alone on page 1 and combined with another into a new order on page 2.
    const EbayReplyOrder alone = order("26-10003-20003", 4003, {Item("150001000004", "4000000000004", 3)}, 1);
    // The new order has its own id and record and shares just one line with the order on page 1.
    // The repeat can be seen only by comparing lines, not orders.
    const EbayReplyOrder combined =
        order("26-10004-20004", 4004,
              {Item("150001000004", "4000000000004", 3), Item("150001000005", "4000000000005", 4)}, 1);
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    // The arguments after the orders say whether more pages follow and which page this is, so the
    // run asks again after the first reply and stops after the second.
    ReplyText("GetOrders.1.xml", vqtest::GetOrdersReply({early, twiceFirst, twiceSecond, alone}, true, 1));
    ReplyText("GetOrders.2.xml", vqtest::GetOrdersReply({late, combined}, false, 2));
    RunTask();

    ASSERT_EQ(Holding("Run Failed."), 0) << Joined();
    EXPECT_EQ(Stored("4001"), "26-10001-20001|2024/07/05 12:00|1|15.00|0.00|1.00|16.00|2|2");
    EXPECT_EQ(Stored("4002"), "26-10002-20002||0|6.00|0.00|2.00|8.00|1|0");
    EXPECT_EQ(Stored("4003"), "") << "its only item went into the combined order";
    EXPECT_EQ(Stored("4004"), "26-10004-20004||0|7.00|0.00|1.00|8.00|2|0");
    // Orders 4001, 4002 and 4004 remain, with two, one and two lines, which makes the five lines
    // checked next.
    EXPECT_EQ(TaskSiteValue("select count(*) from TOrder"), "3");
    EXPECT_EQ(TaskSiteValue("select count(*) from TOrderLine"), "5");
    // The two repeated orders are the first copies of 4001 and 4002. The one repeated line is that
    // of 4003; the lines of a replaced order are not counted again here.
    EXPECT_EQ(
        Holding("Ebay: 2 repeated orders and 1 repeated order lines left out, the latest copy of each kept"),
        1)
        << Joined();
}

// A cancelled order is not one to ship: it is not written, the log names it, and a copy an earlier
// run stored stays as it was.
TEST_F(EbayScheduledRunTest, CancelledOrdersAreLeftOutAndStoredOnesStay) {
    using vqtest::EbayReplyOrder;
    auto order = [](const std::string& id, long record, const std::string& item, double price) {
        EbayReplyOrder made;
        made.orderId = id;
        made.salesRecord = record;
        // The transaction takes its last digits from the item: 160001000001 gives 5000000000001.
        // Both copies of order 5001 therefore carry the same line.
        made.lines = {Item(item, "5000000000" + item.substr(item.size() - 3), price)};
        made.postage = 2.5;
        return made;
    };
    const EbayReplyOrder live = order("27-20001-30001", 5001, "160001000001", 10);
    // The cancelled copy has no postage, so writing it over the stored order would turn the total
    // of 12.50 into 10.00.
    EbayReplyOrder cancelled = order("27-20001-30001", 5001, "160001000001", 10);
    cancelled.status = "Cancelled";
    cancelled.postage = 0;
    EbayReplyOrder pending = order("27-20002-30002", 5002, "160001000002", 12);
    pending.status = "CancelPending";
    const EbayReplyOrder other = order("27-20003-30003", 5003, "160001000003", 7);
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    // Each reply says that no more pages follow, so the first run takes the first and the second
    // run takes the second.
    ReplyText("GetOrders.1.xml", vqtest::GetOrdersReply({live}, false));
    ReplyText("GetOrders.2.xml", vqtest::GetOrdersReply({cancelled, pending, other}, false));
    RunTask();
    // Checked between the runs: that the stored copy survives means something only if the first
    // run did store it.
    ASSERT_EQ(Stored("5001"), "27-20001-30001||0|10.00|0.00|2.50|12.50|1|0") << Joined();
    RunTask();

    EXPECT_EQ(Holding("Run Failed."), 0) << Joined();
    EXPECT_EQ(Holding("Ebay: Order 27-20001-30001 is Cancelled and is not imported"), 1) << Joined();
    EXPECT_EQ(Holding("Ebay: Order 27-20002-30002 is CancelPending and is not imported"), 1) << Joined();
    EXPECT_EQ(Stored("5001"), "27-20001-30001||0|10.00|0.00|2.50|12.50|1|0");
    EXPECT_EQ(Stored("5002"), "") << Joined();
    EXPECT_EQ(Stored("5003"), "27-20003-30003||0|7.00|0.00|2.50|9.50|1|0");
    // Orders 5001 from the first run and 5003 from the second. The pending cancellation is left
    // out just like the finished one.
    EXPECT_EQ(TaskSiteValue("select count(*) from TOrder"), "2");
}

// A buyer whose address holds the words eBay puts around its records keeps the order, and the
// file stays in the English layout: the marks count only as lines of their own.
TEST_F(EbayScheduledRunTest, BuyersWritingTheFilesOwnMarksKeepTheirOrders) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    // Each address holds one of the marks: the seller line and the record count in English, the
    // German heading of the sales record number and the German seller line. Taken for real marks,
    // they would end the records early or switch the file to the German layout.
    ReplyText("GetOrders.xml",
              OrdersReply(OrderElement(3001, "Seller ID: ann", "Leeds") +
                          OrderElement(3002, "Flat 2", "3 record(s) downloaded") +
                          OrderElement(3003, "Verkaufsprotokollnummer 7", "Bonn") +
                          OrderElement(3004, "Mitgliedsname des Verk\xC3\xA4ufers: x", "Ely")));
    RunTask();
    EXPECT_EQ(Holding("Run Failed."), 0) << Joined();
    // The items in this line are orders: four came in and none was removed as a stray line.
    EXPECT_EQ(Holding("4 items successfully processed. 0 lines removed"), 1) << Joined();
    EXPECT_EQ(TaskSiteValue(
                  "select group_concat(sSalesNum) from (select sSalesNum from TOrder order by sSalesNum)"),
              "3001,3002,3003,3004");
    // The second street line lands in sAddress2 and the city in sAddress3. Two customer rows are
    // stored for an order, and the type picks one of them so that the query gives a single answer.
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
    // The order breaks off after its address and total, without lines or a closing tag, and the
    // next order starts right behind it. The reader must notice that start, or order 3102 would
    // take the lines of order 3103 as its own.
    const std::string cut = OrderElement(3102, "", "York");
    ReplyText("GetOrders.xml",
              OrdersReply(OrderElement(3101, "", "Hull") + cut.substr(0, cut.find("<TransactionArray>")) +
                          OrderElement(3103, "", "Bath")));
    RunTask();
    EXPECT_EQ(Holding("Ebay: The order 3102 in eBay's reply is cut short; it is left out"), 1) << Joined();
    // One line names the order and this one sums up and fails the run. The failure does not undo
    // the import: 3101 and 3103 are stored all the same.
    EXPECT_EQ(Holding("Ebay: 1 order was cut short in eBay's reply and left out. Run Failed."), 1)
        << Joined();
    EXPECT_EQ(Holding("Run completed successfully"), 0) << Joined();
    EXPECT_EQ(TaskSiteValue(
                  "select group_concat(sSalesNum) from (select sSalesNum from TOrder order by sSalesNum)"),
              "3101,3103");
    // The order after the cut keeps its own town and has not picked up York from the broken one.
    EXPECT_EQ(TaskSiteValue("select sAddress3 from TCustomer where sName = 'Buyer 3103' and nType = 0"),
              "Bath");
}

// A reply of many thousands of orders is read in one pass, within the call's time limit: before,
// each order was searched for from the start of what was left, and 300,000 small orders took minutes.
TEST_F(EbayScheduledRunTest, AReplyOfManyThousandOrdersIsReadInSeconds) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    // Gives the call 60 seconds in all, a limit that covers reading this very large reply.
    SetMarketplaceSetting("TotalLimitSeconds", 60L);
    // Orders without lines write no row: the reading is what is timed.
    std::string orders = OrderElement(3201, "", "Hull");
    // The ids run from 400000 to 699999 without a repeat, so each small order has to be read and
    // judged by itself.
    for (long n = 0; n < 300000; ++n)
        orders += "<Order><OrderID>" + std::to_string(400000 + n) + "</OrderID></Order>";
    orders += OrderElement(3202, "", "Bath");
    ReplyText("GetOrders.xml", OrdersReply(orders));
    // Processor time, which a busy machine does not stretch as it does the wall clock.
    const std::clock_t start = std::clock();
    RunTask();
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    // Orders left out for having no lines do not fail a run; an order cut short does.
    EXPECT_EQ(Holding("Run Failed."), 0) << Joined();
    EXPECT_EQ(TaskSiteValue(
                  "select group_concat(sSalesNum) from (select sSalesNum from TOrder order by sSalesNum)"),
              "3201,3202");
    // The old reading took minutes; a loaded CI machine stretches even processor time.
    EXPECT_LT(seconds, 60.0);
}

// eBay's own downloads: the UK's names its dispatch column "Dispatch Date " with a blank at its
// end, the US's quotes every name. Each is read whole: the orders dispatched are stored shipped with
// their dispatch date, and the buyers keep their town and state.
TEST_F(EbayScheduledRunTest, TheSitesOwnDownloadsAreReadWhole) {
    // Both downloads go to this one path, the second written over the first, so the same task
    // imports each in turn.
    const std::string path = ProgramFolder() + "/download.csv";
    UseSavedDownload(path);
    // The UTF-8 bytes of the pound sign, kept in a string of their own and joined to the amounts.
    // Written in one literal, the digits of "12.50" would be read as part of the hex escape.
    const std::string pound = "\xC2\xA3";
    // What the buyers' rows have in common; each sale adds its own columns. The item rows of a
    // larger purchase do without these, as the summary row above them carries the buyer.
    const std::map<std::string, std::string> ukBuyer = {{"User Id", "mugfan"},
                                                        {"Buyer Full name", "Ann Smith"},
                                                        {"Buyer Email", "ann@example.com"},
                                                        {"Buyer Address 1", "1 High St"},
                                                        {"Buyer Town/City", "Canterbury"},
                                                        {"Buyer County", "Kent"},
                                                        {"Buyer Postcode", "CT1 1AB"},
                                                        {"Buyer Country", "United Kingdom"},
                                                        {"Payment Method", "PayPal"},
                                                        {"Sale Date", "05-Mar-12"},
                                                        {"Paid on Date", "06-Mar-12"}};
    // Works on a copy of the row, so the shared buyer stays as it was. A name given twice takes
    // the later value: sale 8002 replaces the name, city, state and zip but keeps the street of
    // the first buyer.
    auto with = [](std::map<std::string, std::string> row, const std::map<std::string, std::string>& more) {
        for (const auto& [name, value] : more)
            row[name] = value;
        return row;
    };
    // The rows name "Dispatch Date " with the same trailing blank as the header. Sale 7002 adds up
    // over its rows: one cup at 8.00 and two saucers at 6.00 make the 20.00 and the quantity of 3
    // in the summary row.
    vqtest::WriteWholeFile(
        path, SalesRecordDownload({"Sales Record Number",
                                   "User Id",
                                   "Buyer Full name",
                                   "Buyer Phone Number",
                                   "Buyer Email",
                                   "Buyer Address 1",
                                   "Buyer Address 2",
                                   "Buyer Town/City",
                                   "Buyer County",
                                   "Buyer Postcode",
                                   "Buyer Country",
                                   "Item Number",
                                   "Item Title",
                                   "Custom Label",
                                   "Quantity",
                                   "Sale Price",
                                   "Included VAT Rate",
                                   "Postage and Packaging",
                                   "Insurance",
                                   "Cash on delivery fee",
                                   "Total Price",
                                   "Payment Method",
                                   "Sale Date",
                                   "Checkout Date",
                                   "Paid on Date",
                                   "Dispatch Date ",
                                   "Invoice date",
                                   "Invoice number",
                                   "Feedback left",
                                   "Feedback received",
                                   "Notes to yourself",
                                   "PayPal Transaction ID",
                                   "Delivery Service",
                                   "Cash on delivery option",
                                   "Transaction ID",
                                   "Order ID",
                                   "Variation Details"},
                                  {with(ukBuyer, {{"Sales Record Number", "7001"},
                                                  {"Item Number", "110552233445"},
                                                  {"Item Title", "Teapot"},
                                                  {"Quantity", "1"},
                                                  {"Sale Price", pound + "12.50"},
                                                  {"Postage and Packaging", pound + "2.50"},
                                                  {"Total Price", pound + "15.00"},
                                                  {"Dispatch Date ", "08-Mar-12"}}),
                                   // A purchase of two items, dispatched: the summary line, then the items.
                                   with(ukBuyer, {{"Sales Record Number", "7002"},
                                                  {"Quantity", "3"},
                                                  {"Sale Price", pound + "20.00"},
                                                  {"Postage and Packaging", pound + "3.00"},
                                                  {"Total Price", pound + "23.00"},
                                                  {"Dispatch Date ", "09-Mar-12"}}),
                                   {{"Sales Record Number", "7002"},
                                    {"Item Number", "110552233446"},
                                    {"Item Title", "Cup"},
                                    {"Quantity", "1"},
                                    {"Sale Price", pound + "8.00"},
                                    {"Dispatch Date ", "09-Mar-12"}},
                                   {{"Sales Record Number", "7002"},
                                    {"Item Number", "110552233447"},
                                    {"Item Title", "Saucer"},
                                    {"Quantity", "2"},
                                    {"Sale Price", pound + "6.00"},
                                    {"Dispatch Date ", "09-Mar-12"}},
                                   with(ukBuyer, {{"Sales Record Number", "7003"},
                                                  {"Item Number", "110552233448"},
                                                  {"Item Title", "Tray"},
                                                  {"Quantity", "1"},
                                                  {"Sale Price", pound + "9.00"},
                                                  {"Postage and Packaging", pound + "0.00"},
                                                  {"Total Price", pound + "9.00"}})}));
    RunTask();
    EXPECT_EQ(Holding("Run Failed."), 0) << Joined();
    EXPECT_EQ(Holding("not read in: [Dispatch Date"), 0) << Joined();
    // The text starts with a bar because the Order ID column was left empty. The file gives a date
    // without a time, and it is stored as noon: 08-Mar-12 becomes 2012/03/08 12:00.
    EXPECT_EQ(Stored("7001"), "|2012/03/08 12:00|1|12.50|0.00|2.50|15.00|1|1");
    // The summary row makes the order and not a line of it, so there are two lines; the three
    // shipped items are their quantities of 1 and 2.
    EXPECT_EQ(Stored("7002"), "|2012/03/09 12:00|1|20.00|0.00|3.00|23.00|2|3");
    // No dispatch date in the file leaves the order unshipped, with none of its items marked.
    EXPECT_EQ(Stored("7003"), "||0|9.00|0.00|0.00|9.00|1|0");

    const std::map<std::string, std::string> usBuyer = {{"User Id", "teafan"},
                                                        {"Buyer Fullname", "Bo Jones"},
                                                        {"Buyer Email", "bo@example.com"},
                                                        {"Buyer Address 1", "500 Congress Ave"},
                                                        {"Buyer City", "Austin"},
                                                        {"Buyer State", "TX"},
                                                        {"Buyer Zip", "78701"},
                                                        {"Buyer Country", "United States"},
                                                        {"Payment Method", "PayPal"},
                                                        {"Sale Date", "05-Mar-12"},
                                                        {"Paid on Date", "06-Mar-12"}};
    // The US layout has other names for the same things, such as "Buyer Zip", "Shipping and
    // Handling" and "Shipped on Date", and puts "US $" before each amount. The UK orders stay in
    // the site, so these sales use numbers of their own.
    vqtest::WriteWholeFile(path, SalesRecordDownload({"Sales Record Number",
                                                      "User Id",
                                                      "Buyer Fullname",
                                                      "Buyer Phone Number",
                                                      "Buyer Email",
                                                      "Buyer Address 1",
                                                      "Buyer Address 2",
                                                      "Buyer City",
                                                      "Buyer State",
                                                      "Buyer Zip",
                                                      "Buyer Country",
                                                      "Item Number",
                                                      "Item Title",
                                                      "Custom Label",
                                                      "Quantity",
                                                      "Sale Price",
                                                      "Shipping and Handling",
                                                      "US Tax",
                                                      "Insurance",
                                                      "Cash on delivery fee",
                                                      "Total Price",
                                                      "Payment Method",
                                                      "Sale Date",
                                                      "Checkout Date",
                                                      "Paid on Date",
                                                      "Shipped on Date",
                                                      "Feedback left",
                                                      "Feedback received",
                                                      "Notes to yourself",
                                                      "PayPal Transaction ID",
                                                      "Shipping Service",
                                                      "Cash on delivery option",
                                                      "Transaction ID",
                                                      "Order ID",
                                                      "Variation Details"},
                                                     {with(usBuyer, {{"Sales Record Number", "8001"},
                                                                     {"Item Number", "120663344551"},
                                                                     {"Item Title", "Kettle"},
                                                                     {"Quantity", "1"},
                                                                     {"Sale Price", "US $30.00"},
                                                                     {"Shipping and Handling", "US $5.00"},
                                                                     {"Total Price", "US $35.00"},
                                                                     {"Shipped on Date", "07-Mar-12"}}),
                                                      with(usBuyer, {{"Sales Record Number", "8002"},
                                                                     {"Buyer Fullname", "Cy Lee"},
                                                                     {"Buyer City", "Portland"},
                                                                     {"Buyer State", "OR"},
                                                                     {"Buyer Zip", "97201"},
                                                                     {"Quantity", "2"},
                                                                     {"Sale Price", "US $10.00"},
                                                                     {"Shipping and Handling", "US $2.00"},
                                                                     {"Total Price", "US $12.00"}}),
                                                      {{"Sales Record Number", "8002"},
                                                       {"Item Number", "120663344552"},
                                                       {"Item Title", "Mug"},
                                                       {"Quantity", "2"},
                                                       {"Sale Price", "US $5.00"}}}));
    RunTask();
    EXPECT_EQ(Holding("Run Failed."), 0) << Joined();
    // Town and state come from separate US columns and must land in separate fields, Austin in one
    // and TX in the other.
    EXPECT_EQ(Buyer("8001"), "Bo Jones|500 Congress Ave|Austin|TX|78701|United States");
    EXPECT_EQ(Buyer("8002"), "Cy Lee|500 Congress Ave|Portland|OR|97201|United States");
    EXPECT_EQ(Stored("8001"), "|2012/03/07 12:00|1|30.00|0.00|5.00|35.00|1|1");
    EXPECT_EQ(Stored("8002"), "||0|10.00|0.00|2.00|12.00|1|0");
    // The price in an item row is for one piece: two mugs at 5.00 make a line of 10.00, equal to
    // the price in the summary row.
    EXPECT_EQ(Lines("8002"), "120663344552|Mug|2|10.00");
}

// Replies of older API versions give their lines no OrderLineItemID, as in eBay's documented
// example order 865826 of two items: each line is stored with its item number, also without a
// title, and a line repeated in a later order is known by its item and transaction.
TEST_F(EbayScheduledRunTest, LinesOfOlderRepliesAreStoredAndKnownWhenRepeated) {
    using vqtest::EbayReplyOrder;
    // No sales record number is set, so these orders are stored under their order ids. With the
    // line ids turned off, the item number has to come from the item itself.
    auto order = [](const std::string& id, std::vector<vqtest::EbayReplyLine> lines) {
        EbayReplyOrder made;
        made.orderId = id;
        made.status = "Active";
        made.lineItemIds = false;
        made.postage = 3.5;
        made.lines = std::move(lines);
        return made;
    };
    // The second line is written out in braces because Item would give it a title. The goods are
    // 10.00 + 2 x 4.50 = 19.00, and 3.50 postage makes 22.50.
    const EbayReplyOrder documented =
        order("865826", {Item("110025793946", "0", 10), {"110025793947", "23446513", "", 2, 4.5}});
    // Bought alone on page 1, combined with another item into a new order by page 2.
    const EbayReplyOrder alone = order("865899", {Item("110025794001", "0", 6)});
    const EbayReplyOrder combined =
        order("865900", {Item("110025794001", "0", 6), Item("110025794002", "0", 7)});
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    ReplyText("GetOrders.1.xml", vqtest::GetOrdersReply({documented, alone}, true, 1));
    ReplyText("GetOrders.2.xml", vqtest::GetOrdersReply({combined}, false, 2));
    RunTask();

    EXPECT_EQ(Holding("Run Failed."), 0) << Joined();
    // Two orders are left to process, 865826 and 865900; the order that lost its only line is not
    // counted.
    EXPECT_EQ(Holding("2 items successfully processed. 0 lines removed"), 1) << Joined();
    EXPECT_EQ(Stored("865826"), "865826||0|19.00|0.00|3.50|22.50|2|0");
    // The missing title shows as nothing between two bars, and the line is kept with its number,
    // quantity and amount.
    EXPECT_EQ(Lines("865826"), "110025793946|Tea 946|1|10.00;110025793947||2|9.00");
    EXPECT_EQ(Stored("865899"), "") << "its only item went into the combined order";
    EXPECT_EQ(Lines("865900"), "110025794001|Tea 001|1|6.00;110025794002|Tea 002|1|7.00");
    EXPECT_EQ(
        Holding("Ebay: 0 repeated orders and 1 repeated order lines left out, the latest copy of each kept"),
        1)
        << Joined();
}

// An order of 200 transactions, two pages of lines in eBay's own reply: every line is stored and
// the lines add up to the order.
TEST_F(EbayScheduledRunTest, AnOrderOfTwoHundredLinesIsStoredWhole) {
    vqtest::EbayReplyOrder big;
    big.orderId = "26-30001-40001";
    big.salesRecord = 6001;
    big.postage = 5;
    // Item and transaction numbers both count up, so no line looks like a repeat of another. The
    // goods come to 200 x 2.50 = 500.00, and 5.00 postage makes 505.00.
    for (int i = 0; i < 200; ++i)
        big.lines.push_back(Item(std::to_string(170000000000 + i), std::to_string(6000000000000 + i), 2.5));
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    ReplyText("GetOrders.xml", vqtest::GetOrdersReply({big}, false));
    RunTask();
    EXPECT_EQ(Holding("Run Failed."), 0) << Joined();
    EXPECT_EQ(Stored("6001"), "26-30001-40001||0|500.00|0.00|5.00|505.00|200|0");
    EXPECT_EQ(TaskSiteValue("select nTotalItems from TOrder where sSalesNum = '6001'"), "200");
    // Sums the whole table, which holds this order alone. The postage is shared out over the lines
    // and must add up to 5.00 again. An even share is 0.025, so shares rounded to whole pence
    // would come to 4.00 or 6.00.
    EXPECT_EQ(TaskSiteValue("select printf('%.2f|%.2f', sum(dTotal), sum(dPnP)) from TOrderLine"),
              "500.00|5.00");
}

// What a reply cannot give whole is said in the run log: an order without lines, one with a line
// that names no item, and orders that eBay counted but did not send. The others are stored.
TEST_F(EbayScheduledRunTest, OrdersAReplyDoesNotGiveWholeAreNamed) {
    using vqtest::EbayReplyOrder;
    auto order = [](const std::string& id, long record, std::vector<vqtest::EbayReplyLine> lines) {
        EbayReplyOrder made;
        made.orderId = id;
        made.salesRecord = record;
        made.lines = std::move(lines);
        return made;
    };
    // Written out in braces because Item cannot take an empty number. The line ids are turned off
    // as well, so the reply gives no other place to learn the item from.
    EbayReplyOrder noItem = order("26-40001-50003", 7103, {{"", "7000000000003", "Lid", 1, 3}});
    noItem.lineItemIds = false;
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    // The last argument is the number of orders the reply claims to have, here 5 against the 3 it
    // holds.
    ReplyText("GetOrders.xml",
              vqtest::GetOrdersReply(
                  {order("26-40001-50001", 7101, {}),
                   order("26-40001-50002", 7102, {Item("180000000002", "7000000000002", 4)}), noItem},
                  false, 1, 5));
    RunTask();
    // The 3 counts the orders received, including the two that are then left out for their lines.
    // The missing orders and the incomplete ones are reported separately.
    EXPECT_EQ(Holding("Ebay: eBay counted 5 orders but its replies held 3; the others are not imported"), 1)
        << Joined();
    EXPECT_EQ(
        Holding("Ebay: Order 26-40001-50001 came without order lines in eBay's reply and is not imported"), 1)
        << Joined();
    EXPECT_EQ(
        Holding("Ebay: Order 26-40001-50003 has an order line without an item number in eBay's reply and "
                "is not imported"),
        1)
        << Joined();
    EXPECT_EQ(Stored("7101"), "");
    EXPECT_EQ(Stored("7103"), "");
    // The complete order between the two bad ones is stored. No postage was set, so its total is
    // the 4.00 of its one line.
    EXPECT_EQ(Stored("7102"), "26-40001-50002||0|4.00|0.00|0.00|4.00|1|0");
}

} // namespace
