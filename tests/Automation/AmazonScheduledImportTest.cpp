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
#include "Platform/Afx/CRuntime.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include "FakeRunEngineWindow.h"
#include "RunListLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr const char* kReportHeader =
    "\xEF\xBB\xBF"
    "order-id\torder-item-id\tpurchase-date\tpayments-date\tbuyer-email\tbuyer-name\tsku\t"
    "product-name\tquantity-purchased\tcurrency\titem-price\titem-tax\tshipping-price\t"
    "shipping-tax\trecipient-name\tship-address-1\tship-city\tship-postal-code\tship-country";

// Two reports as the service gives them, each with its header; the second one's first order was
// the first one's last. An order may be bought at another time than the others.
std::string Report(const std::vector<std::pair<std::string, std::string>>& orders,
                   const std::map<std::string, std::string>& purchased = {}) {
    std::string text = std::string(kReportHeader) + "\r\n";
    for (const auto& [order, buyer] : orders) {
        const auto other = purchased.find(order);
        const std::string date = other != purchased.end() ? other->second : "2026-12-14T10:00:00+00:00";
        text += order + "\tI-" + order + "\t" + date + "\t2026-12-14T10:05:00+00:00\t" + buyer +
                "@example.com\t" + buyer + "\tMUG-1\tBlue Mug\t1\tGBP\t10.00\t0.00\t2.00\t0.00\t" + buyer +
                "\t1 High St\tCanterbury\tCT1 1AB\tGB\r\n";
    }
    return text;
}

constexpr const char* kMarketplaceHeader =
    "payments-status\torder-id\torder-item-id\tpayments-date\tpayments-transaction-id\titem-name\t"
    "listing-id\tsku\tprice\tshipping-fee\tquantity-purchased\ttotal-price\tpurchase-date\tbatch-id\t"
    "buyer-email\tbuyer-name\trecipient-name\tship-address-1\tship-address-2\tship-city\tship-state\t"
    "ship-zip\tship-country\tspecial-comments\tupc\tVAT";

// A Marketplace order report, a mug an order, each paid at the date the report gives it: a UK
// report writes "23/07/2009 08:59:03", a US one "2009-07-23 08:59:03 PST".
std::string MarketplaceReport(const std::vector<std::pair<std::string, std::string>>& paid) {
    std::string text = std::string(kMarketplaceHeader) + "\r\n";
    for (const auto& [order, date] : paid)
        text += "Paid\t" + order + "\tI-" + order + "\t" + date + "\tT-" + order +
                "\tBlue Mug\tL1\tMUG-1\t10.00\t2.00\t1\t12.00\t" + date +
                "\tB1\tann@example.com\tAnn Smith\tAnn Smith\t1 High St\t\tCanterbury\tKent\tCT1 "
                "1AB\tGB\t\t\t\r\n";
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
        // A Marketplace report saved by hand where the type's file says.
        marketplaceFile = ProgramFolder() + "/marketplace.txt";
        ASSERT_GE(controller.AddImportType(2, "Market", marketplaceFile.c_str(), false), 0);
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
    void RunTask(const char* type = "Seller [Amazon Seller Central]") {
        box.ResetContent();
        const int task = options->AddTask("amazon", TaskTimeOnDemand, TaskDownload, 0, 0, 0x7F,
                                          "owner@example.com", "", 10, "My Shop", "", type);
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

    // The orders stored, one "sSalesNum|sOrderDate|sPaymentDate|dGrandTotal|lines" each, in order.
    std::vector<std::string> StoredOrders() {
        std::vector<std::string> rows;
        const CString count = Value("select count(*) from TOrder");
        for (int i = 0; i < AfxAtoi(count); ++i) {
            CString sql;
            sql.Format("select sSalesNum || '|' || sOrderDate || '|' || sPaymentDate || '|' || "
                       "printf('%%.2f', dGrandTotal) || '|' || (select count(*) from TOrderLine l where "
                       "l.nOrderSeq = o.nOrderSeq) from TOrder o order by nOrderSeq limit 1 offset %d",
                       i);
            rows.push_back(Value(sql).GetString());
        }
        return rows;
    }

    std::shared_ptr<ReportScript> script;
    std::string marketplaceFile;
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

// Reports in the date forms of the UK and US marketplaces are stored with the same dates; a date
// that names no real day refuses its order and fails the run, as a short row does; a report of its
// header alone, with or without the line end after it, is a quiet day.
TEST_F(AmazonScheduledImportTest, MarketplaceReportsOfEitherDateFormAndEmptyReports) {
    const std::string header(kMarketplaceHeader);
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> stored;
        std::string refusal;
    };
    const Case cases[] = {
        {"UK dates",
         MarketplaceReport({{"M1", "23/07/2009 08:59:03"}}),
         {"M1|2009/07/23 08:59|2009/07/23 08:59|12.00|1"},
         ""},
        {"US dates",
         MarketplaceReport({{"M2", "2009-07-23 08:59:03 PST"}, {"M3", "2009-12-01 23:05:00 PST"}}),
         {"M2|2009/07/23 08:59|2009/07/23 08:59|12.00|1", "M3|2009/12/01 23:05|2009/12/01 23:05|12.00|1"},
         ""},
        {"a day February never has",
         MarketplaceReport({{"M4", "2009-07-23 08:59:03 PST"}, {"M5", "31/02/2009 10:00:00"}}),
         {"M4|2009/07/23 08:59|2009/07/23 08:59|12.00|1"},
         "Order M5 not imported - payments-date \"31/02/2009 10:00:00\" is not a date"},
        {"an hour no clock has",
         MarketplaceReport({{"M6", "2009-07-23 25:10:00 PST"}}),
         {},
         "Order M6 not imported - payments-date \"2009-07-23 25:10:00 PST\" is not a date"},
        {"the header and its line end", header + "\r\n", {}, ""},
        {"the header alone", header, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        vqtest::WriteWholeFile(marketplaceFile, c.text);
        RunTask("Market [Amazon Marketplace]");
        EXPECT_FALSE(engine->IsBusy());
        EXPECT_EQ(StoredOrders(), c.stored) << AllLines();
        const bool empty = c.text.find("\n", header.size() + 2) == std::string::npos;
        EXPECT_EQ(Count("The file holds no orders"), empty ? 1 : 0) << AllLines();
        EXPECT_EQ(Count("Run Failed."), c.refusal.empty() ? 0 : 1) << AllLines();
        if (!c.refusal.empty()) {
            EXPECT_EQ(Count(c.refusal), 1) << AllLines();
        }
    }
}

// The same for a Seller Central report fetched by the retrieval: an empty one imports nothing and
// the run goes on; one with a date that is no date keeps its good orders and the report itself,
// under a name that says it failed, and fails the run.
TEST_F(AmazonScheduledImportTest, SellerCentralReportsThatAreEmptyOrHoldADateThatIsNoDate) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> stored;
        std::string refusal;
    };
    const Case cases[] = {
        {"the header and its line end", std::string(kReportHeader) + "\r\n", {}, ""},
        {"the header alone", kReportHeader, {}, ""},
        {"a purchase on the 30th of February",
         Report({{"202-7", "Ann"}, {"202-8", "Bob"}}, {{"202-8", "2026-02-30T10:00:00+00:00"}}),
         {"202-7|2026/12/14 10:00|2026/12/14 10:05|12.00|1"},
         "Order 202-8 not imported - purchase-date \"2026-02-30T10:00:00+00:00\" is not a date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        script->pieces = {c.text.c_str()};
        RunTask();
        EXPECT_FALSE(engine->IsBusy());
        EXPECT_EQ(StoredOrders(), c.stored) << AllLines();
        EXPECT_EQ(Count("The file holds no orders"), c.refusal.empty() ? 1 : 0) << AllLines();
        EXPECT_EQ(Count("Run Failed."), c.refusal.empty() ? 0 : 1) << AllLines();
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(ProgramFolder()))
            kept += entry.path().filename().string().rfind("AmazonOrdersSC_Failed_", 0) == 0 ? 1 : 0;
        EXPECT_EQ(kept, c.refusal.empty() ? 0 : 1) << AllLines();
        if (!c.refusal.empty()) {
            EXPECT_EQ(Count(c.refusal), 1) << AllLines();
        }
    }
}

// An unshipped-orders report has no order values. The scheduler's Seller Central step puts the
// question to its window with the stored answer offered, and keeps the answer given; nobody
// answering leaves the stored one.
TEST_F(AmazonScheduledImportTest, AnUnshippedOrdersReportAsksTheSchedulersWindowAndKeepsItsAnswer) {
    std::string unshipped = Report({{"202-5", "Ann"}});
    for (const char* valueColumn : {"\titem-price", "\titem-tax"}) {
        const size_t at = unshipped.find(valueColumn);
        ASSERT_NE(at, std::string::npos);
        unshipped.erase(at, std::string(valueColumn).size());
    }
    struct Case {
        const char* what;
        bool stored;
        std::optional<bool> answer;
        bool imported;
    };
    const Case cases[] = {
        {"answered no", true, false, false},
        {"answered yes", false, true, true},
        {"nobody answers, yes stored", true, std::nullopt, true},
        {"nobody answers, no stored", false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "FNKDAmazonSCShipped", c.stored);
        window.questions.clear();
        window.answerQuestions = c.answer;
        script->pieces = {unshipped.c_str()};
        RunTask();
        EXPECT_FALSE(engine->IsBusy());
        ASSERT_EQ(window.questions.size(), 1u) << AllLines();
        EXPECT_NE(
            window.questions[0].find("You should download the Orders Report and not the Unshipped orders."),
            std::string::npos)
            << window.questions[0];
        EXPECT_EQ(Value("select count(*) from TOrder"), c.imported ? "1" : "0") << AllLines();
        EXPECT_EQ(CRegistryKey().ReadBool(RegKeyOrderProcessing, "", "FNKDAmazonSCShipped", !c.imported),
                  c.imported);
    }
}

} // namespace
