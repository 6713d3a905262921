#pragma once
// What the benchmarks share: each builds its sites in a program folder of its own.
#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Sites/Sites.h"

#include <filesystem>
#include <string>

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
