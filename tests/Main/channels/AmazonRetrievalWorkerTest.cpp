// The reports client on the import controller's worker thread and a stop from another thread.
// Built into the ThreadSanitizer tests too, with the client's and the download's sources alone.
#include "AmazonStandIn.h"
#include "Main/channels/AmazonMWSReportsClient.h"
#include "Main/import/AmazonDownload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class AmazonRetrievalWorkerTest : public vqtest::AmazonStandInTest {
protected:
    void SetUp() override {
        vqtest::AmazonStandInTest::SetUp();
        // The worker's lines reach the program's list.
        m_previousBox = g_Log.SetListBox(&m_box);
        // Each run's client comes from this maker, so the worker drives a real
        // CAmazonMWSReportsClient whose settings are converted by MwsSettingsOf.
        SetAmazonReportsClientMaker(
            [](const AmazonMWSSettings& settings, bool verbose) -> std::unique_ptr<CAmazonReportsClient> {
                return std::make_unique<CAmazonMWSReportsClient>(MwsSettingsOf(settings), verbose);
            });
    }
    void TearDown() override {
        // The retrieval is shut down before the maker and the list box are taken away, because a
        // worker still running could write to m_box, which goes with the fixture.
        ShutDownAmazonRetrieval();
        SetAmazonReportsClientMaker({});
        g_Log.SetListBox(m_previousBox);
        vqtest::AmazonStandInTest::TearDown();
    }
    std::vector<std::string> WorkerLines() const {
        std::vector<std::string> lines;
        // The first 12 characters of each line are cut off so that tests can compare the message
        // alone. A line shorter than that would make substr throw.
        for (const CString& line : m_box.Lines())
            lines.push_back(std::string(line.GetString()).substr(12));
        return lines;
    }
    // Matches a whole line after the cut, not a part of one.
    bool Logged(const std::string& line) const {
        const std::vector<std::string> lines = WorkerLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    CMemoryListBox m_box;
    CRunListBox* m_previousBox = nullptr;
};

TEST_F(AmazonRetrievalWorkerTest, TheWorkerSavesTheReportsForTheirSiteAndType) {
    Plan({{"statuses", {"_DONE_"}}});
    // Started says no more than that the worker was set going; the saved report can be looked for
    // once the wait below has returned.
    ASSERT_EQ(StartAmazonRetrieval(ControllerSettings(), false, "My Shop", "Seller [Amazon Seller Central]"),
              AmazonRetrievalStart::Started);
    ASSERT_TRUE(WaitForAmazonRetrievalToEnd(60s));
    WaitingAmazonReport waiting;
    ASSERT_TRUE(FindWaitingAmazonReport(waiting)) << ::testing::PrintToString(WorkerLines());
    EXPECT_EQ(waiting.site, "My Shop");
    EXPECT_EQ(waiting.typeKey, "Seller [Amazon Seller Central]");
    // The stand-in's two reports, the second listed first.
    EXPECT_EQ(vqtest::ReadWholeFile(waiting.path.str()),
              "order-id\torder-item-id\tpurchase-date\n202-0000002-0000002\t2\t2026-12-14\n"
              "order-id\torder-item-id\tpurchase-date\n202-0000001-0000001\t1\t2026-12-14\n");
    EXPECT_EQ(Actions().back(), "UpdateReportAcknowledgements");
    EXPECT_TRUE(Logged("AmazonSC: Saving order information to " + AmazonReportPath().str()));
}

TEST_F(AmazonRetrievalWorkerTest, AStopFromAnotherThreadEndsTheWaitForTheReport) {
    Plan({{"statuses", {"_IN_PROGRESS_"}}});
    ASSERT_EQ(StartAmazonRetrieval(ControllerSettings(), false, "My Shop", "Seller [Amazon Seller Central]"),
              AmazonRetrievalStart::Started);
    // Polls pass at once on the stopped clock: wait, on the real one, for a few of them.
    const auto limit = std::chrono::steady_clock::now() + 30s;
    // The status never leaves _IN_PROGRESS_, so the worker keeps asking. The limit of 30 seconds
    // turns a worker that makes no requests into a failed assertion below instead of an endless
    // loop.
    while (Requests().size() < 4 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(20ms);
    ASSERT_GE(Requests().size(), 4u);
    std::thread stopper([] { StopAmazonRetrieval(); });
    // The join waits for the stop call to return, not for the worker, which has its own wait on
    // the next line.
    stopper.join();
    ASSERT_TRUE(WaitForAmazonRetrievalToEnd(30s));
    EXPECT_TRUE(Logged("AmazonSC: Operation was aborted. Run Failed."))
        << ::testing::PrintToString(WorkerLines());
    // A stopped run must leave no report behind, and its requests must not have gone beyond asking
    // for the report and polling its status.
    EXPECT_FALSE(IsAmazonReportPending());
    WaitingAmazonReport waiting;
    EXPECT_FALSE(FindWaitingAmazonReport(waiting));
    for (const std::string& action : Actions())
        EXPECT_TRUE(action == "RequestReport" || action == "GetReportRequestList") << action;
}

} // namespace
