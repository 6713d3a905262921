/*
 * Checks the sales record file that CEbayTradingApi writes from fetched orders, from the
 * formatting of single values up to whole files compared with golden copies. CFetchedOrders fills
 * the order list from fixture replies or hand-built records, so no network is involved.
 * WriteOrdersCsv replaces the file and WriteSellerIdLine then adds to it, so they have to run in
 * that order on the same path. The fixture fixes the time zone, loads the global shipping services
 * list and captures the log, and undoes this after each test.
 */
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Main/channels/EbayTradingApi.h"
#include "support/Sandbox.h"

#include <csignal>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

std::string EbayFileFixture(const std::string& name) {
    return vqtest::ReadWholeFile(std::string(VQ_FIXTURES_FOLDER) + "/ebay/" + name);
}

// A client holding orders as GetOrders leaves them.
class CFetchedOrders : public CEbayTradingApi {
public:
    // Appends to m_orders, so several replies can be added as if they were pages of one fetch.
    void AddReply(std::string reply) {
        for (std::string order; !(order = ReadElement(reply, "Order")).empty();)
            m_orders.push_back(ParseOrderElement(order));
    }
    void Add(const EbayOrderRecord& order) { m_orders.push_back(order); }
};

class EbayOrdersFileTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Dates must not depend on the zone of the machine running the test; tzset makes the C
        // library take up the new TZ.
        env->Set("TZ", "UTC");
        tzset();
        g_EbayShippingServices.Set({{"Royal Mail 1st Class", "UK_RoyalMailFirstClassStandard"},
                                    {"Courier 24 & Signed", "UK_OtherCourier24"},
                                    {"Hermes Parcelshop", "Hermes"}},
                                   3);
        listBox.emplace(g_Log, &list);
        toMemory.emplace(g_Log, lines);
    }
    void TearDown() override {
        // The log captures are ended while the list and the lines they were given still exist.
        toMemory.reset();
        listBox.reset();
        g_EbayShippingServices.Clear();
        // The environment has to be put back before tzset, which would otherwise read UTC again
        // and leave it to later tests.
        env.reset();
        tzset();
        SandboxTest::TearDown();
    }
    std::string Golden(const std::string& name) const { return EbayFileFixture(name); }

    std::optional<vqtest::ScopedEnv> env{std::in_place};
    CMemoryListBox list;
    // Declared after list, and toMemory after lines, so that if TearDown is skipped the captures
    // are still destroyed before the objects they were given.
    std::optional<CLogFile::ScopedListBox> listBox;
    CStringArray lines;
    std::optional<CLogFile::ScopedToMemory> toMemory;
};

TEST_F(EbayOrdersFileTest, FormattingOperations) {
    // The pound text is split in two because a hex escape would swallow the digit 3 that follows
    // it. Two decimals are written even for JPY, a minus sign comes after the symbol, and the
    // lower-case gbp is not recognised as GBP but printed as it stands.
    const std::tuple<double, const char*, const char*> money[] = {
        {3, "GBP",
         "\xC2\xA3"
         "3.00"},
        {12.5, "AUD", "AU $12.50"},
        {0.99, "EUR", "EUR 0.99"},
        {1200, "JPY", "JPY1200.00"},
        {-1.5, "USD", "$-1.50"},
        {4.5, "CAD", "C $4.50"},
        {20, "", "20.00"},
        {0.005, "gbp", "gbp0.01"},
        {0.004, "", "0.00"},
    };
    for (const auto& [amount, currency, text] : money)
        EXPECT_EQ(CEbayTradingApi::FormatMoney(amount, currency), text) << amount << " " << currency;

    // Time 0 means no date and gives an empty text, so the earliest day tested is 86400, 2 January
    // 1970. 1362527999 is the last second of 5 March 2013 and must not slip into the next day.
    const std::pair<std::time_t, const char*> dates[] = {{0, ""},
                                                         {1362441600, "05-Mar-13"},
                                                         {1362527999, "05-Mar-13"},
                                                         {1356998400, "01-Jan-13"},
                                                         {1703980800, "31-Dec-23"},
                                                         {86400, "02-Jan-70"}};
    for (const auto& [time, text] : dates)
        EXPECT_EQ(CEbayTradingApi::FormatCsvDate(time), text) << time;

    // Inner double quotes become single ones and a comma becomes a space, hence the two spaces
    // before then. The flag marks the last field of a row, which gets no comma after it.
    EXPECT_EQ(CEbayTradingApi::QuoteCsvField("say \"hi\", then go", false), "\"say 'hi'  then go\",");
    EXPECT_EQ(CEbayTradingApi::QuoteCsvField("", true), "\"\"");
    EXPECT_EQ(CEbayTradingApi::FormatInteger(-42), "-42");
}

TEST_F(EbayOrdersFileTest, FetchedOrdersAreWrittenAsTheSalesRecordFile) {
    CFetchedOrders api;
    api.AddReply(EbayFileFixture("GetOrders-page1-more.xml"));
    api.AddReply(EbayFileFixture("GetOrders-page2-absent.xml"));
    const std::string path = Path("EbayOrders.csv");
    // Old content shows that the file is replaced and not appended to.
    vqtest::WriteWholeFile(path, "an older file");
    ASSERT_EQ(api.WriteOrdersCsv(path), 0);
    ASSERT_EQ(api.WriteSellerIdLine(path), 0);
    EXPECT_EQ(vqtest::ReadWholeFile(path), Golden("EbayOrders-fetched.csv"));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_EQ(lines.GetSize(), 1);
    EXPECT_EQ(lines[0], "Ebay: Adding Ebay Seller (teashop_uk)");
}

TEST_F(EbayOrdersFileTest, EdgeCasesOfTheRows) {
    CFetchedOrders api;
    // No order: the header and an empty line, no seller.
    ASSERT_EQ(api.WriteOrdersCsv(Path("none.csv")), 0);
    ASSERT_EQ(api.WriteSellerIdLine(Path("none.csv")), 0);
    // The header is taken from the golden file up to its first line break, so the column names are
    // kept in one place.
    const std::string header =
        Golden("EbayOrders-fetched.csv").substr(0, Golden("EbayOrders-fetched.csv").find("\r\n"));
    EXPECT_EQ(vqtest::ReadWholeFile(Path("none.csv")), header + "\r\n\r\n");

    EbayOrderRecord order;
    order.OrderID = "5550001";
    // The comma here and the quotes in the name below are characters that QuoteCsvField replaces.
    order.BuyerUserID = "buyer,one";
    order.Subtotal = 7;
    order.Total = 7;
    order.ShippingService = "UK_Unknown";
    order.ShippingAddress.Name = "A \"B\"";
    EbayTransactionRecord line;
    line.OrderLineItemID = "1234";
    line.OrderID = "5550001";
    line.QuantityPurchased = 2;
    line.TransactionPrice = 3.5;
    line.Title = "T";
    order.Transactions = {line};
    // An order with no line writes no row.
    EbayOrderRecord empty = order;
    empty.Transactions.clear();
    // This is the one order that names a seller, although it has no rows of its own.
    empty.SellerUserID = "first seller";
    api.Add(empty);
    api.Add(order);
    EbayOrderRecord other = order;
    other.OrderID = "5550002";
    // The line keeps its own copy of the order's ID, so both must be changed.
    other.Transactions[0].OrderID = "5550002";
    other.CurrencyID = "XYZ";
    api.Add(other);
    ASSERT_EQ(api.WriteOrdersCsv(Path("edge.csv")), 0);
    ASSERT_EQ(api.WriteSellerIdLine(Path("edge.csv")), 0);
    EXPECT_EQ(vqtest::ReadWholeFile(Path("edge.csv")), Golden("EbayOrders-edge.csv"));
}

TEST_F(EbayOrdersFileTest, AFileThatCannotBeWrittenGives51AndLeavesTheOldOne) {
    CFetchedOrders api;
    api.AddReply(EbayFileFixture("GetOrders-page1-more.xml"));
    EXPECT_EQ(api.WriteOrdersCsv(Path("missing/EbayOrders.csv")), 51);
    EXPECT_EQ(api.WriteSellerIdLine(Path("missing/EbayOrders.csv")), 51);
    EXPECT_EQ(lines[0],
              ("Ebay: Error opening " + Path("missing/EbayOrders.csv") + " to save order details").c_str());
    EXPECT_EQ(lines[1], ("Ebay: Error opening " + Path("missing/EbayOrders.csv") + " for Seller ID").c_str());

    // A disk that fills up part-way: the file size limit makes every write past 300 bytes fail.
    const std::string path = Path("EbayOrders.csv");
    vqtest::WriteWholeFile(path, "the last good file");
    // Going past the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with an error that the writer can report.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    // Lowering just the soft limit allows it to be raised again afterwards.
    limit.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &limit);
    const int result = api.WriteOrdersCsv(path);
    // The limit holds for the whole process, test output included, so it is lifted before anything
    // is checked.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_EQ(result, 51);
    EXPECT_EQ(vqtest::ReadWholeFile(path), "the last good file");
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

} // namespace
