#pragma once
// The ODBC and installer headers, made to live beside our Windows types: they declare HWND and
// ULONG their own way, and define BOOL as a macro that would rewrite later declarations.
#include "Platform/Afx/WinTypes.h"

#define HWND OdbcHWND
#define ULONG OdbcULONG
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#undef HWND
#undef ULONG
#undef BOOL
