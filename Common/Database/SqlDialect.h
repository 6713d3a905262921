#pragma once
// Which SQL the database being worked on speaks, and the texts that differ between Access and
// SQL Server.
#include "Platform/Afx/String.h"

class CDatabase;

// The SQL a site's database speaks.
enum class SqlDialect { Access, SqlServer };

// Set by the storefront import for a storefront kept on SQL Server; it chooses the texts below and
// nothing else. The true/false rewrite belongs to the connection (UseSqlServerRewrite), so a site's
// own database is never rewritten because a storefront was.
void SetSqlServerDialect(bool isSqlServer);
bool IsAccessDialect();

// "CREATE TABLE %s (...)": the one %s takes the table name.
CString GetVersionTableCreateSql();
// "Add Column " or "Add ", with the trailing blank.
CString GetAddColumnWords();

// The words true and false (all lower, all capitals or capitalised) turned into " 1" and " 0".
// Only bare words change: quoted texts, [bracketed] and "quoted" names, comments and parts of
// longer names or of qualified names (t.True) stay as written.
CString ConvertBooleansForSqlServer(const CString& sql);

// True when the open connection talks to Microsoft SQL Server.
bool IsSqlServerConnection(const CDatabase& database);
// Makes every later statement of the connection pass through ConvertBooleansForSqlServer when it
// talks to SQL Server; other connections keep their rewrite. Call after each open.
void UseSqlServerRewrite(CDatabase& database);

// The one quoting of a text for an SQL literal: each ' doubled.
CString EscapeSqlQuotes(const CString& text);
