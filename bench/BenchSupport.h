#pragma once
// What the benchmarks share: each builds its sites in a program folder of its own.
#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Sites/Sites.h"

#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <string>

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

// The largest resident size so far, in megabytes: of this program (RUSAGE_SELF) or of any program
// it started and reaped (RUSAGE_CHILDREN).
inline double PeakMegabytes(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}
