#pragma once
// The backup copy of the current site's order database that an import takes before it writes and
// that the orders window takes at its close or on its command: one piece of code for both.
#include "Platform/Afx/String.h"

// The backup folder as a full path: a relative one (the default ".") lies in the program folder,
// not in whatever folder the program happened to be started from.
CString ResolveBackupFolder(const CString& folder);

// "<folder>/<stem>.mdb", or "<stem>-2.mdb", "<stem>-3.mdb", ... when that name or its zip is
// taken, so that no earlier backup is replaced.
CString FreeBackupName(const CString& folder, const CString& stem);

// Copies the current site's order database to backupPath and, with zip, packs the copy into a zip
// of its own name (one entry, "VQ_Orders.mdb"); the unzipped copy then goes. The copy is made by
// the database engine inside one read transaction, so rows another program is committing meanwhile
// are either wholly in it or not at all. A file already at backupPath is never replaced. The steps
// and any failure go to the run log; made is the file that holds the backup, and on failure
// problem says why and nothing half-written is left.
bool MakeOrderDatabaseBackup(const CString& backupPath, bool zip, CString& made, CString& problem);
// The same for the database file of any site.
bool MakeDatabaseFileBackup(const CString& database, const CString& backupPath, bool zip, CString& made,
                            CString& problem);

// A backup's name without its folder and extension: "VQ_Orders <site> <date> <time>", so that the
// backups of several sites can share a folder and none replaces another.
CString BackupFileStem(const CString& site);

// The current site's database file and its write-ahead log as they stand on disk (times and
// sizes): any write changes it, so an equal fingerprint means no change since it was taken. Empty
// when the file cannot be found.
CString OrderDatabaseFingerprint();
