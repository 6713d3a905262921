// A scheduled Seller Central task with the channels installed: the retrieval's worker saves the
// report (here from a stand-in reports client), and timer 2 imports it with the Seller Central
// importer into the task's own site, whatever site is current. A retrieval that fails fails the run.
#include "Automation/RunEngine.h"

#include "Automation/ScheduleOptions.h"
#include "Automation/TaskRecord.h"
#include "Common/Database/SiteSession.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/InstallChannels.h"
#include "Main/import/AmazonDownload.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/MarketplaceClients.h"
#include "Main/import/OrderImporters.h"
#include "Main/mail/EbayShippingClient.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include "FakeRunEngineWindow.h"
#include "RunListLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Two reports as the service gives them, each with its header; the second one's first order was
// the first one's last.
std::string Report(const std::vector<std::pair<std::string, std::string>>& orders) {
    std::string text =
        "\xEF\xBB\xBF"
        "order-id\torder-item-id\tpurchase-date\tpayments-date\tbuyer-email\tbuyer-name\tsku\t"
        "product-name\tquantity-purchased\tcurrency\titem-price\titem-tax\tshipping-price\t"
        "shipping-tax\trecipient-name\tship-address-1\tship-city\tship-postal-code\tship-country\r\n";
    for (const auto& [order, buyer] : orders)
        text += order + "\tI-" + order + "\t2026-12-14T10:00:00+00:00\t2026-12-14T10:05:00+00:00\t" + buyer +
                "@example.com\t" + buyer + "\tMUG-1\tBlue Mug\t1\tGBP\t10.00\t0.00\t2.00\t0.00\t" + buyer +
                "\t1 High St\tCanterbury\tCT1 1AB\tGB\r\n";
    return text;
}

struct ReportScript {
    std::atomic<int> code{CAmazonReportsClient::kReportReady};
    std::vector<CString> pieces;
};

class StandInReportsClient : public CAmazonReportsClient {
public:
    explicit StandInReportsClient(std::shared_ptr<ReportScript> script) : m_script(std::move(script)) {}
    void Configure(const AmazonMWSSettings&) override {}
    int RetrieveReport(std::vector<CString>& pieces, const CString&, int, int, const CTime&, const CTime&,
                       const CRetrievalSignal&) override {
        if (m_script->code == kReportReady)
            pieces = m_script->pieces;
        return m_script->code;
    }

private:
    std::shared_ptr<ReportScript> m_script;
};

class AmazonScheduledImportTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::WriteOrderTypeNames(ProgramFolder(), vqtest::kOrderTypeNames);
        g_OrderTypeNameList.RemoveAll();
        g_strImportedOrderIds.Empty();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        InstallChannels();
        script = std::make_shared<ReportScript>();
        SetAmazonReportsClientMaker([this](const AmazonMWSSettings&, bool) {
            return std::make_unique<StandInReportsClient>(script);
        });
        CImportOrdersDlg controller(false, nullptr, "My Shop", true, false, CString(ProgramFolder().c_str()));
        ASSERT_GE(controller.AddImportType(3, "Seller",
                                           "#[SELLER1][www.amazon.co.uk][AKID][SECRET-KEY][3][1]", false),
                  0);
        ASSERT_TRUE(controller.SaveImportTypes());
        clock.emplace(2026, 12, 15, 9, 0, 0);
        // The worker's lines reach the process's list box, not an override of the test's thread.
        previousBox = g_Log.SetListBox(&box);
        silent.emplace(g_Log);
        options.emplace();
        engine.emplace(*options, window);
    }
    void TearDown() override {
        engine.reset();
        options.reset();
        silent.reset();
        g_Log.SetListBox(previousBox);
        clock.reset();
        ShutDownAmazonRetrieval();
        SetAmazonReportsClientMaker({});
        for (int type : {1, 2, 3, 7, 8, 12})
            SetOrderImporterMaker(type, {});
        SetEbayOrdersClientMaker({});
        SetEbayShippingClientFactory({});
        g_OrderTypeNameList.RemoveAll();
        g_strImportedOrderIds.Empty();
        SiteDatabaseTest::TearDown();
    }

    // One run of the task, timer 2 ticking until the report is in and imported.
    void RunTask() {
        box.ResetContent();
        const int task =
            options->AddTask("amazon", TaskTimeOnDemand, TaskDownload, 0, 0, 0x7F, "owner@example.com", "",
                             10, "My Shop", "", "Seller [Amazon Seller Central]");
        engine->RunNow(task);
        firstDownloadEndMs = window.timers.count(CRunEngine::TimerDownloadEnd)
                                 ? window.timers.at(CRunEngine::TimerDownloadEnd)
                                 : 0;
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

    std::shared_ptr<ReportScript> script;
    std::optional<vqtest::FakeClock> clock;
    CMemoryListBox box;
    CRunListBox* previousBox = nullptr;
    std::optional<CLogFile::ScopedSilent> silent;
    FakeWindow window;
    std::optional<CScheduleOptions> options;
    std::optional<CRunEngine> engine;
    // Timer 2's first interval in the last RunTask.
    UINT firstDownloadEndMs = 0;
};

TEST_F(AmazonScheduledImportTest, TheReportIsImportedIntoTheTasksSiteAtTimerTwo) {
    // The downloads come newest first; joined, they give each order once.
    script->pieces = {Report({{"202-1", "Ann"}, {"202-2", "Bob"}}).c_str(),
                      Report({{"202-2", "Bob"}, {"202-3", "Cy O'Dea"}}).c_str()};
    const CSiteSession other = AddSite("Other Shop");
    {
        CSiteSession::ScopedCurrent current(other);
        RunTask();
    }
    EXPECT_FALSE(engine->IsBusy());
    EXPECT_EQ(firstDownloadEndMs, CRunEngine::DownloadEndMs)
        << "the report was on its way: timer 2 kept its pace";
    EXPECT_EQ(Count("Run Failed."), 0) << AllLines();
    EXPECT_EQ(Count("AmazonSC: Importing orders (from orders file"), 1) << AllLines();
    EXPECT_EQ(Value("select group_concat(sSalesNum) from (select sSalesNum from TOrder order by nOrderSeq)"),
              "202-1,202-2,202-3");
    EXPECT_EQ(Value("select count(*) from TOrderLine"), "3");
    EXPECT_EQ(Value("select sName from TCustomer where sName like 'Cy%' and nType = 1"), "Cy O'Dea");
    EXPECT_EQ(Value("select sSalesSource from TOrder where sSalesNum = '202-1'"), "Amazon Seller Central");
    EXPECT_FALSE(IsAmazonReportPending());
}

TEST_F(AmazonScheduledImportTest, AFailedRetrievalFailsTheRunAndImportsNothing) {
    for (int code : {CAmazonReportsClient::kNetworkError, CAmazonReportsClient::kLogonError,
                     CAmazonReportsClient::kNoReportData}) {
        SCOPED_TRACE(code);
        script->code = code;
        RunTask();
        EXPECT_FALSE(engine->IsBusy());
        EXPECT_GE(Count("Run Failed."), 1) << AllLines();
        EXPECT_EQ(Value("select count(*) from TOrder"), "0");
    }
}

} // namespace
