#pragma once
// What the benchmarks share: each builds its sites in a program folder of its own.
#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Helpers/FileHelpers.h"

#include <filesystem>
#include <string>

// A site of the bench's own with an order database at the current level.
inline void MakeSite(const std::string& base, const char* site) {
    const std::string relative = std::string("websites/") + site + "/VQ_Orders.mdb";
    std::filesystem::create_directories(base + "/program/websites/" + site);
    WriteFileText((base + "/program/" + relative).c_str(), "");
    CString path = relative.c_str();
    path.Replace("/", "\\");
    if (!CDBAccess::EnsureSiteDSN(site, "", 30, path))
        throw CDBException(AFX_SQL_ERROR, "the site's database file is missing");
    CDBAccess::BuildSiteDSNName(site, "", kSiteDSNPrefix, 30);
    {
        CDBAccess db(true);
        if (!CreateBaseOrderTables(db))
            throw CDBException(AFX_SQL_ERROR, "the order tables could not be made");
    }
    UpgradeOrderDatabase();
    CDBAccess db(true);
    EnsureOrderIndexes(db);
}
