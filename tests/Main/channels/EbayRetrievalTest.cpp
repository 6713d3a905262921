#include "Common/Helpers/FileHelpers.h"
#include "EbayStandIn.h"
#include "Main/channels/InstallEbayClients.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/mail/EbayShippingClient.h"
#include "Main/mail/RemoteProcess.h"
#include "Main/orders/WendleOrdersDlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::Contains;

// The import run's eBay retrieval with the real client against the stand-in.
class EbayRetrievalTest : public vqtest::EbayStandInTest {
protected:
    void SetUp() override {
        EbayStandInTest::SetUp();
        // The makers are global, so TearDown replaces them with empty ones and later tests do not
        // get the real client.
        InstallEbayClients();
        controller.emplace(false, nullptr, "My Shop", false, false, ProgramFolder().c_str());
    }
    void TearDown() override {
        controller.reset();
        SetEbayOrdersClientMaker({});
        SetEbayShippingClientFactory({});
        EbayStandInTest::TearDown();
    }
    static CString Record(const char* logTraffic) {
        CString record;
        // The sixth bracket is the one the tests vary: 1 keeps the traffic in EbaySent.xml. The
        // fourth holds the token.
        record.Format("#[3][0][2014-08-23T12:00:14.000Z][%s][5][%s][1]", vqtest::kEbayToken, logTraffic);
        return record;
    }
    std::optional<CImportOrdersDlg> controller;
};

TEST_F(EbayRetrievalTest, ARetrievalWritesTheFetchedOrdersForTheImport) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    // The numbered names answer successive GetOrders calls, so the client has to go on asking
    // until the third page ends the fetch.
    Reply("GetOrders.1.xml", "GetOrders-page1-more.xml");
    Reply("GetOrders.2.xml", "GetOrders-page2-absent.xml");
    Reply("GetOrders.3.xml", "GetOrders-page3-last.xml");
    const CString path = controller->RetrieveEbayOrders(Record("1"));
    ASSERT_EQ(path, GetProgramPath("EbayOrders.csv"));
    const std::string file = vqtest::ReadWholeFile(path.str());
    // The three orders, four rows for the one of two lines, and the seller.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2 + 1 + 3 + 1 + 1);
    EXPECT_NE(file.find("\"Zo\xC3\xAB Bront\xC3\xAB\""), std::string::npos);
    EXPECT_NE(file.find("\r\nSeller ID: teashop_uk\r\n"), std::string::npos);
    // One call for the details and three for the pages of orders.
    EXPECT_EQ(Calls().size(), 4u);
    // The key set and the sandbox host of the record; the traffic kept but masked.
    const std::string sent = vqtest::ReadWholeFile(ProgramFolder() + "/EbaySent.xml");
    EXPECT_NE(sent.find("<ns1:AppId>********</ns1:AppId>"), std::string::npos);
}

TEST_F(EbayRetrievalTest, NoReplyFailsTheRunAndWritesNothing) {
    Reply("GeteBayDetails.xml", "GeteBayDetails-success.xml");
    // Good replies are prepared on purpose, so that the failure can come from the connection
    // alone.
    Reply("GetOrders.xml", "GetOrders-page1-more.xml");
    // A server the CA setting does not vouch for is never asked.
    SetMarketplaceSetting("CaFile", "");
    EXPECT_EQ(controller->RetrieveEbayOrders(Record("1")), "");
    EXPECT_EQ(LoggedTimes("Ebay: There is a problem retrieving orders (45). Run Failed."), 1);
    EXPECT_TRUE(Calls().empty());

    SetMarketplaceSetting("CaFile", CaFile());
    StopStandIn();
    EXPECT_EQ(controller->RetrieveEbayOrders(Record("0")), "");
    // The log is not emptied between the runs, so the count covers both.
    EXPECT_EQ(LoggedTimes("Ebay: There is a problem retrieving orders (45). Run Failed."), 2);
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/EbayOrders.csv"));
}

// The shipped marking's sends, through the installed factory and the import type's record.
TEST_F(EbayRetrievalTest, TheShippedMarkingCompletesSalesOnTheService) {
    Reply("CompleteSale.xml", "CompleteSale-success.xml");
    CWendleOrdersDlg window;
    window.SetSilent(true);
    CRemoteProcess process(window);
    const CString record = Record("0");
    EXPECT_EQ(process.MarkEbayItemShipped(record, "110112233445", "1002003004005", "Royal Mail", "RM1 & 2",
                                          "sean_ob"),
              0);
    EXPECT_EQ(process.MarkEbayItemShipped(record, "120223344556", "2003004005006", "Hermes", "H1", "zoe.b"),
              0);
    // Without a courier the call gives kNoCourier and sends nothing, which is why three calls lead
    // to two requests below.
    EXPECT_EQ(process.MarkEbayItemShipped(record, "130334455667", "3004005006007", "", "H2", "zoe.b"),
              CRemoteProcess::kNoCourier);
    const std::vector<nlohmann::json> requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    // A copy is needed, because ReadElement changes the string it reads from.
    std::string body = requests[0]["body"];
    // ReadElement returns the raw text, so this shows the ampersand escaped exactly once in the
    // request.
    EXPECT_EQ(CEbayHttpClient::ReadElement(body, "ns1:ShipmentTrackingNumber"), "RM1 &amp; 2");
    EXPECT_THAT(LogLines(), Contains("A courier has not been defined for Item 130334455667"));
    EXPECT_THAT(
        LogLines(),
        Contains("Ebay: Updating Ebay Shipping for Item 120223344556 with Transaction 2003004005006"));
}

} // namespace
