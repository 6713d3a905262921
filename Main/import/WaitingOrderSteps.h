#pragma once
// The orders an unattended import brought whose order steps have not all run yet, kept per import
// type in the site's own database. A run killed between its import and its steps would otherwise
// leave them unprocessed for ever: the next run finds them present and imports nothing of theirs.
#include "Platform/Afx/String.h"

class CDBAccess;
struct PrintedOrderSteps;

// Runs whose steps failed before the orders stop waiting: a step that fails every time must not
// process the same orders again at every run.
inline constexpr long kOrderStepsRunLimit = 3;

// The order waits for the type's steps. Called inside the transaction that writes the order, so
// both are kept or neither is; an order already waiting starts afresh.
bool RecordOrderAwaitingSteps(CDBAccess& database, long orderSeq, const CString& typeKey);

// The type's waiting orders as an id list, lowest id first; rows whose order is gone are dropped.
// Empty when none wait or the table cannot be read.
CString ReadOrdersAwaitingSteps(CDBAccess& database, const CString& typeKey);

// The steps ran for these orders: their rows go, in one transaction. False for an empty list or
// when the rows could not be removed.
bool RemoveOrdersAwaitingSteps(CDBAccess& database, const CString& typeKey, const CString& orderIds);

// The steps failed for these orders: each counts a run, and the rows that reached the limit go.
// Returns the ids given up, as a list.
CString CountFailedOrderSteps(CDBAccess& database, const CString& typeKey, const CString& orderIds);

// A stopped run's prints for its orders still waiting, kept beside their waiting records until
// these go: the next run passes over what was printed, whatever "print only if not printed" says.
// An order's earlier marks stay; its new waiting record (a new import of it) clears them.
bool RecordStepsPrinted(CDBAccess& database, const CString& typeKey, const PrintedOrderSteps& printed);

// What stopped runs printed of the type's waiting orders; empty lists when nothing or unreadable.
PrintedOrderSteps ReadStepsPrinted(CDBAccess& database, const CString& typeKey);

// The ids of the list that are not in the other, in the list's order.
CString OrderIdsNotIn(const CString& ids, const CString& except);

// Both lists, each id once, the first list's order first.
CString MergeOrderIdLists(const CString& first, const CString& second);
