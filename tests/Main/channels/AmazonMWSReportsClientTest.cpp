#include "Main/channels/AmazonMWSReportsClient.h"

#include "AmazonStandIn.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

constexpr const char* kOrdersReport = "_GET_FLAT_FILE_ORDERS_DATA_";
constexpr const char* kRequestId = "2291326454";
const char* const kReportA = "order-id\torder-item-id\n202-1111111-1111111\t31\n";
const char* const kReportB = "order-id\torder-item-id\n202-2222222-2222222\t32\n";
// What a NextToken may hold: the three characters a careless encoding breaks.
constexpr const char* kToken = "2YgYW55IGNhcm5hbCB~wbGVhc3VyZS4/x+y=";

json TwoReports() {
    return json::array({{{"id", "50001"}, {"text", kReportA}}, {{"id", "50002"}, {"text", kReportB}}});
}

class AmazonRetrievalTest : public vqtest::AmazonStandInTest {
protected:
    // As the controller's worker calls it: the last three days, the acknowledged filter off.
    int Retrieve(std::vector<CString>& pieces) {
        CAmazonMWSReportsClient client(Settings(), false);
        const CTime end(kStart);
        return client.RetrieveReport(pieces, kOrdersReport, 1, 0, end - CTimeSpan(3, 0, 0, 0), end, m_stop);
    }
    Strings Texts(const std::vector<CString>& pieces) const {
        Strings texts;
        for (const CString& piece : pieces)
            texts.push_back(piece.str());
        return texts;
    }
    // The requests of one action, in order.
    std::vector<json> Of(const std::string& action) const {
        std::vector<json> found;
        for (const json& request : Requests()) {
            if (request["action"] == action)
                found.push_back(request);
        }
        return found;
    }

    CRetrievalSignal m_stop;
};

TEST_F(AmazonRetrievalTest, ARequestedReportIsAwaitedListedDownloadedAndAcknowledged) {
    Plan({{"reports", TwoReports()}});
    std::vector<CString> pieces;
    ASSERT_EQ(Retrieve(pieces), 0) << ::testing::PrintToString(LogLines());

    EXPECT_EQ(Actions(),
              (Strings{"RequestReport", "GetReportRequestList", "GetReportRequestList",
                       "GetReportRequestList", "GetReportRequestList", "GetReportCount", "GetReportList",
                       "GetReport", "GetReport", "UpdateReportAcknowledgements"}));
    // One poll every 30 s, the first 30 s after the request.
    Strings stamps;
    for (const json& request : Requests())
        stamps.push_back(request["params"]["Timestamp"]);
    EXPECT_EQ(stamps, (Strings{"2026-12-15T09:00:00Z", "2026-12-15T09:00:30Z", "2026-12-15T09:01:00Z",
                               "2026-12-15T09:01:30Z", "2026-12-15T09:02:00Z", "2026-12-15T09:02:00Z",
                               "2026-12-15T09:02:00Z", "2026-12-15T09:02:00Z", "2026-12-15T09:02:00Z",
                               "2026-12-15T09:02:00Z"}));
    EXPECT_EQ(LoggedTimes("AmazonSC: Checking for Amazon creating order reports"), 1);
    EXPECT_EQ(LoggedTimes("AmazonSC: Amazon is still creating order reports"), 3);

    const json request = Of("RequestReport")[0]["params"];
    EXPECT_EQ(request["ReportType"], kOrdersReport);
    EXPECT_EQ(request["StartDate"], "2026-12-12T09:00:00Z");
    EXPECT_EQ(request["EndDate"], "2026-12-15T09:00:00Z");
    EXPECT_EQ(request["MarketplaceId.Id.1"], vqtest::kMwsMarketplace);
    EXPECT_EQ(Of("GetReportRequestList")[0]["params"]["ReportRequestIdList.Id.1"], kRequestId);
    // The report is made after the request: counted and listed up to now, not up to the request.
    for (const char* action : {"GetReportCount", "GetReportList"}) {
        const json params = Of(action)[0]["params"];
        EXPECT_EQ(params["Acknowledged"], "false") << action;
        EXPECT_EQ(params["AvailableFromDate"], "2026-12-12T09:00:00Z") << action;
        EXPECT_FALSE(params.contains("AvailableToDate")) << action;
    }
    EXPECT_EQ(Of("GetReportList")[0]["params"]["ReportRequestIdList.Id.1"], kRequestId);

    // The listing's last report first.
    EXPECT_EQ(Of("GetReport")[0]["params"]["ReportId"], "50002");
    EXPECT_EQ(Of("GetReport")[1]["params"]["ReportId"], "50001");
    EXPECT_EQ(Texts(pieces), (Strings{kReportB, kReportA}));
    const json acknowledged = Of("UpdateReportAcknowledgements")[0]["params"];
    EXPECT_EQ(acknowledged["ReportIdList.Id.1"], "50002");
    EXPECT_EQ(acknowledged["ReportIdList.Id.2"], "50001");
    EXPECT_EQ(acknowledged["Acknowledged"], "true");
}

TEST_F(AmazonRetrievalTest, ASecondPageIsAskedForWithItsTokenAndEachThrottledCallWaitsItsPause) {
    const std::map<std::string, long> pauses = {{"RequestReport", 60},
                                                {"GetReportRequestList", 45},
                                                {"GetReportCount", 45},
                                                {"GetReportList", 60},
                                                {"GetReportListByNextToken", 600},
                                                {"GetReport", 60},
                                                {"UpdateReportAcknowledgements", 45}};
    json throttled = json::array();
    for (const auto& [action, pause] : pauses)
        throttled.push_back(action);
    Plan({{"reports", TwoReports()},
          {"pages", 2},
          {"token", kToken},
          {"statuses", {"_DONE_"}},
          {"throttle", throttled}});
    std::vector<CString> pieces;
    ASSERT_EQ(Retrieve(pieces), 0) << ::testing::PrintToString(LogLines());

    ASSERT_EQ(Of("GetReportListByNextToken").size(), 2u);
    // The stand-in decodes the body as the service does: the token arrives whole.
    EXPECT_EQ(Of("GetReportListByNextToken")[1]["params"]["NextToken"], kToken);
    EXPECT_EQ(Texts(pieces), (Strings{kReportB, kReportA}));
    const json acknowledged = Of("UpdateReportAcknowledgements")[1]["params"];
    EXPECT_EQ(acknowledged["ReportIdList.Id.1"], "50002");
    EXPECT_EQ(acknowledged["ReportIdList.Id.2"], "50001");

    long total = 30;
    for (const auto& [action, pause] : pauses) {
        const std::vector<json> sent = Of(action);
        ASSERT_GE(sent.size(), 2u) << action;
        // Sent again with a new time stamp, and so a new signature the stand-in accepted.
        const long waited =
            static_cast<long>(CAmazonHttpClient::ParseIsoTime(sent[1]["params"]["Timestamp"]) -
                              CAmazonHttpClient::ParseIsoTime(sent[0]["params"]["Timestamp"]));
        EXPECT_EQ(waited, pause) << action;
        total += pause;
    }
    EXPECT_EQ(PausedSeconds(), total);
    // Every request passed the stand-in's checks.
    Actions();
}

TEST_F(AmazonRetrievalTest, NoReportEndsWithNoOrders) {
    struct Case {
        const char* what;
        json plan;
        Strings tail;
    };
    const Case cases[] = {
        {"count 0", {{"count", 0}, {"statuses", {"_DONE_"}}}, {"GetReportCount"}},
        {"nothing listed",
         {{"count", 1}, {"reports", json::array()}, {"statuses", {"_DONE_"}}},
         {"GetReportCount", "GetReportList"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Path("requests.jsonl"));
        StartStandIn();
        Plan(c.plan);
        std::vector<CString> pieces;
        EXPECT_EQ(Retrieve(pieces), CAmazonReportsClient::kNoReportData);
        Strings actions = Actions();
        ASSERT_GE(actions.size(), 2u);
        EXPECT_EQ(Strings(actions.begin() + 2, actions.end()), c.tail);
        EXPECT_TRUE(pieces.empty());
    }
}

TEST_F(AmazonRetrievalTest, AnEmptyDownloadIsNeitherKeptNorAcknowledged) {
    Plan({{"reports", json::array({{{"id", "50001"}, {"text", ""}}})}, {"statuses", {"_DONE_"}}});
    std::vector<CString> pieces;
    EXPECT_EQ(Retrieve(pieces), 0);
    EXPECT_TRUE(pieces.empty());
    const json acknowledged = Of("UpdateReportAcknowledgements").at(0)["params"];
    EXPECT_FALSE(acknowledged.contains("ReportIdList.Id.1")) << acknowledged.dump();
}

TEST_F(AmazonRetrievalTest, FailuresEndTheRetrievalWithTheirCodes) {
    struct Case {
        const char* what;
        json plan;
        int code;
        const char* line;
        const char* lastAction;
    };
    const Case cases[] = {
        // A proxy's page is never saved as the report.
        {"error page",
         {{"html503", {"GetReport"}}},
         CAmazonReportsClient::kNetworkError,
         "AmazonSC: HttpSendRequest503",
         "GetReport"},
        {"never answered",
         {{"hang", {"GetReportCount"}}},
         CAmazonReportsClient::kNetworkError,
         "AmazonSC: HttpSendRequest28",
         "GetReportCount"},
        {"count without its result",
         {{"corrupt", {"GetReportCount"}}},
         CAmazonReportsClient::kLogonError,
         "AmazonSC: GetReportCount",
         "GetReportCount"},
        {"refused",
         {{"errors", {{"RequestReport", {"InvalidParameterValue", "Invalid ReportType"}}}}},
         CAmazonReportsClient::kLogonError,
         "AmazonSC: Invalid ReportType [InvalidParameterValue:Sender]",
         "RequestReport"},
        // Nothing is acknowledged: the reports stay for a run over a shorter range.
        {"date range",
         {{"reports", json::array({{{"id", "50001"}, {"text", kReportA}},
                                   {{"id", "50002"}, {"text", CAmazonMWSReportsClient::kDateRangeText}}})}},
         CAmazonReportsClient::kDateRangeTooLarge,
         nullptr,
         "GetReport"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Path("requests.jsonl"));
        StartStandIn();
        SetSetting(kMarketplaceSettingsSubkey, "TotalLimitSeconds", c.plan.contains("hang") ? 1 : 10);
        json plan = c.plan;
        plan["statuses"] = {"_DONE_"};
        Plan(plan);
        std::vector<CString> pieces;
        EXPECT_EQ(Retrieve(pieces), c.code);
        if (c.line) {
            EXPECT_EQ(LoggedTimes(c.line), 1) << ::testing::PrintToString(LogLines());
        }
        const Strings actions = Actions();
        ASSERT_FALSE(actions.empty());
        EXPECT_EQ(actions.back(), c.lastAction);
        EXPECT_TRUE(pieces.empty());
    }
}

TEST_F(AmazonRetrievalTest, AStopEndsAPollAtOnceAndCutsAThrottlePauseShort) {
    struct Case {
        const char* what;
        json plan;
        long stopAfterSeconds;
        int code;
        Strings actions;
    };
    const Case cases[] = {
        {"during the second poll wait",
         json::object(),
         45,
         CAmazonReportsClient::kStopped,
         {"RequestReport", "GetReportRequestList"}},
        {"during a throttle pause",
         {{"statuses", {"_DONE_"}}, {"throttle", {"GetReportCount"}}},
         40,
         CAmazonReportsClient::kThrottled,
         {"RequestReport", "GetReportRequestList", "GetReportCount"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Path("requests.jsonl"));
        StartStandIn();
        Plan(c.plan);
        m_stop.Reset();
        const long start = PausedSeconds();
        OnPause([&] {
            if (PausedSeconds() - start >= c.stopAfterSeconds)
                m_stop.Set();
        });
        std::vector<CString> pieces;
        EXPECT_EQ(Retrieve(pieces), c.code);
        EXPECT_EQ(Actions(), c.actions);
        // Noticed within one slice of the pause.
        EXPECT_LE(PausedSeconds() - start, c.stopAfterSeconds + 1);
        OnPause({});
    }
}

TEST_F(AmazonRetrievalTest, AReportNotMadeWithinTheLimitFailsTheRun) {
    SetSetting("\\FNKD", "AmazonReportWaitMinutes", 2);
    Plan({{"statuses", {"_SUBMITTED_"}}});
    std::vector<CString> pieces;
    EXPECT_EQ(Retrieve(pieces), CAmazonReportsClient::kNoReportData);
    EXPECT_EQ(Actions(), (Strings{"RequestReport", "GetReportRequestList", "GetReportRequestList",
                                  "GetReportRequestList", "GetReportRequestList"}));
    EXPECT_EQ(LoggedTimes("AmazonSC: Amazon has not made the order report within 2 minutes"), 1);
    EXPECT_EQ(PausedSeconds(), 120);
}

} // namespace
