#include "Common/Orders/ConnectionRecords.h"

#include "Common/Database/ConnectionTable.h"
#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Files/LockFile.h"
#include "Common/Settings/LogFile.h"
#include "Common/Files/NamedMutex.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Helpers/TextScrambler.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Win/System.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr const char* kTitle = "WendleHelper Error";

struct ConnectionName {
    CString record;
    long number;
};

struct ConnectionNameCache {
    std::vector<ConnectionName> entries;
    bool loaded = false;
    long rememberedNumber = -1;
    CString rememberedRecord;
};

ConnectionNameCache& Cache() {
    static ConnectionNameCache cache;
    return cache;
}

void ForgetRemembered() {
    Cache().rememberedNumber = -1;
    Cache().rememberedRecord.Empty();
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
    if (cache.loaded)
        return cache.loaded;
    cache.loaded = true;
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        CConnectionTable table;
        table.Open();
        for (; !table.IsEOF(); table.MoveNext()) {
            CString record;
            UnscrambleTextReversed(table.m_sConnect, record);
            cache.entries.push_back({record, table.m_nConnectID});
        }
        table.Close();
    });
    return cache.loaded;
}

void ClearConnectionNameCache() {
    ConnectionNameCache& cache = Cache();
    // The last name asked for belongs to the database in use as much as the entries do.
    ForgetRemembered();
    if (!cache.loaded)
        return;
    cache.entries.clear();
    cache.loaded = false;
}

CString GetConnectionName(CDBAccess* /*database*/, long number) {
    ConnectionNameCache& cache = Cache();
    if (number <= 0)
        return CString();
    if (number == cache.rememberedNumber)
        return cache.rememberedRecord;
    ForgetRemembered();
    LoadConnectionNames();
    auto found = std::find_if(cache.entries.begin(), cache.entries.end(),
                              [&](const ConnectionName& entry) { return entry.number == number; });
    if (found != cache.entries.end()) {
        cache.rememberedNumber = found->number;
        cache.rememberedRecord = found->record;
    }
    return cache.rememberedRecord;
}

long GetConnectionId(CDBAccess* database, const CString& record) {
    if (record.IsEmpty() || record[0] != '#')
        return -1;
    LoadConnectionNames();
    ConnectionNameCache& cache = Cache();
    auto found = std::find_if(cache.entries.begin(), cache.entries.end(),
                              [&](const ConnectionName& entry) { return entry.record == record; });
    if (found != cache.entries.end())
        return found->number;
    long number = 0;
    RunReported(kTitle, [&] {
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
    if (number <= 0)
        return -1;
    cache.entries.push_back({record, number});
    return number;
}
