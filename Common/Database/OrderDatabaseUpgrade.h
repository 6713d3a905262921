#pragma once
// Brings the current site's order database to the schema level of this program by running the
// numbered levels of statements above the level stored in ZV_PROD_VER under "FNKD".
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

class CDBAccess;

// Works on the calling thread's current site (CSiteSession::ScopedCurrent, after the session's
// EnsureSiteDSN). A level is stored only once its statements have done their work; the first level
// that fails is reported, stops the run and is tried again at the next call. Nothing runs on a
// database at the current level or above, nor when its stored level cannot be read.
void UpgradeOrderDatabase();

// Makes the indexes of the columns that the order writers look rows up by (order, line and
// customer keys, sales numbers, buyer ids, the product ids, SKUs and code columns), each when it is
// missing. Not a level: any database may lack them, whatever its level, and making them changes
// nothing else. A column the database lacks gets no index; nothing is reported.
void EnsureOrderIndexes(CDBAccess& database);

// After a run that changed the database the calling thread waits this long (through Sleep)
// before it goes on.
inline constexpr DWORD kUpgradePauseMs = 2000;

// Makes a master order database at path, which must not exist yet: an empty SQLite file with the
// base tables, upgraded to the current level, in one self-contained file (no write-ahead journal
// beside it). Registers the data source ZV_Master<storefront version> in the current ODBC settings
// while it works and removes it again; the current site stays current. Problems are reported;
// false when the file does not hold the whole schema at the current level.
bool MakeMasterOrderDatabase(const CString& path);
