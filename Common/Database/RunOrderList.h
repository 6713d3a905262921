#pragma once
// A run's order list in a table of the connection, for statements about every order of a run.
// Written into each statement as an IN (...) list, a long run's list meets the engine's limit on a
// statement's length, and the engine parses and codes it again for every statement (about 0.3 KB an
// order each time), so a step that runs many such statements, or keeps one open, grew with the run.
#include "Platform/Afx/String.h"

class CDatabase;

// The table's name: a temporary table on SQLite, a session ("#") table on SQL Server.
CString RunOrderListTable(bool sqlServer);

// "SELECT [nOrderSeq] FROM [<table>]": what stands in an IN (...) in place of the list.
CString RunOrderListQuery(bool sqlServer);

// "<column> in (SELECT [nOrderSeq] FROM [<table>])": the column's value is one of the list's.
CString RunOrderListCondition(const CString& column, bool sqlServer);

// Makes the table on the connection and stores the comma-separated items in it, in one
// transaction. An item that is not a whole number matches no key, as a quoted item of a list
// matches none. Throws CDBException when the table cannot be made or an item is refused; nothing
// is stored then.
void StoreRunOrderList(CDatabase& connection, bool sqlServer, const CString& orderIds);
