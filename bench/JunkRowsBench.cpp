// What rows without an order ID cost the native importer: files of 1,000, 10,000 and 100,000 such
// rows around ten whole orders, each imported into a fresh site with the run log going to a list,
// as the scheduler runs it. The time per row must not grow with the file; the exit status says
// whether it did.
// Usage: bench_junk_rows [largest, at least 1000]
#include "BenchSupport.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/NativeImport.h"
#include "Main/import/NativeOrderFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr long kOrders = 10;

NativeFileOrder MakeOrder(const std::string& id) {
    NativeFileOrder order;
    order.orderId = id;
    order.salesNumber = id;
    order.paymentMethod = "PayPal";
    order.orderDate = "01/05/2026 10:00";
    order.invoice.name = "Ann Buyer " + id;
    order.invoice.address1 = "1 High Street";
    order.invoice.postCode = "CT1 1AB";
    order.invoice.country = "United Kingdom";
    NativeFileLine line;
    line.itemId = "IT1";
    line.title = "Garden widget";
    line.sku = "SKU-1";
    line.price = 10;
    order.lines.push_back(line);
    order.subTotal = order.grandTotal = 10;
    return order;
}

// Whole orders spread evenly among `junk` rows whose order ID is empty.
void WriteFile(const std::string& path, long junk) {
    std::ofstream file(path, std::ios::binary);
    CNativeOrderFileWriter writer(file, 3);
    writer.WriteHeader();
    NativeFileOrder empty = MakeOrder("");
    empty.salesNumber = "junk";
    for (long n = 0; n < junk; ++n) {
        if (n % (junk / kOrders) == 0)
            writer.WriteOrder(MakeOrder("J" + std::to_string(n)));
        writer.WriteOrder(empty);
    }
}

// Seconds the import of a file with `junk` such rows takes, in a site of its own.
double ImportSeconds(const std::string& base, long junk) {
    const std::string site = "Junk " + std::to_string(junk);
    const CSiteSession session = MakeSite(base, site.c_str());
    CSiteSession::ScopedCurrent current(session);
    const std::string path = base + "/work/junk-" + std::to_string(junk) + ".csv";
    WriteFile(path, junk);
    CMemoryListBox list;
    CLogFile::ScopedListBox toList(g_Log, &list);
    // As long a list as the scheduler's window keeps.
    const int limit = g_Log.SetListLimit(10000);
    CDBAccess db(true);
    long newProducts = 0;
    CNativeImport importer(false, "GBP", 0, 0, site.c_str(), false, false, CString(), path.c_str(), false,
                           false, 20.0, false, nullptr, &newProducts, false, "£", false, false, &db);
    // The dates as a native type's default date format reads them, as the import window sets it.
    importer.SetDateLayout(CNativeImport::DateLayoutFromSetting(0));
    long count = 0;
    const auto start = std::chrono::steady_clock::now();
    importer.Import(count);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (count != kOrders) {
        std::fprintf(stderr, "%ld junk rows: %ld of %ld orders stored\n", junk, count, kOrders);
        // The log's last lines say why.
        for (int i = std::max(0, list.GetCount() - 25); i < list.GetCount(); ++i)
            std::fprintf(stderr, "  %s\n", list.GetText(i).GetString());
        std::exit(1);
    }
    g_Log.SetListLimit(limit);
    std::filesystem::remove(path);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const long largest = argc > 1 ? std::atol(argv[1]) : 100000;
    if (largest < 1000) {
        std::fprintf(stderr, "usage: %s [largest, at least 1000]\n", argv[0]);
        return 2;
    }
    const std::string base = MakeBenchFolder();
    if (base.empty())
        return 2;
    std::filesystem::create_directories(base + "/work");
    SetStorefrontVersion(30, true);

    std::vector<long> sizes;
    for (long size = 1000; size <= largest; size *= 10)
        sizes.push_back(size);
    std::printf("%12s %10s %12s\n", "junk rows", "seconds", "us/row");
    double first = 0, last = 0;
    for (long size : sizes) {
        const double seconds = ImportSeconds(base, size);
        const double perRow = seconds * 1e6 / static_cast<double>(size);
        if (first == 0)
            first = perRow;
        last = perRow;
        std::printf("%12ld %10.2f %12.1f\n", size, seconds, perRow);
    }
    std::printf("\nper row, %ld rows against %ld: %.2f (target at most 1.50)\n", sizes.back(), sizes.front(),
                last / first);
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return last / first <= 1.5 ? 0 : 1;
}
