// How long the marketplace clients take to read a large reply: an eBay GetOrders reply of that many
// small orders (300,000 make 45 MB, within the clients' 64 MB) and an MWS report list of that many
// reports, each read as the clients read them.
// The aim is under 10 seconds for 300,000 of each; the exit status says whether it was met.
// Usage: bench_reply_read [orders]
#include "BenchSupport.h"

#include "Main/channels/AmazonMWSReportsClient.h"
#include "Main/channels/EbayTradingApi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr double kTargetSeconds = 10.0;

std::string GetOrdersReply(long orders) {
    std::string reply =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope><soapenv:Body>"
        "<GetOrdersResponse><Ack>Success</Ack><HasMoreOrders>false</HasMoreOrders><OrderArray>";
    for (long n = 1; n <= orders; ++n) {
        const std::string id = std::to_string(n);
        reply += "<Order><OrderID>" + id +
                 "</OrderID><CheckoutStatus><Status>Complete</Status></CheckoutStatus>"
                 "<ShippingDetails><SellingManagerSalesRecordNumber>" +
                 id + "</SellingManagerSalesRecordNumber></ShippingDetails></Order>";
    }
    reply += "</OrderArray></GetOrdersResponse></soapenv:Body></soapenv:Envelope>";
    return reply;
}

std::string ReportListReply(long reports) {
    std::string reply = "<GetReportListResponse><GetReportListResult><HasNext>false</HasNext>";
    for (long n = 1; n <= reports; ++n)
        reply += "<ReportInfo><ReportId>" + std::to_string(n) +
                 "</ReportId><ReportType>_GET_FLAT_FILE_ORDERS_DATA_</ReportType>"
                 "<Acknowledged>false</Acknowledged></ReportInfo>";
    reply += "</GetReportListResult></GetReportListResponse>";
    return reply;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time: on a busy machine it tells what the wall clock cannot.
double ProcessorSecondsSince(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 300000;
    if (count < 1 || MakeBenchFolder().empty()) {
        std::fprintf(stderr, "usage: bench_reply_read [orders, at least 1]\n");
        return 2;
    }
    bool met = true;

    const std::string orders = GetOrdersReply(count);
    CEbayTradingApi api;
    auto start = std::chrono::steady_clock::now();
    std::clock_t processor = std::clock();
    api.ReadOrdersOfReply(orders, start + std::chrono::hours(1));
    double seconds = SecondsSince(start);
    std::printf("eBay GetOrders: %ld orders, %.1f MB, %zu read in %.2f s (%.2f s of processor time)\n", count,
                orders.size() / 1e6, api.Orders().size(), seconds, ProcessorSecondsSince(processor));
    met = met && seconds < kTargetSeconds && api.Orders().size() == static_cast<size_t>(count);

    const std::string list = ReportListReply(count);
    std::vector<ReportInfo> reports;
    start = std::chrono::steady_clock::now();
    processor = std::clock();
    CAmazonMWSReportsClient::ReadReportInfos(list, reports);
    seconds = SecondsSince(start);
    std::printf("MWS GetReportList: %ld reports, %.1f MB, %zu read in %.2f s (%.2f s of processor time)\n",
                count, list.size() / 1e6, reports.size(), seconds, ProcessorSecondsSince(processor));
    met = met && seconds < kTargetSeconds && reports.size() == static_cast<size_t>(count);

    std::printf("target: each under %.0f s: %s\n", kTargetSeconds, met ? "met" : "NOT met");
    return met ? 0 : 1;
}
