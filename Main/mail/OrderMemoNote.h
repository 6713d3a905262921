#pragma once
// A dated note appended to an order's memo.
#include "Platform/Afx/String.h"

class CDBAccess;

// Appends "[computer] yyyy/mm/dd-hh:mm.ss :" + text + CR LF to the memo of the order; the memo
// keeps its first 19999 bytes. Failures are reported in the common way; false then.
bool AppendOrderMemoNote(long nOrderSeq, const CString& text, CDBAccess& database);
