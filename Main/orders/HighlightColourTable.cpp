/*
 * Reads the table TColour into a list and replaces it whole from one. Reading appends to the
 * caller's vector and fills in default names; writing deletes and reinserts inside one
 * transaction. Sequence numbers come from the place in the list given, not from the entries.
 */
#include "Main/orders/HighlightColourTable.h"

#include "Common/Database/DBAccess.h"

HighlightColourRead ReadHighlightColours(CDBAccess& db, std::vector<HighlightColourEntry>& entries,
                                         size_t limit) {
    if (!db.IsOpen())
        return HighlightColourRead::CannotOpen;
    // Has to precede the query, which names sName and would fail without that column.
    db.ColumnExists("TColour", "sName", "TEXT(255)", "");
    std::vector<CStringArray> rows;
    if (!db.QueryRowsBound("SELECT nColourSeq, nRGB, sName FROM TColour ORDER BY nColourSeq", {}, rows))
        return HighlightColourRead::CannotOpen;
    for (const CStringArray& row : rows) {
        // Entries already in the vector on entry count towards the limit.
        if (entries.size() >= limit)
            break;
        HighlightColourEntry entry;
        entry.nColourSeq = atol(row[0]);
        entry.nRGB = atol(row[1]);
        entry.sName = row[2];
        // The size before push_back is the zero-based place this entry takes, so the first one
        // asks for default name 0.
        if (entry.sName.IsEmpty())
            entry.sName = DefaultHighlightColourName(entries.size());
        entries.push_back(entry);
    }
    // Tells whether the table held rows, not how many were taken: with a limit of 0 a filled table
    // still gives Read.
    return rows.empty() ? HighlightColourRead::NoRows : HighlightColourRead::Read;
}

bool WriteHighlightColours(CDBAccess& db, const std::vector<const HighlightColourEntry*>& colours) {
    if (!db.IsOpen())
        return false;
    CDatabase& database = db.GetDatabase();
    // Emptying and refilling are one change: a failure half-way would otherwise leave the site
    // without its colours. Another program writing meanwhile makes the whole save fail.
    try {
        if (!database.BeginWriteTrans())
            return false;
    } catch (const CDBException&) {
        return false;
    }
    bool ok = db.Execute("DELETE FROM TColour", true);
    // The first failed insert ends the loop through ok, and the commit below is then skipped.
    for (size_t place = 0; ok && place < colours.size(); ++place) {
        const HighlightColourEntry& colour = *colours[place];
        ok = db.ExecuteBound("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (?, ?, ?)",
                             {static_cast<long long>(place), static_cast<long long>(colour.nRGB),
                              std::string(colour.sName.str())},
                             true);
    }
    try {
        if (ok)
            ok = database.CommitTrans() != FALSE;
    } catch (const CDBException&) {
        ok = false;
    }
    // Reached after a failed step or commit. An exception from the rollback is swallowed because
    // ok is already false.
    if (!ok && database.IsTransactionPending()) {
        try {
            database.Rollback();
        } catch (const CDBException&) {
        }
    }
    return ok;
}
