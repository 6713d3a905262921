// A scheduled Seller Central task with the channels installed as the program installs them, against
// the MWS stand-in: the worker requests, waits for, downloads and acknowledges the report, and timer
// 2 imports it into the task's own site. A stand-in that is gone or answers with an error page
// fails the run.
#include "Automation/RunEngine.h"

#include "Automation/ScheduleOptions.h"
#include "Automation/TaskRecord.h"
#include "Common/Database/SiteSession.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Main/channels/AmazonReportFiles.h"
#include "Main/channels/AmazonStandIn.h"
#include "Main/channels/InstallChannels.h"
#include "Main/import/AmazonDownload.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/OrderImporters.h"
#include "Main/mail/EbayShippingClient.h"
#include "support/SiteDatabase.h"

#include "FakeRunEngineWindow.h"
#include "RunListLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class AmazonScheduledRetrievalTest : public vqtest::AmazonStandInFixture<vqtest::SiteDatabaseTest> {
protected:
    void SetUp() override {
        AmazonStandInFixture::SetUp();
        // One list for the run and its worker, as in the program.
        ReleaseLog();
        m_previousBox = g_Log.SetListBox(&box);
        vqtest::WriteOrderTypeNames(ProgramFolder(), vqtest::kOrderTypeNames);
        g_OrderTypeNameList.RemoveAll();
        g_strImportedOrderIds.Empty();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        SetSetting(kMarketplaceSettingsSubkey, "AmazonHostUnitedKingdom", Host());
        InstallChannels();
        CString record;
        record.Format("#[%s][www.amazon.co.uk][%s][%s][3][1]", vqtest::kMwsSellerId, vqtest::kMwsAccessKey,
                      vqtest::kMwsSecret);
        CImportOrdersDlg controller(false, nullptr, "My Shop", true, false, CString(ProgramFolder().c_str()));
        ASSERT_GE(controller.AddImportType(3, "Seller", record, false), 0);
        ASSERT_TRUE(controller.SaveImportTypes());
        silent.emplace(g_Log);
        options.emplace();
        engine.emplace(*options, window);
    }
    void TearDown() override {
        engine.reset();
        options.reset();
        silent.reset();
        ShutDownAmazonRetrieval();
        SetAmazonReportsClientMaker({});
        for (int type : {1, 2, 3, 7, 8, 12})
            SetOrderImporterMaker(type, {});
        SetEbayOrdersClientMaker({});
        SetEbayAccountLinkClientMaker({});
        SetEbayShippingClientFactory({});
        g_OrderTypeNameList.RemoveAll();
        g_strImportedOrderIds.Empty();
        g_Log.SetListBox(m_previousBox);
        AmazonStandInFixture::TearDown();
    }

    // One run of the task, timer 2 ticking (on the real clock) until the report is in and imported.
    void RunTask() {
        box.ResetContent();
        const int task =
            options->AddTask("amazon", TaskTimeOnDemand, TaskDownload, 0, 0, 0x7F, "owner@example.com", "",
                             10, "My Shop", "", "Seller [Amazon Seller Central]");
        engine->RunNow(task);
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (engine->IsBusy() && window.Has(CRunEngine::TimerDownloadEnd) &&
               std::chrono::steady_clock::now() < limit) {
            engine->OnTimer(CRunEngine::TimerDownloadEnd);
            std::this_thread::sleep_for(5ms);
        }
    }
    int Count(const std::string& text) const {
        int count = 0;
        for (const std::string& line : RunListLines(box))
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    std::string AllLines() const {
        std::string all;
        for (const std::string& line : RunListLines(box))
            all += line + "\n";
        return all;
    }

    CMemoryListBox box;
    CRunListBox* m_previousBox = nullptr;
    std::optional<CLogFile::ScopedSilent> silent;
    FakeWindow window;
    std::optional<CScheduleOptions> options;
    std::optional<CRunEngine> engine;
};

TEST_F(AmazonScheduledRetrievalTest, AReportFetchedFromTheServiceIsImportedIntoTheTasksSite) {
    using vqtest::AmazonSCFile;
    using vqtest::AmazonSCRow;
    Plan({{"reports",
           json::array({{{"id", "50001"},
                         {"text", AmazonSCFile({AmazonSCRow("202-1", "I1"),
                                                AmazonSCRow("202-2", "I2",
                                                            {{"buyer-name", "Bob Jones"},
                                                             {"recipient-name", "Bob Jones"}})})}},
                        {{"id", "50002"},
                         {"text", AmazonSCFile({AmazonSCRow(
                                      "202-3", "I3",
                                      {{"buyer-name", "Cy O'Dea"}, {"recipient-name", "Cy O'Dea"}})})}}})}});
    const CSiteSession other = AddSite("Other Shop");
    {
        CSiteSession::ScopedCurrent current(other);
        RunTask();
    }
    ASSERT_FALSE(engine->IsBusy()) << AllLines();
    EXPECT_EQ(Count("Run Failed."), 0) << AllLines();
    EXPECT_EQ(Count("AmazonSC: Amazon is still creating order reports"), 3) << AllLines();
    EXPECT_EQ(Count("AmazonSC: Importing orders (from orders file"), 1) << AllLines();
    // Requested, awaited, listed, downloaded and acknowledged, every request signed as the service
    // checks it.
    const std::vector<std::string> actions = Actions();
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.front(), "RequestReport");
    EXPECT_EQ(actions.back(), "UpdateReportAcknowledgements");
    // Downloaded newest first, so the second report's order comes in first.
    EXPECT_EQ(Value("select group_concat(sSalesNum) from (select sSalesNum from TOrder order by nOrderSeq)"),
              "202-3,202-1,202-2");
    EXPECT_EQ(Value("select sName from TCustomer where sName like 'Cy%' and nType = 1"), "Cy O'Dea");
    EXPECT_FALSE(IsAmazonReportPending());
}

TEST_F(AmazonScheduledRetrievalTest, AServiceGoneOrAnErrorPageFailsTheRun) {
    struct Case {
        const char* what;
        bool stopped;
        json plan;
    };
    const Case cases[] = {
        {"error page instead of the report", false, {{"statuses", {"_DONE_"}}, {"html503", {"GetReport"}}}},
        {"no service", true, json::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plan(c.plan);
        if (c.stopped)
            StopStandIn();
        RunTask();
        EXPECT_FALSE(engine->IsBusy());
        EXPECT_EQ(
            Count("AmazonSC: Network error acquired. Please, check your network connection. Run Failed."), 1)
            << AllLines();
        EXPECT_EQ(Count("AmazonSC: Importing orders"), 0) << AllLines();
        EXPECT_EQ(Value("select count(*) from TOrder"), "0");
        WaitingAmazonReport waiting;
        EXPECT_FALSE(FindWaitingAmazonReport(waiting));
    }
}

// A report list whose pages never end, or that gives the same next page again, is read no
// further than the page limit or the repeat: the run fails and nothing is imported or acknowledged.
TEST_F(AmazonScheduledRetrievalTest, AReportListThatNeverEndsFailsTheRunAtTheLimitOrTheRepeat) {
    struct Case {
        const char* pages;
        long limit;
        long byToken;
        const char* line;
    };
    const Case cases[] = {
        {"endless", 0, 99, "AmazonSC: Amazon still had more reports after 100 pages; no report is imported"},
        {"endless", 5, 4, "AmazonSC: Amazon still had more reports after 5 pages; no report is imported"},
        {"same", 0, 1,
         "AmazonSC: Amazon gave the same next page of reports again after 2 pages; no report is imported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pages) + " " + std::to_string(c.limit));
        if (c.limit > 0)
            SetSetting(kMarketplaceSettingsSubkey, "AmazonPageLimit", c.limit);
        Plan({{"statuses", {"_DONE_"}}, {"pages", c.pages}});
        const std::vector<std::string> before = Actions();
        RunTask();
        ASSERT_FALSE(engine->IsBusy()) << AllLines();
        const std::vector<std::string> actions = Actions();
        const std::vector<std::string> these(actions.begin() + static_cast<long>(before.size()),
                                             actions.end());
        EXPECT_EQ(std::count(these.begin(), these.end(), "GetReportListByNextToken"), c.byToken);
        EXPECT_EQ(std::count(these.begin(), these.end(), "UpdateReportAcknowledgements"), 0);
        EXPECT_EQ(Count(c.line), 1) << AllLines();
        // The run fails for what happened, not for a log-on Amazon accepted.
        EXPECT_EQ(Count("AmazonSC: The list of order reports was not read to its end. Run Failed."), 1)
            << AllLines();
        EXPECT_EQ(Count("logon error"), 0) << AllLines();
        EXPECT_EQ(Value("select count(*) from TOrder"), "0");
    }
}

// A long reply is read in one pass: a status poll that lists many thousands of requests does not
// hold the retrieval (before, each was searched for from the start of what was left).
TEST_F(AmazonScheduledRetrievalTest, AReplyOfManyThousandElementsIsReadInSeconds) {
    Plan(
        {{"statuses", {"_DONE_"}},
         {"request_infos", 60000},
         {"reports", json::array({{{"id", "50001"},
                                   {"text", vqtest::AmazonSCFile({vqtest::AmazonSCRow("202-1", "I1"),
                                                                  vqtest::AmazonSCRow("202-2", "I2")})}}})}});
    const auto start = std::chrono::steady_clock::now();
    RunTask();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(engine->IsBusy()) << AllLines();
    EXPECT_EQ(Count("Run Failed."), 0) << AllLines();
    EXPECT_EQ(Count("AmazonSC: Importing orders (from orders file"), 1) << AllLines();
    EXPECT_EQ(Value("select count(*) from TOrder"), "2");
    EXPECT_LT(seconds, 20.0);
}

} // namespace
