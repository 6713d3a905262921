/*
 * Makes backup copies of an order database and tells whether that database has changed on disk. A
 * caller normally builds the target path first, folder, then timed stem, then a free name, and
 * hands it to the backup functions. Both of those end in one routine that copies through the
 * database engine and then, on request, zips the copy. Failures come back as text in problem, and
 * the same text goes to the run log.
 */
#include "Common/Sites/OrderDatabaseBackup.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Platform/Afx/Time.h"
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Win/System.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kBackupEntryName = "VQ_Orders.mdb";
constexpr const char* kBackupCopyFailed = "Failed to copy database. Is database in use?";
constexpr int kLastFreeBackupNumber = 10000;

// Returns the line it logged, so a failure can be logged and handed to the caller in the same
// words.
template <class... Args> CString BackupLine(const char* format, Args&&... args) {
    CString text;
    text.Format(format, std::forward<Args>(args)...);
    g_Log.AddLine(text);
    return text;
}

// A path that can't be examined counts as taken: an unknown state must not lead to a file being
// overwritten.
bool BackupNameTaken(const CString& path) {
    std::error_code error;
    return std::filesystem::exists(path.GetString(), error) || error;
}

// Empty when the database doesn't open; the copy step turns that into a "no such file" failure.
CString BackupSourceFile() {
    CDBAccess db;
    return db.IsOpen() ? db.GetDatabaseFileName() : CString();
}

// The engine's own copy: a plain file copy of a database another program is writing can lose or
// tear its last commits.
bool CopyDatabaseByEngine(const CString& database, const CString& backup, CString& problem) {
    if (database.IsEmpty()) {
        problem = FormatWindowsError(kBackupCopyFailed, ENOENT);
        g_Log.AddLine(problem);
        return false;
    }
    // Must stay ahead of the engine call: the failure path below deletes whatever lies at backup,
    // and returning here keeps an earlier file out of its reach.
    if (BackupNameTaken(backup)) {
        problem = BackupLine("%s [%s already exists]", kBackupCopyFailed, backup);
        return false;
    }
    if (CompactDatabaseFile(database, backup))
        return true;
    std::vector<OdbcInstallerError> errors = GetOdbcInstallerErrors(1);
    problem = BackupLine("%s [%s]", kBackupCopyFailed,
                         errors.empty() ? CString("unknown error") : errors.front().message);
    // A copy the engine gave up on part-way is no backup; the name was free before it began.
    std::error_code ignored;
    std::filesystem::remove(backup.GetString(), ignored);
    return false;
}

} // namespace

CString ResolveBackupFolder(const CString& folder) {
    std::filesystem::path path(ToSystemPath(folder).GetString());
    if (path.is_relative())
        path = std::filesystem::path(GetProgramFolder().GetString()) / path;
    CString resolved = path.lexically_normal().string().c_str();
    // "." gives a trailing separator; the names made from the folder add their own.
    while (resolved.GetLength() > 1 && resolved.Right(1) == "/")
        resolved = resolved.Left(resolved.GetLength() - 1);
    return resolved;
}

// The zip name is tested too because zipping takes the .mdb away: with only "X.zip" left from an
// earlier run, "X.mdb" looks free, yet the result is "X-2.mdb". If every number up to the limit is
// taken, the last name tried is returned and the copy step refuses it.
CString FreeBackupName(const CString& folder, const CString& stem) {
    CString name;
    for (int number = 1; number <= kLastFreeBackupNumber; ++number) {
        name = folder + "/" + stem;
        if (number > 1)
            name.AppendFormat("-%d", number);
        if (!BackupNameTaken(name + ".mdb") && !BackupNameTaken(name + ".zip"))
            break;
    }
    return name + ".mdb";
}

CString BackupFileStem(const CString& site) {
    CString stem;
    // The time is written with hyphens because Windows file names can't hold colons.
    stem.Format("VQ_Orders %s %s", site, CTime::GetCurrentTime().Format("%Y-%m-%d %H-%M-%S"));
    return stem;
}

bool MakeOrderDatabaseBackup(const CString& backupPath, bool zip, CString& made, CString& problem) {
    SetErrorStep(1);
    return MakeDatabaseFileBackup(BackupSourceFile(), backupPath, zip, made, problem);
}

bool MakeDatabaseFileBackup(const CString& database, const CString& backupPath, bool zip, CString& made,
                            CString& problem) {
    // Emptied before the paths are read, so made and problem must not be the same variables as
    // database or backupPath.
    made.Empty();
    problem.Empty();
    g_Log.AddLine("Backing up existing database");
    CLogIndentScope indent;
    BackupLine("Database found to backup: %s", database);
    BackupLine("Database backed-up to: %s", backupPath);
    SetErrorStep(2);
    if (!CopyDatabaseByEngine(database, backupPath, problem))
        return false;
    if (!zip) {
        made = backupPath;
        return true;
    }
    SetErrorStep(3);
    BackupLine("Zipping up %s", backupPath);
    // A separate variable because made is taken from it after the call, while the failure message
    // still needs the .mdb path.
    CString zipped = backupPath;
    const int result = AddFileToZip(zipped, CString(), true, true, kBackupEntryName);
    if (result != ZipDone) {
        // The unzipped copy stays: it is still a whole backup.
        problem = BackupLine("Error in compacting %s (%d)", backupPath, result);
        return false;
    }
    g_Log.AddLine("Zipped OK!");
    made = zipped;
    return true;
}

CString OrderDatabaseFingerprint() {
    const CString database = BackupSourceFile();
    if (database.IsEmpty())
        return CString();
    CString print;
    // A missing file adds "-;", so a log that appears later changes the result: "4096:17;-;"
    // becomes "4096:17;32:18;". The times are raw clock counts, fit only for comparing.
    for (const CString& file : {database, database + "-wal"}) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file.GetString(), error);
        if (error) {
            print += "-;";
            continue;
        }
        const auto written = std::filesystem::last_write_time(file.GetString(), error);
        print.AppendFormat("%llu:%lld;", static_cast<unsigned long long>(size),
                           static_cast<long long>(written.time_since_epoch().count()));
    }
    return print;
}
