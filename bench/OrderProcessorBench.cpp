// What the order processor's rules run costs per order as the site grows: a site of N live orders,
// each with a line and its two customers, and one mapping that colours every order, run through
// COrderRulesRun as "VQ_OrderProcessor -B" runs it. Prints seconds and seconds per order for each
// size; the exit status says whether the largest size stayed within 1.5 times the smallest's time
// per order.
// Usage: bench_order_processor [orders ...]   (default 1000 10000)
#include "BenchSupport.h"

#include "Common/Settings/LogFile.h"
#include "OrderProcessor/DeliveryChecker.h"
#include "OrderProcessor/OrderRulesRun.h"
#include "OrderProcessor/RuleCatalogue.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kTargetRatio = 1.5;

// The mapping checks no delivery: the courier is never asked.
class NoCourier : public CDeliveryChecker {
public:
    DeliveryOutcome CheckDelivery(CDBAccess&, COrderNoteWriter&, long, const CString&, bool, bool) override {
        return DeliveryOutcome::NotDelivered;
    }
};

void AddOrders(CDBAccess& db, long count) {
    CDatabase& database = db.GetDatabase();
    database.BeginTrans();
    for (long seq = 1; seq <= count; ++seq) {
        const long long key = seq;
        db.ExecuteBound("INSERT INTO TCustomer (nCustSeq, sName, sPostCode) VALUES (?, ?, 'AB1 2CD')",
                        {key * 2 - 1, std::string("Invoice ") + std::to_string(seq)});
        db.ExecuteBound("INSERT INTO TCustomer (nCustSeq, sName, sPostCode) VALUES (?, ?, 'AB1 2CD')",
                        {key * 2, std::string("Delivery ") + std::to_string(seq)});
        db.ExecuteBound("INSERT INTO TOrder (nOrderSeq, sOrderID, sOrderDate, nState, nColourSeq, "
                        "nInvoiceSeq, nDeliverySeq) VALUES (?, ?, '2026/03/01 09:00', 0, 0, ?, ?)",
                        {key, std::string("B-") + std::to_string(seq), key * 2 - 1, key * 2});
        db.ExecuteBound("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, nQty) VALUES (?, ?, 1)",
                        {key, key});
    }
    database.CommitTrans();
}

// Seconds of one rules run over a new site of count orders; negative when the run failed.
double RunOverSite(const std::string& base, long count) {
    const std::string name = "Bench " + std::to_string(count);
    CSiteSession site = MakeSite(base, name.c_str());
    CSiteSession::ScopedCurrent current(site);
    {
        CDBAccess db(site, true);
        db.Execute("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (3, 65535, 'Yellow')");
        AddOrders(db, count);
    }
    CRuleCatalogue catalogue;
    catalogue.Load();
    MappingRecord colour;
    colour.Name = "Colour the new orders";
    colour.TestType = 0;
    colour.TestValue = "0";
    colour.DeliveredAction = 0;
    colour.DeliveredValue = "65535";
    NoCourier courier;
    COrderRulesRun run(site, {colour}, catalogue, courier, OrderRunOptions{});
    const auto start = std::chrono::steady_clock::now();
    const long result = run.Run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CDBAccess check(site, true);
    const long coloured = check.QueryLong("SELECT COUNT(*) FROM TOrder WHERE nColourSeq = 65535");
    return result == COrderRulesRun::kRunComplete && coloured == count ? seconds : -1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atol(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000};
    for (long size : sizes)
        if (size < 1) {
            std::fprintf(stderr, "usage: %s [orders ...]\n", argv[0]);
            return 2;
        }
    const std::string base = MakeBenchFolder();
    if (base.empty())
        return 2;
    std::filesystem::create_directories(base + "/program");
    WriteFileText((base + "/program/VQ_OrderStatus.ini").c_str(),
                  "[Rule1]\r\nID=1\r\nName=Colour is \r\nSQL=[TOrder].[nColourSeq] = %s\r\nType=1\r\n"
                  "[Action1]\r\nID=1\r\nName=Set colour to \r\nSQL=[nColourSeq] = %s\r\nType=1\r\n");

    std::printf("%u cores\n%10s %12s %16s\n", std::thread::hardware_concurrency(), "orders", "seconds",
                "s per order");
    std::vector<double> perOrder;
    for (long size : sizes) {
        const double seconds = RunOverSite(base, size);
        if (seconds < 0) {
            std::fprintf(stderr, "the run over %ld orders did not colour every order\n", size);
            std::error_code ignored;
            std::filesystem::remove_all(base, ignored);
            return 1;
        }
        perOrder.push_back(seconds / size);
        std::printf("%10ld %12.3f %16.6f\n", size, seconds, seconds / size);
    }
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    const double ratio = perOrder.back() / perOrder.front();
    std::printf("per order at %ld against %ld: %.2f (target within %.1f)\n", sizes.back(), sizes.front(), ratio,
                kTargetRatio);
    return ratio <= kTargetRatio ? 0 : 1;
}
