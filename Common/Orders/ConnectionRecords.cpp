#include "Common/Orders/ConnectionRecords.h"

#include "Common/Database/ConnectionTable.h"
#include "Common/Database/DBAccess.h"
#include "Common/Database/SiteSession.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Files/LockFile.h"
#include "Common/Files/NamedMutex.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Win/System.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kConnectionRecordsTitle = "WendleHelper Error";

struct ConnectionName {
    CString record;
    long number;
};

// The records of one site's database.
struct ConnectionNames {
    std::vector<ConnectionName> entries;
    bool loaded = false;
    long rememberedNumber = -1;
    CString rememberedRecord;
};

// Each site's records under its data source name: runs on different sites may work at once, each
// on its own thread.
struct ConnectionNameCache {
    std::mutex lock;
    std::map<std::string, ConnectionNames> sites;
};

ConnectionNameCache& Cache() {
    static ConnectionNameCache cache;
    return cache;
}

// The records of the calling thread's current site; the cache's lock must be held.
ConnectionNames& CurrentSiteNames() {
    return Cache().sites[CSiteSession::Current().GetDSNBaseName().str()];
}

// Steps 3 and 4 of a new record, under the lock: 0 when the record could not be stored.
long StoreNewRecord(CDBAccess& database, const CString& record) {
    CString highest;
    // An empty table leaves the text empty; a failed query must not read as an empty table, or the
    // new record would take a number that is in use.
    if (!database.QueryValue("select top 1 nConnectID from TConnect order by nConnectID desc", highest))
        return 0;
    const long number = std::max(1L, AfxAtol(highest) + 1);
    CString scrambled;
    ScrambleTextReversed(record, scrambled);
    CString sql;
    sql.Format("INSERT INTO TConnect (nConnectID, sConnect) VALUES (%ld, '%s')", number,
               EscapeSqlQuotes(scrambled));
    return database.Execute(sql) ? number : 0;
}

} // namespace

bool LoadConnectionNames() {
    ConnectionNameCache& cache = Cache();
    {
        std::lock_guard hold(cache.lock);
        if (CurrentSiteNames().loaded)
            return true;
    }
    std::vector<ConnectionName> entries;
    RunReported(kConnectionRecordsTitle, [&] {
        SetErrorStep(-1);
        CConnectionTable table;
        table.Open();
        for (; !table.IsEOF(); table.MoveNext()) {
            CString record;
            UnscrambleTextReversed(table.m_sConnect, record);
            entries.push_back({record, table.m_nConnectID});
        }
        table.Close();
    });
    std::lock_guard hold(cache.lock);
    ConnectionNames& names = CurrentSiteNames();
    if (!names.loaded) {
        names.entries = std::move(entries);
        names.loaded = true;
    }
    return names.loaded;
}

void ClearConnectionNameCache() {
    ConnectionNameCache& cache = Cache();
    // The last name asked for belongs to the database in use as much as the entries do.
    std::lock_guard hold(cache.lock);
    cache.sites.clear();
}

CString GetConnectionName(long number) {
    if (number <= 0)
        return CString();
    ConnectionNameCache& cache = Cache();
    {
        std::lock_guard hold(cache.lock);
        ConnectionNames& names = CurrentSiteNames();
        if (number == names.rememberedNumber)
            return names.rememberedRecord;
        names.rememberedNumber = -1;
        names.rememberedRecord.Empty();
    }
    LoadConnectionNames();
    std::lock_guard hold(cache.lock);
    ConnectionNames& names = CurrentSiteNames();
    auto found = std::find_if(names.entries.begin(), names.entries.end(),
                              [&](const ConnectionName& entry) { return entry.number == number; });
    if (found != names.entries.end()) {
        names.rememberedNumber = found->number;
        names.rememberedRecord = found->record;
    }
    return names.rememberedRecord;
}

namespace {

// A record not yet in the table stored under the next number, under the lock record; 0 when it
// could not be stored. database: none opens the current site's for the call.
long StoreRecordUnderLock(CDBAccess* database, const CString& record) {
    long number = 0;
    RunReported(kConnectionRecordsTitle, [&] {
        SetErrorStep(-2);
        // Declared before the lock file: the slot goes before the next program of this PC may
        // take the record under the same owner.
        CNamedMutex programsOfThisPC(kAllocationMutexName);
        CLockFile lockFile(kOrderLockFileName, 30, 20);
        if (!TakeAllocationLock(programsOfThisPC, lockFile, GetProgramFolder(), kConnectLockRecord)) {
            CString line;
            line.Format("A new connection record was not stored: the lock record \"%s\" could not be taken",
                        kConnectLockRecord);
            if (!lockFile.GetHolder().IsEmpty())
                line += " (held by " + lockFile.GetHolder() + ")";
            g_Log.AddLine(line);
            g_Log.WriteFileLine(line, true);
            return;
        }
        std::unique_ptr<CDBAccess> own;
        if (!database) {
            own = std::make_unique<CDBAccess>(true);
            database = own.get();
        }
        SetErrorStep(-3);
        number = StoreNewRecord(*database, record);
    });
    return number;
}

} // namespace

long GetConnectionId(CDBAccess* database, const CString& record) {
    if (record.IsEmpty() || record[0] != '#')
        return -1;
    LoadConnectionNames();
    ConnectionNameCache& cache = Cache();
    {
        std::lock_guard hold(cache.lock);
        const ConnectionNames& names = CurrentSiteNames();
        auto found = std::find_if(names.entries.begin(), names.entries.end(),
                                  [&](const ConnectionName& entry) { return entry.record == record; });
        if (found != names.entries.end())
            return found->number;
    }
    const long number = StoreRecordUnderLock(database, record);
    if (number <= 0)
        return -1;
    std::lock_guard hold(cache.lock);
    CurrentSiteNames().entries.push_back({record, number});
    return number;
}

CString ReadConnectionRecord(CDBAccess& database, long number) {
    CString scrambled, record;
    if (number > 0 && database.QueryFirstBound("select sConnect from TConnect where nConnectID = ?",
                                               {static_cast<long long>(number)}, scrambled))
        UnscrambleTextReversed(scrambled, record);
    return record;
}

long FindOrStoreConnectionRecord(CDBAccess& database, const CString& record) {
    if (record.IsEmpty() || record[0] != '#')
        return -1;
    std::vector<CStringArray> rows;
    if (!database.QueryRowsBound("select nConnectID, sConnect from TConnect", {}, rows))
        return -1;
    for (const CStringArray& row : rows) {
        CString stored;
        if (row.GetSize() > 1)
            UnscrambleTextReversed(row[1], stored);
        if (stored == record)
            return AfxAtol(row[0]);
    }
    const long number = StoreRecordUnderLock(&database, record);
    if (number <= 0)
        return -1;
    // Whatever cache holds this database's records has not seen the new one.
    ClearConnectionNameCache();
    return number;
}
