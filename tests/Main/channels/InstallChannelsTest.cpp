/*
 * Checks the channel importers at two levels: through a whole scheduled run against a local FTP
 * server, and directly through the makers that InstallChannels registers. For a scheduled run the
 * fixture writes an orders file under the server's root, lets the import dialog fetch and import
 * it, and then looks at the captured log, the order tables, the server folder and the local
 * FtpDownloads folder. The makers, client factories and imported-id list are process-wide, so the
 * tests clear them on the way out. The direct test relies on that, because it first expects to
 * find nothing installed.
 */
#include "Main/channels/InstallChannels.h"

#include "AmazonReportFiles.h"
#include "ChannelImportFixture.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Main/channels/AmazonMPImport.h"
#include "Main/channels/AmazonSCImport.h"
#include "Main/channels/EBidImport.h"
#include "Main/channels/EbayImport.h"
#include "Main/channels/EdirectoryImport.h"
#include "Main/channels/InterspireImport.h"
#include "Main/channels/OsCommerceImport.h"
#include "Main/channels/PlayTradeImport.h"
#include "Main/channels/RomanCartImport.h"
#include "Main/channels/XCartImport.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/import/AmazonDownload.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/MarketplaceClients.h"
#include "Main/mail/EbayShippingClient.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Scheduled runs of the channel types: the file fetched from an FTP server on 127.0.0.1, imported
// by the installed importer, the orders given their steps and the file removed from the server.
class ChannelScheduledRunTest : public vqtest::ChannelImportTest {
protected:
    void SetUp() override {
        // The skip below returns from SetUp before the server is made. The test body then does not
        // run, but TearDown still does, so it has to cope with a null server.
        ChannelImportTest::SetUp();
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "pyftpdlib is not installed";
        // The id list is a global that outlives a test. It is emptied here and again in TearDown,
        // so ids from one test cannot reach the next.
        g_strImportedOrderIds.Empty();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "OrderProcessingPaid", 1);
        fs::create_directories(Path("root/in"));
        // Without this MakeOrderImporter returns null for the channel types, as the last test of
        // the file checks, so it has to come before any run.
        InstallChannels();
        InstallOrderDocumentEngine();
        // The server's root is the folder "root", so the remote path /in/orders.csv is
        // root/in/orders.csv on disk. That is the file the tests write and later look for.
        server = vqtest::StartFtpServer(Path("root"), Path("ftp.log"), "", 0);
    }
    void TearDown() override {
        server.reset();
        // An empty maker takes the type's importer away again. A type left out of this list would
        // stay installed for later tests in the same process and break the check that nothing is
        // there before installing.
        for (int type :
             {CEBidImport::kOrderType, COsCommerceImport::kOrderType, CEdirectoryImport::kOrderType,
              CEbayImport::kOrderType, CAmazonMPImport::kOrderType, CAmazonSCImport::kOrderType,
              CRomanCartImport::kOrderType, CPlayTradeImport::kOrderType, CInterspireImport::kOrderType,
              CXCartImport::kOrderType})
            SetOrderImporterMaker(type, {});
        SetEbayOrdersClientMaker({});
        SetEbayShippingClientFactory({});
        ShutDownAmazonRetrieval();
        SetAmazonReportsClientMaker({});
        g_strImportedOrderIds.Empty();
        ChannelImportTest::TearDown();
    }

    CString Record() const {
        CString scrambled;
        ScrambleTextReversed("secret", scrambled);
        CString record;
        record.Format("#[1][127.0.0.1][1][orders][%s][20][%d][/in/*.csv]", scrambled.GetString(),
                      server->Port());
        return record;
    }
    // One scheduled run of the type, its log lines without their indent.
    std::vector<std::string> RunType(int orderType) {
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, CString(ProgramFolder().c_str()));
        EXPECT_GE(dlg.AddImportType(orderType, "Remote", Record(), false), 0);
        // The key repeats the name given to AddImportType, followed by the type's name in
        // brackets. SetUnattended gets this key, and the tests reset the FailedRemoteFiles value
        // under the same one, so the two spellings must stay alike.
        const CString key = CString("Remote [") + vqtest::kOrderTypeNames[orderType] + "]";
        CStringArray memory;
        {
            // The inner block ends the log redirection before the lines are read. The list box is
            // declared ahead of the object that holds its address, so it is destroyed after it.
            vqtest::FakeSleep noWait;
            CMemoryListBox box;
            CLogFile::ScopedListBox toBox(g_Log, &box);
            CLogFile::ScopedToMemory toMemory(g_Log, memory);
            dlg.SetUnattended(MakeSiteSession("My Shop"), key, true);
            dlg.RunAutoImport();
        }
        std::vector<std::string> lines;
        for (int i = 0; i < memory.GetSize(); ++i) {
            std::string line = memory[i].GetString();
            // For a line of blanks find_first_not_of gives npos, and erase then empties the line;
            // it still counts as a line.
            line.erase(0, line.find_first_not_of(' '));
            lines.push_back(line);
        }
        return lines;
    }
    // Counts lines, not occurrences: a line with the text in it twice counts once. The match is
    // case-sensitive and may fall anywhere in the line.
    static size_t Holding(const std::vector<std::string>& lines, const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // The folder may not exist, since the tests delete it before some runs; that reads as no kept
    // files rather than as an error.
    std::vector<std::string> Kept() {
        return fs::exists(ProgramFolder() + "/FtpDownloads")
                   ? vqtest::ListTree(ProgramFolder() + "/FtpDownloads")
                   : std::vector<std::string>();
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    // Null when SetUp skipped the test. TearDown resets it before the makers go, so the server has
    // stopped by then.
    std::unique_ptr<vqtest::LoopbackServer> server;
};

// eDirectory types are kept inactive in the import-type table, so no scheduled run reaches them;
// the other two run as the FTP type does.
TEST_F(ChannelScheduledRunTest, EachTypeImportsItsFetchedFileOnceAndFailsOnAnotherLayout) {
    struct Case {
        int orderType;
        std::string good;
        long orders;
        // Passes the controller's file test, fails in the importer.
        std::string bad;
        // Refused by the controller's file test.
        std::string foreign;
    };
    const std::string eBid = vqtest::EBidFile({vqtest::EBidRow("E1"), vqtest::EBidRow("E2")});
    const std::string osCommerce = vqtest::OsCommerceFile(
        {vqtest::OsCommerceRow("1001"), vqtest::OsCommerceRow("1001", {{"ProductRef", "P2"}}),
         vqtest::OsCommerceRow("1002")});
    // Takes the last separator and what follows it off the last row but keeps the line end:
    // "a,b,c\r\n" becomes "a,b\r\n". A tab anywhere in the text makes tab the separator, otherwise
    // it is the comma. The text must end its last row with "\r\n".
    auto cutShort = [](std::string text) {
        // The last row loses its last field.
        const size_t end = text.rfind("\r\n");
        const size_t cut = text.rfind(text.find('\t') != std::string::npos ? '\t' : ',', end - 1);
        return text.erase(cut, end - cut);
    };
    // Each type's good file is the other's foreign file. osCommerce has three rows but two orders,
    // because 1001 takes two consecutive rows.
    const Case cases[] = {
        {CEBidImport::kOrderType, eBid, 2, cutShort(eBid), osCommerce},
        {COsCommerceImport::kOrderType, osCommerce, 2, cutShort(osCommerce), eBid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vqtest::kOrderTypeNames[c.orderType]);
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        // Kept files and the failed-file record outlive a run, so both are cleared to keep one
        // type's failures from affecting the next type's fetch.
        fs::remove_all(ProgramFolder() + "/FtpDownloads");
        CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FailedRemoteFiles",
                                   CString("Remote [") + vqtest::kOrderTypeNames[c.orderType] + "]", "");

        vqtest::WriteWholeFile(Path("root/in/orders.csv"), c.good);
        std::vector<std::string> lines = RunType(c.orderType);
        EXPECT_EQ(Holding(lines, "Run Failed."), 0u) << Joined(lines);
        EXPECT_EQ(Holding(lines, "is not available"), 0u);
        EXPECT_EQ(CountOf("TOrder"), std::to_string(c.orders));
        EXPECT_EQ(CountOf("TOrder", "nPaymentStatus = 10"), std::to_string(c.orders));
        EXPECT_EQ(Holding(lines, "Marking orders as paid"), 1u);
        EXPECT_EQ(Holding(lines, "File /in/orders.csv has successfully been removed"), 1u);
        EXPECT_FALSE(fs::exists(Path("root/in/orders.csv")));
        // Taken from the first run instead of being written out as a number; the second run must
        // leave it unchanged.
        const std::string lineCount = CountOf("TOrderLine");

        // The same file again: nothing imported twice.
        vqtest::WriteWholeFile(Path("root/in/orders.csv"), c.good);
        lines = RunType(c.orderType);
        EXPECT_EQ(Holding(lines, "Run Failed."), 0u);
        EXPECT_EQ(CountOf("TOrder"), std::to_string(c.orders));
        EXPECT_EQ(CountOf("TOrderLine"), lineCount);
        // One summary line for the run, although two orders were skipped.
        EXPECT_EQ(Holding(lines, "orders were already in the database and were skipped"), 1u);

        // A file the importer cannot read whole, and one of another channel: the run fails, the
        // file stays on the server and is kept here under its failed name.
        for (const std::string* file : {&c.bad, &c.foreign}) {
            // The loop goes over pointers so that the address tells which of the two texts is
            // being tried.
            SCOPED_TRACE(file == &c.bad ? "cut short" : "another channel's");
            // Emptied for each bad file, so that exactly one kept file means this run kept it.
            fs::remove_all(ProgramFolder() + "/FtpDownloads");
            vqtest::WriteWholeFile(Path("root/in/orders.csv"), *file);
            lines = RunType(c.orderType);
            EXPECT_EQ(Holding(lines, "Run Failed."), 1u);
            EXPECT_EQ(Holding(lines, "is kept as"), 1u);
            const std::vector<std::string> kept = Kept();
            // Stops the test here on a wrong count, because kept[0] is read next.
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_NE(kept[0].find("_Failed_"), std::string::npos) << kept[0];
            EXPECT_TRUE(fs::exists(Path("root/in/orders.csv")));
            if (file == &c.foreign) {
                EXPECT_EQ(Holding(lines, std::string("The file does not appear to be a ") +
                                             vqtest::kOrderTypeNames[c.orderType] + " file"),
                          1u);
            }
            // A changed file is fetched again; clear the failed record so the next case fetches.
            CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FailedRemoteFiles",
                                       CString("Remote [") + vqtest::kOrderTypeNames[c.orderType] + "]", "");
        }
        // The tables were not cleared between the good and the failing runs, so an unchanged count
        // shows that neither bad file stored an order, not even the complete rows ahead of the
        // cut.
        EXPECT_EQ(CountOf("TOrder"), std::to_string(c.orders));
        fs::remove(Path("root/in/orders.csv"));
    }
}

// The channels whose exports carry their own names: each scheduled run fetches the file, stores its
// orders and removes it from the server; the same file again adds nothing.
TEST_F(ChannelScheduledRunTest, PlayTradeInterspireAndXCartFilesImportOnceThroughAScheduledRun) {
    // The orders field is the comma-joined list of sales numbers that StoredOrders returns.
    // X-Cart's three rows make two orders, as 17 has two products.
    const struct {
        int orderType;
        std::string file;
        std::string orders;
    } cases[] = {
        {CPlayTradeImport::kOrderType,
         vqtest::PlayTradeFile({vqtest::PlayTradeRow("P1"), vqtest::PlayTradeRow("P2")}), "P1,P2"},
        {CInterspireImport::kOrderType,
         vqtest::InterspireFile({vqtest::InterspireRow("101"), vqtest::InterspireRow("102")}), "101,102"},
        {CXCartImport::kOrderType,
         vqtest::XCartFile(
             {vqtest::XCartRow("17"), vqtest::XCartRow("17", {{"productid", "P2"}}), vqtest::XCartRow("18")}),
         "17,18"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vqtest::kOrderTypeNames[c.orderType]);
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        vqtest::WriteWholeFile(Path("root/in/orders.csv"), c.file);
        std::vector<std::string> lines = RunType(c.orderType);
        EXPECT_EQ(Holding(lines, "Run Failed."), 0u) << Joined(lines);
        EXPECT_EQ(Holding(lines, "is not available"), 0u);
        EXPECT_EQ(StoredOrders(), c.orders);
        // A fixed number works here because every case holds two orders.
        EXPECT_EQ(CountOf("TOrder", "nPaymentStatus = 10"), "2");
        EXPECT_EQ(Holding(lines, "File /in/orders.csv has successfully been removed"), 1u);
        EXPECT_FALSE(fs::exists(Path("root/in/orders.csv")));
        EXPECT_TRUE(Kept().empty());
        const std::string lineCount = CountOf("TOrderLine");

        vqtest::WriteWholeFile(Path("root/in/orders.csv"), c.file);
        lines = RunType(c.orderType);
        EXPECT_EQ(Holding(lines, "Run Failed."), 0u) << Joined(lines);
        EXPECT_EQ(StoredOrders(), c.orders);
        EXPECT_EQ(CountOf("TOrderLine"), lineCount);
        EXPECT_EQ(Holding(lines, "orders were already in the database and were skipped"), 1u);
        // Removing a file that is already gone is no error, so this holds whether or not the
        // second run deleted it.
        fs::remove(Path("root/in/orders.csv"));
    }
}

// Kept apart from the scheduled fixture, which installs the makers in SetUp and needs an FTP
// server; this test has to start with nothing installed.
class InstallChannelsTest : public vqtest::ChannelImportTest {};

// Every channel type gets its own importer from the controller's maker once installed.
TEST_F(InstallChannelsTest, InstalledMakersBuildEachChannelsImporter) {
    struct Case {
        int orderType;
        std::string file;
        const char* salesNum;
    };
    const Case cases[] = {
        {CEBidImport::kOrderType, vqtest::EBidFile({vqtest::EBidRow("E1")}), "E1"},
        {COsCommerceImport::kOrderType, vqtest::OsCommerceFile({vqtest::OsCommerceRow("1001")}), "1001"},
        {CEdirectoryImport::kOrderType, vqtest::OsCommerceFile({vqtest::OsCommerceRow("2001")}, 35), "2001"},
        // The downloaded-orders file cut after its first order.
        {CEbayImport::kOrderType,
         [] {
             // Cuts just before the quoted 1042, which leaves order 1041 as the one order the
             // count below expects.
             const std::string text =
                 vqtest::ReadWholeFile(std::string(VQ_FIXTURES_FOLDER) + "/ebay/EbayOrders-fetched.csv");
             return text.substr(0, text.find("\"1042\""));
         }(),
         "1041"},
        {CAmazonMPImport::kOrderType, vqtest::AmazonMPFile({vqtest::AmazonMPRow("M1", "I1")}), "M1"},
        {CAmazonSCImport::kOrderType, vqtest::AmazonSCFile({vqtest::AmazonSCRow("S1", "I1")}), "S1"},
        {CPlayTradeImport::kOrderType, vqtest::PlayTradeFile({vqtest::PlayTradeRow("P1")}), "P1"},
        {CInterspireImport::kOrderType, vqtest::InterspireFile({vqtest::InterspireRow("101")}), "101"},
        {CXCartImport::kOrderType, vqtest::XCartFile({vqtest::XCartRow("18")}), "18"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeOrderImporter(c.orderType, OrderImporterValues()), nullptr)
            << "nothing before installing";
    EXPECT_FALSE(IsAmazonReportsClientInstalled());
    InstallChannels();
    // Seller Central retrievals get the MWS Reports client.
    EXPECT_TRUE(IsAmazonReportsClientInstalled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderType);
        OrderImporterValues values;
        values.fileName = WriteFile("in.csv", c.file).c_str();
        values.site = "My Shop";
        std::unique_ptr<COrderImport> importer = MakeOrderImporter(c.orderType, values);
        // A missing maker ends the test here, before the null pointer is used.
        ASSERT_NE(importer, nullptr);
        long count = 0;
        EXPECT_TRUE(importer->Import(count));
        EXPECT_EQ(count, 1);
        // The stored sales source shows which importer ran, so a maker registered under the wrong
        // type is caught. Orders pile up over the cases, which is why each case has its own sales
        // number.
        EXPECT_EQ(OrderRow(c.salesNum, "sSalesSource"), vqtest::kOrderTypeNames[c.orderType]);
    }
    for (const Case& c : cases)
        SetOrderImporterMaker(c.orderType, {});
    // RomanCart has no case above but is installed with the others, so the loop does not reach it.
    SetOrderImporterMaker(CRomanCartImport::kOrderType, {});
    SetEbayOrdersClientMaker({});
    SetEbayShippingClientFactory({});
    SetAmazonReportsClientMaker({});
}

} // namespace
