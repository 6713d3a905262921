// Importing programs that die or run side by side: every order reaches the site whole or not at
// all, and two programs never give out one id twice.
#include "Main/import/OrderImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "support/ChildProcess.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Handed to posix_spawn unchanged, so a child program runs with the same environment as the test.
extern char** environ;

namespace {

// The writer and the checks share this. It must stay above 2: the stop inside the lines comes
// after the second one, and only a third line still to come makes the order a partial one.
constexpr int kLinesPerOrder = 3;

// Fills the inherited slot arrays with made-up values and calls the inherited write steps itself,
// so an order is written without reading a file.
class CWritingImport : public COrderImport {
public:
    CWritingImport()
        : COrderImport(false, CString(), 0, 0, false, false, 0.0, 4, false, nullptr, nullptr, false, false,
                       false, CString(), "My Shop", false, nullptr) {}
    bool Import(long&) override { return true; }

    // Where a test may stop the program: after the order's n-th step.
    enum Step { kBegun, kCustomersWritten, kOrderWritten, kSomeLinesWritten, kFinalWritten, kSteps };

    // Writes one order the way a file importer does; calls stop after each step.
    template <class Stop> bool WriteOne(const CString& salesNum, Stop&& stop) {
        if (!BeginOrder())
            return false;
        stop(kBegun);
        // Indexed by customer type and read back below as 0 for the invoice and 1 for the delivery
        // customer, so the two type constants must keep those values.
        long customers[2] = {-1, -1};
        for (long type : {kCustomerInvoice, kCustomerDelivery}) {
            // The slots outlive a row: without emptying them, values of the previous customer
            // would go into this one.
            for (int i = 0; i < kCustomerSlots; ++i)
                m_arrCustomer[i].Empty();
            m_arrCustomer[kCustName] = "Buyer of " + salesNum;
            m_arrCustomer[kCustAddress1] = "1 High St";
            customers[type] = WriteCustomer(type);
        }
        stop(kCustomersWritten);
        for (int i = 0; i < kOrderSlots; ++i)
            m_arrOrder[i].Empty();
        m_arrOrder[kOrderSalesNum] = salesNum;
        m_arrOrder[kOrderPaymentStatus] = "10";
        m_arrOrder[kOrderShippedStatus] = "0";
        m_arrOrder[kOrderInvoiceSeq].Format("%ld", customers[0]);
        m_arrOrder[kOrderDeliverySeq].Format("%ld", customers[1]);
        bool ignored = false;
        const long orderSeq = WriteOrder(ignored);
        // Both cases drop the two customer rows just written, but the results differ: an order
        // already present counts as done and the run goes on, while -1 is a failure that ends the
        // child.
        if (orderSeq == -1 || ignored) {
            // Present already: its customers go again.
            EndOrder(false);
            return orderSeq != -1;
        }
        stop(kOrderWritten);
        m_arrCustomValues[0].Format("%ld", orderSeq);
        m_arrCustomValues[1] = salesNum;
        WriteCustomValues();
        for (int line = 0; line < kLinesPerOrder; ++line) {
            for (int i = 0; i < kLineSlots; ++i)
                m_arrOrderLine[i].Empty();
            m_arrOrderLine[kLineOrderSeq].Format("%ld", orderSeq);
            m_arrOrderLine[kLineSKU].Format("SKU%d", line);
            m_arrOrderLine[kLineQty] = "2";
            WriteOrderLine();
            // After the second of three lines, so the order and some of its lines are written
            // while one line and the final total are not.
            if (line == 1)
                stop(kSomeLinesWritten);
        }
        // The second write passes the id from the first, so the total goes to the same order.
        // Three lines of 2 make 6, the figure BrokenOrders asks for.
        m_arrOrder[kOrderTotalItems].Format("%d", 2 * kLinesPerOrder);
        WriteOrder(ignored, orderSeq);
        stop(kFinalWritten);
        // Everything since BeginOrder becomes lasting only here, so a program killed at any of the
        // steps above must leave nothing of its order.
        return EndOrder(true);
    }
};

// Prefix K and number 4 give "K-4". Equal arguments give equal numbers, which is how a second run
// meets the orders of the first.
CString SalesNum(const std::string& prefix, int number) {
    return CString((prefix + "-" + std::to_string(number)).c_str());
}

} // namespace

// args: prefix, first and last order number; optionally the order and step to stop at and the
// file that tells the test it has stopped there.
VQ_CHILD(write_orders) {
    vqtest::ChildSite site;
    const int first = std::stoi(args.at(1));
    const int last = std::stoi(args.at(2));
    // Without stop arguments both stay -1, which no order number or step equals, so the run goes
    // through to the end.
    const int stopOrder = args.size() > 4 ? std::stoi(args.at(3)) : -1;
    const int stopStep = args.size() > 4 ? std::stoi(args.at(4)) : -1;
    CWritingImport importer;
    for (int number = first; number <= last; ++number) {
        auto stop = [&](int step) {
            if (number != stopOrder || step != stopStep)
                return;
            // The temporary stream is closed at the end of this statement, before the wait. The
            // process then sits with its order still open; the loop is there because pause returns
            // after a handled signal.
            std::ofstream(args.at(5)) << "stopped";
            for (;;)
                pause();
        };
        if (!importer.WriteOne(SalesNum(args.at(0), number), stop))
            return 2;
    }
    return 0;
}

namespace {

class OrderImportProcessTest : public vqtest::SiteDatabaseTest {
protected:
    // Orders that are not whole: a line count, item count, customer or custom-value row missing.
    CString BrokenOrders() {
        // Counts an order once however many parts it lacks. It starts from TOrder, so rows left
        // without an order are for StrayRows to find.
        CString sql;
        sql.Format("select count(*) from TOrder o where "
                   "(select count(*) from TOrderLine l where l.nOrderSeq = o.nOrderSeq) <> %d "
                   "or nTotalItems <> %d "
                   "or (select count(*) from TCustomValues c where c.nOrderSeq = o.nOrderSeq) <> 1 "
                   "or (select count(*) from TCustomer c where c.nCustSeq = o.nInvoiceSeq) <> 1 "
                   "or (select count(*) from TCustomer c where c.nCustSeq = o.nDeliverySeq) <> 1",
                   kLinesPerOrder, 2 * kLinesPerOrder);
        return Value(sql);
    }
    // Rows that belong to no order.
    CString StrayRows() {
        return Value(
            "select (select count(*) from TOrderLine where nOrderSeq not in (select nOrderSeq from TOrder))"
            " + (select count(*) from TCustomValues where nOrderSeq not in (select nOrderSeq from TOrder))"
            " + (select count(*) from TCustomer where nCustSeq not in (select nInvoiceSeq from TOrder)"
            " and nCustSeq not in (select nDeliverySeq from TOrder))");
    }
    // Ids 1, 2, 2 give 3 - 2 = 1. A null is not counted as distinct, so it shows up as a
    // difference too.
    void ExpectDistinct(const char* table, const char* column) {
        CString sql;
        sql.Format("select count(*) - count(distinct %s) from %s", column, table);
        EXPECT_EQ(Value(sql), "0") << table << "." << column;
    }

    // Runs this same test program again in its child role and returns at once; the caller must
    // wait for the process. When the spawn fails the id stays -1.
    pid_t Start(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"/proc/self/exe", "--vq-child", "write_orders"};
        argv.insert(argv.end(), args.begin(), args.end());
        // These pointers lead into the strings of argv, which must not change until the spawn has
        // returned. The list has to end with a null pointer.
        std::vector<char*> cargv;
        for (auto& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, cargv.data(), environ), 0);
        return pid;
    }
    // Looks every 10 ms and gives up after a minute, so a child that ends before reaching its step
    // fails the test instead of hanging it.
    bool WaitForFile(const std::string& path) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(path)) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

TEST_F(OrderImportProcessTest, AKilledImportLeavesWholeOrdersAndASecondRunCompletesTheRest) {
    constexpr int kOrders = 6;
    constexpr int kStopOrder = 4;
    for (int step = CWritingImport::kBegun; step < CWritingImport::kSteps; ++step) {
        SCOPED_TRACE(testing::Message() << "killed after step " << step << " of order " << kStopOrder);
        // Each step starts from empty tables; otherwise the orders of the previous round would be
        // found present and the stop never reached.
        for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues"})
            Exec(CString("delete from ") + table);
        const std::string marker = Path("stopped" + std::to_string(step));
        pid_t pid = Start(
            {"K", "1", std::to_string(kOrders), std::to_string(kStopOrder), std::to_string(step), marker});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForFile(marker));
        // SIGKILL cannot be caught, so the child runs no destructor and no roll-back of its own.
        // Waiting for it ensures that it is gone before the tables are read.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        // Orders 1 to 3 were ended and stay; nothing of order 4 does, even when all its rows had
        // been written.
        EXPECT_EQ(Value("select count(*) from TOrder"), CString(std::to_string(kStopOrder - 1).c_str()));
        EXPECT_EQ(BrokenOrders(), "0");
        EXPECT_EQ(StrayRows(), "0");

        // The same range without a stop: 1 to 3 are found present and skipped, 4 to 6 are written.
        ASSERT_EQ(vqtest::RunChildren({{"write_orders", {"K", "1", std::to_string(kOrders)}}}), 0);
        EXPECT_EQ(Value("select count(*) from TOrder"), CString(std::to_string(kOrders).c_str()));
        EXPECT_EQ(BrokenOrders(), "0");
        EXPECT_EQ(StrayRows(), "0");
        ExpectDistinct("TOrder", "sSalesNum");
    }
}

TEST_F(OrderImportProcessTest, TwoProgramsImportingIntoOneSiteShareNoIdAndLoseNothing) {
    constexpr int kOrdersEach = 15;
    // Different prefixes keep the sales numbers apart, so no order is skipped as present: 30
    // orders and 90 lines must arrive, and only the ids can clash.
    ASSERT_EQ(vqtest::RunChildren({{"write_orders", {"A", "1", std::to_string(kOrdersEach)}},
                                   {"write_orders", {"B", "1", std::to_string(kOrdersEach)}}}),
              0);
    EXPECT_EQ(Value("select count(*) from TOrder"), CString(std::to_string(2 * kOrdersEach).c_str()));
    EXPECT_EQ(Value("select count(*) from TOrderLine"),
              CString(std::to_string(2 * kOrdersEach * kLinesPerOrder).c_str()));
    EXPECT_EQ(BrokenOrders(), "0");
    ExpectDistinct("TOrder", "nOrderSeq");
    ExpectDistinct("TOrderLine", "nOrderLineSeq");
    ExpectDistinct("TCustomer", "nCustSeq");
    EXPECT_EQ(Value("select min(nOrderSeq) from TOrder"), "1");
}

} // namespace
