#pragma once
// The copy of a site's order database that an import may take before it writes anything.
#include "Platform/Afx/String.h"

// "<folder>/Backup<site>V1_<yyyymmddhhmmss>.mdb" from the current local time.
CString MakeImportBackupName(const CString& backupFolder, const CString& siteName);

// The shared order database backup (Common/Sites/OrderDatabaseBackup.h) under that name in
// backupFolder, zipped. The steps and any failure go to the run log only; true when the zip was
// made.
bool BackupOrderDatabase(const CString& backupFolder, const CString& siteName);
