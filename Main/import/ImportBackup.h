#pragma once
// The copy of a site's order database that an import may take before it writes anything.
#include "Platform/Afx/String.h"

// "<folder>/Backup<site>V1_<yyyymmddhhmmss>.mdb" from the current local time.
CString MakeImportBackupName(const CString& backupFolder, const CString& siteName);

// Copies the current site's order database into backupFolder and packs the copy into a zip of
// its own name (one entry, "VQ_Orders.mdb"); the unzipped copy goes. The copy is made by the
// database engine, so rows another program is committing meanwhile are either wholly in it or
// not at all. The steps and any failure go to the run log only; true when the zip was made.
bool BackupOrderDatabase(const CString& backupFolder, const CString& siteName);
