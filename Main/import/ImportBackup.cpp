#include "Main/import/ImportBackup.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Db/OdbcInstaller.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kImportBackupTitle = "Import Orders Dialog Error";
constexpr const char* kEntryName = "VQ_Orders.mdb";
constexpr const char* kCopyFailed = "Failed to copy database. Is database in use?";

template <class... Args> void Line(const char* format, Args&&... args) {
    CString text;
    text.Format(format, std::forward<Args>(args)...);
    g_Log.AddLine(text);
}

CString CurrentDatabaseFile() {
    CDBAccess db;
    return db.IsOpen() ? db.GetDatabaseFileName() : CString();
}

// The engine's own copy: a plain file copy of a database another program is writing can lose
// or tear its last commits.
bool CopyDatabase(const CString& database, const CString& backup) {
    if (database.IsEmpty()) {
        g_Log.AddLine(FormatWindowsError(kCopyFailed, ENOENT));
        return false;
    }
    std::error_code ignored;
    std::filesystem::remove(backup.GetString(), ignored);
    if (CompactDatabaseFile(database, backup))
        return true;
    std::vector<OdbcInstallerError> errors = GetOdbcInstallerErrors(1);
    Line("%s [%s]", kCopyFailed, errors.empty() ? CString("unknown error") : errors.front().message);
    // A copy the engine gave up on part-way is no backup.
    std::filesystem::remove(backup.GetString(), ignored);
    return false;
}

} // namespace

CString MakeImportBackupName(const CString& backupFolder, const CString& siteName) {
    std::time_t now = afx::NowTimeT();
    std::tm local{};
    localtime_r(&now, &local);
    CString name;
    name.Format("%s/Backup%sV%d_%04d%02d%02d%02d%02d%02d.mdb", backupFolder, siteName, 1,
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec);
    return name;
}

bool BackupOrderDatabase(const CString& backupFolder, const CString& siteName) {
    bool ok = false;
    RunReported(kImportBackupTitle, [&] {
        SetErrorStep(1);
        CString database = CurrentDatabaseFile();
        CString backup = MakeImportBackupName(backupFolder, siteName);
        g_Log.AddLine("Backing up existing database");
        CLogIndentScope indent;
        Line("Database found to backup: %s", database);
        Line("Database backed-up to: %s", backup);
        SetErrorStep(2);
        if (!CopyDatabase(database, backup))
            return;
        SetErrorStep(3);
        Line("Zipping up %s", backup);
        CString zipped = backup;
        int result = AddFileToZip(zipped, CString(), true, true, kEntryName);
        if (result != ZipDone) {
            Line("Error in compacting %s (%d)", backup, result);
            return;
        }
        g_Log.AddLine("Zipped OK!");
        ok = true;
    });
    return ok;
}
