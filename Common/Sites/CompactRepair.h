#pragma once
// The work behind the compact-and-repair and restore windows of the main program, without the
// windows: a site's order database file backed up, repaired and compacted, its statistics, its
// stored schema level set by hand, and the database put back from a backup.
#include "Common/Settings/RunListBox.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

class CSiteSession;

// The texts the compact-and-repair window shows.
struct OrderDatabaseStatistics {
    CString strCustomers;
    CString strSize; // "%.2f MBytes"
    CString strOrders;
    CString strProducts;
};

// Reads the current site's database; false, with the texts untouched, when its file is not found.
bool ReadOrderDatabaseStatistics(OrderDatabaseStatistics& statistics);

// The schema level stored under product code "FNKD"; 0 when none is stored.
long GetStoredOrderDatabaseLevel();
// Stores the level by hand. A level below the current one makes the next upgrade run the levels
// above it again. The caller then shows kRestartForLevelMessage.
bool SetStoredOrderDatabaseLevel(long level);
inline constexpr const char* kRestartForLevelMessage =
    "You should now stop and restart Fennick Order Processing to apply the database version";

// Files of a compaction: "<folder>/VQ_Orders_<yyyymmddhhmmss>.mdb" from the current local time.
CString MakeTimedDatabaseName(const CString& folder);
// The database's own folder; "websites/Repaired" under the program folder for a bare file name.
CString GetBackupFolder(const CString& databasePath);

// Backs the database up into a zip, repairs it, compacts it into a new file and puts that in
// place of the old one, writing its progress into listBox (null: the run log's own box) as a
// silent run; its messages (a database in use, a failed zip, the closing size) are boxes unless the
// caller's run is silent. startUpMode: the compact-at-start mode, on the file named by
// "LastDatabaseUsed", its messages as lines and without the closing one. A database that anyone has
// open is refused before anything is copied.
// True when every step worked; the database file is never left half-replaced.
bool CompactAndRepairOrderDatabase(CRunListBox* listBox, bool startUpMode);

// The restore window's check of the path it closes with: the message to show (with OK and
// Cancel), or empty when the path may be used.
CString CheckRestorePath(const CString& path);

// Puts the database in source (a database file, or a zip holding "VQ_Orders.mdb" as the
// compaction's and the import's backups are) in place of the site's database file, and brings it to
// this program's schema level through the site's data source. Nothing is replaced until the source
// has been unpacked beside the database and found to hold an order database. The replaced file is
// moved aside with a timed name in its folder and kept; when the restored file does not open at
// the current level it is removed and the replaced one put back. reason says why when false.
// Refused while anyone has the database open, this process included: the caller closes its own
// connections first.
bool RestoreOrderDatabase(const CSiteSession& site, const CString& source, CString& reason);
