#include "Main/channels/EbayTradingApi.h"
#include "Common/Helpers/FileHelpers.h"
#include "EbayStandIn.h"
#include "Main/channels/InstallEbayClients.h"
#include "Main/mail/EbayShippingClient.h"

#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class EbayTradingApiTest : public vqtest::EbayStandInTest {
protected:
    EbayAccount Account() const {
        const EbayKeySet keys = ReadEbayKeySet(true);
        EbayAccount account;
        account.AppId = keys.applicationId.str();
        account.DevId = keys.developerId.str();
        account.CertId = keys.certificateId.str();
        account.AuthToken = vqtest::kEbayToken;
        account.SiteId = 3;
        // Midnight UTC on 5 March 2013, and below it midnight two days (172800 seconds) later; the
        // paging test expects these two as text in the requests.
        account.CreateTimeFrom = 1362441600;
        account.CreateTimeTo = 1362614400;
        account.Host = keys.host.str();
        return account;
    }
    // The text of one element of a recorded request body.
    static std::string Sent(const nlohmann::json& request, const std::string& element) {
        std::string body = request["body"];
        // The text comes back as sent, with its entities still in place: a tracking number with an
        // ampersand reads as "&amp;" here. The prefix is part of the name looked for, so an
        // element sent without it has to be read with ReadElement directly.
        return CEbayHttpClient::ReadElement(body, "ns1:" + element);
    }
    std::string Program(const std::string& name) const { return ProgramFolder() + "/" + name; }
    static long Occurrences(const std::string& text, const std::string& part) {
        long count = 0;
        // The search moves on by one character, not by the length of the part, so overlapping
        // matches would count too; for "<?xml", which cannot overlap itself, the result is the
        // number of documents in the file.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
    // Takes the site from the query string: "callname=GetOrders&siteid=3&appid=..." gives "3". The
    // parameter has to be present and must not be the first one, as the search includes the
    // ampersand before it.
    static std::string SiteOf(const nlohmann::json& request) {
        const std::string query = request["query"];
        // 8 is the length of "&siteid=", so the position is that of the value's first character.
        const size_t at = query.find("&siteid=") + 8;
        return query.substr(at, query.find('&', at) - at);
    }
};

// Covers a whole retrieval: services first, then pages until the last, then a second retrieval
// that reuses the services.
TEST_F(EbayTradingApiTest, GetOrdersPagesUntilTheServiceSaysNoMore) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    Reply("GetOrders.1.xml", "GetOrders-page1-more.xml");
    // This reply does not end the paging; given for every page, the same fixture runs into the
    // page limit in a later test.
    Reply("GetOrders.2.xml", "GetOrders-page2-absent.xml");
    Reply("GetOrders.3.xml", "GetOrders-page3-last.xml");
    CEbayTradingApiFromValues api(Account(), false);
    // Passing true is what keeps the traffic in the two XML files; retrievals passing false leave
    // no EbaySent.xml.
    ASSERT_EQ(api.GetOrders(true), 0);

    EXPECT_EQ(Calls(), (std::vector<std::string>{"GeteBayDetails", "GetOrders", "GetOrders", "GetOrders"}));
    const std::vector<nlohmann::json> requests = Requests();
    EXPECT_EQ(requests[1]["query"], "callname=GetOrders&siteid=3&appid=<app-id>&version=849&routing=default");
    // Request 0 is GeteBayDetails, so page n is found at index n.
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(Sent(requests[page], "PageNumber"), std::to_string(page));
        EXPECT_EQ(Sent(requests[page], "CreateTimeFrom"), "2013-03-05T00:00:00Z");
        EXPECT_EQ(Sent(requests[page], "CreateTimeTo"), "2013-03-07T00:00:00Z");
        EXPECT_EQ(Sent(requests[page], "OrderStatus"), "All");
    }
    // Page 1 holds two orders and the last page none, so the third order can only come from page
    // 2, and the orders of all the pages are gathered in one list.
    ASSERT_EQ(api.Orders().size(), 3u);
    EXPECT_EQ(api.Orders()[0].ShippingAddress.Name, "Se\xC3\xA1n O'Brien");
    EXPECT_EQ(api.Orders()[0].Transactions.at(0).Title, "Tea & Coffee Caddy, \"Large\"");
    EXPECT_EQ(api.Orders()[1].ShippingAddress.Name, "Zo\xC3\xAB Bront\xC3\xAB");
    EXPECT_EQ(api.Orders()[1].Transactions.size(), 2u);
    EXPECT_EQ(api.Orders()[2].OrderID, "140112233445-2612345678016");
    EXPECT_EQ(g_EbayShippingServices.Services()->size(), 3u);
    EXPECT_EQ((*g_EbayShippingServices.Services())[1].Description, "Courier 24 & Signed");
    // The list remembers which site it was fetched for; that decides whether the next retrieval
    // has to ask again.
    EXPECT_EQ(g_EbayShippingServices.Site(), 3);

    const std::vector<std::string> lines = LogLines();
    EXPECT_THAT(lines, Contains("Ebay: Getting page 3 of orders"));
    EXPECT_THAT(lines, Contains("Ebay: 3 Shipping types found"));
    EXPECT_THAT(lines, Not(Contains("Ebay: Failed to get order details")));

    // The traffic is kept, masked, and for the user only.
    const std::string sent = vqtest::ReadWholeFile(Program("EbaySent.xml"));
    const std::string received = vqtest::ReadWholeFile(Program("EbayReceived.xml"));
    // The three pages: the logs are emptied after the services were asked for.
    EXPECT_EQ(Occurrences(sent, "<?xml"), 3);
    // The token is replaced before the text reaches the disk. TearDown searches the test's files
    // for the keys and the token as well, so a secret left unmasked anywhere else also fails the
    // test.
    EXPECT_NE(sent.find("<ns1:eBayAuthToken>********</ns1:eBayAuthToken>"), std::string::npos);
    EXPECT_NE(received.find("<HasMoreOrders>false</HasMoreOrders>"), std::string::npos);
    for (const char* file : {"EbaySent.xml", "EbayReceived.xml"}) {
        struct stat info {};
        ASSERT_EQ(stat(Program(file).c_str(), &info), 0);
        // The mask keeps only the permission bits; 0600 is read and write for the owner and
        // nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }

    // Another retrieval for the same site asks for no services; the logs start again.
    Reply("GetOrders.4.xml", "GetOrders-page3-last.xml");
    CEbayTradingApiFromValues again(Account(), false);
    EXPECT_EQ(again.GetOrders(true), 0);
    EXPECT_EQ(Calls().back(), "GetOrders");
    EXPECT_EQ(Calls().size(), 5u);
    // The line is logged on each retrieval, even when the list is already there and no request
    // follows, so it does not show that eBay was asked.
    EXPECT_EQ(LoggedTimes("Ebay: Checking for shipping types available"), 2);
    const std::string sentAgain = vqtest::ReadWholeFile(Program("EbaySent.xml"));
    EXPECT_EQ(Occurrences(sentAgain, "<?xml"), 1);
}

TEST_F(EbayTradingApiTest, RefusalsAndBrokenRepliesGiveTheirCodes) {
    struct Row {
        const char* what;
        const char* fixture;
        int status;
        bool hang;
        int result;
    };
    const Row rows[] = {
        {"Ack Failure with Errors", "GetOrders-failure.xml", 200, false, 46},
        {"Ack Warning", "GetOrders-warning.xml", 200, false, 46},
        {"SOAP fault with status 500", "soap-fault.xml", 500, false, 46},
        {"a reply that never ends", "GetOrders-page1-more.xml", 200, true, 45},
    };
    // Cuts the hanging row down to about two seconds; the ten seconds allowed below leave room for
    // a slow machine.
    SetMarketplaceSetting("TotalLimitSeconds", 2L);
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    // Numbers the replies across the rows. Each row makes one GetOrders request, because a failure
    // ends the paging, so row n is answered by GetOrders.n.xml.
    int call = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Reply("GetOrders." + std::to_string(++call) + ".xml", row.fixture, row.status, row.hang);
        CEbayTradingApiFromValues api(Account(), false);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(api.GetOrders(false), row.result);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // A failed retrieval hands over no orders at all: the hanging reply is built from a page
        // with two orders, and neither may be left behind.
        EXPECT_TRUE(api.Orders().empty());
    }
    // As many lines as there are rows that return 46; the log runs on through the whole test, so
    // the counts are totals over all rows.
    EXPECT_EQ(LoggedTimes("Ebay: Failed to get order details"), 3);
    // eBay's own words and code follow, one line for each of its errors.
    EXPECT_EQ(
        LoggedTimes("Ebay: Auth token is invalid. Validation of the authentication token in API request "
                    "failed. (931)"),
        1);
    EXPECT_EQ(LoggedTimes("Ebay: Invalid value for CreateTimeFrom & CreateTimeTo. (21916361)"), 1);
    EXPECT_EQ(LoggedTimes("Ebay: Input data is invalid. The time range is longer than the service returns; "
                          "later orders were left out. (21917182)"),
              1);

    StopStandIn();
    CEbayTradingApiFromValues api(Account(), false);
    // With nothing listening on the port the code is the same as for a reply that never ends.
    EXPECT_EQ(api.GetOrders(false), 45);
    EXPECT_FALSE(std::filesystem::exists(Program("EbaySent.xml")));
}

TEST_F(EbayTradingApiTest, AServerTheCaSettingDoesNotVouchForIsRefused) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    Reply("GetOrders.xml", "GetOrders-page3-last.xml");
    SetMarketplaceSetting("CaFile", "");
    CEbayTradingApiFromValues api(Account(), false);
    EXPECT_EQ(api.GetOrders(true), 45);
    // The client gives up while connecting: not even the request for the services is recorded, so
    // no key or token was sent.
    EXPECT_TRUE(Calls().empty());
    // The built-in services stand in when GeteBayDetails cannot be asked.
    EXPECT_EQ(g_EbayShippingServices.Services()->size(), DefaultEbayShippingServices().size());
    // This is not the account's site 3, so the built-in list is not taken for that site's own
    // answer.
    EXPECT_EQ(g_EbayShippingServices.Site(), 999);
}

TEST_F(EbayTradingApiTest, ShippingServicesFallBackToTheBuiltInOnes) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-failure.xml");
    Reply("GetOrders.xml", "GetOrders-page3-last.xml");
    CEbayTradingApiFromValues api(Account(), true);
    // Failing to get the services does not fail the retrieval; only the service list differs.
    ASSERT_EQ(api.GetOrders(false), 0);
    EXPECT_THAT(LogLines(), Contains("Ebay: Failed to get shipping details"));
    // The built-in list has nine entries and the fixture's has three, so the count tells which of
    // them is in use.
    ASSERT_EQ(g_EbayShippingServices.Services()->size(), 9u);
    EXPECT_EQ((*g_EbayShippingServices.Services())[1].Description, "Standard Int'l Postage");
    EXPECT_THAT(LogLines(), Contains("Ebay: Standard Int'l Postage [UK_SellersStandardInternationalRate]"));

    // Another site asks again.
    EbayAccount german = Account();
    german.SiteId = 77;
    // Overwrites the failure reply of the same name. A name without a number answers every request
    // of its call.
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    CEbayTradingApiFromValues api2(german, false);
    ASSERT_EQ(api2.GetOrders(false), 0);
    EXPECT_EQ(g_EbayShippingServices.Services()->size(), 3u);
    EXPECT_EQ(g_EbayShippingServices.Site(), 77);
    EXPECT_EQ(SiteOf(Requests().back()), "77");
}

TEST_F(EbayTradingApiTest, APageLimitStopsAServiceThatNeverSaysTheLastPage) {
    SetMarketplaceSetting("EbayPageLimit", 2L);
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    Reply("GetOrders.xml", "GetOrders-page2-absent.xml");
    CEbayTradingApiFromValues api(Account(), false);
    // The limit is treated as a failure, not as the end of the list, since a shortened list would
    // pass for a complete one.
    EXPECT_EQ(api.GetOrders(false), 46);
    // GeteBayDetails and the two pages the limit allows; no third page is requested.
    EXPECT_EQ(Calls().size(), 3u);
    EXPECT_THAT(LogLines(),
                Contains("Ebay: eBay still had more orders after 2 pages; no orders are imported."));
}

// The call's time limit covers reading its reply: a reading still going at the limit stops with
// a line, and the retrieval fails as one without a reply does.
TEST_F(EbayTradingApiTest, ReadingTheReplyStopsAtTheCallsTimeLimit) {
    std::string reply;
    // The reply has to be longer than the thousand orders between two looks at the clock, or the
    // late reading below could finish before it notices the limit.
    for (int n = 1; n <= 2500; ++n)
        reply += "<Order><OrderID>" + std::to_string(n) + "</OrderID></Order>";
    CEbayTradingApiFromValues api(Account(), false);
    EXPECT_TRUE(api.ReadOrdersOfReply(reply, std::chrono::steady_clock::now() + std::chrono::hours(1)));
    EXPECT_EQ(api.Orders().size(), 2500u);
    CEbayTradingApiFromValues late(Account(), false);
    // The deadline is a point in time, here already a second past, so the test need not wait for a
    // limit to run out.
    EXPECT_FALSE(late.ReadOrdersOfReply(reply, std::chrono::steady_clock::now() - std::chrono::seconds(1)));
    EXPECT_LT(late.Orders().size(), 1000u) << "checked every thousand orders";
    // The line names the limit of 300 seconds, not the time the reading really took.
    EXPECT_THAT(LogLines(), Contains("Ebay: eBay's reply was not read within 300 seconds"));
}

TEST_F(EbayTradingApiTest, TheSavedReplyStandsInOnlyWhenTheSettingAsks) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    Reply("GetOrders.xml", "GetOrders-page3-last.xml");
    std::filesystem::copy_file(std::string(VQ_FIXTURES_FOLDER) + "/ebay/GetOrders-page1-more.xml",
                               Program("EbayReceivedSupport.xml"));
    {
        CEbayTradingApiFromValues api(Account(), false);
        ASSERT_EQ(api.GetOrders(false), 0);
        // The saved file holds two orders and eBay's reply none, so an empty list shows that the
        // file was left alone.
        EXPECT_TRUE(api.Orders().empty());
    }
    SetMarketplaceSetting("EbayUseReceivedSupport", 1L);
    CEbayTradingApiFromValues api(Account(), false);
    ASSERT_EQ(api.GetOrders(false), 0);
    // One request although the saved reply says there are more.
    EXPECT_EQ(Calls().size(), 3u);
    EXPECT_EQ(api.Orders().size(), 2u);
    EXPECT_THAT(LogLines(),
                Contains("Ebay: Using the saved reply EbayReceivedSupport.xml in place of eBay's"));
    // The saved reply is not used up, so it stands in again for as long as the setting is on.
    EXPECT_TRUE(std::filesystem::exists(Program("EbayReceivedSupport.xml")));
}

TEST_F(EbayTradingApiTest, AZeroByteEndsTheReply) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    std::string reply =
        vqtest::ReadWholeFile(std::string(VQ_FIXTURES_FOLDER) + "/ebay/GetOrders-page1-more.xml");
    // The second order and the rest of the page come after the zero byte.
    reply.insert(reply.find("</Order>") + 8, std::string(1, '\0'));
    ReplyText("GetOrders.1.xml", reply);
    Reply("GetOrders.2.xml", "GetOrders-page3-last.xml");
    CEbayTradingApiFromValues api(Account(), false);
    EXPECT_EQ(api.GetOrders(false), 0);
    // The page has two orders but the second lies behind the zero byte, and the reply prepared for
    // a next page has none to add.
    ASSERT_EQ(api.Orders().size(), 1u);
    EXPECT_EQ(api.Orders()[0].SellerUserID, "teashop_uk");
}

TEST_F(EbayTradingApiTest, CompleteSaleSendsCarrierTrackingAndFeedback) {
    // Registers the eBay clients for the whole process; without it MakeEbayShippingClient would
    // have nothing from this module to build. The two resets at the end of the test undo it for
    // the tests that follow.
    InstallEbayClients();
    Reply("CompleteSale.1.xml", "CompleteSale-success.xml");
    Reply("CompleteSale.2.xml", "CompleteSale-failure.xml");
    // Field 6 asks for the traffic to be kept.
    const CString record = CString("#[3][0][2014-08-23T12:00:14.000Z][") + vqtest::kEbayToken + "][5][1][0]";
    std::unique_ptr<CEbayShippingClient> client = MakeEbayShippingClient(record);
    ASSERT_TRUE(client);
    // The tracking number carries characters that have a meaning in XML, to show that they are
    // escaped on the way out.
    EXPECT_EQ(client->CompleteSale("110112233445", "1002003004005", "Royal Mail", "RM&1<2>",
                                   "Quick buyer, thanks!", "sean_ob"),
              0);
    client = MakeEbayShippingClient(record);
    // An empty comment leaves out the whole feedback block, while an empty tracking number is
    // still sent as an empty element; both are checked below.
    EXPECT_EQ(client->CompleteSale("120223344556", "2003004005006", "Hermes", "", "", "zoe.b"), 46);

    const std::vector<nlohmann::json> requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Sent(requests[0], "ShipmentTrackingNumber"), "RM&amp;1&lt;2&gt;");
    EXPECT_EQ(Sent(requests[0], "CommentType"), "Positive");
    EXPECT_EQ(Sent(requests[0], "TargetUser"), "sean_ob");
    EXPECT_EQ(Sent(requests[1], "ShippingCarrierUsed"), "Hermes");
    EXPECT_EQ(std::string(requests[1]["body"]).find("FeedbackInfo"), std::string::npos);
    EXPECT_NE(
        std::string(requests[1]["body"]).find("<ns1:ShipmentTrackingNumber></ns1:ShipmentTrackingNumber>"),
        std::string::npos);

    const std::vector<std::string> lines = LogLines();
    EXPECT_THAT(
        lines, Contains("Ebay: Updating Ebay Shipping for Item 110112233445 with Transaction 1002003004005"));
    EXPECT_THAT(lines, Contains("Ebay: Using a positive comment of Quick buyer, thanks!"));
    EXPECT_THAT(lines, Contains("Ebay: Invalid tracking number."));
    EXPECT_THAT(lines, Contains("Ebay: The tracking number \"A&B\" is not valid for the carrier."));
    EXPECT_THAT(lines, Contains("Ebay: Ebay Error code 21919422"));
    // CompleteSale keeps the traffic without emptying it, masked like the rest.
    const std::string sent = vqtest::ReadWholeFile(Program("EbaySent.xml"));
    // One document for each of the two clients: the second adds to the file, where GetOrders would
    // have started it again.
    EXPECT_EQ(Occurrences(sent, "<?xml"), 2);

    SetEbayOrdersClientMaker({});
    SetEbayShippingClientFactory({});
}

TEST_F(EbayTradingApiTest, TheSettingsRecordChoosesTheSandboxKeysAndHost) {
    // Live points nowhere: only the sandbox reaches the stand-in.
    SetMarketplaceSetting("EbayLiveHost", "127.0.0.1:1");
    // A different id in the live set makes it visible which keys a client picked up.
    SetMarketplaceSetting("EbayLiveAppId", "live-app-id");
    Reply("CompleteSale.xml", "CompleteSale-success.xml");
    const std::string token = vqtest::kEbayToken;
    // The last field chooses the key set and host, 1 for the sandbox and 0 for live; the one
    // before it, 0 here, turns the keeping of traffic off.
    CEbayTradingApiFromSettings sandbox("#[3][0][x][" + token + "][5][0][1]", false);
    EXPECT_EQ(sandbox.Account().AppId, vqtest::kEbayAppId);
    EXPECT_EQ(sandbox.Account().AuthToken, token);
    EXPECT_FALSE(sandbox.LogTraffic());
    EXPECT_EQ(sandbox.CompleteSale("1", "2", "DHL", "T1", "", "b"), 0);
    CEbayTradingApiFromSettings live("#[3][0][x][" + token + "][5][0][0]", false);
    EXPECT_EQ(live.Account().AppId, "live-app-id");
    // The live host has nothing to answer on port 1, so 45 shows that the flag changed the host
    // and not only the keys.
    EXPECT_EQ(live.CompleteSale("1", "2", "DHL", "T1", "", "b"), 45);
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_THAT(LogLines(), Contains("Ebay: Updating order details."));
    EXPECT_FALSE(std::filesystem::exists(Program("EbaySent.xml")));

    // A record without fields: the US site, no token, both flags off.
    CEbayTradingApiFromSettings empty("#", false);
    EXPECT_EQ(empty.Account().SiteId, 0);
    EXPECT_EQ(empty.Account().AuthToken, "");
    EXPECT_FALSE(empty.Account().Sandbox);
}

// Walks through the account link: a session id is fetched first, then FetchToken is repeated with
// that id until a reply holds a token.
TEST_F(EbayTradingApiTest, FetchTokenIsAskedUntilTheSellerHasSignedIn) {
    Reply("GetSessionID.xml", "GetSessionID.xml");
    Reply("FetchToken.1.xml", "FetchToken-pending.xml");
    Reply("FetchToken.2.xml", "FetchToken-pending.xml");
    Reply("FetchToken.3.xml", "FetchToken-token.xml");
    EbayAccount account = Account();
    // The seller has no token yet at this point, so both calls have to work without one.
    account.AuthToken.clear();
    CEbayTradingApiFromValues api(account, false);
    std::string reply;
    ASSERT_TRUE(api.GetSessionID("Tea_Shop-TeaShop1-9f3c-4-abcdef", reply));
    const std::string session = CEbayHttpClient::ReadElement(reply, "SessionID");
    EXPECT_EQ(session, "zvUBAA**c1b4f2e2139a0a1d2e3f4a5b6c7d8e9f");
    std::string token;
    int asked = 0;
    // The bound of five ends the test if the token never comes; the third reply has it, so three
    // rounds are enough.
    while (token.empty() && asked < 5) {
        reply.clear();
        // A pending sign-in is still a successful call, so the return value does not tell whether
        // the token is there; only the element in the reply does.
        ASSERT_TRUE(api.FetchToken(session, reply));
        ++asked;
        token = CEbayHttpClient::ReadElement(reply, "eBayAuthToken");
    }
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(token, "AgAAAA**AQAAAA**aAAAAA**NEWTOKEN**fetched**v1");
    EXPECT_EQ(CEbayHttpClient::ReadElement(reply, "HardExpirationTime"), "2014-08-23T12:00:14.000Z");
    const std::vector<nlohmann::json> requests = Requests();
    ASSERT_EQ(requests.size(), 4u);
    std::string body = requests[1]["body"];
    // Request 0 is GetSessionID, so this is the first FetchToken. Its element has no "ns1:"
    // prefix, which is why Sent is not used.
    EXPECT_EQ(CEbayHttpClient::ReadElement(body, "SessionID"), session);
    // The account link never keeps the traffic.
    EXPECT_FALSE(std::filesystem::exists(Program("EbayReceived.xml")));
}

} // namespace
