// How long invoices take from the order database to PDF: for each size, N orders of a site of its
// own, printed into the print-to-folder setting's folder by the unattended invoice step, once with
// no job limit (the engine's own jobs of at most 100 documents) and once with 10 documents per job. Each run
// has a window of its own, so each counts its own renderer starts. Each run also gives the peak resident
// memory of this program and of the renderer (the proportional sizes of all processes of the
// Chromium it started, summed) and the processor time of both, which the load of a shared machine
// changes less than the clock.
// Prints each target with "met" or "MISSED" and exits non-zero on a miss.
// Usage: bench_print_invoices [--keep] [--no-limit-only] [orders ...]   (default 100 1000); --keep leaves
// the run's folder (batch files and PDFs) in place for a look at what was printed; --no-limit-only
// skips the 10-a-job run, which takes three times as long at large sizes.
#include "BenchSupport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Print/RendererSession.h"
#include "Platform/Win/Process.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The processor time of this program and of its children that have ended and been waited for
// (the renderer, once closed, with its helpers), in seconds.
double ProcessorSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Samples the memory of every process below this one (the renderer and its helpers) and keeps the
// highest sum seen. The helpers come and go, so their own VmHWM would miss the total.
// Targets. Chromium's processes want more than two cores: on two a document at 100 took 0.067 s on
// an idle machine, so a run with fewer than four cores is held to that instead.
constexpr double kSecondsPerDocument = 0.05;
constexpr double kSecondsPerDocumentFewCores = 0.07;
constexpr int kFewCores = 4;
constexpr double kTargetGrowth = 1.2;
// Below this many documents the renderer's start outweighs them: the time a document is not judged.
constexpr long kJudgedFrom = 100;

// The cores this run may use (taskset's pinning counts), not the machine's.
int RunCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    return CPU_COUNT(&cores);
}

const char* MetText(bool met) {
    return met ? "met" : "MISSED";
}

class CChildMemorySampler {
public:
    CChildMemorySampler() : m_thread([this] { Run(); }) {}
    ~CChildMemorySampler() {
        m_stop = true;
        m_thread.join();
    }
    CChildMemorySampler(const CChildMemorySampler&) = delete;
    CChildMemorySampler& operator=(const CChildMemorySampler&) = delete;

    long PeakKB() const { return m_peakKB; }

private:
    void Run() {
        while (!m_stop) {
            long total = SampleKB();
            if (total > m_peakKB)
                m_peakKB = total;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }

    // Proportional set sizes, so the pages Chromium's processes share are counted once.
    static long SampleKB() {
        const std::map<pid_t, pid_t> parents = ProcessParents();
        const pid_t self = getpid();
        long total = 0;
        for (const auto& [pid, parent] : parents) {
            pid_t up = parent;
            for (int depth = 0; depth < 16 && up > 1 && up != self; ++depth) {
                auto found = parents.find(up);
                up = found == parents.end() ? 0 : found->second;
            }
            if (up != self)
                continue;
            std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
            std::string line;
            while (std::getline(rollup, line))
                if (line.rfind("Pss:", 0) == 0) {
                    total += std::atol(line.c_str() + 4);
                    break;
                }
        }
        return total;
    }

    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peakKB{0};
    std::thread m_thread;
};

void Exec(CDBAccess& db, const CString& sql) {
    if (!db.Execute(sql))
        throw CDBException(AFX_SQL_ERROR, "a statement failed: " + sql);
}

// Each order: its buyer and its delivery address, two lines of the shop's products.
void AddOrders(long orders) {
    CDBAccess db(true);
    db.GetDatabase().BeginTrans();
    Exec(db, "DELETE FROM TCompany");
    Exec(db, "INSERT INTO TCompany (sCompany, sPhone) VALUES ('Wendle & Co', '0113 000')");
    for (long product = 1; product <= 20; ++product) {
        CString sql;
        sql.Format("INSERT INTO TProductMain (nID, sSKU, nCurrentStock) VALUES (%ld, 'SKU-%ld', 50)", product,
                   product);
        Exec(db, sql);
        sql.Format(
            "INSERT INTO TProductMinor (nID, sTitle, dPrice, sCurrency) VALUES (%ld, 'Garden widget %ld', "
            "%ld.5, 'GBP ')",
            product, product, 4 + product);
        Exec(db, sql);
    }
    for (long n = 1; n <= orders; ++n) {
        CString sql;
        sql.Format("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sEmail, sAddress1, sAddress3, "
                   "sPostCode, sCountry) VALUES (%ld, 0, 0, 'Alice Buyer %ld', 'alice%ld@example.com', "
                   "'%ld High Street', 'Leeds', 'LS1 1AA', 'United Kingdom')",
                   2 * n, n, n, 1 + n % 200);
        Exec(db, sql);
        sql.Format("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sAddress1, sAddress3, sPostCode, "
                   "sCountry) VALUES (%ld, 1, 0, 'Bob Receiver %ld', '%ld Low Road', 'York', 'YO1 1AA', "
                   "'United Kingdom')",
                   2 * n + 1, n, 1 + n % 300);
        Exec(db, sql);
        sql.Format(
            "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesSource, sSalesNum, "
            "dSubTotal, dSubTotalTax, dTotalPnP, dGrandTotal, dTotalPaid, sPaymentMethod, nPaymentStatus, "
            "sOrderDate, sInvoiceNumber, sCurrency, sPostalService, nInvoiceStatus, nPackingListStatus) "
            "VALUES (%ld, %ld, %ld, 0, 'Bench', 'NB-%ld', 20, 4, 3.5, 27.5, 27.5, 'Card', 10, "
            "'2026/05/01 10:05', 'INV%ld', '\xC2\xA3', 'Royal Mail', 0, 0)",
            n, 2 * n, 2 * n + 1, n, n);
        Exec(db, sql);
        for (long line = 0; line < 2; ++line) {
            long product = 1 + (2 * n + line) % 20;
            sql.Format(
                "INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nProductSeq, "
                "nQty, dPrice, dTax, dTotal, nShipped) VALUES (%ld, %ld, 'Garden widget %ld', 'IT%ld', "
                "'SKU-%ld', %ld, %ld, 7.5, 1.5, 7.5, 0)",
                n, 2 * n + line, product, product, product, product, 1 + line);
            Exec(db, sql);
        }
    }
    db.GetDatabase().CommitTrans();
}

struct RunFigures {
    double seconds = 0;
    double processorSeconds = 0;
    long starts = 0;
    long pdfs = 0;
    long pages = 0;
    long stamped = 0;
    long programPeakKB = 0;
    long rendererPeakKB = 0;
};

RunFigures PrintRun(const std::string& folder, const CString& shop, const CString& orderIds, long perJob) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue, folder.c_str());
    {
        CDBAccess db(true);
        Exec(db, "UPDATE TOrder SET nInvoiceStatus = 0, sInvoicePrintDate = ''");
    }
    RunFigures figures;
    const long startsBefore = GetRendererStartCount();
    ResetPeak();
    auto sampler = std::make_unique<CChildMemorySampler>();
    const double processorBefore = ProcessorSeconds();
    auto start = std::chrono::steady_clock::now();
    {
        auto window = std::make_unique<CWendleOrdersDlg>();
        window->SetSiteSettings({shop, "", true});
        COrderDocumentOptions documents = window->GetDocumentOptions();
        documents.InvoiceOptions.m_bOutputToPrinterEnabled = perJob > 0;
        documents.InvoiceOptions.m_nOutputToPrinter = perJob;
        window->SetDocumentOptions(documents);
        window->SetOrderIdsToProcess(orderIds);
        window->AutoPrintInvoices();
    }
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.processorSeconds = ProcessorSeconds() - processorBefore;
    figures.starts = GetRendererStartCount() - startsBefore;
    figures.rendererPeakKB = sampler->PeakKB();
    sampler.reset();
    figures.programPeakKB = PeakKB();
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".pdf")
                continue;
            ++figures.pdfs;
            std::string info;
            RunProgramForOutput("pdfinfo", {entry.path().string().c_str()}, 60000, info);
            size_t at = info.find("Pages:");
            if (at != std::string::npos)
                figures.pages += std::atol(info.c_str() + at + 6);
        }
    }
    CDBAccess db(true);
    figures.stamped = db.QueryLong("select count(*) from TOrder where nInvoiceStatus <> 0");
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    bool keep = false;
    bool noLimitOnly = false;
    for (int n = 1; n < argc; ++n) {
        if (std::string(argv[n]) == "--keep")
            keep = true;
        else if (std::string(argv[n]) == "--no-limit-only")
            noLimitOnly = true;
        else
            sizes.push_back(std::atol(argv[n]));
    }
    if (sizes.empty())
        sizes = {100, 1000};
    for (long orders : sizes)
        if (orders < 1) {
            std::fprintf(stderr, "usage: %s [--keep] [--no-limit-only] [orders ...], each at least 1\n",
                         argv[0]);
            return 2;
        }
    const std::string base = MakeBenchFolder();
    if (base.empty())
        return 2;

    int status = 0;
    bool printed = true;
    // Seconds a document with no job limit, by size; renderer starts of each run.
    std::vector<std::pair<long, double>> perDocument;
    std::vector<long> starts;
    try {
        SetStorefrontVersion(30, true);
        g_Log.SetSilent(true);
        fs::create_directories(base + "/program");
        fs::copy(VQ_TEMPLATES_SOURCE, base + "/program/Templates", fs::copy_options::recursive);
        InstallOrderDocumentEngine();
        std::printf("invoices into the print-to-folder setting's folder; %ld cores online, %d for this run\n",
                    sysconf(_SC_NPROCESSORS_ONLN), RunCores());
        std::printf("%-7s %-26s %8s %11s %11s %7s %5s %6s %8s %11s %12s\n", "orders", "run", "seconds",
                    "s/document", "cpu s/doc", "starts", "PDFs", "pages", "stamped", "program MB",
                    "renderer MB");
        for (long orders : sizes) {
            // A site of its own for each size, so each run reads only its own orders.
            const std::string shop = "Bench Shop " + std::to_string(orders);
            const CSiteSession site = MakeSite(base, shop.c_str());
            CSiteSession::ScopedCurrent current(site);
            const auto setupStart = std::chrono::steady_clock::now();
            AddOrders(orders);
            std::printf("%-7ld site of %ld orders written in %.1f s\n", orders, orders,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - setupStart).count());
            CString ids;
            for (long n = 1; n <= orders; ++n)
                ids.AppendFormat(n == 1 ? "%ld" : ",%ld", n);
            struct Run {
                const char* name;
                const char* folder;
                long perJob;
            };
            for (const Run& run : {Run{"(a) no limit (100 a job)", "printed-a-", 0},
                                   Run{"(b) 10 documents per job", "printed-b-", 10}}) {
                if (noLimitOnly && run.perJob != 0)
                    continue;
                RunFigures f =
                    PrintRun(base + "/" + run.folder + std::to_string(orders), shop.c_str(), ids, run.perJob);
                std::printf("%-7ld %-26s %8.2f %11.4f %11.4f %7ld %5ld %6ld %8ld %11.1f %12.1f\n", orders,
                            run.name, f.seconds, f.seconds / orders, f.processorSeconds / orders, f.starts,
                            f.pdfs, f.pages, f.stamped, f.programPeakKB / 1024.0, f.rendererPeakKB / 1024.0);
                std::fflush(stdout);
                if (f.stamped != orders || f.pdfs == 0 || f.pages != orders)
                    printed = false;
                if (run.perJob == 0)
                    perDocument.emplace_back(orders, f.seconds / orders);
                starts.push_back(f.starts);
            }
        }
    } catch (const CDBException& e) {
        std::fprintf(stderr, "failed: %s%s\n", e.m_strError.GetString(),
                     e.m_strStateNativeOrigin.GetString());
        printed = false;
    }

    const int cores = RunCores();
    const double perDocumentTarget = cores >= kFewCores ? kSecondsPerDocument : kSecondsPerDocumentFewCores;
    bool met = printed;
    std::erase_if(perDocument, [](const auto& size) {
        if (size.first >= kJudgedFrom)
            return false;
        std::printf("seconds a document at %ld, no job limit: %.4f (not judged below %ld documents)\n",
                    size.first, size.second, kJudgedFrom);
        return true;
    });
    for (const auto& [orders, seconds] : perDocument) {
        const bool sizeMet = seconds <= perDocumentTarget;
        met = met && sizeMet;
        std::printf("seconds a document at %ld, no job limit: %.4f (target at most %.2f on %d cores) %s\n",
                    orders, seconds, perDocumentTarget, cores, MetText(sizeMet));
    }
    if (perDocument.size() >= 2) {
        const auto [smallest, largest] = std::minmax_element(perDocument.begin(), perDocument.end());
        const auto& [smallOrders, smallSeconds] = *smallest;
        const auto& [largeOrders, largeSeconds] = *largest;
        const double growth = largeSeconds / smallSeconds;
        const bool growthMet = growth <= kTargetGrowth;
        met = met && growthMet;
        std::printf("a document at %ld against %ld: %.2f (target within %.1f) %s\n", largeOrders, smallOrders,
                    growth, kTargetGrowth, MetText(growthMet));
    } else {
        std::printf(
            "a document at the largest size against the smallest: not judged (fewer than two sizes of %ld "
            "or more)\n",
            kJudgedFrom);
    }
    const bool oneStart =
        !starts.empty() && std::all_of(starts.begin(), starts.end(), [](long n) { return n == 1; });
    met = met && oneStart;
    std::string startCounts;
    for (long n : starts)
        startCounts += " " + std::to_string(n);
    std::printf("renderer starts in each run:%s (target one a run) %s\n", startCounts.c_str(),
                MetText(oneStart));
    std::printf("every order printed and stamped: %s\n", printed ? "yes" : "NO");
    if (!met)
        status = 1;

    if (!printed)
        std::fprintf(stderr, "not every order was printed and stamped; the run's folder %s is kept\n",
                     base.c_str());
    else if (keep)
        std::printf("the run's folder: %s\n", base.c_str());
    else
        fs::remove_all(base);
    return status;
}
