#pragma once
// What the benchmarks share: each builds its sites in a program folder of its own.
#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Sites/Sites.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// A new folder for the bench's data sources, settings, log and program folder ("program"), so the
// user's are never touched; empty when it cannot be made.
inline std::string MakeBenchFolder() {
    std::string base = (std::filesystem::temp_directory_path() / "vqbench-XXXXXX").string();
    if (!mkdtemp(base.data()))
        return std::string();
    setenv("ODBCINI", (base + "/odbc.ini").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("VQ_PROGRAM_FOLDER", (base + "/program").c_str(), 1);
    return base;
}

// A site of the bench's own in the program folder below base, with an order database at the
// current level. The caller makes it current.
inline CSiteSession MakeSite(const std::string& base, const char* site) {
    std::filesystem::create_directories(base + "/program/websites/" + site);
    CSiteSession session = MakeSiteSession(site);
    WriteFileText(session.GetDatabasePath(), "");
    if (!session.EnsureSiteDSN())
        throw CDBException(AFX_SQL_ERROR, "the site's database file is missing");
    CSiteSession::ScopedCurrent current(session);
    {
        CDBAccess db(true);
        if (!CreateBaseOrderTables(db))
            throw CDBException(AFX_SQL_ERROR, "the order tables could not be made");
    }
    UpgradeOrderDatabase();
    CDBAccess db(true);
    EnsureOrderIndexes(db);
    return session;
}

// The peak resident size of a process (VmHWM in its /proc status), in kB; 0 when it cannot be
// read (the process has gone). Not getrusage's ru_maxrss: that carries the largest size of the
// process that started this one across exec (127 MB for a bench started by a Python script), and
// a child's counts what it had when it was forked. VmHWM starts afresh at exec.
inline long PeakKB(const std::string& pid = "self") {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

inline double PeakMegabytes() {
    return static_cast<double>(PeakKB()) / 1024.0;
}

// Sets this process's peak back to its present size, so that what it held before does not count.
inline void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Every process with its parent, read from /proc.
inline std::map<pid_t, pid_t> ProcessParents() {
    std::map<pid_t, pid_t> parents;
    DIR* proc = opendir("/proc");
    if (!proc)
        return parents;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            continue;
        // The name in parentheses may hold spaces: the fields after it start past the last ')'.
        const size_t close = text.rfind(')');
        char state = 0;
        int parent = 0;
        if (close != std::string::npos &&
            std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2)
            parents[pid] = parent;
    }
    closedir(proc);
    return parents;
}

// The program a process runs; empty when it has gone.
inline std::string ProcessProgram(const std::string& pid) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + pid + "/exe", error).string();
}

// The peak of the programs this one starts while it lives, each its own VmHWM: read every few
// milliseconds from another thread until the program ends. VmHWM only grows, so the last reading
// is the program's peak but for what it took in its last few milliseconds. A child still running
// this program (forked, not yet started the other) is not read: its figure is this one's.
class CChildPeaks {
public:
    CChildPeaks() : m_thread([this] { Run(); }) {}
    ~CChildPeaks() { Stop(); }
    CChildPeaks(const CChildPeaks&) = delete;
    CChildPeaks& operator=(const CChildPeaks&) = delete;

    // The highest of the children's peaks, in kB; read after Stop.
    long PeakKB() const { return m_peakKB; }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Run() {
        const pid_t self = getpid();
        const std::string ownProgram = ProcessProgram("self");
        std::vector<pid_t> children;
        while (!m_stop) {
            // A known child is read alone; /proc is searched only while none is known.
            std::vector<pid_t> alive;
            for (pid_t child : children) {
                const std::string pid = std::to_string(child);
                const std::string program = ProcessProgram(pid);
                if (program.empty())
                    continue;
                alive.push_back(child);
                if (program != ownProgram) {
                    const long kb = ::PeakKB(pid);
                    if (kb > m_peakKB)
                        m_peakKB = kb;
                }
            }
            children = std::move(alive);
            if (children.empty())
                for (const auto& [pid, parent] : ProcessParents())
                    if (parent == self)
                        children.push_back(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peakKB{0};
    std::thread m_thread;
};
