// What a scheduled order processor step costs as the run grows: a temporary site of N live orders,
// each with a line and its two customers, and one mapping that colours every order of the run and
// appends a note to its memo, run by the real VQ_OrderProcessor in batch mode, started as the
// scheduler starts it (CProgramStarts, its lines served into a list, the order numbers in a file).
// Beside it, on a copy of the same site, the bare side: the same row changes made through one
// prepared statement on one ODBC connection. Both at 10,000 orders and at the full count; prints
// the seconds, the time per order at the full count against 10,000, the program's pace as a share
// of the bare side's and the program's peak memory, and whether each target was met.
// At the full count the program runs twice more with its lines served into the scheduler's own
// run list, as VQ_PKQ holds it: a log list box on a list widget, each call carried to the window
// thread, once with the window hidden and once shown (offscreen). Its time per order there is set
// against its time alone, where its lines cost next to nothing. Last, at the full count, a mapping
// that sets a custom value on orders that have no custom-values row yet (each gets its row first),
// its time per order set against the colouring mapping's: custom, colouring again, custom, each on
// a copy of its own, the faster run of each side compared (a run is only ever slowed by what else
// the machine does, and two runs tens of seconds apart differed by half on a shared machine). Every
// target line is printed whatever the checks of the rows found; the exit status is 1 when a check
// failed or a target was missed.
// Usage: bench_order_processor [orders]   (default 100,000)
#include "BenchSupport.h"

#include "Automation/ProgramStarts.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RunListBoxServer.h"
#include "Common/Ui/LogListBox.h"
#include "Common/Ui/WindowThreadCalls.h"
#include "OrderProcessor/OrderProcessorSettings.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

constexpr long kSmall = 10000;
constexpr double kTargetRatio = 1.5;
constexpr double kTargetPace = 0.3;
constexpr double kTargetPeakMegabytes = 200;
constexpr double kTargetInScheduler = 1.5;
constexpr double kTargetCustomValues = 1.5;
constexpr long long kYellow = 65535;
constexpr const char* kNote = "Coloured by the run";
constexpr const char* kCustomValue = "Checked by the run";
// How long a shown list may take to show the program's last line once the program has ended.
constexpr int kShownListWaitSeconds = 30;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of the programs reaped so far, user and system.
double ChildCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The processor time of this process so far: the scheduler's side of a run, user and system.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void AddOrders(CDBAccess& db, long count) {
    db.Execute("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (3, 65535, 'Yellow')");
    CDatabase& database = db.GetDatabase();
    database.BeginTrans();
    for (long seq = 1; seq <= count; ++seq) {
        const long long key = seq;
        db.ExecuteBound("INSERT INTO TCustomer (nCustSeq, sName, sPostCode) VALUES (?, ?, 'AB1 2CD')",
                        {key * 2 - 1, std::string("Invoice ") + std::to_string(seq)});
        db.ExecuteBound("INSERT INTO TCustomer (nCustSeq, sName, sPostCode) VALUES (?, ?, 'AB1 2CD')",
                        {key * 2, std::string("Delivery ") + std::to_string(seq)});
        db.ExecuteBound("INSERT INTO TOrder (nOrderSeq, sOrderID, sOrderDate, nState, nColourSeq, "
                        "nInvoiceSeq, nDeliverySeq, mNotes) VALUES (?, ?, ?, 0, 0, ?, ?, 'Imported\r\n')",
                        {key, std::string("B-") + std::to_string(seq),
                         "2026/03/" + std::string(seq % 28 < 9 ? "0" : "") + std::to_string(seq % 28 + 1) +
                             " 09:00",
                         key * 2 - 1, key * 2});
        db.ExecuteBound("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, nQty) VALUES (?, ?, 1)", {key, key});
    }
    database.CommitTrans();
}

// A site of count orders for the program and copies of its database under the other names: one for
// the bare side, one for each further run of the program.
void MakeSites(const std::string& base, const std::string& programSite, const std::vector<std::string>& copies,
               long count) {
    {
        CSiteSession site = MakeSite(base, programSite.c_str());
        CSiteSession::ScopedCurrent current(site);
        CDBAccess db(site, true);
        AddOrders(db, count);
    }
    for (const std::string& copy : copies) {
        std::filesystem::create_directories(base + "/program/websites/" + copy);
        CSiteSession session = MakeSiteSession(copy.c_str());
        std::filesystem::copy_file(MakeSiteSession(programSite.c_str()).GetDatabasePath().GetString(),
                                   session.GetDatabasePath().GetString(),
                                   std::filesystem::copy_options::overwrite_existing);
        if (!session.EnsureSiteDSN())
            throw CDBException(AFX_SQL_ERROR, "a copied site's data source could not be made");
    }
}

// What the mapping of a run does to each order.
enum class Mapping { ColourAndNote, CustomValue };

// Orders the mapping left unchanged; -1 when the site cannot be read.
long UnfinishedOrders(const std::string& siteName, Mapping mapping = Mapping::ColourAndNote) {
    CSiteSession site = MakeSiteSession(siteName.c_str());
    CSiteSession::ScopedCurrent current(site);
    CDBAccess db(site, true);
    CString sql;
    if (mapping == Mapping::CustomValue)
        sql.Format("SELECT COUNT(*) FROM TOrder WHERE nOrderSeq NOT IN (SELECT nOrderSeq FROM TCustomValues "
                   "WHERE C5 = '%s')",
                   kCustomValue);
    else
        sql.Format("SELECT COUNT(*) FROM TOrder WHERE nColourSeq <> %lld OR mNotes NOT LIKE 'Imported%%%s%%'",
                   kYellow, kNote);
    return db.QueryLong(sql);
}

struct ProgramRun {
    double seconds = -1;
    double schedulerCpuSeconds = 0;
    // The program's processor time, user and system.
    double programCpuSeconds = 0;
    // The program's own peak (VmHWM), in kB.
    long peakKB = 0;
    bool completed = false;
};

// Where the program's lines go: a list in memory served by the server's own thread, or the
// scheduler's run list on a list widget, hidden or shown.
enum class RunList { Memory, SchedulerHidden, SchedulerShown };

const char* RunListName(RunList list) {
    switch (list) {
    case RunList::Memory:
        return "alone";
    case RunList::SchedulerHidden:
        return "scheduler, hidden";
    case RunList::SchedulerShown:
        return "scheduler, shown";
    }
    return "";
}

// The program started by the scheduler's own start, over every order of the site.
ProgramRun RunProgram(const std::string& siteName, long count, RunList list) {
    CMemoryListBox memory;
    std::optional<QListWidget> widget;
    std::optional<CLogListBox> logBox;
    std::optional<CWindowThreadCalls> windowCalls;
    CRunListBox* box = &memory;
    CListWindowServer::Dispatcher dispatcher;
    if (list != RunList::Memory) {
        widget.emplace();
        widget->resize(600, 300);
        if (list == RunList::SchedulerShown)
            widget->show();
        logBox.emplace(&*widget);
        windowCalls.emplace(&*widget);
        dispatcher = windowCalls->Dispatcher();
        box = &*logBox;
        QCoreApplication::processEvents();
    }
    CRunListBoxServer server(*box, dispatcher);
    if (!server.Start())
        return {};
    CString ids;
    for (long seq = 1; seq <= count; ++seq)
        AddToCommaList(ids, std::to_string(seq).c_str());
    CProgramStarts programs;
    ProgramRun run;
    CChildPeaks peaks;
    const double cpuBefore = OwnCpuSeconds();
    const double programCpuBefore = ChildCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (programs.StartOrderProcessor(false, true, server.GetHandle(), siteName.c_str(), ids, true) == 0)
        return {};
    if (list == RunList::Memory) {
        while (!programs.HasProgramEnded())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
        // The window thread runs its events while the program works, as the scheduler's does;
        // the timer wakes it to look at the program.
        QTimer look;
        look.start(5);
        while (!programs.HasProgramEnded())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    run.seconds = Seconds(start);
    run.schedulerCpuSeconds = OwnCpuSeconds() - cpuBefore;
    // Reaped by now: its processor time is counted among the children's.
    run.programCpuSeconds = ChildCpuSeconds() - programCpuBefore;
    peaks.Stop();
    run.peakKB = peaks.PeakKB();
    // The program's lines are all in before it ends; the list is read once nothing writes it.
    if (windowCalls)
        windowCalls->Close();
    server.Stop();
    std::vector<CString> lines;
    for (int i = 0; i < box->GetCount(); ++i)
        lines.push_back(box->GetText(i));
    bool complete = false;
    bool failed = false;
    for (const CString& line : lines) {
        complete = complete || line == "Run Complete!";
        failed = failed || line.Find("Run Failed") >= 0;
    }
    run.completed = complete && !failed;
    if (!run.completed) {
        for (size_t i = lines.size() > 10 ? lines.size() - 10 : 0; i < lines.size(); ++i)
            std::fprintf(stderr, "  %s\n", lines[i].GetString());
    }
    if (widget && widget->isVisible() && !lines.empty()) {
        // The window shows the lines the list holds, the last selected, once it has caught up with
        // them (at most kFollowMs after the last). A full list holds as many rows before its last
        // catch-up as after it, so its newest row's text is what tells.
        const QString newest = QString::fromUtf8(lines.back().GetString());
        auto shown = [&] {
            const int rows = widget->count();
            return rows == static_cast<int>(lines.size()) && widget->item(rows - 1)->text() == newest &&
                   widget->currentRow() == rows - 1 && widget->item(rows - 1)->isSelected();
        };
        QTimer look;
        look.start(5);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kShownListWaitSeconds);
        while (!shown() && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        if (!shown()) {
            const int rows = widget->count();
            std::fprintf(stderr,
                         "the shown list holds %d rows of %zu lines after %d s; its last row %s the newest "
                         "line; row %d of %d selected\n",
                         rows, lines.size(), kShownListWaitSeconds,
                         rows > 0 && widget->item(rows - 1)->text() == newest ? "is" : "is not",
                         widget->currentRow(), rows);
            run.completed = false;
        }
    }
    return run;
}

// The same changes on the bare side: one prepared statement, one connection, each row committed
// on its own as the program commits each order's change.
double RunBare(const std::string& siteName, long count) {
    CSiteSession site = MakeSiteSession(siteName.c_str());
    CSiteSession::ScopedCurrent current(site);
    const auto start = std::chrono::steady_clock::now();
    CDBAccess db(site, true);
    const std::string note = std::string(" :") + kNote + "\r\n";
    for (long seq = 1; seq <= count; ++seq)
        if (!db.ExecuteBound(
                "UPDATE TOrder SET nColourSeq = ?, mNotes = Nz(mNotes, '') & ? WHERE nOrderSeq = ?",
                {kYellow, "2026/12/16 08:00" + note, static_cast<long long>(seq)}))
            return -1;
    return Seconds(start);
}

struct SizeResult {
    long orders = 0;
    ProgramRun program;
    double bareSeconds = -1;
    // The program's runs with its lines in the scheduler's list, hidden and shown.
    ProgramRun inScheduler[2];
    // The program alone with the custom-value mapping, twice, and with the colouring one again
    // between them.
    ProgramRun customValues[2];
    ProgramRun colouringAgain;
    // Every run of the program and every order changed as the mapping says.
    bool checked = true;
};

// Whether the run completed and changed every order; says why not.
bool Finished(const std::string& siteName, const ProgramRun& run, long count, const char* where,
              Mapping mapping = Mapping::ColourAndNote) {
    if (!run.completed) {
        std::fprintf(stderr, "the program's run over %ld orders (%s) did not complete\n", count, where);
        return false;
    }
    const long unfinished = UnfinishedOrders(siteName, mapping);
    if (unfinished != 0) {
        std::fprintf(stderr, "the program's run over %ld orders (%s) left %ld orders unchanged\n", count, where,
                     unfinished);
        return false;
    }
    return true;
}

void WriteMappings(Mapping which);

// Every run at this size, each checked; a run that fails its check still gives its figures.
void Measure(const std::string& base, long count, bool full, SizeResult& result) {
    const std::string programSite = "Run " + std::to_string(count);
    const std::string bareSite = "Bare " + std::to_string(count);
    const std::string customSites[] = {"Custom " + std::to_string(count), "Custom again " + std::to_string(count)};
    const std::string againSite = "Again " + std::to_string(count);
    const RunList schedulerLists[] = {RunList::SchedulerHidden, RunList::SchedulerShown};
    std::vector<std::string> copies = {bareSite};
    if (full) {
        for (RunList list : schedulerLists)
            copies.push_back((list == RunList::SchedulerHidden ? "Hidden " : "Shown ") + std::to_string(count));
        copies.insert(copies.end(), {customSites[0], againSite, customSites[1]});
    }
    MakeSites(base, programSite, copies, count);
    result.orders = count;
    WriteMappings(Mapping::ColourAndNote);
    result.program = RunProgram(programSite, count, RunList::Memory);
    result.checked = Finished(programSite, result.program, count, RunListName(RunList::Memory));
    result.bareSeconds = RunBare(bareSite, count);
    if (result.bareSeconds < 0 || UnfinishedOrders(bareSite) != 0) {
        std::fprintf(stderr, "the bare side over %ld orders did not change every order\n", count);
        result.checked = false;
    }
    std::printf("%10ld %12.2f %14.4f %12.2f %12.2f %14.4f %10.1f\n", count, result.program.seconds,
                result.program.seconds / count * 1000, result.program.programCpuSeconds, result.bareSeconds,
                result.bareSeconds / count * 1000, result.program.peakKB / 1024.0);
    std::fflush(stdout);
    if (!full)
        return;
    for (int i = 0; i < 2; ++i) {
        const std::string site = copies[static_cast<size_t>(i) + 1];
        ProgramRun& run = result.inScheduler[i];
        run = RunProgram(site, count, schedulerLists[i]);
        std::printf("  in the %-17s list: %8.2f s, %8.4f ms an order, scheduler's processor time %.2f s\n",
                    RunListName(schedulerLists[i]), run.seconds, run.seconds / count * 1000,
                    run.schedulerCpuSeconds);
        std::fflush(stdout);
        result.checked = Finished(site, run, count, RunListName(schedulerLists[i])) && result.checked;
    }
    // Custom, colouring, custom: each side's faster run is set against the other's.
    for (int i = 0; i < 3; ++i) {
        const bool custom = i != 1;
        const Mapping mapping = custom ? Mapping::CustomValue : Mapping::ColourAndNote;
        const std::string& site = custom ? customSites[i / 2] : againSite;
        ProgramRun& run = custom ? result.customValues[i / 2] : result.colouringAgain;
        WriteMappings(mapping);
        run = RunProgram(site, count, RunList::Memory);
        std::printf("  %-25s %8.2f s, %8.4f ms an order, program's processor time %.2f s, peak %.1f MB\n",
                    custom ? "custom value, no row yet:" : "colouring again:", run.seconds,
                    run.seconds / count * 1000, run.programCpuSeconds, run.peakKB / 1024.0);
        std::fflush(stdout);
        result.checked =
            Finished(site, run, count, custom ? "custom value" : "colouring again", mapping) && result.checked;
    }
}

// The bench's catalogue, settings and runtime folder, all below base.
void PrepareProgramFolder(const std::string& base) {
    for (const char* sub : {"home", "run", "etc"})
        std::filesystem::create_directories(base + "/" + sub);
    chmod((base + "/run").c_str(), 0700);
    setenv("HOME", (base + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (base + "/etc").c_str(), 1);
    std::filesystem::create_directories(base + "/program");
    // The scheduler starts the program from the program folder.
    std::filesystem::create_symlink(VQ_ORDER_PROCESSOR_PROGRAM, base + "/program/VQ_OrderProcessor");
    WriteFileText((base + "/program/VQ_OrderStatus.ini").c_str(),
                  "[Rule1]\r\nID=1\r\nName=Every order of the run\r\n"
                  "SQL=[TOrder].[nOrderSeq] IS NOT NULL\r\nType=3\r\n"
                  "[Action1]\r\nID=1\r\nName=Set the order colour and note it \r\n"
                  "SQL=[TOrder].[nColourSeq] = Val('%s'), [TOrder].[mNotes] = Nz([TOrder].[mNotes], '') & "
                  "'{{TODAY}} :" +
                      std::string(kNote) +
                      "'\r\nType=1\r\n"
                      "[Action2]\r\nID=2\r\nName=Set custom value 5 to \r\n"
                      "SQL=[TCustomValues].[C5] = %s\r\nType=2\r\n");
}

// The program's one mapping over every order of the run.
void WriteMappings(Mapping which) {
    COrderProcessorSettings settings;
    MappingRecord mapping;
    mapping.TestType = 0;
    if (which == Mapping::CustomValue) {
        mapping.Name = "Set a custom value";
        mapping.DeliveredAction = 1;
        mapping.DeliveredValue = kCustomValue;
    } else {
        mapping.Name = "Colour and note the new orders";
        mapping.DeliveredAction = 0;
        mapping.DeliveredValue = "65535";
    }
    settings.Mappings.push_back(mapping);
    settings.Save();
}

} // namespace

int main(int argc, char** argv) {
    const long orders = argc > 1 ? std::atol(argv[1]) : 100000;
    if (argc > 2 || orders < kSmall) {
        std::fprintf(stderr, "usage: %s [orders, at least %ld]\n", argv[0], kSmall);
        return 2;
    }
    // The scheduler's window is made but never seen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const std::string base = MakeBenchFolder();
    if (base.empty())
        return 2;
    int status = 1;
    try {
        PrepareProgramFolder(base);
        std::printf("%u cores\n%10s %12s %14s %12s %12s %14s %10s\n", std::thread::hardware_concurrency(),
                    "orders", "program s", "program ms/o", "program cpu", "bare s", "bare ms/o", "peak MB");
        SizeResult small, full;
        Measure(base, kSmall, orders == kSmall, small);
        if (orders == kSmall)
            full = small;
        else
            Measure(base, orders, true, full);
        // A figure that was not measured (the program did not start) misses its target.
        auto perOrder = [](const ProgramRun& run, long count) {
            return run.seconds > 0 ? run.seconds / count : -1;
        };
        bool met = true;
        auto judge = [&met](bool targetMet) {
            met = met && targetMet;
            return targetMet ? "met" : "MISSED";
        };
        const double smallPerOrder = perOrder(small.program, small.orders);
        const double fullPerOrder = perOrder(full.program, full.orders);
        const double ratio = smallPerOrder > 0 && fullPerOrder > 0 ? fullPerOrder / smallPerOrder : -1;
        std::printf("per order at %ld against %ld: %.2f (target within %.1f) %s\n", orders, kSmall, ratio,
                    kTargetRatio, judge(ratio >= 0 && ratio <= kTargetRatio));
        const double pace =
            full.bareSeconds > 0 && full.program.seconds > 0 ? full.bareSeconds / full.program.seconds : -1;
        std::printf("program's pace as a share of the bare side at %ld: %.2f (target at least %.1f) %s\n",
                    orders, pace, kTargetPace, judge(pace >= kTargetPace));
        const long peakKB =
            std::max({small.program.peakKB, full.program.peakKB, full.inScheduler[0].peakKB,
                      full.inScheduler[1].peakKB, full.customValues[0].peakKB, full.customValues[1].peakKB,
                      full.colouringAgain.peakKB});
        const double peak = peakKB / 1024.0;
        std::printf("program's peak memory (its VmHWM): %.1f MB (target under %.0f MB) %s\n", peak,
                    kTargetPeakMegabytes, judge(peakKB > 0 && peak < kTargetPeakMegabytes));
        for (int i = 0; i < 2; ++i) {
            const RunList list = i == 0 ? RunList::SchedulerHidden : RunList::SchedulerShown;
            const double inList = perOrder(full.inScheduler[i], full.orders);
            const double share = inList > 0 && fullPerOrder > 0 ? inList / fullPerOrder : -1;
            std::printf("per order in the %s list against alone at %ld: %.2f (target at most %.1f) %s\n",
                        RunListName(list), orders, share, kTargetInScheduler,
                        judge(share >= 0 && share <= kTargetInScheduler));
        }
        // Each side's faster run; a run that was not measured counts as none.
        auto faster = [&](const ProgramRun& first, const ProgramRun& second) {
            const double a = perOrder(first, full.orders), b = perOrder(second, full.orders);
            return a > 0 && b > 0 ? std::min(a, b) : std::max(a, b);
        };
        const double customPerOrder = faster(full.customValues[0], full.customValues[1]);
        const double colouringPerOrder = faster(full.program, full.colouringAgain);
        const double custom =
            customPerOrder > 0 && colouringPerOrder > 0 ? customPerOrder / colouringPerOrder : -1;
        std::printf(
            "per order setting a custom value (no row yet) against colouring at %ld, the faster of two runs "
            "each: %.2f (target within %.1f) %s\n",
            orders, custom, kTargetCustomValues, judge(custom >= 0 && custom <= kTargetCustomValues));
        const bool checked = small.checked && full.checked;
        std::printf("every run completed and changed every order: %s\n", checked ? "yes" : "NO");
        status = met && checked ? 0 : 1;
    } catch (const CDBException& e) {
        std::fprintf(stderr, "database failure: %s\n", e.m_strError.GetString());
    }
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return status;
}
