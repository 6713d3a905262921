/*
 * Builds a time-stamped name for a copy of a site's order database and runs the shared backup
 * under it, giving back whether that succeeded.
 */
#include "Main/import/ImportBackup.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Sites/OrderDatabaseBackup.h"
#include "Platform/Afx/Clock.h"

#include <ctime>

namespace {

constexpr const char* kImportBackupTitle = "Import Orders Dialog Error";

} // namespace

CString MakeImportBackupName(const CString& backupFolder, const CString& siteName) {
    std::time_t now = afx::NowTimeT();
    std::tm local{};
    localtime_r(&now, &local);
    CString name;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 become 202403. The zero padding
    // makes one site's names sort by time.
    name.Format("%s/Backup%sV%d_%04d%02d%02d%02d%02d%02d.mdb", backupFolder, siteName, 1,
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec);
    return name;
}

bool BackupOrderDatabase(const CString& backupFolder, const CString& siteName) {
    bool ok = false;
    RunReported(kImportBackupTitle, [&] {
        CString made, problem;
        ok = MakeOrderDatabaseBackup(MakeImportBackupName(backupFolder, siteName), true, made, problem);
    });
    return ok;
}
