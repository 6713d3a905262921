#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/AmazonDownload.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/MarketplaceClients.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// What the stand-in eBay client was given and what it answers.
struct EbayScript {
    // Zero in this and the next two fields means success. Any other value is handed back as the
    // error code, and for the two writers it also leaves the file untouched.
    int getOrders = 0;
    int writeCsv = 0;
    int writeSellerId = 0;
    // One entry for each client the maker was asked for, so an empty vector shows that the run
    // ended before a client was built.
    std::vector<EbayApiSettings> made;
    std::vector<bool> logRequests;
    bool verbose = false;
};

// The client belongs to whoever called the maker, so it keeps its answers and records in a shared
// script that the test can still read once the client is gone.
class StandInEbayClient : public CEbayOrdersClient {
public:
    explicit StandInEbayClient(std::shared_ptr<EbayScript> script) : m_script(std::move(script)) {}
    int GetOrders(bool logRequests) override {
        m_script->logRequests.push_back(logRequests);
        return m_script->getOrders;
    }
    int WriteOrdersCsv(const CString& path) override {
        if (m_script->writeCsv == 0)
            vqtest::WriteWholeFile(path.GetString(), "Sales Record Number,User Id\n101,buyer\n");
        return m_script->writeCsv;
    }
    // Appends by reading the file back and writing it again with one more line, so it builds on
    // what WriteOrdersCsv left there.
    int WriteSellerIdLine(const CString& path) override {
        if (m_script->writeSellerId == 0)
            vqtest::WriteWholeFile(path.GetString(),
                                   vqtest::ReadWholeFile(path.GetString()) + "Seller ID: shop\n");
        return m_script->writeSellerId;
    }

private:
    std::shared_ptr<EbayScript> m_script;
};

// The stand-in reports client answers with code, or, with waitForStop, gives up only when stopped.
struct AmazonScript {
    // These four are atomic because the test thread sets or reads them while the worker may be
    // inside RetrieveReport.
    std::atomic<int> code{0};
    std::atomic<bool> waitForStop{false};
    std::atomic<int> retrievals{0};
    std::atomic<int> madeClients{0};
    // Two pieces, each ending its own line, so a saved file equal to their plain concatenation
    // shows that nothing was lost or put between them.
    std::vector<CString> pieces{"order-id\tbuyer-name\n", "203-1\tA. Buyer\n"};
    // Written by the worker, read by the test after the worker ended.
    AmazonMWSSettings settings;
    CTime start;
    CTime end;
    CString reportType;
};

// Its RetrieveReport runs on the worker, and what it stores in the script may be compared once
// WaitForAmazonRetrievalToEnd has returned true.
class StandInAmazonClient : public CAmazonReportsClient {
public:
    explicit StandInAmazonClient(std::shared_ptr<AmazonScript> script) : m_script(std::move(script)) {}
    // Writes to the same field as the maker, so the script holds the settings of the latest
    // retrieval whether the client was new or reused.
    void Configure(const AmazonMWSSettings& settings) override { m_script->settings = settings; }
    int RetrieveReport(std::vector<CString>& pieces, const CString& reportType, int, int, const CTime& start,
                       const CTime& end, const CRetrievalSignal& stop) override {
        // Counted and recorded before any waiting, so a retrieval that is stopped later still
        // shows up in the script.
        ++m_script->retrievals;
        m_script->reportType = reportType;
        m_script->start = start;
        m_script->end = end;
        if (m_script->waitForStop) {
            // Bounded so that a broken stop fails the test instead of hanging it.
            return stop.WaitFor(20s) ? kStopped : kNetworkError;
        }
        // The pieces are filled for a ready report alone; with any other code the caller's vector
        // stays as it was passed in.
        if (m_script->code == kReportReady)
            pieces = m_script->pieces;
        return m_script->code;
    }

private:
    std::shared_ptr<AmazonScript> m_script;
};

// Builds the bracketed settings record that the controller parses. EbayRecord("3", "TOKEN", "7",
// "0", "1") gives "#[3][4][user][TOKEN][7][0][1]", with the sandbox choice as the seventh field.
CString EbayRecord(const char* siteId, const char* token, const char* days, const char* logRequests,
                   const char* sandbox) {
    CString text;
    text.Format("#[%s][4][user][%s][%s][%s][%s]", siteId, token, days, logRequests, sandbox);
    return text;
}

CString AmazonRecord(const char* marketplace, const char* days = "3") {
    CString text;
    text.Format("#[SELLER1][%s][AKID][SECRET-KEY][%s][1]", marketplace, days);
    return text;
}

// The key the controller's table gives an Amazon Seller Central type of that name.
CString AmazonKey(const char* name) {
    CImportTypeRecord type;
    type.m_nOrderType = 3;
    type.m_sName = name;
    return ImportTypeKey(type);
}

class MarketplaceRetrievalTest : public vqtest::SandboxTest {
protected:
    // The sandbox comes first because the controller is given its program folder. The list box is
    // attached before the controller is built, and tests that don't reset the box count on that
    // construction logging nothing.
    void SetUp() override {
        SandboxTest::SetUp();
        m_previousBox = g_Log.SetListBox(&m_box);
        m_controller.emplace(false, nullptr, "My Shop", false, false, ProgramFolder().c_str());
    }
    void TearDown() override {
        // The worker has to end first, since it uses the installed client and logs into m_box. The
        // makers are then emptied so that the next test starts without clients, and the log is
        // detached from m_box before the fixture is destroyed.
        ShutDownAmazonRetrieval();
        SetAmazonReportsClientMaker({});
        SetEbayOrdersClientMaker({});
        g_Log.SetListBox(m_previousBox);
        SandboxTest::TearDown();
    }

    // Every line so far, the time taken off; the worker's lines reach the same list.
    Lines LogLines() const {
        Lines lines;
        // substr throws when a line has fewer than 12 characters, so a line without the time
        // prefix fails the test.
        for (const CString& line : m_box.Lines())
            lines.push_back(std::string(line.GetString()).substr(12));
        return lines;
    }

    // Each call makes a new script and replaces the maker, so a test that calls it once per case
    // starts every case with empty records and zero codes.
    std::shared_ptr<EbayScript> InstallEbay() {
        auto script = std::make_shared<EbayScript>();
        SetEbayOrdersClientMaker([script](const EbayApiSettings& settings, bool verbose) {
            script->made.push_back(settings);
            script->verbose = verbose;
            return std::make_unique<StandInEbayClient>(script);
        });
        return script;
    }
    // The prefix picks the service, "EbayLive" or "EbaySandbox", and the id marks the values:
    // "live" gives "app-live", "dev-live" and "cert-live".
    void StoreEbayKeys(const char* prefix, const char* id) {
        CRegistryKey key;
        key.WriteString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, CString(prefix) + "AppId",
                        CString("app-") + id);
        key.WriteString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, CString(prefix) + "DevId",
                        CString("dev-") + id);
        CString scrambled;
        // Only the certificate is stored scrambled. The tests expect the client to receive it
        // readable again, so the controller must undo this step.
        ScrambleTextReversed(CString("cert-") + id, scrambled);
        key.WriteString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, CString(prefix) + "CertId",
                        scrambled);
    }

    // Tests install this once and then change fields of the one script, because the maker is
    // called a single time for many retrievals.
    std::shared_ptr<AmazonScript> InstallAmazon() {
        auto script = std::make_shared<AmazonScript>();
        SetAmazonReportsClientMaker([script](const AmazonMWSSettings& settings, bool) {
            ++script->madeClients;
            script->settings = settings;
            return std::make_unique<StandInAmazonClient>(script);
        });
        return script;
    }
    // A report as an earlier retrieval left it.
    void LeaveReport(const std::string& site, const std::string& typeKey, const std::string& text) {
        vqtest::WriteWholeFile(ProgramFolder() + "/AmazonOrdersSC.txt", text);
        // The owner file holds the site on its first line and the type key on its second. An empty
        // site writes no owner file, which makes the report one of unknown site.
        if (!site.empty())
            vqtest::WriteWholeFile(ProgramFolder() + "/AmazonOrdersSC.owner", site + "\n" + typeKey + "\n");
    }
    bool ReportExists() const { return WaitForFile(AmazonReportPath(), 1, 0); }

    // Set when the fixture is constructed, so the time is already fixed when SetUp builds the
    // controller. Expected windows and file names are worked out from it.
    vqtest::FakeClock m_clock{2024, 3, 8, 14, 15, 16};
    // Optional so that construction can wait for SetUp, when the sandbox folder exists.
    std::optional<CImportOrdersDlg> m_controller;
    CImportOrdersDlg& Dlg() { return *m_controller; }
    // Members are destroyed in reverse order, so the box goes before m_controller. Nothing may log
    // to it after TearDown has put the previous box back.
    CMemoryListBox m_box;
    CRunListBox* m_previousBox = nullptr;
};

// Relies on no maker being installed. Both calls give an empty path, and the Amazon one fails
// before it marks a report as pending or a retrieval as running.
TEST_F(MarketplaceRetrievalTest, WithoutInstalledClientsEachTypeSaysSoAndFails) {
    EXPECT_EQ(Dlg().RetrieveEbayOrders(EbayRecord("3", "TOKEN", "7", "0", "1")), "");
    EXPECT_EQ(Dlg().RetrieveAmazonSCOrders(AmazonRecord("www.amazon.de"), 4, "Amazon Seller Central", 3), "");
    EXPECT_EQ(LogLines(), (Lines{"Ebay: The eBay Trading API client is not available. Run Failed.",
                                 "AmazonSC: The Amazon MWS Reports client is not available. Run Failed."}));
    EXPECT_FALSE(IsAmazonReportPending());
    EXPECT_FALSE(IsAmazonRetrievalBusy());
}

// Both key sets are stored with different values, so picking the wrong one shows up as a wrong id
// and not as a missing key.
TEST_F(MarketplaceRetrievalTest, EbayUsesTheKeySetOfTheServiceTheRecordNamesAndTheDaysBackWindow) {
    StoreEbayKeys("EbayLive", "live");
    StoreEbayKeys("EbaySandbox", "sandbox");
    // Field 7 above 0 asks for the sandbox: a new type (0) fetches the seller's real orders.
    struct Case {
        const char* sandbox;
        const char* logRequests;
        const char* keySet;
        const char* host;
        bool isLive;
    };
    // The rows lie on both sides of the limit: -1 and 0 mean live, 1 and 2 mean sandbox. Each
    // service is paired with both logRequests values, so mixing up the two neighbouring fields
    // would be noticed.
    const Case cases[] = {
        {"0", "1", "live", "api.ebay.com", true},
        {"1", "0", "sandbox", "api.sandbox.ebay.com", false},
        {"-1", "0", "live", "api.ebay.com", true},
        {"2", "1", "sandbox", "api.sandbox.ebay.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sandbox);
        auto script = InstallEbay();
        m_box.ResetContent();
        CString path = Dlg().RetrieveEbayOrders(EbayRecord("3", "TOKEN-XYZ", "7", c.logRequests, c.sandbox));
        EXPECT_EQ(path, GetProgramPath("EbayOrders.csv"));
        // The last line comes from WriteSellerIdLine and the others from WriteOrdersCsv, so this
        // text shows that both ran, in that order.
        EXPECT_EQ(vqtest::ReadWholeFile(path.GetString()),
                  "Sales Record Number,User Id\n101,buyer\nSeller ID: shop\n");
        // An assertion and not an expectation, because the next line reads element 0.
        ASSERT_EQ(script->made.size(), 1u);
        const EbayApiSettings& s = script->made[0];
        EXPECT_EQ(s.applicationId, CString("app-") + c.keySet);
        EXPECT_EQ(s.developerId, CString("dev-") + c.keySet);
        EXPECT_EQ(s.certificateId, CString("cert-") + c.keySet);
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.live, c.isLive);
        EXPECT_EQ(s.token, "TOKEN-XYZ");
        EXPECT_EQ(s.siteId, 3);
        EXPECT_EQ(s.numericOption, 10);
        EXPECT_EQ(s.compatibilityLevel, "849");
        EXPECT_EQ(s.errorLanguage, "en_US");
        // The window ends at the clock's time and starts the record's 7 days earlier at the same
        // time of day: 8 March 14:15:16 back to 1 March 14:15:16.
        EXPECT_EQ(s.endTime, CTime(2024, 3, 8, 14, 15, 16).GetTime());
        EXPECT_EQ(s.startTime, CTime(2024, 3, 1, 14, 15, 16).GetTime());
        // Comparing the whole vector also checks that GetOrders was called exactly once.
        EXPECT_EQ(script->logRequests, std::vector<bool>{c.logRequests[0] == '1'});
        EXPECT_EQ(
            LogLines(),
            (Lines{"Ebay: Retrieving Ebay connection details",
                   "Ebay: Retieving orders between Friday, 01 March, 2024 and Friday, 08 March, 2024"}));
        // The token and the certificate must stay out of the log, whichever service was used.
        for (const std::string& line : LogLines()) {
            EXPECT_EQ(line.find("TOKEN-XYZ"), std::string::npos);
            EXPECT_EQ(line.find("cert-"), std::string::npos);
        }
    }
}

TEST_F(MarketplaceRetrievalTest, EbayFailuresEndTheRunButAMissingSellerLineStillImportsTheFile) {
    StoreEbayKeys("EbayLive", "live");
    struct Case {
        int getOrders, writeCsv, writeSellerId;
        bool imported;
        const char* lastLine;
    };
    // Each row fails one step of the run. Failing to get or write the orders gives an empty path,
    // while a failed seller line comes after the orders are on disk and is just logged, without
    // "Run Failed".
    const Case cases[] = {
        {12, 0, 0, false, "Ebay: There is a problem retrieving orders (12). Run Failed."},
        {0, 5, 0, false, "Ebay: Error retieving orders - error 5. Run Failed."},
        {0, 0, 9, true, "Ebay: Error setting Seller ID (9)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastLine);
        auto script = InstallEbay();
        script->getOrders = c.getOrders;
        script->writeCsv = c.writeCsv;
        script->writeSellerId = c.writeSellerId;
        m_box.ResetContent();
        CString path = Dlg().RetrieveEbayOrders(EbayRecord("0", "T", "1", "0", "0"));
        EXPECT_EQ(!path.IsEmpty(), c.imported);
        if (c.imported) {
            EXPECT_EQ(vqtest::ReadWholeFile(path.GetString()), "Sales Record Number,User Id\n101,buyer\n");
        }
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // logged.
        ASSERT_FALSE(LogLines().empty());
        EXPECT_EQ(LogLines().back(), c.lastLine);
    }
}

// Only live keys exist while the record asks for the sandbox. The run must end before a client is
// made and must not fall back to the live keys.
TEST_F(MarketplaceRetrievalTest, EbayWithoutDeveloperKeysForTheServiceAsksNothing) {
    StoreEbayKeys("EbayLive", "live");
    auto script = InstallEbay();
    EXPECT_EQ(Dlg().RetrieveEbayOrders(EbayRecord("0", "T", "1", "0", "1")), "");
    EXPECT_TRUE(script->made.empty());
    EXPECT_EQ(LogLines(), (Lines{"Ebay: Retrieving Ebay connection details",
                                 "Ebay: The developer keys of the eBay sandbox are not set. Run Failed."}));
}

TEST_F(MarketplaceRetrievalTest, EbaySignInPageIsOnTheHostOfTheSettingWithSandboxBeforeTheDomain) {
    const struct {
        const char* host; // empty: the setting is left as it is
        bool sandbox;
        const char* ruName;
        const char* session;
        const char* address;
    } cases[] = {
        {"", false, "Shop-Shop1-4-abc", "zvUBAA**c1b4",
         "https://signin.ebay.com/ws/eBayISAPI.dll?SignIn&runame=Shop-Shop1-4-abc&SessID=zvUBAA**c1b4"},
        {"", true, "Shop-Shop1-4-abc", "S1",
         "https://signin.sandbox.ebay.com/ws/eBayISAPI.dll?SignIn&runame=Shop-Shop1-4-abc&SessID=S1"},
        // A value never ends early nor adds a key of its own.
        {"", false, "R", "a+b=c&SessID=x#y%z 1",
         "https://signin.ebay.com/ws/"
         "eBayISAPI.dll?SignIn&runame=R&SessID=a%2Bb%3Dc%26SessID%3Dx%23y%25z%201"},
        // The setting, once written, stays for the rows below.
        {"signin.ebay.co.uk", true, "R", "S",
         "https://signin.sandbox.ebay.co.uk/ws/eBayISAPI.dll?SignIn&runame=R&SessID=S"},
        {"127.0.0.1:8443", true, "R", "S",
         "https://sandbox.127.0.0.1:8443/ws/eBayISAPI.dll?SignIn&runame=R&SessID=S"},
        {"127.0.0.1:8443", false, "R", "S",
         "https://127.0.0.1:8443/ws/eBayISAPI.dll?SignIn&runame=R&SessID=S"},
    };
    // For the sandbox, "sandbox." goes after a leading "signin.", so signin.ebay.co.uk becomes
    // signin.sandbox.ebay.co.uk. A host without that label gets it in front, as in
    // sandbox.127.0.0.1:8443.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        if (*c.host)
            CRegistryKey().WriteString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, "EbaySignInHost",
                                       c.host);
        // Reserved characters in the session value are percent-encoded: "&" becomes %26, "=" %3D,
        // "#" %23 and a space %20. Otherwise "a+b=c&SessID=x" would be read as two parameters. An
        // asterisk passes unchanged.
        EXPECT_EQ(EbaySignInAddress(c.sandbox, c.ruName, c.session), c.address);
    }
}

TEST_F(MarketplaceRetrievalTest, AmazonReportIsSavedWholeForTheSiteAndTypeItWasFetchedFor) {
    auto script = InstallAmazon();
    // The path is empty because the report is still being fetched; only a later call can return
    // it. The trailing arguments reach the client as settings number 4, the type name and list row
    // 3.
    EXPECT_EQ(Dlg().RetrieveAmazonSCOrders(AmazonRecord("www.amazon.fr", "3"), 4, "Amazon FR", 3), "");
    // The script's plain fields are written by the worker, so nothing below may run before it has
    // ended.
    ASSERT_TRUE(WaitForAmazonRetrievalToEnd(20s));
    EXPECT_TRUE(IsAmazonReportPending());
    EXPECT_TRUE(TakeAmazonRetrievalEnded());
    // Taking the ended flag also clears it, so one finished retrieval is announced once.
    EXPECT_FALSE(TakeAmazonRetrievalEnded());
    EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/AmazonOrdersSC.txt"),
              "order-id\tbuyer-name\n203-1\tA. Buyer\n");
    WaitingAmazonReport waiting;
    ASSERT_TRUE(FindWaitingAmazonReport(waiting));
    EXPECT_EQ(waiting.path, AmazonReportPath());
    EXPECT_EQ(waiting.site, "My Shop");
    EXPECT_EQ(waiting.typeKey, AmazonKey("Amazon FR"));
    // Nothing but the report and its owner: the temporary file was renamed.
    std::vector<std::string> files;
    // rfind with position 0 matches at the start alone, which makes this a prefix test. A leftover
    // temporary file whose name begins the same way would be caught too.
    for (const std::string& name : vqtest::ListTree(ProgramFolder()))
        if (name.rfind("AmazonOrdersSC", 0) == 0)
            files.push_back(name);
    EXPECT_EQ(files, (std::vector<std::string>{"AmazonOrdersSC.owner", "AmazonOrdersSC.txt"}));

    EXPECT_EQ(script->reportType, "_GET_FLAT_FILE_ORDERS_DATA_");
    EXPECT_EQ(script->end, CTime(2024, 3, 8, 14, 15, 16));
    // Three days, from the record, before the clock's 8 March.
    EXPECT_EQ(script->start, CTime(2024, 3, 5, 14, 15, 16));
    EXPECT_EQ(script->settings.sellerId, "SELLER1");
    EXPECT_EQ(script->settings.accessKeyId, "AKID");
    EXPECT_EQ(script->settings.secretKey, "SECRET-KEY");
    EXPECT_EQ(script->settings.settingsNumber, 4);
    EXPECT_EQ(script->settings.typeName, "Amazon FR");
    EXPECT_EQ(script->settings.listRow, 3);
    EXPECT_TRUE(script->settings.importAtOnce);
    EXPECT_EQ(LogLines(),
              (Lines{"AmazonSC: Retrieving Amazon order information...",
                     "AmazonSC: Saving order information to " + std::string(AmazonReportPath())}));
    for (const std::string& line : LogLines())
        EXPECT_EQ(line.find("SECRET-KEY"), std::string::npos);

    // The next retrieval of that type in that site imports it at once and asks the service nothing.
    m_box.ResetContent();
    EXPECT_EQ(Dlg().RetrieveAmazonSCOrders(AmazonRecord("www.amazon.fr", "3"), 4, "Amazon FR", 3),
              AmazonReportPath());
    // Still 1 after the second call: the saved report was used, and no worker was started for it.
    EXPECT_EQ(script->retrievals, 1);
    EXPECT_FALSE(IsAmazonRetrievalBusy());
    EXPECT_FALSE(IsAmazonReportPending());
    EXPECT_EQ(LogLines(), (Lines{"AmazonSC: You can now import order information (from orders file " +
                                 std::string(AmazonReportPath()) + ")"}));
}

TEST_F(MarketplaceRetrievalTest, AmazonMarketplaceTextChoosesEndpointAndMarketplace) {
    auto script = InstallAmazon();
    struct Case {
        const char* site;
        const char* host;
        const char* marketplaceId;
    };
    const Case cases[] = {
        {"www.amazon.co.uk", "mws.amazonservices.co.uk", "A1F83G8C2ARO7P"},
        {"www.amazon.de", "mws-eu.amazonservices.com", "A1PA6795UKMFR9"},
        {"www.amazon.it", "mws-eu.amazonservices.com", "APJ6JRA9NG5V4"},
        {"www.amazon.es", "mws-eu.amazonservices.com", "A1RKKUPIHCS9HS"},
        {"www.amazon.fr", "mws-eu.amazonservices.com", "A13V1IB3VIYZZH"},
        {"www.amazon.ca", "mws.amazonservices.ca", "A2EUQ1WTGCTBG2"},
        {"www.amazon.com", "mws.amazonservices.com", "ATVPDKIKX0DER"},
        // Not one of the seven: the first row.
        {"www.amazon.nl", "mws.amazonservices.co.uk", "A1F83G8C2ARO7P"},
        {"", "mws.amazonservices.co.uk", "A1F83G8C2ARO7P"},
    };
    // Without report data no file is saved. A ready report would wait after the first case, and
    // the following calls would return it or refuse to run without reaching the client.
    script->code = CAmazonReportsClient::kNoReportData;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        Dlg().RetrieveAmazonSCOrders(AmazonRecord(c.site), 4, "Amazon", 3);
        ASSERT_TRUE(WaitForAmazonRetrievalToEnd(20s));
        EXPECT_EQ(script->settings.host, c.host);
        // The German, Italian, Spanish and French sites share one host, so the marketplace id is
        // what tells them apart.
        EXPECT_EQ(script->settings.marketplaceIds, std::vector<CString>{c.marketplaceId});
        EXPECT_TRUE(script->settings.requestFlag);
    }
    // One client for the process, given each retrieval's settings.
    EXPECT_EQ(script->madeClients, 1);

    // A host setting replaces the service's own.
    CRegistryKey().WriteString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, "AmazonHostEurope",
                               "127.0.0.1");
    // The Italian site uses the European host, so it is one of those this setting changes.
    Dlg().RetrieveAmazonSCOrders(AmazonRecord("www.amazon.it"), 4, "Amazon", 3);
    ASSERT_TRUE(WaitForAmazonRetrievalToEnd(20s));
    EXPECT_EQ(script->settings.host, "127.0.0.1");
}

TEST_F(MarketplaceRetrievalTest, AmazonErrorCodesFailTheRunAndLeaveNoReportAwaited) {
    auto script = InstallAmazon();
    struct Case {
        int code;
        const char* line;
    };
    // Codes 45 to 51 each have a message of their own. 52, just past them, and the negative -3
    // fall through to the general message, which carries the number.
    const Case cases[] = {
        {45, "AmazonSC: Network error acquired. Please, check your network connection. Run Failed."},
        {46, "AmazonSC: Amazon logon error. Run Failed."},
        {47, "AmazonSC: The request is throttled. Please, wait a few minutes and try again. Run Failed."},
        {48, "AmazonSC: Operation was aborted. Run Failed."},
        {49, "AmazonSC: No orders available. Please try later. Run Failed."},
        {50, "AmazonSC: Date range exceeded. Report can be requested only upto 30 days. Run Failed."},
        {51, "AmazonSC: The list of order reports was not read to its end. Run Failed."},
        {52, "AmazonSC: Unknown error received 52. Run Failed."},
        {-3, "AmazonSC: Unknown error received -3. Run Failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        script->code = c.code;
        m_box.ResetContent();
        EXPECT_EQ(Dlg().RetrieveAmazonSCOrders(AmazonRecord("www.amazon.co.uk"), 4, "Amazon", 3), "");
        ASSERT_TRUE(WaitForAmazonRetrievalToEnd(20s));
        EXPECT_EQ(LogLines(), (Lines{"AmazonSC: Retrieving Amazon order information...", c.line}));
        EXPECT_FALSE(IsAmazonReportPending());
        // A failed run must leave no file, or the next call would treat it as a waiting report.
        EXPECT_FALSE(ReportExists());
        // The ended flag is raised for failed runs as well, and taking it here clears it for the
        // next case.
        EXPECT_TRUE(TakeAmazonRetrievalEnded());
    }
}

TEST_F(MarketplaceRetrievalTest, AmazonRetrievalRunsOnceAtATimeAndTheStopEndsIt) {
    auto script = InstallAmazon();
    // Holds the worker inside RetrieveReport, so the busy and pending checks below don't race with
    // a retrieval that finishes quickly.
    script->waitForStop = true;
    EXPECT_EQ(Dlg().RetrieveAmazonSCOrders(AmazonRecord("www.amazon.co.uk"), 4, "Amazon", 3), "");
    EXPECT_TRUE(IsAmazonRetrievalBusy());
    // Pending already covers a report that is still being fetched, before any file exists.
    EXPECT_TRUE(IsAmazonReportPending());

    // Another site asking meanwhile starts nothing.
    CImportOrdersDlg other(false, nullptr, "Other Shop", false, false, ProgramFolder().c_str());
    // The running retrieval is shared by all controllers in the process, so a second one with its
    // own site and type is turned away too.
    EXPECT_EQ(other.RetrieveAmazonSCOrders(AmazonRecord("www.amazon.de"), 5, "Amazon DE", 4), "");

    StopAmazonRetrieval();
    // Checked before the wait: the stop withdraws the pending report at once, even if the worker
    // is still finishing.
    EXPECT_FALSE(IsAmazonReportPending());
    ASSERT_TRUE(WaitForAmazonRetrievalToEnd(20s));
    EXPECT_EQ(script->retrievals, 1);
    EXPECT_FALSE(ReportExists());
    // The abort line also shows that the stop reached the client. Had the 20 second limit run out,
    // the network error line would stand here.
    EXPECT_EQ(LogLines(),
              (Lines{"AmazonSC: Retrieving Amazon order information...",
                     "AmazonSC: Orders are already being retrieved. Please wait for this to complete",
                     "AmazonSC: Operation was aborted. Run Failed."}));

    // The stop does not carry over to the next retrieval.
    script->waitForStop = false;
    script->code = CAmazonReportsClient::kReportReady;
    Dlg().RetrieveAmazonSCOrders(AmazonRecord("www.amazon.co.uk"), 4, "Amazon", 3);
    ASSERT_TRUE(WaitForAmazonRetrievalToEnd(20s));
    EXPECT_TRUE(ReportExists());
    // Here pending means a saved report waiting to be imported, unlike the check during the fetch
    // above.
    EXPECT_TRUE(IsAmazonReportPending());
}

TEST_F(MarketplaceRetrievalTest, AWaitingReportGoesOnlyIntoTheSiteAndTypeItWasFetchedFor) {
    auto script = InstallAmazon();
    struct Case {
        const char* site;
        const char* typeKey;
    };
    // The same type name in another site, and another type in the same site.
    const Case cases[] = {
        {"Other Shop", "Amazon [Amazon Seller Central]"},
        {"My Shop", "Amazon DE [Amazon Seller Central]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        LeaveReport(c.site, c.typeKey, "order-id\n9\n");
        m_box.ResetContent();
        EXPECT_EQ(Dlg().RetrieveAmazonSCOrders(AmazonRecord("www.amazon.co.uk"), 4, "Amazon", 3), "");
        EXPECT_EQ(LogLines(), (Lines{"AmazonSC: The order information in " + std::string(AmazonReportPath()) +
                                     " was retrieved for " + c.typeKey + " in site " + c.site +
                                     " and waits to be imported there. Run Failed."}));
        // The refused call must leave the report and its owner as they were, so the right site and
        // type can still import it.
        EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/AmazonOrdersSC.txt"), "order-id\n9\n");
        WaitingAmazonReport waiting;
        ASSERT_TRUE(FindWaitingAmazonReport(waiting));
        EXPECT_EQ(waiting.site, c.site);
        EXPECT_EQ(waiting.typeKey, c.typeKey);
    }
    // Zero over both rows: while a report waits for someone else, no new one is fetched that could
    // overwrite it.
    EXPECT_EQ(script->retrievals, 0);
    EXPECT_FALSE(IsAmazonRetrievalBusy());
}

TEST_F(MarketplaceRetrievalTest, AReportOfUnknownSiteIsKeptAsideAndANewOneFetched) {
    auto script = InstallAmazon();
    // The empty site leaves the report without an owner file.
    LeaveReport("", "", "order-id\nold\n");
    EXPECT_EQ(Dlg().RetrieveAmazonSCOrders(AmazonRecord("www.amazon.co.uk"), 4, "Amazon", 3), "");
    ASSERT_TRUE(WaitForAmazonRetrievalToEnd(20s));
    // The name is built from the clock's date and time, 2024-03-08 14:15:16.
    std::string kept = ProgramFolder() + "/AmazonOrdersSC-20240308-141516.txt";
    EXPECT_EQ(vqtest::ReadWholeFile(kept), "order-id\nold\n");
    EXPECT_EQ(script->retrievals, 1);
    WaitingAmazonReport waiting;
    ASSERT_TRUE(FindWaitingAmazonReport(waiting));
    EXPECT_EQ(waiting.site, "My Shop");
    // The new report gets the asking site and type as its owner, so it doesn't end up unknown like
    // the old one.
    EXPECT_EQ(waiting.typeKey, AmazonKey("Amazon"));
    // At least two, because both are indexed below and the worker may add lines of its own. Their
    // order shows that the old report was moved away before the fetch began.
    ASSERT_GE(LogLines().size(), 2u);
    EXPECT_EQ(LogLines()[0], "AmazonSC: An orders report of an unknown site was kept as " + kept);
    EXPECT_EQ(LogLines()[1], "AmazonSC: Retrieving Amazon order information...");
}

TEST_F(MarketplaceRetrievalTest, NoReportWaitingIsFoundWhenNoneWasWritten) {
    WaitingAmazonReport waiting;
    EXPECT_FALSE(FindWaitingAmazonReport(waiting));
    // An owner left behind by an imported report does not make a report.
    vqtest::WriteWholeFile(ProgramFolder() + "/AmazonOrdersSC.owner",
                           "My Shop\nAmazon [Amazon Seller Central]\n");
    // The owner text is well formed, so the refusal comes from the absent report and not from a
    // bad owner file.
    EXPECT_FALSE(FindWaitingAmazonReport(waiting));
}

} // namespace
