#pragma once
// Which SQL the database being worked on speaks, and the texts that differ between Access and
// SQL Server.
#include "Platform/Afx/String.h"

class CDatabase;

// The SQL a site's database speaks.
enum class SqlDialect { Access, SqlServer };

// The dialect belongs to a connection (CDBAccess::IsSqlServerDialect): a storefront kept on SQL
// Server never makes another connection of the process speak its SQL.

// "CREATE TABLE %s (...)": the one %s takes the table name.
CString GetVersionTableCreateSql(bool sqlServer);
// "Add Column " or "Add ", with the trailing blank.
CString GetAddColumnWords(bool sqlServer);

// The words true and false (all lower, all capitals or capitalised) turned into " 1" and " 0".
// Only bare words change: quoted texts, [bracketed] and "quoted" names, comments and parts of
// longer names or of qualified names (t.True) stay as written.
CString ConvertBooleansForSqlServer(const CString& sql);

// True when the open connection talks to Microsoft SQL Server.
bool IsSqlServerConnection(const CDatabase& database);

// The one quoting of a text for an SQL literal: each ' doubled.
CString EscapeSqlQuotes(const CString& text);
