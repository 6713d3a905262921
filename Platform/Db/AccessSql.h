#pragma once
// Statements written for the Access engine, turned into SQLite's dialect.
#include "Platform/Afx/String.h"

// The statement as SQLite must see it; text that needs no change comes back unchanged.
//
// One Access statement can need several in SQLite (ALTER TABLE t ADD a T1, b T2 adds one column per
// statement there). The result then holds them separated by ";": callers pass every result through
// SplitSqlStatements (SqlTokenizer.h) and run the parts in order. Run all of them even when one
// fails, and report the statement as failed: a column that is already there then does not keep the
// ones after it from being added.
//
// Dates in the order database are texts "%Y/%m/%d %H:%M", which compare in time order as strings; a
// #date# literal becomes such a text (":%S" added only when the seconds are not 0), and so do the
// extension's Now, Date and DateAdd, so that comparing them with stored dates works.
CString RewriteAccessSql(const CString& sql);

// A LIKE pattern written with Access's wildcards (* and ?, [x] for a literal x) in ODBC's terms. A
// pattern that already holds % or _ is written for ODBC's wildcards and comes back unchanged.
CString AccessLikePattern(const CString& pattern);

// Full path of the SQLite extension that supplies the Access functions SQLite lacks, for the
// data source's LoadExt= attribute; empty when it cannot be found. Looked for beside the running
// program first, then in the bin folder of the build that made this library.
CString AccessSqlExtensionPath();
