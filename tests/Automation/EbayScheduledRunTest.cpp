// A scheduled run of an eBay type that fetches its orders: the run engine with the channels the
// scheduler installs, the Trading API stand-in over TLS the client verifies, and the task's site.
#include "Automation/RunEngine.h"

#include "Automation/ScheduleOptions.h"
#include "Automation/TaskRecord.h"
#include "Common/Database/DBAccess.h"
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
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include "FakeRunEngineWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kTaskSite = "Tea Shop";
constexpr const char* kTypeKey = "Auctions [eBay]";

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
    EXPECT_EQ(TaskSiteValue("select count(*) from TOrder where sListedOn like '% : teashop_uk'"), "3");
    EXPECT_EQ(TaskSiteValue("select count(*) from TCustomer where sName = 'Zo\xC3\xAB Bront\xC3\xAB'"), "2")
        << "invoice and delivery customer";
    EXPECT_EQ(Value("select count(*) from TOrder"), "0") << "the current site is not the task's";
    EXPECT_FALSE(fs::exists(Fetched())) << "the fetched file goes once its orders are stored";
    EXPECT_TRUE(fs::exists(ProgramFolder() + "/EbaySent.xml")) << "the type logs its traffic, masked";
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

} // namespace
