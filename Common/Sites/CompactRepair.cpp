#include "Common/Sites/CompactRepair.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Database/ProductVersionTable.h"
#include "Common/Database/SiteSession.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Db/ConnectString.h"
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/ScratchFolder.h"
#include "Platform/Win/System.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace {

constexpr const char* kTitle = "Compact and Repair Error";
constexpr const char* kCaption = "Compact and Repair";
constexpr const char* kEntryName = "VQ_Orders.mdb";
constexpr double kBytesPerMegabyte = 1048576.0;
constexpr const char* kInUseMessage =
    "You cannot compact and repair the order database because another application "
    "has the database open, please close them and try again";

void Line(const CString& text) {
    g_Log.AddLine(text);
}

template <class... Args> void Line(const char* format, Args&&... args) {
    CString text;
    text.Format(format, std::forward<Args>(args)...);
    g_Log.AddLine(text);
}

// False when the file's status cannot be read.
bool FileMegabytes(const CString& path, double& megabytes) {
    std::error_code error;
    auto bytes = std::filesystem::file_size(path.GetString(), error);
    if (error)
        return false;
    megabytes = static_cast<double>(bytes) / kBytesPerMegabyte;
    return true;
}

// The run is silent so that its reports land in its list, but the person who pressed the window's
// button sees its messages as boxes; a compaction nobody watches (the start-up mode, an unattended
// caller) gets them as lines.
void ShowBox(const CString& text, bool asBox) {
    std::optional<CLogFile::ScopedUnattended> unwatched;
    if (!asBox)
        unwatched.emplace(g_Log);
    MessageBoxA(nullptr, text, kCaption, MB_OK);
}

void LogInstallerErrors() {
    for (const OdbcInstallerError& error : GetOdbcInstallerErrors(8))
        Line("Repair error:Rec: %d: %d, %x (%s)", error.record, static_cast<int>(error.retCode),
             static_cast<unsigned>(error.errorCode), CutText(error.message, 100));
}

// Ends one indented stage with its closing line.
bool EndStage(bool ok, const char* success, const char* failure) {
    g_Log.Indent(-1);
    Line(ok ? success : failure);
    return ok;
}

bool BackUp(const CString& database, const CString& folder, double& oldSize, bool boxes) {
    bool ok = true;
    Line("Copying existing database");
    g_Log.Indent(1);
    Line("Database found to backup: %s", database);
    if (FileMegabytes(database, oldSize))
        Line("Database is %.2f MBytes in size", oldSize);
    CString backup = MakeTimedDatabaseName(folder);
    Line("Database backed-up to: %s", backup);
    std::error_code error;
    std::filesystem::copy_file(database.GetString(), backup.GetString(),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        ok = false;
    } else {
        Line("Zipping up %s", backup);
        CString zipped = backup;
        int result = AddFileToZip(zipped, CString(), true, true, kEntryName);
        if (result != ZipDone) {
            CString text;
            text.Format("Error in compacting %s (%d)", backup, result);
            ShowBox(text, boxes);
            ok = false;
        } else {
            Line("Zipped OK!");
        }
    }
    return EndStage(ok, "Copied OK!", "Copying Failed!");
}

bool Repair(const CString& database) {
    Line("Repairing database");
    g_Log.Indent(1);
    bool ok = RepairDatabaseFile(database) != FALSE;
    if (!ok)
        LogInstallerErrors();
    return EndStage(ok, "Repaired OK!", "Repairing Failed!");
}

bool Compact(const CString& database, const CString& compacted) {
    Line("Compacting database to: %s", compacted);
    bool ok = CompactDatabaseFile(database, compacted) != FALSE;
    if (!ok)
        LogInstallerErrors();
    return EndStage(ok, "Compacted OK!", "Compaction Failed!");
}

bool MoveAside(const CString& database, const CString& aside) {
    Line("Renaming old database: %s", database);
    Line("to : %s", aside);
    bool ok = false;
    // Someone may have opened it since the first check; a connection kept over the move would go
    // on writing into the file moved aside.
    if (DatabaseFileInUse(database)) {
        Line(kInUseMessage);
    } else if (std::rename(database, aside) == 0) {
        Line("Database renamed successfully");
        ok = true;
    } else {
        Line(FormatWindowsError("Failed to rename database.", static_cast<DWORD>(errno)));
    }
    if (!ok)
        Line("Your database has not been compacted!");
    return EndStage(ok, "Renaming old database OK!", "Renaming old database Failed!");
}

bool PutInPlace(const CString& database, const CString& compacted, const CString& aside, double oldSize,
                bool startUpMode, bool boxes) {
    Line("Copying compacted database over original database");
    g_Log.Indent(1);
    Line("Copying compacted database: %s", compacted);
    Line("to database : %s", database);
    std::error_code error;
    std::filesystem::copy_file(compacted.GetString(), database.GetString(),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (!error) {
        Line("Database copied (and successfully compacted))");
        std::filesystem::remove(compacted.GetString(), error);
        std::filesystem::remove(aside.GetString(), error);
        double newSize = 0;
        if (FileMegabytes(database, newSize)) {
            Line("Database is now %.2f MBytes in size", newSize);
            if (!startUpMode) {
                // An empty old file would make the saving a division by nothing.
                double saving = oldSize > 0 ? (oldSize - newSize) * 100 / oldSize : 0;
                CString text;
                text.Format("Your database is now %.2f MBytes in size (%.2f%% smaller)", newSize, saving);
                ShowBox(text, boxes);
            }
        }
        return EndStage(true, "Copied OK!", "Copying Failed!");
    }
    Line(FormatWindowsError("Failed to copy compacted database.", static_cast<DWORD>(error.value())));
    Line("Your database has not been compacted!");
    // The rename replaces whatever part of the copy was written.
    if (std::rename(aside, database) == 0)
        Line("Your original database has been put back.");
    else
        Line("There was a problem replacing your database, you should retrieve from the backup made.");
    return EndStage(false, "Copied OK!", "Copying Failed!");
}

// Read from the data source where it names the file: opening the database to ask would switch a
// file that someone holds in rollback-journal mode over to write-ahead mode.
CString CurrentDatabaseFile() {
    CString dsn = ConnectStringAttribute(CDBAccess::BuildDefaultConnect(), "DSN");
    if (!dsn.IsEmpty()) {
        CString file = GetDataSourceAttribute(dsn, "Database");
        if (!file.IsEmpty() && GetDataSourceAttribute(dsn, "Driver") == kSQLiteOdbcDriver)
            return file;
    }
    CDBAccess current;
    return current.GetDatabaseFileName();
}

bool RunCompaction(bool startUpMode, bool boxes) {
    CString database;
    if (startUpMode) {
        database = ToSystemPath(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "LastDatabaseUsed", ""));
    } else {
        database = CurrentDatabaseFile();
    }

    // Access kept a lock file while the database was open (and the compact-at-start mode deleted
    // it); SQLite's files beside the database are its own and are never touched here.
    if (DatabaseFileInUse(database)) {
        ShowBox(kInUseMessage, boxes);
        return false;
    }

    CString folder = GetBackupFolder(database);
    CreateFolderPath(folder, false);

    double oldSize = 0;
    if (!BackUp(database, folder, oldSize, boxes) || !Repair(database))
        return false;

    Line("Compacting database");
    g_Log.Indent(1);
    Sleep(1000);
    CString compacted = MakeTimedDatabaseName(folder);
    if (!Compact(database, compacted))
        return false;

    Line("Renaming old database before copying compacted database");
    g_Log.Indent(1);
    Sleep(1000);
    CString aside = MakeTimedDatabaseName(folder);
    if (!MoveAside(database, aside))
        return false;
    return PutInPlace(database, compacted, aside, oldSize, startUpMode, boxes);
}

// The database file of a backup: the compaction's entry name, else the one database in it.
CString FindBackupDatabase(const CStringArray& files) {
    CString only;
    int databases = 0;
    for (int i = 0; i < files.GetSize(); ++i) {
        const CString& file = files[i];
        if (file.Left(2) == "**")
            continue;
        if (GetFileNameFromPath(file).CompareNoCase(kEntryName) == 0)
            return file;
        if (file.Right(4).CompareNoCase(".mdb") == 0) {
            only = file;
            ++databases;
        }
    }
    return databases == 1 ? only : CString();
}

// An order database: SQLite's check passes (a damaged index is mended on the way) and every table
// and column of the base schema reads, whatever level it is at.
bool IsSoundOrderDatabase(const CString& path) {
    if (!RepairDatabaseFile(path) || path.Find(';') >= 0)
        return false;
    CDBAccess candidate(true, "ODBC;DRIVER=SQLite3;NoCreat=1;Database=" + path);
    return candidate.IsOpen() && FindMissingOrderColumns(candidate, 0, 0).GetSize() == 0;
}

// The files SQLite keeps beside a database: they belong to the file of their name, so they move
// with it; a journal left beside another file would be read as part of it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Moves the database and its companions; on failure whatever moved goes back.
bool MoveDatabaseFiles(const CString& from, const CString& to) {
    if (std::rename(from, to) != 0)
        return false;
    for (const char* suffix : kCompanionSuffixes) {
        if (!WaitForFile(from + suffix, 1, 0))
            continue;
        if (std::rename(from + suffix, to + suffix) != 0) {
            int saved = errno;
            for (const char* back : kCompanionSuffixes)
                std::rename(to + back, from + back);
            std::rename(to, from);
            errno = saved;
            return false;
        }
    }
    return true;
}

void RemoveDatabaseFiles(const CString& path) {
    std::error_code ignored;
    for (const char* suffix : kCompanionSuffixes)
        std::filesystem::remove((path + suffix).GetString(), ignored);
    std::filesystem::remove(path.GetString(), ignored);
}

// A timed name in the folder that no file has yet: a second restore within the same second must
// not rename over the file the first one kept.
CString FreeTimedDatabaseName(const CString& folder) {
    CString name = MakeTimedDatabaseName(folder);
    for (int tries = 0; tries < 5 && WaitForFile(name, 1, 0); ++tries) {
        Sleep(1000);
        name = MakeTimedDatabaseName(folder);
    }
    return WaitForFile(name, 1, 0) ? CString() : name;
}

// Brings the restored file to this program's level through the site's own data source; empty when
// it opens there with every table and column of the level, else what is wrong.
CString OpenRestoredDatabase(const CSiteSession& site) {
    CString problem = "The restored database cannot be opened";
    // Reported here rather than by the caller's frame: the replaced database must still go back.
    RunReported(kTitle, [&] {
        CSiteSession::ScopedCurrent current(site);
        UpgradeOrderDatabase();
        int level = CProductVersionTable().GetVersion(CProductVersionTable::kOrderSchemaProduct, 0);
        CDBAccess restored(site, true);
        if (!restored.IsOpen())
            return;
        if (level < kOrderDatabaseLevel) {
            problem.Format("The restored database cannot be brought to version %d (it stopped at %d)",
                           kOrderDatabaseLevel, level);
            return;
        }
        CStringArray missing = FindMissingOrderColumns(restored, 0, kOrderDatabaseLevel);
        problem = missing.GetSize() > 0 ? "The restored database lacks " + missing[0] : CString();
    });
    return problem;
}

constexpr const char* kRestoreInUse =
    "The order database is open in another application, please close it and try again";

bool Restore(const CSiteSession& site, const CString& source, CString& reason) {
    const CString database = ToSystemPath(site.GetDatabasePath());
    if (database.IsEmpty()) {
        reason = "This site's database is not a file that can be restored";
        return false;
    }
    if (!WaitForFile(source, 1, 0)) {
        reason = "The file does not exist";
        return false;
    }
    if (DatabaseFileInUse(database)) {
        reason = kRestoreInUse;
        return false;
    }
    CString folder, separator;
    SplitPath(database, folder, separator);
    if (folder.IsEmpty())
        folder = ".";
    // Unpacked beside the database, so that putting it in place is one rename on one file system.
    CScratchFolder scratch("VQ_Restore_", folder);
    if (scratch.Path().IsEmpty()) {
        reason.Format("Cannot make a working folder in %s", folder);
        return false;
    }
    CString candidate;
    if (source.Right(4).CompareNoCase(".zip") == 0) {
        CStringArray files;
        int result = ExtractZip(source, scratch.Path(), files, false, true);
        if (result != ZipDone) {
            reason.Format("The backup %s cannot be unzipped (%d)", source, result);
            return false;
        }
        candidate = FindBackupDatabase(files);
        if (candidate.IsEmpty()) {
            reason.Format("The backup %s holds no order database", source);
            return false;
        }
    } else {
        candidate = JoinPath(scratch.Path(), kEntryName);
        std::error_code error;
        std::filesystem::copy_file(source.GetString(), candidate.GetString(), error);
        if (error) {
            reason = FormatWindowsError("Cannot copy the backup.", static_cast<DWORD>(error.value()));
            return false;
        }
    }
    if (!IsSoundOrderDatabase(candidate)) {
        reason.Format("%s is not an order database", source);
        return false;
    }
    if (DatabaseFileInUse(database)) {
        reason = kRestoreInUse;
        return false;
    }

    // The replaced database is moved aside, not copied: it is the user's way back, and it goes back
    // in place when the restored one does not open.
    CString aside;
    const bool hadDatabase = WaitForFile(database, 1, 0);
    if (hadDatabase) {
        CString keep = GetBackupFolder(database);
        CreateFolderPath(keep, false);
        aside = FreeTimedDatabaseName(keep);
        if (aside.IsEmpty()) {
            reason.Format("There is no free name to keep the current database under in %s", keep);
            return false;
        }
        if (!MoveDatabaseFiles(database, aside)) {
            reason = FormatWindowsError("Cannot move the current database aside.", static_cast<DWORD>(errno));
            return false;
        }
    }
    if (std::rename(candidate, database) != 0) {
        reason = FormatWindowsError("Cannot put the restored database in place.", static_cast<DWORD>(errno));
        if (hadDatabase && !MoveDatabaseFiles(aside, database))
            reason += "\nYour database is kept as " + aside;
        return false;
    }
    CString problem = OpenRestoredDatabase(site);
    if (problem.IsEmpty()) {
        if (hadDatabase)
            g_Log.AddLine("The replaced database is kept as: " + aside);
        return true;
    }
    reason = problem;
    RemoveDatabaseFiles(database);
    if (hadDatabase && !MoveDatabaseFiles(aside, database))
        reason += "\nYour database could not be put back; it is kept as " + aside;
    return false;
}

} // namespace

CString MakeTimedDatabaseName(const CString& folder) {
    std::time_t now = afx::NowTimeT();
    std::tm local{};
    localtime_r(&now, &local);
    CString name;
    name.Format("%s/VQ_Orders_%04d%02d%02d%02d%02d%02d.mdb", folder, local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

CString GetBackupFolder(const CString& databasePath) {
    int slash = databasePath.ReverseFind('/');
    if (slash < 0)
        return GetProgramPath("websites/Repaired");
    return databasePath.Left(slash);
}

bool ReadOrderDatabaseStatistics(OrderDatabaseStatistics& statistics) {
    bool found = false;
    RunReported(kTitle, [&] {
        SetErrorStep(-4);
        CDBAccess database;
        double megabytes = 0;
        if (!FileMegabytes(database.GetDatabaseFileName(), megabytes))
            return;
        auto count = [&](const char* sql) {
            CString text;
            text.Format("%ld", database.QueryLong(sql));
            return text;
        };
        statistics.strCustomers = count("select count(ID) from TCustomer");
        statistics.strSize.Format("%.2f MBytes", megabytes);
        statistics.strOrders = count("select count(ID) from TOrder");
        statistics.strProducts = count("select count(nID) from TProductMain");
        found = true;
    });
    return found;
}

long GetStoredOrderDatabaseLevel() {
    long level = 0;
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        level = CProductVersionTable().GetVersion(CProductVersionTable::kOrderSchemaProduct, 0);
    });
    return level;
}

bool SetStoredOrderDatabaseLevel(long level) {
    return RunReported(kTitle, [&] {
        SetErrorStep(-2);
        CProductVersionTable table;
        table.SetVersion(CProductVersionTable::kOrderSchemaProduct, static_cast<int>(level));
        if (table.GetVersion(CProductVersionTable::kOrderSchemaProduct, -1) != level)
            throw CDBException(SQL_ERROR, "The database version could not be stored.");
    });
}

bool CompactAndRepairOrderDatabase(CRunListBox* listBox, bool startUpMode) {
    const bool boxes = !startUpMode && !g_Log.IsUnattended();
    CLogFile::ScopedListBox box(g_Log, listBox ? listBox : g_Log.GetListBox());
    CLogFile::ScopedSilent silent(g_Log);
    g_Log.SetMark(true);
    g_Log.Indent(-g_Log.GetIndent());
    Line("Starting Compact and Repair");
    g_Log.Indent(1);

    bool ok = false;
    if (!RunReported(kTitle, [&] {
            SetErrorStep(-3);
            ok = RunCompaction(startUpMode, boxes);
        }))
        ok = false;

    g_Log.Indent(-g_Log.GetIndent());
    Line(ok ? "Completed Compact and Repair" : "Completed Compact and Repair (with errors)");
    g_Log.TakeMarkedLines();
    return ok;
}

CString CheckRestorePath(const CString& path) {
    if (path.IsEmpty())
        return "Please enter a file to restore from";
    if (!WaitForFile(path, 1, 0))
        return "The file does not exist";
    return CString();
}

bool RestoreOrderDatabase(const CSiteSession& site, const CString& source, CString& reason) {
    reason.Empty();
    bool restored = false;
    if (!RunReported(kTitle, [&] { restored = Restore(site, ToSystemPath(source), reason); }))
        reason = "The restore failed";
    return restored;
}
