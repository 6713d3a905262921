#pragma once
// Connection records: the channel account an order came through, a text that begins with "#".
// TConnect keeps each distinct record once, scrambled, under a number that orders hold in
// nConnectID. A cache of each site's table serves the look-ups on the calling thread's current
// site (CSiteSession::Current); whoever replaces an order database under its site clears it.
#include "Platform/Afx/String.h"

class CDBAccess;

// Fills the cache from the current site's TConnect once, on a connection of its own. A table that
// cannot be read leaves the cache empty until it is cleared. Returns the loaded flag.
bool LoadConnectionNames();
// Forgets every site's entries and last name asked for.
void ClearConnectionNameCache();

// The record stored under the number; empty when none is, and for numbers of 0 or below. The
// answer comes from the cache.
CString GetConnectionName(long number);

// The number of the record. A record that is not yet in the table is stored under the highest
// number plus one (at least 1), taken under the lock record "CONNECT" of LDODR in the program
// folder so that two programs or PCs do not give two records one number. -1 for a text that is not
// a connection record, and when a new record could not be stored: then nothing is cached either.
// database: the site's open database, or none to open the current site's for the call.
long GetConnectionId(CDBAccess* database, const CString& record);

// The same two past the cache, on a database that need not be the current site's (a move's two
// sites): the record stored under the number (empty when none is), and the number of the record,
// a new one stored as GetConnectionId stores it. Storing one forgets the cache.
CString ReadConnectionRecord(CDBAccess& database, long number);
long FindOrStoreConnectionRecord(CDBAccess& database, const CString& record);

inline constexpr const char* kConnectLockRecord = "CONNECT";
