// How an eBay sales-record import grows with the lines of one order: a trade buyer's purchase of N
// items (a summary line, then one line per item) imported through the importer as the scheduler
// builds it, into a fresh site of its own, at 1,000 lines and at N. Each line must cost about what
// it costs in a short order: a step that looks back over the order's lines for each line would make
// the long order's lines dearer.
// Usage: bench_long_order [lines]
#include "BenchSupport.h"
#include "EbayRecordRows.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/EbayImport.h"
#include "Main/channels/InstallChannels.h"
#include "Main/import/OrderImporters.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The baseline size and also the smallest argument main accepts, so the long run is never shorter
// than the run it is measured against.
constexpr long kSmallRun = 1000;
constexpr double kGrowthTarget = 1.5;
constexpr const char* kPound = "\xC2\xA3";

// Two decimals with a point, as the price columns need: 2500 becomes "2500.00". Callers put the
// pound sign in front.
std::string Money(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// One sales-record row: the order's number, then the columns that differ between its rows.
std::string Row(const std::string& item, const std::string& title, long quantity, const std::string& price,
                const std::string& postage, const std::string& total, bool buyer) {
    // The values go into EbayRecordRow by position, so their order must follow that struct. An
    // empty item marks the summary row, which then has no SKU or transaction ID either; item
    // "100001" yields "SKU-100001" and "T100001".
    return EbayRecordLine({"9001", "tradebuyer", buyer ? "Trade Buyer Ltd" : "", "01632 960000",
                           "orders@example.com", "1 Trade Park", "", "CT1 1AB", item, title,
                           item.empty() ? "" : "SKU-" + item, std::to_string(quantity), price, postage, total,
                           item.empty() ? "" : "T" + item}) +
           "\r\n";
}

// Writes one order whose rows are tied together by the fixed number 9001. With 1,000 lines the
// goods come to 2500.00, and the summary row and each item row carry the total 2520.00, postage of
// 20.00 included.
void WriteLongOrder(const std::string& path, long lines) {
    std::ofstream file(path, std::ios::binary);
    file << CEbayImport::SalesRecordHeader(',').GetString() << "\r\n";
    const double goods = 2.5 * static_cast<double>(lines);
    file << Row("", "", lines, kPound + Money(goods), kPound + Money(20), kPound + Money(goods + 20), true);
    for (long i = 1; i <= lines; ++i)
        file << Row(std::to_string(100000 + i), "Garden widget model " + std::to_string(i), 1,
                    kPound + Money(2.5), kPound + Money(20), kPound + Money(goods + 20), false);
    // The footer counts one record however many rows precede it, since they all belong to one
    // sale.
    file << "\r\n1 record(s) downloaded,from 01-Mar-26 to 10-Mar-26\r\nSeller ID: bench seller\r\n";
}

struct RunResult {
    bool ok = false;
    long lines = 0;
    double seconds = 0;
    std::string error;
};

// A database exception ends up in the result's error text instead of leaving the function, so main
// can still print this run's line and clean up.
RunResult ImportLongOrder(const std::string& base, const std::string& file, long lines) {
    RunResult result;
    try {
        const std::string site = "Long " + std::to_string(lines);
        const CSiteSession session = MakeSite(base, site.c_str());
        CSiteSession::ScopedCurrent current(session);
        OrderImporterValues values;
        values.importCurrency = kPound;
        values.site = site.c_str();
        values.fileName = file.c_str();
        CString invoice;
        // The importer values hold a pointer to this local, which is declared before the importer
        // and therefore outlives it.
        values.nextInvoiceNumber = &invoice;
        std::unique_ptr<COrderImport> importer = MakeOrderImporter(CEbayImport::kOrderType, values);
        if (!importer)
            throw CDBException(AFX_SQL_ERROR, "no eBay importer installed");
        importer->SetSalesName("Orders");
        long imported = 0;
        const auto start = std::chrono::steady_clock::now();
        // The whole file is a single order, so success means a count of exactly 1, not the number
        // of lines.
        result.ok = importer->Import(imported) && imported == 1;
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        CDBAccess db(true);
        // Counted in the database after the clock has stopped, so a line the importer dropped
        // shows up and the query adds nothing to the time.
        result.lines = db.QueryLong("select count(*) from TOrderLine");
    } catch (const CDBException& e) {
        result.error = e.m_strError.GetString();
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 10000;
    if (lines < kSmallRun) {
        std::fprintf(stderr, "usage: %s [lines, at least %ld]\n", argv[0], kSmallRun);
        return 2;
    }
    const std::string base = MakeBenchFolder();
    if (base.empty())
        return 2;
    SetStorefrontVersion(30, true);
    g_Log.SetSilent(true);
    // Comes before the first MakeOrderImporter call, whose null result ImportLongOrder turns into
    // an error.
    InstallChannels();
    const std::string work = base + "/work";
    std::filesystem::create_directories(work);

    const long sizes[] = {kSmallRun, lines};
    RunResult results[2];
    bool met = true;
    for (int s = 0; s < 2; ++s) {
        const std::string file = work + "/sales" + std::to_string(sizes[s]) + ".csv";
        WriteLongOrder(file, sizes[s]);
        results[s] = ImportLongOrder(base, file, sizes[s]);
        const bool whole = results[s].ok && results[s].lines == sizes[s];
        std::printf("%6ld lines: %7.2f s, %7.1f us/line, %ld lines stored%s %s\n", sizes[s],
                    results[s].seconds, results[s].seconds * 1e6 / static_cast<double>(sizes[s]),
                    results[s].lines, whole ? "" : "  NOT ALL LANDED", results[s].error.c_str());
        met = met && whole;
    }
    // Ratio of the two times per line: 0.10 s for 1,000 lines and 1.20 s for 10,000 are 100 and
    // 120 us, so 1.20. A baseline of zero seconds gives 0, which the next statement counts as a
    // miss.
    const double growth = results[0].seconds > 0 ? (results[1].seconds / static_cast<double>(lines)) /
                                                       (results[0].seconds / static_cast<double>(kSmallRun))
                                                 : 0;
    met = met && growth > 0 && growth <= kGrowthTarget;
    std::printf("\ntarget: per line at %ld within %.1f times that at %ld (%.2f); every line stored: %s\n",
                lines, kGrowthTarget, kSmallRun, growth, met ? "met" : "NOT met");
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return met ? 0 : 1;
}
